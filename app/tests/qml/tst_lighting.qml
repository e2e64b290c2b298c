import QtQuick 2.12
import QtTest 1.2
import Sorella 1.0

// The lighting page with an Evrin on the fake service: the keyframe bar's
// gestures, the keyframe editor and the lighting switch.
Item {
    id: top
    width: 200
    height: 100
    property var shell: null
    property var view: null

    TestCase {
        name: "Lighting"
        when: windowShown

        function initTestCase() {
            var c = Qt.createComponent("qrc:/qml/main.qml")
            compare(c.status, Component.Ready, c.errorString())
            shell = c.createObject(null, { quitProgram: function () {} })
            verify(shell !== null)
            tryVerify(function () { return shell.isTimerDone }, 5000)
        }
        function cleanupTestCase() {
            shell.fullWindow.hide()
            shell.compactWindow.hide()
            shell.destroy()
        }
        function init() {
            deviceModelProperty.wirelessDisconnected = false
            deviceModelProperty.devModel = DevModel.ModelVelmoraEvrin
            shell.fullWindow.showWindow()
            shell.fullWindow.showPresetView(false)
            tryVerify(function () {
                view = findChild(shell.fullWindow.contentItem, "lightingView")
                return view !== null
            }, 5000, "the lighting page")
            userProfilesModel.lightingOn = true
            tryVerify(function () { return shell.lightingOn && lightingProfilesModel.valid })
            tryVerify(function () { return frames().maxCount() === 10 }, 5000, "the Evrin's presets are shown")
            shell.lightingAdvancedModeOn = true
            tryVerify(function () { return ring().visible && ring().enabled })
        }
        function ring() { return findChild(view, "ringRow") }
        function frames() { return currentLightingProfile.ringFramesModel }
        function bar() { return findChild(ring(), "keyframeBar") }
        function segment(i) { return findChild(bar(), "keyframe" + i) }
        function lengths() {
            var out = []
            for (var i = 0; i < frames().count; ++i)
                out.push(Math.round(frames().get(i).length * 100) / 100)
            return out
        }
        function setLengths(list) {
            // Back to a known bar: one keyframe, then splits at whole tenths.
            while (frames().count > 1)
                frames().remove(frames().count - 1)
            verify(frames().setData(frames().index(0, 0), 10, 257))
            for (var i = 0; i < list.length - 1; ++i) {
                verify(frames().splitLengthByDisplayData(i, list[i] * 20, 200))
            }
            compare(lengths(), list)
            bar().reposition()
        }

        function test_split_remove_and_drag_on_the_bar() {
            setLengths([2, 8])
            var w = bar().width
            // A left click 40 % into the second segment splits it there.
            mouseClick(segment(1), w * 0.4, 5, Qt.LeftButton)
            compare(lengths(), [2, 4, 4])
            compare(segment(2).x, Math.round(w * 0.6))
            // A right click removes a segment; its share goes to the one before.
            mouseClick(segment(2), 5, 5, Qt.RightButton)
            compare(lengths(), [2, 8])
            // Dragging the second segment's border one tenth to the right.
            var handle = findChild(segment(1), "borderHandle")
            mousePress(handle, 3, 5)
            mouseMove(handle, 3 + w * 0.1, 5, -1, Qt.LeftButton)
            mouseRelease(handle, 3 + w * 0.1, 5)
            compare(lengths(), [3, 7])
            compare(segment(1).x, Math.round(w * 0.3))
            // Squeezing the first segment to nothing is refused: the bar snaps back.
            handle = findChild(segment(1), "borderHandle")
            mousePress(handle, 3, 5)
            mouseMove(handle, 3 - w * 0.29, 5, -1, Qt.LeftButton)
            mouseRelease(handle, 3 - w * 0.29, 5)
            compare(lengths(), [1, 9], "backed off to one tenth")
            compare(segment(1).x, Math.round(w * 0.1))
        }

        function test_split_at_the_limit_adds_nothing() {
            setLengths([2, 2, 2, 2, 2])
            compare(frames().maxCount(), 10, "an Evrin preset takes ten keyframes")
            setLengths([1, 1, 1, 1, 1, 1, 1, 1, 1, 1])
            mouseClick(segment(9), 2, 5, Qt.LeftButton)
            compare(frames().count, 10)
            verify(!segment(9).canBeSplitted)
        }

        function test_editor_colour_effect_and_lighting_off() {
            setLengths([5, 5])
            mouseMove(segment(0), 20, 5)
            var marker = findChild(ring(), "editMarker")
            tryVerify(function () { return marker.visible })
            mouseClick(marker, marker.width / 2, marker.height / 2)
            var editor = findChild(view, "keyframeEditor")
            tryVerify(function () { return editor.visible })
            verify(findChild(editor, "deleteIcon").visible)
            compare(lightinEffectsProvider.currentEffectsModel.count, 7, "the ring's effects")
            // A colour from the wheel, opaque, and an effect from the list.
            var wheel = findChild(editor, "colorWheel")
            mouseClick(wheel, 8, wheel.height / 2)
            var c = frames().get(0).color
            verify(c.r > 0.8 && c.g < 0.3, "a red from the wheel's left edge: " + c)
            compare(c.a, 1)
            var list = findChild(editor, "effectList")
            var glitch = null
            tryVerify(function () {
                for (var i = 0; i < list.contentItem.children.length; ++i)
                    if (list.contentItem.children[i].objectName === "effect_glitch")
                        glitch = list.contentItem.children[i]
                return glitch !== null
            }, 3000, "the effect list shows Glitch")
            mouseClick(glitch, 5, 5)
            compare(frames().get(0).effect, 3)
            compare(currentLightingProfile.ringKeyframeEffect(0), "glitch")
            // The delete icon removes the keyframe as a right click would.
            mouseClick(findChild(editor, "deleteIcon"), 4, 4)
            verify(!editor.visible)
            compare(frames().count, 1)
            // With one keyframe the icon is not offered.
            mouseMove(segment(0), 30, 5)
            tryVerify(function () { return marker.visible })
            mouseClick(marker, marker.width / 2, marker.height / 2)
            tryVerify(function () { return editor.visible })
            verify(!findChild(editor, "deleteIcon").visible)
            // Turning the lighting off closes the editor and hides the rows.
            userProfilesModel.lightingOn = false
            tryVerify(function () { return !editor.visible && !ring().visible })
            tryVerify(function () { return findChild(view, "lightingOffLabel").visible }, 3000, "the off label")
            verify(!findChild(view, "lightingSelector").visible)
        }

        // The compact window's lighting block shows the current preset's
        // zones as the preset list does, follows an edit, dims while the
        // lighting is off and leads to the lighting page.
        function test_compact_window_previews_the_current_preset() {
            setLengths([4, 6])
            verify(frames().updateColor(0, Qt.rgba(1, 0, 0, 1)))
            verify(frames().updateColor(1, Qt.rgba(0, 0, 1, 1)))
            shell.switchWindow()
            tryVerify(function () { return shell.compactWindow.visible })
            var block = findChild(shell.compactWindow.contentItem, "lightingPreview")
            verify(block !== null && block.visible)
            compare(block.isEqualiser, false)
            var preview = findChild(block, "lightingPresetLines")
            verify(preview !== null, "the preset's lines")
            compare(preview.lines.length, shell.getPossibleLightsInPreset().length)
            var ringLine = findChild(preview, "presetLine1")
            verify(ringLine !== null, "a ring line")
            tryVerify(function () { return ringLine.keyframesModel !== null && ringLine.keyframesModel.count === 2 })
            var first = findChild(ringLine, "presetKeyframe0")
            var second = findChild(ringLine, "presetKeyframe1")
            compare(Qt.colorEqual(first.color, "red"), true, "first keyframe red: " + first.color)
            compare(Qt.colorEqual(second.color, "blue"), true, "second keyframe blue: " + second.color)
            compare(first.width + second.width, ringLine.width)
            verify(Math.abs(first.width - ringLine.width * 0.4) <= 1, "the first keyframe takes four tenths")
            // An edit made in the full window shows in the compact preview.
            verify(frames().updateColor(1, Qt.rgba(0, 1, 0, 1)))
            tryVerify(function () { return Qt.colorEqual(findChild(ringLine, "presetKeyframe1").color, "lime") }, 3000,
                      "the edit reaches the preview")
            compare(block.opacity, 1)
            userProfilesModel.lightingOn = false
            tryVerify(function () { return block.opacity < 1 }, 3000, "dimmed while the lighting is off")
            userProfilesModel.lightingOn = true
            tryVerify(function () { return block.opacity === 1 })
            // "Edit" opens the full window at the lighting page.
            shell.fullWindow.menu.switchToButton(0)
            mouseClick(findChild(block, "editLink"), 2, 2)
            tryVerify(function () { return shell.fullWindow.visible })
            tryVerify(function () {
                var item = shell.fullWindow.sectionLoader.item
                return item !== null && item.objectName === "lightingView"
            }, 5000, "the lighting page")
            if (shell.currentWindow !== shell.fullWindow)
                shell.switchWindow()
        }

        function readFile(url) {
            var request = new XMLHttpRequest()
            request.open("GET", url, false)
            request.send(null)
            return request.status === 200 || request.status === 0 ? request.responseText : ""
        }

        // Ctrl+P (a debug shortcut) writes the user presets as code to the
        // file the settings name: here, a copy with a quote in its name and a
        // ring of a red Solid and a blue Glitch keyframe; factory presets stay out.
        function test_ctrl_p_exports_the_user_presets() {
            var factory = lightingProfilesModel.name
            lightingProfilesModel.cloneItem('EXPORT "Q"')
            tryVerify(function () { return lightingProfilesModel.name === 'EXPORT "Q"' }, 5000, "the copy is current")
            setLengths([4, 6])
            verify(frames().updateColor(0, Qt.rgba(1, 0, 0, 1)))
            verify(frames().updateColor(1, Qt.rgba(0, 0, 1, 1)))
            verify(frames().updateEffect(0, 1))
            verify(frames().updateEffect(1, 3))
            var ringTempo = currentLightingProfile.ringTempo
            var file = "file://" + presetsCodePath
            var before = readFile(file)
            // The key reaches the full window's shortcut; the test's own window
            // gets the test's key presses, so the shortcut is activated as Qt would.
            var shortcut = findChild(view, "exportShortcut")
            verify(shortcut !== null)
            compare(String(shortcut.sequence), "Ctrl+P")
            var shortcutsWere = shell.enableShortcuts
            shell.enableShortcuts = false
            verify(!shortcut.enabled, "a debug shortcut")
            shell.enableShortcuts = true
            verify(shortcut.enabled)
            shortcut.activated()
            var text = ""
            tryVerify(function () { text = readFile(file); return text !== before }, 3000, "the file is written")
            var start = text.indexOf('preset.setName(L"EXPORT \\"Q\\"");\nsetLightingGroups(preset,\n')
            verify(start >= 0, "the copy's name, escaped:\n" + text)
            var ring = "\t},\n\t" + ringTempo + ",\n\t{\n"
                    + "\t\tKW::LightingPresetKeyframe(0xff, 0x0, 0x0, 4, KW::DeviceLightEffect::Solid),\n"
                    + "\t\tKW::LightingPresetKeyframe(0x0, 0x0, 0xff, 6, KW::DeviceLightEffect::Glitch)\n"
                    + "\t},\n"
            verify(text.indexOf(ring, start) > start, "the ring's keyframes:\n" + text)
            verify(text.indexOf('L"' + factory + '"') < 0, "no factory preset: " + factory)
            shell.enableShortcuts = shortcutsWere
            lightingProfilesModel.removeItem(lightingProfilesModel.currentItemIndex)
            tryVerify(function () { return lightingProfilesModel.name !== 'EXPORT "Q"' })
        }

        // The tempo steps are buttons with hit areas of their own: a click on
        // a button's edge, beside its glyph, steps the tempo by one and never
        // reaches the slider beside it.
        function test_tempo_steps_are_buttons() {
            mouseMove(segment(0), 5, 5)
            var minus = findChild(ring(), "tempoMinus")
            var plus = findChild(ring(), "tempoPlus")
            tryVerify(function () { return minus.visible && plus.visible })
            verify(minus.width >= 20 && minus.height >= 20, "a hit area around the glyph")
            currentLightingProfile.ringTempo = 10
            tryCompare(findChild(ring(), "tempoSlider"), "value", 10)
            mouseClick(minus, minus.width - 2, minus.height / 2)
            tryCompare(currentLightingProfile, "ringTempo", 9)
            mouseClick(minus, 2, 2)
            tryCompare(currentLightingProfile, "ringTempo", 8)
            mouseClick(plus, 2, plus.height - 2)
            tryCompare(currentLightingProfile, "ringTempo", 9)
            mouseClick(plus, plus.width / 2, plus.height / 2)
            tryCompare(currentLightingProfile, "ringTempo", 10)
            verify(!plus.enabled, "no step beyond 10")
            mouseClick(plus, plus.width / 2, plus.height / 2)
            wait(100)
            compare(currentLightingProfile.ringTempo, 10)
        }

        function test_outside_advanced_mode_nothing_is_edited() {
            setLengths([5, 5])
            shell.lightingAdvancedModeOn = false
            tryVerify(function () { return !ring().enabled })
            mouseClick(segment(0), 20, 5, Qt.LeftButton)
            compare(frames().count, 2)
            verify(!findChild(ring(), "tempoSlider").visible)
        }
    }
}
