import QtQuick 2.12
import QtQuick.Controls 2.12

// A button whose border breathes while it is hovered.
Button {
    id: control
    property bool isActive: true
    property color backgroundColor: "transparent"
    property real backgroundOpacity: 1
    property bool alwaysAnimated: false
    property int borderWidth: 1
    property color textColor: basicElementColor
    property real textOpacity: 1
    property bool textBold: false

    hoverEnabled: true
    padding: 0
    implicitWidth: defaultHorizontalControlWidth
    implicitHeight: 30
    font.family: customFontNormal.name
    font.pixelSize: basicFontPixelSize

    readonly property bool breathing: (hovered && isActive) || alwaysAnimated

    contentItem: BasicText {
        text: control.text
        bold: control.textBold
        color: control.textColor
        opacity: control.textOpacity
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        // A text a little too long (a download's "100%" beside its CANCEL box)
        // is set smaller rather than cut; only a far longer one is elided.
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: Math.round(font.pixelSize * 0.7)
        elide: Text.ElideRight
    }

    background: Rectangle {
        id: frame
        color: control.state === "clicked" ? basicElementColorPressed : control.backgroundColor
        border.width: control.borderWidth
        border.color: basicElementColor
        opacity: (control.pressed && control.isActive) ? 1 : control.backgroundOpacity

        SequentialAnimation on border.color {
            running: control.breathing
            loops: Animation.Infinite
            ColorAnimation { to: "#66ffffff"; duration: 450 }
            ColorAnimation { to: "#ffffff"; duration: 150 }
            onRunningChanged: if (!running) frame.border.color = basicElementColor
        }
    }

    states: State {
        name: "clicked"
    }

    onPressed: {
        if (!isActive)
            return
        state = "clicked"
        cursorShapeController.setActiveCursor()
    }
    onReleased: {
        state = ""
        cursorShapeController.setAppDefaultCursor()
    }
    onCanceled: {
        state = ""
        cursorShapeController.setAppDefaultCursor()
    }
}
