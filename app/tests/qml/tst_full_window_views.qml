import QtQuick 2.12
import QtQuick.Window 2.12
import QtTest 1.2
import Sorella 1.0
import BluetoothState 1.0

// What a person sees of the full window, read from its pixels and its items'
// places: the frame, the header's line after a late headset, the help's
// links, the speakers' tips, the reconnect still, the paired name and the
// channel-ID close mark.
Item {
    id: top
    width: 200
    height: 100
    property var shell: null

    TestCase {
        name: "FullWindowViews"
        when: windowShown

        function makeShell() {
            var c = Qt.createComponent("qrc:/qml/main.qml")
            compare(c.status, Component.Ready, c.errorString())
            var s = c.createObject(null, { quitProgram: function () {} })
            verify(s !== null)
            tryVerify(function () { return s.isTimerDone }, 10000)
            return s
        }
        // A header scene set up during the windows' last synchronization has
        // posted the rest of its set-up here; destroyed before that has run,
        // Qt 3D runs it against a renderer already gone. Hidden, the windows
        // synchronize no more, and what they posted is handled before the
        // shell goes, as the program does when it ends.
        function dropShell(s) {
            s.fullWindow.hide()
            s.compactWindow.hide()
            wait(50)
            s.destroy()
        }
        function initTestCase() {
            deviceModelProperty.wirelessDisconnected = false
            deviceModelProperty.devModel = DevModel.ModelVelmoraEvrin
            shell = makeShell()
        }
        function cleanupTestCase() {
            dropShell(shell)
        }
        function init() {
            shell.setReconnecting(false)
            deviceModelProperty.wirelessDisconnected = false
            deviceModelProperty.devModel = DevModel.ModelVelmoraEvrin
            showFull(shell)
        }

        function showFull(s) {
            if (s.currentWindow !== s.fullWindow)
                s.switchWindow()
            s.fullWindow.showWindow()
            waitForRendering(s.fullWindow.contentItem, 5000)
        }
        function full(name) { return findChild(shell.fullWindow.contentItem, name) }

        function isAccent(c) { return c.r > 0.8 && c.g < 0.35 && c.b > 0.2 && c.b < 0.55 }
        // The thin dashes are drawn smoothed over the dark background: a
        // reddish pixel, not the full accent.
        function isReddish(c) { return c.r > 0.2 && c.r > 2 * c.g && c.r > 1.5 * c.b }
        // The header line's pixels in the rows it spans, between two columns.
        function headerLinePixels(image) {
            var n = 0
            for (var y = 54; y <= 58; ++y)
                for (var x = 100; x < 1100; ++x)
                    if (isReddish(image.pixel(x, y)))
                        n += 1
            return n
        }

        // ---- the frame ----

        function test_the_window_frame_is_one_pixel_of_its_colour() {
            var image = grabImage(shell.fullWindow.contentItem)
            var want = Qt.rgba(0x25 / 255, 0x25 / 255, 0x2d / 255, 1)
            var points = [[0, 350], [1175, 350], [600, 699], [0, 699], [1175, 0]]
            for (var i = 0; i < points.length; ++i) {
                var c = image.pixel(points[i][0], points[i][1])
                verify(Qt.colorEqual(c, want), "frame at " + points[i] + " is " + c)
            }
            verify(!Qt.colorEqual(image.pixel(1, 350), want), "the frame is one pixel wide")
        }

        // ---- the header's dashed line ----

        // A window that starts without its content (no headset, a lost link)
        // draws the header's accent line once the content shows.
        function test_the_header_line_shows_after_a_late_headset_data() {
            return [
                { tag: "no headset", model: DevModel.ModelVelmoraDisconnected, wireless: false },
                { tag: "link down", model: DevModel.ModelVelmoraDask, wireless: true },
            ]
        }
        function test_the_header_line_shows_after_a_late_headset(data) {
            deviceModelProperty.devModel = data.model
            deviceModelProperty.wirelessDisconnected = data.wireless
            var late = makeShell()
            showFull(late)
            verify(!findChild(late.fullWindow.contentItem, "fullContent").visible)
            deviceModelProperty.wirelessDisconnected = false
            deviceModelProperty.devModel = DevModel.ModelVelmoraEvrin
            tryVerify(function () { return findChild(late.fullWindow.contentItem, "fullContent").visible }, 5000)
            // As many as the window that had its headset from the start draws.
            var want = headerLinePixels(grabImage(shell.fullWindow.contentItem))
            verify(want > 300, "the reference line: " + want)
            var seen = 0
            tryVerify(function () {
                seen = headerLinePixels(grabImage(late.fullWindow.contentItem))
                return seen >= want * 0.9
            }, 5000, "accent dashes on the header line")
            dropShell(late)
        }

        // ---- the header's headset ----

        // The headset is drawn right of the fourth column, where the sections
        // keep their controls and texts (the microphone sliders, the help text).
        function test_the_header_headset_stays_right_of_the_fourth_column() {
            var header = shell.fullWindow.headerScene
            tryVerify(function () { return header.item !== null }, 10000)
            var p = header.mapToItem(null, 0, 0)
            var q = header.mapToItem(null, header.width, header.height)
            verify(p.x >= 48 + 4 * 160 + 3 * 24, "the header starts at " + p.x)
            verify(q.x <= shell.fullWindow.width && q.y <= shell.fullWindow.height, "the header ends at " + q.x + "," + q.y)
        }

        // ---- help ----

        function test_the_open_source_links_are_in_the_accent_colour_and_complete() {
            shell.fullWindow.showHelpView()
            var view = null
            tryVerify(function () { view = full("helpView"); return view !== null }, 5000)
            shell.helpTopicIndex = view.topics.length - 1
            var text = findChild(view, "helpText")
            tryVerify(function () { return text.text.indexOf("<a href") >= 0 }, 5000)
            var names = ["Qt", "libpulse", "OpenSSL", "SQLite", "libssh2", "FFTW", "tinyxml2", "Eigen", "DejaVu"]
            for (var i = 0; i < names.length; ++i)
                verify(text.text.indexOf(">" + names[i]) >= 0, names[i] + " is listed")
            waitForRendering(text, 5000)
            var image = grabImage(text)
            var blue = 0, accent = 0
            for (var y = 0; y < image.height; ++y)
                for (var x = 0; x < image.width; ++x) {
                    var c = image.pixel(x, y)
                    if (c.b > 0.7 && c.r < 0.3 && c.g < 0.3)
                        blue += 1
                    else if (isAccent(c))
                        accent += 1
                }
            compare(blue, 0, "blue link pixels")
            verify(accent > 100, "accent link pixels: " + accent)
            shell.helpTopicIndex = 0
        }

        // ---- the speakers' tips ----

        function test_every_speaker_tip_stays_inside_the_window() {
            shell.fullWindow.showHideChanIDPrw(true, 3)
            var preview = shell.fullWindow.chanIdPreview
            preview.stopDemonstration()
            var w = shell.fullWindow
            for (var i = 0; i < 7; ++i) {
                var speaker = preview.button(i)
                mouseMove(speaker, speaker.width / 2, speaker.height / 2)
                var tip = findChild(speaker, "speakerTip")
                tryVerify(function () { return tip.visible }, 2000, speaker.channel + " shows its tip")
                var box = findChild(tip, "tipBox")
                var p = box.mapToItem(null, 0, 0)
                verify(p.x >= 0 && p.y >= 0 && p.x + box.width <= w.width && p.y + box.height <= w.height,
                       speaker.channel + " tip at " + p.x + "," + p.y + " " + box.width + "x" + box.height)
                mouseMove(w.contentItem, 10, 10)
                tryVerify(function () { return !tip.visible }, 2000)
            }
            shell.fullWindow.showHideChanIDPrw(false, -2)
        }

        // ---- the reconnect still ----

        function test_the_reconnect_still_hides_the_live_content() {
            var content = full("fullContent")
            verify(content.visible)
            shell.setFactoryResetting()
            var still = findChild(shell.fullWindow.contentItem, "reconnectStill")
            tryVerify(function () { return still.visible }, 5000, "the still shows")
            verify(!content.visible, "the live content shows through the still")
            shell.setReconnecting(false)
            tryVerify(function () { return content.visible }, 5000)
        }

        // ---- the paired name ----

        function test_the_paired_name_while_pairing_data() {
            return [
                { tag: "named", name: "BUDS", want: "BUDS / PAIRING" },
                { tag: "no name yet", name: "", want: "PAIRING" },
            ]
        }
        function test_the_paired_name_while_pairing(data) {
            deviceModelProperty.devModel = DevModel.ModelVelmoraDask
            bluetoothStateProperty.pairedDevName = data.name
            bluetoothStateProperty.bluetoothState = BtProperty.BtPairing
            var label = full("pairedName")
            tryCompare(label, "text", data.want, 2000)
            bluetoothStateProperty.bluetoothState = BtProperty.BtDisconnected
        }

        // ---- the channel-ID close mark ----

        function test_the_close_mark_has_room_of_its_own() {
            audio3dProperty.apoState = Audio3dProperty.MODE_KAV3D
            audio3dProperty.spatialState = true
            shell.fullWindow.menu.switchToButton(2)
            var button = null
            tryVerify(function () { button = full("channelIdButton"); return button !== null && button.visible }, 5000)
            mouseClick(button)
            var mark = full("channelIdClose")
            tryVerify(function () { return mark.visible }, 2000)
            var b = button.mapToItem(null, 0, 0), m = mark.mapToItem(null, 0, 0)
            verify(b.x + button.width <= m.x, "button ends at " + (b.x + button.width) + ", the mark starts at " + m.x)
            mouseClick(mark)
            tryVerify(function () { return !mark.visible }, 2000)
            shell.fullWindow.menu.switchToButton(0)
        }
    }
}
