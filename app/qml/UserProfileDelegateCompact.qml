import QtQuick 2.12
import QtQuick.Controls 2.12

// One row of a compact selector's list: the name and, for a preset, its mark.
ItemDelegate {
    id: row
    property bool showModifiedMark: true
    property color textColor: basicElementColor
    property color highlightColor: accentColor
    height: 24
    padding: 0
    background: Rectangle {
        color: row.highlighted ? Qt.rgba(row.highlightColor.r, row.highlightColor.g, row.highlightColor.b, 0.35)
                               : "transparent"
    }
    contentItem: BasicText {
        leftPadding: 8
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideMiddle
        color: row.textColor
        font.pixelSize: 12
        text: model.name + (row.showModifiedMark && model.modified === true ? " *" : "")
    }
}
