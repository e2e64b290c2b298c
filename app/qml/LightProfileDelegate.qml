import QtQuick 2.12

// A lighting preset's preview in the preset list: one line per zone of the
// model (only the logo while the preset syncs all lights).
Item {
    id: root
    property var model: null
    property int rowIndex: -1
    // The zones follow the effects provider's flags as well as the model: the
    // provider takes the new model after the shell, so the model's change
    // alone left a preview made earlier with the previous model's zones.
    readonly property var zones: {
        void (entryPoint.velmoraDeviceModel)
        void (lightinEffectsProvider.isLogoSupported)
        void (lightinEffectsProvider.isRingSupported)
        void (lightinEffectsProvider.isNotchSupported)
        return entryPoint.getPossibleLightsInPreset()
    }
    readonly property var roleNames: ["logoFramesModel", "ringFramesModel", "notchFramesModel"]
    // Counts the model's changes: a preview that lives on (the compact
    // window's) reads its row again after the list is loaded anew.
    property int revision: 0
    readonly property bool sync: {
        void (revision)
        return model && rowIndex >= 0 ? model.data(model.index(rowIndex, 0), 261) === true : false
    }
    readonly property var lines: sync ? zones.slice(0, 1) : zones
    readonly property int lineHeight: Math.max(1, 4 - lines.length)

    Connections {
        target: root.model
        ignoreUnknownSignals: true
        function onModelReset() { root.revision++ }
        function onRowsInserted() { root.revision++ }
        function onRowsRemoved() { root.revision++ }
        function onDataChanged() { root.revision++ }
    }

    function framesOf(zone) {
        if (!model || rowIndex < 0)
            return null
        return model.data(model.index(rowIndex, 0), 265 + zone)
    }
    Column {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        spacing: 2
        Repeater {
            model: root.lines
            LightEffectKeyframeMenuItem {
                objectName: "presetLine" + modelData
                width: root.width
                height: root.lineHeight
                keyframesModel: {
                    void (root.revision)
                    return root.framesOf(modelData)
                }
            }
        }
    }
}
