import QtQuick 2.12

LevelIndicator {
    value: SoundVolume.volMuted ? 0 : Math.round(SoundVolume.volLevel * 100)
    text: qsTr("VOLUME %1%").arg(SoundVolume.volMuted ? 0 : Math.round(SoundVolume.volLevel * 100))
    imageSource: "qrc:/res/mute.png"
    imageVisible: SoundVolume.volMuted
}
