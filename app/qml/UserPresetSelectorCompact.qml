import QtQuick 2.12
import QtQuick.Controls 2.12

// The compact window's read-only selector: a label, the current item and a
// list to pick another; no editing.
Item {
    id: selector
    property var model: null
    property string presetName: ""
    property bool profileView: true
    property bool isLeftAligment: false
    property int maxItemsInPopup: 5
    property int itemListHeight: 24 * maxItemsInPopup + 14
    property alias popupOpened: list.visible
    property alias comboBoxTextElide: current.elide
    readonly property color baseColor: basicElementColor
    readonly property color backColor: applicationBackground
    readonly property int currentIndex: model ? model.currentItemIndex : -1

    function onEnteredEvent() {}
    function onExitedEvent() {}
    function mark() { return !profileView && model && model.modified ? " *" : "" }
    function refresh() { current.text = model ? model.name + mark() : "" }
    function toggle() {
        if (list.visible) {
            list.close()
            return
        }
        if (!profileView)
            model.currentItemAboutToChange()
        list.open()
    }

    width: 300
    height: 24
    Component.onCompleted: refresh()
    Keys.onEscapePressed: list.close()

    Connections {
        target: selector.model
        function onNameChanged() { selector.refresh() }
        function onCurrentItemIndexChanged() { selector.refresh() }
        function onModifiedChanged() { selector.refresh() }
        ignoreUnknownSignals: true
    }

    BasicText {
        id: label
        x: 30
        width: selector.isLeftAligment ? 0 : 109
        visible: !selector.isLeftAligment
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignRight
        color: selector.baseColor
        opacity: 0.7
        font.pixelSize: 12
        text: selector.presetName
    }
    BasicText {
        id: current
        objectName: "currentText"
        x: selector.isLeftAligment ? 0 : label.x + label.width + 8
        width: parent.width - x - 16
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideMiddle
        color: selector.baseColor
        font.pixelSize: 12
        bold: true
    }
    SelectorArrow {
        objectName: "arrow"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        opened: list.visible
        bouncing: pointer.containsMouse && !list.visible
    }
    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        onClicked: selector.toggle()
        onEntered: selector.onEnteredEvent()
        onExited: selector.onExitedEvent()
    }
    Popup {
        id: list
        y: selector.height
        x: current.x
        width: selector.width - current.x
        padding: 1
        objectName: "popup"
        readonly property real openHeight: 24 * Math.min(selector.model ? selector.model.count : 0, selector.maxItemsInPopup) + 14
        height: openHeight
        // Unrolls when opened and rolls up before it goes.
        enter: Transition { NumberAnimation { property: "height"; from: 0; to: list.openHeight; duration: 200 } }
        exit: Transition { NumberAnimation { property: "height"; to: 0; duration: 200 } }
        background: Rectangle { color: selector.backColor; border.color: selector.baseColor }
        contentItem: ListView {
            clip: true
            topMargin: 7
            model: list.visible ? selector.model : null
            ScrollBar.vertical: ScrollBar {
                policy: selector.model && selector.model.count > selector.maxItemsInPopup ? ScrollBar.AlwaysOn
                                                                                        : ScrollBar.AlwaysOff
            }
            delegate: UserProfileDelegateCompact {
                width: list.width - 2
                highlighted: index === selector.currentIndex
                showModifiedMark: !selector.profileView
                onClicked: {
                    list.close()
                    selector.model.currentItemIndex = index
                    current.text = model.name + (!selector.profileView && model.modified === true ? " *" : "")
                }
            }
        }
    }
}
