import QtQuick 2.12
import Sorella 1.0

// The suite's version and its software update button: hidden while there is no
// update, the download's progress while it runs, a click for the next step.
Row {
    id: root
    spacing: 16

    readonly property int swState: updateManagerProperty.swUpdateState

    Component.onCompleted: updateManagerProperty.querySwUpdateState()

    Text {
        objectName: "swVersionLabel"
        anchors.verticalCenter: parent.verticalCenter
        color: "#7f95a3"
        font.pixelSize: 16
        text: qsTr("VERSION: %1").arg(updateManagerProperty.currentSwVersionString)
    }

    Rectangle {
        id: button
        objectName: "swUpdateButton"
        visible: root.swState !== UpdateManagerProperty.UPDATE_NOT_AVAILABLE
        width: label.implicitWidth + 32
        height: 34
        radius: 4
        color: mouse.pressed ? "#2a3a46" : "#1c2830"
        border.color: root.swState === UpdateManagerProperty.UPDATE_AVAILABLE ? "#f0a040" : "#3d5060"

        Text {
            id: label
            objectName: "swUpdateText"
            anchors.centerIn: parent
            color: "#e8eef2"
            font.pixelSize: 16
            text: {
                switch (root.swState) {
                case UpdateManagerProperty.CHECKING_FOR_UPDATE: return qsTr("CHECKING FOR UPDATES")
                case UpdateManagerProperty.CANNOT_CHECK_FOR_UPDATE: return qsTr("CANNOT CHECK FOR UPDATES")
                case UpdateManagerProperty.UPDATE_AVAILABLE: return qsTr("SOFTWARE UPDATE AVAILABLE")
                case UpdateManagerProperty.UPDATE_DOWNLOADING:
                    return qsTr("DOWNLOADING %1%").arg(updateManagerProperty.swpercent)
                case UpdateManagerProperty.UPDATE_CANCELLING: return qsTr("CANCELLING")
                case UpdateManagerProperty.UPDATE_READY: return qsTr("PREPARING THE UPDATE")
                case UpdateManagerProperty.DOWNLOAD_ERROR: return qsTr("DOWNLOAD ERROR")
                default: return qsTr("CHECK FOR UPDATES")
                }
            }
        }

        MouseArea {
            id: mouse
            anchors.fill: parent
            onClicked: updateManagerProperty.onSwUpdateButtonClicked()
        }
    }
}
