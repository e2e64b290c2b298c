import QtQuick 2.12

// A button of the firmware wizard's pages: 100 x 22, its background at half
// opacity when gray.
Item {
    id: button
    property string text: ""
    property color backColor: basicElementColor
    property color textColor: invertedTextColor
    property bool gray: false
    signal clicked()
    width: 100
    height: 22

    Rectangle {
        anchors.fill: parent
        color: button.backColor
        opacity: button.gray ? bgHalfOpacity : (mouse.pressed ? 0.8 : 1)
    }
    BasicText {
        anchors.centerIn: parent
        text: button.text
        color: button.textColor
        bold: true
        elide: Text.ElideRight
        width: Math.min(implicitWidth, button.width - 8)
        horizontalAlignment: Text.AlignHCenter
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
