import QtQuick 2.12

// A 160 x 97 block of the compact window: the equalizer's or the lighting's
// header with its "Edit" link into the full window, a picture and a compact
// selector of the presets.
Item {
    id: block
    property bool isEqualiser: false
    property Component previewCanvas: null
    property int currentActiveIndex: 0
    property alias maxItemsInPopup: selector.maxItemsInPopup
    readonly property color baseColor: basicElementColor
    readonly property color highlight: accentColor
    width: 160
    height: 97

    BasicText {
        x: 0
        y: 0
        color: block.baseColor
        font.pixelSize: 12
        bold: true
        text: block.isEqualiser ? qsTr("EQUALIZER") : qsTr("LIGHTING")
    }
    BasicText {
        objectName: "editLink"
        anchors.right: parent.right
        // Side by side in the compact window the blocks touch: the link keeps
        // clear of the next block's header.
        anchors.rightMargin: 12
        y: 0
        color: block.highlight
        font.pixelSize: 12
        text: qsTr("Edit")
        MouseArea {
            anchors.fill: parent
            onClicked: {
                if (typeof fullWindow === "undefined")
                    return
                fullWindow.showWindow()
                fullWindow.showPresetView(block.isEqualiser)
            }
        }
    }
    Loader {
        y: 26
        width: parent.width
        height: 22
        sourceComponent: block.previewCanvas
    }
    UserPresetSelectorCompact {
        id: selector
        y: 60
        width: parent.width
        isLeftAligment: true
        profileView: false
        model: block.isEqualiser ? equalizerPresetsModel : lightingProfilesModel
        onCurrentIndexChanged: if (currentIndex >= 0) block.currentActiveIndex = currentIndex
    }
}
