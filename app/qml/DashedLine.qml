import QtQuick 2.12

// A dashed line from (startX, startY) to (endX, endY), with a solid lead-in
// when drawn as a horizontal or vertical rule.
Item {
    id: root
    property real startX: 0
    property real startY: 0
    property real endX: width
    property real endY: height
    property real dashLength: 4
    property real dashSpace: 4
    property real lineWidth: 0.7
    property color drawColor: accentColor
    property bool horizontal: false
    property bool vertical: false
    property bool leadInVisible: horizontal || vertical

    anchors.fill: parent

    function repaint() { canvas.requestPaint() }

    // The lead-in rectangle {x, y, w, h}, or null.
    function leadIn() {
        if (!leadInVisible)
            return null
        if (horizontal)
            return { x: startX, y: startY - 1, w: 11, h: 2 }
        if (vertical)
            return { x: startX - 1, y: startY, w: 2, h: endY <= 17 ? endY - 5 : 11 }
        return null
    }

    // The dashes as [x1, y1, x2, y2] lists.
    function dashes() {
        var sx = startX, sy = startY
        if (leadInVisible && horizontal)
            sx += 5
        else if (leadInVisible && vertical)
            sy += 5
        var dx = endX - sx, dy = endY - sy
        var length = Math.sqrt(dx * dx + dy * dy)
        var period = dashLength + dashSpace
        if (period <= 0)
            period = 16
        var n = Math.max(1, Math.floor(length / period))
        var share = period > 0 && dashLength + dashSpace > 0 ? dashLength / (dashLength + dashSpace) : 0.5
        var out = []
        for (var i = 0; i < n; ++i) {
            var a = i / n, b = (i + share) / n
            out.push([sx + dx * a, sy + dy * a, sx + dx * b, sy + dy * b])
        }
        return out
    }

    onStartXChanged: repaint()
    onStartYChanged: repaint()
    onEndXChanged: repaint()
    onEndYChanged: repaint()
    onDrawColorChanged: repaint()

    Canvas {
        id: canvas
        anchors.fill: parent
        // A canvas asked to paint while hidden or still without a size draws
        // nothing, and nothing asks again when it shows.
        onVisibleChanged: if (visible) requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.strokeStyle = root.drawColor
            ctx.fillStyle = root.drawColor
            ctx.lineWidth = root.lineWidth
            var l = root.leadIn()
            if (l)
                ctx.fillRect(l.x, l.y, l.w, l.h)
            var d = root.dashes()
            ctx.beginPath()
            for (var i = 0; i < d.length; ++i) {
                ctx.moveTo(d[i][0], d[i][1])
                ctx.lineTo(d[i][2], d[i][3])
            }
            ctx.stroke()
        }
    }
}
