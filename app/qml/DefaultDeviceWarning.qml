import QtQuick 2.12

// Shown at most once per run while the headset's chat device is the default output.
NoticeBox {
    id: warning
    objectName: "defaultDeviceWarning"
    property bool condition: entryPoint.defaultDeviceWrong
    property bool shownOnce: false
    property bool done: false
    header: qsTr("YOUR VELMORA DEVICE IS NOT CONFIGURED CORRECTLY.")
    description: qsTr("PLEASE MAKE SURE TO ASSIGN THE GAME DEVICE AS THE DEFAULT DEVICE, AND\n THE CHAT DEVICE AS THE DEFAULT COMMUNICATION DEVICE IN THE SYSTEM SOUND SETTINGS.")
    firstButton: qsTr("OK")
    visible: condition && !done
    onVisibleChanged: {
        if (visible)
            shownOnce = true
        else if (shownOnce)
            done = true
    }
    onFirstClicked: done = true
}
