import QtQuick 2.12
import QtQuick.Window 2.12

// The picture shown while a foreground start waits for the user's language.
Window {
    id: splash
    objectName: "splashWindow"
    width: 700
    height: 350
    flags: Qt.Window | Qt.FramelessWindowHint
    color: applicationBackground
    title: qsTr("KAV Velmorine")
    Image {
        anchors.fill: parent
        source: "qrc:/res/splash.png"
    }
    Component.onCompleted: entryPoint.centralizeWindow(splash)
}
