import QtQuick 2.12
import QtQuick.Window 2.12
import "shell.js" as Shell

// The pop-up the tray icon opens while no main window is visible.
Window {
    id: trayWindow
    objectName: "trayWindow"
    width: 180
    height: layout.height
    // A tool window, not a pop-up: on X11 a pop-up bypasses the window
    // manager and never gets the keyboard focus, so a click into another
    // program could not take it away. This one takes the focus when it opens
    // and hides when it loses it.
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    color: applicationBackground
    property int model: deviceModelProperty.devModel
    property bool wirelessDown: deviceModelProperty.wirelessDisconnected
    readonly property var layout: Shell.trayLayout(model, wirelessDown)
    property bool keepAudio: false

    function prepareView() {
        model = deviceModelProperty.devModel
        wirelessDown = deviceModelProperty.wirelessDisconnected
    }

    function showWindow() {
        if (entryPoint.mainWindowVisible())
            return
        systemTrayIconProperty.setMenuActive(false)
        prepareView()
        entryPoint.setTrayWindowLayout()
        raise()
        requestActivate()
        show()
    }

    function openFrom(action) {
        keepAudio = true
        action()
        systemTrayIconProperty.setMenuActive(false)
    }

    onActiveChanged: {
        if (active) {
            linkPicture.resume()
            currentApp.activateAudioUI(true)
        } else {
            linkPicture.pause()
            // A main window that takes the focus (a double click on the icon,
            // a second start) shows the levels: they stay on.
            if (!keepAudio && !entryPoint.mainWindowVisible())
                currentApp.activateAudioUI(false)
            keepAudio = false
        }
    }

    Connections {
        target: deviceModelProperty
        function onDevModelChanged() { trayWindow.replace() }
        function onWirelessDisconnectedChanged() { trayWindow.replace() }
    }
    function replace() {
        prepareView()
        if (visible)
            entryPoint.setTrayWindowLayout()
    }

    Component.onCompleted: {
        systemTrayViewProperty.setHwndProcedure(trayWindow)
        // The picture runs only while the pop-up is active: it starts paused,
        // not ticking for ever in a program that sits in the tray.
        if (!active)
            linkPicture.pause()
    }

    Rectangle { anchors.fill: parent; color: "transparent"; border.color: "#25252d" }

    Item {
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.topMargin: 20
        anchors.bottomMargin: 20

        BreathingButton {
            objectName: "trayOpenButton"
            width: 74
            height: 24
            text: qsTr("OPEN")
            onClicked: trayWindow.openFrom(function () { entryPoint.showCurrentWindow() })
        }
        BreathingButton {
            objectName: "trayHelpButton"
            x: parent.width - 24
            width: 24
            height: 24
            text: "?"
            onClicked: trayWindow.openFrom(function () { entryPoint.showFullWindowWithHelp() })
        }

        Column {
            objectName: "trayLevels"
            y: 34
            spacing: 6
            visible: !trayWindow.layout.noConnection
            VolumeIndicator { width: 132; height: 22 }
            MicrophoneIndicator { width: 132; height: 22 }
            BatteryIndicator { objectName: "trayBattery"; width: 132; height: 22; visible: trayWindow.layout.battery }
            GameChatBalanceItem { objectName: "trayGameChat"; width: 132; height: 22; visible: trayWindow.layout.gameChat }
        }

        Column {
            objectName: "trayNoConnection"
            y: 34
            spacing: 6
            visible: trayWindow.layout.noConnection
            BasicText { text: qsTr("NO\nCONNECTION"); inverted: true; bold: true; color: basicElementColor
                        Rectangle { anchors.fill: parent; z: -1; color: accentColor } }
            BasicText { text: qsTr("BETWEEN HEADPHONES\nAND DONGLE") }
            SpyAnimatedImage {
                id: linkPicture
                objectName: "trayLinkPicture"
                source: "qrc:/res/unavailable-link.gif"
                width: 132
                height: 60
                fillMode: Image.PreserveAspectFit
                pauseOnDisconnect: true
            }
            Rectangle { width: 132; height: 1; color: accentColor }
        }

        // The state icons have a row of their own above the logo, from the
        // left: Bluetooth, then noise cancelling 28 px in (the Evrin's at the
        // left edge); the Evrin's recenter icon at the right.
        Item {
            objectName: "trayStateRow"
            anchors.bottom: logoRow.top
            anchors.bottomMargin: 10
            width: parent.width
            height: 24
            visible: !trayWindow.layout.noConnection
                     && (trayWindow.layout.bluetooth || trayWindow.layout.anc || trayWindow.layout.recenter)
            StateIcons {
                objectName: "trayStateIcons"
                layoutDirection: Qt.RightToLeft
                spacing: 4
                bluetoothVisible: trayWindow.layout.bluetooth
                ancVisible: trayWindow.layout.anc
                showPairedName: false
            }
            Image {
                objectName: "trayRecenterIcon"
                visible: trayWindow.layout.recenter
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/res/btn-recenter.png"
                opacity: headTrackingDataProperty.headTrackingState ? 1 : 0.3
                MouseArea {
                    anchors.fill: parent
                    onClicked: if (headTrackingDataProperty.headTrackingState) headTrackingDataProperty.recenter()
                }
            }
        }

        Item {
            id: logoRow
            objectName: "trayLogoRow"
            anchors.bottom: parent.bottom
            width: parent.width
            height: 22
            visible: !trayWindow.layout.noConnection
            VelmoraModelLogo {
                full: false
                model: trayWindow.model
                anchors.bottom: parent.bottom
            }
        }
    }

    DebugShortcuts {
        kind: "tray"
        onModelStepped: function () {
            trayWindow.prepareView()
            trayWindow.showWindow()
        }
    }
}
