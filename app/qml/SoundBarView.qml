import QtQuick 2.12
import Sorella 1.0 as S

// The output spectrum: 60 bars with a fading trail, drawn by the C++ item.
Item {
    id: root
    width: 172
    height: 200
    S.SoundBarView {
        id: bars
        objectName: "soundBars"
        width: 172
        height: 200
        anchors.bottom: parent.bottom
    }
    Connections {
        target: currentApp
        function onActivateBackTasks(activate) {
            if (spectrumAnalizerProperty && typeof spectrumAnalizerProperty.pause === "function") {
                if (activate)
                    spectrumAnalizerProperty.resume()
                else
                    spectrumAnalizerProperty.pause()
            }
        }
    }
}
