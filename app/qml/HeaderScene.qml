import QtQuick 2.12
import QtQuick.Scene3D 2.0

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

    Scene3D {
        id: scene
        width: 500
        height: 500
        aspects: ["input", "logic"]
        multisample: false
        HeadsetEntity { id: headset }
    }
    ShaderEffectSource {
        id: rendered
        sourceItem: scene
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
        property variant source: rendered
        // The rows the flicker blanks, here when no glitch pass follows.
        property real flickerVal: root.glitchPass ? 0 : root.flickerVal
        fragmentShader: root.shaderSource("qrc:shaders/sobel.frag")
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
        fragmentShader: root.shaderSource("qrc:shaders/glitch.frag")
    }

    // The OpenGL scene graph takes shader source, not a file: read it from the resources.
    function shaderSource(url) {
        var request = new XMLHttpRequest()
        request.open("GET", url, false)
        request.send()
        if (request.responseText === "")
            console.warn("Shader not found: " + url)
        return request.responseText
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
