import QtQuick 2.12
import Sorella 1.0

// Where the headset's game/chat mix stands; the Evrin's dial runs the other way.
Item {
    id: root
    property int verticalSpacing: 0
    property int balanceIndicatorWidth: 29
    readonly property bool inverted: deviceModelProperty.devModel === DevModel.ModelVelmoraEvrin
    property string leftLabelText: inverted ? qsTr("GAME") : qsTr("CHAT")
    property string rightLabelText: inverted ? qsTr("CHAT") : qsTr("GAME")
    readonly property int range: gameChatBalanceProperty.gcDevMaxValue - gameChatBalanceProperty.gcDevMinValue
    readonly property int shownValue: {
        var v = Math.max(0, Math.min(range, gameChatBalanceProperty.gcLevel - gameChatBalanceProperty.gcDevMinValue))
        return inverted ? range - v : v
    }
    width: 160
    height: 25

    BasicText {
        anchors.left: parent.left
        anchors.leftMargin: 6
        anchors.bottom: line.top
        anchors.bottomMargin: 6 + root.verticalSpacing
        text: root.leftLabelText
    }
    BasicText {
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.bottom: line.top
        anchors.bottomMargin: 6 + root.verticalSpacing
        text: root.rightLabelText
    }
    Repeater {
        model: 5
        Rectangle {
            x: Math.round(index * (root.width - 1) / 4)
            anchors.bottom: line.bottom
            width: 1
            height: 5
            color: basicElementColor
            opacity: 0.7
        }
    }
    Rectangle {
        id: line
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: basicElementColor
        opacity: dimmed
    }
    Rectangle {
        objectName: "balanceIndicator"
        anchors.bottom: parent.bottom
        x: root.range > 0 ? root.shownValue * (root.width - root.balanceIndicatorWidth) / root.range : 0
        width: root.balanceIndicatorWidth
        height: 2
        color: accentColor
    }
}
