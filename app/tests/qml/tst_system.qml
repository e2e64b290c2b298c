import QtQuick 2.12
import QtTest 1.2
import Sorella 1.0
import "../../qml"

// The system section over the real update manager: which update buttons show
// and what they call, the test descriptors, the firmware tool tip, the
// language and the factory reset.
ShellRoot {
    id: entryPoint
    visible: true
    width: 1176
    height: 500
    fullWindow: windowStub

    Item {
        // What the view asks of the full window.
        id: windowStub
        property bool testXmlDescriptors: false
        property int downloadErrors: 0
        property int resetWarnings: 0
        function showUpdateDownloadError(show) { if (show) downloadErrors++ }
        function showFactoryResetWarning() { resetWarnings++ }
    }

    SystemView { id: view; width: 1000; height: 420 }

    TestCase {
        name: "SystemView"
        when: windowShown

        function init() {
            entryPoint.enableShortcuts = false
            entryPoint.showVersionToolTip = false
            windowStub.testXmlDescriptors = false
            deviceModelProperty.devModel = DevModel.ModelVelmoraEvrin
            updateManagerProperty.swUpdateState = UpdateManagerProperty.UPDATE_NOT_AVAILABLE
            updateManagerProperty.fwUpdateState = UpdateManagerProperty.UPDATE_NOT_AVAILABLE
        }

        function click(item) {
            mouseMove(item, item.width / 2, item.height / 2)
            mouseClick(item, item.width / 2, item.height / 2)
        }

        function test_software_button_data() {
            return [
                { tag: "no update: hidden", state: UpdateManagerProperty.UPDATE_NOT_AVAILABLE, shown: false },
                { tag: "check", state: UpdateManagerProperty.CHECK_FOR_UPDATE, shown: true, text: "CHECK FOR UPDATE", active: true },
                { tag: "checking", state: UpdateManagerProperty.CHECKING_FOR_UPDATE, shown: true, text: "CHECKING FOR UPDATE", active: false },
                { tag: "no server", state: UpdateManagerProperty.CANNOT_CHECK_FOR_UPDATE, shown: true, text: "NETWORK ERROR", active: false },
                { tag: "available", state: UpdateManagerProperty.UPDATE_AVAILABLE, shown: true, text: "INSTALL UPDATE", active: true },
                { tag: "downloading", state: UpdateManagerProperty.UPDATE_DOWNLOADING, shown: true, text: "progress", active: true, cancel: true },
                { tag: "cancelling", state: UpdateManagerProperty.UPDATE_CANCELLING, shown: true, text: "DOWNLOAD CANCELLED", active: false },
                { tag: "ready", state: UpdateManagerProperty.UPDATE_READY, shown: true, text: "INSTALL UPDATE", active: true },
                { tag: "error", state: UpdateManagerProperty.DOWNLOAD_ERROR, shown: true, text: "NETWORK ERROR", active: false }
            ]
        }
        function test_software_button(data) {
            updateManagerProperty.swUpdateState = data.state
            var b = view.softwareButton
            compare(b.visible, data.shown)
            if (!data.shown)
                return
            compare(b.text, data.text === "progress" ? "DOWNLOADING " + updateManagerProperty.swpercent + "%" : data.text)
            compare(b.isActive, data.active)
            compare(b.cancelVisible, !!data.cancel)
        }

        function test_download_shows_its_progress_and_a_click_cancels() {
            updateManagerProperty.swUpdateState = UpdateManagerProperty.UPDATE_DOWNLOADING
            var b = view.softwareButton
            compare(b.text, "DOWNLOADING " + updateManagerProperty.swpercent + "%")
            click(b)
            compare(updateManagerProperty.swUpdateState, UpdateManagerProperty.UPDATE_CANCELLING)
            compare(b.text, "DOWNLOAD CANCELLED")
        }

        function test_download_error_is_announced_once_per_entry() {
            var errors = windowStub.downloadErrors
            updateManagerProperty.swUpdateState = UpdateManagerProperty.DOWNLOAD_ERROR
            compare(windowStub.downloadErrors, errors + 1)
            updateManagerProperty.fwUpdateState = UpdateManagerProperty.DOWNLOAD_ERROR
            compare(windowStub.downloadErrors, errors + 1, "the firmware wizard reports its own errors")
        }

        function test_firmware_button_data() {
            return [
                { tag: "no headset", model: DevModel.ModelVelmoraEvrin, state: UpdateManagerProperty.DEVICE_DISCONNECTED, shown: false },
                { tag: "no update", model: DevModel.ModelVelmoraEvrin, state: UpdateManagerProperty.UPDATE_NOT_AVAILABLE, shown: false },
                { tag: "Arvo never", model: DevModel.ModelVelmoraArvo, state: UpdateManagerProperty.UPDATE_AVAILABLE, shown: false },
                { tag: "Evrin check", model: DevModel.ModelVelmoraEvrin, state: UpdateManagerProperty.CHECK_FOR_UPDATE, shown: true, text: "CHECK FOR UPDATE" },
                { tag: "Dask available", model: DevModel.ModelVelmoraDask, state: UpdateManagerProperty.UPDATE_AVAILABLE, shown: true, text: "INSTALL UPDATE" },
                { tag: "Belk downloading", model: DevModel.ModelVelmoraBelk, state: UpdateManagerProperty.UPDATE_DOWNLOADING, shown: true, text: "DOWNLOADING... " }
            ]
        }
        function test_firmware_button(data) {
            deviceModelProperty.devModel = data.model
            updateManagerProperty.fwUpdateState = data.state
            compare(view.firmwareButton.visible, data.shown)
            if (data.shown)
                compare(view.firmwareButton.text, data.text)
        }

        function test_firmware_check_starts_from_the_button() {
            updateManagerProperty.fwUpdateState = UpdateManagerProperty.CHECK_FOR_UPDATE
            click(view.firmwareButton)
            verify(updateManagerProperty.fwUpdateState !== UpdateManagerProperty.CHECK_FOR_UPDATE,
                   "the click started a check")
        }

        function test_test_descriptors_data() {
            return [
                { tag: "both idle", sw: UpdateManagerProperty.UPDATE_NOT_AVAILABLE, fw: UpdateManagerProperty.UPDATE_AVAILABLE, toggles: true },
                { tag: "both to check", sw: UpdateManagerProperty.CHECK_FOR_UPDATE, fw: UpdateManagerProperty.CHECK_FOR_UPDATE, toggles: true },
                { tag: "software downloading", sw: UpdateManagerProperty.UPDATE_DOWNLOADING, fw: UpdateManagerProperty.UPDATE_AVAILABLE, toggles: false },
                { tag: "firmware checking", sw: UpdateManagerProperty.UPDATE_AVAILABLE, fw: UpdateManagerProperty.CHECKING_FOR_UPDATE, toggles: false },
                { tag: "no headset", sw: UpdateManagerProperty.UPDATE_AVAILABLE, fw: UpdateManagerProperty.DEVICE_DISCONNECTED, toggles: false }
            ]
        }
        function test_test_descriptors(data) {
            updateManagerProperty.swUpdateState = data.sw
            updateManagerProperty.fwUpdateState = data.fw
            keyClick(Qt.Key_U, Qt.ControlModifier)
            verify(!windowStub.testXmlDescriptors, "a hot key only with the shortcuts on")
            entryPoint.enableShortcuts = true
            keyClick(Qt.Key_U, Qt.ControlModifier)
            compare(windowStub.testXmlDescriptors, data.toggles)
            compare(findChild(view, "swTestConfiguration").visible, data.toggles)
            compare(findChild(view, "fwTestConfiguration").visible, data.toggles)
            compare(updateManagerProperty.swUpdateState, data.toggles ? UpdateManagerProperty.CHECK_FOR_UPDATE : data.sw)
            compare(updateManagerProperty.fwUpdateState, data.toggles ? UpdateManagerProperty.CHECK_FOR_UPDATE : data.fw)
            if (data.toggles) {
                keyClick(Qt.Key_U, Qt.ControlModifier)
                verify(!windowStub.testXmlDescriptors, "the second press switches back")
                verify(!findChild(view, "swTestConfiguration").visible)
            }
        }

        function test_firmware_version_and_its_tool_tip() {
            var label = findChild(view, "fwVersionLabel")
            compare(label.text, "VERSION: " + updateManagerProperty.currentFwVersionString)
            var tip = findChild(view, "fwVersionToolTip")
            verify(!tip.visible)
            mouseMove(label, 2, 2)
            tryVerify(function () { return tip.visible })
            mouseMove(view, 900, 400)
            tryVerify(function () { return !tip.visible })
            entryPoint.showVersionToolTip = true
            verify(tip.visible, "held open by the debug switch")
            var text = findChild(tip, "fwVersionToolTipText").text
            compare(text, updateManagerProperty.remoteFwVersionString())
            verify(text.indexOf("CURRENT VERSION:\n") === 0, text)
            verify(text.indexOf("\nHIGHEST AVAILABLE:\n") > 0, text)
        }

        function test_language_selector_writes_the_model() {
            var before = localizationModel.currentItemIndex
            var next = (before + 1) % localizationModel.count
            var selector = view.languageSelector
            compare(selector.count, localizationModel.count)
            compare(selector.currentIndex, before)
            selector.activated(next)
            compare(localizationModel.currentItemIndex, next)
            compare(selector.displayText, localizationModel.name)
            localizationModel.currentItemIndex = before
            compare(selector.currentIndex, before)
        }

        function test_factory_reset_asks_first() {
            var asked = windowStub.resetWarnings
            var button = findChild(view, "factoryResetButton")
            deviceModelProperty.devModel = DevModel.ModelVelmoraDisconnected
            click(button)
            compare(windowStub.resetWarnings, asked, "nothing to reset without a headset")
            deviceModelProperty.devModel = DevModel.ModelVelmoraCindra
            click(button)
            compare(windowStub.resetWarnings, asked + 1)
        }
    }
}
