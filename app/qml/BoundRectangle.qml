import QtQuick 2.12

// A transparent frame over its parent, for layout checks.
Rectangle {
    property color bcolor: "#ff0000"
    anchors.fill: parent
    color: "transparent"
    border.width: 1
    border.color: bcolor
}
