import QtQuick 2.12
import QtQuick.Window 2.12

// The program's scene: the shell's root and its five windows.
ShellRoot {
    id: entryPoint
    fullWindow: fullWin
    compactWindow: compactWin
    trayWindow: trayWin
    splashWindow: splashWin
    recenterModeWindow: recenterWin
    recenterCopyComponent: recenterCopy

    SplashWindow { id: splashWin }
    FullWindow { id: fullWin }
    CompactWindow { id: compactWin }
    TrayWindow { id: trayWin }
    RecenterModeWindow {
        id: recenterWin
        onRecenterFinished: entryPoint.finishRecenterMode()
    }
    Component {
        id: recenterCopy
        RecenterModeWindow { mini: true }
    }

    Component.onCompleted: start()
}
