import QtQuick 2.12

// A modal notice: a 712 x 255 box 32 px below the window's centre with a
// picture, a header, a description and up to two buttons.
Item {
    id: notice
    property string header: ""
    property string description: ""
    property string picture: "qrc:/res/warning.png"
    property string firstButton: ""
    property string secondButton: ""
    property bool accentFrame: true
    signal firstClicked()
    signal secondClicked()
    anchors.fill: parent

    MouseArea { anchors.fill: parent; hoverEnabled: true }

    Rectangle {
        id: box
        width: 712
        height: 255
        x: (notice.width - width) / 2
        y: (notice.height - height) / 2 + 32
        color: dialogBackgroundColor
        border.color: notice.accentFrame ? accentColor : basicElementColor

        Image {
            id: pic
            source: notice.picture
            x: 48
            anchors.verticalCenter: parent.verticalCenter
        }
        Column {
            x: 160
            y: 48
            width: box.width - 160 - 48
            spacing: 16
            BasicText {
                objectName: "noticeHeader"
                text: notice.header
                bold: true
                inverted: true
                width: Math.min(implicitWidth, parent.width)
                wrapMode: Text.WordWrap
            }
            BasicText {
                objectName: "noticeDescription"
                text: notice.description
                width: parent.width
                wrapMode: Text.WordWrap
                opacity: 0.9
            }
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 48
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 32
            spacing: 24
            MenuButton {
                objectName: "noticeSecondButton"
                visible: notice.secondButton !== ""
                text: notice.secondButton
                onClicked: notice.secondClicked()
            }
            MenuButton {
                objectName: "noticeFirstButton"
                visible: notice.firstButton !== ""
                text: notice.firstButton
                onClicked: notice.firstClicked()
            }
        }
    }
}
