import QtQuick 2.12
import QtQuick.Controls 2.12

// One row of a preset selector's list: an optional picture, the name with its
// modified mark, and for a row that may go a trash button with a confirmation.
ItemDelegate {
    id: row
    property Component previewItemContent: null
    property bool itemIsNotLast: true
    property bool deleteDialogVisible: false
    readonly property int rowIndex: index
    property bool rowReadOnly: model.readOnly === true
    property bool rowModified: model.modified === true
    property bool showModifiedMark: true
    property color textColor: basicElementColor
    property color highlightColor: accentColor
    readonly property bool trashVisible: highlighted && !rowReadOnly && itemIsNotLast && !deleteDialogVisible

    function removeItem(index) {}

    height: 24
    padding: 0
    onActiveFocusChanged: if (!activeFocus) deleteDialogVisible = false
    onHighlightedChanged: if (!highlighted) deleteDialogVisible = false

    background: Rectangle {
        color: row.highlighted ? Qt.rgba(row.highlightColor.r, row.highlightColor.g, row.highlightColor.b, 0.35)
                               : "transparent"
    }
    contentItem: Item {
        Loader {
            id: preview
            x: 8
            width: item ? item.width : 0
            height: parent.height
            sourceComponent: row.previewItemContent
            visible: !row.deleteDialogVisible
        }
        BasicText {
            objectName: "rowText"
            x: preview.width + 12
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - x - 34
            elide: Text.ElideMiddle
            color: row.textColor
            font.pixelSize: 13
            text: model.name + (row.showModifiedMark && row.rowModified ? " *" : "")
        }
        Image {
            objectName: "trashButton"
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/res/selector/ic-trash-inverted.png"
            visible: row.trashVisible
            MouseArea {
                anchors.fill: parent
                onClicked: row.deleteDialogVisible = true
            }
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            visible: row.deleteDialogVisible
            Repeater {
                model: [{ text: qsTr("YES, DELETE"), width: 80, confirm: true },
                        { text: qsTr("CANCEL"), width: 50, confirm: false }]
                Rectangle {
                    objectName: modelData.confirm ? "confirmDelete" : "cancelDelete"
                    width: modelData.width
                    height: 22
                    color: modelData.confirm ? row.highlightColor : "transparent"
                    border.color: row.textColor
                    border.width: modelData.confirm ? 0 : 1
                    opacity: area.containsMouse ? 1 : 0.7
                    onVisibleChanged: if (!visible && modelData.confirm) row.deleteDialogVisible = false
                    BasicText {
                        anchors.centerIn: parent
                        color: row.textColor
                        text: modelData.text
                    }
                    MouseArea {
                        id: area
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: {
                            row.deleteDialogVisible = false
                            if (modelData.confirm)
                                row.removeItem(row.rowIndex)
                        }
                    }
                }
            }
        }
    }
}
