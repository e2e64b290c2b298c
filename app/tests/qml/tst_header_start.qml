import QtQuick 2.12
import QtTest 1.2
import Sorella 1.0

// The header's headset in the program's own order: the headset is known
// before the scene is loaded, the window shows, and only then is the 3D scene
// made. Everything that resumes the swing has happened by then, so the scene
// itself has to set it going.
Item {
    id: top
    width: 200
    height: 100
    property var shell: null

    TestCase {
        name: "HeaderStart"
        when: windowShown

        function initTestCase() {
            deviceModelProperty.wirelessDisconnected = false
            deviceModelProperty.devModel = DevModel.ModelVelmoraEvrin
            var c = Qt.createComponent("qrc:/qml/main.qml")
            compare(c.status, Component.Ready, c.errorString())
            shell = c.createObject(null, { quitProgram: function () {} })
            verify(shell !== null)
        }
        function cleanupTestCase() {
            shell.fullWindow.hide()
            shell.compactWindow.hide()
            shell.destroy()
        }

        function headset() {
            var loader = shell.fullWindow.headerScene
            return loader.item ? loader.item.headset : null
        }

        function test_once_the_window_shows_the_swing_moves() {
            // The shell shows its window after the splash; the language may
            // have been settled before this scene existed.
            tryVerify(function () { return shell.isTimerDone }, 10000)
            if (!shell.fullWindow.visible)
                shell.fullWindow.showWindow()
            tryVerify(function () { return headset() !== null }, 10000, "the header scene is made")
            var start = headset().swingAngle
            tryVerify(function () { return headset().swingAngle !== start }, 1000,
                      "the headset swings (angle held at " + start + ")")
            verify(headset().idleRunning)
            verify(!headset().idlePaused)
        }

        function test_replugged_headset_swings_too() {
            deviceModelProperty.devModel = DevModel.ModelVelmoraDisconnected
            tryVerify(function () { return headset() === null }, 10000, "no header over the disconnected view")
            deviceModelProperty.devModel = DevModel.ModelVelmoraEvrin
            tryVerify(function () { return headset() !== null }, 10000, "the header scene is made again")
            var start = headset().swingAngle
            tryVerify(function () { return headset().swingAngle !== start }, 1000,
                      "the headset swings (angle held at " + start + ")")
        }
    }
}
