import QtQuick 2.12
import QtTest 1.2
import Sorella 1.0
import "../../qml"

// The firmware wizard's view against a controller whose dialog the test sets:
// every page's texts, buttons, progress and whether the program may quit.
ShellRoot {
    id: entryPoint
    visible: true
    width: 1176
    height: 700

    // Stands in for the program's wizard (the view reads it by this name).
    QtObject {
        id: firmwareUpdateController
        property int fwUpdateDialog: FirmwareUpdateController.NO_DIALOG
        property int fwPercent: 0
        property bool regularUpdate: false
        property bool forceUpdate: false
        property string newFwVersionString: ""
        property string error: "DOWNLOAD ERROR"
        property var clicks: []
        function demoUpdate() { return false }
        function errorText() { return error }
        function onDialogButtonClicked(first) { clicks.push(first) }
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        sourceComponent: FirmwareUpdateWizard {}
    }

    TestCase {
        name: "FirmwareWizard"
        when: windowShown

        function init() {
            firmwareUpdateController.fwUpdateDialog = FirmwareUpdateController.NO_DIALOG
            firmwareUpdateController.fwPercent = 0
            firmwareUpdateController.regularUpdate = false
            firmwareUpdateController.newFwVersionString = ""
            firmwareUpdateController.clicks = []
            loader.active = true
        }
        function cleanup() {
            loader.active = false
            entryPoint.disableFastQuit = false
        }

        function part(name) { return findChild(loader.item, name) }
        function show(dialog) { firmwareUpdateController.fwUpdateDialog = dialog }
        function shown(name) { return part(name).visible ? part(name).text : null }

        function test_pages_data() {
            var W = FirmwareUpdateController
            return [
                { tag: "ready", d: W.READY_TO_START, header: "DO NOT DISCONNECT THE HEADPHONES",
                  description: "PLEASE MAKE SURE THAT THE HEADPHONES STAY CONNECTED TO\nYOUR COMPUTER UNTIL THE END OF THE INSTALLATION PROCESS.\nINTERNET CONNECTION IS REQUIRED.",
                  first: "START", second: "CANCEL", close: false, progress: false, quit: false },
                { tag: "battery", d: W.BATTERY_LOW, header: "HEADPHONES FIRMWARE UPDATE PROCESS",
                  description: "THIS PROCESS REQUIRES AT LEAST 25% OF COMPUTER BATTERY\nOR CONSTANT CONNECTION TO A POWER SOURCE",
                  first: "CANCEL", second: null, close: false, progress: false, quit: true },
                { tag: "winver", d: W.WINVER_LESS_THAN_10, header: "CURRENTLY Dask FIRMWARE UPDATE IS SUPPORTED ON WIN10 ONLY",
                  description: "PLEASE USE WIN10 OR WAIT FOR THE NEXT RELEASE", first: "OK", second: null, close: false,
                  progress: false, quit: false },
                { tag: "downloading", d: W.DOWNLOADING, header: "DOWNLOADING FIRMWARE UPDATE ...", description: "",
                  first: null, second: null, close: true, progress: true, quit: false },
                { tag: "dongle", d: W.UPDATING_DONGLE, header: "DO NOT DISCONNECT WIRELESS DONGLE",
                  description: "INSTALLING WIRELESS DONGLE FIRMWARE UPDATE ...", first: null, second: null, close: false,
                  progress: true, quit: false },
                { tag: "wired", d: W.WAITING_FOR_WIRED, header: "CONNECT USB CABLE BETWEEN THE HEADPHONES AND THIS COMPUTER",
                  description: "", first: null, second: null, close: false, progress: false, quit: false },
                { tag: "wired next", d: W.WAITING_FOR_WIRED_NEXT,
                  header: "CONNECT USB CABLE BETWEEN THE HEADPHONES AND THIS COMPUTER", description: "", first: "NEXT",
                  second: null, close: false, progress: false, quit: false },
                { tag: "headphones", d: W.UPDATING_HEADPHONES, header: "DO NOT DISCONNECT THE HEADPHONES",
                  description: "INSTALLING FIRMWARE UPDATE ...", first: null, second: null, close: false, progress: true,
                  quit: false },
                { tag: "normal", d: W.WAITING_FOR_NORMAL, header: "WAITING FOR THE HEADPHONES TO BE DISCONNECTED...",
                  description: "DISCONNECT THE HEADPHONES", first: null, second: null, close: true, progress: false,
                  quit: false },
                { tag: "dongle back", d: W.WAITING_FOR_DONGLE, header: "WAITING FOR THE DONGLE TO BE CONNECTED...",
                  description: "PLUG IN WIRELESS DONGLE", first: null, second: null, close: true, progress: false,
                  quit: false },
                { tag: "pairing", d: W.WAITING_FOR_PAIRING, header: "WAITING FOR WIRELESS CONNECTION...",
                  description: "TURN THE HEADPHONES OFF AND ON, THEN PAIR THEM WITH THE DONGLE:\nPRESS THE BUTTON ON THE DONGLE AND HOLD IT UNTIL THE LED STARTS BLINKING FASTER, THEN SHIFT\nTHE POWER SWITCH ON THE HEADSET BEYOND THE ON POSITION AND HOLD IT UNTIL YOU HEAR A TONE.\nTHE HEADSET WILL PAIR WITH THE DONGLE IN A FEW SECONDS.",
                  first: null, second: null, close: true, progress: false, quit: false },
                { tag: "reboot", d: W.WAITING_FOR_REBOOT, header: "WAITING FOR THE HEADPHONES TO BE CONNECTED...",
                  description: "HEADPHONES WILL NOW BE RECONNECTED", first: null, second: null, close: false,
                  progress: false, quit: false },
                { tag: "success", d: W.UPDATE_SUCCESSFUL, header: null, description: "FIRMWARE UPDATE SUCCESSFUL!",
                  first: "DONE", second: null, close: false, progress: false, quit: true },
                { tag: "recommended", d: W.UPDATE_RECOMMENDED, header: "THE LATEST UPDATE OF YOUR DEVICE WAS UNSUCCESSFUL",
                  description: "PLEASE REPEAT THE UPDATE TO ENSURE THAT YOUR DEVICE IS FULLY FUNCTIONAL.\n",
                  first: "UPDATE", second: "CANCEL", close: false, progress: false, quit: false },
                { tag: "recommended regular", d: W.UPDATE_RECOMMENDED, regular: true,
                  header: "A NEW SOFTWARE FOR YOUR DEVICE IS AVAILABLE",
                  description: "PLEASE UPDATE YOUR DEVICE TO IMPROVE ITS STABILITY AND GET THE LATEST FEATURES\n",
                  first: "UPDATE", second: "CANCEL", close: false, progress: false, quit: false },
                { tag: "corrupted", d: W.DEVICE_CORRUPTED, header: "THE FIRMWARE OF YOUR DEVICE SEEMS TO BE DAMAGED",
                  description: "IT IS STRONGLY RECOMMENDED TO UPDATE ITS FIRMWARE.\n", first: "UPDATE", second: "CANCEL",
                  close: false, progress: false, quit: false },
                { tag: "model", d: W.CHOOSE_MODEL, header: "PLEASE SELECT YOUR HEADPHONES' MODEL", description: "",
                  first: "Velmora Cindra", second: "Velmora Dask", close: false, progress: false, quit: false },
                { tag: "model bes", d: W.CHOOSE_MODEL_BES, header: "PLEASE SELECT YOUR HEADPHONES' MODEL", description: "",
                  first: "Velmora Dask", second: "Velmora Evrin", close: false, progress: false, quit: false },
                { tag: "jack", d: W.REPLUG_WITH_JACK, header: "THE FIRMWARE OF YOUR DEVICE SEEMS TO BE DAMAGED",
                  description: "PLEASE DISCONNECT THE USB CABLE FROM THE PC,\nTHEN CONNECT ONE END OF THE AUX AUDIO CABLE TO THE 3.5MM SOCKET OF THE HEADSET,\nLEAVING THE OTHER END NOT CONNECTED, AND THEN CONNECT THE USB CABLE BACK TO THE PC.",
                  first: null, second: null, close: false, progress: false, quit: false },
                { tag: "error", d: W.UPDATE_ERROR, header: "UPDATE ERROR", description: "DOWNLOAD ERROR", first: "OK",
                  second: null, close: false, progress: false, quit: true },
            ]
        }

        function test_pages(row) {
            firmwareUpdateController.regularUpdate = row.regular === true
            show(row.d)
            compare(shown("wizardHeader"), row.header === null ? null : row.header)
            if (row.header === null)
                verify(!part("wizardHeaderBar").visible)
            compare(part("wizardDescription").text, row.description)
            compare(shown("wizardFirstButton"), row.first)
            compare(shown("wizardSecondButton"), row.second)
            compare(part("wizardCloseButton").visible, row.close)
            compare(part("wizardProgress").visible, row.progress)
            compare(part("wizardDemo").visible, false)
            compare(entryPoint.disableFastQuit, !row.quit)
            var box = part("wizardBox")
            compare(box.width, 712)
            compare(box.height, 255)
            compare(box.border.color, row.d === FirmwareUpdateController.UPDATE_ERROR ? accentColor : basicElementColor)
        }

        function test_buttonsAnswerTheController() {
            show(FirmwareUpdateController.READY_TO_START)
            // The row places the second button once it is laid out.
            tryVerify(function () { return part("wizardSecondButton").x > part("wizardFirstButton").x + 100 })
            mouseClick(part("wizardFirstButton"))
            mouseClick(part("wizardSecondButton"))
            show(FirmwareUpdateController.DOWNLOADING)
            mouseClick(part("wizardCloseButton"))
            compare(firmwareUpdateController.clicks, [true, false, false])
            compare(part("wizardFirstButton").width, 100)
            compare(part("wizardFirstButton").height, 22)
        }

        function test_theCableCloseButtonComesAfterAMinute() {
            show(FirmwareUpdateController.WAITING_FOR_WIRED)
            var timer = part("wizardCloseTimer")
            verify(timer.running)
            compare(timer.interval, 60000)
            verify(!part("wizardCloseButton").visible)
            timer.triggered()
            verify(part("wizardCloseButton").visible)
            show(FirmwareUpdateController.WAITING_FOR_WIRED_NEXT)
            verify(!timer.running)
            verify(!part("wizardCloseButton").visible)
            show(FirmwareUpdateController.WAITING_FOR_WIRED)
            show(FirmwareUpdateController.UPDATING_HEADPHONES)
            verify(!timer.running, "a dialog change before the minute stops the timer")
        }

        function test_progressStoredWhileHiddenAndTheChipShown() {
            show(FirmwareUpdateController.READY_TO_START)
            firmwareUpdateController.fwPercent = 42
            show(FirmwareUpdateController.UPDATING_HEADPHONES)
            compare(part("wizardPercent").text, "42")
            firmwareUpdateController.newFwVersionString = "IC #3"
            compare(part("wizardDescription").text, "INSTALLING FIRMWARE UPDATE IC #3 ...")
            firmwareUpdateController.fwPercent = 57
            compare(part("wizardPercent").text, "57")
        }

        function test_closingTheWizardLetsTheProgramQuit() {
            show(FirmwareUpdateController.UPDATING_HEADPHONES)
            verify(entryPoint.disableFastQuit)
            show(FirmwareUpdateController.NO_DIALOG)
            verify(!entryPoint.disableFastQuit)
            show(FirmwareUpdateController.UPDATING_DONGLE)
            loader.active = false
            verify(!entryPoint.disableFastQuit)
        }
    }
}
