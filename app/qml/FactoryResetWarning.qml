import QtQuick 2.12
import Sorella 1.0

// Asks before the headset and the user's settings go back to the factory state.
NoticeBox {
    id: warning
    objectName: "factoryResetWarning"
    header: qsTr("RESTORE FACTORY SETTINGS?")
    description: qsTr("ALL STORED PROFILES AND PRESETS WILL BE ERASED\n\n")
    firstButton: qsTr("YES")
    secondButton: qsTr("NO")
    onSecondClicked: visible = false
    onFirstClicked: {
        visible = false
        var arvo = deviceModelProperty.devModel === DevModel.ModelVelmoraArvo
        if (!arvo)
            entryPoint.setFactoryResetting()
        fullWindow.showFactoryResettingDialog(true)
        MicVolume.resetMicSettings()
        audio3dProperty.spatialState = false
        entryPoint.lightingAdvancedModeOn = false
        updateManagerProperty.restoreFactorySettings(!arvo)
        if (arvo)
            arvoTimer.start()
    }
    Timer {
        id: arvoTimer
        interval: 1000
        onTriggered: fullWindow.showFactoryResettingDialog(false)
    }
}
