import QtQuick 2.12
import QtMultimedia 5.12
import QtQuick.Window 2.12
import "sounds.js" as Sounds

// One speaker of the channel identification: a test sound and its animation.
Image {
    id: speaker
    property string channel: "ID_Center"
    property string tip: ""
    property bool tipRight: false
    property bool tipBig: false
    property var preview: null
    readonly property bool playing: sound !== null && sound.playing
    readonly property string animation: "qrc:/res/channels_id/" + channel + ".gif"
    signal clicked()

    source: area.containsMouse ? "qrc:/res/speaker_active.png" : "qrc:/res/speaker_not_active.png"

    // The sound is made for each play and released once it has played: an
    // effect holds a stream of the sound server open for as long as it
    // lives. It has no parent, so it is released here.
    property var sound: null
    function ensureSound() {
        if (!sound)
            sound = Sounds.make(soundComponent)
        return sound
    }
    function releaseSound() {
        soundGuard.stop()
        waiting = false
        if (!sound)
            return
        var s = sound
        sound = null
        Sounds.release(s)
    }
    Component.onDestruction: releaseSound()

    function playSoundEffect(play) {
        if (!play) {
            if (sound && sound.playing)
                sound.stop()
            else
                releaseSound()
            return
        }
        var s = ensureSound()
        // Without a sound device the effect reports an error and never plays:
        // the chain then moves on as if the sound had ended.
        if (s.status === SoundEffect.Error) {
            releaseSound()
            speaker.report(true)
            speaker.report(false)
            return
        }
        waiting = true
        s.play()
        soundGuard.restart()
    }
    function report(started) {
        if (preview)
            preview.playPauseAnimation(speaker, started)
    }

    Component {
        id: soundComponent
        SoundEffect {
            id: effect
            source: "qrc:/res/channels_id/" + speaker.channel + ".wav"
            onPlayingChanged: {
                if (playing) {
                    speaker.waiting = false
                    speaker.report(true)
                    return
                }
                // Released before the report: the next speaker may be this one.
                if (speaker.sound === effect)
                    speaker.releaseSound()
                speaker.report(false)
            }
            onStatusChanged: {
                if (status === SoundEffect.Error && speaker.waiting && speaker.sound === effect) {
                    speaker.releaseSound()
                    speaker.report(true)
                    speaker.report(false)
                }
            }
        }
    }
    property bool waiting: false

    // The longest test sound lasts 1.3 s. A sound server that is missing or
    // stuck leaves an effect "playing" for good, which would hold the
    // demonstration at this speaker: past this time the sound counts as over.
    property alias soundGuardMs: soundGuard.interval
    Timer {
        id: soundGuard
        interval: 2500
        onTriggered: if (speaker.sound && speaker.sound.playing) speaker.sound.stop()
    }

    // A tip meant for the right of its speaker goes to the left when the
    // window's edge would cut it.
    property bool tipOnRight: tipRight
    function placeTip() {
        var w = speaker.Window.width
        tipOnRight = tipRight && (w <= 0 || speaker.mapToItem(null, speaker.width + tipItem.width, 0).x <= w)
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onContainsMouseChanged: if (containsMouse) speaker.placeTip()
        onClicked: speaker.clicked()
    }
    HorizontalToolTip {
        id: tipItem
        objectName: "speakerTip"
        visible: area.containsMouse
        txt: speaker.tip
        isRight: speaker.tipOnRight
        isBig: speaker.tipBig
        x: speaker.tipOnRight ? speaker.width : -width
        anchors.verticalCenter: parent.verticalCenter
    }
}
