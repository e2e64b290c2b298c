import QtQuick 2.12

LevelIndicator {
    readonly property bool low: batteryProperty.batLevel <= batteryLowThreshold
    value: batteryProperty.batLevel
    levelColor: low ? accentColor : basicElementColor
    text: low ? qsTr("BATTERY LOW") : qsTr("BATTERY %1%").arg(batteryProperty.batLevel)
    imageSource: "qrc:/res/battery-low.png"
    imageVisible: low
}
