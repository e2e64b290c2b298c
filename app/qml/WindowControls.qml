import QtQuick 2.12

// Close, maximize or slim-down, and minimize, 45 px apart from the right.
Item {
    id: controls
    property bool compact: false
    width: 19 + 2 * 45
    height: 19

    WindowControlButton {
        objectName: "closeButton"
        x: controls.width - 19
        source: "qrc:/res/win-close.png"
        action: function () { entryPoint.closeByUser() }
    }
    WindowControlButton {
        objectName: "switchButton"
        x: controls.width - 19 - 45
        source: controls.compact ? "qrc:/res/win-maximize.png" : "qrc:/res/win-slimdown.png"
        action: function () { entryPoint.switchWindow() }
    }
    WindowControlButton {
        objectName: "minimizeButton"
        x: controls.width - 19 - 90
        source: "qrc:/res/win-minimize.png"
        action: function () { entryPoint.minimizeWindow() }
    }
}
