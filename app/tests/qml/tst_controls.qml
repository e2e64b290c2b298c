import QtQuick 2.12
import QtTest 1.2
import Sorella 1.0
import "../../qml"

// The common controls inside the shell's root, whose colours and sizes they read.
ShellRoot {
    id: entryPoint
    visible: true
    width: 900
    height: 600

    Item {
        id: area
        anchors.fill: parent

        Item {
            id: offset
            x: 100
            y: 40
            width: 600
            height: 200
            MainGrid { id: nestedGrid }
        }
        SpyAnimatedImage { id: anim; source: "qrc:/res/loading.gif" }
        SpyTimer { id: spyTimer; interval: 60000; repeat: true }
        RoundMouseArea {
            id: round
            x: 300
            y: 300
            width: 100
            height: 100
            property int clicks: 0
            onClicked: clicks++
        }
        DashedLine { id: dash; dashLength: 4; dashSpace: 4 }
        LevelIndicator { id: level; x: 10; y: 500; value: 50 }
        CustomSwitch { id: sw; x: 500; y: 300 }
        SystemButton { id: sysButton; x: 600; y: 400 }
        VelmoraModelLogo { id: logo; x: 10; y: 550 }
        GameChatBalanceItem { id: balance; x: 300; y: 550 }
        RecenterGauge { id: pitchGauge; orientation: Qt.Vertical; x: 760; y: 40; height: 330 }
        RecenterGauge { id: yawGauge; orientation: Qt.Horizontal; x: 420; y: 480; width: 330 }
        BreathingButton { id: breath; x: 20; y: 150; width: 120; text: "PLAIN" }
        MenuButton { id: menuBreath; x: 20; y: 200; text: "MENU" }
        // A place with nothing under it, for the pointer to leave to.
        Item { id: nowhere; x: 860; y: 560; width: 30; height: 30 }
    }

    Component {
        id: tipComponent
        HorizontalToolTip {}
    }
    Component {
        id: appearingComponent
        AppearingImage {
            property int starts: 0
            property int stops: 0
            property var widths: []
            source: "qrc:/res/menu-selection-equalizer.png"
            duration: 300
            onAnimationStarted: starts++
            onAnimationStopped: stops++
            onWidthChanged: widths.push(width)
        }
    }
    Image { id: appearingPicture; visible: false; source: "qrc:/res/menu-selection-equalizer.png" }

    Component {
        id: levelComponent
        LevelIndicator { x: 10; y: 520; height: 22 }
    }
    Component {
        id: groupComponent
        MenuGroupBox {
            property var calls: []
            switchToButtonImpl: function (i) { calls.push(i) }
        }
    }

    TestCase {
        name: "Controls"
        when: windowShown

        function cleanup() {
            currentApp.doActivateBackTasks(true)
            deviceModelProperty.devModel = DevModel.ModelVelmoraDask
            deviceModelProperty.wirelessDisconnected = false
        }

        function test_grid_lines_up_with_the_window_when_nested() {
            // The grid's parent sits 100 px in: its columns are still the window's.
            for (var k = 1; k <= 6; ++k) {
                var left = nestedGrid["column" + k + "_left"]
                compare(offset.mapToItem(area, left, 0).x, 48 + (k - 1) * 184, "column " + k)
                compare(nestedGrid["column" + k + "_right"] - left, 160)
            }
            compare(nestedGrid.column6_rightMargin, 600 - nestedGrid.column6_right)
        }

        function test_animated_image_pauses_nest() {
            deviceModelProperty.devModel = DevModel.ModelVelmoraDask
            compare(anim.paused, false)
            currentApp.doActivateBackTasks(false)
            deviceModelProperty.devModel = DevModel.ModelVelmoraDisconnected
            compare(anim.stopped, 2)
            currentApp.doActivateBackTasks(true)
            verify(anim.paused, "one pause is still in force")
            deviceModelProperty.devModel = DevModel.ModelVelmoraEvrin
            compare(anim.stopped, 0)
            compare(anim.paused, false)
        }

        // The background tasks lift only their own pause, however often they
        // are switched: a pause held by another source (the tray pop-up not
        // yet opened) stays.
        function test_animated_image_background_tasks_lift_only_their_own_pause() {
            deviceModelProperty.devModel = DevModel.ModelVelmoraDask
            compare(anim.paused, false)
            anim.pause()
            currentApp.doActivateBackTasks(true)
            verify(anim.paused, "active background tasks lifted a pause they never made")
            compare(anim.stopped, 1)
            currentApp.doActivateBackTasks(false)
            currentApp.doActivateBackTasks(false)
            compare(anim.stopped, 2, "a second switch-off counts no second pause")
            currentApp.doActivateBackTasks(true)
            currentApp.doActivateBackTasks(true)
            compare(anim.stopped, 1)
            verify(anim.paused)
            anim.resume()
            compare(anim.paused, false)
        }

        function test_timer_pause_and_resume() {
            spyTimer.start()
            currentApp.doActivateBackTasks(false)
            verify(!spyTimer.running)
            verify(spyTimer.paused)
            currentApp.doActivateBackTasks(true)
            verify(spyTimer.running)
            // A timer that had stopped is not started by the background tasks.
            spyTimer.stop()
            currentApp.doActivateBackTasks(false)
            currentApp.doActivateBackTasks(true)
            verify(!spyTimer.running)
        }

        function test_round_area_counts_only_the_circle_data() {
            return [
                { tag: "corner", x: 2, y: 2, inside: false },
                { tag: "centre", x: 50, y: 50, inside: true },
                { tag: "edge inside", x: 50, y: 2, inside: true },
                { tag: "diagonal outside", x: 12, y: 12, inside: false }
            ]
        }
        function test_round_area_counts_only_the_circle(data) {
            compare(round.contains(Qt.point(data.x, data.y)), data.inside)
            var before = round.clicks
            mouseClick(round, data.x, data.y)
            compare(round.clicks - before, data.inside ? 1 : 0)
        }

        function test_menu_group_selects_only_when_complete() {
            var empty = createTemporaryObject(groupComponent, area, { model: [] })
            verify(!empty.selectButton(1), "no buttons yet")
            empty.switchToButton(1)
            compare(empty.calls, [1])

            var box = createTemporaryObject(groupComponent, area, { model: ["A", "B", "C"], y: 250 })
            tryVerify(function () { return box.complete })
            compare(box.calls, [0], "switched to the first button on creation")
            verify(box.buttonAt(0).selected)
            mouseClick(box.buttonAt(2))
            compare(box.selectedButtonIndex, 2)
            verify(box.buttonAt(2).selected && !box.buttonAt(0).selected)
            compare(box.calls, [0, 2])
            // A selected button is not active: clicking it again does nothing.
            mouseClick(box.buttonAt(2))
            compare(box.calls, [0, 2])

            var quiet = createTemporaryObject(groupComponent, area,
                                              { model: ["A", "B"], selectedButtonIndex: 1, notSwitchOnCreation: true })
            tryVerify(function () { return quiet.complete })
            compare(quiet.calls, [])
            verify(quiet.buttonAt(1).selected)
        }

        function test_dashed_line_data() {
            return [
                { tag: "shorter than one period", endX: 5, dashes: 1 },
                { tag: "100 px", endX: 100, dashes: 12 },
                { tag: "exactly two periods", endX: 16, dashes: 2 }
            ]
        }
        function test_dashed_line(data) {
            dash.startX = 0
            dash.startY = 0
            dash.endY = 0
            dash.endX = data.endX
            var d = dash.dashes()
            compare(d.length, data.dashes)
            // Each dash is half of its segment (4 of 4 + 4).
            fuzzyCompare(d[0][2] - d[0][0], data.endX / data.dashes / 2, 0.001)
        }

        function test_dashed_line_lead_in_and_zero_period() {
            dash.horizontal = true
            dash.startX = 10
            dash.endX = 50
            var l = dash.leadIn()
            compare([l.w, l.h], [11, 2])
            compare(dash.dashes()[0][0], 15, "drawing starts past the lead-in")
            dash.horizontal = false
            dash.dashLength = 0
            dash.dashSpace = 0
            dash.startX = 0
            dash.endX = 64
            compare(dash.dashes().length, 4, "a period of 16")
            dash.dashLength = 4
            dash.dashSpace = 4
        }

        function test_level_indicator_bar() {
            var bar = findChild(level, "levelBar")
            compare(bar.width, 80)
            level.value = 150
            compare(bar.width, 160)
        }

        // The label ends before the picture at the tray's, the full window's and
        // the compact window's widths, in English and the longest translations
        // of the states that show a picture. At the widths in `whole` the text
        // keeps the basic size, at those in `elided` it is elided, elsewhere it
        // shows whole, if need be smaller.
        function test_level_indicator_label_data() {
            var mute = "qrc:/res/mute.png", low = "qrc:/res/battery-low.png"
            var rows = [
                {text: "MICROPHONE MUTED", picture: mute, whole: [160, 344]},
                {text: "MICROFONO DISATTIVATO", picture: mute, whole: [344]},
                {text: "MIKROFONI MYKISTETTY", picture: mute, whole: [344]},
                {text: "ÄÄNENVOIMAKKUUS 0%", picture: mute, whole: [344]},
                {text: "GYENGE AKKUMULÁTOR", picture: low, whole: [344]},
                {text: "NISKI POZIOM BATERII", picture: low, whole: [344]},
                {text: "マイクミュート中", picture: mute, whole: [160, 344]},
                {text: "BATTERIJ BIJNA LEEG", picture: "", whole: [160, 344]},
                {text: "MICROPHONE MUTED MICROPHONE MUTED MICROPHONE MUTED", picture: mute, whole: [],
                 elided: [132, 160]}]
            var out = []
            for (var i = 0; i < rows.length; ++i)
                for (var w of [132, 160, 344]) {
                    var r = rows[i]
                    out.push({tag: r.text + " in " + w + (r.picture ? "" : ", no picture"), text: r.text, width: w,
                              picture: r.picture, whole: r.whole.indexOf(w) >= 0,
                              elided: (r.elided || []).indexOf(w) >= 0})
                }
            return out
        }
        function test_level_indicator_label(data) {
            var l = createTemporaryObject(levelComponent, area, {width: data.width, text: data.text,
                                          imageSource: data.picture, imageVisible: data.picture !== ""})
            var label = findChild(l, "levelLabel")
            var picture = findChild(l, "levelPicture")
            if (data.picture !== "")
                tryVerify(function () { return picture.status === Image.Ready && picture.width > 0 })
            var end = data.picture !== "" ? picture.x : l.width
            verify(label.x + label.contentWidth <= end,
                   "the label ends at " + (label.x + label.contentWidth) + ", the picture starts at " + end)
            compare(label.truncated, data.elided)
            if (data.whole)
                compare(label.fontInfo.pixelSize, basicFontPixelSize)
            else
                verify(label.fontInfo.pixelSize >= 7)
        }

        function test_switch_toggles_on_click() {
            var was = sw.checked
            mouseClick(sw)
            compare(sw.checked, !was)
        }

        function test_system_button_states_data() {
            return [
                { tag: "no update", f: "setNoUpdateState", text: "LATEST VERSION", active: false, bg: 0, cancel: false },
                { tag: "check", f: "setCheckUpdateState", text: "CHECK FOR UPDATE", active: true, bg: 1, cancel: false },
                { tag: "checking", f: "setCheckingUpdateState", text: "CHECKING FOR UPDATE", active: false, bg: 0, cancel: false },
                { tag: "network", f: "setNetworkErrorState", text: "NETWORK ERROR", active: false, bg: 0, cancel: false },
                { tag: "normal", f: "setNormalState", text: "INSTALL UPDATE", active: true, bg: 1, cancel: false },
                { tag: "download", f: "setDownloadState", text: "DOWNLOADING... ", active: true, bg: 0.3, cancel: true },
                { tag: "cancelled", f: "setDownloadCancelState", text: "DOWNLOAD CANCELLED", active: false, bg: 0.3, cancel: false },
                { tag: "install", f: "setInstallState", text: "INSTALL UPDATE", active: true, bg: 1, cancel: false }
            ]
        }
        function test_system_button_states(data) {
            sysButton[data.f]()
            compare(sysButton.text, data.text)
            compare(sysButton.isActive, data.active)
            fuzzyCompare(sysButton.backgroundOpacity, data.bg, 0.001)
            compare(sysButton.cancelVisible, data.cancel)
        }

        function test_system_button_disabled_keeps_the_latest_state() {
            sysButton.setCheckUpdateState()
            sysButton.setDisabledState()
            verify(!sysButton.isActive)
            sysButton.setDownloadState()
            compare(sysButton.text, "CHECK FOR UPDATE", "a disabled button only saves the state")
            sysButton.restoreActiveState()
            compare(sysButton.text, "DOWNLOADING... ")
            verify(sysButton.cancelVisible)
        }

        function test_model_logo_follows_the_model() {
            var m = findChild(logo, "modelLogo")
            logo.model = DevModel.ModelVelmoraDask
            verify(m.visible)
            verify(String(m.source).indexOf("logo-dask.png") > 0)
            logo.model = DevModel.ModelVelmoraDisconnected
            verify(!m.visible)
            logo.full = false
            logo.model = DevModel.ModelVelmoraArvo
            verify(String(m.source).indexOf("logo-arvo-tray.png") > 0)
        }

        function test_balance_is_reversed_for_the_evrin() {
            var indicator = findChild(balance, "balanceIndicator")
            deviceModelProperty.devModel = DevModel.ModelVelmoraDask
            compare(balance.leftLabelText, "CHAT")
            var x = indicator.x
            deviceModelProperty.devModel = DevModel.ModelVelmoraEvrin
            compare(balance.leftLabelText, "GAME")
            compare(balance.shownValue, balance.range - Math.max(0, Math.min(balance.range, gameChatBalanceProperty.gcLevel)))
            fuzzyCompare(indicator.x, balance.shownValue * (160 - 29) / balance.range, 0.001)
        }

        // The mark stands where the value lies on the scale: found from the
        // end ticks (-90 and 90), so a mark at the bar's other end, a filled
        // bar or a turned scale all show.
        function test_recenter_gauge_mark_sits_at_the_value_data() {
            var rows = []
            var values = [-90, -45, 0, 11.25, 30, 67.5, 90]
            for (var i = 0; i < values.length; ++i) {
                rows.push({ tag: "pitch " + values[i], vertical: true, value: values[i] })
                rows.push({ tag: "yaw " + values[i], vertical: false, value: values[i] })
            }
            return rows
        }
        function test_recenter_gauge_mark_sits_at_the_value(data) {
            var gauge = data.vertical ? pitchGauge : yawGauge
            gauge.value = data.value
            var along = function (item, x, y) {
                var p = item.mapToItem(gauge, x, y)
                return data.vertical ? p.y : p.x
            }
            var low = null, high = null, mark = null
            tryVerify(function () {
                low = findChild(gauge, "gaugeTick0")
                high = findChild(gauge, "gaugeTick8")
                mark = findChild(gauge, "gaugeValueMark")
                return low !== null && high !== null && mark !== null
            }, 3000, "the gauge's end ticks and its mark")
            waitForRendering(gauge)
            var from = along(low, low.width / 2, low.height / 2)
            var to = along(high, high.width / 2, high.height / 2)
            verify(Math.abs(to - from) > 250, "the scale spans the gauge: " + from + " to " + to)
            // Up for the pitch, to the right for the yaw.
            verify(data.vertical ? to < from : to > from, "the scale's direction")
            var expected = from + (data.value + 90) / 180 * (to - from)
            var centre = along(mark, mark.width / 2, mark.height / 2)
            verify(Math.abs(centre - expected) <= 1.5, "mark at " + centre + ", value at " + expected)
            // A mark, not a bar: 11 across the scale and 2 along it.
            var corner = mark.mapToItem(gauge, 0, 0)
            var far = mark.mapToItem(gauge, mark.width, mark.height)
            compare(Math.round(Math.abs(data.vertical ? far.y - corner.y : far.x - corner.x)), 2)
            compare(Math.round(Math.abs(data.vertical ? far.x - corner.x : far.y - corner.y)), 11)
        }

        // ---- BreathingButton ----

        function borderAlpha(button) { return button.background.border.color.a }
        function restingBorder(button) { return Qt.colorEqual(button.background.border.color, basicElementColor) }
        // Every border colour the button takes, in order: the loop's steps end
        // exactly on their target colours, however few frames a loaded
        // machine draws, so the record shows each fade and return.
        function recordBorder(button) {
            var record = { alphas: [] }
            record.take = function () { record.alphas.push(borderAlpha(button)) }
            button.background.border.penChanged.connect(record.take)
            record.stop = function () { button.background.border.penChanged.disconnect(record.take) }
            return record
        }
        // Fades (alpha 0.4), comes back (1), fades again, in this order.
        function breathesTwice(alphas) {
            var steps = [function (a) { return a < 0.5 }, function (a) { return a > 0.99 }, function (a) { return a < 0.5 }]
            var k = 0
            for (var i = 0; i < alphas.length && k < steps.length; ++i)
                if (steps[k](alphas[i]))
                    ++k
            return k === steps.length
        }
        // The border stays at rest for a while (more than one breath).
        function staysAtRest(button, what) {
            var record = recordBorder(button)
            wait(800)
            record.stop()
            verify(restingBorder(button), what + ": border " + button.background.border.color)
            compare(record.alphas.filter(function (a) { return a < 0.99 }), [], what + ": no fading")
        }

        function test_border_breathes_while_hovered_data() {
            return [{ tag: "plain button", menu: false, border: 1 }, { tag: "menu button", menu: true, border: 2 }]
        }
        function test_border_breathes_while_hovered(data) {
            var b = data.menu ? menuBreath : breath
            compare(b.background.border.width, data.border)
            mouseMove(nowhere, 5, 5)
            verify(restingBorder(b))
            var record = recordBorder(b)
            mouseMove(b, 10, 10)
            tryVerify(function () { return b.hovered }, 3000)
            // To "#66ffffff" and back to white, over and over.
            tryVerify(function () { return breathesTwice(record.alphas) }, 5000,
                      "the border fades, comes back and fades again")
            record.stop()
            mouseMove(nowhere, 5, 5)
            tryVerify(function () { return !b.hovered }, 3000)
            verify(restingBorder(b), "leaving puts the border back at once: " + b.background.border.color)
            staysAtRest(b, "after leaving")
        }

        function test_border_breathes_only_when_active_or_always_data() {
            return [{ tag: "hovered, not active", active: false, always: false, hover: true, breathes: false },
                    { tag: "not hovered, always", active: true, always: true, hover: false, breathes: true },
                    { tag: "hovered, not active, always", active: false, always: true, hover: true, breathes: true }]
        }
        function test_border_breathes_only_when_active_or_always(data) {
            mouseMove(nowhere, 5, 5)
            breath.isActive = data.active
            breath.alwaysAnimated = data.always
            if (data.hover) {
                mouseMove(breath, 10, 10)
                tryVerify(function () { return breath.hovered }, 3000)
            }
            if (data.breathes) {
                var record = recordBorder(breath)
                tryVerify(function () { return breathesTwice(record.alphas) }, 5000, "the border breathes")
                record.stop()
            } else {
                staysAtRest(breath, "no breath")
            }
            breath.alwaysAnimated = false
            breath.isActive = true
            mouseMove(nowhere, 5, 5)
            tryVerify(function () { return restingBorder(breath) }, 3000)
        }

        // Pressing an active button shows the pressed look and the active
        // cursor; however the press ends, the default cursor comes back.
        function test_pressed_button_shows_the_active_cursor_data() {
            return [{ tag: "released on the button", end: "release" },
                    { tag: "released elsewhere", end: "outside" },
                    { tag: "disabled while pressed", end: "disable" }]
        }
        function test_pressed_button_shows_the_active_cursor(data) {
            cursorShapeController.setAppDefaultCursor()
            mousePress(breath, 10, 10)
            compare(desktopProbe.overrideCursor(), "active")
            compare(breath.state, "clicked")
            verify(Qt.colorEqual(breath.background.color, basicElementColorPressed))
            compare(breath.background.opacity, 1)
            if (data.end === "release") {
                mouseRelease(breath, 10, 10)
            } else if (data.end === "outside") {
                mouseMove(nowhere, 5, 5)
                mouseRelease(nowhere, 5, 5)
            } else {
                breath.enabled = false
                mouseRelease(breath, 10, 10)
            }
            compare(desktopProbe.overrideCursor(), "default")
            compare(breath.state, "")
            verify(!Qt.colorEqual(breath.background.color, basicElementColorPressed))
            breath.enabled = true
            mouseMove(nowhere, 5, 5)
        }

        function test_inactive_button_keeps_the_cursor() {
            cursorShapeController.setAppDefaultCursor()
            breath.isActive = false
            breath.backgroundOpacity = 0.5
            mousePress(breath, 10, 10)
            compare(desktopProbe.overrideCursor(), "default")
            compare(breath.state, "")
            compare(breath.background.opacity, 0.5, "an inactive button keeps its own opacity while pressed")
            mouseRelease(breath, 10, 10)
            breath.isActive = true
            breath.backgroundOpacity = 1
            mouseMove(nowhere, 5, 5)
        }

        // ---- HorizontalToolTip ----

        function test_tool_tip_box_line_and_text_data() {
            return [{ tag: "small, left", right: false, big: false, w: 63, h: 21 },
                    { tag: "small, right", right: true, big: false, w: 63, h: 21 },
                    { tag: "big, left", right: false, big: true, w: 85, h: 31 },
                    { tag: "big, right", right: true, big: true, w: 85, h: 31 }]
        }
        function test_tool_tip_box_line_and_text(data) {
            var tip = createTemporaryObject(tipComponent, area, { x: 200, y: 150, isRight: data.right, isBig: data.big })
            var box = findChild(tip, "tipBox")
            var line = findChild(tip, "tipLine")
            var text = findChild(tip, "tipText")
            compare(text.text, "RIGHT", "the default text")
            tip.txt = "LEFT REAR \n SURROUND"
            compare(text.text, "LEFT REAR \n SURROUND")
            compare([box.width, box.height], [data.w, data.h])
            verify(Qt.colorEqual(box.border.color, accentColor))
            verify(Qt.colorEqual(box.color, applicationBackground))
            compare([line.width, line.height, line.opacity], [27, 1, 0.4])
            verify(Qt.colorEqual(line.color, basicElementColor))
            compare(line.y + line.height / 2, box.y + box.height / 2, "the line leaves the box's middle")
            compare([tip.width, tip.height], [data.w + 27, data.h])
            // The line on the side of what the tip names; the text towards it.
            if (data.right) {
                compare([line.x, box.x], [0, 27])
                compare(text.horizontalAlignment, Text.AlignLeft)
            } else {
                compare([box.x, line.x], [0, data.w])
                compare(text.horizontalAlignment, Text.AlignRight)
            }
            compare([text.x, box.width - text.x - text.width], [5, 5], "5 px inside the box")
        }

        // ---- AppearingImage ----

        function test_appearing_image_reveals_its_picture() {
            var full = appearingPicture.implicitWidth
            verify(full > 100)
            var img = createTemporaryObject(appearingComponent, area, { x: 200, y: 300 })
            compare(img.starts, 1, "the reveal starts when the picture is created")
            verify(img.width < full)
            verify(img.clip)
            compare(img.height, appearingPicture.implicitHeight)
            tryCompare(img, "width", full, 5000)
            compare(img.stops, 1)
            // However few frames a loaded machine draws, the width never shrinks.
            var grew = function (widths) {
                for (var i = 1; i < widths.length; ++i)
                    if (widths[i] < widths[i - 1])
                        return false
                return widths.length > 0 && widths[widths.length - 1] === full
            }
            verify(grew(img.widths), "the width only grows, from the left edge: " + img.widths)
            // Again on demand, from nothing.
            img.widths = []
            img.restartAnimation()
            compare(img.starts, 2)
            verify(img.width < full / 2)
            tryCompare(img, "width", full, 5000)
            compare(img.stops, 2)
            verify(grew(img.widths), "again: " + img.widths)
        }
    }
}
