import QtQuick 2.12

// A lighting preset's preview in the preset list: one line per zone of the
// model (only the logo while the preset syncs all lights).
Item {
    id: root
    property var model: null
    property int rowIndex: -1
    property var zones: entryPoint.getPossibleLightsInPreset()
    readonly property var roleNames: ["logoFramesModel", "ringFramesModel", "notchFramesModel"]
    readonly property bool sync: model && rowIndex >= 0 ? model.data(model.index(rowIndex, 0), 261) === true : false
    readonly property var lines: sync ? zones.slice(0, 1) : zones
    readonly property int lineHeight: Math.max(1, 4 - lines.length)

    function framesOf(zone) {
        if (!model || rowIndex < 0)
            return null
        return model.data(model.index(rowIndex, 0), 265 + zone)
    }
    Connections {
        target: entryPoint
        function onVelmoraDeviceModelChanged() { root.zones = entryPoint.getPossibleLightsInPreset() }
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
                keyframesModel: root.framesOf(modelData)
            }
        }
    }
}
