import QtQuick 2.12

// One keyframe of a zone's bar: a segment in the keyframe's colour. Segments
// after the first start with a gap in the window's background colour and carry
// the handle that drags their left border.
Item {
    id: root
    property int keyframeIndex: 0
    property color keyframeColor: "white"
    property bool canBeSplitted: false
    property bool editing: false
    property bool underlined: false
    property bool dragEnabled: true
    readonly property int gap: 2
    signal clicked(int keyframeIndex, real x, int button)
    signal entered(int keyframeIndex)
    signal exited(int keyframeIndex)
    signal borderDragged(int keyframeIndex, real delta)
    signal borderReleased(int keyframeIndex, real delta)

    height: 10

    Rectangle {
        id: gapRect
        visible: root.keyframeIndex > 0
        width: root.gap
        height: parent.height
        color: applicationBackground
    }
    Rectangle {
        objectName: "segment"
        x: root.keyframeIndex > 0 ? root.gap : 0
        width: Math.max(0, parent.width - x)
        height: parent.height
        color: root.keyframeColor
    }
    Rectangle {
        visible: root.underlined
        y: parent.height + 2
        x: root.keyframeIndex > 0 ? root.gap : 0
        width: Math.max(0, parent.width - x)
        height: 1
        color: basicElementColor
    }
    MouseArea {
        id: body
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton | Qt.MiddleButton
        cursorShape: root.canBeSplitted && !root.editing ? Qt.CrossCursor : Qt.ArrowCursor
        onEntered: root.entered(root.keyframeIndex)
        onExited: root.exited(root.keyframeIndex)
        onClicked: root.clicked(root.keyframeIndex, mouse.x, mouse.button)
    }
    // The left border's handle, three gaps wide.
    MouseArea {
        id: handle
        objectName: "borderHandle"
        visible: root.keyframeIndex > 0 && root.dragEnabled
        x: -root.gap
        width: root.gap * 3
        height: parent.height
        cursorShape: Qt.SizeHorCursor
        property real startX: 0
        onPressed: startX = mapToItem(root.parent, mouse.x, 0).x
        onPositionChanged: if (pressed) root.borderDragged(root.keyframeIndex, mapToItem(root.parent, mouse.x, 0).x - startX)
        onReleased: root.borderReleased(root.keyframeIndex, mapToItem(root.parent, mouse.x, 0).x - startX)
    }
}
