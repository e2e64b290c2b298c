import QtQuick 2.12
import QtQuick.Controls 2.12
import Sorella 1.0
import "shell.js" as Shell

// The system section: the suite's and the headset's versions with their
// update buttons, the interface language and the way back to the factory
// settings. Everything stays in the columns left of the header's 3D scene.
Item {
    id: view
    objectName: "systemView"
    property real viewOpacity: 0.3
    readonly property int swState: updateManagerProperty.swUpdateState
    readonly property int fwState: updateManagerProperty.fwUpdateState
    readonly property bool arvo: deviceModelProperty.devModel === DevModel.ModelVelmoraArvo
    readonly property bool testDescriptors: fullWindow ? fullWindow.testXmlDescriptors : false
    property alias softwareButton: software.button
    property alias firmwareButton: firmware
    property alias languageSelector: language

    MainGrid { id: grid }

    Component.onCompleted: {
        updateManagerProperty.querySwUpdateState()
        updateManagerProperty.queryFwUpdateState()
    }

    function firmwareClicked() {
        if (fwState === UpdateManagerProperty.CHECK_FOR_UPDATE)
            updateManagerProperty.onFwUpdateButtonClicked()
        else
            entryPoint.callIfPresent(firmwareUpdateController, "onInstallButtonClicked")
    }

    // Switches between the update servers' test and regular descriptors; only
    // while no check or download runs, and both kinds start from a new check.
    function toggleTestDescriptors() {
        if (!fullWindow || !Shell.testDescriptorsSwitchable(swState, fwState))
            return
        fullWindow.testXmlDescriptors = !fullWindow.testXmlDescriptors
        updateManagerProperty.setTestDescriptorFiles(fullWindow.testXmlDescriptors)
        updateManagerProperty.swUpdateState = UpdateManagerProperty.CHECK_FOR_UPDATE
        updateManagerProperty.fwUpdateState = UpdateManagerProperty.CHECK_FOR_UPDATE
    }

    HotKey {
        sequence: "Ctrl+U"
        onActivated: view.toggleTestDescriptors()
    }

    Connections {
        target: updateManagerProperty
        function onSwUpdateStateChanged() {
            if (view.swState === UpdateManagerProperty.DOWNLOAD_ERROR && fullWindow)
                fullWindow.showUpdateDownloadError(true, updateManagerProperty.swPackageRefused)
        }
    }

    // Software, column 2.
    BasicText { x: grid.column2_left; y: 10; text: qsTr("SOFTWARE"); bold: true; inverted: true }
    SoftwareUpdateButton {
        id: software
        x: grid.column2_left
        y: 44
        viewOpacity: view.viewOpacity
    }
    BasicText {
        objectName: "swTestConfiguration"
        x: grid.column2_left
        y: software.y + software.height + 10
        visible: view.testDescriptors
        opacity: view.viewOpacity
        text: qsTr("test configuration")
    }

    // Firmware, column 3.
    BasicText { x: grid.column3_left; y: 10; text: qsTr("FIRMWARE"); bold: true; inverted: true }
    BasicText {
        id: fwVersion
        objectName: "fwVersionLabel"
        x: grid.column3_left
        y: 44
        visible: deviceModelProperty.devModel !== DevModel.ModelVelmoraDisconnected
        text: qsTr("VERSION: %1").arg(updateManagerProperty.currentFwVersionString)
        MouseArea {
            id: fwVersionHover
            anchors.fill: parent
            hoverEnabled: true
        }
    }
    UpdateStateButton {
        id: firmware
        objectName: "fwUpdateButton"
        x: grid.column3_left
        y: software.button.y + software.y
        viewOpacity: view.viewOpacity
        updateState: view.fwState
        visible: lookName !== "" && !view.arvo
        onClickedAction: function () { view.firmwareClicked() }
    }
    BasicText {
        objectName: "fwTestConfiguration"
        x: grid.column3_left
        y: firmware.y + firmware.height + 10
        visible: view.testDescriptors
        opacity: view.viewOpacity
        text: qsTr("test configuration")
    }
    Rectangle {
        // Current and newest firmware: on hover, or held open by the debug switch.
        id: fwToolTip
        objectName: "fwVersionToolTip"
        x: grid.column3_left
        y: fwVersion.y + 20
        z: 5
        visible: fwVersion.visible && (fwVersionHover.containsMouse || entryPoint.showVersionToolTip)
        width: tipText.implicitWidth + 16
        height: tipText.implicitHeight + 12
        color: applicationBackground
        border.color: accentColor
        BasicText {
            id: tipText
            objectName: "fwVersionToolTipText"
            x: 8
            y: 6
            // Asked again whenever the versions or the state change, and when shown.
            text: {
                updateManagerProperty.currentFwVersionString
                view.fwState
                fwToolTip.visible
                return updateManagerProperty.remoteFwVersionString()
            }
        }
    }

    // Language, column 2.
    BasicText { x: grid.column2_left; y: 190; text: qsTr("LANGUAGE"); bold: true; inverted: true }
    ComboBox {
        id: language
        objectName: "languageSelector"
        x: grid.column2_left
        y: 224
        width: 160
        height: 30
        model: localizationModel
        textRole: "name"
        currentIndex: localizationModel.currentItemIndex
        onActivated: localizationModel.currentItemIndex = index
        font.family: customFontNormal.name
        font.pixelSize: basicFontPixelSize
        background: Rectangle {
            color: "transparent"
            border.width: 2
            border.color: basicElementColor
        }
        contentItem: BasicText {
            leftPadding: 8
            rightPadding: 24
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            text: language.displayText
        }
        indicator: Image {
            x: language.width - width - 8
            y: (language.height - height) / 2
            source: language.popup.visible ? "qrc:/res/selector/dropdown-arrow-opened.png"
                                           : "qrc:/res/selector/dropdown-arrow.png"
        }
        delegate: ItemDelegate {
            width: language.width
            height: 24
            highlighted: language.highlightedIndex === index
            contentItem: BasicText {
                leftPadding: 8
                verticalAlignment: Text.AlignVCenter
                text: name
                color: parent.highlighted ? applicationBackground : basicElementColor
            }
            background: Rectangle {
                color: parent.highlighted ? basicElementColor : applicationBackground
            }
        }
        popup: Popup {
            y: language.height
            width: language.width
            height: Math.min(contentItem.implicitHeight, 24 * 8) + 2
            padding: 1
            contentItem: ListView {
                clip: true
                implicitHeight: contentHeight
                model: language.popup.visible ? language.delegateModel : null
                currentIndex: language.highlightedIndex
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded; width: scrollBarWidth }
            }
            background: Rectangle {
                color: applicationBackground
                border.color: basicElementColor
            }
        }
    }

    // Factory settings, column 3.
    BasicText { x: grid.column3_left; y: 190; text: qsTr("FACTORY SETTINGS"); bold: true; inverted: true }
    BreathingButton {
        objectName: "factoryResetButton"
        x: grid.column3_left
        y: 224
        width: 160
        height: 30
        borderWidth: 2
        textBold: true
        text: qsTr("RESTORE")
        isActive: deviceModelProperty.devModel !== DevModel.ModelVelmoraDisconnected
        textOpacity: isActive ? 1 : view.viewOpacity
        onClicked: if (isActive) fullWindow.showFactoryResetWarning()
    }
}
