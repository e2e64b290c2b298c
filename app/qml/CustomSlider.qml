import QtQuick 2.12
import QtQuick.Controls 2.12

// A slider with a square white handle; the track is filled up to the position.
Slider {
    id: control
    property color backgroundColor: "transparent"
    property color backgroundBorderColor: "transparent"
    property color backgroundFillingColor: basicElementColor
    property int customHandleWidth: 10
    property int customHandleHeight: 10
    property int customWidth: 10
    property int customHeight: 10
    property bool backgroundLineHighlighted: true
    readonly property bool isHorizontal: orientation === Qt.Horizontal

    padding: 0
    implicitWidth: isHorizontal ? defaultHorizontalControlWidth : defaultVerticalControlWidth
    implicitHeight: isHorizontal ? defaultHorizontalControlHeight : defaultVerticalControlHeight

    background: Item {
        x: control.isHorizontal ? control.leftPadding : control.leftPadding + (control.availableWidth - width) / 2
        y: control.isHorizontal ? control.topPadding + (control.availableHeight - height) / 2 : control.topPadding
        width: control.isHorizontal ? control.availableWidth : control.customWidth
        height: control.isHorizontal ? control.customHeight : control.availableHeight
        Rectangle {
            anchors.fill: parent
            color: control.backgroundColor
            border.color: control.backgroundBorderColor === Qt.rgba(0, 0, 0, 0) ? basicElementColor
                                                                               : control.backgroundBorderColor
            opacity: 0.2
        }
        Rectangle {
            visible: control.backgroundLineHighlighted
            color: control.backgroundFillingColor
            x: 0
            y: control.isHorizontal ? 0 : parent.height * (1 - control.visualPosition)
            width: control.isHorizontal ? parent.width * control.visualPosition : parent.width
            height: control.isHorizontal ? parent.height : parent.height * control.visualPosition
        }
    }
    handle: Rectangle {
        x: control.isHorizontal ? control.leftPadding + control.visualPosition * (control.availableWidth - width)
                              : control.leftPadding + (control.availableWidth - width) / 2
        y: control.isHorizontal ? control.topPadding + (control.availableHeight - height) / 2
                              : control.topPadding + control.visualPosition * (control.availableHeight - height)
        width: control.customHandleWidth
        height: control.customHandleHeight
        color: basicElementColor
    }
}
