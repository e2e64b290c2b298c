import QtQuick 2.12

// One of the window controls: a picture that brightens under the pointer.
Image {
    id: b
    property var action: function () {}
    opacity: area.containsMouse ? 1 : 0.6
    MouseArea {
        id: area
        anchors.fill: parent
        anchors.margins: -6
        hoverEnabled: true
        onClicked: b.action()
    }
}
