import QtQuick 2.12

LevelIndicator {
    // The header's reading goes into the program's log: a volume or mute
    // changed outside the program shows there as the person reads it.
    property bool logged: false
    value: SoundVolume.volMuted ? 0 : Math.round(SoundVolume.volLevel * 100)
    text: qsTr("VOLUME %1%").arg(SoundVolume.volMuted ? 0 : Math.round(SoundVolume.volLevel * 100))
    imageSource: "qrc:/res/mute.png"
    imageVisible: SoundVolume.volMuted
    function logReading() {
        if (logged)
            console.log("Header volume: " + text + (imageVisible ? " (muted)" : ""))
    }
    onTextChanged: logReading()
    onImageVisibleChanged: logReading()
}
