import QtQuick 2.12
import QtQuick.Window 2.12
import QtTest 1.2
import Sorella 1.0

// What the shell's windows set off outside themselves, against the
// application object, its real update manager (pointed at no servers) and the
// fake service: the debug update checks, the help view's support and licence
// links (recorded, no browser opens), the tray menu's Quit and the speech-cue
// switch that follows the headset's answer.
Item {
    id: top
    width: 200
    height: 100
    property var shell: null
    // What the shell's quit saw: one entry per quit, whether the tray icon still showed.
    property var quits: []

    TestCase {
        name: "ShellActions"
        when: windowShown

        function initTestCase() {
            var c = Qt.createComponent("qrc:/qml/main.qml")
            compare(c.status, Component.Ready, c.errorString())
            shell = c.createObject(null, { quitProgram: function () { top.quits.push(desktopProbe.trayIconVisible()) } })
            verify(shell !== null)
            tryVerify(function () { return shell.isTimerDone }, 5000)
        }
        function cleanupTestCase() {
            shell.fullWindow.hide()
            shell.compactWindow.hide()
            shell.trayWindow.hide()
            shell.destroy()
        }
        function init() {
            shell.enableShortcuts = false
            shell.setReconnecting(false)
            deviceModelProperty.wirelessDisconnected = false
            deviceModelProperty.devModel = DevModel.ModelVelmoraEvrin
            desktopProbe.clearOpened()
        }
        function cleanup() {
            shell.enableShortcuts = false
            updateManagerProperty.swUpdateState = UpdateManagerProperty.UPDATE_NOT_AVAILABLE
            updateManagerProperty.fwUpdateState = UpdateManagerProperty.UPDATE_NOT_AVAILABLE
        }

        property var drawnWindows: ({})
        function drawn(window) {
            if (drawnWindows[window.objectName] && window.visible)
                return
            waitForRendering(window.contentItem, 5000)
            drawnWindows[window.objectName] = true
        }
        function focused(window) {
            drawn(window)
            if (!window.active)
                window.requestActivate()
            tryVerify(function () { return window.active }, 5000, window.objectName + " has the focus")
        }
        function show(kind) {
            if (kind === "tray") {
                shell.closeWindow()
                shell.trayWindow.showWindow()
                verify(shell.trayWindow.visible)
                return shell.trayWindow
            }
            var want = kind === "full" ? shell.fullWindow : shell.compactWindow
            if (shell.currentWindow !== want)
                shell.switchWindow()
            want.showWindow()
            verify(want.visible)
            return want
        }
        function section(index) {
            shell.fullWindow.menu.switchToButton(index)
            return shell.fullWindow.sectionLoader.item
        }

        // ---- debug update checks ----

        // The firmware half checks only for a headset whose version it knows:
        // the harness's headset reports 1.2.0 on every chip when it connects.
        function knowFirmware() {
            tryCompare(updateManagerProperty, "currentFwVersionString", "1.2.0.0", 5000)
        }

        // Ctrl+S asks the update manager for a software check, Ctrl+F for a
        // firmware check, in the main windows and only after the debug chord;
        // with no server to ask, each check runs to "cannot check".
        function test_update_check_keys_per_window_data() {
            return [{ tag: "full", kind: "full", acts: true }, { tag: "compact", kind: "compact", acts: true },
                    { tag: "tray", kind: "tray", acts: false }]
        }
        function test_update_check_keys_per_window(data) {
            knowFirmware()
            var window = show(data.kind)
            focused(window)
            updateManagerProperty.swUpdateState = UpdateManagerProperty.UPDATE_NOT_AVAILABLE
            updateManagerProperty.fwUpdateState = UpdateManagerProperty.UPDATE_NOT_AVAILABLE
            var sw = [], fw = []
            var recordSw = function () { sw.push(updateManagerProperty.swUpdateState) }
            var recordFw = function () { fw.push(updateManagerProperty.fwUpdateState) }
            updateManagerProperty.swUpdateStateChanged.connect(recordSw)
            updateManagerProperty.fwUpdateStateChanged.connect(recordFw)
            var check = [UpdateManagerProperty.CHECK_FOR_UPDATE, UpdateManagerProperty.CHECKING_FOR_UPDATE,
                         UpdateManagerProperty.CANNOT_CHECK_FOR_UPDATE]

            keyClick(Qt.Key_S, Qt.ControlModifier)
            keyClick(Qt.Key_F, Qt.ControlModifier)
            compare([sw, fw], [[], []], "no check before the debug chord")

            keyClick(Qt.Key_K, Qt.ControlModifier | Qt.AltModifier | Qt.ShiftModifier)
            verify(shell.enableShortcuts)
            keyClick(Qt.Key_S, Qt.ControlModifier)
            compare([sw, fw], [data.acts ? check : [], []], "Ctrl+S: the software only")
            keyClick(Qt.Key_F, Qt.ControlModifier)
            compare([sw, fw], [data.acts ? check : [], data.acts ? check : []], "Ctrl+F: the firmware")

            updateManagerProperty.swUpdateStateChanged.disconnect(recordSw)
            updateManagerProperty.fwUpdateStateChanged.disconnect(recordFw)
            window.hide()
        }

        // ---- help links ----

        // Each model's FAQ and User Manual buttons hand its own two pages to
        // the system's browser; without a headset they open nothing.
        function test_support_links_per_model_data() {
            var base = "https://www.velmora.example/"
            return [{ tag: "Arvo", model: DevModel.ModelVelmoraArvo, name: "arvo" },
                    { tag: "Belk", model: DevModel.ModelVelmoraBelk, name: "belk" },
                    { tag: "Cindra", model: DevModel.ModelVelmoraCindra, name: "cindra" },
                    { tag: "Dask", model: DevModel.ModelVelmoraDask, name: "dask" },
                    { tag: "Evrin", model: DevModel.ModelVelmoraEvrin, name: "evrin" },
                    { tag: "no headset", model: DevModel.ModelVelmoraDisconnected, name: "" }]
                    .map(function (row) {
                        row.faq = row.name ? [base + row.name + "/faq"] : []
                        row.manual = row.name ? [base + row.name + "/documents"] : []
                        return row
                    })
        }
        function test_support_links_per_model(data) {
            show("full")
            deviceModelProperty.devModel = data.model
            deviceModelProperty.wirelessDisconnected = false
            var view = section(5)
            compare(view.objectName, "helpView")
            var faq = findChild(view, "faqButton")
            var manual = findChild(view, "manualButton")
            if (data.model === DevModel.ModelVelmoraDisconnected) {
                // The window shows the disconnected view over its content:
                // the buttons get the click as their own signal.
                faq.clicked()
                compare(desktopProbe.opened(), data.faq)
                manual.clicked()
                compare(desktopProbe.opened(), data.manual)
                return
            }
            waitForRendering(shell.fullWindow.contentItem, 5000)
            mouseClick(faq)
            compare(desktopProbe.opened(), data.faq, "FAQ")
            desktopProbe.clearOpened()
            mouseClick(manual)
            compare(desktopProbe.opened(), data.manual, "User Manual")
        }

        // The open-source topic's links: the pointing hand over a link, the
        // default cursor off it, and a click hands that licence page over.
        function test_licence_links_open_and_point() {
            show("full")
            deviceModelProperty.devModel = DevModel.ModelVelmoraDask
            deviceModelProperty.wirelessDisconnected = false
            var view = section(5)
            shell.helpTopicIndex = 6
            var text = view.textArea
            compare(text.textFormat, Text.StyledText)
            waitForRendering(shell.fullWindow.contentItem, 5000)
            // Where each link is drawn: the middle of the points that name it.
            var sums = {}
            for (var y = 0; y < Math.min(text.height, 200); y += 2) {
                for (var x = 0; x < Math.min(text.width, 300); x += 2) {
                    var link = text.linkAt(x, y)
                    if (link === "")
                        continue
                    var sum = sums[link] || (sums[link] = { x: 0, y: 0, n: 0 })
                    sum.x += x
                    sum.y += y
                    sum.n += 1
                }
            }
            var spots = {}
            for (var key in sums)
                spots[key] = { x: sums[key].x / sums[key].n, y: sums[key].y / sums[key].n }
            var links = Object.keys(spots).sort()
            var want = []
            for (var name in view.licenceLinks)
                want.push(view.licenceLinks[name])
            compare(links, want.sort())
            // Hover reaches the window that has the pointer's focus.
            focused(shell.fullWindow)
            for (var i = 0; i < links.length; ++i) {
                var at = spots[links[i]]
                cursorShapeController.setAppDefaultCursor()
                mouseMove(text, at.x, at.y)
                wait(200)
                tryVerify(function () { return desktopProbe.overrideCursor() === "pointingHand" }, 3000,
                          "the pointing hand over " + links[i])
                desktopProbe.clearOpened()
                mouseClick(text, at.x, at.y)
                compare(desktopProbe.opened(), [links[i]])
                mouseMove(text, text.width - 2, 1)
                tryVerify(function () { return desktopProbe.overrideCursor() === "default" }, 3000,
                          "the default cursor off the link")
            }
            shell.helpTopicIndex = 0
        }

        // ---- tray menu Quit ----

        // "Quit" in the tray menu hides the icon at once and quits only on the
        // event loop's next turn, once.
        function test_tray_quit_hides_the_icon_then_quits() {
            shell.closeWindow()
            systemTrayIconProperty.show()
            verify(desktopProbe.trayIconVisible())
            quits = []
            systemTrayIconProperty.signalQuit()
            verify(!desktopProbe.trayIconVisible(), "the icon goes first")
            compare(quits, [], "the quit waits for the next turn")
            tryVerify(function () { return quits.length > 0 }, 3000)
            compare(quits, [false], "quit once, with the icon already hidden")
            wait(100)
            compare(quits.length, 1)
            systemTrayIconProperty.show()
        }

        // ---- speech cues ----

        // The speech-cue switch of the own-engine view: only for the Evrin,
        // only while the headset answers its speech-cue query (an error for
        // that query says it has none), and not during the channel preview.
        function test_speech_cue_switch_data() {
            var rows = []
            var models = [["Arvo", DevModel.ModelVelmoraArvo], ["Belk", DevModel.ModelVelmoraBelk],
                          ["Cindra", DevModel.ModelVelmoraCindra], ["Dask", DevModel.ModelVelmoraDask],
                          ["Evrin", DevModel.ModelVelmoraEvrin]]
            var answers = [["cues on", "on"], ["cues off", "off"], ["refused", "error"],
                           ["read refused", "readError"]]
            models.forEach(function (m) {
                answers.forEach(function (a) {
                    rows.push({ tag: m[0] + ", " + a[0], model: m[1], answer: a[1],
                                shown: m[1] === DevModel.ModelVelmoraEvrin && (a[1] === "on" || a[1] === "off") })
                })
            })
            rows.push({ tag: "Evrin, cues on, channel preview", model: DevModel.ModelVelmoraEvrin, answer: "on",
                        preview: true, shown: false })
            return rows
        }
        // A refusal of the speech-cue query: code, detail, data type 31 and
        // the operation, Get (1) or the headset read it travels as (200).
        function refuseSpeechCues(asRead) { serviceProbe.push(7, 2, "1f000000000000001f" + (asRead ? "c8" : "01") + "0000") }
        function answerSpeechCues(on) { serviceProbe.push(31, 2, on ? "6d01" : "6d00") }
        function test_speech_cue_switch(data) {
            show("full")
            audio3dProperty.apoState = Audio3dProperty.MODE_KAV3D
            deviceModelProperty.devModel = data.model
            deviceModelProperty.wirelessDisconnected = false
            var view = section(2)
            tryVerify(function () { return view.buttons.complete })
            view.press(0)
            var kav = view.variant.item
            verify(kav !== null)
            var cues = findChild(kav, "speechCuesSwitch")
            // Start from the other answer, so that the row's answer changes it.
            var refused = data.answer === "error" || data.answer === "readError"
            if (refused)
                answerSpeechCues(true)
            else
                refuseSpeechCues(false)
            tryCompare(headTrackingDataProperty, "speechAudioCueStateSupported", refused, 5000)
            if (refused)
                refuseSpeechCues(data.answer === "readError")
            else
                answerSpeechCues(data.answer === "on")
            tryCompare(headTrackingDataProperty, "speechAudioCueStateSupported", !refused, 5000)
            if (!refused)
                tryCompare(headTrackingDataProperty, "speechAudioCueState", data.answer === "on", 5000)
            if (data.preview)
                kav.channelIdSelected = true
            compare(cues.visible, data.shown)
            if (data.shown) {
                compare(cues.checked, data.answer === "on")
                // The switch writes the state to the headset.
                // A headset command: written as a feature report (operation 201).
                var sets = serviceProbe.count(31, 201)
                drawn(shell.fullWindow)
                waitForRendering(shell.fullWindow.contentItem, 5000)
                mouseClick(cues.switchItem)
                tryVerify(function () { return serviceProbe.count(31, 201) > sets }, 5000, "the new state reaches the service")
                var r = serviceProbe.received(31, 201)
                compare(r[r.length - 1], data.answer === "on" ? "6e00" : "6e01")
                compare(headTrackingDataProperty.speechAudioCueState, data.answer !== "on")
            }
            kav.channelIdSelected = false
        }
    }
}
