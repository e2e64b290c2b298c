import QtQuick 2.12

// An animated picture whose pauses nest: background tasks off, headset gone
// or link up each pause it, and it runs again once every pause is undone.
AnimatedImage {
    id: root
    property int stopped: 0
    property bool pauseOnDisconnect: true
    property bool checkWirelessDisconnected: false
    property bool modelPaused: false
    property bool wirelessPaused: false

    function pause() {
        stopped++
        paused = true
    }
    function resume() {
        if (stopped > 0)
            stopped--
        if (stopped === 0)
            paused = false
    }

    readonly property bool headsetConnected: deviceModelProperty.devModel < 5 /* ModelVelmoraDisconnected */

    function followModel() {
        var wantPause = pauseOnDisconnect ? !headsetConnected : headsetConnected
        if (wantPause !== modelPaused) {
            modelPaused = wantPause
            if (wantPause) pause(); else resume()
        }
        followWireless()
    }
    function followWireless() {
        var wantPause = checkWirelessDisconnected && headsetConnected && !deviceModelProperty.wirelessDisconnected
        if (wantPause !== wirelessPaused) {
            wirelessPaused = wantPause
            if (wantPause) pause(); else resume()
        }
    }

    // The background tasks undo only a pause of their own: their first
    // "active" must not lift a pause another source holds (the tray pop-up
    // keeps its picture paused until it is opened).
    property bool backTasksPaused: false
    Connections {
        target: currentApp
        function onActivateBackTasks(activate) {
            if (activate === !root.backTasksPaused)
                return
            root.backTasksPaused = !activate
            if (activate)
                root.resume()
            else
                root.pause()
        }
    }
    Connections {
        target: deviceModelProperty
        function onDevModelChanged() { root.followModel() }
        function onWirelessDisconnectedChanged() { root.followWireless() }
    }
    Component.onCompleted: followModel()
}
