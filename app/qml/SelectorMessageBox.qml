import QtQuick 2.12

// A short notice that unrolls to its height when created.
Rectangle {
    id: root
    property string text: ""
    property color bcolor: accentColor
    property int maxHeight: 30
    color: applicationBackground
    border.color: bcolor
    height: 0
    clip: true
    BasicText {
        anchors.centerIn: parent
        text: root.text
    }
    NumberAnimation on height { from: 0; to: root.maxHeight; duration: 1000 }
}
