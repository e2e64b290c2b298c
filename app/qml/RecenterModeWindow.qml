import QtQuick 2.12
import QtQuick.Window 2.12
import "shell.js" as Shell

// The head-tracker recenter target: look at the bullseye and click.
Window {
    id: win
    objectName: mini ? "recenterCopy" : "recenterModeWindow"
    property bool mini: false
    property int pitch: 0
    property int yaw: 0
    property int roll: 0
    signal recenterFinished()
    width: mini ? 200 : standartWindowWidth
    height: mini ? 200 : standartWindowHeight
    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    color: "transparent"

    function showWindow() { entryPoint.startRecenterMode() }

    function update() {
        var e = headTrackingDataProperty.headTrackingDataEuler()
        pitch = Math.round(-e.x)
        yaw = Math.round(-e.y)
        roll = Math.round(e.z)
    }

    onActiveChanged: if (!active && visible && !mini) recenterFinished()
    Component.onCompleted: entryPoint.centralizeWindow(win)

    Connections {
        target: headTrackingDataProperty
        function onHeadTrackingDataChanged() { win.update() }
    }

    Rectangle {
        anchors.fill: parent
        color: applicationBackground
        opacity: win.mini ? bg75Opacity : 1
    }
    MouseArea {
        anchors.fill: parent
        onClicked: win.recenterFinished()
    }

    Item {
        id: bullseye
        width: win.mini ? 110 : 300
        height: width
        anchors.centerIn: parent
        Image {
            anchors.fill: parent
            source: "qrc:/res/recenter-bullseye-tickmarks.png"
            opacity: 0.5
        }
        Image {
            objectName: "bullseyeRing"
            anchors.fill: parent
            source: "qrc:/res/recenter-bullseye-rotating.png"
            rotation: win.roll
        }
        Rectangle {
            width: 31
            height: 31
            radius: 15.5
            anchors.centerIn: parent
            color: basicElementColor
        }
        BasicText {
            objectName: "rollLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.top
            anchors.bottomMargin: 6
            text: Shell.twoDigits(win.roll)
        }
    }

    RecenterGauge {
        objectName: "pitchGauge"
        orientation: Qt.Vertical
        x: win.mini ? 9 : 60
        anchors.verticalCenter: parent.verticalCenter
        height: win.mini ? 150 : 330
        value: win.pitch
    }
    BasicText {
        objectName: "pitchLabel"
        x: (win.mini ? 9 : 60) + 24
        anchors.verticalCenter: parent.verticalCenter
        text: Shell.twoDigits(win.pitch)
    }
    RecenterGauge {
        objectName: "yawGauge"
        orientation: Qt.Horizontal
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height - (win.mini ? 5 : 70) - height
        width: win.mini ? 150 : 330
        value: win.yaw
    }
    BasicText {
        objectName: "yawLabel"
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height - (win.mini ? 5 : 70) - 40
        text: Shell.twoDigits(win.yaw)
    }

    Column {
        visible: !win.mini
        anchors.horizontalCenter: parent.horizontalCenter
        y: 40
        spacing: 20
        BasicText { anchors.horizontalCenter: parent.horizontalCenter; text: qsTr("RE-CENTER MODE"); bold: true; font.pixelSize: 18; lineHeight: 22 }
    }
    Row {
        visible: !win.mini
        anchors.horizontalCenter: parent.horizontalCenter
        y: bullseye.y - 90 - height
        spacing: 8
        Image { source: "qrc:/res/recenter-info.png" }
        BasicText {
            width: 275
            inverted: true
            bold: true
            wrapMode: Text.WordWrap
            text: qsTr("LOOK AT THE BULLSEYE ON THE SELECTED SCREEN AND CLICK THE LEFT MOUSE BUTTON")
        }
    }
    BasicText {
        visible: !win.mini
        width: 190
        anchors.horizontalCenter: parent.horizontalCenter
        y: bullseye.y + bullseye.height + 30
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: qsTr("TO ACHIEVE THE BEST RESULTS, PLEASE HOLD YOUR HEAD STRAIGHT.")
    }
    Rectangle { visible: !win.mini; x: parent.width - 60 - 5; y: parent.height / 2; width: 5; height: 1; color: basicElementColor }
    Rectangle { visible: !win.mini; x: parent.width / 2; y: 60; width: 1; height: 5; color: basicElementColor }
}
