import QtQuick 2.12
import QtTest 1.2
import Sorella 1.0
import BluetoothState 1.0
import AncState 1.0
import "../../qml"

// The debug shortcuts of a main window and of the tray window.
ShellRoot {
    id: entryPoint
    visible: true
    width: 300
    height: 200
    property int quits: 0
    quitProgram: function () { quits++ }

    DebugShortcuts { id: keys; kind: "full" }

    TestCase {
        name: "DebugShortcuts"
        when: windowShown

        function init() {
            entryPoint.enableShortcuts = false
            keys.kind = "full"
            deviceModelProperty.devModel = DevModel.ModelVelmoraEvrin
        }

        function chord() { keyClick(Qt.Key_K, Qt.ControlModifier | Qt.AltModifier | Qt.ShiftModifier) }

        function test_off_until_the_chord() {
            keyClick(Qt.Key_D, Qt.ControlModifier)
            compare(deviceModelProperty.devModel, DevModel.ModelVelmoraEvrin)
            chord()
            verify(entryPoint.enableShortcuts)
            keyClick(Qt.Key_D, Qt.ControlModifier)
            compare(deviceModelProperty.devModel, DevModel.ModelVelmoraDisconnected)
            compare(entryPoint.velmoraDeviceModel, DevModel.ModelVelmoraDisconnected)
            chord()
            keyClick(Qt.Key_D, Qt.ControlModifier)
            compare(deviceModelProperty.devModel, DevModel.ModelVelmoraDisconnected)
        }

        function test_tray_skips_disconnected() {
            keys.kind = "tray"
            chord()
            keyClick(Qt.Key_D, Qt.ControlModifier)
            compare(deviceModelProperty.devModel, DevModel.ModelVelmoraArvo)
            // Battery and quit are for the main windows only.
            var level = batteryProperty.batLevel
            keyClick(Qt.Key_L, Qt.ControlModifier)
            compare(batteryProperty.batLevel, level)
        }

        function test_main_window_keys() {
            chord()
            batteryProperty.batLevel = 80
            keyClick(Qt.Key_L, Qt.ControlModifier)
            compare(batteryProperty.batLevel, 14)
            keyClick(Qt.Key_L, Qt.ControlModifier)
            compare(batteryProperty.batLevel, 92)
            deviceModelProperty.devModel = DevModel.ModelVelmoraDask
            deviceModelProperty.wirelessDisconnected = false
            keyClick(Qt.Key_W, Qt.ControlModifier)
            verify(deviceModelProperty.wirelessDisconnected)
            deviceModelProperty.devModel = DevModel.ModelVelmoraBelk
            keyClick(Qt.Key_W, Qt.ControlModifier)
            verify(!deviceModelProperty.wirelessDisconnected, "other models: the link is always up")
            var lang = localizationModel.currentItemIndex
            keyClick(Qt.Key_T, Qt.ControlModifier)
            compare(localizationModel.currentItemIndex, (lang + 1) % localizationModel.count)
            localizationModel.currentItemIndex = lang
            keyClick(Qt.Key_G, Qt.ControlModifier)
            verify(entryPoint.gridDebug)
            var q = entryPoint.quits
            entryPoint.disableFastQuit = true
            keyClick(Qt.Key_Q, Qt.ControlModifier)
            compare(entryPoint.quits, q)
            entryPoint.disableFastQuit = false
            keyClick(Qt.Key_Q, Qt.ControlModifier)
            compare(entryPoint.quits, q + 1)
        }

        // The state keys act only in the windows that carry them: mute,
        // Bluetooth and noise cancelling in both main windows, the version
        // tool tip in the full window only, none in the tray pop-up.
        function test_state_keys_per_window_data() {
            return [{ tag: "full", kind: "full", acts: ["M", "B", "A", "V"] },
                    { tag: "compact", kind: "compact", acts: ["M", "B", "A"] },
                    { tag: "tray", kind: "tray", acts: [] }]
        }
        function test_state_keys_per_window(data) {
            keys.kind = data.kind
            var keyOf = { M: Qt.Key_M, B: Qt.Key_B, A: Qt.Key_A, V: Qt.Key_V }
            var read = {
                M: function () { return MicVolume.micVolMuted },
                B: function () { return bluetoothStateProperty.bluetoothState },
                A: function () { return ancStateProperty.ancState },
                V: function () { return entryPoint.showVersionToolTip }
            }
            var next = {
                M: function (v) { return !v },
                B: function (v) { return (v + 1) % BtProperty.BtMaxstate },
                A: function (v) { return (v + 1) % AncProperty.AncMaxstate },
                V: function (v) { return !v }
            }
            MicVolume.micVolMuted = false
            bluetoothStateProperty.bluetoothState = BtProperty.BtPairing
            ancStateProperty.ancState = AncProperty.AncCv
            entryPoint.showVersionToolTip = false
            // Off until the chord, in every window.
            for (var k in keyOf) {
                var before = read[k]()
                keyClick(keyOf[k], Qt.ControlModifier)
                compare(read[k](), before, "Ctrl+" + k + " before the chord")
            }
            chord()
            // Twice, so that the Bluetooth and noise-cancelling steps wrap.
            for (var round = 0; round < 2; ++round) {
                for (var key in keyOf) {
                    var was = read[key]()
                    keyClick(keyOf[key], Qt.ControlModifier)
                    var acts = data.acts.indexOf(key) >= 0
                    compare(read[key](), acts ? next[key](was) : was, "Ctrl+" + key)
                }
            }
            MicVolume.micVolMuted = false
            entryPoint.showVersionToolTip = false
        }
    }
}
