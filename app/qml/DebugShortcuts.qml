import QtQuick 2.12
import Sorella 1.0
import BluetoothState 1.0
import AncState 1.0
import "shell.js" as Shell

// The debug shortcuts of one window ("full", "compact" or "tray"), behind the
// shell's toggle chord.
Item {
    id: keys
    property string kind: "full"
    property var onModelStepped: function () {}
    readonly property bool main: kind !== "tray"

    Shortcut {
        sequence: entryPoint.enableShortcutsSequence
        context: Qt.WindowShortcut
        onActivated: entryPoint.enableShortcuts = !entryPoint.enableShortcuts
    }
    HotKey {
        sequence: "Ctrl+Q"
        enabled: entryPoint.enableShortcuts && keys.main
        onActivated: {
            if (entryPoint.disableFastQuit)
                return
            systemTrayIconProperty.hide()
            entryPoint.quitProgram()
        }
    }
    HotKey {
        sequence: "Ctrl+D"
        onActivated: {
            var m = Shell.nextDebugModel(deviceModelProperty.devModel, keys.main)
            deviceModelProperty.devModel = m
            entryPoint.velmoraDeviceModel = m
            keys.onModelStepped()
        }
    }
    HotKey {
        sequence: "Ctrl+W"
        onActivated: {
            var m = deviceModelProperty.devModel
            if (m === DevModel.ModelVelmoraCindra || m === DevModel.ModelVelmoraDask)
                deviceModelProperty.wirelessDisconnected = !deviceModelProperty.wirelessDisconnected
            else
                deviceModelProperty.wirelessDisconnected = false
        }
    }
    HotKey {
        sequence: "Ctrl+L"
        enabled: entryPoint.enableShortcuts && keys.main
        onActivated: batteryProperty.batLevel = batteryProperty.batLevel > entryPoint.batteryLowThreshold
                     ? entryPoint.batteryLowThreshold - 1 : 92
    }
    HotKey {
        sequence: "Ctrl+M"
        enabled: entryPoint.enableShortcuts && keys.main
        onActivated: MicVolume.micVolMuted = !MicVolume.micVolMuted
    }
    HotKey {
        sequence: "Ctrl+B"
        enabled: entryPoint.enableShortcuts && keys.main
        onActivated: bluetoothStateProperty.bluetoothState = (bluetoothStateProperty.bluetoothState + 1) % BtProperty.BtMaxstate
    }
    HotKey {
        sequence: "Ctrl+A"
        enabled: entryPoint.enableShortcuts && keys.main
        onActivated: ancStateProperty.ancState = (ancStateProperty.ancState + 1) % AncProperty.AncMaxstate
    }
    HotKey {
        sequence: "Ctrl+T"
        onActivated: localizationModel.currentItemIndex = (localizationModel.currentItemIndex + 1) % localizationModel.count
    }
    HotKey {
        sequence: "Ctrl+V"
        enabled: entryPoint.enableShortcuts && keys.kind === "full"
        onActivated: entryPoint.showVersionToolTip = !entryPoint.showVersionToolTip
    }
    HotKey {
        sequence: "Ctrl+S"
        enabled: entryPoint.enableShortcuts && keys.main
        onActivated: entryPoint.callIfPresent(updateManagerProperty, "forceCheckForSwUpdates")
    }
    HotKey {
        sequence: "Ctrl+F"
        enabled: entryPoint.enableShortcuts && keys.main
        onActivated: entryPoint.callIfPresent(updateManagerProperty, "forceCheckForFwUpdates")
    }
    HotKey {
        sequence: "Ctrl+G"
        enabled: entryPoint.enableShortcuts && keys.main
        onActivated: entryPoint.gridDebug = !entryPoint.gridDebug
    }
    HotKey {
        // Opens the ear calibration from the surround view instead of "coming soon".
        sequence: "Ctrl+C"
        enabled: entryPoint.enableShortcuts && keys.kind === "full"
        onActivated: entryPoint.calibrationEnabled = !entryPoint.calibrationEnabled
    }
}
