import QtQuick 2.12

// A mouse area that counts the pointer only inside its inscribed circle.
Item {
    id: root
    readonly property alias mouseX: area.mouseX
    readonly property alias mouseY: area.mouseY
    readonly property bool containsMouse: area.containsMouse && contains(Qt.point(area.mouseX, area.mouseY))
    readonly property bool pressed: area.pressed && pressedInside
    property bool pressedInside: false
    signal clicked()

    function contains(point) {
        var r = Math.min(width, height) / 2
        var dx = point.x - width / 2, dy = point.y - height / 2
        return dx * dx + dy * dy <= r * r - 3
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onPressed: {
            root.pressedInside = root.contains(Qt.point(mouse.x, mouse.y))
            mouse.accepted = root.pressedInside
        }
        onReleased: root.pressedInside = false
        onClicked: if (root.contains(Qt.point(mouse.x, mouse.y))) root.clicked()
    }
}
