import QtQuick 2.12

// One zone of a preset's preview in the preset list: its keyframes as
// rectangles at their display positions and widths.
Item {
    id: root
    property var keyframesModel: null
    Repeater {
        model: root.keyframesModel
        Rectangle {
            objectName: "presetKeyframe" + index
            x: root.keyframesModel ? root.keyframesModel.startDisplayPosition(index, root.width) : 0
            width: root.keyframesModel ? root.keyframesModel.displayLength(index, root.width) : 0
            height: root.height
            color: model.color
        }
    }
}
