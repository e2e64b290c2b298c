import QtQuick 2.12
import QtQuick.Controls 2.12

// A zone's time scale (one tick per second of its tempo) and its tempo slider,
// which applies its value when released.
Item {
    id: root

    // A tempo step: a button with a hit area of its own around its glyph.
    component TempoStepButton: Rectangle {
        property alias text: glyph.text
        signal clicked()
        width: 20
        height: 20
        anchors.verticalCenter: parent.verticalCenter
        radius: 2
        color: "transparent"
        border.width: 1
        border.color: basicElementColor
        opacity: !enabled ? 0.3 : area.containsMouse ? 1 : 0.6
        BasicText {
            id: glyph
            anchors.centerIn: parent
            font.pixelSize: 14
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            onClicked: parent.clicked()
        }
    }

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
        anchors.rightMargin: -222
        y: 0
        spacing: 6
        BasicText { text: qsTr("TEMPO"); anchors.verticalCenter: parent.verticalCenter }
        // The steps are buttons of their own, 20 pixels square, with a gap to
        // the slider: a click meant for a tiny glyph must not land on the
        // slider's end and jump the tempo there.
        TempoStepButton {
            objectName: "tempoMinus"
            text: "-"
            enabled: slider.value > slider.from
            onClicked: root.tempoSelected(slider.value - 1)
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
        TempoStepButton {
            objectName: "tempoPlus"
            text: "+"
            enabled: slider.value < slider.to
            onClicked: root.tempoSelected(slider.value + 1)
        }
    }
    onTempoChanged: slider.value = tempo
}
