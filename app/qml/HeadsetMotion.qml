import QtQuick 2.12
import Sorella 1.0

// How the header's headset is turned: it swings slowly while idle and follows
// the head tracker. Kept apart from the 3D scene, which the header drops while
// the headset rests and makes again when it moves.
Item {
    id: root
    property bool headTrackingEnabled: true
    property real swingAngle: 80
    property bool tracking: false
    readonly property alias idleRunning: swing.running
    readonly property alias idlePaused: swing.paused
    // Whether the picture changes: the swing turns the headset, or the
    // tracker's last samples did. A tracker held still sends the same
    // orientation again and again, which moves nothing.
    readonly property bool moving: (swing.running && !swing.paused) || trackerMoving
    property bool trackerMoving: false
    property var lastSample: null
    function sameOrientation(a, b) {
        return a.scalar === b.scalar && a.x === b.x && a.y === b.y && a.z === b.z
    }

    NumberAnimation {
        id: swing
        target: root
        property: "swingAngle"
        from: 80
        to: 155
        duration: 5000
        easing.type: Easing.InOutCubic
        onFinished: {
            var f = from
            from = to
            to = f
            start()
        }
    }
    Timer {
        id: idleTimer
        interval: 50
        onTriggered: {
            root.tracking = false
            if (!swing.running)
                swing.start()
            else if (swing.paused)
                swing.resume()
        }
    }
    Timer {
        id: trackerRest
        interval: 100
        onTriggered: root.trackerMoving = false
    }
    Connections {
        target: headTrackingDataProperty
        enabled: root.headTrackingEnabled
        function onHeadTrackingDataChanged() {
            swing.stop()
            var q = headTrackingDataProperty.headTrackingData
            if (!root.tracking || root.lastSample === null || !root.sameOrientation(q, root.lastSample)) {
                root.trackerMoving = true
                trackerRest.restart()
            }
            root.lastSample = q
            root.tracking = true
            idleTimer.restart()
        }
    }
    Connections {
        target: deviceModelProperty
        function onDevModelChanged() {
            if (deviceModelProperty.devModel === DevModel.ModelVelmoraDisconnected)
                root.pauseSwing()
            else if (swing.paused)
                swing.resume()
        }
    }
    Connections {
        target: currentApp
        function onActivateBackTasks(activate) {
            if (!activate)
                root.pauseSwing()
            else if (swing.paused)
                swing.resume()
        }
    }
    // A swing that the tracker has stopped has nothing to pause: the idle
    // timer starts it afresh when the samples end.
    function pauseSwing() {
        if (swing.running)
            swing.pause()
    }
    Component.onCompleted: {
        // The header is made only while its window shows, after the window's
        // own start and the headset's arrival have been announced: nothing
        // would resume a swing paused here. Only the lack of a headset holds it.
        swing.start()
        if (deviceModelProperty.devModel === DevModel.ModelVelmoraDisconnected)
            swing.pause()
    }
}
