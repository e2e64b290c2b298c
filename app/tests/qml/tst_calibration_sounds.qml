import QtQuick 2.12
import QtTest 1.2
import QtMultimedia 5.12
import Sorella 1.0

// The calibration's seven test sounds on a sound server (a private one the
// test program starts with KW_QML_PULSE; skipped without it): each plays,
// one after the other, as the output's monitor hears them.
Item {
    id: top
    width: 200
    height: 100
    property var shell: null

    TestCase {
        name: "CalibrationSounds"
        when: windowShown

        function initTestCase() {
            if (!pulseProbe)
                skip("no private sound server (run with KW_QML_PULSE set)")
            var c = Qt.createComponent("qrc:/qml/main.qml")
            compare(c.status, Component.Ready, c.errorString())
            shell = c.createObject(null, { quitProgram: function () {} })
            verify(shell !== null)
            tryVerify(function () { return shell.isTimerDone }, 5000)
            deviceModelProperty.devModel = DevModel.ModelVelmoraEvrin
        }
        function cleanupTestCase() {
            if (!shell)
                return
            shell.fullWindow.showCalibrationView(false, false)
            shell.fullWindow.hide()
            shell.destroy()
        }

        function test_seven_sounds_play_one_after_the_other_within_12_s() {
            shell.fullWindow.showWindow()
            shell.fullWindow.showCalibrationView(true, false)
            var loader = findChild(shell.fullWindow.contentItem, "calibrationView")
            tryVerify(function () { return loader.item !== null })
            var view = loader.item
            // Loaded with the view: the server has them before they play.
            var sounds = view.testSounds || []
            tryVerify(function () {
                return sounds.every(function (s) { return s.status === SoundEffect.Ready })
            }, 10000, "the sounds are loaded")

            pulseProbe.startRecording()
            calibrationProperty.calibratitionState = CalibrationProperty.STATE_PREPARE_VERIFY_QUALITY
            calibrationProperty.setNextCalibratitionState()
            compare(calibrationProperty.calibratitionState, CalibrationProperty.STATE_VERIFY_QUALITY)
            tryVerify(function () { return calibrationProperty.calibratitionState === CalibrationProperty.STATE_TEST_CALIBRATION },
                      12000, "the seven sounds ended within 12 s")
            var bursts = pulseProbe.bursts()
            compare(bursts.length, 7, "bursts at " + JSON.stringify(bursts) + " ms")
        }
    }
}
