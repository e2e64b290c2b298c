import QtQuick 2.12
import Sorella 1.0
import "shell.js" as Shell

// The spatial-sound section: the engine buttons and the chosen engine's settings.
Item {
    id: view
    objectName: "surroundView"
    readonly property int model: deviceModelProperty.devModel
    readonly property var names: Shell.surroundButtons(model)
    readonly property bool twoButtons: names.length === 2
    readonly property string modeName: model === DevModel.ModelVelmoraEvrin ? "Orbivel" : "Ambivel"
    property int shownIndex: -1
    property alias buttons: buttons
    property alias variant: variant
    readonly property var variantFiles: ["SurroundKAV3dView.qml", "SurroundDtsView.qml", "SurroundOffView.qml"]

    MainGrid { id: grid }

    function position(index) { return twoButtons && index === 2 ? 1 : index }
    function indexOf(position) { return twoButtons && position === 1 ? 2 : position }

    function showIndex(index) {
        fullWindow.showHideChanIDPrw(true, index)
        buttons.selectButton(position(index))
        load(index)
    }
    function load(index) {
        shownIndex = index
        variant.source = variantFiles[index]
    }
    function selectFromProperties() {
        showIndex(Shell.surroundIndex(audio3dProperty.spatialState, audio3dProperty.apoState))
    }
    function press(index) {
        if (index === 0) {
            if (audio3dProperty.apoState !== Audio3dProperty.MODE_KAV3D)
                entryPoint.setReconnecting(true)
            fullWindow.showHideChanIDPrw(true, 0)
            audio3dProperty.apoState = Audio3dProperty.MODE_KAV3D
        } else if (index === 1) {
            if (audio3dProperty.apoState === Audio3dProperty.MODE_KAV3D)
                entryPoint.setReconnecting(true)
            fullWindow.showHideChanIDPrw(true, 1)
            audio3dProperty.apoState = Audio3dProperty.MODE_DTS
        } else {
            fullWindow.showHideChanIDPrw(true, 2)
            audio3dProperty.apoState = Audio3dProperty.MODE_OFF
        }
        load(index)
    }

    Connections {
        target: audio3dProperty
        function onSpatialStateChanged() { view.selectFromProperties() }
    }

    Image {
        objectName: "surroundHighlight"
        x: buttons.x - 20
        y: buttons.y + buttons.selectedButtonIndex * (buttons.buttonHeight + 15)
        source: ["qrc:/res/menu-selection-3da.png", "qrc:/res/menu-selection-3da-dts.png",
                 "qrc:/res/menu-selection-3da-off.png"][Math.max(0, Math.min(2, buttons.selectedButtonIndex))]
        opacity: 0.5
    }

    MenuGroupBox {
        id: buttons
        objectName: "surroundButtons"
        x: grid.column2_left
        y: 0
        spacing: 15
        notSwitchOnCreation: true
        model: view.names.map(function (n) { return { buttonName: n === "OFF" ? qsTr("OFF") : n } })
        switchToButtonImpl: function (p) { view.press(view.indexOf(p)) }
        onCompleteChanged: if (complete) view.selectFromProperties()
    }

    Loader {
        id: variant
        objectName: "surroundVariant"
        y: 0
        width: parent.width
        height: parent.height
    }
}
