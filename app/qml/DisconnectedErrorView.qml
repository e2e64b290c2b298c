import QtQuick 2.12
import QtQuick.Controls 2.12

// Shown instead of a window's content while no headset, or no wireless link,
// is there.
Item {
    id: view
    objectName: "disconnectedView"
    property bool showWirelessDisconnected: false
    // No service, no headset: the view says so rather than "not found".
    readonly property bool showServiceStopped: !deviceModelProperty.serviceRunning
    property int rectangleRightMargin: 232
    property int rectangleBottomMargin: 191
    property bool compact: false
    property string background: ""
    property alias hintTimer: hintTimer
    readonly property bool hintVisible: hint.visible

    function pause() {
        logo.pause()
        picture.pause()
    }
    function resume() {
        logo.resume()
        picture.resume()
    }

    function restartHint() {
        if (visible && showWirelessDisconnected) {
            hintTimer.restart()
        } else {
            hintTimer.stop()
            hint.visible = false
        }
    }
    // What the view tells the person goes into the program's log, so that a
    // report of a missing headset says which of the three it was.
    function logShown() {
        console.log("Disconnected view" + (compact ? " (compact): " : ": ") + (visible ? header.text : "hidden"))
    }
    onVisibleChanged: {
        restartHint()
        logShown()
    }
    onShowWirelessDisconnectedChanged: restartHint()

    MouseArea { anchors.fill: parent; hoverEnabled: true }
    Image { anchors.fill: parent; source: view.background }
    MainGrid { id: grid }
    WindowBar { compact: view.compact }

    SpyAnimatedImage {
        id: logo
        objectName: "glitchLogo"
        x: 80
        y: view.compact ? 174 : 168
        source: "qrc:/res/glitch-logo.gif"
        pauseOnDisconnect: false
    }

    Rectangle {
        id: headerBar
        x: view.compact ? grid.column1_left : grid.column3_left
        y: view.compact ? 492 : 377
        width: header.implicitWidth + 30
        height: 14
        color: accentColor
        BasicText {
            id: header
            objectName: "disconnectedHeader"
            anchors.centerIn: parent
            bold: true
            lineHeight: 14
            onTextChanged: if (view.visible) view.logShown()
            text: view.showServiceStopped ? qsTr("SERVICE NOT RUNNING!")
                  : view.showWirelessDisconnected ? qsTr("NO CONNECTION BETWEEN HEADPHONES AND DONGLE")
                  : qsTr("HEADPHONES NOT FOUND!")
        }
    }
    BasicText {
        x: view.compact ? grid.column1_left : grid.column3_left
        y: view.compact ? 525 : 410
        width: 160 * 2 + 24
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        objectName: "disconnectedDescription"
        text: view.showServiceStopped
              ? qsTr("THE KAV VELMORINE SERVICE IS NOT RUNNING.\nYOUR HEADPHONES SHOW AGAIN AS SOON AS IT IS BACK.")
              : view.showWirelessDisconnected
              ? qsTr("THE DONGLE IS CONNECTED TO THE COMPUTER BUT\nTHE HEADPHONES ARE TURNED OFF OR NOT PAIRED")
              : qsTr("PLEASE MAKE SURE YOUR DEVICE IS CONNECTED\nTO THE PC VIA USB CABLE OR DONGLE.")
    }
    SpyAnimatedImage {
        id: picture
        objectName: "disconnectionPicture"
        x: (view.compact ? grid.column1_left : grid.column3_left) + (160 * 2 + 24 - width) / 2
        y: view.compact ? 580 : 460
        source: view.showWirelessDisconnected ? "qrc:/res/unavailable-link.gif" : "qrc:/res/disconnected.gif"
        checkWirelessDisconnected: true
        pauseOnDisconnect: false
    }

    Timer {
        id: hintTimer
        interval: 30000
        onTriggered: hint.visible = true
    }
    BasicText {
        id: hint
        objectName: "needHelp"
        visible: false
        anchors.right: parent.right
        anchors.rightMargin: view.rectangleRightMargin + 8
        anchors.bottom: parent.bottom
        anchors.bottomMargin: view.rectangleBottomMargin + 8
        text: qsTr("NEED HELP?")
        font.underline: true
        MouseArea {
            id: hintArea
            anchors.fill: parent
            hoverEnabled: true
        }
        Rectangle {
            visible: hintArea.containsMouse
            anchors.right: parent.right
            anchors.bottom: parent.top
            anchors.bottomMargin: 6
            width: 200
            height: tip.implicitHeight + 16
            color: applicationBackground
            border.color: basicElementColor
            BasicText {
                id: tip
                x: 8
                y: 8
                width: 200 - 16
                wrapMode: Text.WordWrap
                lineHeight: 13
                text: qsTr("TO PAIR THE HEADPHONES WITH THE DONGLE AGAIN, HOLD THE DONGLE'S BUTTON UNTIL ITS LIGHT BLINKS FASTER, THEN PUSH THE HEADPHONES' POWER SWITCH BEYOND THE ON POSITION UNTIL A TONE SOUNDS. PAIRING TAKES A FEW SECONDS.")
                      + "\n\n"
                      + qsTr("IF THE HEADPHONES STOPPED WORKING AFTER AN UPDATE, CONNECT THEM WITH THE USB CABLE INSTEAD OF THE DONGLE: THIS STARTS THE RECOVERY PROCEDURE.")
            }
        }
    }
}
