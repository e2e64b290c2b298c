import QtQuick 2.14
import QtQuick.Controls 2.12

// A labelled size slider with tick marks; positionChanged only for the user's moves.
Item {
    id: root
    property int tickMarksCount: 3
    property int minorTickMarksCount: 3
    property alias from: slider.from
    property alias to: slider.to
    property alias step: slider.stepSize
    property alias value: slider.value
    property var tickMarkTextItems: []
    property var labelText: function (v) { return v.toFixed(1) }
    property var positionChanged: function (v) {}
    property alias slider: slider
    width: 230
    height: 50

    CustomSlider {
        id: slider
        width: parent.width
        height: 25
        customHeight: 2
        snapMode: Slider.SnapAlways
        onMoved: root.positionChanged(value)
        handle: Rectangle {
            x: slider.visualPosition * (slider.availableWidth - width)
            y: (slider.availableHeight - height) / 2
            width: 37
            height: 21
            color: basicElementColor
            BasicText {
                anchors.centerIn: parent
                text: root.labelText(slider.value)
                color: applicationBackground
                bold: true
            }
        }
        WheelHandler { onWheel: { slider.value += (event.angleDelta.y > 0 ? 1 : -1) * slider.stepSize; root.positionChanged(slider.value) } }
    }
    Item {
        x: 18
        y: 28
        width: parent.width - 37
        Repeater {
            model: root.minorTickMarksCount
            Rectangle { x: index * parent.width / Math.max(1, root.minorTickMarksCount - 1); width: 1; height: 3; color: basicElementColor; opacity: 0.4 }
        }
        Repeater {
            model: root.tickMarksCount
            Item {
                x: index * parent.width / Math.max(1, root.tickMarksCount - 1)
                Rectangle { width: 1; height: 5; color: basicElementColor; opacity: 0.7 }
                BasicText {
                    x: -width / 2
                    y: 6
                    text: root.tickMarkTextItems[index] !== undefined ? root.tickMarkTextItems[index] : ""
                    opacity: 0.6
                }
            }
        }
    }
}
