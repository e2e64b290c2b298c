import QtQuick 2.12
import Sorella 1.0

// The suite's version and its software update button: hidden while there is no
// update, the download's progress while it runs, a click for the next step.
Column {
    id: root
    spacing: 16
    property real viewOpacity: 0.3
    readonly property int swState: updateManagerProperty.swUpdateState
    property alias button: button

    Component.onCompleted: updateManagerProperty.querySwUpdateState()

    BasicText {
        objectName: "swVersionLabel"
        text: qsTr("VERSION: %1").arg(updateManagerProperty.currentSwVersionString)
    }

    UpdateStateButton {
        id: button
        objectName: "swUpdateButton"
        viewOpacity: root.viewOpacity
        updateState: root.swState
        progressText: qsTr("DOWNLOADING %1%").arg(updateManagerProperty.swpercent)
        onClickedAction: function () { updateManagerProperty.onSwUpdateButtonClicked() }
    }
}
