import QtQuick 2.12

// One icon button of the preset selector; its clicks go through its own mouse
// area, so the first click counts even while a name field has the focus.
Item {
    id: button
    property string iconSource
    property string hoverSource: "qrc:/res/selector/hovered-icon.png"
    readonly property bool hovered: area.containsMouse
    signal clicked()
    width: 30
    height: 30

    Image {
        anchors.centerIn: parent
        source: button.iconSource
    }
    Image {
        anchors.fill: parent
        source: button.hoverSource
        visible: area.containsMouse
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
