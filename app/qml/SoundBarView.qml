import QtQuick 2.12
import Sorella 1.0 as S

// The output spectrum: 60 bars with a fading trail, drawn by the C++ item.
// Its fall stops while the program's background work is paused.
Item {
    id: root
    width: 172
    height: 200
    S.SoundBarView {
        id: soundbar
        objectName: "soundBars"
        width: 172
        height: 200
        anchors.bottom: parent.bottom
        Rectangle { color: "black" }
    }
    Connections {
        target: currentApp
        function onActivateBackTasks(activate) {
            if (activate)
                soundbar.resume()
            else
                soundbar.pause()
        }
    }
}
