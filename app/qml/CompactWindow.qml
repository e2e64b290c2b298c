import QtQuick 2.12
import QtQuick.Window 2.12
import Sorella 1.0
import "shell.js" as Shell

// The compact window: the headset's state and the most used settings on one page.
Window {
    id: compactWindow
    objectName: "compactWindow"
    width: compactWindowWidth
    height: compactWindowHeight
    flags: Qt.Window | Qt.FramelessWindowHint
    color: applicationBackground
    title: qsTr("KAV Velmorine")
    x: -1
    y: -1
    property int model: deviceModelProperty.devModel
    readonly property var status: Shell.compactStatus(model)

    function showWindow() {
        if (entryPoint.fullWindow.visible && entryPoint.currentWindow === entryPoint.fullWindow)
            entryPoint.fullWindow.hide()
        systemTrayIconProperty.setMenuActive(false)
        width = compactWindowWidth
        height = compactWindowHeight
        raise()
        requestActivate()
        show()
        entryPoint.currentWindow = compactWindow
        if (currentApp.isForegroundSrartup) {
            compactWindowProperty.setHwndForeground(compactWindow)
            currentApp.isForegroundSrartup = false
        }
        currentApp.activateAudioUI(true)
    }
    function prepareView() { model = deviceModelProperty.devModel }

    onActiveChanged: active ? disconnected.resume() : disconnected.pause()

    Connections {
        target: entryPoint
        function onIsReconnectingChanged() {
            if (entryPoint.isReconnecting && entryPoint.currentWindow === compactWindow)
                content.grabToImage(function (result) { still.source = result.url })
            if (!entryPoint.isReconnecting)
                still.source = ""
        }
    }

    Component.onCompleted: compactWindowProperty.setHwndProcedure(compactWindow)

    GridBackground {
        anchors.fill: parent
        opacity: bgImageOpacity
    }

    Item {
        id: content
        objectName: "compactContent"
        anchors.fill: parent
        opacity: entryPoint.reconnectionOpacity
        enabled: !entryPoint.isReconnecting
        visible: !disconnected.visible
        MainGrid { id: grid; mainWindowId: compactWindow; debugMode: entryPoint.gridDebug; debugOpacity: 0.2 }

        Column {
            id: levels
            x: grid.column1_left
            y: 62
            spacing: 12
            VolumeIndicator { width: 344 }
            GameChatBalanceItem { width: 344; visible: compactWindow.status.gameChat }
            BatteryIndicator { width: 344; visible: compactWindow.status.battery }
            SpatialSoundSwitch { objectName: "compactSpatialSwitch"; width: 344; visible: compactWindow.status.spatial }
            HeadTrackerSwitch { width: 160; visible: compactWindow.status.headTracker }
            ConnectedToIndicator { width: 344; visible: compactWindow.status.usb; text: qsTr("CONNECTED VIA USB") }
        }

        Item {
            id: logoRow
            x: grid.column1_left
            y: levels.y + levels.height + 18
            width: 344
            height: 34
            VelmoraModelLogo { model: compactWindow.model }
            StateIcons {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                bluetoothVisible: compactWindow.status.bluetooth
                ancVisible: compactWindow.status.anc
                showPairedName: false
            }
        }

        Rectangle {
            id: selector
            objectName: "selectorBlock"
            x: grid.column1_left
            y: logoRow.y + logoRow.height + 14
            width: 345
            height: 215
            readonly property int inset: 8
            color: "transparent"
            border.color: basicElementColor
            opacity: 0.999
            UserPresetSelectorCompact {
                objectName: "compactProfileSelector"
                x: selector.inset
                y: 12
                width: selector.width - 2 * selector.inset
                z: 2
                model: userProfilesModel
                profileView: true
                maxItemsInPopup: 15
            }
            LabeledSwitch {
                id: lighting
                x: selector.inset
                y: 60
                width: selector.width - 2 * selector.inset
                visible: compactWindow.status.lighting
                text: qsTr("LIGHTING")
                checked: userProfilesModel.lightingOn === true
                onToggled: {
                    if (userProfilesModel.lightingOn !== undefined)
                        userProfilesModel.lightingOn = checked
                    entryPoint.callIfPresent(lightingProfilesModel, checked ? "activateLighting" : "deactivateLighting")
                }
            }
            // The two 160-pixel previews share one row: 8 + 160 + 9 + 160 + 8
            // fills the block's 345 pixels.
            UserPresetPreviewCompact {
                objectName: "lightingPreview"
                x: selector.inset
                y: 100
                visible: compactWindow.status.lighting
                opacity: lighting.checked ? 1 : bgHalfOpacity
                isEqualiser: false
                previewCanvas: Component {
                    LightProfileDelegate {
                        objectName: "lightingPresetLines"
                        model: lightingProfilesModel
                        rowIndex: lightingProfilesModel.currentItemIndex
                    }
                }
            }
            UserPresetPreviewCompact {
                objectName: "equalizerPreview"
                x: compactWindow.status.lighting ? selector.width - selector.inset - width : selector.inset
                y: 100
                isEqualiser: true
                previewCanvas: Component {
                    EqualizerPresetDelegate { model: equalizerPresetsModel; usedInListView: false; width: 160 }
                }
            }
        }

        Item {
            x: grid.column1_left
            y: selector.y + selector.height + 22
            width: 344
            height: 80
            Column {
                visible: !MicVolume.micVolMuted
                spacing: 14
                LevelIndicator {
                    width: 344
                    text: qsTr("MIC LEVEL")
                    value: Math.round(MicVolume.micVolLevel * 100)
                }
                MicrophoneSlider {
                    tagWidth: 105
                    text: qsTr("MIC VOLUME")
                    sliderWidth: 230
                    value: Math.round(MicVolume.micSensLevel * 100)
                    onMoved: MicVolume.setMicSensLevel(position)
                }
            }
            Column {
                visible: MicVolume.micVolMuted
                spacing: 8
                BasicText { text: qsTr("THE MICROPHONE IS OFF"); bold: true; inverted: true }
                BasicText {
                    objectName: "compactMutedHint"
                    text: compactWindow.model === DevModel.ModelVelmoraEvrin
                          ? qsTr("INSERT THE BOOM MIC\nOR\nPRESS THE MUTE BUTTON\nON THE HEADPHONES")
                          : qsTr("LOWER THE BOOM MIC\nOR\nPRESS THE MUTE BUTTON\nON THE HEADPHONES")
                }
            }
        }
    }

    WindowBar { compact: true; opacity: entryPoint.reconnectionOpacity; enabled: !entryPoint.isReconnecting }

    DisconnectedErrorView {
        id: disconnected
        anchors.fill: parent
        background: "qrc:/res/error-bg-compact.png"
        visible: entryPoint.showDisconnectView()
        showWirelessDisconnected: deviceModelProperty.wirelessDisconnected
        rectangleRightMargin: 48
        rectangleBottomMargin: 45
        compact: true
    }
    Image {
        id: still
        anchors.fill: parent
        visible: entryPoint.isReconnecting && source != ""
        opacity: entryPoint.reconnectionOpacity
    }
    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 50
        color: applicationBackground
        opacity: blurOpacity
        visible: entryPoint.isReconnecting
    }
    ActivationStatusDialog {
        visible: entryPoint.isReconnecting
        text: ""
        dialogX: grid.column1_left
        dialogWidth: 344
    }

    DebugShortcuts { kind: "compact"; onModelStepped: function () { compactWindow.prepareView() } }
}
