import QtQuick 2.12

// "Please wait" while the headset restarts or the software is prepared.
Item {
    id: dialog
    property string text: ""
    property real dialogX: 416
    property real dialogWidth: 344
    anchors.fill: parent
    MouseArea { anchors.fill: parent; hoverEnabled: true }
    Rectangle {
        objectName: "statusBox"
        x: dialog.dialogX
        y: 255
        width: dialog.dialogWidth
        height: 255
        color: "transparent"
        border.color: basicElementColor
        Rectangle {
            visible: dialog.text !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            y: 86
            height: 11
            width: Math.max(loading.width, title.implicitWidth + 20)
            color: basicElementColor
            BasicText {
                id: title
                anchors.centerIn: parent
                text: dialog.text
                color: applicationBackground
                lineHeight: 11
            }
        }
        AnimatedImage {
            id: loading
            anchors.horizontalCenter: parent.horizontalCenter
            y: 125 - height / 2
            source: "qrc:/res/loading.gif"
            playing: dialog.visible
        }
        BasicText {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 148
            text: qsTr("PLEASE WAIT")
        }
    }
}
