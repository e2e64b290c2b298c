import QtQuick 2.12
import QtTest 1.2
import QtQuick.Window 2.12
import Sorella 1.0

// The header's 3D headset: when it swings, when it follows the tracker, and
// the glitch and flicker of its picture.
Item {
    id: top
    width: 500
    height: 500
    property var scene: null
    property var headset: null

    TestCase {
        name: "HeaderScene"
        when: windowShown

        function initTestCase() {
            var c = Qt.createComponent("qrc:/qml/HeaderScene.qml")
            compare(c.status, Component.Ready, c.errorString())
            scene = c.createObject(top)
            verify(scene !== null)
            headset = scene.headset
        }
        function cleanupTestCase() {
            scene.destroy()
        }
        property int heldGlitch: -1
        property int heldFlicker: -1
        function cleanup() {
            scene.keepGlitchPass = false
            scene.visible = true
            if (heldGlitch >= 0) {
                scene.glitchVal = heldGlitch
                scene.flickerVal = heldFlicker
                heldGlitch = -1
            }
        }
        function init() {
            deviceModelProperty.devModel = DevModel.ModelVelmoraDask
            currentApp.doActivateBackTasks(true)
            // No sample for 50 ms: the tracker's hold is over.
            tryVerify(function () { return !headset.tracking }, 2000)
        }

        function test_a_window_that_hides_or_a_headset_that_goes_pauses_the_swing_data() {
            return [
                { tag: "window hidden", leave: function () { currentApp.doActivateBackTasks(false) },
                  back: function () { currentApp.doActivateBackTasks(true) } },
                { tag: "headset disconnected",
                  leave: function () { deviceModelProperty.devModel = DevModel.ModelVelmoraDisconnected },
                  back: function () { deviceModelProperty.devModel = DevModel.ModelVelmoraEvrin } },
            ]
        }
        function test_a_window_that_hides_or_a_headset_that_goes_pauses_the_swing(data) {
            verify(headset.idleRunning)
            verify(!headset.idlePaused)
            data.leave()
            verify(headset.idlePaused)
            var held = headset.swingAngle
            wait(150)
            compare(headset.swingAngle, held)
            data.back()
            verify(!headset.idlePaused)
            tryVerify(function () { return headset.swingAngle !== held }, 2000)
        }

        function test_the_swing_stays_within_its_limits() {
            for (var i = 0; i < 10; ++i) {
                verify(headset.swingAngle >= 80 && headset.swingAngle <= 155, "angle " + headset.swingAngle)
                wait(30)
            }
        }

        function test_samples_hold_the_headset_until_they_stop_for_50_ms() {
            // A quarter turn about y, sent every 20 ms for 300 ms.
            var q = Qt.quaternion(Math.cos(Math.PI / 4), 0, Math.sin(Math.PI / 4), 0)
            for (var i = 0; i < 15; ++i) {
                headTrackingDataProperty.headTrackingData = q
                verify(headset.tracking)
                verify(!headset.idleRunning)
                wait(20)
            }
            tryVerify(function () { return !headset.tracking }, 1000)
            verify(headset.idleRunning)
            verify(!headset.idlePaused)
        }

        // Frames the window draws while `step` runs every 20 ms for `ms`.
        function framesWhile(ms, step) {
            var frames = 0
            var count = function () { frames += 1 }
            top.Window.window.frameSwapped.connect(count)
            for (var t = 0; t < ms; t += 20) {
                step()
                wait(20)
            }
            top.Window.window.frameSwapped.disconnect(count)
            return frames
        }

        // The window draws while the headset moves and stops drawing once it
        // rests: a tracker that reports the same orientation again and again
        // holds it still; when the samples end, the swing draws again.
        function test_a_resting_headset_draws_no_frames() {
            var q = Qt.quaternion(Math.cos(Math.PI / 8), 0, Math.sin(Math.PI / 8), 0)
            var sample = function () { headTrackingDataProperty.headTrackingData = q }
            verify(framesWhile(500, function () {}) >= 5, "the swing draws")
            // Settling: the tracker's first sample moves the headset.
            framesWhile(300, sample)
            tryVerify(function () { sample(); return scene.still }, 3000, "the headset comes to rest")
            var drawn = framesWhile(1000, sample)
            verify(drawn <= 1, drawn + " frames drawn in a second of a resting headset")
            tryVerify(function () { return !scene.still }, 1000, "the swing takes over when the samples end")
            verify(framesWhile(500, function () {}) >= 5, "the swing draws again")
        }

        function test_the_intervals_are_drawn_within_their_ranges() {
            verify(scene.glitchTimer.interval >= 60000 && scene.glitchTimer.interval <= 120000)
            verify(scene.flickerTimer.interval >= 8000 && scene.flickerTimer.interval <= 15000)
        }

        function test_a_flicker_sweeps_once_and_goes_calm() {
            var seen = []
            scene.flickerValChanged.connect(function () { seen.push(scene.flickerVal) })
            scene.flickerTimer.triggered()
            tryVerify(function () { return scene.flickerVal === 0 }, 5000)
            // 5, 6 ... 20, back to 5 and then calm: one pass.
            var want = []
            for (var v = 5; v <= 20; ++v)
                want.push(v)
            want.push(5, 0)
            compare(seen, want)
            verify(scene.flickerTimer.running)
        }

        function firstDifference(a, b) {
            for (var y = 0; y < a.height; ++y)
                for (var x = 0; x < a.width; ++x)
                    if (a.pixel(x, y) !== b.pixel(x, y))
                        return "(" + x + ", " + y + "): " + a.pixel(x, y) + " against " + b.pixel(x, y)
            return "none"
        }

        // The headset at rest, so that two grabs see the same pose, and the
        // picture calm; cleanup() gives the timers their values back.
        function holdStill() {
            currentApp.doActivateBackTasks(false)
            verify(headset.idlePaused)
            heldGlitch = scene.glitchVal
            heldFlicker = scene.flickerVal
            scene.glitchVal = 5
            scene.flickerVal = 0
            // The 3D renderer may still be drawing the last pose of the swing.
            var last = grabImage(scene)
            tryVerify(function () {
                var now = grabImage(scene)
                var same = now.equals(last)
                last = now
                return same
            }, 5000, "the headset comes to rest")
        }

        // Calm, the edges skip the glitch's pass and blank the flicker rows
        // themselves: every row, blanked or not, as the full chain draws it.
        function test_the_picture_is_the_full_chain_data() {
            return [
                { tag: "no flicker", flicker: 0 },
                { tag: "every 5th row blanked", flicker: 5 },
                { tag: "every 7th row blanked", flicker: 7 },
                { tag: "every 19th row blanked", flicker: 19 },
            ]
        }
        function test_the_picture_is_the_full_chain(data) {
            holdStill()
            var unflickered = grabImage(scene)
            scene.flickerVal = data.flicker
            var calm = grabImage(scene)
            scene.keepGlitchPass = true
            verify(findChild(scene, "glitch").visible, "no glitch pass drawn")
            var chain = grabImage(scene)
            compare(calm.width, 500)
            compare(calm.height, 500)
            verify(calm.equals(chain), "first difference at " + firstDifference(calm, chain))
            // Neither is blank, and a flicker blanks rows of the headset.
            scene.visible = false
            var blank = grabImage(scene)
            scene.visible = true
            verify(!calm.equals(blank), "no headset drawn")
            if (data.flicker > 0)
                verify(!calm.equals(unflickered), "no row blanked")
        }

        function test_a_glitch_is_seen_and_calm_comes_back() {
            holdStill()
            var calm = grabImage(scene)
            for (var v = 0; v < 5; ++v) {
                scene.glitchVal = v
                verify(!grabImage(scene).equals(calm), "glitch " + v + " not seen")
            }
            scene.glitchVal = 5
            var back = grabImage(scene)
            verify(back.equals(calm), "first difference at " + firstDifference(back, calm))
        }

        function test_a_glitch_steps_back_to_calm() {
            compare(scene.glitchVal, 5)
            scene.glitchTimer.triggered()
            compare(scene.glitchVal, 0)
            verify(!scene.glitchTimer.running)
            tryVerify(function () { return scene.glitchVal === 5 }, 2000)
            verify(scene.glitchTimer.running)
        }
    }
}
