import QtQuick 2.12
import Sorella 1.0

// The spatial-sound switch of the main windows: from the plain stereo state the
// headset's audio restarts, so the shell waits for it.
LabeledSwitch {
    text: qsTr("SPATIAL SOUND", "Toggle Button")
    checked: audio3dProperty.spatialState
    onToggled: {
        var on = checked
        if (audio3dProperty.apoState === Audio3dProperty.MODE_OFF)
            entryPoint.setReconnecting(true)
        audio3dProperty.spatialState = on
    }
}
