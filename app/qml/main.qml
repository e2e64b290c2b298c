import QtQuick 2.12
import QtQuick.Window 2.12

// The shell's root. The full, compact and tray windows are built on it; until
// then it shows one window so that loading and the start modes can be seen.
Window {
    id: entryPoint
    objectName: "entryPoint"
    width: 1100
    height: 700
    title: qsTr("KAV Velmorine")
    visible: !currentApp.isTraySrartup
    color: "#101418"

    // A later start of the program asks for the window.
    Connections {
        target: currentApp
        function onActivationRequested() {
            entryPoint.show()
            entryPoint.raise()
            entryPoint.requestActivate()
        }
    }

    Text {
        anchors.centerIn: parent
        color: "#e8eef2"
        font.pixelSize: 28
        text: qsTr("KAV Velmorine")
    }
}
