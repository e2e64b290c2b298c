import QtQuick 2.12
import QtQuick.Extras 1.4
import QtQuick.Controls.Styles 1.4

// A recenter gauge from -90 to 90 with a tick mark every 22.5 and a mark at
// the value.
Gauge {
    minimumValue: -90
    maximumValue: 90
    tickmarkStepSize: 22.5
    minorTickmarkCount: 0
    font.pixelSize: 1
    style: GaugeStyle {
        // The gauge stretches its value bar from the minimum to the value: only
        // an 11 x 2 mark at the value's end is drawn.
        valueBar: Item {
            implicitWidth: 11
            Rectangle { objectName: "gaugeValueMark"; y: -1; width: 11; height: 2; color: accentColor }
        }
        tickmark: Rectangle {
            objectName: "gaugeTick" + styleData.index
            implicitWidth: 5
            implicitHeight: 1
            color: basicElementColor
        }
        minorTickmark: Item {}
        tickmarkLabel: Item {}
        background: Item {}
    }
}
