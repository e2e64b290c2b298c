import QtQuick 2.12
import QtQuick.Controls 2.12

// The selector of the current profile or preset of a model, with rename,
// duplicate, save, revert and, in its list, delete. It holds nothing but its
// editing state: every change is the model's, and it follows the model's
// signals.
Item {
    id: selector
    property var model: null
    property Component contentDelegate: defaultDelegate
    property bool profileView: true
    property bool whiteView: !profileView
    property bool editMode: false
    property bool chooseMode: false
    property bool cloneMode: false
    property bool aboutToClone: false
    property bool nameExists: false
    property bool selectionEditable: model ? !model.readOnly : false
    property string currentSelection: model ? model.name + modifiedMark() : ""
    property bool disabledState: false
    property bool showSaveRevertButtons: profileView ? false : (model ? model.modified : false)
    property int borderWidth: 1
    property int buttonHeight: 30
    property int buttonWidth: 30
    property int itemListHeight: 136
    property int maxItemsInPopup: 15
    property alias comboBox: comboBox
    property alias currentIndex: comboBox.currentIndex
    property alias highlightedIndex: comboBox.highlightedIndex
    property alias validator: nameField.validator
    property alias nameField: nameField

    readonly property color baseColor: basicElementColor
    readonly property color backColor: applicationBackground
    readonly property color highlight: accentColor
    readonly property string inv: whiteView ? "" : "-inverted"

    readonly property bool cancelVisible: editMode
    readonly property bool duplicateVisible: !editMode && !chooseMode && model !== null
                                             && model.count < model.maxCount && !disabledState
    readonly property bool editVisible: selectionEditable && !editMode && !chooseMode
    readonly property bool confirmVisible: editMode && nameField.text.length > 0 && !nameExists
                                           && (nameField.acceptableInput || aboutToClone)
    readonly property bool revertVisible: showSaveRevertButtons && !editMode && !chooseMode
    readonly property bool saveVisible: revertVisible && selectionEditable

    width: 400
    height: buttonHeight + (messageBox.item ? messageBox.item.height + 2 : 0)
    enabled: !disabledState

    function modifiedMark() { return showSaveRevertButtons ? " *" : "" }
    function rowText(index) {
        if (!model || index < 0 || index >= model.count)
            return ""
        return comboBox.textAt(index)
    }

    function removeItem(index) {
        comboBox.popup.close()
        model.removeItem(index)
        comboBox.currentIndex = model.currentItemIndex
        currentSelection = model.name
        selectionEditable = !model.readOnly
    }
    function revertItem(index) { if (!profileView) model.revertItem() }
    function saveItem(index) { model.saveItem() }
    function duplicateItem(index) {
        aboutToClone = true
        nameField.text = validator.newName(model.name)
        cloneMode = true
        forceEditMode()
    }
    function forceEditMode() {
        comboBox.popup.close()
        editMode = true
        nameField.readOnly = false
        nameField.forceActiveFocus()
        aboutToClone = false
    }
    function finishEditing(apply) {
        if (!editMode)
            return
        editMode = false
        nameField.readOnly = true
        if (apply) {
            if (nameField.text !== model.name && !cloneMode)
                model.name = nameField.text.trim()
            currentSelection = nameField.text + (model.modified && !profileView ? " *" : "")
        } else {
            nameField.text = model.name
            cloneMode = false
        }
        if (cloneMode) {
            cloneMode = false
            model.cloneItem(nameField.text.trim())
            selectionEditable = !model.readOnly
        }
    }
    function openPopup() {
        if (editMode || chooseMode)
            return
        if (!profileView)
            model.currentItemAboutToChange()
        chooseMode = true
        comboBox.popup.open()
    }
    function pickRow(index) {
        chooseMode = false
        comboBox.popup.close()
        comboBox.currentIndex = index
        model.currentItemIndex = index
        showSaveRevertButtons = profileView ? false : model.modified
        currentSelection = rowText(index) + modifiedMark()
        selectionEditable = !model.readOnly
    }

    Component.onCompleted: {
        if (model) {
            comboBox.currentIndex = model.currentItemIndex
            currentSelection = model.name + modifiedMark()
            nameField.text = model.name
        }
    }
    onVisibleChanged: if (!visible) comboBox.popup.close()

    Connections {
        target: selector.model
        function onNameChanged() {
            comboBox.currentIndex = selector.model.currentItemIndex
            selector.currentSelection = selector.model.name + selector.modifiedMark()
            if (!selector.editMode)
                nameField.text = selector.model.name
        }
        function onCurrentItemIndexChanged() {
            comboBox.currentIndex = selector.model.currentItemIndex
            selector.showSaveRevertButtons = selector.profileView ? false : selector.model.modified
            selector.currentSelection = selector.rowText(comboBox.currentIndex) + selector.modifiedMark()
            selector.selectionEditable = !selector.model.readOnly
        }
        function onModifiedChanged() {
            selector.finishEditing(false)
            selector.showSaveRevertButtons = selector.profileView ? false : selector.model.modified
            selector.currentSelection = selector.model.name + selector.modifiedMark()
        }
        function onCountChanged() { selector.finishEditing(false) }
        // The newly applied profile keeps the layout of the window in use:
        // the shell's current window and its position (the shell's root
        // item has no position of its own on the screen).
        function onProfileChanged() {
            if (typeof entryPoint !== "undefined")
                entryPoint.storeLayout()
        }
        ignoreUnknownSignals: true
    }
    Connections {
        target: nameField.validator
        function onNameExistsSignal(exists) { selector.nameExists = exists }
        ignoreUnknownSignals: true
    }

    Component {
        id: defaultDelegate
        UserProfileDelegate {
            width: comboBox.width
            highlighted: comboBox.highlightedIndex === index
            textColor: selector.whiteView ? selector.backColor : selector.baseColor
            showModifiedMark: !selector.profileView
            // The last profile cannot go.
            itemIsNotLast: !selector.profileView || selector.model.count > 1
            function removeItem(index) { selector.removeItem(index) }
            onClicked: selector.pickRow(index)
        }
    }

    Rectangle {
        id: frame
        width: parent.width
        height: selector.buttonHeight
        color: selector.profileView ? selector.backColor : selector.baseColor
        border.color: selector.baseColor
        border.width: selector.borderWidth
        opacity: selector.disabledState ? 0.4 : 1

        UserPresetSelectorButton {
            objectName: "cancelButton"
            x: 0
            visible: selector.cancelVisible
            iconSource: "qrc:/res/selector/ic-close" + selector.inv + ".png"
            hoverSource: "qrc:/res/selector/hovered-icon" + selector.inv + ".png"
            onClicked: selector.finishEditing(false)
        }
        UserPresetSelectorButton {
            objectName: "duplicateButton"
            x: 0
            visible: selector.duplicateVisible
            iconSource: "qrc:/res/selector/ic-duplicate" + selector.inv + ".png"
            hoverSource: "qrc:/res/selector/hovered-icon" + selector.inv + ".png"
            onClicked: selector.duplicateItem(comboBox.currentIndex)
        }
        UserPresetSelectorButton {
            objectName: "saveButton"
            x: 30
            visible: selector.saveVisible
            iconSource: "qrc:/res/selector/ic-save" + selector.inv + ".png"
            hoverSource: "qrc:/res/selector/hovered-icon" + selector.inv + ".png"
            onClicked: {
                selector.model.modified = false
                selector.saveItem(comboBox.currentIndex)
            }
        }
        UserPresetSelectorButton {
            objectName: "editButton"
            x: 60
            visible: selector.editVisible
            iconSource: selector.profileView ? "qrc:/res/selector/ic-edit-inverted.png" : "qrc:/res/selector/ic-edit.png"
            hoverSource: "qrc:/res/selector/hovered-icon" + selector.inv + ".png"
            onClicked: selector.forceEditMode()
        }
        UserPresetSelectorButton {
            id: confirmButton
            objectName: "confirmButton"
            x: 60
            visible: selector.confirmVisible
            iconSource: "qrc:/res/selector/ic-done" + selector.inv + ".png"
            hoverSource: "qrc:/res/selector/hovered-icon" + selector.inv + ".png"
            onClicked: selector.finishEditing(true)
        }
        UserPresetSelectorButton {
            objectName: "revertButton"
            x: 90
            visible: selector.revertVisible
            iconSource: "qrc:/res/selector/ic-revert-2.png"
            hoverSource: "qrc:/res/selector/hovered-icon" + selector.inv + ".png"
            onClicked: selector.revertItem(comboBox.currentIndex)
        }

        BasicText {
            id: selectionText
            objectName: "selectionText"
            x: 139 + 8
            width: parent.width - x - 24
            anchors.verticalCenter: parent.verticalCenter
            visible: !selector.editMode
            elide: Text.ElideMiddle
            color: selector.profileView ? selector.baseColor : selector.backColor
            bold: true
            font.pixelSize: 14
            text: selector.currentSelection
            MouseArea {
                anchors.fill: parent
                onClicked: selector.chooseMode ? comboBox.popup.close() : selector.openPopup()
            }
        }
        TextInput {
            id: nameField
            objectName: "nameField"
            x: 139 + 8
            width: parent.width - x - 24
            anchors.verticalCenter: parent.verticalCenter
            visible: selector.editMode
            readOnly: true
            color: selector.profileView ? selector.baseColor : selector.backColor
            selectionColor: selector.highlight
            font.family: customFontBold.name
            font.pixelSize: 14
            font.bold: true
            // No maximumLength: it cuts what is typed at 24 UTF-16 units, so a
            // character beyond a surrogate pair's first half would be kept
            // half; the validator refuses a 25th unit as a whole keystroke.
            inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
            validator: selector.model ? selector.model.selectorValidator : null
            // The text as last accepted, upper-cased: what a keystroke that
            // would not fit once upper-cased falls back to.
            property string acceptedText: ""
            onTextChanged: {
                var upper = text.toUpperCase()
                if (upper === text) {
                    acceptedText = text
                    return
                }
                // Upper case can be longer ("\u00df" is "SS"): the cursor stays
                // behind the same characters, not at the same index.
                var at = text.slice(0, cursorPosition).toUpperCase().length
                if (upper.length > 24) {
                    at = Math.max(0, cursorPosition - (text.length - acceptedText.length))
                    upper = acceptedText
                }
                text = upper
                cursorPosition = Math.min(at, upper.length)
            }
            onAccepted: selector.finishEditing(true)
            Keys.onEscapePressed: selector.finishEditing(false)
            onActiveFocusChanged: if (!activeFocus && !confirmButton.hovered) selector.finishEditing(false)
        }
        SelectorArrow {
            objectName: "arrow"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            opened: selector.chooseMode
            bouncing: pointer.hovered && !selector.chooseMode && !selector.editMode
            // The pictures are light; on the light preset selectors a dark
            // disc carries them.
            Rectangle {
                z: -1
                anchors.centerIn: parent
                width: 18
                height: 18
                radius: 9
                color: selector.backColor
                visible: selector.whiteView
            }
            MouseArea {
                anchors.fill: parent
                anchors.margins: -6
                onClicked: selector.chooseMode ? comboBox.popup.close() : selector.openPopup()
            }
        }
        // Sees the pointer over the whole selector, its buttons included.
        HoverHandler { id: pointer }
        Rectangle {
            visible: !selector.profileView
            anchors.top: parent.bottom
            width: parent.width
            height: 1
            color: selector.baseColor
        }
    }

    // The list: a combo box only for its pop-up, model and highlight.
    ComboBox {
        id: comboBox
        y: selector.buttonHeight
        width: parent.width
        height: 0
        background: Item {}
        contentItem: Item {}
        indicator: null
        textRole: "name"
        model: selector.model
        delegate: selector.contentDelegate
        popup: Popup {
            y: 1
            width: comboBox.width
            padding: 1
            objectName: "popup"
            readonly property real openHeight: 24 * Math.min(comboBox.count, selector.maxItemsInPopup) + 14
            height: openHeight
            // Unrolls when opened and rolls up before it goes.
            enter: Transition { NumberAnimation { property: "height"; from: 0; to: comboBox.popup.openHeight; duration: 200 } }
            exit: Transition { NumberAnimation { property: "height"; to: 0; duration: 200 } }
            onClosed: selector.chooseMode = false
            background: Rectangle {
                color: selector.backColor
                border.color: selector.baseColor
            }
            contentItem: ListView {
                objectName: "popupList"
                clip: true
                topMargin: 7
                implicitHeight: contentHeight
                model: comboBox.popup.visible ? comboBox.delegateModel : null
                currentIndex: comboBox.highlightedIndex
                ScrollBar.vertical: ScrollBar {
                    policy: comboBox.count > selector.maxItemsInPopup ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                }
            }
        }
    }

    // Made anew each time the name is taken, so that it unrolls every time.
    Loader {
        id: messageBox
        objectName: "nameExistsMessage"
        y: selector.buttonHeight + 2
        width: parent.width
        active: selector.nameExists && selector.editMode
        visible: active
        sourceComponent: SelectorMessageBox {
            objectName: "nameExistsBox"
            width: messageBox.width
            text: qsTr("Sorry, but this name already exists")
        }
    }
}
