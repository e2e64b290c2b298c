import QtQuick 2.12

// A connection label over a line as wide as the item.
Item {
    id: root
    property string text: ""
    width: 160
    height: 25
    BasicText {
        anchors.left: parent.left
        anchors.leftMargin: 6
        anchors.bottom: line.top
        anchors.bottomMargin: 4
        text: root.text
    }
    Image {
        id: line
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        source: "qrc:/res/line.png"
        fillMode: Image.Stretch
    }
}
