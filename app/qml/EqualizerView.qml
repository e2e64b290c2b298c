import QtQuick 2.12
import QtQuick.Extras 1.4
import QtQuick.Controls.Styles 1.4
import Sorella 1.0

// The equalizer page: the preset selector, the decibel scale and the ten band
// sliders of the current preset. Every step of a slider is stored at once.
Item {
    id: view
    objectName: "equalizerView"
    width: 760
    height: 430
    readonly property color baseColor: basicElementColor
    readonly property int sliderTop: 110
    readonly property int sliderHeight: 240
    // The bands share the window's grid from column 2 to 72 px into column 4,
    // left of the header's 3D scene.
    readonly property real firstSliderX: dbScale.x + dbScale.width + 24
    readonly property real lastSliderRight: grid.column4_left + 72
    readonly property real sliderSpacing: (lastSliderRight - 40 - firstSliderX) / 9
    readonly property bool arvo: typeof deviceModelProperty !== "undefined"
                                 && deviceModelProperty.devModel === DevModel.ModelVelmoraArvo
    property var activeSlider: null

    MainGrid { id: grid }

    AppearingImage {
        objectName: "equalizerBackground"
        x: grid.column2_left - 40
        y: 0
        opacity: 0.6
        source: view.arvo ? "qrc:/res/menu-selection-VZ-Arvo.png" : "qrc:/res/menu-selection-equalizer.png"
        onSourceChanged: restartAnimation()
    }

    UserPresetSelector {
        id: selector
        objectName: "equalizerSelector"
        x: grid.column2_left
        y: 30
        width: grid.column3_right - grid.column2_left
        z: 2
        model: equalizerPresetsModel
        profileView: false
        enabled: equalizerPresetsModel.valid
        disabledState: !equalizerPresetsModel.valid
        itemListHeight: 136
        contentDelegate: Component {
            UserProfileDelegate {
                id: row
                width: selector.comboBox.width
                highlighted: selector.comboBox.highlightedIndex === index
                showModifiedMark: true
                previewItemContent: Component {
                    EqualizerPresetDelegate {
                        model: equalizerPresetsModel
                        rowIndex: row.rowIndex
                        width: 40
                        height: 22
                    }
                }
                function removeItem(index) { selector.removeItem(index) }
                onClicked: selector.pickRow(index)
            }
        }
    }

    Gauge {
        id: dbScale
        objectName: "scale"
        x: grid.column2_left
        y: view.sliderTop - 10
        height: view.sliderHeight - 4
        minimumValue: -12
        maximumValue: 12
        value: -12
        tickmarkStepSize: 6
        minorTickmarkCount: 5
        tickmarkAlignment: Qt.AlignRight
        style: GaugeStyle {
            background: Item {}
            foreground: null
            valueBar: Item { implicitWidth: 0 }
            tickmark: Rectangle {
                readonly property bool major: styleData.value === -12 || styleData.value === 0
                                              || styleData.value === 12
                implicitWidth: major ? 10 : 5
                implicitHeight: 1
                color: view.baseColor
                opacity: major ? 1 : 0.3
            }
            minorTickmark: Rectangle {
                implicitWidth: 5
                implicitHeight: 1
                color: view.baseColor
                opacity: 0.3
            }
            tickmarkLabel: BasicText {
                font.pixelSize: 11
                text: (styleData.value > 0 ? "+" : "") + styleData.value + qsTr("dB")
            }
        }
    }

    Repeater {
        id: sliders
        model: currentEqualizerPreset
        EqualizerSlider {
            objectName: "band" + index
            bandIndex: index
            x: view.firstSliderX + index * view.sliderSpacing
            y: view.sliderTop - 12
            z: 10 - index
            contentHeight: view.sliderHeight
            from: equalizerPresetsModel.sliderMinValue
            to: equalizerPresetsModel.sliderMaxValue
            stepSize: 1
            enable: equalizerPresetsModel.valid
            value: sliderValue
            onValueChanged: currentEqualizerPreset.setSliderValue(bandIndex, Math.round(value))
            onHighlightedNowChanged: {
                if (highlightedNow)
                    view.activeSlider = this
                else if (view.activeSlider === this)
                    view.activeSlider = null
            }
        }
    }

    // The guide from the scale to the slider in use, at its handle's height.
    Item {
        id: guide
        objectName: "guideLine"
        x: dbScale.x + dbScale.width
        y: view.activeSlider ? view.activeSlider.y + view.activeSlider.sliderHandleY : 0
        width: view.activeSlider ? view.activeSlider.x + view.activeSlider.width / 2 - 8 - x : 0
        height: 2
        visible: view.activeSlider !== null
        DashedLine {
            startY: 0.5
            endY: 0.5
            dashLength: 3
            dashSpace: 3
            lineWidth: 1
            drawColor: view.baseColor
        }
    }
}
