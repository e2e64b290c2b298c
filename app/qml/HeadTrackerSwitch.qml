import QtQuick 2.12

// The head-tracker switch with the recenter button below it.
Item {
    width: 160
    height: 60
    LabeledSwitch {
        id: sw
        text: qsTr("HEAD TRACKER")
        enabled: headTrackingDataProperty.headTrackingAvailable
        checked: headTrackingDataProperty.headTrackingState
        onToggled: headTrackingDataProperty.headTrackingState = checked
    }
    RecenterControlButton {
        anchors.top: sw.bottom
        anchors.topMargin: 6
        enabled: headTrackingDataProperty.headTrackingState
    }
}
