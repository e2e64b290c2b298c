import QtQuick 2.12
import QtTest 1.2
import "../../qml"

// The windows' grid drawn as lines must look exactly like the tiled grid
// picture it replaces, at the windows' sizes and at sizes where the centred
// tiling starts the lines elsewhere.
Item {
    id: top
    width: 1200
    height: 720

    Rectangle {
        id: frame
        color: "#13131B"
        Image {
            id: tiled
            anchors.fill: parent
            source: "qrc:/res/grid-tile.png"
            fillMode: Image.Tile
            opacity: 0.6
        }
        GridBackground {
            id: lines
            anchors.fill: parent
            opacity: 0.6
        }
    }

    TestCase {
        name: "GridBackground"
        when: windowShown

        function firstDifference(a, b, w, h) {
            for (var y = 0; y < h; ++y)
                for (var x = 0; x < w; ++x)
                    if (a.pixel(x, y) !== b.pixel(x, y))
                        return "(" + x + ", " + y + "): picture " + a.pixel(x, y) + ", lines " + b.pixel(x, y)
            return "none"
        }

        function test_lines_match_the_tiled_picture_data() {
            return [
                { tag: "full window", w: 1176, h: 700 },
                { tag: "compact window", w: 440, h: 701 },
                { tag: "odd sizes", w: 97, h: 51 },
                { tag: "narrower than a tile", w: 20, h: 30 },
                { tag: "whole tiles", w: 48, h: 72 },
            ]
        }
        function test_lines_match_the_tiled_picture(data) {
            frame.width = data.w
            frame.height = data.h
            tiled.visible = true
            lines.visible = false
            var picture = grabImage(frame)
            tiled.visible = false
            lines.visible = true
            var drawn = grabImage(frame)
            compare(drawn.width, data.w)
            compare(drawn.height, data.h)
            verify(drawn.equals(picture), "first difference at " + firstDifference(picture, drawn, data.w, data.h))
            // Both show a grid, not just the bare frame.
            lines.visible = false
            verify(!drawn.equals(grabImage(frame)), "no grid drawn")
        }
    }
}
