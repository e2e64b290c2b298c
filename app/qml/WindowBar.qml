import QtQuick 2.12

// The top 50 px of a main window: the window controls at the right indent.
Item {
    id: bar
    property bool compact: false
    width: parent ? parent.width : 0
    height: 50
    WindowControls {
        compact: bar.compact
        y: 30
        anchors.right: parent.right
        anchors.rightMargin: 48
    }
}
