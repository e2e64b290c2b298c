import QtQuick 2.12

// The one text style of the program: the interface font at the shell's size,
// the shell's line height for that size, white; inverted it is
// background-coloured on white.
Text {
    id: root
    property bool allCaps: false
    property bool inverted: false
    property bool bold: false
    color: inverted ? applicationBackground : basicElementColor
    font.family: bold ? customFontBold.name : customFontNormal.name
    font.bold: bold
    font.pixelSize: basicFontPixelSize
    font.capitalization: allCaps ? Font.AllUppercase : Font.MixedCase
    lineHeightMode: Text.FixedHeight
    lineHeight: basicLineHeight
    leftPadding: inverted ? 2 : 0
    rightPadding: inverted ? 6 : 0
    Rectangle {
        visible: root.inverted
        anchors.fill: parent
        z: -1
        color: basicElementColor
    }
}
