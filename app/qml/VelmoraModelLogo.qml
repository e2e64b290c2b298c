import QtQuick 2.12

// The family logo followed by the connected model's logo.
Item {
    id: root
    property bool full: true
    property int nameModelPadding: 2
    property int model: deviceModelProperty.devModel
    readonly property var modelKeys: ["arvo", "belk", "cindra", "dask", "evrin"]
    width: family.width + (modelLogo.visible ? nameModelPadding + modelLogo.width : 0)
    height: family.height

    Image {
        id: family
        source: root.full ? "qrc:/res/logo-family.png" : "qrc:/res/logo-family-tray.png"
    }
    Image {
        id: modelLogo
        objectName: "modelLogo"
        visible: root.model >= 0 && root.model < root.modelKeys.length
        source: visible ? "qrc:/res/logo-" + root.modelKeys[root.model] + (root.full ? "" : "-tray") + ".png" : ""
        anchors.left: family.right
        anchors.leftMargin: root.nameModelPadding
        anchors.bottom: family.bottom
        anchors.bottomMargin: root.nameModelPadding
    }
}
