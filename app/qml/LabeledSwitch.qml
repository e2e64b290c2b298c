import QtQuick 2.12

// A label with a switch at its right over a dimmed underline.
Item {
    id: root
    property string text: ""
    property alias checked: sw.checked
    property bool switchVisible: true
    property alias switchItem: sw
    signal toggled()
    width: 160
    height: 30

    BasicText {
        anchors.left: parent.left
        anchors.right: sw.left
        anchors.rightMargin: 4
        anchors.bottom: line.top
        anchors.bottomMargin: 4
        text: root.text
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        opacity: root.enabled ? 1 : 0.3
    }
    CustomSwitch {
        id: sw
        visible: root.switchVisible
        anchors.right: parent.right
        anchors.rightMargin: 5
        anchors.bottom: line.top
        anchors.bottomMargin: 3
        onToggled: root.toggled()
    }
    Rectangle {
        id: line
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: basicElementColor
        opacity: dimmed
    }
}
