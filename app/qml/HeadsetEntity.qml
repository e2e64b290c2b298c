import QtQuick 2.12
import Qt3D.Core 2.12
import Qt3D.Render 2.12
import Qt3D.Extras 2.12
import Qt3D.Input 2.12
import Sorella 1.0

// The headset in 3D, turned as its motion says.
Entity {
    id: root
    property bool visible: true
    // Turns the headset (a HeadsetMotion).
    property Item motion: null
    readonly property bool headTrackingEnabled: motion ? motion.headTrackingEnabled : false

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
        // A frame only when the headset has moved: the swing and the tracker
        // move it, a still headset costs nothing.
        renderPolicy: RenderSettings.OnDemand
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
        rotation: root.motion && root.motion.tracking ? headTrackingDataProperty.headTrackingData
                                : fromAxisAndAngle(Qt.vector3d(0, 1, 0), root.motion ? root.motion.swingAngle : 80)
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
}
