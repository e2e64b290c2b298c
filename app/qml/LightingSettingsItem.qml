import QtQuick 2.12
import QtQuick.Controls 2.12

// The keyframe editor: the colour wheel with the chosen colour's components,
// the zone's effect list, the effect preview, a back arrow and a delete icon.
Rectangle {
    id: root
    property var effectsModel: null
    property bool readOnly: false
    property int effectId: -1
    property int keyframeId: -1
    property color selectedColor: "white"
    property string selectedEffect: "solid"
    property var previewZones: []
    property bool deleteVisible: false
    signal keyframeDeleted(int effectId, int keyframeId)
    signal keyframeEditorClosed()
    signal colorSelected(int effectId, int keyframeId, color colour)
    signal effectSelected(int effectId, int keyframeId, string internalName)
    width: 345
    height: 158
    color: dialogBackgroundColor
    border.color: basicElementColor
    border.width: 1

    MouseArea { anchors.fill: parent }  // clicks inside stay inside

    Column {
        x: 12
        y: 10
        spacing: 6
        BasicText { text: qsTr("COLOR"); bold: true }
        Row {
            spacing: 10
            CustomColorPicker {
                objectName: "colorWheel"
                enabled: !root.readOnly
                opacity: enabled ? 1 : 0.3
                effectId: root.effectId
                keyframeId: root.keyframeId
                onColorSelected: {
                    root.selectedColor = colour
                    root.colorSelected(effectId, keyframeId, colour)
                }
            }
            Column {
                spacing: 4
                Rectangle { width: 20; height: 20; color: root.selectedColor; border.color: basicElementColor }
                BasicText { objectName: "red"; text: qsTr("R") + " " + Math.round(root.selectedColor.r * 255) }
                BasicText { objectName: "green"; text: qsTr("G") + " " + Math.round(root.selectedColor.g * 255) }
                BasicText { objectName: "blue"; text: qsTr("B") + " " + Math.round(root.selectedColor.b * 255) }
            }
        }
    }
    Column {
        x: 150
        y: 10
        spacing: 4
        BasicText { text: qsTr("EFFECT"); bold: true }
        ListView {
            id: effects
            objectName: "effectList"
            width: 80
            height: 120
            interactive: false
            enabled: !root.readOnly
            model: root.effectsModel
            delegate: BasicText {
                objectName: "effect_" + model.internalName
                text: model.name
                height: 16
                opacity: model.internalName === root.selectedEffect ? 1 : 0.4
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        root.selectedEffect = model.internalName
                        root.effectSelected(root.effectId, root.keyframeId, model.internalName)
                    }
                }
            }
        }
    }
    LightingEffectAnimation {
        objectName: "effectPreview"
        x: root.width - width - 12
        y: 30
        effectIds: root.previewZones
        effectName: root.selectedEffect
        effectColor: root.selectedColor
    }
    Image {
        objectName: "backArrow"
        x: root.width - 28
        y: 8
        rotation: 90
        source: "qrc:///res/ICON_ARROW-DOWN-LINE.png"
        MouseArea { anchors.fill: parent; anchors.margins: -4; onClicked: root.keyframeEditorClosed() }
    }
    Image {
        objectName: "deleteIcon"
        visible: root.deleteVisible && !root.readOnly
        x: root.width - 28
        y: root.height - 26
        source: "qrc:///res/ICON_DELETE.png"
        MouseArea { anchors.fill: parent; anchors.margins: -4; onClicked: root.keyframeDeleted(root.effectId, root.keyframeId) }
    }
}
