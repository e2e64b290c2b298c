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

        // Hovering a speaker lights it and shows its tip beside it: the
        // right-hand tips to its right, the others to its left, each with
        // the speaker's name; leaving hides it again.
        function test_speaker_tips_data() {
            return [{ tag: "centre", index: 0, text: "CENTER", right: false, big: false },
                    { tag: "right", index: 1, text: "RIGHT", right: false, big: false },
                    { tag: "right side", index: 2, text: "RIGHT SIDE \nSURROUND", right: true, big: true },
                    { tag: "right rear", index: 3, text: "RIGHT REAR \nSURROUND", right: true, big: true },
                    { tag: "left rear", index: 4, text: "LEFT REAR \n SURROUND", right: false, big: true },
                    { tag: "left side", index: 5, text: "LEFT SIDE \n SURROUND", right: false, big: true },
                    { tag: "left", index: 6, text: "LEFT", right: false, big: false }]
        }
        function test_speaker_tips(data) {
            preview.animationMode = 3
            preview.animationMode = -2
            verify(preview.speakers.visible)
            var speaker = preview.button(data.index)
            var tip = findChild(speaker, "speakerTip")
            mouseMove(top, top.width - 5, top.height - 5)
            tryVerify(function () { return !tip.visible }, 3000, "no tip before the pointer comes")
            mouseMove(speaker, speaker.width / 2, speaker.height / 2)
            tryVerify(function () { return tip.visible }, 3000, "the tip shows while hovered")
            verify(String(speaker.source).indexOf("speaker_active.png") >= 0)
            compare(findChild(tip, "tipText").text, data.text)
            compare(tip.isRight, data.right)
            compare(findChild(tip, "tipBox").height, data.big ? 31 : 21)
            var at = tip.mapToItem(speaker, 0, 0)
            if (data.right)
                compare(at.x, speaker.width, "to the right of the speaker")
            else
                compare(at.x + tip.width, 0, "to the left of the speaker")
            fuzzyCompare(at.y + tip.height / 2, speaker.height / 2, 1, "level with the speaker's middle")
            mouseMove(top, top.width - 5, top.height - 5)
            tryVerify(function () { return !tip.visible }, 3000, "leaving hides the tip")
            verify(String(speaker.source).indexOf("speaker_not_active.png") >= 0)
        }
    }
}
