import QtQuick 2.12
import QtQuick.Window 2.12
import Sorella 1.0
import com.dorlin.velmora.lighting 1.0

// The shell's root. The full, compact and tray windows are built on it; until
// they exist it shows the attached headset's state, so that loading, the start
// modes and the property objects can be seen.
Window {
    id: entryPoint
    objectName: "entryPoint"
    width: 720
    height: 460
    title: qsTr("KAV Velmorine")
    visible: !currentApp.isTraySrartup
    color: "#101418"

    readonly property var modelNames: ["Velmora Arvo", "Velmora Belk", "Velmora Cindra", "Velmora Dask",
                                       "Velmora Evrin"]
    readonly property bool connected: deviceModelProperty.devModel < DevModel.ModelVelmoraDisconnected
    readonly property bool largeFont: localizationModel.currentLanguageId === LocalizationModel.SimplifiedChineseLang
                                      || localizationModel.currentLanguageId === LocalizationModel.TraditionalChineseLang
                                      || localizationModel.currentLanguageId === LocalizationModel.JapaneseLang
                                      || localizationModel.currentLanguageId === LocalizationModel.KoreanLang

    // A later start of the program asks for the window.
    Connections {
        target: systemTrayIconProperty
        function onSignalIconDoubleActivated() {
            entryPoint.show()
            entryPoint.raise()
            entryPoint.requestActivate()
        }
    }

    Column {
        anchors.fill: parent
        anchors.margins: 32
        spacing: 10

        Text {
            objectName: "modelText"
            color: "#e8eef2"
            font.pixelSize: 28
            font.bold: true
            text: entryPoint.connected ? entryPoint.modelNames[deviceModelProperty.devModel]
                                       : (deviceModelProperty.devModel === DevModel.LastModel
                                          ? qsTr("UNKNOWN HEADSET") : qsTr("HEADPHONES NOT FOUND!"))
        }
        Text {
            visible: entryPoint.connected && deviceModelProperty.wirelessDisconnected
            color: "#f0a040"
            font.pixelSize: entryPoint.largeFont ? 18 : 16
            text: qsTr("NO CONNECTION BETWEEN HEADPHONES AND DONGLE")
        }
        Repeater {
            model: [
                { label: qsTr("BATTERY"), value: batteryProperty.batLevel <= 15 && entryPoint.connected
                                                 ? qsTr("BATTERY LOW") : batteryProperty.batLevel + " %" },
                { label: qsTr("VOLUME"), value: SoundVolume.volMuted ? qsTr("MUTED")
                                                : Math.round(SoundVolume.volLevel * 100) + " %" },
                { label: qsTr("MICROPHONE"), value: (MicVolume.micVolMuted ? qsTr("MUTED") : qsTr("ON"))
                                                    + " · " + qsTr("SIDE TONE") + " " + MicVolume.sideToneLevel },
                { label: qsTr("GAME / CHAT"), value: gameChatBalanceProperty.gcLevel + " / "
                                                     + gameChatBalanceProperty.gcDevMaxValue },
                { label: qsTr("BLUETOOTH"), value: ["OFF", "PAIRING", "ON", "?"][bluetoothStateProperty.bluetoothState]
                                                   + (bluetoothStateProperty.pairedDevName.length > 0
                                                      ? " · " + bluetoothStateProperty.pairedDevName : "") },
                { label: qsTr("NOISE CANCELLING"), value: ["OFF", "ANC", "TALK-THROUGH", "?"][ancStateProperty.ancState] },
                { label: qsTr("SPATIAL SOUND"), value: (audio3dProperty.spatialState ? qsTr("ON") : qsTr("OFF"))
                                                       + " · " + ["OFF", "DTS", "KAV 3D"][audio3dProperty.apoState]
                                                       + " · " + qsTr("HEAD") + " " + adv3dProperty.headSize.toFixed(1)
                                                       + " cm" },
                { label: qsTr("HEAD TRACKING"), value: headTrackingDataProperty.headTrackingAvailable
                                                       ? (headTrackingDataProperty.headTrackingState ? qsTr("ON")
                                                                                                     : qsTr("OFF"))
                                                       : qsTr("UNAVAILABLE") },
                { label: qsTr("LANGUAGE"), value: localizationModel.name }
            ]
            delegate: Row {
                spacing: 16
                Text {
                    width: 220
                    color: "#7f95a3"
                    font.pixelSize: entryPoint.largeFont ? 18 : 16
                    text: modelData.label
                }
                Text {
                    color: "#e8eef2"
                    font.pixelSize: entryPoint.largeFont ? 18 : 16
                    text: modelData.value
                }
            }
        }
    }
}
