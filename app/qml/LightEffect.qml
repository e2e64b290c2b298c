import QtQuick 2.12

// One zone row of the lighting view: its name beside a bracket, the editor
// marker, the keyframe bar and the time scale with the tempo slider.
Item {
    id: root
    property var keyframesModel: null
    property bool tempoReadOnly: false
    property int timelineAdjusterValue: 10
    property string lightText: ""
    property int effectId: -1
    property int selectedKeyframeEditing: -1
    property bool active: true
    readonly property alias keyframes: bar
    readonly property alias ruler: ruler
    readonly property bool hovered: rowArea.containsMouse || bar.hoveredIndex >= 0
    signal keyframeEditorActivated(int activatedKeyframeId, real xPosition, real yPosition, real keyframeWidth)
    signal numberOfKeyframesChanged(int effectId)
    signal lightingKeyframeStartedMoved(int effectId, int itemIndex)
    signal tempoSelected(int effectId, int tempo)
    width: 640
    height: 79

    function activate(on) { active = on }
    function hideColorPickers() {
        marker.visible = false
        markerTimer.stop()
    }
    function setKeyframeColor(id, colour) { if (keyframesModel) keyframesModel.updateColor(id, colour) }
    function setKeyframeEffect(id, name) { if (keyframesModel) keyframesModel.updateEffectByName(id, name) }
    function deleteLightingKeyframe(id) {
        if (keyframesModel && keyframesModel.count > 1 && keyframesModel.remove(id)) {
            bar.reposition()
            numberOfKeyframesChanged(effectId)
        }
    }
    function numberOfKeyframes() { return keyframesModel ? keyframesModel.count : 0 }
    function showKeyframeOnTop(id, zValue) {
        var s = bar.segment(id)
        if (s)
            s.z = zValue
    }
    function hideKeyframesOnTop() {
        for (var i = 0; i < numberOfKeyframes(); ++i)
            showKeyframeOnTop(i, 0)
    }

    MouseArea {
        id: rowArea
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }
    BasicText {
        objectName: "zoneName"
        width: 80
        y: bar.y - 2
        horizontalAlignment: Text.AlignRight
        text: root.lightText
        lineHeight: 14
        opacity: root.enabled ? 1 : 0.3
    }
    Image {
        x: 90
        y: bar.y - 8
        source: "qrc:/res/settings-group-bracket.png"
    }
    Item {
        id: effects
        x: 120
        width: root.width - 120 - 200
        height: 79
        Image {
            anchors.fill: parent
            anchors.margins: -4
            source: "qrc:/res/settings-group-corners.png"
            visible: root.hovered && root.selectedKeyframeEditing < 0
        }
        LightEffectColorPicker {
            id: marker
            objectName: "editMarker"
            visible: false
            y: 0
            property int keyframe: -1
            captionVisible: x + width / 2 < effects.width * (1 - (root.keyframesModel ? root.keyframesModel.grainPercent : 10) / 100)
            onActivated: {
                var s = bar.segment(keyframe)
                if (s)
                    root.keyframeEditorActivated(keyframe, effects.x + bar.x + s.x, effects.y + bar.y, s.width)
            }
        }
        Timer {
            id: markerTimer
            interval: 3000
            onTriggered: if (root.selectedKeyframeEditing < 0) marker.visible = false
        }
        LightEffectKeyframes {
            id: bar
            objectName: "keyframeBar"
            y: marker.height + 2
            width: parent.width
            keyframesModel: root.keyframesModel
            editingEnabled: root.active && root.enabled
            editingIndex: root.selectedKeyframeEditing
            onNumberOfKeyframesChanged: root.numberOfKeyframesChanged(root.effectId)
            onDragStarted: root.lightingKeyframeStartedMoved(root.effectId, hoveredIndex)
            onKeyframeEntered: {
                if (!root.active || !root.enabled)
                    return
                markerTimer.stop()
                marker.keyframe = index
                marker.x = x + width / 2 - marker.width / 2
                marker.visible = true
            }
            onKeyframeExited: markerTimer.restart()
        }
        LightEffectRuler {
            id: ruler
            y: bar.y + bar.height + 15
            width: parent.width
            tempo: root.timelineAdjusterValue
            readOnly: root.tempoReadOnly
            sliderVisible: root.hovered || root.selectedKeyframeEditing >= 0
            onTempoSelected: root.tempoSelected(root.effectId, tempo)
        }
    }
}
