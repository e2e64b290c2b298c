import QtQuick 2.12

// A labelled level: a dimmed base line with a 2 px bar of value % on it.
Item {
    id: root
    property real value: 0
    property string text: ""
    property color levelColor: basicElementColor
    property string imageSource: ""
    property bool imageVisible: false
    width: 160
    height: 25

    Rectangle {
        id: base
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: basicElementColor
        opacity: dimmed
    }
    Rectangle {
        objectName: "levelBar"
        anchors.bottom: parent.bottom
        height: 2
        width: parent.width * Math.max(0, Math.min(100, root.value)) / 100
        color: root.levelColor
    }
    // The label ends before the picture: a long translation in a narrow
    // indicator (the tray's) shrinks, and only elides when even 7 px is too wide.
    BasicText {
        objectName: "levelLabel"
        anchors.left: parent.left
        anchors.leftMargin: 6
        anchors.right: picture.visible ? picture.left : parent.right
        anchors.rightMargin: picture.visible ? 3 : 0
        anchors.bottom: base.top
        anchors.bottomMargin: 4
        text: root.text
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 7
        elide: Text.ElideRight
    }
    Image {
        id: picture
        objectName: "levelPicture"
        visible: root.imageVisible
        source: root.imageSource
        anchors.right: parent.right
        anchors.rightMargin: 3
        anchors.bottom: base.top
        anchors.bottomMargin: 3
    }
}
