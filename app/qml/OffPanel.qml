import QtQuick 2.12

// A dimmed panel over its parent that swallows every click.
Rectangle {
    anchors.fill: parent
    z: 1
    color: applicationBackground
    border.color: basicElementColorDimmed
    opacity: 0.9
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel.accepted = true
    }
}
