import QtQuick 2.12

// The marker above a hovered keyframe that opens the keyframe editor.
Item {
    id: root
    property bool captionVisible: true
    signal activated()
    width: 40
    height: 22

    BasicText {
        objectName: "editCaption"
        visible: root.captionVisible
        anchors.bottom: arrow.top
        anchors.horizontalCenter: parent.horizontalCenter
        text: qsTr("Edit?")
        allCaps: true
    }
    Canvas {
        id: arrow
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: 10
        height: 6
        onPaint: {
            var c = getContext("2d")
            c.reset()
            c.fillStyle = basicElementColor
            c.beginPath()
            c.moveTo(0, 0)
            c.lineTo(width, 0)
            c.lineTo(width / 2, height)
            c.closePath()
            c.fill()
        }
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.activated()
    }
}
