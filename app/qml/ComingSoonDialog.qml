import QtQuick 2.12

// A feature that this version does not have yet; a click anywhere closes it.
Item {
    id: dialog
    objectName: "comingSoonDialog"
    property string makerAddress: "www.velmora.example"
    property string featureLink: "https://www.velmora.example/support"
    anchors.fill: parent
    MouseArea {
        anchors.fill: parent
        onClicked: dialog.visible = false
    }
    Rectangle {
        width: 712
        height: 255
        x: (dialog.width - width) / 2
        y: (dialog.height - height) / 2 + 32
        color: dialogBackgroundColor
        border.color: basicElementColor
        Image {
            x: 48
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/res/under-construction.png"
        }
        Column {
            x: 160
            anchors.verticalCenter: parent.verticalCenter
            spacing: 16
            BasicText { text: qsTr("COMING SOON..."); bold: true; inverted: true }
            BasicText {
                textFormat: Text.StyledText
                linkColor: accentColor
                text: qsTr("CHECK OUT %1").arg("<a href=\"" + dialog.featureLink + "\">" + dialog.makerAddress + "</a>")
                onLinkActivated: Qt.openUrlExternally(link)
                onLinkHovered: link !== "" ? cursorShapeController.setPointingHandCursor()
                                           : cursorShapeController.setAppDefaultCursor()
            }
        }
    }
}
