import QtQuick 2.12
import Sorella 1.0
import com.dorlin.velmora.lighting 1.0

// The lighting page: the switch of the profile's lighting, the preset
// selector, advanced mode and sync all lights, one keyframe row per zone of
// the connected model and the keyframe editor. Every edit goes to the edit
// copy, which stores it and shows it on the headset at once.
Item {
    id: view
    objectName: "lightingView"
    width: 760
    height: 430
    property bool deviceInitialized: false
    property int editingZone: -1
    property int editingKeyframe: -1
    readonly property var rows: [logoRow, ringRow, notchRow]
    readonly property var zoneTexts: [qsTr("LOGO"), qsTr("RING"), qsTr("NOTCH")]
    readonly property bool hasLogo: lightinEffectsProvider.isLogoSupported
    readonly property bool hasRing: lightinEffectsProvider.isRingSupported
    readonly property bool hasNotch: lightinEffectsProvider.isNotchSupported
    readonly property bool syncing: currentLightingProfile.syncAllLights
    readonly property bool advanced: entryPoint.lightingAdvancedModeOn

    function framesOf(zone) {
        return [currentLightingProfile.logoFramesModel, currentLightingProfile.ringFramesModel,
                currentLightingProfile.notchFramesModel][zone]
    }
    function keyframeEffect(zone, row) {
        if (zone === 0) return currentLightingProfile.logoKeyframeEffect(row)
        if (zone === 1) return currentLightingProfile.ringKeyframeEffect(row)
        return currentLightingProfile.notchKeyframeEffect(row)
    }
    function logoText() {
        if (!syncing)
            return zoneTexts[0]
        var names = []
        var zones = entryPoint.getPossibleLightsInPreset()
        for (var i = 0; i < zones.length; ++i)
            names.push(zoneTexts[zones[i]])
        return names.join("\n")
    }
    function setTempo(zone, tempo) {
        if (zone === 0) currentLightingProfile.logoTempo = tempo
        else if (zone === 1) currentLightingProfile.ringTempo = tempo
        else currentLightingProfile.notchTempo = tempo
    }

    function applyLightingState() {
        var on = userProfilesModel.lightingOn
        entryPoint.lightingOn = on
        if (on) {
            showControls()
            lightingProfilesModel.activateLighting()
        } else {
            closeEditor()
            lightingProfilesModel.deactivateLighting()
        }
        // Its last picture while on; from its second picture to its end once when switched off.
        offPlay.stop()
        if (on) {
            offAnimation.progress = 1
        } else {
            offAnimation.progress = offAnimation.frameCount > 1 ? 1 / (offAnimation.frameCount - 1) : 0
            offPlay.start()
        }
        console.log("Lighting switched to " + (on ? "ON" : "OFF"))
    }
    function showControls() {
        if (!deviceInitialized) {
            lightinEffectsProvider.devModel = deviceModelProperty.devModel
            deviceInitialized = true
        }
    }

    function openEditor(zone, keyframe, x, y, w) {
        var row = rows[zone]
        for (var i = 0; i < rows.length; ++i)
            if (i !== zone)
                rows[i].hideColorPickers()
        if (zone === 0)
            syncing ? lightinEffectsProvider.copyCurrentEffectsFromCommon() : lightinEffectsProvider.copyCurrentEffectsFromLogo()
        else if (zone === 1)
            lightinEffectsProvider.copyCurrentEffectsFromRing()
        else
            lightinEffectsProvider.copyCurrentEffectsFromNotch()
        var frames = framesOf(zone)
        var frame = frames.get(keyframe)
        editingZone = zone
        editingKeyframe = keyframe
        var p = row.mapToItem(view, x, y)
        lifted.x = p.x + (keyframe > 0 ? 2 : 0)
        lifted.y = p.y
        lifted.width = Math.max(0, w - (keyframe > 0 ? 2 : 0))
        lifted.color = frame.color
        editor.readOnly = !advanced
        editor.effectId = zone
        editor.keyframeId = keyframe
        editor.selectedColor = frame.color
        editor.selectedEffect = keyframeEffect(zone, keyframe)
        editor.previewZones = [[zone, true]]
        editor.deleteVisible = frames.count > 1
        editor.x = Math.max(10, Math.min(view.width - editor.width - 10, p.x + w / 2 - editor.width / 2))
        editor.y = p.y + 30 + editor.height < view.height ? p.y + 30 : p.y - editor.height - 20
        editor.visible = true
    }
    function closeEditor() {
        if (!editor.visible)
            return
        editor.visible = false
        editingZone = -1
        editingKeyframe = -1
        for (var i = 0; i < rows.length; ++i)
            rows[i].hideKeyframesOnTop()
    }

    Component.onCompleted: applyLightingState()

    Connections {
        target: userProfilesModel
        function onLightingOnChanged() { view.applyLightingState() }
    }
    Connections {
        target: lightinEffectsProvider
        function onDevModelChanged() {
            view.closeEditor()
            entryPoint.velmoraDeviceModel = deviceModelProperty.devModel
        }
    }
    Connections {
        target: currentLightingProfile
        function onLogoModelItemsInserted() { view.syncFromLogo() }
        function onLogoModelDataChanged() { view.syncFromLogo() }
        function onLogoModelItemsRemoved() { view.syncFromLogo() }
        function onLogoTempoChanged() {
            if (view.advanced && view.syncing) {
                currentLightingProfile.ringTempo = currentLightingProfile.logoTempo
                currentLightingProfile.notchTempo = currentLightingProfile.logoTempo
            }
        }
    }
    property bool copying: false
    function syncFromLogo() {
        if (!advanced || !syncing || copying)
            return
        copying = true
        currentLightingProfile.copySettingsFromLogo(deviceModelProperty.devModel)
        copying = false
    }
    onAdvancedChanged: closeEditor()
    onSyncingChanged: closeEditor()

    HotKey {
        objectName: "exportShortcut"
        sequence: "Ctrl+P"
        onActivated: lightingProfilesModel.generatePresetsCode()
    }

    Image {
        anchors.fill: parent
        source: entryPoint.lightingOn ? "qrc:/res/menu-selection-lighting-on.png" : "qrc:/res/menu-selection-lighting-off.png"
        opacity: bgImageOpacity
    }

    Row {
        id: onOff
        x: 40
        y: 80
        spacing: 6
        Repeater {
            model: [{ text: qsTr("ON"), on: true }, { text: qsTr("OFF"), on: false }]
            Rectangle {
                objectName: "lighting" + (modelData.on ? "On" : "Off")
                readonly property bool selected: entryPoint.lightingOn === modelData.on
                width: 50
                height: 24
                color: selected ? basicElementColor : "transparent"
                border.color: basicElementColor
                BasicText {
                    anchors.centerIn: parent
                    text: modelData.text
                    color: parent.selected ? applicationBackground : basicElementColor
                    bold: true
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: if (!parent.selected) userProfilesModel.lightingOn = modelData.on
                }
            }
        }
    }

    AnimatedImage {
        id: offAnimation
        objectName: "offAnimation"
        // How far the switch-off animation has played (0 to 1): it plays once
        // at ten times its speed.
        property real progress: 1
        x: 520
        y: 150
        visible: !entryPoint.lightingOn
        source: "qrc:/res/lighting-Off_transition.gif"
        playing: false
        currentFrame: Math.round(progress * Math.max(0, frameCount - 1))
        NumberAnimation on progress {
            id: offPlay
            running: false
            to: 1
            duration: 1000 / 10
        }
    }
    BasicText {
        objectName: "lightingOffLabel"
        x: 40
        y: 200
        visible: !entryPoint.lightingOn && offAnimation.progress >= 0.5
        text: qsTr("THE HEADPHONES LIGHTING IS OFF")
        bold: true
    }

    UserPresetSelector {
        id: selector
        objectName: "lightingSelector"
        x: 40
        y: 30
        width: 540
        z: 5
        visible: entryPoint.lightingOn
        model: lightingProfilesModel
        profileView: false
        buttonHeight: 30
        enabled: lightingProfilesModel.valid
        disabledState: !lightingProfilesModel.valid
        itemListHeight: 136
        contentDelegate: Component {
            UserProfileDelegate {
                id: row
                width: selector.comboBox.width
                highlighted: selector.comboBox.highlightedIndex === index
                showModifiedMark: true
                previewItemContent: Component {
                    LightProfileDelegate {
                        model: lightingProfilesModel
                        rowIndex: row.rowIndex
                        width: 40
                        height: 22
                    }
                }
                function removeItem(index) { selector.removeItem(index) }
                onClicked: selector.pickRow(index)
            }
        }
    }

    LabeledSwitch {
        id: advancedSwitch
        objectName: "advancedSwitch"
        x: 200
        y: 80
        width: 170
        visible: entryPoint.lightingOn
        text: qsTr("ADVANCED MODE")
        checked: entryPoint.lightingAdvancedModeOn
        onToggled: entryPoint.lightingAdvancedModeOn = checked
    }
    LabeledSwitch {
        id: syncSwitch
        objectName: "syncSwitch"
        x: 400
        y: 80
        width: 170
        visible: entryPoint.lightingOn && view.advanced && (view.hasRing || view.hasNotch)
        text: qsTr("SYNC ALL LIGHTS")
        checked: view.syncing
        onToggled: {
            currentLightingProfile.syncAllLights = checked
            if (checked)
                currentLightingProfile.copySettingsFromLogo(deviceModelProperty.devModel)
        }
    }

    LightEffect {
        id: logoRow
        objectName: "logoRow"
        x: 40
        y: 135
        effectId: LightingPresetModel.Logo
        visible: entryPoint.lightingOn && view.hasLogo
        enabled: view.advanced && (view.editingZone < 0 || view.editingZone === effectId)
        keyframesModel: currentLightingProfile.logoFramesModel
        timelineAdjusterValue: currentLightingProfile.logoTempo
        tempoReadOnly: !view.advanced
        lightText: view.logoText()
        selectedKeyframeEditing: view.editingZone === effectId ? view.editingKeyframe : -1
        onKeyframeEditorActivated: view.openEditor(effectId, activatedKeyframeId, xPosition, yPosition, keyframeWidth)
        onNumberOfKeyframesChanged: if (view.editingZone === effectId) view.closeEditor()
        onLightingKeyframeStartedMoved: if (view.editingZone === effectId) view.closeEditor()
        onTempoSelected: view.setTempo(effectId, tempo)
    }
    LightEffect {
        id: ringRow
        objectName: "ringRow"
        x: 40
        y: logoRow.y + logoRow.height + 10
        effectId: LightingPresetModel.Ring
        visible: entryPoint.lightingOn && view.hasRing && !view.syncing
        enabled: view.advanced && (view.editingZone < 0 || view.editingZone === effectId)
        keyframesModel: currentLightingProfile.ringFramesModel
        timelineAdjusterValue: currentLightingProfile.ringTempo
        tempoReadOnly: !view.advanced || view.syncing
        lightText: view.zoneTexts[1]
        selectedKeyframeEditing: view.editingZone === effectId ? view.editingKeyframe : -1
        onKeyframeEditorActivated: view.openEditor(effectId, activatedKeyframeId, xPosition, yPosition, keyframeWidth)
        onNumberOfKeyframesChanged: if (view.editingZone === effectId) view.closeEditor()
        onLightingKeyframeStartedMoved: if (view.editingZone === effectId) view.closeEditor()
        onTempoSelected: view.setTempo(effectId, tempo)
    }
    LightEffect {
        id: notchRow
        objectName: "notchRow"
        x: 40
        y: ringRow.y + ringRow.height + 10
        effectId: LightingPresetModel.Notch
        visible: entryPoint.lightingOn && view.hasNotch && !view.syncing
        enabled: view.advanced && (view.editingZone < 0 || view.editingZone === effectId)
        keyframesModel: currentLightingProfile.notchFramesModel
        timelineAdjusterValue: currentLightingProfile.notchTempo
        tempoReadOnly: !view.advanced || view.syncing
        lightText: view.zoneTexts[2]
        selectedKeyframeEditing: view.editingZone === effectId ? view.editingKeyframe : -1
        onKeyframeEditorActivated: view.openEditor(effectId, activatedKeyframeId, xPosition, yPosition, keyframeWidth)
        onNumberOfKeyframesChanged: if (view.editingZone === effectId) view.closeEditor()
        onLightingKeyframeStartedMoved: if (view.editingZone === effectId) view.closeEditor()
        onTempoSelected: view.setTempo(effectId, tempo)
    }

    // While a keyframe is open: the rest of the view dimmed, the keyframe
    // lifted above it, and a connector to the editor. A click outside closes it.
    Rectangle {
        id: dimming
        objectName: "dimming"
        anchors.fill: parent
        z: 8
        visible: editor.visible
        color: applicationBackground
        opacity: 0.7
        MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; onClicked: view.closeEditor() }
    }
    Rectangle {
        id: lifted
        z: 9
        visible: editor.visible
        height: 10
    }
    Rectangle {
        id: connector
        z: 9
        visible: editor.visible
        color: "white"
        width: 1
        x: lifted.x + lifted.width / 2
        y: Math.min(lifted.y + lifted.height, editor.y + editor.height)
        height: Math.max(0, editor.y > lifted.y ? editor.y - y : lifted.y - y)
    }
    LightingSettingsItem {
        id: editor
        objectName: "keyframeEditor"
        z: 10
        visible: false
        effectsModel: lightinEffectsProvider.currentEffectsModel
        onColorSelected: {
            view.rows[effectId].setKeyframeColor(keyframeId, colour)
            lifted.color = colour
        }
        onEffectSelected: view.rows[effectId].setKeyframeEffect(keyframeId, internalName)
        onKeyframeDeleted: {
            view.closeEditor()
            view.rows[effectId].deleteLightingKeyframe(keyframeId)
        }
        onKeyframeEditorClosed: view.closeEditor()
    }
    onVisibleChanged: if (!visible) closeEditor()
}
