import QtQuick 2.12
import QtQuick.Window 2.12
import QtTest 1.2
import Sorella 1.0

// The shell's flows between its windows, against the application object and
// the fake service: the recenter window, the tray pop-up's buttons, the full
// window's notices and the texts that differ per model and window.
Item {
    id: top
    width: 200
    height: 100
    property var shell: null
    property int quits: 0

    // Another window of the program that takes the focus away.
    Window { id: other; width: 120; height: 80; x: 20; y: 20; flags: Qt.Window | Qt.FramelessWindowHint }

    TestCase {
        name: "ShellFlows"
        when: windowShown

        function initTestCase() {
            var c = Qt.createComponent("qrc:/qml/main.qml")
            compare(c.status, Component.Ready, c.errorString())
            shell = c.createObject(null, { quitProgram: function () { top.quits++ } })
            verify(shell !== null)
            tryVerify(function () { return shell.isTimerDone }, 5000)
            var windows = [shell.fullWindow, shell.compactWindow, shell.trayWindow, shell.recenterModeWindow]
            windows.forEach(function (w) {
                w.visibleChanged.connect(function () { if (!w.visible) drawnWindows[w.objectName] = false })
            })
        }
        function cleanupTestCase() {
            shell.fullWindow.hide()
            shell.compactWindow.hide()
            shell.trayWindow.hide()
            shell.destroy()
        }
        function init() {
            other.hide()
            shell.setReconnecting(false)
            deviceModelProperty.wirelessDisconnected = false
            deviceModelProperty.devModel = DevModel.ModelVelmoraEvrin
            MicVolume.micVolMuted = false
        }

        // Shows the full window as the current one. Tests of the tray leave
        // it closed: every showing builds the header's 3D scene again.
        function showFull() {
            if (shell.currentWindow !== shell.fullWindow)
                shell.switchWindow()
            shell.fullWindow.showWindow()
            drawn(shell.fullWindow)
        }

        function full(name) { return findChild(shell.fullWindow.contentItem, name) }

        // A window that was just shown takes clicks once it has drawn, and
        // keys once it has the focus. A window that stayed shown has drawn.
        property var drawnWindows: ({})
        function drawn(window) {
            if (drawnWindows[window.objectName])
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

        // Messages of one kind that reached the service. A marker request sent
        // afterwards on the same pipe proves that everything before it arrived.
        function settled() {
            var marks = serviceProbe.count(113, 100)
            systemTrayIconProperty.setMenuActive(false)
            tryVerify(function () { return serviceProbe.count(113, 100) > marks }, 5000, "the marker arrives")
        }

        function test_recenter_mode_data() {
            return [{ tag: "a click, tracker on", tracking: true, finish: "click" },
                    { tag: "focus lost, tracker on", tracking: true, finish: "focus" },
                    { tag: "a click, tracker off", tracking: false, finish: "click" }]
        }
        function test_recenter_mode(data) {
            showFull()
            var win = shell.recenterModeWindow
            deviceModelProperty.devModel = DevModel.ModelVelmoraDisconnected
            win.showWindow()
            verify(!win.visible, "refused without a headset")
            deviceModelProperty.devModel = DevModel.ModelVelmoraEvrin
            headTrackingDataProperty.headTrackingState = data.tracking
            var recenters = serviceProbe.count(112, 2)

            win.showWindow()
            verify(win.visible)
            verify(!shell.fullWindow.visible, "the current window steps aside")
            compare(shell.recenterCopies.length, Qt.application.screens.length - 1, "one copy per further screen")
            compare([win.width, win.height], [1176, 700])
            var s = win.screen
            fuzzyCompare(win.x, s.virtualX + (s.width - win.width) / 2, 1, "centred on the first screen")
            fuzzyCompare(win.y, s.virtualY + (s.height - win.height) / 2, 1)

            if (data.finish === "click") {
                drawn(win)
                mouseClick(win.contentItem, 40, 40)
            } else {
                focused(win)
                other.show()
                other.requestActivate()
            }
            tryVerify(function () { return !win.visible }, 5000, "the recenter ends")
            verify(shell.fullWindow.visible, "the current window comes back")
            compare(shell.recenterCopies.length, 0)
            settled()
            compare(serviceProbe.count(112, 2), recenters + (data.tracking ? 1 : 0),
                    "the service recenters only while the tracker is on")
            headTrackingDataProperty.headTrackingState = false
        }

        // The pop-up loses the focus to the window its button opened: that
        // window keeps the tray menu off and its head-tracking samples on.
        function test_tray_buttons_open_a_window_that_keeps_its_samples_data() {
            return [{ tag: "OPEN", button: "trayOpenButton", section: 0 },
                    { tag: "help", button: "trayHelpButton", section: 5 }]
        }
        function test_tray_buttons_open_a_window_that_keeps_its_samples(data) {
            showFull()
            shell.fullWindow.menu.switchToButton(0)
            shell.closeWindow()
            verify(!shell.fullWindow.visible)
            shell.trayWindow.showWindow()
            verify(shell.trayWindow.visible)
            focused(shell.trayWindow)
            settled()
            var unsubscribes = serviceProbe.count(113, 101)

            mouseClick(findChild(shell.trayWindow.contentItem, data.button))
            verify(shell.fullWindow.visible)
            compare(shell.fullWindow.selectedSetting, data.section)
            tryVerify(function () { return !shell.trayWindow.visible }, 5000, "the pop-up hides when it loses the focus")
            settled()
            compare(serviceProbe.count(113, 101), unsubscribes, "no unsubscription while the window is open")
        }

        function test_tray_focus_loss_without_a_window_turns_the_samples_off() {
            shell.closeWindow()
            shell.trayWindow.showWindow()
            focused(shell.trayWindow)
            var unsubscribes = serviceProbe.count(113, 101)
            other.show()
            other.requestActivate()
            tryVerify(function () { return !shell.trayWindow.visible }, 5000)
            tryVerify(function () { return serviceProbe.count(113, 101) > unsubscribes }, 5000,
                      "only the tray is left: the samples stop")
        }

        // A double click on the icon (or a second start of the program)
        // brings the current main window, which takes the focus from the
        // pop-up: the pop-up goes, and the window keeps the levels, the
        // head-tracking samples and the tray menu off as any opened main
        // window does.
        function test_tray_focus_lost_to_the_icons_main_window_data() {
            return [{ tag: "full window", current: "fullWindow" },
                    { tag: "compact window", current: "compactWindow" }]
        }
        function test_tray_focus_lost_to_the_icons_main_window(data) {
            var main = shell[data.current]
            if (shell.currentWindow !== main)
                main.showWindow()
            shell.closeWindow()
            verify(!main.visible)
            shell.trayWindow.showWindow()
            focused(shell.trayWindow)
            verify(desktopProbe.audioUiActive(), "the pop-up shows the levels")
            settled()
            var unsubscribes = serviceProbe.count(113, 101)

            systemTrayIconProperty.signalIconDoubleActivated()
            verify(main.visible)
            tryVerify(function () { return !shell.trayWindow.visible }, 5000, "the pop-up hides when it loses the focus")
            verify(!desktopProbe.trayMenuActive(), "no tray menu while the window is open")
            verify(desktopProbe.audioUiActive(), "the window's levels stay on")
            settled()
            compare(serviceProbe.count(113, 101), unsubscribes, "no unsubscription while the window is open")
            shell.closeWindow()
        }

        // The Evrin's recenter icon in the tray pop-up: bright and working
        // only while the tracker is on.
        function test_tray_recenter_icon_data() {
            return [{ tag: "tracker on", tracking: true, opacity: 1, recenters: 1 },
                    { tag: "tracker off", tracking: false, opacity: 0.3, recenters: 0 }]
        }
        function test_tray_recenter_icon(data) {
            shell.closeWindow()
            headTrackingDataProperty.headTrackingState = data.tracking
            shell.trayWindow.showWindow()
            drawn(shell.trayWindow)
            var icon = findChild(shell.trayWindow.contentItem, "trayRecenterIcon")
            verify(icon.visible)
            compare(icon.opacity, data.opacity)
            var recenters = serviceProbe.count(112, 2)
            mouseClick(icon)
            settled()
            compare(serviceProbe.count(112, 2), recenters + data.recenters)
            shell.trayWindow.hide()
            headTrackingDataProperty.headTrackingState = false
        }

        // The tray pop-up's state icons: a row of their own between the
        // levels and the logo, Bluetooth at the left edge and noise
        // cancelling 28 px in (the Evrin's at the edge).
        function test_tray_state_icons_per_model_data() {
            return [{ tag: "Dask", model: DevModel.ModelVelmoraDask, bluetooth: 0, anc: 28, recenter: false },
                    { tag: "Evrin", model: DevModel.ModelVelmoraEvrin, bluetooth: -1, anc: 0, recenter: true },
                    { tag: "Belk", model: DevModel.ModelVelmoraBelk, bluetooth: -1, anc: -1, recenter: false }]
        }
        function test_tray_state_icons_per_model(data) {
            shell.closeWindow()
            deviceModelProperty.devModel = data.model
            deviceModelProperty.wirelessDisconnected = false
            shell.trayWindow.showWindow()
            drawn(shell.trayWindow)
            var content = shell.trayWindow.contentItem
            var row = findChild(content, "trayStateRow")
            var icons = findChild(row, "trayStateIcons")
            var any = data.bluetooth >= 0 || data.anc >= 0 || data.recenter
            compare(row.visible, any, "a row only where the model has icons")
            var shown = { bluetooth: findChild(icons, "bluetoothIcon"), anc: findChild(icons, "ancIcon") }
            icons.forceLayout()  // a row places its items when it next polishes
            for (var k in shown) {
                compare(shown[k].visible && any, data[k] >= 0, k)
                if (data[k] >= 0)
                    compare(shown[k].mapToItem(row, 0, 0).x, data[k], k)
            }
            compare(findChild(row, "trayRecenterIcon").visible, data.recenter)
            if (!any) {
                shell.trayWindow.hide()
                return
            }
            var top = row.mapToItem(content, 0, 0).y
            var levels = findChild(content, "trayLevels")
            var logo = findChild(content, "trayLogoRow")
            verify(top >= levels.mapToItem(content, 0, levels.height).y, "below the levels")
            verify(top + row.height <= logo.mapToItem(content, 0, 0).y, "above the logo")
            shell.trayWindow.hide()
        }

        // A foreground start keeps the splash until its second is over and
        // the user's language is there; a language that never comes holds it
        // only for the shell's wait.
        function test_start_waits_for_the_timer_and_the_language_data() {
            return [{ tag: "language arrives", arrives: true, compact: false, wrongDevice: false },
                    { tag: "language never arrives", arrives: false, compact: false, wrongDevice: false },
                    { tag: "compact window current", arrives: true, compact: true, wrongDevice: false },
                    { tag: "compact current, chat device the default", arrives: true, compact: true, wrongDevice: true }]
        }
        function test_start_waits_for_the_timer_and_the_language(data) {
            if (data.compact !== (shell.currentWindow === shell.compactWindow))
                shell.switchWindow()
            shell.defaultDeviceWrong = data.wrongDevice
            shell.closeWindow()
            verify(!shell.mainWindowVisible())
            shell.isTimerDone = false
            shell.isInitLanguageDone = false
            shell.languageWaitInterval = data.arrives ? 60000 : 300
            if (!data.arrives)
                ignoreWarning("The user's language did not arrive; showing the window in the default language")
            shell.start()
            verify(shell.splashWindow.visible)
            if (data.arrives) {
                localizationModel.profileReceived()
                verify(shell.isInitLanguageDone)
                verify(!shell.mainWindowVisible(), "the splash keeps its second")
            }
            tryVerify(function () { return shell.mainWindowVisible() && !shell.splashWindow.visible }, 10000,
                      "the current window follows the splash")
            verify(shell.isTimerDone)
            verify(shell.isInitLanguageDone)
            var shown = data.compact && !data.wrongDevice ? shell.compactWindow : shell.fullWindow
            verify(shown.visible, "the window shown: " + shown.objectName)
            shell.languageWaitInterval = 10000
            shell.defaultDeviceWrong = false
        }

        // From the plain stereo state the headset's audio restarts: the
        // spatial-sound switch starts the reconnect wait, without its screen.
        function test_spatial_switch_from_stereo_waits_without_the_screen_data() {
            return [{ tag: "stereo installed", installed: "00", mode: Audio3dProperty.MODE_OFF, waits: true },
                    { tag: "own engine installed", installed: "02", mode: Audio3dProperty.MODE_KAV3D, waits: false }]
        }
        function test_spatial_switch_from_stereo_waits_without_the_screen(data) {
            showFull()
            serviceProbe.push(9, 1, data.installed)
            tryVerify(function () { return audio3dProperty.apoState === data.mode }, 5000, "the installed state arrives")
            var toggle = full("fullSpatialSwitch").switchItem
            var was = audio3dProperty.spatialState
            mouseClick(toggle)
            compare(audio3dProperty.spatialState, !was)
            compare(shell.reconnectTimerRunning, data.waits)
            verify(!shell.isReconnecting, "no reconnect screen outside a factory reset")
            shell.setReconnecting(false)
        }

        function test_default_device_warning_once_per_run() {
            showFull()
            var warning = full("defaultDeviceWarning")
            var content = full("fullContent")
            verify(!warning.visible)
            shell.defaultDeviceWrong = true
            verify(warning.visible)
            verify(!content.visible, "the normal view is hidden behind the warning")
            mouseClick(findChild(warning, "noticeFirstButton"))
            verify(!warning.visible)
            verify(content.visible)
            shell.defaultDeviceWrong = false
            shell.defaultDeviceWrong = true
            verify(!warning.visible, "not again in the same run")
            shell.defaultDeviceWrong = false
        }

        function test_the_wizard_shows_over_the_normal_view() {
            showFull()
            var content = full("fullContent")
            firmwareUpdateController.updateRecommended()
            tryVerify(function () { return full("firmwareUpdateWizard") !== null }, 5000, "the wizard shows")
            verify(content.visible, "the normal view stays in sight behind the wizard")
            verify(!content.enabled, "and takes no input")
            firmwareUpdateController.onDialogButtonClicked(false)
            compare(firmwareUpdateController.fwUpdateDialog, FirmwareUpdateController.NO_DIALOG)
            verify(content.enabled)
        }

        function test_coming_soon_closes_on_any_click() {
            showFull()
            var dialog = full("comingSoonDialog")
            var content = full("fullContent")
            shell.fullWindow.showComingSoonDialog(true)
            verify(dialog.visible)
            verify(!content.enabled, "the normal view is disabled behind the notice")
            mouseClick(dialog, 10, dialog.height - 10)
            verify(!dialog.visible)
            verify(content.enabled)
        }

        // The microphone section's side-tone note and muted texts, and the
        // compact window's muted hint, per model.
        function test_microphone_texts_per_model_data() {
            return [{ tag: "Belk, side tone 2", model: DevModel.ModelVelmoraBelk, sideTone: 2, note: false,
                      muted: "LOWER THE BOOM MIC", compact: "LOWER THE BOOM MIC" },
                    { tag: "Dask, side tone 2", model: DevModel.ModelVelmoraDask, sideTone: 2, note: true,
                      muted: "LOWER THE BOOM MIC", compact: "LOWER THE BOOM MIC" },
                    { tag: "Dask, no side tone", model: DevModel.ModelVelmoraDask, sideTone: 0, note: false,
                      muted: "LOWER THE BOOM MIC", compact: "LOWER THE BOOM MIC" },
                    { tag: "Evrin, side tone 1", model: DevModel.ModelVelmoraEvrin, sideTone: 1, note: true,
                      muted: "INSERT THE BOOM MIC", compact: "INSERT THE BOOM MIC" },
                    { tag: "Arvo", model: DevModel.ModelVelmoraArvo, sideTone: 0, note: false,
                      muted: "UNMUTE YOUR MICROPHONE IN THE SYSTEM SOUND SETTINGS", compact: "LOWER THE BOOM MIC" }]
        }
        function test_microphone_texts_per_model(data) {
            showFull()
            deviceModelProperty.devModel = data.model
            // A wireless model starts with its link unknown (down).
            deviceModelProperty.wirelessDisconnected = false
            shell.fullWindow.menu.switchToButton(3)
            var view = shell.fullWindow.sectionLoader.item
            compare(view.objectName, "microphoneView")
            MicVolume.setSideToneLevel(data.sideTone)
            compare(findChild(view, "ancNote").visible, data.note)
            MicVolume.micVolMuted = true
            verify(!findChild(view, "ancNote").visible, "no note while muted")
            var muted = findChild(view, "mutedText")
            verify(muted.visible)
            verify(muted.text.indexOf(data.muted) >= 0, muted.text)
            MicVolume.micVolMuted = false
            MicVolume.setSideToneLevel(0)
        }

        function test_compact_muted_hint_per_model() {
            shell.switchWindow()
            drawn(shell.compactWindow)
            var rows = test_microphone_texts_per_model_data()
            for (var i = 0; i < rows.length; ++i) {
                deviceModelProperty.devModel = rows[i].model
                deviceModelProperty.wirelessDisconnected = false
                // The window's meter carries the endpoint's own mute: mute
                // right before looking.
                MicVolume.micVolMuted = true
                var hint = findChild(shell.compactWindow.contentItem, "compactMutedHint")
                verify(hint.visible, rows[i].tag)
                verify(hint.text.indexOf(rows[i].compact) === 0, rows[i].tag + ": " + hint.text)
            }
            MicVolume.micVolMuted = false
            shell.switchWindow()
        }

        // The disconnected view's two variants in both windows, placed as the
        // windows ask.
        function test_disconnected_view_per_window_data() {
            return [{ tag: "full, headset missing", compact: false, down: false, header: "HEADPHONES NOT FOUND!",
                      picture: "disconnected.gif", logo: [80, 168], bar: 377, pictureY: 460 },
                    { tag: "full, link down", compact: false, down: true,
                      header: "NO CONNECTION BETWEEN HEADPHONES AND DONGLE", picture: "unavailable-link.gif",
                      logo: [80, 168], bar: 377, pictureY: 460 },
                    { tag: "compact, headset missing", compact: true, down: false, header: "HEADPHONES NOT FOUND!",
                      picture: "disconnected.gif", logo: [80, 174], bar: 492, pictureY: 580 },
                    { tag: "compact, link down", compact: true, down: true,
                      header: "NO CONNECTION BETWEEN HEADPHONES AND DONGLE", picture: "unavailable-link.gif",
                      logo: [80, 174], bar: 492, pictureY: 580 },
                    // The service went: no headset, and the view says why.
                    { tag: "full, service not running", compact: false, down: false, serviceLost: true,
                      header: "SERVICE NOT RUNNING!", text: "THE KAV VELMORINE SERVICE IS NOT RUNNING.",
                      picture: "disconnected.gif", logo: [80, 168], bar: 377, pictureY: 460 },
                    { tag: "compact, service not running", compact: true, down: false, serviceLost: true,
                      header: "SERVICE NOT RUNNING!", text: "THE KAV VELMORINE SERVICE IS NOT RUNNING.",
                      picture: "disconnected.gif", logo: [80, 174], bar: 492, pictureY: 580 }]
        }
        function test_disconnected_view_per_window(data) {
            showFull()
            if (data.compact)
                shell.switchWindow()
            var window = data.compact ? shell.compactWindow : shell.fullWindow
            if (data.down) {
                deviceModelProperty.devModel = DevModel.ModelVelmoraDask
                deviceModelProperty.wirelessDisconnected = true
            } else {
                deviceModelProperty.devModel = DevModel.ModelVelmoraDisconnected
            }
            if (data.serviceLost)
                deviceModelProperty.serviceRunning = false
            var view = findChild(window.contentItem, "disconnectedView")
            verify(view.visible)
            var header = findChild(view, "disconnectedHeader")
            compare(header.text, data.header)
            if (data.text)
                verify(findChild(view, "disconnectedDescription").text.indexOf(data.text) === 0)
            compare(header.parent.mapToItem(window.contentItem, 0, 0).y, data.bar)
            var logo = findChild(view, "glitchLogo")
            var at = logo.mapToItem(window.contentItem, 0, 0)
            compare([at.x, at.y], data.logo)
            var picture = findChild(view, "disconnectionPicture")
            verify(String(picture.source).indexOf(data.picture) > 0, picture.source)
            compare(picture.mapToItem(window.contentItem, 0, 0).y, data.pictureY)
            compare(picture.status, Image.Ready)
            deviceModelProperty.serviceRunning = true
            deviceModelProperty.wirelessDisconnected = false
            deviceModelProperty.devModel = DevModel.ModelVelmoraEvrin
            verify(!view.visible)
        }
    }
}
