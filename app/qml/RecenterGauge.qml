import QtQuick 2.12
import QtQuick.Extras 1.4
import QtQuick.Controls.Styles 1.4

// A recenter gauge from -90 to 90 with a tick mark every 22.5.
Gauge {
    minimumValue: -90
    maximumValue: 90
    tickmarkStepSize: 22.5
    minorTickmarkCount: 0
    font.pixelSize: 1
    style: GaugeStyle {
        valueBar: Rectangle { implicitWidth: 11; implicitHeight: 2; color: accentColor }
        tickmark: Rectangle { implicitWidth: 5; implicitHeight: 1; color: basicElementColor }
        minorTickmark: Item {}
        tickmarkLabel: Item {}
        background: Item {}
    }
}
