import QtQuick 2.12
import QtTest 1.2

// The channel-identification preview: the demonstration plays the seven
// speakers once in the table's order, a click on a speaker ends it, and the
// other modes hide the speakers. Runs with or without a sound device: without
// one a speaker's sound counts as over once its guard time has passed.
Item {
    id: top
    width: 800
    height: 460
    property var preview: null
    property var started: []

    TestCase {
        name: "ChannelId"
        when: windowShown

        function initTestCase() {
            var c = Qt.createComponent("qrc:/qml/ChanIDAnimPrev.qml")
            compare(c.status, Component.Ready, c.errorString())
            preview = c.createObject(top)
            verify(preview !== null)
            // Every speaker that starts its sound, in order.
            for (var i = 0; i < 7; ++i) {
                var speaker = preview.button(i)
                speaker.soundGuardMs = 1500
                speaker.onPlayingChanged.connect(function (s) {
                    return function () { if (s.playing) top.started.push(s.channel) }
                }(speaker))
            }
        }
        function cleanupTestCase() {
            preview.animationMode = -2
            preview.destroy()
        }
        function init() {
            preview.animationMode = -1
            started = []
        }
        function test_the_demonstration_plays_each_speaker_once_in_order() {
            var order = []
            var record = function () { order.push(preview.currentIndex) }
            preview.currentIndexChanged.connect(record)
            preview.animationMode = 3
            verify(preview.speakers.visible)
            tryVerify(function () { return !preview.demonstrating }, 30000)
            preview.currentIndexChanged.disconnect(record)
            compare(order, [1, 2, 3, 4, 5, 6, 0])
            compare(preview.playingCount, 0)
            compare(started, ["ID_Center", "ID_Right", "ID_AuxRight", "ID_Back_Right", "ID_Back_Left",
                              "ID_AuxLeft", "ID_Left"])
        }

        function test_a_click_ends_the_demonstration() {
            preview.animationMode = 3
            verify(preview.demonstrating)
            mouseClick(preview.button(4))
            verify(!preview.demonstrating)
            compare(preview.currentIndex, 0)
            tryVerify(function () { return preview.playingCount === 0 }, 5000)
            // The clicked speaker played; the chain did not go on after it.
            compare(started, ["ID_Center", "ID_Back_Left"])
            wait(300)
            verify(!preview.demonstrating)
            compare(started, ["ID_Center", "ID_Back_Left"])
        }

        function test_the_other_modes_hide_the_speakers_data() {
            return [{ tag: "own engine", mode: 0 }, { tag: "DTS", mode: 1 }, { tag: "off", mode: 2 }]
        }
        function test_the_other_modes_hide_the_speakers(data) {
            preview.animationMode = 3
            preview.animationMode = data.mode
            verify(!preview.speakers.visible)
            verify(!preview.demonstrating)
            compare(preview.currentIndex, 0)
        }
    }
}
