import QtQuick 2.12
import QtQuick.Window 2.12
import QtMultimedia 5.12
import Sorella 1.0
import BluetoothState 1.0
import "shell.js" as Shell

// The full window: the headset's state at the top, the section menu at the
// left, the chosen section, and the modal notices over them.
Window {
    id: fullWindow
    objectName: "fullWindow"
    width: standartWindowWidth
    height: standartWindowHeight
    flags: Qt.Window | Qt.FramelessWindowHint
    color: applicationBackground
    title: qsTr("KAV Velmorine")
    x: -1
    y: -1

    property int menuButtonWidthNarrow: 64
    property int menuGroupBoxSpacing: 15
    property bool useInchUnits: Qt.locale().measurementSystem !== Locale.MetricSystem
    property bool testXmlDescriptors: false
    readonly property int change_sound_anim_skip: -2
    readonly property int change_sound_anim_on_none: -1
    readonly property int change_sound_anim_on_kav: 0
    readonly property int change_sound_anim_on_dts: 1
    readonly property int change_sound_anim_on_off: 2
    readonly property int change_sound_anim_on_kav_chan_id: 3
    property alias fullWindowMouseArea: clickSpy
    property int selectedSetting: 0
    property bool wirelessWasDown: false
    property bool chanIdPreviewVisible: false
    property bool softwarePreparing: false
    property alias chanIdPreview: preview
    property alias sectionLoader: section
    property alias headerScene: headerScene
    property alias menu: menu
    readonly property var status: Shell.fullStatus(entryPoint.velmoraDeviceModel)
    readonly property bool modalShown: defaultWarning.visible || statusDialog.visible || comingSoon.visible
                                       || factoryWarning.visible || calibration.visible || wizard.visible
    // The firmware wizard shows over the normal view, which stays in sight
    // behind its translucent page but takes no input.
    readonly property bool normalViewVisible: !disconnected.visible && !defaultWarning.visible

    function showWindow() {
        if (entryPoint.compactWindow.visible && entryPoint.currentWindow === entryPoint.compactWindow)
            entryPoint.compactWindow.hide()
        systemTrayIconProperty.setMenuActive(false)
        width = standartWindowWidth
        height = standartWindowHeight
        console.log("fullWindow.height: " + height)
        console.log("fullWindow.width: " + width)
        raise()
        requestActivate()
        show()
        entryPoint.currentWindow = fullWindow
        if (currentApp.isForegroundSrartup) {
            fullWindowProperty.setHwndForeground(fullWindow)
            currentApp.isForegroundSrartup = false
        }
        currentApp.activateAudioUI(true)
    }

    // The section menu: the Arvo has no lighting, so its first place stays empty.
    function menuModel() {
        var arvo = entryPoint.velmoraDeviceModel === DevModel.ModelVelmoraArvo
        return [
            arvo ? { buttonName: "", opacity: 0, enabled: false } : { buttonName: qsTr("EQUALIZER") },
            { buttonName: arvo ? qsTr("EQUALIZER") : qsTr("LIGHTING") },
            { buttonName: qsTr("SPATIAL SOUND", "Layout") },
            { buttonName: qsTr("MICROPHONE") },
            { buttonName: qsTr("SYSTEM SOFTWARE") },
            { buttonName: qsTr("HELP") }
        ]
    }
    readonly property var sectionFiles: ["EqualizerView.qml", "LightingView.qml", "SurroundView.qml",
                                         "MicrophoneView.qml", "SystemView.qml", "HelpView.qml"]

    function sectionFile(index) {
        if (index === 1 && entryPoint.velmoraDeviceModel === DevModel.ModelVelmoraArvo)
            return sectionFiles[0]
        return sectionFiles[index]
    }

    function adjustModelButtons() {
        var arvo = entryPoint.velmoraDeviceModel === DevModel.ModelVelmoraArvo
        menu.selectedButtonIndex = arvo ? 1 : 0
        var switches = menu.switchCount
        menu.model = menuModel()
        // A rebuild always returns to the equalizer, even when the buttons were reused.
        if (menu.switchCount === switches)
            menu.switchToButton(menu.selectedButtonIndex)
    }

    function selectSection(index) {
        selectedSetting = index
        var file = sectionFile(index)
        // The page is made anew, also when it shows the same view file.
        section.sourceComponent = null
        section.sourceComponent = entryPoint.viewComponent(file)
        if (file === "SystemView.qml") {
            updateManagerProperty.querySwUpdateState()
            updateManagerProperty.queryFwUpdateState()
        }
        chanIdPreviewVisible = file === "SurroundView.qml"
        if (!chanIdPreviewVisible)
            preview.animationMode = change_sound_anim_skip
    }

    function showHelpView() { menu.switchToButton(5) }
    function showSystemView() { menu.switchToButton(4) }
    function showPresetView(showEqualizer) {
        var arvo = entryPoint.velmoraDeviceModel === DevModel.ModelVelmoraArvo
        menu.switchToButton(showEqualizer ? (arvo ? 1 : 0) : 1)
    }
    function showCalibrationView(show, accepted) {
        calibration.active = show
        if (!show && accepted)
            doneAnimation.active = true
    }
    function showComingSoonDialog(show) { comingSoon.visible = show }
    function showFactoryResetWarning() { factoryWarning.visible = true }
    function showFactoryResettingDialog(show) {
        softwarePreparing = false
        statusDialog.text = qsTr("RESTORING FACTORY SETTINGS...")
        statusDialog.wide = false
        statusDialog.requested = show
    }
    function showSoftwarePreparingDialog(show) {
        softwarePreparing = show
        statusDialog.text = qsTr("PREPARING THE SOFTWARE...")
        statusDialog.wide = show
        statusDialog.requested = show
    }
    // The preparing dialog shows exactly while the downloaded software waits
    // for its installer; leaving that state must not close another status.
    function followSoftwareState() {
        var ready = updateManagerProperty.swUpdateState === UpdateManagerProperty.UPDATE_READY
        if (ready !== softwarePreparing)
            showSoftwarePreparingDialog(ready)
    }
    // refused: the package arrived but failed its check, which no network
    // setting mends.
    function showUpdateDownloadError(show, refused) {
        downloadError.refused = refused === true
        downloadError.visible = show
    }
    function stopChannelsIdPreview() { preview.animationMode = change_sound_anim_skip }
    function showHideChanIDPrw(show, mode) {
        chanIdPreviewVisible = show
        preview.animationMode = show ? mode : change_sound_anim_skip
    }

    // Hidden or minimized, nothing of the window's animations can be seen:
    // the background work follows whether it is on screen.
    readonly property bool onScreen: visible && visibility !== Window.Minimized
    onOnScreenChanged: currentApp.doActivateBackTasks(onScreen)

    Connections {
        target: deviceModelProperty
        function onDevModelChanged() {
            if (entryPoint.isReconnecting && deviceModelProperty.devModel === DevModel.ModelVelmoraDisconnected)
                return
            entryPoint.velmoraDeviceModel = deviceModelProperty.devModel
            if (deviceModelProperty.devModel === DevModel.ModelVelmoraDisconnected) {
                bluetoothStateProperty.bluetoothState = BtProperty.BtDisconnected
                calibration.active = false
            }
            entryPoint.setReconnecting(false)
            fullWindow.adjustModelButtons()
        }
        // Only a link that was down and came back ends the wait: the property
        // also reports an unchanged state.
        function onWirelessDisconnectedChanged() {
            var down = deviceModelProperty.wirelessDisconnected
            if (fullWindow.wirelessWasDown && !down && entryPoint.isReconnecting)
                entryPoint.setReconnecting(false)
            fullWindow.wirelessWasDown = down
        }
    }
    Connections {
        target: localizationModel
        function onCurrentItemIndexChanged() { fullWindow.adjustModelButtons() }
    }
    Connections {
        target: entryPoint
        function onVelmoraDeviceModelChanged() {
            if (lightinEffectsProvider.devModel !== undefined)
                lightinEffectsProvider.devModel = deviceModelProperty.devModel
        }
        function onIsReconnectingChanged() {
            if (entryPoint.isReconnecting && entryPoint.currentWindow === fullWindow)
                content.grabToImage(function (result) { still.source = result.url })
            if (!entryPoint.isReconnecting)
                still.source = ""
        }
    }
    Connections {
        target: updateManagerProperty
        function onSwUpdateStateChanged() { fullWindow.followSoftwareState() }
    }

    // Qt's sound effects share one connection to the sound server, and Qt
    // closes it the moment its last effect goes. An effect that has just
    // stopped still waits for the server to confirm; closed first, the
    // connection drops that answer and Qt keeps the effect's bookkeeping for
    // good. The speakers make an effect per play and the calibration's go with
    // their view, so this one, with no sound and no stream, holds the
    // connection for as long as the window lives.
    SoundEffect { objectName: "soundServerLink" }

    Component.onCompleted: {
        wirelessWasDown = deviceModelProperty.wirelessDisconnected
        entryPoint.velmoraDeviceModel = deviceModelProperty.devModel
        fullWindowProperty.setHwndProcedure(fullWindow)
        adjustModelButtons()
        followSoftwareState()
    }

    // Frame: the grid pattern over everything, a thin border.
    GridBackground {
        anchors.fill: parent
        opacity: bgImageOpacity
    }

    Item {
        id: content
        objectName: "fullContent"
        anchors.fill: parent
        // While the still of a reconnect stands for it, the live content
        // would show through the still's dimming.
        visible: fullWindow.normalViewVisible && !still.visible
        enabled: !fullWindow.modalShown && !entryPoint.isReconnecting && !wizard.visible
        opacity: entryPoint.reconnectionOpacity

        MainGrid { id: grid; mainWindowId: fullWindow; debugMode: entryPoint.gridDebug; debugOpacity: 0.2 }

        SceneSyncWatch { id: headerSync; window: fullWindow }
        Loader {
            // A hidden 3D scene stalls the window's frames: it is made only
            // while it can be seen. One just made is kept until the set-up it
            // posted during the window's synchronization has run, or Qt 3D
            // runs that set-up after the scene has gone, and crashes.
            id: headerScene
            objectName: "headerScene"
            readonly property bool wanted: !fullWindow.chanIdPreviewVisible && content.visible && fullWindow.onScreen
            // Decided on each change rather than bound: a binding on its own
            // item would read what the change of `active` makes.
            active: false
            function follow() {
                if (wanted)
                    active = true
                else if (headerSync.settled)
                    active = false
            }
            onWantedChanged: follow()
            Component.onCompleted: follow()
            Connections {
                target: headerSync
                function onSettledChanged() { headerScene.follow() }
            }
            width: 500
            height: 500
            x: parent.width - width
            y: parent.height - height
            // Drawn at 80 % from the bottom-right corner, the headset stays
            // right of the fourth column, clear of the sections' controls and
            // texts there.
            scale: 0.8
            transformOrigin: Item.BottomRight
            source: "HeaderScene.qml"
        }

        // Status area (below the window bar, 196 px).
        Item {
            id: statusArea
            objectName: "statusArea"
            y: 50
            width: parent.width
            height: 196

            DashedLine { startX: grid.column1_left; startY: 6; endX: grid.column6_right; endY: 6; horizontal: true }

            VelmoraModelLogo { x: grid.column1_left; y: 30; model: entryPoint.velmoraDeviceModel }
            StateIcons {
                x: grid.column3_left
                y: 32
                bluetoothVisible: fullWindow.status.bluetooth
                ancVisible: fullWindow.status.anc
            }
            UserPresetSelector {
                objectName: "profileSelector"
                x: grid.column4_left
                y: 26
                width: grid.column6_right - grid.column4_left
                model: userProfilesModel
                enabled: userProfilesModel.valid !== false
            }

            VolumeIndicator { x: grid.column1_left; y: 100; logged: true }
            MicrophoneIndicator { x: grid.column2_left; y: 100 }
            GameChatBalanceItem { x: grid.column3_left; y: 100; visible: fullWindow.status.gameChat }
            SpatialSoundSwitch {
                objectName: "fullSpatialSwitch"
                x: fullWindow.status.spatialColumn === 3 ? grid.column3_left : grid.column4_left
                y: 95
            }
            BatteryIndicator { x: grid.column5_left; y: 100; visible: fullWindow.status.battery }
            ConnectedToIndicator {
                x: grid.column5_left
                y: 145
                width: 160
                visible: fullWindow.status.wireless24
                text: qsTr("CONNECTED TO 2.4 GHZ")
            }
            ConnectedToIndicator {
                x: grid.column5_left
                y: 100
                width: 160 * 2 + 24
                visible: fullWindow.status.usb
                text: qsTr("CONNECTED VIA USB")
            }
            HeadTrackerSwitch { x: grid.column5_left; y: 95; visible: fullWindow.status.headTracker }
        }

        MenuGroupBox {
            id: menu
            objectName: "sectionMenu"
            x: grid.column1_left
            y: 50 + 196 + 8
            switchToButtonImpl: function (index) { fullWindow.selectSection(index) }
        }

        Loader {
            // Sections start right of the menu; views on the grid line up
            // with the window's columns wherever they are placed.
            id: section
            objectName: "sectionView"
            x: grid.column2_left
            y: 50 + 196 + 8
            width: parent.width - x
            height: switchableSceneHeight
        }

        ChanIDAnimPrev {
            id: preview
            x: 528
            y: 250
            width: 780
            height: 439
            z: -1
            visible: fullWindow.chanIdPreviewVisible
        }

        Loader {
            // The output spectrum (its file shares the C++ type's name).
            x: 0
            y: parent.height - 206
            width: 172
            height: 206
            source: "SoundBarView.qml"
        }
    }

    WindowBar { id: bar; opacity: entryPoint.reconnectionOpacity; enabled: !entryPoint.isReconnecting }

    DisconnectedErrorView {
        id: disconnected
        anchors.fill: parent
        background: "qrc:/res/error-bg-full.png"
        visible: entryPoint.showDisconnectView()
        showWirelessDisconnected: deviceModelProperty.wirelessDisconnected
        rectangleRightMargin: 232
        rectangleBottomMargin: 191
        compact: false
    }

    Image {
        id: still
        objectName: "reconnectStill"
        anchors.fill: parent
        visible: entryPoint.isReconnecting && source != ""
        opacity: entryPoint.reconnectionOpacity
    }

    Rectangle {
        id: modalBackground
        anchors.fill: parent
        anchors.topMargin: 50
        color: applicationBackground
        opacity: blurOpacity
        visible: fullWindow.modalShown || entryPoint.isReconnecting
        MouseArea { anchors.fill: parent; hoverEnabled: true }
    }

    DefaultDeviceWarning { id: defaultWarning; anchors.fill: parent }

    ActivationStatusDialog {
        id: statusDialog
        objectName: "statusDialog"
        property bool wide: false
        property bool requested: false
        visible: entryPoint.isReconnecting || requested
        text: qsTr("RESTORING FACTORY SETTINGS...")
        dialogX: wide ? grid.column2_left : grid.column3_left
        dialogWidth: wide ? grid.column5_right - grid.column2_left : grid.column4_right - grid.column3_left
        anchors.fill: parent
    }

    Loader {
        // The firmware wizard, when the program carries it.
        id: wizard
        anchors.fill: parent
        visible: firmwareUpdateController.fwUpdateDialog !== FirmwareUpdateController.NO_DIALOG
        active: visible
        sourceComponent: active ? entryPoint.viewComponent("FirmwareUpdateWizard.qml") : null
    }

    ComingSoonDialog { id: comingSoon; anchors.fill: parent; visible: false }

    FactoryResetWarning { id: factoryWarning; anchors.fill: parent; visible: false }

    NoticeBox {
        id: downloadError
        objectName: "downloadFailed"
        property bool refused: false
        visible: false
        header: qsTr("DOWNLOAD FAILED!")
        description: refused ? qsTr("THE DOWNLOADED PACKAGE FAILED ITS CHECK AND WAS NOT INSTALLED.")
                             : qsTr("PLEASE CHECK YOUR INTERNET CONNECTION AND TRY AGAIN.")
        firstButton: qsTr("OK")
        onFirstClicked: visible = false
    }

    Loader {
        id: calibration
        objectName: "calibrationView"
        anchors.fill: parent
        active: false
        visible: active
        source: active ? "CalibrationView.qml" : ""
        onLoaded: item.sideMargin = Qt.binding(function () { return grid.column2_left })
        Connections {
            target: calibration.item
            function onFinished(accepted) { fullWindow.showCalibrationView(false, accepted) }
        }
    }

    Loader {
        id: doneAnimation
        objectName: "calibrationDone"
        active: false
        x: 800
        y: 300
        sourceComponent: AnimatedImage {
            source: "qrc:/res/VIDEOS CALIBRATION/CAlibration-done.gif"
            onCurrentFrameChanged: if (currentFrame === frameCount - 1) doneAnimation.active = false
        }
    }

    MouseArea {
        id: clickSpy
        anchors.fill: parent
        visible: false
        propagateComposedEvents: true
        onPressed: mouse.accepted = false
    }

    // The window's frame, over everything it shows.
    Rectangle {
        objectName: "windowBorder"
        anchors.fill: parent
        color: "transparent"
        border.color: "#25252d"
        border.width: 1
        z: 10
    }

    DebugShortcuts { kind: "full" }
}
