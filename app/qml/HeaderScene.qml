import QtQuick 2.12
import QtQuick.Scene3D 2.0
import QtQuick.Window 2.12
import Sorella 1.0

// The header's 3D headset, drawn as glowing edges with an occasional glitch.
Item {
    id: root
    width: 500
    height: 500
    property int glitchVal: 5
    property int flickerVal: 0
    property int flickerPasses: 0
    // The glitch's pass costs a second texture and a shader over it on every
    // frame; calm, it would only copy the edges, so the edge pass draws
    // straight into the window. Set to keep the pass while calm.
    property bool keepGlitchPass: false
    readonly property bool glitchPass: keepGlitchPass || glitchVal < 5
    property alias glitchTimer: glitchTimer
    property alias flickerTimer: flickerTimer
    property alias headset: headset

    HeadsetMotion { id: headset }

    // The 3D scene asks the window for a frame on every frame it is part of,
    // moving or not, so a window that holds one never stops drawing. While
    // the headset rests, its last picture is kept and the scene is dropped;
    // the glitch and the flicker redraw only the passes over that picture.
    // When the headset moves, the scene is made again, and the kept picture
    // shows until the new scene has drawn a few frames of its own.
    readonly property bool still: !headset.moving && framesSinceMove >= 3
    property int framesSinceMove: 0
    property bool resting: false
    property int liveFrames: 0
    readonly property bool showKept: resting || (kept.status === Image.Ready && liveFrames < 10)
    property alias sceneLoader: live
    Connections {
        target: headset
        function onMovingChanged() { root.framesSinceMove = 0 }
    }
    Connections {
        target: root.Window.window
        function onFrameSwapped() {
            if (!headset.moving && !root.still)
                root.framesSinceMove += 1
            if (!root.resting && live.item && root.liveFrames < 10)
                root.liveFrames += 1
        }
    }
    onStillChanged: {
        if (!still) {
            resting = false
            follow()
            return
        }
        if (!live.item)
            return
        live.item.grabToImage(function (result) {
            if (!root.still)
                return
            kept.source = result.url
            root.resting = true
            root.follow()
        })
    }
    // A scene just made has posted set-up of its own to this thread; it is
    // dropped only once that has run.
    SceneSyncWatch {
        id: sync
        window: root.Window.window
        onSettledChanged: root.follow()
    }
    function follow() {
        if (!resting) {
            if (!live.active) {
                liveFrames = 0
                live.active = true
            }
        } else if (sync.settled) {
            live.active = false
        }
    }

    Loader {
        id: live
        width: 500
        height: 500
        active: true
        sourceComponent: Scene3D {
            width: 500
            height: 500
            aspects: ["input", "logic"]
            multisample: false
            HeadsetEntity { motion: headset }
        }
    }
    Image {
        id: kept
        visible: false
        width: 500
        height: 500
        // Texel for texel, as the live picture is read.
        smooth: false
    }
    ShaderEffectSource {
        id: rendered
        sourceItem: live.item
        hideSource: true
        visible: false
        // The texture is as large as the item and the edge pass reads whole
        // texels, where a linear lookup gives the same colour and costs far
        // more under software GL.
        smooth: false
    }
    ShaderEffect {
        id: edges
        width: 500
        height: 500
        property variant source: root.showKept ? kept : rendered
        // The rows the flicker blanks, here when no glitch pass follows.
        property real flickerVal: root.glitchPass ? 0 : root.flickerVal
        // Named by URL, the scene graph reads the source itself; read by a
        // QML request, the engine would keep a network manager whose thread
        // wakes the program every 10 s, shown or not.
        fragmentShader: "qrc:/shaders/sobel.frag"
    }
    ShaderEffectSource {
        id: edgeImage
        // Without a source item it draws nothing and hides nothing.
        sourceItem: root.glitchPass ? edges : null
        hideSource: true
        visible: false
    }
    ShaderEffect {
        objectName: "glitch"
        width: 500
        height: 500
        visible: root.glitchPass
        property variant source: edgeImage
        property real glitchVal: root.glitchVal
        property real flickerVal: root.flickerVal
        fragmentShader: "qrc:/shaders/glitch.frag"
    }

    function randomInterval(from, to) { return from + Math.floor(Math.random() * (to - from + 1)) }

    // A glitch every one to two minutes: five 50 ms steps from 0 back to calm.
    SpyTimer {
        id: glitchTimer
        interval: root.randomInterval(60000, 120000)
        repeat: true
        running: true
        onTriggered: {
            glitchTimer.stop()
            root.glitchVal = 0
            glitchStep.start()
        }
    }
    SpyTimer {
        id: glitchStep
        interval: 50
        repeat: true
        onTriggered: {
            root.glitchVal += 1
            if (root.glitchVal >= 5) {
                glitchStep.stop()
                glitchTimer.restart()
            }
        }
    }
    // A flicker every 8 to 15 s: the blanked rows sweep once from 5 to 20.
    SpyTimer {
        id: flickerTimer
        interval: root.randomInterval(8000, 15000)
        running: true
        onTriggered: {
            root.flickerVal = 5
            root.flickerPasses = 0
            flickerStep.start()
        }
    }
    SpyTimer {
        id: flickerStep
        interval: 100
        repeat: true
        onTriggered: {
            root.flickerVal += 1
            if (root.flickerVal >= 20) {
                root.flickerVal = 5
                root.flickerPasses += 1
            }
            if (root.flickerPasses >= 1) {
                root.flickerVal = 0
                flickerStep.stop()
                flickerTimer.start()
            }
        }
    }
}
