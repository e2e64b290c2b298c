import QtQuick 2.12
import QtQuick.Controls 2.12

// The program's on/off switch: a 45 x 15 track, the handle moving in 170 ms.
Switch {
    id: control
    property color backgroundColorChecked: "#BEBDC1"
    property color handleColorUnchecked: "#89888E"
    property int animationDuration: 170
    property int backgroundWidth: 45
    property int backgroundHeight: 15
    property int handleWidth: 30
    property int handleHeight: 17

    padding: 0
    implicitWidth: backgroundWidth
    implicitHeight: handleHeight
    hoverEnabled: true

    indicator: Item {
        implicitWidth: control.backgroundWidth
        implicitHeight: control.handleHeight
        Rectangle {
            id: track
            anchors.verticalCenter: parent.verticalCenter
            width: control.backgroundWidth
            height: control.backgroundHeight
            color: basicElementColorAlpha97
            border.color: control.backgroundColorChecked
            opacity: control.checked ? 0.75 : 0
            Behavior on opacity { NumberAnimation { duration: control.animationDuration } }
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            width: control.backgroundHeight
            height: control.backgroundHeight
            color: "transparent"
            border.color: basicElementColor
            opacity: control.checked ? 0 : 0.3
        }
        Rectangle {
            objectName: "handle"
            anchors.verticalCenter: parent.verticalCenter
            x: control.checked ? control.backgroundWidth - control.handleWidth : 0
            width: control.handleWidth
            height: control.handleHeight
            color: control.checked ? basicElementColor : control.handleColorUnchecked
            opacity: control.checked ? 1 : 0.5
            Behavior on x { NumberAnimation { duration: control.animationDuration } }
            Behavior on color { ColorAnimation { duration: control.animationDuration } }
        }
    }
    contentItem: Item {}
}
