import QtQuick 2.12
import QtQuick.Controls 2.12

// A menu entry: filled white when selected (and then not active).
BreathingButton {
    id: button
    property int buttonIndex: 0
    property string buttonImage: ""
    property bool selected: false
    property bool narrow: false
    property int imageRightMargin: 8
    property color invTextColor: invertedTextColor
    property int elideMode: Text.ElideRight
    property bool buttonVisible: true
    property string tipContent: ""
    property bool toolTipVisible: false

    visible: buttonVisible
    width: narrow ? 64 : 160
    height: 30
    borderWidth: 2
    isActive: !selected && enabled
    backgroundColor: selected ? basicElementColor : "transparent"

    contentItem: Item {
        BasicText {
            id: label
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.right: picture.visible ? picture.left : parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            color: button.selected ? button.invTextColor : basicElementColor
            opacity: button.textOpacity
            horizontalAlignment: button.narrow ? Text.AlignHCenter : Text.AlignLeft
            elide: button.elideMode
        }
        Image {
            id: picture
            visible: button.buttonImage !== ""
            source: button.buttonImage
            anchors.right: parent.right
            anchors.rightMargin: button.imageRightMargin
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    ToolTip.visible: (toolTipVisible || label.truncated) && hovered
    ToolTip.text: tipContent !== "" ? tipContent : text
    ToolTip.delay: 500
}
