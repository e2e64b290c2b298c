import QtQuick 2.12
import Sorella 1.0

// The microphone section: level, volume and side tone, or why it is off.
Item {
    id: view
    objectName: "microphoneView"
    readonly property int model: deviceModelProperty.devModel
    readonly property bool arvo: model === DevModel.ModelVelmoraArvo
    readonly property bool muted: MicVolume.micVolMuted
    readonly property bool ancNote: (model === DevModel.ModelVelmoraDask || model === DevModel.ModelVelmoraEvrin)
                                    && !muted && Math.round(MicVolume.sideToneLevel) > 0
    property alias levelSlider: level
    property alias volumeSlider: volume
    property alias sideToneSlider: sideTone

    MainGrid { id: grid }

    Image {
        x: grid.column3_left - 180
        y: -20
        source: view.muted ? "qrc:/res/menu-selection-mic.png" : "qrc:/res/menu-selection-mic-off.png"
        opacity: 0.6
    }

    MenuButton {
        objectName: "micStateButton"
        narrow: true
        x: grid.column6_right - width
        y: 0
        isActive: false
        selected: !view.muted
        text: view.muted ? qsTr("MIC OFF") : qsTr("MIC ON")
    }

    BasicText {
        objectName: "mutedText"
        visible: view.muted
        x: grid.column3_left
        y: 40
        lineHeight: 16
        text: view.arvo ? qsTr("YOUR MICROPHONE IS MUTED\n\n\nUNMUTE YOUR MICROPHONE IN THE SYSTEM SOUND SETTINGS")
                        : view.model === DevModel.ModelVelmoraEvrin
                          ? qsTr("THE MICROPHONE IS OFF\n\n\nINSERT THE BOOM MIC\nOR\nPRESS THE MUTE BUTTON\nON THE HEADPHONES")
                          : qsTr("THE MICROPHONE IS OFF\n\n\nLOWER THE BOOM MIC\nOR\nPRESS THE MUTE BUTTON\nON THE HEADPHONES")
    }

    Column {
        visible: !view.muted
        x: grid.column3_left
        y: 40
        spacing: 45
        MicrophoneSlider {
            id: level
            objectName: "micLevelSlider"
            text: qsTr("MIC LEVEL")
            enabled: false
            value: view.muted ? 1 : MicVolume.micVolLevel * 100
        }
        MicrophoneSlider {
            id: volume
            objectName: "micVolumeSlider"
            text: qsTr("MIC VOLUME")
            value: Math.round(MicVolume.micSensLevel * 100)
            onMoved: MicVolume.setMicSensLevel(position)
        }
        MicrophoneSlider {
            id: sideTone
            objectName: "sideToneSlider"
            visible: !view.arvo
            text: qsTr("SIDETONE")
            from: 0
            to: 3
            value: Math.round(MicVolume.sideToneLevel)
            onMoved: MicVolume.setSideToneLevel(Math.round(value))
        }
    }

    BasicText {
        objectName: "ancNote"
        visible: view.ancNote
        x: grid.column3_left
        y: resetButton.y - 60
        width: 344
        wrapMode: Text.WordWrap
        text: qsTr("ACTIVE NOISE CANCELLATION (ANC) / CLARIVO (CV) WILL BE SWITCHED OFF WHEN SIDETONE IS ACTIVE")
    }
    MenuButton {
        id: resetButton
        objectName: "resetMicButton"
        visible: !view.muted
        x: grid.column3_left
        y: view.height - 40
        width: 160
        height: 30
        text: qsTr("RESET MIC SETTINGS")
        onClicked: MicVolume.resetMicSettings()
    }
}
