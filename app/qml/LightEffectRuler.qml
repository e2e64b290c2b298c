import QtQuick 2.12
import QtQuick.Controls 2.12

// A zone's time scale (one tick per second of its tempo) and its tempo slider,
// which applies its value when released.
Item {
    id: root
    property int tempo: 10
    property bool readOnly: false
    property bool sliderVisible: true
    property alias slider: slider
    signal tempoSelected(int tempo)
    height: 34

    Item {
        id: tickScale
        width: parent.width
        height: 11
        Repeater {
            model: root.readOnly ? 0 : root.tempo + 1
            Rectangle {
                readonly property bool full: index === 0 || (root.tempo % 2 === 0 && index === root.tempo / 2)
                x: Math.min(tickScale.width - 1, index * tickScale.width / root.tempo)
                y: full ? 0 : tickScale.height / 2
                width: 1
                height: full ? tickScale.height : tickScale.height / 2
                color: basicElementColor
                opacity: index === 0 ? 1 : 0.3
            }
        }
        Rectangle { y: tickScale.height - 1; width: tickScale.width; height: 1; color: basicElementColor }
    }
    Row {
        visible: !root.readOnly
        y: tickScale.height + 2
        spacing: 4
        BasicText { text: "0"; font.pixelSize: 10 }
        BasicText { text: qsTr("SECONDS"); font.pixelSize: 10; opacity: 0.6 }
    }
    BasicText {
        visible: !root.readOnly
        y: tickScale.height + 2
        x: tickScale.width / 2 - width / 2
        text: root.tempo / 2
        font.pixelSize: 10
    }
    BasicText {
        visible: !root.readOnly
        y: tickScale.height + 2
        x: tickScale.width - width
        text: root.tempo
        font.pixelSize: 10
    }
    Row {
        visible: !root.readOnly && root.sliderVisible
        anchors.right: parent.right
        anchors.rightMargin: -190
        y: 0
        spacing: 4
        BasicText { text: qsTr("TEMPO"); anchors.verticalCenter: parent.verticalCenter }
        BasicText {
            text: "-"
            anchors.verticalCenter: parent.verticalCenter
            MouseArea { anchors.fill: parent; onClicked: if (slider.value > slider.from) root.tempoSelected(slider.value - 1) }
        }
        Slider {
            id: slider
            objectName: "tempoSlider"
            width: 100
            height: 20
            from: 2
            to: 10
            stepSize: 1
            snapMode: Slider.SnapAlways
            value: root.tempo
            onPressedChanged: if (!pressed && Math.round(value) !== root.tempo) root.tempoSelected(Math.round(value))
        }
        BasicText {
            text: "+"
            anchors.verticalCenter: parent.verticalCenter
            MouseArea { anchors.fill: parent; onClicked: if (slider.value < slider.to) root.tempoSelected(slider.value + 1) }
        }
    }
    onTempoChanged: slider.value = tempo
}
