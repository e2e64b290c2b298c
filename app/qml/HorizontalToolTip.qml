import QtQuick 2.12

// A label box with a line pointing at what it names: the line leaves the box
// on the side of what it names, at the right unless `isRight` puts the box to
// the right of it.
Item {
    id: root
    property string txt: "RIGHT"
    property bool isRight: false
    property bool isBig: false
    width: box.width + 27
    height: box.height

    Rectangle {
        id: box
        objectName: "tipBox"
        x: root.isRight ? 27 : 0
        width: root.isBig ? 85 : 63
        height: root.isBig ? 31 : 21
        color: applicationBackground
        border.color: accentColor
        BasicText {
            objectName: "tipText"
            anchors.fill: parent
            anchors.leftMargin: 5
            anchors.rightMargin: 5
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: root.isRight ? Text.AlignLeft : Text.AlignRight
            text: root.txt
            lineHeight: 12
        }
    }
    Rectangle {
        objectName: "tipLine"
        x: root.isRight ? 0 : box.width
        anchors.verticalCenter: box.verticalCenter
        width: 27
        height: 1
        color: basicElementColor
        opacity: 0.4
    }
}
