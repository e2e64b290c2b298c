import QtQuick 2.12

// A zone's keyframe bar: one segment per keyframe at the position and width
// the model gives for the bar's width. A left click splits a segment, a right
// or middle click removes it, and dragging a border moves it in tenths of the
// bar (on screen while dragging, in the model on release).
Item {
    id: root
    property var keyframesModel: null
    property bool editingEnabled: true
    property int editingIndex: -1
    property int hoveredIndex: -1
    signal numberOfKeyframesChanged()
    signal keyframeEntered(int index, real x, real width)
    signal keyframeExited(int index)
    signal dragStarted()
    height: 10

    function count() { return keyframesModel ? keyframesModel.count : 0 }
    function canSplit() { return keyframesModel !== null && count() < keyframesModel.maxCount() }
    // Every segment again from the model.
    function reposition() {
        for (var i = 0; i < segments.count; ++i) {
            var s = segments.itemAt(i)
            if (!s)
                continue
            s.x = keyframesModel.startDisplayPosition(i, root.width)
            s.width = keyframesModel.displayLength(i, root.width)
            s.canBeSplitted = canSplit()
        }
    }
    function segment(i) { return segments.itemAt(i) }
    function splitAt(i, x) {
        if (canSplit() && keyframesModel.splitLengthByDisplayData(i, Math.round(x), width)) {
            reposition()
            numberOfKeyframesChanged()
        }
    }
    function removeAt(i) {
        if (count() > 1 && keyframesModel.remove(i)) {
            reposition()
            numberOfKeyframesChanged()
        }
    }

    onWidthChanged: reposition()
    Connections {
        target: root.keyframesModel
        function onDataChanged() { root.reposition() }
        function onRowsInserted() { Qt.callLater(root.reposition) }
        function onRowsRemoved() { Qt.callLater(root.reposition) }
    }

    Repeater {
        id: segments
        model: root.keyframesModel
        delegate: LightEffectKeyframe {
            objectName: "keyframe" + index
            keyframeIndex: index
            keyframeColor: model.color
            editing: root.editingIndex >= 0
            dragEnabled: root.editingEnabled
            underlined: root.hoveredIndex === index && root.editingIndex < 0
            Component.onCompleted: root.reposition()
            onEntered: {
                root.hoveredIndex = keyframeIndex
                root.keyframeEntered(keyframeIndex, x, width)
            }
            onExited: {
                if (root.hoveredIndex === keyframeIndex)
                    root.hoveredIndex = -1
                root.keyframeExited(keyframeIndex)
            }
            onClicked: {
                if (!root.editingEnabled || root.editingIndex >= 0)
                    return
                if (button === Qt.LeftButton) {
                    if (width > 0)
                        root.splitAt(keyframeIndex, x)
                } else {
                    root.removeAt(keyframeIndex)  // this segment goes with its row
                }
            }
            onBorderDragged: {
                if (!root.editingEnabled)
                    return
                if (delta !== 0)
                    root.dragStarted()
                var left = segments.itemAt(keyframeIndex - 1)
                var modelX = root.keyframesModel.startDisplayPosition(keyframeIndex, root.width)
                var modelW = root.keyframesModel.displayLength(keyframeIndex, root.width)
                var leftW = root.keyframesModel.displayLength(keyframeIndex - 1, root.width)
                // Neither side shrinks to the gap.
                var d = Math.max(-(leftW - 2 * gap), Math.min(modelW - 2 * gap, delta))
                x = modelX + d
                width = modelW - d
                left.width = leftW + d
            }
            onBorderReleased: {
                if (!root.editingEnabled)
                    return
                var modelW = root.keyframesModel.displayLength(keyframeIndex, root.width)
                // The left neighbour grows by what this segment lost.
                root.keyframesModel.updateLengthsByDisplayData(keyframeIndex - 1, keyframeIndex,
                                                               Math.round(modelW - width), root.width)
                root.reposition()
            }
        }
    }
}
