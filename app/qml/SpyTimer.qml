import QtQuick 2.12

// A timer that pauses while the application's background tasks are off.
Item {
    id: root
    property alias interval: timer.interval
    property alias repeat: timer.repeat
    property alias running: timer.running
    property alias triggeredOnStart: timer.triggeredOnStart
    property bool paused: false
    signal triggered()

    function start() { paused = false; timer.start() }
    function stop() { paused = false; timer.stop() }
    function restart() { paused = false; timer.restart() }
    function pause() {
        if (!timer.running)
            return
        timer.stop()
        paused = true
    }
    function resume() {
        // A timer that had stopped on its own is not started again.
        if (!paused)
            return
        paused = false
        timer.start()
    }

    Timer {
        id: timer
        onTriggered: root.triggered()
    }
    Connections {
        target: currentApp
        function onActivateBackTasks(activate) {
            if (activate)
                root.resume()
            else
                root.pause()
        }
    }
}
