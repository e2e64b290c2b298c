import QtQuick 2.12
import QtTest 1.2
import Sorella 1.0

// The program's scene as it starts: window logic, per-model views, reconnect
// and factory reset, against the application object and the fake service.
Item {
    id: top
    width: 200
    height: 100
    property var shell: null
    property int quits: 0

    function le32(v) {
        var s = ""
        for (var i = 0; i < 4; ++i) {
            var b = (v >> (8 * i)) & 0xff
            s += (b < 16 ? "0" : "") + b.toString(16)
        }
        return s
    }

    TestCase {
        name: "Shell"
        when: windowShown

        function initTestCase() {
            var c = Qt.createComponent("qrc:/qml/main.qml")
            compare(c.status, Component.Ready, c.errorString())
            shell = c.createObject(null, { quitProgram: function () { top.quits++ } })
            verify(shell !== null)
            tryVerify(function () { return shell.isTimerDone }, 5000)
        }
        function cleanupTestCase() {
            shell.fullWindow.hide()
            shell.compactWindow.hide()
            shell.destroy()
        }
        function init() {
            shell.disableFastQuit = false
            shell.reconnectTimerInterval = 60000
            shell.setReconnecting(false)
            deviceModelProperty.wirelessDisconnected = false
            deviceModelProperty.devModel = DevModel.ModelVelmoraDask
            shell.fullWindow.x = 100
            shell.fullWindow.y = 100
            shell.fullWindow.showWindow()
        }

        function test_switch_keeps_the_corner_and_stores_the_layout() {
            shell.fullWindow.x = 300
            shell.fullWindow.y = 200
            shell.switchWindow()
            verify(shell.compactWindow.visible)
            verify(!shell.fullWindow.visible)
            compare(shell.currentWindow, shell.compactWindow)
            compare([shell.compactWindow.x, shell.compactWindow.y], [300 + 736, 199])
            tryVerify(function () {
                var r = serviceProbe.received(28, 2)
                return r.length > 0 && r[r.length - 1] === top.le32(1036) + top.le32(199) + top.le32(1)
            }, 3000, "Set 28 with x, y and the compact type")
            shell.switchWindow()
            compare([shell.fullWindow.x, shell.fullWindow.y], [300, 200])
            compare(shell.currentWindow, shell.fullWindow)
        }

        // Near the screen's left edge the shared corner would put the full
        // window off the screen: it is kept on it, and stored where it is.
        function test_switch_keeps_the_full_window_on_the_screen() {
            shell.switchWindow()
            compare(shell.currentWindow, shell.compactWindow)
            shell.compactWindow.x = 100
            shell.compactWindow.y = 250
            tryVerify(function () { return windowLayoutProperty.screenPosition(shell.compactWindow).x === 100 }, 3000)
            shell.switchWindow()
            compare(shell.currentWindow, shell.fullWindow)
            compare([shell.fullWindow.x, shell.fullWindow.y], [0, 251])
            tryVerify(function () {
                var r = serviceProbe.received(28, 2)
                return r.length > 0 && r[r.length - 1] === top.le32(0) + top.le32(251) + top.le32(0)
            }, 3000, "Set 28 with the place on the screen")
        }

        function test_close_quits_only_without_a_headset() {
            shell.disableFastQuit = true
            shell.closeWindow()
            verify(shell.fullWindow.visible, "the firmware wizard blocks closing")
            shell.disableFastQuit = false
            var q = top.quits
            shell.closeWindow()
            verify(!shell.fullWindow.visible)
            compare(top.quits, q)
            shell.fullWindow.showWindow()
            deviceModelProperty.devModel = DevModel.ModelVelmoraDisconnected
            compare(top.quits, q, "a visible window only shows the disconnected view")
            verify(shell.showDisconnectView())
            shell.closeWindow()
            compare(top.quits, q + 1)
        }

        // The system's close (Alt+F4, the window manager's button) reaches
        // the window as a close event: the shell decides as for its own
        // close button, and the window is never destroyed.
        function test_system_close_data() {
            return [{ tag: "full window, headset", compact: false, headset: true },
                    { tag: "full window, no headset", compact: false, headset: false },
                    { tag: "compact window, headset", compact: true, headset: true },
                    { tag: "compact window, no headset", compact: true, headset: false }]
        }
        function test_system_close(data) {
            if (data.compact)
                shell.switchWindow()
            var window = data.compact ? shell.compactWindow : shell.fullWindow
            compare(shell.currentWindow, window)
            verify(window.visible)
            if (!data.headset)
                deviceModelProperty.devModel = DevModel.ModelVelmoraDisconnected
            var q = top.quits
            window.close()
            verify(!window.visible, "the window hides")
            compare(top.quits, q + (data.headset ? 0 : 1), data.headset ? "the program stays in the tray"
                                                                       : "without a headset the program quits")
            compare(desktopProbe.trayMenuActive(), data.headset, "the tray menu is back with the headset")
            verify(!desktopProbe.audioUiActive(), "no window shows levels")

            // Shown again, it is the same window, whole.
            deviceModelProperty.devModel = DevModel.ModelVelmoraDask
            window.showWindow()
            verify(window.visible)
            compare([window.width, window.height], data.compact ? [440, 701] : [1176, 700])
            if (data.compact)
                shell.switchWindow()
        }

        function test_system_close_during_the_firmware_wizard_does_nothing() {
            shell.disableFastQuit = true
            shell.fullWindow.close()
            verify(shell.fullWindow.visible)
            shell.disableFastQuit = false
        }

        function test_headset_gone_without_a_window_quits() {
            shell.closeWindow()
            var q = top.quits
            deviceModelProperty.devModel = DevModel.ModelVelmoraDisconnected
            compare(top.quits, q + 1)
        }

        function test_arvo_menu_and_language_change() {
            var menu = shell.fullWindow.menu
            menu.switchToButton(3)
            compare(shell.fullWindow.selectedSetting, 3)
            var lang = localizationModel.currentItemIndex
            localizationModel.currentItemIndex = (lang + 1) % localizationModel.count
            compare(shell.fullWindow.selectedSetting, 0, "a language change returns to the equalizer")
            localizationModel.currentItemIndex = lang

            deviceModelProperty.devModel = DevModel.ModelVelmoraArvo
            tryVerify(function () { return menu.complete })
            var placeholder = menu.buttonAt(0)
            compare(placeholder.opacity, 0)
            verify(!placeholder.enabled)
            compare(menu.selectedButtonIndex, 1)
            compare(menu.buttonAt(1).text, "EQUALIZER")
            compare(shell.fullWindow.sectionFile(1), "EqualizerView.qml")
        }

        function test_reconnect_shows_only_during_a_factory_reset() {
            shell.setReconnecting(true)
            verify(!shell.isReconnecting)
            verify(shell.reconnectTimerRunning)
            shell.reconnectTimerInterval = 150
            shell.setFactoryResetting()
            verify(shell.isReconnecting)
            verify(findChild(shell.fullWindow.contentItem, "statusDialog").visible)
            tryVerify(function () { return !shell.isReconnecting }, 3000, "the reconnect timer ends the wait")
            verify(!shell.isFactoryResetting)
        }

        function test_factory_reset_data() {
            // The hardware row uses the model the service reports: its answers to
            // the reset must not read as the headset coming back.
            return [{ tag: "Evrin", model: DevModel.ModelVelmoraEvrin, hardware: true },
                    { tag: "Arvo", model: DevModel.ModelVelmoraArvo, hardware: false }]
        }
        function test_factory_reset(data) {
            deviceModelProperty.devModel = data.model
            var resets = serviceProbe.count(26, 6)
            var languages = serviceProbe.count(27, 1)
            shell.fullWindow.showFactoryResetWarning()
            var warning = findChild(shell.fullWindow.contentItem, "factoryResetWarning")
            verify(warning.visible)
            mouseClick(findChild(warning, "noticeFirstButton"))
            verify(!warning.visible)
            var dialog = findChild(shell.fullWindow.contentItem, "statusDialog")
            verify(dialog.visible)
            compare(shell.isFactoryResetting, data.hardware)
            tryVerify(function () { return serviceProbe.count(26, 6) === resets + 1 }, 3000)
            tryVerify(function () { return serviceProbe.count(27, 1) === languages + 1 }, 3000)
            if (data.hardware) {
                // The headset restarts: back with the model, the dialog goes.
                deviceModelProperty.devModel = DevModel.ModelVelmoraDisconnected
                verify(dialog.visible, "a disconnection during the reset is expected")
                deviceModelProperty.devModel = data.model
                verify(!dialog.visible)
            } else {
                tryVerify(function () { return !dialog.visible }, 3000, "the Arvo shows the status for a second")
            }
        }

        function test_tray_window_per_model_data() {
            return [{ tag: "Dask", model: 3, down: false, height: 248 }, { tag: "Arvo", model: 0, down: false, height: 149 },
                    { tag: "Cindra, link down", model: 2, down: true, height: 208 }]
        }
        function test_tray_window_per_model(data) {
            shell.trayWindow.showWindow()
            verify(!shell.trayWindow.visible, "not while a main window is visible")
            shell.closeWindow()
            deviceModelProperty.devModel = data.model
            deviceModelProperty.wirelessDisconnected = data.down
            shell.trayWindow.showWindow()
            verify(shell.trayWindow.visible)
            compare(shell.trayWindow.height, data.height)
            compare(findChild(shell.trayWindow.contentItem, "trayNoConnection").visible, data.down)
            compare(findChild(shell.trayWindow.contentItem, "trayBattery").visible, !data.down && data.model >= 2)
            shell.trayWindow.hide()
        }

        function section(index) {
            shell.fullWindow.menu.switchToButton(index)
            return shell.fullWindow.sectionLoader.item
        }

        function test_surround_buttons_per_model_data() {
            return [{ tag: "Arvo", model: 0, names: ["Ambivel", "OFF"] }, { tag: "Evrin", model: 4, names: ["Orbivel", "DTS", "OFF"] },
                    { tag: "Dask", model: 3, names: ["Ambivel", "DTS", "OFF"] }]
        }
        function test_surround_buttons_per_model(data) {
            deviceModelProperty.devModel = data.model
            var view = section(2)
            tryVerify(function () { return view.buttons.complete })
            var names = []
            for (var i = 0; i < view.buttons.count; ++i)
                names.push(view.buttons.buttonAt(i).text)
            compare(names, data.names)
            verify(shell.fullWindow.chanIdPreviewVisible)
        }

        function test_arvo_second_button_is_off() {
            deviceModelProperty.devModel = DevModel.ModelVelmoraArvo
            var view = section(1 + 1)
            tryVerify(function () { return view.buttons.complete })
            audio3dProperty.apoState = Audio3dProperty.MODE_KAV3D
            view.buttons.switchToButton(1)
            // "off" keeps the installed engine and switches the spatial sound off
            verify(!audio3dProperty.spatialState)
            compare(view.shownIndex, 2)
            verify(String(view.variant.source).indexOf("SurroundOffView.qml") >= 0)
        }

        function test_dts_press_reconnects_only_from_the_own_engine() {
            var view = section(2)
            tryVerify(function () { return view.buttons.complete })
            audio3dProperty.apoState = Audio3dProperty.MODE_KAV3D
            shell.setReconnecting(false)
            view.press(1)
            verify(shell.reconnectTimerRunning, "leaving the own engine restarts the headset's audio")
            shell.setReconnecting(false)
            view.press(1)
            verify(!shell.reconnectTimerRunning)
            compare(audio3dProperty.apoState, Audio3dProperty.MODE_DTS)
        }

        function test_head_slider_middle_sends_the_medium_record() {
            audio3dProperty.apoState = Audio3dProperty.MODE_KAV3D
            var view = section(2)
            tryVerify(function () { return view.buttons.complete })
            view.press(0)
            var kav = view.variant.item
            verify(kav !== null)
            adv3dProperty.advMode = false
            adv3dProperty.headSize = 10
            var before = serviceProbe.count(29, 2)
            kav.headSlider.value = 15
            kav.headSlider.positionChanged(15)
            tryVerify(function () { return serviceProbe.count(29, 2) > before }, 3000)
            var r = serviceProbe.received(29, 2)
            // basic mode, 0, group 1 (medium), 152.4 mm as a little-endian float
            compare(r[r.length - 1].substring(0, 16), "0000010066661843")
            fuzzyCompare(adv3dProperty.headSize, 15.24, 0.001)
            // The service's answer does not make the view write again.
            var sent = serviceProbe.count(29, 2)
            wait(400)
            compare(serviceProbe.count(29, 2), sent)
        }

        function test_imperial_reset() {
            var view = section(2)
            tryVerify(function () { return view.buttons.complete })
            view.press(0)
            shell.fullWindow.useInchUnits = true
            var kav = view.variant.item
            adv3dProperty.advMode = true
            kav.reset()
            fuzzyCompare(adv3dProperty.headSize, 15.24, 0.01)
            fuzzyCompare(adv3dProperty.bodyHeight, 152.4, 0.01)
            verify(!adv3dProperty.advMode)
            shell.fullWindow.useInchUnits = false
        }

        function test_microphone_view_per_model_data() {
            return [{ tag: "Arvo", model: 0, sideTone: false }, { tag: "Belk", model: 1, sideTone: true },
                    { tag: "Dask", model: 3, sideTone: true }]
        }
        function test_microphone_view_per_model(data) {
            deviceModelProperty.devModel = data.model
            deviceModelProperty.wirelessDisconnected = false
            var view = section(3)
            MicVolume.micVolMuted = false
            tryCompare(view, "muted", false)
            compare(view.sideToneSlider.visible, data.sideTone)
            MicVolume.micVolMuted = true
            verify(findChild(view, "mutedText").visible)
            verify(!view.volumeSlider.visible)
            compare(findChild(view, "micStateButton").text, "MIC OFF")
            MicVolume.micVolMuted = false
        }

        function test_equalizer_page_data() {
            return [{ tag: "Dask", model: DevModel.ModelVelmoraDask, index: 0, picture: "menu-selection-equalizer.png" },
                    { tag: "Arvo", model: DevModel.ModelVelmoraArvo, index: 1, picture: "menu-selection-VZ-Arvo.png" }]
        }
        function test_equalizer_page(data) {
            deviceModelProperty.devModel = data.model
            var view = section(data.index)
            compare(view.objectName, "equalizerView")
            var picture = findChild(view, "equalizerBackground")
            compare(String(picture.source), "qrc:/res/" + data.picture)
            compare(picture.status, Image.Ready)
            // The selector and the bands keep to the window's grid, left of the header scene.
            var content = shell.fullWindow.contentItem
            // The scene fills the window's bottom-right corner.
            var sceneLeft = shell.fullWindow.width - findChild(content, "headerScene").width
            var selector = findChild(view, "equalizerSelector")
            compare(selector.mapToItem(content, 0, 0).x, 48 + 184)
            compare(selector.mapToItem(content, selector.width, 0).x, 48 + 2 * 184 + 160)
            tryVerify(function () { return findChild(view, "band9") !== null })
            for (var i = 0; i < 10; ++i) {
                var band = findChild(view, "band" + i)
                verify(band.mapToItem(content, band.width, 0).x <= sceneLeft, "band " + i + " clear of the 3D scene")
            }
        }

        // The compact window's selector block: the Part's sizes, the profile
        // selector across it, and the lighting and equalizer previews side by
        // side inside it without touching (the equalizer alone where a model
        // has no lighting).
        function test_compact_selector_block_data() {
            return [{ tag: "Evrin", model: DevModel.ModelVelmoraEvrin, lighting: true },
                    { tag: "Arvo", model: DevModel.ModelVelmoraArvo, lighting: false }]
        }
        function test_compact_selector_block(data) {
            deviceModelProperty.devModel = data.model
            shell.switchWindow()
            verify(shell.compactWindow.visible)
            var content = shell.compactWindow.contentItem
            verify(!shell.showDisconnectView())
            var block = findChild(content, "selectorBlock")
            compare([block.width, block.height], [345, 215])
            var profile = findChild(block, "compactProfileSelector")
            var lightingPreview = findChild(block, "lightingPreview")
            var eq = findChild(block, "equalizerPreview")
            tryCompare(lightingPreview, "visible", data.lighting)
            var shown = data.lighting ? [lightingPreview, eq] : [eq]
            for (var i = 0; i < shown.length; ++i) {
                var p = shown[i]
                compare([p.width, p.height], [160, 97])
                verify(p.x > 0 && p.x + p.width < block.width, p.objectName + " inside the block's border")
                verify(p.y + p.height < block.height, p.objectName + " above the block's bottom")
                verify(p.y >= profile.y + profile.height, p.objectName + " below the profile selector")
            }
            if (data.lighting)
                verify(lightingPreview.x + lightingPreview.width < eq.x, "the previews do not touch")
            compare(profile.x, shown[0].x)
            if (data.lighting)
                compare(profile.x + profile.width, eq.x + eq.width)
            shell.switchWindow()
        }

        function test_system_section_and_the_preparing_dialog() {
            var view = section(4)
            compare(view.objectName, "systemView")
            verify(view.softwareButton !== undefined)
            var dialog = findChild(shell.fullWindow.contentItem, "statusDialog")
            updateManagerProperty.swUpdateState = UpdateManagerProperty.UPDATE_AVAILABLE
            verify(!dialog.visible)
            updateManagerProperty.swUpdateState = UpdateManagerProperty.UPDATE_READY
            verify(dialog.visible)
            compare(dialog.text, "PREPARING THE SOFTWARE...")
            updateManagerProperty.swUpdateState = UpdateManagerProperty.DOWNLOAD_ERROR
            verify(!dialog.visible, "shown exactly while the software is ready")
            verify(findChild(shell.fullWindow.contentItem, "downloadFailed").visible)
            findChild(shell.fullWindow.contentItem, "downloadFailed").visible = false
            // Another status is not closed by the software's state.
            shell.fullWindow.showFactoryResettingDialog(true)
            updateManagerProperty.swUpdateState = UpdateManagerProperty.UPDATE_AVAILABLE
            verify(dialog.visible)
            shell.fullWindow.showFactoryResettingDialog(false)
            verify(!dialog.visible)
        }

        function test_help_topics_in_the_view() {
            deviceModelProperty.devModel = DevModel.ModelVelmoraArvo
            var view = section(5)
            compare(view.topics.length, 6)
            deviceModelProperty.devModel = DevModel.ModelVelmoraDask
            view = section(5)
            compare(view.topics.length, 7)
            shell.helpTopicIndex = 6
            compare(view.textArea.textFormat, Text.StyledText)
            verify(view.textArea.text.indexOf("FFTW") >= 0)
            shell.helpTopicIndex = 0
            compare(view.textArea.textFormat, Text.PlainText)
        }

        function test_need_help_hint_only_for_a_lost_link() {
            var view = findChild(shell.fullWindow.contentItem, "disconnectedView")
            view.hintTimer.interval = 100
            deviceModelProperty.devModel = DevModel.ModelVelmoraDisconnected
            verify(view.visible)
            wait(250)
            verify(!view.hintVisible, "never for a missing headset")
            deviceModelProperty.devModel = DevModel.ModelVelmoraCindra
            deviceModelProperty.wirelessDisconnected = true
            verify(view.visible)
            tryVerify(function () { return view.hintVisible }, 2000)
            deviceModelProperty.wirelessDisconnected = false
            verify(!view.hintVisible)
            view.hintTimer.interval = 30000
        }

        function test_recenter_labels_follow_the_tracker() {
            var win = shell.recenterModeWindow
            // 30 degrees of roll about the view axis
            headTrackingDataProperty.headTrackingData = Qt.quaternion(Math.cos(Math.PI / 12), 0, 0, Math.sin(Math.PI / 12))
            compare(win.roll, 30)
            compare(findChild(win.contentItem, "rollLabel").text, "30")
            headTrackingDataProperty.headTrackingData = Qt.quaternion(Math.cos(Math.PI / 36), Math.sin(Math.PI / 36), 0, 0)
            compare(win.pitch, -10)
            compare(findChild(win.contentItem, "pitchLabel").text, "-10")
            compare(findChild(win.contentItem, "rollLabel").text, "00")
        }
    }
}
