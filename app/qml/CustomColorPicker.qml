import QtQuick 2.12
import Models.ColorPickerModel 1.0

// The colour wheel: a click inside the circle takes the colour under the pointer.
Item {
    id: root
    property int effectId: -1
    property int keyframeId: -1
    signal colorSelected(int effectId, int keyframeId, color colour)
    width: 94
    height: 94

    ColorPickerModel {
        id: picker
        sourceUrl: ":/res/color_wheel.png"
        sourceImageWidth: root.width
        sourceImageHeight: root.height
    }
    Image {
        id: wheel
        anchors.fill: parent
        source: "qrc:/res/color_wheel.png"
    }
    Image {
        anchors.centerIn: parent
        width: parent.width + 6
        height: parent.height + 6
        source: "qrc:///res/colorpicker-borders.png"
    }
    MouseArea {
        objectName: "wheelArea"
        anchors.fill: parent
        cursorShape: Qt.CrossCursor
        onClicked: {
            var dx = mouse.x - width / 2, dy = mouse.y - height / 2
            if (dx * dx + dy * dy > (width / 2) * (width / 2) || !picker.loaded)
                return
            var c = picker.getPixelRgbValue(Math.floor(mouse.x), Math.floor(mouse.y))
            if (c.a > 0)
                root.colorSelected(root.effectId, root.keyframeId, Qt.rgba(c.r, c.g, c.b, 1))
        }
    }
}
