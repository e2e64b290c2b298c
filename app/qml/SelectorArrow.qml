import QtQuick 2.12

// The arrow of a selector's list: it bounces 5 px down and back while the
// pointer is over its selector, and shows the open picture while the list is
// open.
Image {
    id: arrow
    property bool opened: false
    property bool bouncing: false
    // How far the arrow is down in its bounce (0 .. 5 px).
    property real bounceOffset: 0
    readonly property real bounceHeight: 5

    source: opened ? "qrc:/res/selector/dropdown-arrow-opened.png" : "qrc:/res/selector/dropdown-arrow.png"
    transform: Translate { y: arrow.bounceOffset }

    SequentialAnimation {
        id: bounce
        objectName: "arrowBounce"
        running: arrow.bouncing
        loops: Animation.Infinite
        NumberAnimation {
            target: arrow
            property: "bounceOffset"
            from: 0
            to: arrow.bounceHeight
            duration: 250
            easing.type: Easing.OutQuad
        }
        NumberAnimation {
            target: arrow
            property: "bounceOffset"
            to: 0
            duration: 250
            easing.type: Easing.InQuad
        }
        // Stopped mid-bounce, the arrow goes back to its place.
        onRunningChanged: if (!running) arrow.bounceOffset = 0
    }
}
