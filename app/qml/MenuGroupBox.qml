import QtQuick 2.12

// A column of menu buttons built from a model (entries may carry buttonName,
// buttonImage, tipContent, opacity and enabled). The hosting view replaces
// switchToButtonImpl.
Column {
    id: box
    property var model: []
    property int selectedButtonIndex: 0
    property bool narrow: false
    property int buttonHeight: 30
    property int buttonWidth: narrow ? 64 : 160
    property bool toolTipVisible: false
    property bool isActive: true
    property bool notSwitchOnCreation: false
    property color invTextColor: invertedTextColor
    property var switchToButtonImpl: function (index) {}
    readonly property int count: buttons.count
    // True once every button of the current model exists.
    property bool complete: false

    spacing: 15

    function entry(index, key, fallback) {
        var e = box.model[index]
        if (e === undefined || e === null)
            return fallback
        if (typeof e === "string")
            return key === "buttonName" ? e : fallback
        return e[key] !== undefined ? e[key] : fallback
    }

    function buttonAt(index) {
        return buttons.itemAt(index)
    }

    function selectButton(index) {
        // Only once every button exists: a half-built menu would lose the mark.
        if (!complete)
            return false
        for (var i = 0; i < buttons.count; ++i)
            buttons.itemAt(i).selected = (i === index)
        selectedButtonIndex = index
        return true
    }

    property int switchCount: 0
    function switchToButton(index) {
        switchCount++
        selectButton(index)
        switchToButtonImpl(index)
    }

    Repeater {
        id: buttons
        model: box.model
        onItemAdded: box.refresh()
        onItemRemoved: box.refresh()
        delegate: MenuButton {
            buttonIndex: index
            width: box.buttonWidth
            height: box.buttonHeight
            narrow: box.narrow
            text: box.entry(index, "buttonName", "")
            buttonImage: box.entry(index, "buttonImage", "")
            tipContent: box.entry(index, "tipContent", "")
            toolTipVisible: box.toolTipVisible
            opacity: box.entry(index, "opacity", 1)
            enabled: box.entry(index, "enabled", true)
            invTextColor: box.invTextColor
            isActive: !selected && enabled && box.isActive
            onReleased: if (isActive) box.switchToButton(buttonIndex)
        }
    }

    function refresh() {
        var all = buttons.count > 0
        for (var i = 0; all && i < buttons.count; ++i)
            all = buttons.itemAt(i) !== null
        if (all === complete)
            return
        complete = all
        if (!all)
            return
        if (notSwitchOnCreation)
            selectButton(selectedButtonIndex)
        else
            switchToButton(selectedButtonIndex)
    }
}
