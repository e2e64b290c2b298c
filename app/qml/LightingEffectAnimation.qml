import QtQuick 2.12
import Sorella 1.0

// The effect preview: the headset's picture with, for each zone given as
// [zone, enabled], its effect's animation tinted with the keyframe's colour.
Item {
    id: root
    property var effectIds: []
    property string effectName: "solid"
    property color effectColor: "white"
    property int deviceModel: deviceModelProperty.devModel
    readonly property var zoneNames: ["logo", "ring", "notch"]
    readonly property string group: deviceModel === DevModel.ModelVelmoraEvrin ? "evrin" : "velmora"
    width: 100
    height: 100

    function fileEffect(name) {
        var map = { "solid": "solid", "spin cw": "spincw", "spin ccw": "spinccw", "rise": "rise",
                    "wave": "wave", "breathing": "breathing", "glitch": "glitch" }
        return map[name] !== undefined ? map[name] : "wave"
    }
    function zoneOffers(zone) {
        var lists = [lightinEffectsProvider.logoEffectsModel, lightinEffectsProvider.ringEffectsModel,
                     lightinEffectsProvider.notchEffectsModel]
        var list = lists[zone]
        for (var i = 0; list && i < list.count; ++i)
            if (list.get(i).internalName === effectName)
                return true
        return false
    }

    Image {
        anchors.fill: parent
        source: root.group === "evrin" ? "qrc:/res/lighting-headset-evrin.png" : "qrc:/res/lighting-headset.png"
    }
    Repeater {
        model: root.effectIds
        Item {
            readonly property int zone: modelData[0]
            readonly property bool zoneEnabled: modelData[1]
            anchors.fill: parent
            visible: zoneEnabled && root.zoneOffers(zone)
            SpyAnimatedImage {
                id: gif
                anchors.fill: parent
                visible: false
                speed: 2
                source: "qrc:/res/light_effects/" + root.group + "_" + root.zoneNames[zone] + "_"
                        + root.fileEffect(root.effectName) + ".gif"
                onPlayingChanged: if (!playing) playing = true
            }
            ShaderEffect {
                anchors.fill: parent
                property variant source: gif
                property color tint: zoneEnabled ? root.effectColor : basicElementColorDimmed
                fragmentShader: "
                    varying highp vec2 qt_TexCoord0;
                    uniform sampler2D source;
                    uniform lowp vec4 tint;
                    uniform lowp float qt_Opacity;
                    void main() {
                        lowp vec4 p = texture2D(source, qt_TexCoord0);
                        if (p.r < 0.05 && p.g < 0.05 && p.b < 0.05) {
                            gl_FragColor = vec4(0.0);
                        } else {
                            gl_FragColor = vec4(tint.rgb * p.r, p.r) * qt_Opacity;
                        }
                    }"
            }
        }
    }
}
