import QtQuick 2.14
import QtQuick.Controls 2.12

// A vertical size slider with tick marks; positionChanged only for the user's moves.
Item {
    id: root
    property int tickMarksCount: 3
    property int minorTickMarksCount: 21
    property alias from: slider.from
    property alias to: slider.to
    property alias step: slider.stepSize
    property alias value: slider.value
    property var formatLabelText: function (v) { return Math.round(v) }
    property var positionChanged: function (v) {}
    property alias slider: slider
    width: 80
    height: 170

    CustomSlider {
        id: slider
        orientation: Qt.Vertical
        width: 37
        height: parent.height
        customWidth: 2
        snapMode: Slider.SnapAlways
        onMoved: root.positionChanged(value)
        handle: Rectangle {
            x: (slider.availableWidth - width) / 2
            y: slider.visualPosition * (slider.availableHeight - height)
            width: 37
            height: 21
            color: basicElementColor
            BasicText {
                anchors.centerIn: parent
                text: root.formatLabelText(slider.value)
                color: applicationBackground
                bold: true
            }
        }
        WheelHandler { onWheel: { slider.value += (event.angleDelta.y > 0 ? 1 : -1) * slider.stepSize; root.positionChanged(slider.value) } }
    }
    Item {
        x: 44
        y: 10
        height: parent.height - 21
        Repeater {
            model: root.minorTickMarksCount
            Rectangle { y: index * parent.height / Math.max(1, root.minorTickMarksCount - 1); width: 3; height: 1; color: basicElementColor; opacity: 0.4 }
        }
        Repeater {
            model: root.tickMarksCount
            Rectangle { y: index * parent.height / Math.max(1, root.tickMarksCount - 1); width: 6; height: 1; color: basicElementColor; opacity: 0.7 }
        }
    }
}
