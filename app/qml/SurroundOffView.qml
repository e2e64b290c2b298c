import QtQuick 2.12

// Stereo: the engine is off.
Item {
    anchors.fill: parent
    MainGrid { id: grid }
    Image { x: grid.column3_left; y: 0; source: "qrc:/res/upper-bracket.png" }
    BasicText {
        objectName: "offText"
        x: grid.column3_left + 12
        y: 30
        width: 341
        lineHeight: 14
        wrapMode: Text.WordWrap
        text: qsTr("THE HEADPHONES ARE IN\nSTEREO MODE.\n\nSELECT %1 \nTO EXPERIENCE FULL\nIMMERSIVE AUDIO WITH OUR\nNEW 3D AUDIO\nVIRTUALIZATION TECHNOLOGY").arg(modeName)
    }
    Image { x: grid.column3_left; y: 200; source: "qrc:/res/lower-bracket.png" }
}
