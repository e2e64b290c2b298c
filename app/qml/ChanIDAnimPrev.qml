import QtQuick 2.12

// The channel-identification preview: the head in the middle, seven speakers
// around it that play in turn (the demonstration) or on a click.
Item {
    id: chanPreview
    objectName: "chanIdPreview"
    property int animationMode: -1
    property int playingCount: 0
    property int currentIndex: 0
    property bool demonstrating: false
    property alias speakers: speakerList
    width: 780
    height: 439

    Image { anchors.fill: parent; source: "qrc:/res/menu-channels-id.png" }

    AnimatedImage {
        id: head
        anchors.centerIn: parent
        speed: 6
        source: "qrc:/res/spatial-sound-full.gif"
        playing: chanPreview.visible
    }
    AnimatedImage {
        id: channelAnimation
        anchors.fill: parent
        fillMode: Image.PreserveAspectCrop
        speed: 32
        visible: chanPreview.playingCount > 0
        playing: visible
    }

    readonly property var table: [
        { channel: "ID_Center", x: 380, y: 29, tip: qsTr("CENTER"), right: false, big: false },
        { channel: "ID_Right", x: 480, y: 60, tip: qsTr("RIGHT"), right: false, big: false },
        { channel: "ID_AuxRight", x: 561, y: 208, tip: qsTr("RIGHT SIDE \nSURROUND"), right: true, big: true },
        { channel: "ID_Back_Right", x: 466, y: 362, tip: qsTr("RIGHT REAR \nSURROUND"), right: true, big: true },
        { channel: "ID_Back_Left", x: 292, y: 362, tip: qsTr("LEFT REAR \n SURROUND"), right: false, big: true },
        { channel: "ID_AuxLeft", x: 206, y: -1, tip: qsTr("LEFT SIDE \n SURROUND"), right: false, big: true },
        { channel: "ID_Left", x: 278, y: 60, tip: qsTr("LEFT"), right: false, big: false }
    ]

    Item {
        id: speakerList
        anchors.fill: parent
        visible: false
        Repeater {
            id: buttons
            model: chanPreview.table
            BtnChanIDAnimPrev {
                x: modelData.x
                y: modelData.y < 0 ? (chanPreview.height - height) / 2 : modelData.y
                channel: modelData.channel
                tip: modelData.tip
                tipRight: modelData.right
                tipBig: modelData.big
                preview: chanPreview
                onClicked: {
                    chanPreview.stopDemonstration()
                    playSoundEffect(true)
                }
            }
        }
    }

    function button(i) { return buttons.itemAt(i) }

    function playPauseAnimation(speaker, started) {
        if (started) {
            channelAnimation.source = speaker.animation
            playingCount += 1
            return
        }
        playingCount = Math.max(0, playingCount - 1)
        if (!demonstrating)
            return
        // The index never names a speaker past the last, even for a moment.
        if (currentIndex + 1 >= buttons.count) {
            demonstrating = false
            currentIndex = 0
            return
        }
        currentIndex += 1
        button(currentIndex).playSoundEffect(true)
    }

    function stopDemonstration() {
        demonstrating = false
        if (button(currentIndex))
            button(currentIndex).playSoundEffect(false)
        if (button(0))
            button(0).playSoundEffect(false)
        currentIndex = 0
    }
    function startDemonstration() {
        currentIndex = 0
        demonstrating = true
        if (button(0))
            button(0).playSoundEffect(true)
    }

    onAnimationModeChanged: {
        switch (animationMode) {
        case -2:
            stopDemonstration()
            break
        case 0:
        case 1:
        case 2:
            stopDemonstration()
            speakerList.visible = false
            head.source = animationMode === 2 ? "qrc:/res/spatial-sound-off.gif" : "qrc:/res/spatial-sound-full.gif"
            break
        case 3:
            speakerList.visible = true
            head.source = "qrc:/res/spatial-sound-head-only.gif"
            startDemonstration()
            break
        }
    }
}
