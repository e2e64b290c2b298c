import QtQuick 2.12
import QtTest 1.2
import "../../qml/shell.js" as Shell

// The shell's placement rules and per-model tables, case by case.
TestCase {
    name: "ShellTables"

    function test_switching_keeps_the_bottom_right_corner() {
        var f = Shell.fullFromCompact(1000, 300)
        compare([f.x, f.y], [1000 - 736, 301])
        var c = Shell.compactFromFull(f.x, f.y)
        compare([c.x, c.y], [1000, 300])
    }

    function test_tray_placement_data() {
        return [
            { tag: "icon at the left: bottom-left", icon: Qt.rect(100, 1050, 24, 24), w: 1920, h: 1080,
              x: 50, y: 1080 - 248 - 50, corner: "bottom-left" },
            { tag: "icon right, taskbar at the top: top-right", icon: Qt.rect(1850, 0, 24, 24), w: 1920, h: 1080,
              x: 1920 - 180 - 50, y: 50, corner: "top-right" },
            { tag: "icon right, taskbar at the bottom: bottom-right", icon: Qt.rect(1850, 1050, 24, 24), w: 1920,
              h: 1080, x: 1920 - 180 - 50, y: 1080 - 248 - 50, corner: "bottom-right" },
            { tag: "icon just past the middle", icon: Qt.rect(950, 1050, 24, 24), w: 1920, h: 1080,
              x: 1920 - 180 - 50, y: 1080 - 248 - 50, corner: "bottom-right" }
        ]
    }
    function test_tray_placement(data) {
        var p = Shell.trayPosition(data.icon, data.w, data.h, 180, 248)
        compare(p.corner, data.corner)
        compare([p.x, p.y], [data.x, data.y])
    }

    function test_layout_restore_data() {
        var two = [{ x: 0, y: 0, width: 1920, height: 1080 }, { x: 1920, y: 0, width: 1280, height: 1024 }]
        var left = [{ x: 0, y: 0, width: 1920, height: 1080 }, { x: -1280, y: 0, width: 1280, height: 1024 }]
        var stacked = [{ x: 0, y: 0, width: 1920, height: 1080 }, { x: 0, y: 1080, width: 1920, height: 1080 }]
        return [
            // Nothing stored yet: the service answers -1, -1.
            { tag: "first launch", screens: two, stored: Qt.point(-1, -1), x: 372, y: 190 },
            { tag: "first launch on a small screen", screens: [{ x: 0, y: 0, width: 1024, height: 600 }],
              stored: Qt.point(-1, -1), x: 0, y: 0 },
            // A start, its windows not shown yet: the place stored last time.
            { tag: "on the primary screen", screens: two, stored: Qt.point(300, 200), x: 300, y: 200 },
            { tag: "at the primary screen's origin", screens: two, stored: Qt.point(0, 0), x: 0, y: 0 },
            { tag: "on the second screen", screens: two, stored: Qt.point(2000, 100), x: 2000, y: 100 },
            { tag: "below the second screen", screens: two, stored: Qt.point(2000, 1050), x: 372, y: 190 },
            { tag: "on no screen", screens: two, stored: Qt.point(5000, 100), x: 372, y: 190 },
            { tag: "a screen left of the primary", screens: left, stored: Qt.point(-1000, 100), x: -1000, y: 100 },
            { tag: "a screen below the primary", screens: stacked, stored: Qt.point(100, 1500), x: 100, y: 1500 },
            { tag: "centred on a small screen, not raised to 0", screens: [{ x: 0, y: 0, width: 1024, height: 600 }],
              stored: Qt.point(5000, 0), x: -76, y: -50 }
        ]
    }
    function test_layout_restore(data) {
        var p = Shell.restorePosition(data.stored, data.screens)
        compare([p.x, p.y], [data.x, data.y])
    }

    // The shared corner puts the full window 736 px left of the compact one:
    // from anywhere a compact window can be, the switched window stays on
    // its screen's usable part.
    function test_switched_window_stays_on_its_screen_data() {
        return [{ tag: "primary screen", area: Qt.rect(0, 0, 1920, 1080) },
                { tag: "a screen right of the primary", area: Qt.rect(1920, 0, 1280, 1024) },
                { tag: "a panel at the top", area: Qt.rect(0, 28, 1920, 1052) }]
    }
    function test_switched_window_stays_on_its_screen(data) {
        var a = data.area
        var inside = function (p, size) {
            return p.x >= a.x && p.y >= a.y && p.x + size.width <= a.x + a.width && p.y + size.height <= a.y + a.height
        }
        for (var dx = 0; dx < 736; ++dx) {
            for (var y = a.y; y <= a.y + a.height - Shell.compactSize.height; y += 97) {
                var f = Shell.clampToArea(Shell.fullFromCompact(a.x + dx, y), Shell.fullSize, a)
                verify(inside(f, Shell.fullSize), "compact at " + (a.x + dx) + ", " + y + " -> full at " + f.x + ", " + f.y)
            }
        }
        // Where the corner rule already fits, it holds unchanged.
        var far = Shell.clampToArea(Shell.fullFromCompact(a.x + 800, a.y + 200), Shell.fullSize, a)
        compare([far.x, far.y], [a.x + 800 - 736, a.y + 201])
        // And back: a full window at the right edge gives a compact one inside too.
        var c = Shell.clampToArea(Shell.compactFromFull(a.x + a.width - 1176, a.y + 10), Shell.compactSize, a)
        verify(inside(c, Shell.compactSize))
    }

    function test_tray_content_per_model_data() {
        return [
            { tag: "Arvo", model: 0, down: false, height: 149, battery: false, gameChat: false, bt: false, anc: false, recenter: false },
            { tag: "Belk", model: 1, down: false, height: 179, battery: false, gameChat: true, bt: false, anc: false, recenter: false },
            { tag: "Cindra", model: 2, down: false, height: 208, battery: true, gameChat: true, bt: false, anc: false, recenter: false },
            { tag: "Dask", model: 3, down: false, height: 248, battery: true, gameChat: true, bt: true, anc: true, recenter: false },
            { tag: "Evrin", model: 4, down: false, height: 219, battery: false, gameChat: true, bt: false, anc: true, recenter: true },
            { tag: "Dask, link down", model: 3, down: true, height: 208, battery: false, gameChat: false, bt: false, anc: false, recenter: false },
            { tag: "Cindra, link down", model: 2, down: true, height: 208, battery: false, gameChat: false, bt: false, anc: false, recenter: false }
        ]
    }
    function test_tray_content_per_model(data) {
        var l = Shell.trayLayout(data.model, data.down)
        compare(l.height, data.height)
        compare(l.noConnection, data.down)
        compare([l.battery, l.gameChat, l.bluetooth, l.anc, l.recenter],
                [data.battery, data.gameChat, data.bt, data.anc, data.recenter])
    }

    function test_full_window_status_per_model_data() {
        return [
            { tag: "Arvo", model: 0, gameChat: false, column: 3, battery: false, usb: true, tracker: false, bt: false, anc: false },
            { tag: "Belk", model: 1, gameChat: true, column: 4, battery: false, usb: true, tracker: false, bt: false, anc: false },
            { tag: "Cindra", model: 2, gameChat: true, column: 4, battery: true, usb: false, tracker: false, bt: false, anc: false },
            { tag: "Dask", model: 3, gameChat: true, column: 4, battery: true, usb: false, tracker: false, bt: true, anc: true },
            { tag: "Evrin", model: 4, gameChat: true, column: 4, battery: false, usb: false, tracker: true, bt: false, anc: true }
        ]
    }
    function test_full_window_status_per_model(data) {
        var s = Shell.fullStatus(data.model)
        compare([s.gameChat, s.spatialColumn, s.battery, s.wireless24, s.usb, s.headTracker, s.bluetooth, s.anc],
                [data.gameChat, data.column, data.battery, data.battery, data.usb, data.tracker, data.bt, data.anc])
        var c = Shell.compactStatus(data.model)
        compare([c.spatial, c.headTracker, c.usb, c.lighting], [data.model !== 4, data.tracker, data.model === 1, data.model !== 0])
    }

    function test_help_topics_per_model_data() {
        return [
            { tag: "Arvo", model: 0, texts: ["A", "B", "D1", "E1", "F1", "G"] },
            { tag: "Belk", model: 1, texts: ["A", "B", "C1", "D2", "E2", "F2", "G"] },
            { tag: "Cindra", model: 2, texts: ["A", "B", "C1", "D2", "E3", "F2", "G"] },
            { tag: "Dask", model: 3, texts: ["A", "B", "C2", "D2", "E3", "F2", "G"] },
            { tag: "Evrin", model: 4, texts: ["A", "B", "C3", "D3", "E4", "F2", "G"] }
        ]
    }
    function test_help_topics_per_model(data) {
        compare(Shell.helpTopics(data.model).map(function (r) { return r[1] }), data.texts)
    }

    function test_surround_buttons_and_index() {
        compare(Shell.surroundButtons(0), ["Ambivel", "OFF"])
        compare(Shell.surroundButtons(4), ["Orbivel", "DTS", "OFF"])
        compare(Shell.surroundButtons(2), ["Ambivel", "DTS", "OFF"])
        compare(Shell.surroundIndex(false, 2), 2)
        compare(Shell.surroundIndex(true, 1), 1)
        compare(Shell.surroundIndex(true, 2), 0)
    }

    function test_debug_model_step() {
        compare(Shell.nextDebugModel(4, true), 5, "the main windows step to disconnected")
        compare(Shell.nextDebugModel(4, false), 0, "the tray skips it")
        compare(Shell.nextDebugModel(5, true), 0)
        compare(Shell.nextDebugModel(5, false), 0)
    }

    function test_sizes() {
        compare(Shell.snapHead(12.4, 10, 20), 10)
        compare(Shell.snapHead(13, 10, 20), 15)
        compare(Shell.snapHead(19, 10, 20), 20)
        compare(Shell.snapHead(6.2, 4, 8), 6)
        compare(Shell.feetLabel(5.5), "5'6\"")
        compare(Shell.feetLabel(5.99), "6'0\"")
        compare(Shell.twoDigits(7), "07")
        compare(Shell.twoDigits(-7), "-7")
    }
}
