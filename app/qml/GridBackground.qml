import QtQuick 2.12

// The windows' grid pattern: "qrc:/res/grid-tile.png" tiled over the whole
// item, drawn as its lines only. Tiling the whole picture made the software
// renderer blend every pixel of the window on every frame, though the tile is
// transparent but for its top row and left column; the lines touch a tenth of
// the pixels. Each line is that row or column tiled along the item the way the
// whole picture tiles (centred: the middle tile sits at half the remaining
// size, rounded down), so every pixel comes out the same, the crossings
// included (they belong to the columns).
Item {
    id: root
    readonly property int pitch: 24
    readonly property int firstColumn: phase(width)
    readonly property int firstRow: phase(height)

    // Where the first line falls along a side of `size` pixels.
    function phase(size) {
        var offset = Math.floor((size - pitch) / 2) % pitch
        return offset < 0 ? offset + pitch : offset
    }

    Repeater {
        objectName: "gridRows"
        model: Math.max(0, Math.ceil((root.height - root.firstRow) / root.pitch))
        Image {
            y: root.firstRow + index * root.pitch
            width: root.width
            height: 1
            source: "qrc:/res/grid-row.png"
            fillMode: Image.Tile
        }
    }
    Repeater {
        objectName: "gridColumns"
        model: Math.max(0, Math.ceil((root.width - root.firstColumn) / root.pitch))
        Image {
            x: root.firstColumn + index * root.pitch
            width: 1
            height: root.height
            source: "qrc:/res/grid-column.png"
            fillMode: Image.Tile
        }
    }
}
