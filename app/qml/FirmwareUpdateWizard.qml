import QtQuick 2.12
import Sorella 1.0

// The firmware-update wizard's view: one page per dialog of the wizard
// (firmwareUpdateController), its progress, and the user's answers back.
// While an update may be running, quitting and closing the windows is off.
Item {
    id: wizard
    objectName: "firmwareUpdateWizard"
    anchors.fill: parent
    readonly property var controller: firmwareUpdateController
    property bool updatingDialog: false

    Rectangle {
        anchors.fill: parent
        color: applicationBackground
        opacity: bgHalfOpacity
    }

    WizardPage {
        id: page
        percent: wizard.controller.fwPercent
        onButtonFirstClicked: {
            if (typeof fullWindow !== "undefined" && fullWindow && fullWindow.showSystemView)
                fullWindow.showSystemView()
            wizard.controller.onDialogButtonClicked(true)
        }
        onButtonSecondClicked: wizard.controller.onDialogButtonClicked(false)
        onButtonCloseClicked: wizard.controller.onDialogButtonClicked(false)
    }

    // The close button of WAITING_FOR_WIRED appears after a minute.
    Timer {
        id: closeTimer
        objectName: "wizardCloseTimer"
        interval: 60000
        onTriggered: page.showCloseButton = true
    }

    function updatingDescription(base) {
        var chip = wizard.controller.newFwVersionString
        return base + (chip ? chip + " " : "") + "..."
    }

    function allowQuit(allowed) {
        if (typeof entryPoint !== "undefined" && entryPoint)
            entryPoint.disableFastQuit = !allowed
    }

    function prepare() {
        var d = wizard.controller.fwUpdateDialog
        page.descriptionText = ""
        page.buttonSecond.text = ""
        page.progressView = false
        page.borderColor = basicElementColor
        page.firstButtonGray = false
        page.secondButtonGray = true
        page.showCloseButton = false
        page.debugText = ""
        page.demoVisible = false
        page.headerText = ""
        page.buttonFirst.text = ""
        closeTimer.stop()
        updatingDialog = false
        allowQuit(d === FirmwareUpdateController.NO_DIALOG)
        var arrows = "qrc:/res/two-way-arrows.png"
        var warning = "qrc:/res/sw-update-warning.png"
        var disconnection = "qrc:/res/DISCONNECTION-ICON_small.gif"
        switch (d) {
        case FirmwareUpdateController.NO_DIALOG:
            return
        case FirmwareUpdateController.READY_TO_START:
            page.headerText = qsTr("DO NOT DISCONNECT THE HEADPHONES")
            page.descriptionText = qsTr("PLEASE MAKE SURE THAT THE HEADPHONES STAY CONNECTED TO\nYOUR COMPUTER UNTIL THE END OF THE INSTALLATION PROCESS.\nINTERNET CONNECTION IS REQUIRED.")
            page.buttonFirst.text = qsTr("START")
            page.buttonSecond.text = qsTr("CANCEL")
            page.mainImageSource = arrows
            page.demoVisible = wizard.controller.demoUpdate()
            break
        case FirmwareUpdateController.BATTERY_LOW:
            page.headerText = qsTr("HEADPHONES FIRMWARE UPDATE PROCESS")
            page.descriptionText = qsTr("THIS PROCESS REQUIRES AT LEAST 25% OF COMPUTER BATTERY\nOR CONSTANT CONNECTION TO A POWER SOURCE")
            page.buttonFirst.text = qsTr("CANCEL")
            page.firstButtonGray = true
            page.mainImageSource = warning
            allowQuit(true)
            break
        case FirmwareUpdateController.WINVER_LESS_THAN_10:
            page.headerText = "CURRENTLY Dask FIRMWARE UPDATE IS SUPPORTED ON WIN10 ONLY"
            page.descriptionText = "PLEASE USE WIN10 OR WAIT FOR THE NEXT RELEASE"
            page.buttonFirst.text = "OK"
            page.mainImageSource = warning
            break
        case FirmwareUpdateController.DOWNLOADING:
            page.headerText = qsTr("DOWNLOADING FIRMWARE UPDATE ") + "..."
            page.showCloseButton = true
            page.mainImageSource = arrows
            page.progressView = true
            break
        case FirmwareUpdateController.UPDATING_DONGLE:
            page.headerText = qsTr("DO NOT DISCONNECT WIRELESS DONGLE")
            page.descriptionText = updatingDescription(qsTr("INSTALLING WIRELESS DONGLE FIRMWARE UPDATE "))
            page.mainImageSource = warning
            page.progressView = true
            updatingDialog = true
            break
        case FirmwareUpdateController.WAITING_FOR_WIRED:
            page.headerText = qsTr("CONNECT USB CABLE BETWEEN THE HEADPHONES AND THIS COMPUTER")
            page.mainImageSource = disconnection
            closeTimer.start()
            break
        case FirmwareUpdateController.WAITING_FOR_WIRED_NEXT:
            page.headerText = qsTr("CONNECT USB CABLE BETWEEN THE HEADPHONES AND THIS COMPUTER")
            page.buttonFirst.text = qsTr("NEXT")
            page.mainImageSource = disconnection
            break
        case FirmwareUpdateController.UPDATING_HEADPHONES:
            page.headerText = qsTr("DO NOT DISCONNECT THE HEADPHONES")
            page.descriptionText = updatingDescription(qsTr("INSTALLING FIRMWARE UPDATE "))
            page.mainImageSource = warning
            page.progressView = true
            updatingDialog = true
            break
        case FirmwareUpdateController.WAITING_FOR_NORMAL:
            page.headerText = qsTr("WAITING FOR THE HEADPHONES TO BE DISCONNECTED...")
            page.descriptionText = qsTr("DISCONNECT THE HEADPHONES")
            page.showCloseButton = true
            page.mainImageSource = disconnection
            break
        case FirmwareUpdateController.WAITING_FOR_DONGLE:
            page.headerText = qsTr("WAITING FOR THE DONGLE TO BE CONNECTED...")
            page.descriptionText = qsTr("PLUG IN WIRELESS DONGLE")
            page.showCloseButton = true
            page.mainImageSource = disconnection
            break
        case FirmwareUpdateController.WAITING_FOR_PAIRING:
            page.headerText = qsTr("WAITING FOR WIRELESS CONNECTION...")
            page.descriptionText = qsTr("TURN THE HEADPHONES OFF AND ON, THEN PAIR THEM WITH THE DONGLE:\nPRESS THE BUTTON ON THE DONGLE AND HOLD IT UNTIL THE LED STARTS BLINKING FASTER, THEN SHIFT\nTHE POWER SWITCH ON THE HEADSET BEYOND THE ON POSITION AND HOLD IT UNTIL YOU HEAR A TONE.\nTHE HEADSET WILL PAIR WITH THE DONGLE IN A FEW SECONDS.")
            page.showCloseButton = true
            page.mainImageSource = "qrc:/res/UNAVAILABLE-ICON.gif"
            break
        case FirmwareUpdateController.WAITING_FOR_REBOOT:
            page.headerText = qsTr("WAITING FOR THE HEADPHONES TO BE CONNECTED...")
            page.descriptionText = qsTr("HEADPHONES WILL NOW BE RECONNECTED")
            page.mainImageSource = disconnection
            break
        case FirmwareUpdateController.UPDATE_SUCCESSFUL:
            page.descriptionText = qsTr("FIRMWARE UPDATE SUCCESSFUL!")
            page.buttonFirst.text = qsTr("DONE")
            page.mainImageSource = arrows
            allowQuit(true)
            break
        case FirmwareUpdateController.UPDATE_RECOMMENDED:
            var regular = wizard.controller.regularUpdate
            page.headerText = regular ? qsTr("A NEW SOFTWARE FOR YOUR DEVICE IS AVAILABLE")
                                      : qsTr("THE LATEST UPDATE OF YOUR DEVICE WAS UNSUCCESSFUL")
            page.descriptionText = regular
                    ? qsTr("PLEASE UPDATE YOUR DEVICE TO IMPROVE ITS STABILITY AND GET THE LATEST FEATURES\n")
                    : qsTr("PLEASE REPEAT THE UPDATE TO ENSURE THAT YOUR DEVICE IS FULLY FUNCTIONAL.\n")
            page.buttonFirst.text = qsTr("UPDATE")
            page.buttonSecond.text = qsTr("CANCEL")
            page.mainImageSource = warning
            page.demoVisible = wizard.controller.demoUpdate()
            break
        case FirmwareUpdateController.DEVICE_CORRUPTED:
            page.headerText = qsTr("THE FIRMWARE OF YOUR DEVICE SEEMS TO BE DAMAGED")
            page.descriptionText = qsTr("IT IS STRONGLY RECOMMENDED TO UPDATE ITS FIRMWARE.\n")
            page.buttonFirst.text = qsTr("UPDATE")
            page.buttonSecond.text = qsTr("CANCEL")
            page.mainImageSource = warning
            page.demoVisible = wizard.controller.demoUpdate()
            break
        case FirmwareUpdateController.CHOOSE_MODEL:
        case FirmwareUpdateController.CHOOSE_MODEL_BES:
            var bes = d === FirmwareUpdateController.CHOOSE_MODEL_BES
            page.headerText = qsTr("PLEASE SELECT YOUR HEADPHONES' MODEL")
            page.buttonFirst.text = bes ? "Velmora Dask" : "Velmora Cindra"
            page.buttonSecond.text = bes ? "Velmora Evrin" : "Velmora Dask"
            page.secondButtonGray = false
            page.mainImageSource = warning
            page.demoVisible = wizard.controller.demoUpdate()
            break
        case FirmwareUpdateController.REPLUG_WITH_JACK:
            page.headerText = qsTr("THE FIRMWARE OF YOUR DEVICE SEEMS TO BE DAMAGED")
            page.descriptionText = qsTr("PLEASE DISCONNECT THE USB CABLE FROM THE PC,\nTHEN CONNECT ONE END OF THE AUX AUDIO CABLE TO THE 3.5MM SOCKET OF THE HEADSET,\nLEAVING THE OTHER END NOT CONNECTED, AND THEN CONNECT THE USB CABLE BACK TO THE PC.")
            page.mainImageSource = disconnection
            page.demoVisible = wizard.controller.demoUpdate()
            break
        default:
            page.headerText = qsTr("UPDATE ERROR")
            page.descriptionText = wizard.controller.errorText()
            page.buttonFirst.text = qsTr("OK")
            page.mainImageSource = warning
            page.borderColor = accentColor
            allowQuit(true)
            break
        }
    }

    Connections {
        target: wizard.controller
        function onFwUpdateDialogChanged() { wizard.prepare() }
        function onNewFwVersionStringChanged() {
            var d = wizard.controller.fwUpdateDialog
            if (d === FirmwareUpdateController.UPDATING_DONGLE)
                page.descriptionText = updatingDescription(qsTr("INSTALLING WIRELESS DONGLE FIRMWARE UPDATE "))
            else if (d === FirmwareUpdateController.UPDATING_HEADPHONES)
                page.descriptionText = updatingDescription(qsTr("INSTALLING FIRMWARE UPDATE "))
        }
    }

    Component.onCompleted: prepare()
    Component.onDestruction: allowQuit(true)
}
