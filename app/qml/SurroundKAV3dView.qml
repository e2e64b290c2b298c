import QtQuick 2.12
import Sorella 1.0
import "shell.js" as Shell

// The suite's own engine: head and body size, channel identification,
// calibration, speech cues and reset.
Item {
    id: view
    objectName: "kav3dView"
    anchors.fill: parent
    readonly property bool useInch: fullWindow.useInchUnits
    readonly property var units: Shell.sizeUnits(useInch)
    readonly property bool advanced: adv3dProperty.advMode
    readonly property bool evrin: deviceModelProperty.devModel === DevModel.ModelVelmoraEvrin
    property bool channelIdSelected: false
    property alias headSlider: head
    property alias bodySlider: body

    MainGrid { id: grid }

    function headFromProperty() { head.value = adv3dProperty.headSize / units.factorHead }
    function bodyFromProperty() { body.value = adv3dProperty.bodyHeight / units.factorBody }
    function writeHead(v) {
        var cm = v * units.factorHead
        adv3dProperty.headSize = cm
        console.log("Head diameter is set to " + cm + " cm")
    }
    function writeBody(v) {
        var cm = v * units.factorBody
        adv3dProperty.bodyHeight = cm
        console.log("Body height is set to " + cm + " cm")
    }
    // Shows the stored sizes; in basic mode the head slider stands on the
    // nearest of its three positions. Nothing is written: the service answers
    // every record with all three signals, so writing here would never end.
    function adjust() {
        headFromProperty()
        bodyFromProperty()
        if (!adv3dProperty.advMode)
            head.value = Shell.snapHead(head.value, units.headFrom, units.headTo)
    }
    // The user switched the mode: leaving advanced mode takes the nearest basic size.
    function toggleAdvanced(on) {
        adv3dProperty.advMode = on
        headFromProperty()
        if (!on) {
            var snapped = Shell.snapHead(head.value, units.headFrom, units.headTo)
            head.value = snapped
            writeHead(snapped)
        }
    }
    function reset() {
        var h = (units.headFrom + units.headTo) / 2
        var b = (units.bodyFrom + units.bodyTo) / 2
        writeHead(h)
        writeBody(b)
        head.value = h
        body.value = b
        adv3dProperty.advMode = false
    }
    function setChannelId(selected) {
        channelIdSelected = selected
        fullWindow.showHideChanIDPrw(true, selected ? fullWindow.change_sound_anim_on_kav_chan_id
                                                    : fullWindow.change_sound_anim_on_kav)
    }

    Component.onCompleted: adjust()
    Connections {
        target: adv3dProperty
        function onAdvModeChanged() { view.adjust() }
        function onHeadSizeChanged() { view.adjust() }
        function onBodyHeightChanged() { view.bodyFromProperty() }
    }

    Item {
        id: settings
        visible: !view.channelIdSelected
        x: grid.column3_left
        width: 240
        height: view.advanced ? parent.height + 10 : 230
        Image { y: 0; source: "qrc:/res/upper-bracket.png" }
        Image { y: settings.height - 12; source: "qrc:/res/lower-bracket.png" }

        LabeledSwitch {
            objectName: "advancedSwitch"
            x: 12
            y: 18
            width: 216
            text: qsTr("ADVANCED MODE")
            checked: adv3dProperty.advMode
            onToggled: view.toggleAdvanced(checked)
        }
        BasicText {
            x: 12
            y: 64
            text: qsTr("HEAD DIAMETER") + (view.advanced ? " (" + qsTr(view.units.headUnit) + ")" : "")
        }
        Image { x: 12; y: 82; source: "qrc:/res/head-diameter.png"; height: 40; fillMode: Image.PreserveAspectFit }
        HorizontalSizeSlider {
            id: head
            objectName: "headSlider"
            x: 5
            y: 130
            tickMarksCount: 3
            minorTickMarksCount: view.advanced ? 21 : 3
            from: view.units.headFrom
            to: view.units.headTo
            step: view.advanced ? 0.1 : (view.units.headTo - view.units.headFrom) / 2
            tickMarkTextItems: view.advanced ? [view.units.headFrom, (view.units.headFrom + view.units.headTo) / 2, view.units.headTo]
                                             : ["S", "M", "L"]
            labelText: function (v) {
                if (view.advanced)
                    return v.toFixed(1)
                var k = Math.round((v - view.units.headFrom) / ((view.units.headTo - view.units.headFrom) / 2))
                return k >= 0 && k <= 2 ? ["S", "M", "L"][k] : ""
            }
            positionChanged: function (v) { view.writeHead(v) }
        }
        BasicText {
            visible: view.advanced
            x: 12
            y: 196
            text: qsTr("BODY HEIGHT") + " (" + qsTr(view.units.bodyUnit) + ")"
        }
        Image { visible: view.advanced; x: 12; y: 218; source: "qrc:/res/body-height.png"; height: 80; fillMode: Image.PreserveAspectFit }
        VerticalSizeSlider {
            id: body
            objectName: "bodySlider"
            visible: view.advanced
            x: 120
            y: 210
            width: 80
            height: Math.max(80, settings.height - 230)
            tickMarksCount: 3
            minorTickMarksCount: 21
            from: view.units.bodyFrom
            to: view.units.bodyTo
            step: view.units.step
            formatLabelText: function (v) { return view.useInch ? Shell.feetLabel(v) : Math.round(v) }
            positionChanged: function (v) { view.writeBody(v) }
        }
    }

    Column {
        x: grid.column5_left
        y: 0
        spacing: 15
        Item {
            width: 160
            height: 30
            // Selected, the button leaves the column's right end to its close
            // mark, so that the mark never covers the button's text.
            MenuButton {
                objectName: "channelIdButton"
                width: view.channelIdSelected ? 160 - closeMark.width - 5 : 160
                text: qsTr("CHANNEL ID (7.1)")
                selected: view.channelIdSelected
                onClicked: if (!view.channelIdSelected) view.setChannelId(true)
            }
            Rectangle {
                id: closeMark
                objectName: "channelIdClose"
                visible: view.channelIdSelected
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                color: "transparent"
                border.color: "#909096"
                Image { anchors.centerIn: parent; source: "qrc:/res/selector/ic-close.png" }
                MouseArea { anchors.fill: parent; onClicked: view.setChannelId(false) }
            }
        }
        MenuButton {
            objectName: "calibrationButton"
            visible: view.evrin && !view.channelIdSelected
            text: qsTr("START CALIBRATION")
            onClicked: entryPoint.calibrationEnabled ? fullWindow.showCalibrationView(true, false)
                                                     : fullWindow.showComingSoonDialog(true)
        }
        LabeledSwitch {
            objectName: "speechCuesSwitch"
            visible: view.evrin && !view.channelIdSelected && headTrackingDataProperty.speechAudioCueStateSupported
            text: qsTr("SPEECH CUES")
            checked: headTrackingDataProperty.speechAudioCueState
            onToggled: headTrackingDataProperty.speechAudioCueState = checked
        }
    }
    MenuButton {
        objectName: "resetButton"
        visible: !view.channelIdSelected
        x: grid.column5_left
        y: view.height - 60
        text: qsTr("RESET SETTINGS")
        onClicked: view.reset()
    }
}
