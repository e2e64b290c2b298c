import QtQuick 2.12
import "shell.js" as Shell

// An update button that follows one of the update manager's states; hidden
// where that state offers nothing to do.
SystemButton {
    id: button
    property int updateState: Shell.UpdateState.UPDATE_NOT_AVAILABLE
    // Replaces the text while a download runs (its progress), when given.
    property string progressText: ""
    readonly property string lookName: Shell.updateButtonLook(updateState)

    visible: lookName !== ""

    function follow() {
        if (lookName !== "")
            button[lookName]()
        if (progressText !== "" && updateState === Shell.UpdateState.UPDATE_DOWNLOADING)
            text = progressText
    }
    onLookNameChanged: follow()
    onProgressTextChanged: follow()
    Component.onCompleted: follow()
}
