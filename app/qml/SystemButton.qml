import QtQuick 2.12

// The update button of the system view, with one state function per state.
BreathingButton {
    id: button
    property bool isGroup: false
    property bool buttonClickable: true
    property bool borderVisible: true
    property bool controlEnabled: true
    property int itemColumnSpacing: 26
    property real viewOpacity: 0.3
    property bool cancelVisible: false
    property var onClickedAction: function () {}
    property var saved: null

    width: 160
    height: 30
    borderWidth: 2
    textBold: true

    function look(t, active, bg, textOp, cancel) {
        return { text: t, active: active, background: bg, textOpacity: textOp, cancel: cancel,
                 clickable: active }
    }
    function apply(l) {
        if (!controlEnabled) {
            saved = l
            return
        }
        text = l.text
        isActive = l.active
        backgroundOpacity = l.background
        textOpacity = l.textOpacity
        cancelVisible = l.cancel
        buttonClickable = l.clickable
    }
    function setNoUpdateState() { apply(look(qsTr("LATEST VERSION"), false, 0, viewOpacity, false)) }
    function setCheckUpdateState() { apply(look(qsTr("CHECK FOR UPDATE"), true, 1, 1, false)) }
    function setCheckingUpdateState() { apply(look(qsTr("CHECKING FOR UPDATE"), false, 0, viewOpacity, false)) }
    function setNetworkErrorState() { apply(look(qsTr("NETWORK ERROR"), false, 0, viewOpacity, false)) }
    function setNormalState() { apply(look(qsTr("INSTALL UPDATE"), true, 1, 1, false)) }
    function setDownloadState() { apply(look(qsTr("DOWNLOADING... "), true, viewOpacity, 1, true)) }
    function setDownloadCancelState() { apply(look(qsTr("DOWNLOAD CANCELLED"), false, viewOpacity, viewOpacity, false)) }
    function setInstallState() { apply(look(qsTr("INSTALL UPDATE"), true, 1, 1, false)) }
    function setDisabledState() {
        if (controlEnabled)
            saved = { text: text, active: isActive, background: backgroundOpacity, textOpacity: textOpacity,
                      cancel: cancelVisible, clickable: buttonClickable }
        controlEnabled = false
        isActive = false
        backgroundOpacity = viewOpacity
        textOpacity = viewOpacity
        cancelVisible = false
        buttonClickable = false
    }
    function restoreActiveState() {
        controlEnabled = true
        if (saved)
            apply(saved)
    }

    // The text keeps left of the "CANCEL" box while it shows.
    rightPadding: cancelVisible ? width - 108 : 0
    background.visible: borderVisible
    Rectangle {
        visible: button.cancelVisible
        x: 108
        y: 5
        width: button.width - 108 - 5
        height: button.height - 10
        color: "#89888E"
        BasicText {
            anchors.centerIn: parent
            text: qsTr("CANCEL")
            color: invertedTextColor
        }
    }
    Image {
        visible: button.hovered && button.isActive
        source: button.isGroup ? "qrc:/res/corner-group.png" : "qrc:/res/corner.png"
        x: button.width + 26
        y: button.isGroup ? -button.height : 0
    }
    onReleased: if (hovered && isActive && buttonClickable) onClickedAction()
}
