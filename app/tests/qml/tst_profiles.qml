import QtQuick 2.12
import QtTest 1.2
import Sorella 1.0
import "../../qml"

// The profile and equalizer views inside the shell's root, over the real
// profile and preset models talking to the fake service: which buttons a
// selector offers in each state, what typing does, how an edit ends, what the
// band sliders store, and how the selector's arrow and its message move.
ShellRoot {
    id: entryPoint
    visible: true
    width: 1100
    height: 760

    UserPresetSelector {
        id: presetSelector
        x: 40
        y: 20
        width: 400
        model: equalizerPresetsModel
        profileView: false
    }
    UserPresetSelector {
        id: profileSelector
        x: 520
        y: 20
        width: 400
        model: userProfilesModel
    }
    UserPresetSelectorCompact {
        id: compactSelector
        x: 40
        y: 120
        width: 300
        model: equalizerPresetsModel
        profileView: false
    }
    Item {
        id: elsewhere
        x: 1000
        y: 700
        width: 20
        height: 20
        activeFocusOnTab: true
    }
    EqualizerView {
        id: equalizerView
        y: 240
    }

    // Stand-ins for the full and compact windows: the shell only reads where
    // they are.
    QtObject { id: fakeFull; property int x: 321; property int y: 123; property bool visible: true }
    QtObject { id: fakeCompact; property int x: 1040; property int y: 77; property bool visible: true }

    SignalSpy { id: storedSpy; target: currentEqualizerPreset; signalName: "sliderValuesChanged" }

    // The presets model shows an answer of the service by announcing its
    // current item again; each such announcement is stamped with the
    // questions sent so far whose answers it announces: the current preset,
    // the list, and the picks of a preset (their notice selects the row once
    // more).
    property string lastAnnounced: ""
    property int announcements: 0
    function requestsSent() {
        return serviceProbe.count(21, 1) + "," + serviceProbe.count(22, 1) + "," + serviceProbe.count(21, 2)
    }
    Connections {
        target: equalizerPresetsModel
        function onCurrentItemIndexChanged() {
            entryPoint.lastAnnounced = entryPoint.requestsSent()
            ++entryPoint.announcements
        }
    }

    TestCase {
        name: "ProfileViews"
        when: windowShown

        readonly property string copyName: "ROCK"
        property var factoryValues: []
        property var valuesBeforeEdit: null

        // Every answer the presets model asked for has arrived: an answer
        // that comes during an edit would end it. An answer that finds
        // nothing to show announces nothing (and cannot end an edit either):
        // then the model is taken as settled once it has been quiet a while.
        function settle() {
            // Its own loop, not tryVerify: the requests are counted on the
            // sending thread, and tryVerify asks once more after the last try.
            var seen = ""
            var since = 0
            var settled = false
            for (var waited = 0; waited <= 20000 && !settled; waited += 50) {
                if (lastAnnounced === requestsSent()) {
                    settled = true
                } else {
                    var now = requestsSent() + "/" + announcements
                    if (now !== seen) {
                        seen = now
                        since = Date.now()
                    } else if (Date.now() - since > 1500) {
                        settled = true
                    }
                }
                if (!settled)
                    wait(50)
            }
            verify(settled, "the presets model has the service's answers")
        }

        // cancel, duplicate, save, edit, confirm, revert
        function buttons(selector) {
            var out = ""
            var names = ["cancelButton", "duplicateButton", "saveButton", "editButton", "confirmButton", "revertButton"]
            for (var i = 0; i < names.length; ++i) {
                var b = findChild(selector, names[i])
                verify(b !== null, names[i])
                out += b.visible ? "1" : "0"
            }
            return out
        }
        function selection(selector) { return findChild(selector, "selectionText").text }
        function field(selector) { return findChild(selector, "nameField") }
        function rowOf(name) {
            for (var i = 0; i < equalizerPresetsModel.count; ++i)
                if (presetSelector.rowText(i) === name)
                    return i
            return -1
        }
        function showPreset(name) {
            var row = rowOf(name)
            verify(row >= 0, name + " is in the list")
            if (equalizerPresetsModel.currentItemIndex !== row) {
                // The pick is counted once the service has it; only then can
                // settle() wait for its notice.
                var picks = serviceProbe.count(21, 2)
                equalizerPresetsModel.currentItemIndex = row
                tryVerify(function () { return serviceProbe.count(21, 2) > picks }, 5000)
            }
            tryCompare(equalizerPresetsModel, "name", name, 5000)
            settle()
            valuesBeforeEdit = String(equalizerPresetsModel.currentValues())
        }
        // Replaces the name field's text by typing `keys` as a person would.
        function typeName(selector, keys) {
            field(selector).selectAll()
            keyClick(Qt.Key_Backspace)
            for (var i = 0; i < keys.length; ++i)
                keyClick(keys[i] === " " ? Qt.Key_Space : keys[i] === "\u2190" ? Qt.Key_Left : keys[i])
        }
        // The user copy of the factory preset, made through the selector.
        function showCopy() {
            if (rowOf(copyName) < 0) {
                showPreset("FLAT")
                presetSelector.duplicateItem(presetSelector.currentIndex)
                typeName(presetSelector, copyName.toLowerCase())
                keyClick(Qt.Key_Return)
                tryVerify(function () { return rowOf(copyName) >= 0 }, 5000, "the copy arrives")
                settle()
            }
            showPreset(copyName)
        }
        // A band change that the service stores.
        function editBand(band) {
            var v = equalizerPresetsModel.currentValues()[band]
            currentEqualizerPreset.setSliderValue(band, v < 12 ? v + 1 : v - 1)
            tryCompare(equalizerPresetsModel, "modified", true, 5000)
            settle()
        }

        function initTestCase() {
            tryCompare(equalizerPresetsModel, "valid", true, 5000)
            settle()
            showPreset("FLAT")
            factoryValues = equalizerPresetsModel.currentValues()
        }
        function cleanup() {
            presetSelector.finishEditing(false)
            profileSelector.finishEditing(false)
            presetSelector.comboBox.popup.close()
            mouseMove(elsewhere, 5, 5)
            // An edited preset goes back to what is stored.
            if (equalizerPresetsModel.modified) {
                var values = equalizerPresetsModel.name === "FLAT" ? String(factoryValues) : valuesBeforeEdit
                equalizerPresetsModel.revertItem()
                tryCompare(equalizerPresetsModel, "modified", false, 5000)
                tryVerify(function () { return String(equalizerPresetsModel.currentValues()) === values }, 5000,
                          "the stored values are back")
            }
            settle()
        }
        function cleanupTestCase() {
            var row = rowOf(copyName)
            if (row >= 0) {
                equalizerPresetsModel.removeItem(row)
                tryVerify(function () { return rowOf(copyName) < 0 }, 5000)
            }
            showPreset("FLAT")
        }

        function test_preset_selector_buttons_data() {
            return [
                { tag: "untouched factory preset: duplicate only", copy: false, edit: false, open: false,
                  buttons: "010000", mark: false },
                { tag: "edited factory preset: revert but no save", copy: false, edit: true, open: false,
                  buttons: "010001", mark: true },
                { tag: "user preset: duplicate and rename", copy: true, edit: false, open: false,
                  buttons: "010100", mark: false },
                { tag: "edited user preset: save, rename, revert", copy: true, edit: true, open: false,
                  buttons: "011101", mark: true },
                { tag: "list open: nothing but the list", copy: true, edit: true, open: true,
                  buttons: "000000", mark: true }
            ]
        }
        function test_preset_selector_buttons(data) {
            if (data.copy)
                showCopy()
            else
                showPreset("FLAT")
            if (data.edit)
                editBand(3)
            if (data.open) {
                presetSelector.openPopup()
                verify(presetSelector.chooseMode)
            }
            compare(buttons(presetSelector), data.buttons)
            compare(selection(presetSelector), equalizerPresetsModel.name + (data.mark ? " *" : ""))
        }

        function test_profile_selector_never_offers_save_revert_or_mark() {
            compare(userProfilesModel.name, "DEFAULT")
            for (var modified = 0; modified < 2; ++modified) {
                userProfilesModel.modified = modified === 1
                compare(buttons(profileSelector), "010000", "the factory profile: no rename, no save")
                compare(selection(profileSelector), "DEFAULT")
            }
            userProfilesModel.modified = false
        }

        function test_duplicate_proposes_the_first_free_number_data() {
            return [
                { tag: "factory preset", profile: false, copy: false, proposal: "FLAT(1)" },
                { tag: "user preset", profile: false, copy: true, proposal: "ROCK(1)" },
                { tag: "profile", profile: true, copy: false, proposal: "DEFAULT(1)" }
            ]
        }
        function test_duplicate_proposes_the_first_free_number(data) {
            var selector = data.profile ? profileSelector : presetSelector
            if (data.copy)
                showCopy()
            else if (!data.profile)
                showPreset("FLAT")
            var count = selector.model.count
            mouseClick(findChild(selector, "duplicateButton"))
            verify(selector.editMode)
            verify(selector.cloneMode)
            compare(field(selector).text, data.proposal)
            compare(buttons(selector), "100010", "cancel and confirm")
            mouseClick(findChild(selector, "cancelButton"))
            verify(!selector.editMode)
            wait(100)
            compare(selector.model.count, count, "a cancelled copy makes nothing")
        }

        function test_typed_names_data() {
            return [
                { tag: "lower case shows in capitals", keys: "rock n", text: "ROCK N", confirm: true, message: false },
                { tag: "an existing name", keys: "bass boost", text: "BASS BOOST", confirm: false, message: true },
                { tag: "a blank at the start", keys: " rock", text: " ROCK", confirm: false, message: false },
                { tag: "a blank at the end", keys: "rock ", text: "ROCK ", confirm: false, message: false },
                { tag: "empty", keys: "", text: "", confirm: false, message: false },
                { tag: "a 25th character is refused", keys: "abcdefghijklmnopqrstuvwxyz",
                  text: "ABCDEFGHIJKLMNOPQRSTUVWX", confirm: true, message: false },
                { tag: "\u00df grows to SS and typing goes on behind it", keys: "stra\u00dfex",
                  text: "STRASSEX", confirm: true, message: false },
                { tag: "\u00df typed inside a name, typing goes on behind it", keys: "strae\u2190\u00dfx",
                  text: "STRASSXE", confirm: true, message: false },
                { tag: "\u00df as the 24th character does not fit as SS", keys: "abcdefghijklmnopqrstuvw\u00df",
                  text: "ABCDEFGHIJKLMNOPQRSTUVW", confirm: true, message: false }
            ]
        }
        function test_typed_names(data) {
            showPreset("FLAT")
            var count = equalizerPresetsModel.count
            presetSelector.duplicateItem(presetSelector.currentIndex)
            typeName(presetSelector, data.keys)
            compare(field(presetSelector).text, data.text)
            compare(findChild(presetSelector, "confirmButton").visible, data.confirm)
            compare(findChild(presetSelector, "nameExistsMessage").visible, data.message)
            keyClick(Qt.Key_Escape)
            verify(!presetSelector.editMode)
            compare(equalizerPresetsModel.count, count)
            compare(equalizerPresetsModel.name, "FLAT")
        }

        function test_an_edit_ends_data() {
            return [
                { tag: "Escape", how: "escape", applied: false },
                { tag: "the cancel button", how: "cancel", applied: false },
                { tag: "the focus moves away", how: "focus", applied: false },
                { tag: "the preset changes under it", how: "band", applied: false },
                { tag: "Enter renames", how: "enter", applied: true, name: "LIVE" },
                { tag: "the confirm button renames", how: "confirm", applied: true, name: "STAGE" }
            ]
        }
        function test_an_edit_ends(data) {
            showCopy()
            var typed = data.name || "LIVE"
            // An answer of the service that comes while the name is typed ends
            // the edit, as it should; that is not what this case is about, so
            // the edit starts again once the answers are in.
            for (var attempt = 0; ; ++attempt) {
                var heard = announcements
                mouseClick(findChild(presetSelector, "editButton"))
                verify(presetSelector.editMode)
                verify(!presetSelector.cloneMode)
                typeName(presetSelector, typed.toLowerCase())
                if (announcements === heard || attempt === 3)
                    break
                presetSelector.finishEditing(false)
                settle()
            }
            compare(field(presetSelector).text, typed)
            // The confirm button lies where the edit button was: the pointer
            // leaves it, or the field's losing the focus would count as
            // going to it.
            mouseMove(elsewhere, 5, 5)
            if (data.how === "escape")
                keyClick(Qt.Key_Escape)
            else if (data.how === "cancel")
                mouseClick(findChild(presetSelector, "cancelButton"))
            else if (data.how === "focus")
                elsewhere.forceActiveFocus()
            else if (data.how === "band")
                currentEqualizerPreset.setSliderValue(1, equalizerPresetsModel.currentValues()[1] + 1)
            else if (data.how === "enter")
                keyClick(Qt.Key_Return)
            else {
                var confirm = findChild(presetSelector, "confirmButton")
                verify(confirm.visible)
                mouseClick(confirm)
            }
            verify(!presetSelector.editMode)
            if (data.applied) {
                tryCompare(equalizerPresetsModel, "name", typed, 5000)
                compare(selection(presetSelector), typed)
                // Back to the name the other cases use.
                equalizerPresetsModel.name = copyName
                tryVerify(function () { return rowOf(copyName) >= 0 && rowOf(typed) < 0 }, 5000)
            } else {
                wait(100)
                compare(equalizerPresetsModel.name, copyName)
                compare(field(presetSelector).text, copyName)
                verify(rowOf("LIVE") < 0, "nothing was renamed")
            }
        }

        function test_sliders_store_every_whole_step_data() {
            return [
                { tag: "keys, three steps up", how: "keys", band: 2, steps: 3 },
                { tag: "mouse wheel, two notches down", how: "wheel", band: 5, steps: -2 },
                { tag: "dragging the handle up", how: "drag", band: 7, steps: 0 }
            ]
        }
        function test_sliders_store_every_whole_step(data) {
            showCopy()
            tryVerify(function () { return findChild(equalizerView, "band9") !== null }, 5000)
            var slider = findChild(equalizerView, "band" + data.band)
            var start = equalizerPresetsModel.currentValues()[data.band]
            compare(slider.value, start)
            var seen = []
            var record = function () { seen.push(slider.value) }
            slider.valueChanged.connect(record)
            storedSpy.clear()
            var sets = serviceProbe.count(8, 2)
            if (data.how === "keys") {
                slider.forceActiveFocus()
                for (var k = 0; k < data.steps; ++k)
                    keyClick(Qt.Key_Up)
            } else if (data.how === "wheel") {
                for (var w = 0; w < -data.steps; ++w)
                    mouseWheel(slider, slider.width / 2, slider.height / 2, 0, -120)
            } else {
                var y = slider.sliderHandleY + 1
                mousePress(slider, slider.width / 2, y)
                for (var d = 1; d <= 6; ++d)
                    mouseMove(slider, slider.width / 2, y - d * 9)
                mouseRelease(slider, slider.width / 2, y - 54)
            }
            slider.valueChanged.disconnect(record)
            verify(seen.length > 0, "the slider moved")
            if (data.steps !== 0) {
                compare(seen.length, Math.abs(data.steps), "one change per step")
                compare(slider.value, start + data.steps)
            }
            for (var i = 0; i < seen.length; ++i)
                compare(seen[i], Math.round(seen[i]), "whole steps only")
            // Each change stored once, with the slider's value.
            compare(storedSpy.count, seen.length)
            compare(equalizerPresetsModel.currentValues()[data.band], slider.value)
            tryVerify(function () { return serviceProbe.count(8, 2) - sets === seen.length }, 5000,
                      "one band message per change")
        }

        function test_value_box_text_data() {
            return [
                { tag: "positive", value: 5, text: "+05" },
                { tag: "negative", value: -3, text: "-03" },
                { tag: "zero", value: 0, text: "00" },
                { tag: "top", value: 12, text: "+12" },
                { tag: "bottom", value: -12, text: "-12" },
                { tag: "rounded", value: 4.6, text: "+05" }
            ]
        }
        function test_value_box_text(data) {
            var slider = findChild(equalizerView, "band0")
            compare(slider.valueText(data.value), data.text)
        }

        // The arrow moves down 5 px and back, again and again, while the
        // pointer is over its selector, and rests once it has left.
        // Straight to the language's row: every language on the way would
        // retranslate every view, which takes seconds a step on a busy machine.
        function selectLanguage(id) {
            localizationModel.currentItemIndex = localizationModel.rowOf(id)
            compare(localizationModel.currentLanguageId, id, "no language " + id)
        }
        function collectNamed(item, name, out) {
            if (item.objectName === name && item.visible)
                out.push(item)
            for (var i = 0; i < item.children.length; ++i)
                collectNamed(item.children[i], name, out)
        }

        // The band labels stay apart in every language: at the larger text
        // size of the Japanese, Korean and Chinese views they ran together
        // ("125Hz250Hz500Hz").
        function test_band_labels_stay_apart_data() {
            return [{tag: "English", language: LocalizationModel.EnglishLang},
                    {tag: "German", language: LocalizationModel.GermanLang},
                    {tag: "Japanese", language: LocalizationModel.JapaneseLang},
                    {tag: "Korean", language: LocalizationModel.KoreanLang},
                    {tag: "Simplified Chinese", language: LocalizationModel.SimplifiedChineseLang},
                    {tag: "Traditional Chinese", language: LocalizationModel.TraditionalChineseLang}]
        }
        function test_band_labels_stay_apart(data) {
            var before = localizationModel.currentItemIndex
            selectLanguage(data.language)
            try {
                var labels = []
                collectNamed(equalizerView, "bandLabel", labels)
                compare(labels.length, equalizerBands.length, "one label per band")
                var spans = labels.map(function (l) {
                    var p = l.mapToItem(equalizerView, 0, 0)
                    return {left: p.x, right: p.x + l.contentWidth, text: l.text}
                }).sort(function (a, b) { return a.left - b.left })
                for (var i = 1; i < spans.length; ++i)
                    verify(spans[i - 1].right + 2 <= spans[i].left,
                           spans[i - 1].text + " ends at " + spans[i - 1].right + ", " + spans[i].text + " starts at "
                           + spans[i].left)
            } finally {
                localizationModel.currentItemIndex = before
            }
        }

        function test_arrow_bounces_while_hovered_data() {
            return [{ tag: "full selector", selector: presetSelector, at: 200 },
                    { tag: "compact selector", selector: compactSelector, at: 150 }]
        }
        function test_arrow_bounces_while_hovered(data) {
            var arrow = findChild(data.selector, "arrow")
            verify(arrow !== null)
            compare(arrow.bounceOffset, 0)
            var samples = []
            var record = function () { samples.push(arrow.bounceOffset) }
            arrow.bounceOffsetChanged.connect(record)
            mouseMove(data.selector, data.at, 10)
            // Two full bounces: down to 5, back to 0, down to 5 again.
            tryVerify(function () {
                var phase = 0
                for (var i = 0; i < samples.length; ++i) {
                    if ((phase % 2 === 0 && samples[i] >= 4.9) || (phase % 2 === 1 && samples[i] <= 0.1))
                        ++phase
                }
                return phase >= 3
            }, 10000, "the arrow bounces more than once")
            arrow.bounceOffsetChanged.disconnect(record)
            // Only between its place and 5 px down, turning only at either end.
            var direction = 0
            for (var i = 1; i < samples.length; ++i) {
                verify(samples[i] >= 0 && samples[i] <= 5, "offset " + samples[i])
                var step = samples[i] - samples[i - 1]
                if (step === 0)
                    continue
                var now = step > 0 ? 1 : -1
                if (direction !== 0 && now !== direction)
                    verify(samples[i - 1] >= 4.9 || samples[i - 1] <= 0.1,
                           "turned at " + samples[i - 1] + ", not at either end")
                direction = now
            }
            samples = []
            arrow.bounceOffsetChanged.connect(record)
            mouseMove(elsewhere, 5, 5)
            tryCompare(arrow, "bounceOffset", 0, 5000)
            var count = samples.length
            wait(300)
            arrow.bounceOffsetChanged.disconnect(record)
            compare(samples.length, count, "no motion after the pointer left")
        }

        function le32(v) {
            var out = ""
            for (var i = 0; i < 4; ++i) {
                var b = (v >> (8 * i)) & 0xff
                out += (b < 16 ? "0" : "") + b.toString(16)
            }
            return out
        }
        function profileRow(name) {
            for (var i = 0; i < userProfilesModel.count; ++i)
                if (profileSelector.rowText(i) === name)
                    return i
            return -1
        }

        // A newly applied profile stores the layout of the window in use:
        // which window, and where it is on the screen.
        function test_profile_change_stores_the_current_windows_layout_data() {
            return [{ tag: "full window", compact: false, x: 321, y: 123, type: 0 },
                    { tag: "compact window", compact: true, x: 1040, y: 77, type: 1 }]
        }
        function test_profile_change_stores_the_current_windows_layout(data) {
            entryPoint.compactWindow = fakeCompact
            fakeCompact.visible = data.compact
            entryPoint.currentWindow = data.compact ? fakeCompact : fakeFull
            var before = serviceProbe.count(28, 2)
            var expected = le32(data.x) + le32(data.y) + le32(data.type)
            userProfilesModel.cloneItem("STAGE")
            tryVerify(function () { return profileRow("STAGE") >= 0 }, 5000, "the copy arrives")
            userProfilesModel.currentItemIndex = profileRow("STAGE")
            tryCompare(userProfilesModel, "name", "STAGE", 5000)
            tryVerify(function () { return serviceProbe.count(28, 2) > before }, 5000, "a layout is stored")
            var sent = serviceProbe.received(28, 2)
            compare(sent[sent.length - 1], expected)
            // Back to the one profile the other cases use.
            userProfilesModel.removeItem(profileRow("STAGE"))
            tryVerify(function () { return profileRow("STAGE") < 0 && userProfilesModel.name === "DEFAULT" }, 5000)
            entryPoint.currentWindow = null
            entryPoint.compactWindow = null
            settle()
        }

        // The list unrolls to 24 px a row (at most the selector's maximum)
        // plus 14 when opened, and rolls back up to nothing before it goes.
        function test_list_unrolls_and_rolls_up_data() {
            return [{ tag: "full selector", selector: presetSelector, compact: false },
                    { tag: "compact selector", selector: compactSelector, compact: true }]
        }
        // One unroll and roll-up of the list: the heights it went through
        // while shown, opening and closing.
        function rollOnce(data, popup, full) {
            var heights = []
            var record = function () { if (popup.visible) heights.push(popup.height) }
            popup.heightChanged.connect(record)
            if (data.compact)
                compactSelector.toggle()
            else
                presetSelector.openPopup()
            tryVerify(function () { return popup.opened && popup.height === full }, 5000, "the list is open")
            var opening = heights
            heights = []
            if (data.compact)
                compactSelector.toggle()
            else
                popup.close()
            tryCompare(popup, "visible", false, 5000)
            popup.heightChanged.disconnect(record)
            return [opening, heights]
        }
        function heightsBetween(h, full) {
            var n = 0
            for (var i = 1; i < h.length; ++i)
                if (h[i] > 0 && h[i] < full)
                    ++n
            return n
        }
        function test_list_unrolls_and_rolls_up(data) {
            var popup = data.compact ? findChild(compactSelector, "popup") : presetSelector.comboBox.popup
            verify(popup !== null)
            var full = 24 * Math.min(equalizerPresetsModel.count, data.selector.maxItemsInPopup) + 14
            compare(popup.openHeight, full)
            // The roll lasts a fifth of a second: a loaded machine may draw no
            // frame inside it, so a roll that showed nothing in between is
            // tried again; a list that never animates still fails below.
            var rolls
            for (var attempt = 0; attempt < 4; ++attempt) {
                rolls = rollOnce(data, popup, full)
                for (var r = 0; r < 2; ++r) {
                    var h = rolls[r]
                    for (var i = 1; i < h.length; ++i)
                        verify((h[i] - h[i - 1]) * (r ? -1 : 1) >= 0, (r ? "only shrinks: " : "only grows: ") + h)
                }
                if (heightsBetween(rolls[0], full) > 0 && heightsBetween(rolls[1], full) > 0)
                    break
            }
            var opening = rolls[0]
            var closing = rolls[1]
            verify(opening[0] < full / 2, "opens from (nearly) nothing: " + opening)
            verify(closing.length > 0 && closing[closing.length - 1] < full / 2,
                   "rolls up to (nearly) nothing before it goes: " + closing)
            verify(heightsBetween(opening, full) > 0, "moves through heights in between: " + opening)
            verify(heightsBetween(closing, full) > 0, "moves through heights in between: " + closing)
            verify(!presetSelector.chooseMode)
        }

        // The heights the message box goes through after `key` completes a
        // taken name, from its creation until it is 30 px high.
        function messageHeightsAfter(key) {
            var loader = findChild(presetSelector, "nameExistsMessage")
            verify(!loader.visible)
            var heights = []
            var box = null
            var record = function () { heights.push(box.height) }
            var created = function () {
                box = loader.item
                heights.push(box.height)
                box.heightChanged.connect(record)
            }
            loader.loaded.connect(created)
            keyClick(key)
            loader.loaded.disconnect(created)
            verify(loader.visible)
            tryVerify(function () { return box !== null && box.height === 30 }, 5000)
            compare(box.text, "Sorry, but this name already exists")
            return heights
        }

        // "Sorry, but this name already exists" unrolls from nothing to 30 px
        // each time the typed name is taken.
        function test_message_box_grows_when_the_name_is_taken() {
            showPreset("FLAT")
            presetSelector.duplicateItem(presetSelector.currentIndex)
            for (var round = 0; round < 2; ++round) {
                var heights = []
                var between = 0
                // A machine too busy to draw a frame while the box unrolls
                // shows it whole at once: then it is measured again.
                for (var attempt = 0; attempt < 5 && between === 0; ++attempt) {
                    typeName(presetSelector, "bass boos")
                    heights = messageHeightsAfter("t")
                    verify(heights[0] < 15, "starts from (nearly) nothing: " + heights)
                    for (var i = 1; i < heights.length; ++i) {
                        verify(heights[i] >= heights[i - 1], "only grows: " + heights)
                        if (heights[i] > 0 && heights[i] < 30)
                            ++between
                    }
                }
                verify(between > 0, "it grows through heights in between: " + heights)
                compare(heights[heights.length - 1], 30)
                compare(presetSelector.height, presetSelector.buttonHeight + 30 + 2)
            }
            keyClick(Qt.Key_Escape)
        }
    }
}
