import QtQuick 2.12
import QtQuick.Controls 2.12

// A tag, a 230 px slider with its value on the handle, and a scale below.
Item {
    id: root
    property string text: ""
    property int tagWidth: 105
    property int sliderWidth: 230
    property alias from: slider.from
    property alias to: slider.to
    property alias value: slider.value
    property alias position: slider.position
    property alias stepSize: slider.stepSize
    property alias slider: slider
    property bool percentLabels: false
    signal moved()
    width: (tagWidth > 0 ? tagWidth + 9 : 0) + sliderWidth
    height: 46

    Item {
        id: tag
        visible: root.tagWidth > 0
        width: root.tagWidth
        height: 25
        BasicText {
            anchors.left: parent.left
            anchors.leftMargin: 6
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 5
            text: root.text
            opacity: root.enabled ? 1 : 0.3
        }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: basicElementColor; opacity: dimmed }
    }

    CustomSlider {
        id: slider
        x: tag.visible ? root.tagWidth + 9 : 0
        width: root.sliderWidth
        height: 25
        from: 0
        to: 100
        stepSize: 1
        snapMode: Slider.SnapAlways
        customHandleWidth: 37
        customHandleHeight: 21
        customHeight: 2
        onMoved: root.moved()
        handle: Rectangle {
            x: slider.visualPosition * (slider.availableWidth - width)
            y: (slider.availableHeight - height) / 2
            width: 37
            height: 21
            color: basicElementColor
            opacity: root.enabled ? 1 : 0.5
            BasicText {
                anchors.centerIn: parent
                text: Math.round(slider.value)
                color: applicationBackground
                bold: true
            }
        }
    }

    // The scale: 0, 50, 100 with minor ticks for percentages, else one mark per integer.
    Item {
        x: slider.x + 18
        y: 28
        width: root.sliderWidth - 37
        height: 16
        readonly property bool percent: slider.from === 0 && slider.to === 100
        Repeater {
            model: parent.percent ? 11 : 0
            Rectangle { x: index * parent.width / 10; width: 1; height: index % 5 === 0 ? 5 : 3; color: basicElementColor; opacity: 0.5 }
        }
        Repeater {
            model: parent.percent ? [0, 50, 100] : []
            BasicText {
                x: modelData / 100 * parent.width - width / 2
                y: 6
                text: modelData + (root.enabled || root.percentLabels ? "%" : "")
                opacity: 0.6
            }
        }
        Repeater {
            model: parent.percent ? 0 : Math.round(slider.to - slider.from) + 1
            Item {
                x: index * parent.width / Math.max(1, slider.to - slider.from)
                Rectangle { width: 1; height: 5; color: basicElementColor; opacity: 0.5 }
                BasicText {
                    x: -width / 2
                    y: 6
                    text: (slider.from + index) + (root.percentLabels ? "%" : "")
                    opacity: 0.6
                }
            }
        }
    }
}
