import QtQuick 2.12

// The window's six-column layout, given in the coordinates of this grid's
// parent wherever that parent sits in the window.
Item {
    id: grid
    property int columnWidth: 160
    property int columnSpacing: 24
    property int leftIndent: 48
    property int rightIndent: 48
    property var mainWindowId: null
    property bool debugMode: false
    property color debugColor: "#888888"
    property real debugOpacity: 0.5
    property real main_left: 0

    anchors.fill: parent

    function columnLeft(n) { return main_left + leftIndent + (n - 1) * (columnWidth + columnSpacing) }
    function columnRight(n) { return columnLeft(n) + columnWidth }

    readonly property real column1_left: columnLeft(1)
    readonly property real column2_left: columnLeft(2)
    readonly property real column3_left: columnLeft(3)
    readonly property real column4_left: columnLeft(4)
    readonly property real column5_left: columnLeft(5)
    readonly property real column6_left: columnLeft(6)
    readonly property real column1_right: columnRight(1)
    readonly property real column2_right: columnRight(2)
    readonly property real column3_right: columnRight(3)
    readonly property real column4_right: columnRight(4)
    readonly property real column5_right: columnRight(5)
    readonly property real column6_right: columnRight(6)
    readonly property real column1_rightMargin: width - column1_right
    readonly property real column2_rightMargin: width - column2_right
    readonly property real column3_rightMargin: width - column3_right
    readonly property real column4_rightMargin: width - column4_right
    readonly property real column5_rightMargin: width - column5_right
    readonly property real column6_rightMargin: width - column6_right

    function contentRoot() {
        if (mainWindowId && mainWindowId.contentItem)
            return mainWindowId.contentItem
        var p = grid.parent
        while (p && p.parent)
            p = p.parent
        return p
    }

    function relayout() {
        var root = contentRoot()
        if (!root || !grid.parent)
            return
        main_left = -grid.parent.mapToItem(root, 0, 0).x
    }

    Component.onCompleted: relayout()

    Repeater {
        model: grid.debugMode ? 6 : 0
        delegate: Item {
            x: grid.columnLeft(index + 1)
            width: grid.columnWidth
            height: grid.height
            opacity: grid.debugOpacity
            BoundRectangle { bcolor: grid.debugColor }
        }
    }
}
