import QtQuick 2.12
import Qt3D.Core 2.12
import Qt3D.Render 2.12
import Qt3D.Extras 2.12
import Qt3D.Input 2.12
import Sorella 1.0

// The headset in 3D: it swings slowly while idle and follows the head tracker.
Entity {
    id: root
    property bool visible: true
    property bool headTrackingEnabled: true
    property real swingAngle: 80
    property bool tracking: false
    readonly property alias idleRunning: swing.running
    readonly property alias idlePaused: swing.paused

    components: visible ? [renderSettings, input, transform, mesh, material] : [renderSettings, input]

    Camera {
        id: camera
        projectionType: CameraLens.PerspectiveProjection
        fieldOfView: 30
        nearPlane: 0.1
        farPlane: 100
        aspectRatio: 1
        position: Qt.vector3d(0, 0, -68)
        upVector: Qt.vector3d(0, 1, 0)
        viewCenter: Qt.vector3d(0, 0, 0)
    }
    RenderSettings {
        id: renderSettings
        activeFrameGraph: ForwardRenderer {
            camera: camera
            clearColor: "transparent"
        }
    }
    InputSettings { id: input }

    Transform {
        id: transform
        translation: Qt.vector3d(0, 0, 0)
        scale: 1
        rotation: root.tracking ? headTrackingDataProperty.headTrackingData
                                : fromAxisAndAngle(Qt.vector3d(0, 1, 0), root.swingAngle)
    }
    Mesh {
        id: mesh
        source: "qrc:/res/velmora-wireframe-3d-model.obj"
    }
    PhongMaterial {
        id: material
        ambient: accentColor
        diffuse: "#808080"
        specular: "#ffffff"
        shininess: 40
    }

    NumberAnimation {
        id: swing
        target: root
        property: "swingAngle"
        from: 80
        to: 155
        duration: 5000
        easing.type: Easing.InOutCubic
        onFinished: {
            var f = from
            from = to
            to = f
            start()
        }
    }
    Timer {
        id: idleTimer
        interval: 50
        onTriggered: {
            root.tracking = false
            if (!swing.running)
                swing.start()
            else if (swing.paused)
                swing.resume()
        }
    }
    Connections {
        target: headTrackingDataProperty
        enabled: root.headTrackingEnabled
        function onHeadTrackingDataChanged() {
            swing.stop()
            root.tracking = true
            idleTimer.restart()
        }
    }
    Connections {
        target: deviceModelProperty
        function onDevModelChanged() {
            if (deviceModelProperty.devModel === DevModel.ModelVelmoraDisconnected)
                root.pauseSwing()
            else if (swing.paused)
                swing.resume()
        }
    }
    Connections {
        target: currentApp
        function onActivateBackTasks(activate) {
            if (!activate)
                root.pauseSwing()
            else if (swing.paused)
                swing.resume()
        }
    }
    // A swing that the tracker has stopped has nothing to pause: the idle
    // timer starts it afresh when the samples end.
    function pauseSwing() {
        if (swing.running)
            swing.pause()
    }
    Component.onCompleted: {
        // The scene is made only while its window shows, after the window's
        // own start and the headset's arrival have been announced: nothing
        // would resume a swing paused here. Only the lack of a headset holds it.
        swing.start()
        if (deviceModelProperty.devModel === DevModel.ModelVelmoraDisconnected)
            swing.pause()
    }
}
