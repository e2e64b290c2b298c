import QtQuick 2.12

LevelIndicator {
    value: MicVolume.micVolMuted ? 0 : Math.round(MicVolume.micVolLevel * 100)
    text: MicVolume.micVolMuted ? qsTr("MICROPHONE MUTED") : qsTr("MICROPHONE")
    imageSource: "qrc:/res/mute.png"
    imageVisible: MicVolume.micVolMuted
}
