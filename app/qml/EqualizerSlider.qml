import QtQuick 2.12
import QtQuick.Controls 2.12

// One band of the equalizer: a vertical slider whose handle and value box show
// while it is hovered or pressed, with the band's frequency under it.
Slider {
    id: slider
    property int bandIndex: 0
    property bool enable: true
    property bool sliderItemLabelTextVisible: true
    property bool previewMode: false
    property int sliderCount: 10
    property int contentHeight: 100
    readonly property real sliderHandleY: topPadding + visualPosition * (availableHeight - 2)
    readonly property bool highlightedNow: (hovered || pressed) && enable && !previewMode
    readonly property color baseColor: basicElementColor
    readonly property color highlight: accentColor

    // "+05", "-03", "00".
    function valueText(v) {
        var n = Math.round(v)
        var digits = Math.abs(n) < 10 ? "0" + Math.abs(n) : "" + Math.abs(n)
        return (n > 0 ? "+" : n < 0 ? "-" : "") + digits
    }

    orientation: Qt.Vertical
    from: -12
    to: 12
    stepSize: 0.1
    enabled: enable
    hoverEnabled: true
    wheelEnabled: true
    width: 40
    height: contentHeight + 24
    bottomPadding: 24

    background: Item {
        x: slider.leftPadding + slider.availableWidth / 2 - width / 2
        y: slider.topPadding
        width: slider.highlightedNow ? 6 : 2
        height: slider.availableHeight
        Rectangle {
            anchors.fill: parent
            color: slider.baseColor
            opacity: slider.highlightedNow ? 1 : 0.6
            gradient: slider.highlightedNow ? grad : null
        }
        Gradient {
            id: grad
            GradientStop { position: 0; color: slider.highlight }
            GradientStop { position: 1; color: slider.baseColor }
        }
    }
    // Where the band stands while the handle is hidden.
    Rectangle {
        objectName: "valueMark"
        x: slider.leftPadding + slider.availableWidth / 2 - width / 2
        y: slider.sliderHandleY
        width: 8
        height: 2
        color: slider.baseColor
        visible: !slider.highlightedNow
    }
    handle: Rectangle {
        objectName: "handle"
        x: slider.leftPadding + slider.availableWidth / 2 - width / 2
        y: slider.sliderHandleY
        width: 16
        height: 2
        color: slider.highlight
        visible: slider.highlightedNow
        Rectangle {
            objectName: "valueBox"
            x: parent.width + 4
            y: -height / 2
            width: 37
            height: 21
            color: "black"
            border.color: slider.highlight
            BasicText {
                objectName: "valueText"
                anchors.centerIn: parent
                font.pixelSize: 12
                text: slider.valueText(slider.value)
            }
        }
    }
    // The shell's condensed face keeps neighbouring labels apart.
    BasicText {
        objectName: "bandLabel"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        visible: slider.sliderItemLabelTextVisible
        font.pixelSize: latinFontPixelSize
        lineHeight: Math.round(latinFontPixelSize * 1.4)
        text: equalizerBands[slider.bandIndex] + qsTr("Hz")
    }
}
