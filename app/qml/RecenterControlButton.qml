import QtQuick 2.12

// Opens the recenter window.
Item {
    id: root
    width: 160
    height: 24
    BasicText {
        anchors.left: parent.left
        anchors.leftMargin: 6
        anchors.verticalCenter: button.verticalCenter
        text: qsTr("RE-CENTER")
        opacity: root.enabled ? 1 : 0.3
    }
    BreathingButton {
        id: button
        objectName: "recenterButton"
        anchors.right: parent.right
        anchors.rightMargin: 5
        width: 45
        height: 15
        borderWidth: 0
        background: Item {}
        contentItem: Image {
            source: "qrc:/res/btn-recenter.png"
            opacity: root.enabled ? 1 : 0.3
        }
        onClicked: entryPoint.startRecenterMode()
    }
    Image {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        source: "qrc:/res/GUI-LINE1.png"
        opacity: dimmed
    }
}
