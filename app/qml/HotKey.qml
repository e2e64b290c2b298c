import QtQuick 2.12

// A debug shortcut: acts only while the shell has shortcuts switched on.
Shortcut {
    enabled: entryPoint.enableShortcuts
    context: Qt.WindowShortcut
}
