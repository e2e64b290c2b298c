import QtQuick 2.12

// The other vendor's headphone mode: its logo between the brackets.
Item {
    anchors.fill: parent
    MainGrid { id: grid }
    Image { x: grid.column3_left; y: 0; source: "qrc:/res/upper-bracket.png" }
    Image {
        objectName: "dtsLogo"
        x: grid.column3_left + (240 - width) / 2
        y: 60
        source: "qrc:/res/dts-logo.png"
    }
    BasicText {
        x: grid.column3_left
        y: 130
        width: 240
        horizontalAlignment: Text.AlignHCenter
        text: "DTS Headphone:X v2.0"
        opacity: 0.7
    }
    Image { x: grid.column3_left; y: 170; source: "qrc:/res/lower-bracket.png" }
}
