import QtQuick 2.12
import QtTest 1.2
import Sorella 1.0

// The ear calibration wizard in the full window, over the real calibration
// property and audio library (no headset endpoints here, so a measurement
// fails) and the fake service.
Item {
    id: top
    width: 200
    height: 100
    property var shell: null

    TextMetrics { id: metrics }

    TestCase {
        name: "Calibration"
        when: windowShown

        function initTestCase() {
            var c = Qt.createComponent("qrc:/qml/main.qml")
            compare(c.status, Component.Ready, c.errorString())
            shell = c.createObject(null, { quitProgram: function () {} })
            verify(shell !== null)
            tryVerify(function () { return shell.isTimerDone }, 5000)
        }
        function cleanupTestCase() {
            shell.fullWindow.showCalibrationView(false, false)
            shell.fullWindow.hide()
            shell.destroy()
        }
        function init() {
            shell.setReconnecting(false)
            deviceModelProperty.wirelessDisconnected = false
            deviceModelProperty.devModel = DevModel.ModelVelmoraEvrin
            shell.calibrationEnabled = false
            calibrationProperty.calibratitionState = CalibrationProperty.STATE_START_CALIBRATION
            shell.fullWindow.showWindow()
        }
        function cleanup() {
            shell.fullWindow.showCalibrationView(false, false)
            findChild(shell.fullWindow.contentItem, "comingSoonDialog").visible = false
        }

        function loader() { return findChild(shell.fullWindow.contentItem, "calibrationView") }
        function open() {
            shell.fullWindow.showCalibrationView(true, false)
            tryVerify(function () { return loader().item !== null })
            // No sound server here: a sound that does not end counts as played.
            loader().item.soundTimeout = 50
            return loader().item
        }
        function part(name) {
            var v = loader().item
            return v ? findChild(v, name) : null
        }
        function shown(name) {
            var p = part(name)
            verify(p !== null, name)
            return p.visible
        }

        function test_start_calibration_opens_the_view_once_enabled() {
            shell.fullWindow.menu.switchToButton(2)
            var surround = shell.fullWindow.sectionLoader.item
            tryVerify(function () { return surround.buttons.complete })
            audio3dProperty.apoState = Audio3dProperty.MODE_KAV3D
            surround.press(0)
            tryVerify(function () { return surround.variant.item !== null })
            var button = findChild(surround.variant.item, "calibrationButton")
            verify(button !== null)
            verify(button.visible)
            mouseClick(button)
            verify(findChild(shell.fullWindow.contentItem, "comingSoonDialog").visible, "a shipped build says coming soon")
            verify(!loader().active)
            findChild(shell.fullWindow.contentItem, "comingSoonDialog").visible = false

            shell.calibrationEnabled = true
            mouseClick(button)
            tryVerify(function () { return loader().item !== null && loader().item.visible })
            verify(!findChild(shell.fullWindow.contentItem, "fullContent").enabled, "the window behind is disabled")
            compare(part("actionText").text, "UNPLUG THE BOOM MIC AND\nPLUG IN THE CALIBRATION MIC")
        }

        function test_each_step_shows_its_texts_and_buttons_data() {
            var check = "*PLACE IT AS AN EAR PLUG IN A COMFORTABLE MANNER"
            var verifyText = "VERIFY THE QUALITY OF THE NEW CALIBRATION"
            return [
                { tag: "start", state: 0, action: "UNPLUG THE BOOM MIC AND\nPLUG IN THE CALIBRATION MIC",
                  hint: "PRESS NEXT WHEN READY", next: "NEXT >", nextEnabled: true, meter: false, results: false },
                { tag: "left", state: 1, action: "PLACE THE CALIBRATION MIC INSIDE YOUR LEFT EAR*\nAND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED",
                  hint: check, next: "NEXT >", nextEnabled: true, meter: true, results: false },
                { tag: "analyse left", state: 2, action: "ANALYZING", hint: "", next: "NEXT >", nextEnabled: false,
                  meter: true, results: false },
                { tag: "right", state: 3, action: "PLACE THE CALIBRATION MIC INSIDE YOUR RIGHT EAR*\nAND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED",
                  hint: check, next: "NEXT >", nextEnabled: true, meter: true, results: false },
                { tag: "analyse right", state: 4, action: "ANALYZING", hint: "", next: "NEXT >", nextEnabled: false,
                  meter: true, results: false },
                { tag: "unplug", state: 5, action: "REMOVE THE CALIBRATION MIC AND\nPLUG BACK THE BOOM MIC", hint: "",
                  next: "NEXT >", nextEnabled: true, meter: false, results: false },
                { tag: "prepare", state: 6, action: verifyText, hint: "", next: "TEST", nextEnabled: true, meter: false,
                  results: false },
                { tag: "test", state: 8, action: verifyText, hint: "PRESS ACCEPT TO SAVE THE NEW CALIBRATION SETTINGS",
                  next: "TEST", nextEnabled: true, meter: false, results: true }
            ]
        }
        function test_each_step_shows_its_texts_and_buttons(data) {
            open()
            calibrationProperty.calibratitionState = data.state
            compare(part("actionText").text, data.action)
            compare(part("hintText").text, data.hint)
            compare(part("calibrationNext").text, data.next)
            compare(part("calibrationNext").enabled, data.nextEnabled)
            compare(shown("micLevelMeter"), data.meter)
            compare(shown("calibrationReject"), data.results)
            compare(shown("calibrationAccept"), data.results)
            compare(part("calibrationClose").enabled, data.state !== 2 && data.state !== 4, "no leaving while analysing")
            // The new step fades in over the old one.
            tryVerify(function () { return part("actionText").opacity === 1 }, 3000)
        }

        // Closed while its sounds still load: Qt's sound cache makes a
        // released sound wait for the loading thread, which needs this
        // thread to finish, so a view that took its sounds with it hung here.
        function test_closing_while_the_sounds_load_does_not_hang() {
            for (var round = 0; round < 8; ++round) {
                shell.fullWindow.showCalibrationView(true, false)
                verify(loader().item !== null)
                shell.fullWindow.showCalibrationView(false, false)
                verify(loader().item === null)
            }
            open()
            shell.fullWindow.showCalibrationView(false, false)
            verify(loader().item === null)
        }

        function test_a_failed_measurement_is_shown_and_can_be_repeated() {
            open()
            mouseClick(part("calibrationNext"))
            compare(calibrationProperty.calibratitionState, CalibrationProperty.STATE_CHECK_LEFT_EAR)
            tryVerify(function () { return part("calibrationNext").enabled })
            mouseClick(part("calibrationNext"))
            // No headset output here: the library reports the measurement failed
            // and the wizard returns to the ear's check step.
            tryVerify(function () { return calibrationProperty.measurementFailed }, 10000)
            compare(calibrationProperty.calibratitionState, CalibrationProperty.STATE_CHECK_LEFT_EAR)
            verify(shown("measurementFailedText"))
            verify(part("calibrationNext").enabled, "the ear can be measured again")
            verify(part("calibrationClose").enabled)
            mouseClick(part("calibrationNext"))
            verify(!shown("measurementFailedText"), "a new request clears the failure")
            tryVerify(function () { return calibrationProperty.measurementFailed }, 10000)
            verify(shown("measurementFailedText"))
        }

        function test_the_test_sounds_lead_to_the_result_and_reject_starts_again() {
            open()
            calibrationProperty.calibratitionState = CalibrationProperty.STATE_UNPLUG_MIC
            mouseClick(part("calibrationNext"))
            compare(calibrationProperty.calibratitionState, CalibrationProperty.STATE_PREPARE_VERIFY_QUALITY)
            verify(shown("calibrationStill"))
            verify(!shown("calibrationAnimation"))
            compare(part("calibrationNext").text, "TEST")
            mouseClick(part("calibrationNext"))
            compare(calibrationProperty.calibratitionState, CalibrationProperty.STATE_VERIFY_QUALITY)
            verify(!shown("calibrationNext"), "hidden while the sounds play")
            tryVerify(function () { return calibrationProperty.calibratitionState === CalibrationProperty.STATE_TEST_CALIBRATION }, 20000,
                      "the seven sounds end in the result step")
            verify(shown("calibrationReject"))
            verify(shown("calibrationAccept"))
            verify(shown("calibrationNext"))

            // TEST plays them again with the buttons hidden; they come back at the end.
            mouseClick(part("calibrationNext"))
            verify(!shown("calibrationReject"))
            tryVerify(function () { return shown("calibrationReject") && shown("calibrationNext") }, 20000)
            compare(calibrationProperty.calibratitionState, CalibrationProperty.STATE_TEST_CALIBRATION)

            mouseClick(part("calibrationReject"))
            compare(calibrationProperty.calibratitionState, CalibrationProperty.STATE_START_CALIBRATION)
            verify(!shown("calibrationReject"))
            verify(shown("calibrationNext"))
            compare(part("calibrationNext").text, "NEXT >")
            verify(shown("calibrationAnimation"))
            verify(loader().active)
        }

        function test_accept_closes_with_the_done_animation() {
            open()
            calibrationProperty.calibratitionState = CalibrationProperty.STATE_TEST_CALIBRATION
            mouseClick(part("calibrationAccept"))
            verify(!loader().active)
            compare(calibrationProperty.calibratitionState, CalibrationProperty.STATE_START_CALIBRATION)
            var done = findChild(shell.fullWindow.contentItem, "calibrationDone")
            verify(done !== null && done.active, "the done animation plays")
            verify(findChild(shell.fullWindow.contentItem, "fullContent").enabled)
        }

        function test_close_asks_before_leaving() {
            findChild(shell.fullWindow.contentItem, "calibrationDone").active = false
            open()
            calibrationProperty.calibratitionState = CalibrationProperty.STATE_CHECK_RIGHT_EAR
            mouseClick(part("calibrationClose"))
            verify(shown("calibrationCancelView"))
            mouseClick(part("calibrationCancelNo"))
            verify(!shown("calibrationCancelView"))
            compare(calibrationProperty.calibratitionState, CalibrationProperty.STATE_CHECK_RIGHT_EAR)
            mouseClick(part("calibrationClose"))
            mouseClick(part("calibrationCancelYes"))
            verify(!loader().active)
            compare(calibrationProperty.calibratitionState, CalibrationProperty.STATE_START_CALIBRATION)
            var done = findChild(shell.fullWindow.contentItem, "calibrationDone")
            verify(!done.active, "no done animation when cancelled")
        }

        function test_a_disconnection_closes_the_view_and_starts_over() {
            open()
            calibrationProperty.calibratitionState = CalibrationProperty.STATE_CHECK_RIGHT_EAR
            deviceModelProperty.devModel = DevModel.ModelVelmoraDisconnected
            verify(!loader().active)
            compare(calibrationProperty.calibratitionState, CalibrationProperty.STATE_START_CALIBRATION)
        }

        // The glyphs' own height on one line: the tallest line of the text in
        // its font, fallback fonts (the CJK ones) included.
        function glyphLineHeight(t) {
            metrics.font = t.font
            var h = 0
            for (var line of t.text.split("\n")) {
                metrics.text = line
                h = Math.max(h, metrics.boundingRect.height)
            }
            return h
        }
        // Where the glyphs of the first and the last line begin and end: each
        // line's glyphs sit in the middle of its line.
        function pitch(t) { return t.implicitHeight / t.lineCount }
        function glyphTop(t) { return t.y + (pitch(t) - glyphLineHeight(t)) / 2 }
        function glyphBottom(t) { return t.y + t.implicitHeight - (pitch(t) - glyphLineHeight(t)) / 2 }
        // Straight to the language's row: every language on the way would
        // retranslate every view, which takes seconds a step on a busy machine.
        function selectLanguage(id) {
            localizationModel.currentItemIndex = localizationModel.rowOf(id)
            compare(localizationModel.currentLanguageId, id, "no language " + id)
        }

        // In every language the wizard's texts keep their lines apart and
        // inside their places: the action in its bar, the failed measurement
        // between the bar and the meter's label, the hint below the buttons
        // and inside the dialog, neither reaching the animation. The CJK
        // languages' larger font needs taller lines than the Latin ones; the
        // Indonesian, Turkish, Russian and Hungarian texts are the widest.
        function test_texts_fit_their_lines_and_places_data() {
            var rows = []
            var languages = [["English", LocalizationModel.EnglishLang], ["German", LocalizationModel.GermanLang],
                             ["Polish", LocalizationModel.PolishLang], ["Indonesian", LocalizationModel.IndonesianLang],
                             ["Turkish", LocalizationModel.TurkishLang], ["Russian", LocalizationModel.RussianLang],
                             ["Hungarian", LocalizationModel.HungarianLang], ["Japanese", LocalizationModel.JapaneseLang],
                             ["Korean", LocalizationModel.KoreanLang],
                             ["Simplified Chinese", LocalizationModel.SimplifiedChineseLang],
                             ["Traditional Chinese", LocalizationModel.TraditionalChineseLang]]
            for (var l of languages)
                for (var state of [CalibrationProperty.STATE_CHECK_LEFT_EAR, CalibrationProperty.STATE_TEST_CALIBRATION])
                    rows.push({tag: l[0] + " in state " + state, language: l[1], state: state})
            return rows
        }
        function test_texts_fit_their_lines_and_places(data) {
            var before = localizationModel.currentItemIndex
            selectLanguage(data.language)
            try {
                open()
                calibrationProperty.calibratitionState = data.state
                tryVerify(function () { return part("calibrationFrame").height > 0 }, 5000, "the dialog is laid out")
                var names = ["requiredAction", "actionText", "measurementFailedText", "micLevelLabel", "hintText"]
                for (var n of names) {
                    var t = part(n)
                    verify(t.text.length > 0 && t.lineCount > 0, n)
                    verify(pitch(t) >= glyphLineHeight(t),
                           n + ": lines " + pitch(t) + " px apart, its glyphs " + glyphLineHeight(t) + " px high")
                }
                var bar = part("actionBar"), action = part("actionText"), failed = part("measurementFailedText")
                // The Latin layout's last line reaches half a pixel of its
                // descent, which its capitals do not use, past the bar.
                verify(glyphTop(action) >= bar.y && glyphBottom(action) <= bar.y + bar.height + 0.5,
                       "the action ends at " + glyphBottom(action) + ", its bar at " + (bar.y + bar.height))
                verify(glyphTop(failed) >= bar.y + bar.height && glyphBottom(failed) <= glyphTop(part("micLevelLabel")),
                       "the failed measurement's text spans " + glyphTop(failed) + " to " + glyphBottom(failed))
                verify(action.x + action.contentWidth <= bar.x + bar.width,
                       "the action ends at " + (action.x + action.contentWidth) + ", its bar at " + (bar.x + bar.width))
                var picture = part("calibrationAnimation")
                for (var wide of ["measurementFailedText", "hintText"]) {
                    var w = part(wide)
                    verify(w.x + w.contentWidth < picture.x,
                           wide + " ends at " + (w.x + w.contentWidth) + ", the animation starts at " + picture.x)
                }
                var next = part("calibrationNext"), hint = part("hintText")
                verify(next.y + next.height <= glyphTop(hint), "the buttons reach into the hint")
                verify(glyphBottom(hint) <= part("calibrationFrame").height,
                       "the hint ends at " + glyphBottom(hint) + ", the dialog at " + part("calibrationFrame").height)
            } finally {
                localizationModel.currentItemIndex = before
            }
        }
    }
}
