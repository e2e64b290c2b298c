import QtQuick 2.12

// A small bar picture of a preset's ten values: a row's (in a list) or the
// current preset's.
Canvas {
    id: picture
    property var model: null
    property int from: model ? model.sliderMinValue : -12
    property int to: model ? model.sliderMaxValue : 12
    property bool usedInListView: true
    property int rowIndex: typeof index !== "undefined" ? index : 0
    property int lnWidth: 1
    readonly property color lineColor: basicElementColor
    readonly property color fillColor: applicationBackground

    function askRedraw() { requestPaint() }

    width: 40
    height: 22
    onPaint: {
        var ctx = getContext("2d")
        ctx.fillStyle = fillColor
        ctx.fillRect(0, 0, width, height)
        if (!model)
            return
        var values = usedInListView ? model.sliderValues(rowIndex) : model.currentValues()
        var n = values.length
        if (n < 2)
            return
        var top = 4, bottom = height - 4
        var h = bottom - top
        var dx = Math.round((width - n) / (n - 1)) + 1
        ctx.strokeStyle = lineColor
        ctx.lineWidth = lnWidth
        ctx.beginPath()
        ctx.moveTo(0, bottom + 0.5)
        ctx.lineTo(dx * (n - 1) + 1, bottom + 0.5)
        for (var i = 0; i < n; ++i) {
            var v = Math.min(Math.max(values[i], from), to)
            var x = dx * i + 0.5
            ctx.moveTo(x, bottom)
            ctx.lineTo(x, bottom - (v - from) * h / (to - from))
        }
        ctx.stroke()
    }
    Connections {
        target: picture.model
        function onValuesChanged() { if (!picture.usedInListView) picture.requestPaint() }
        function onCurrentItemIndexChanged() { picture.requestPaint() }
        function onCountChanged() { picture.requestPaint() }
        ignoreUnknownSignals: true
    }
}
