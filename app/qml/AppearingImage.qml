import QtQuick 2.12

// Reveals its picture from the left by growing its width.
Item {
    id: root
    property alias source: picture.source
    readonly property alias status: picture.status
    property int duration: imageAppearDuration
    property int easingType: Easing.InCubic
    property alias fillMode: picture.fillMode
    signal animationStarted()
    signal animationStopped()
    clip: true
    height: picture.implicitHeight

    function restartAnimation() {
        reveal.restart()
    }

    Image { id: picture }

    NumberAnimation {
        id: reveal
        target: root
        property: "width"
        from: 0
        to: picture.implicitWidth
        duration: root.duration
        easing.type: root.easingType
        onStarted: root.animationStarted()
        onStopped: root.animationStopped()
    }
    Component.onCompleted: reveal.start()
}
