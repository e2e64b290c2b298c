import QtQuick 2.12

// One page of the firmware wizard: a 712 x 255 box 32 px below the window's
// centre with its picture, header bar, description, up to two buttons (a
// single one centred), the progress holder, the close button and the notes.
Item {
    id: page
    property alias buttonFirst: first
    property alias buttonSecond: second
    property bool showCloseButton: false
    property string mainImageSource: ""
    property bool firstButtonGray: false
    property bool secondButtonGray: true
    property bool demoVisible: false
    property string debugText: ""
    readonly property bool twoButtons: second.text !== ""
    property bool progressView: false
    property string headerText: ""
    property string descriptionText: ""
    property int percent: 0
    property color borderColor: basicElementColor
    // The owner answers each button.
    signal buttonFirstClicked()
    signal buttonSecondClicked()
    signal buttonCloseClicked()
    anchors.fill: parent

    MouseArea { anchors.fill: parent; hoverEnabled: true }

    Rectangle {
        id: box
        objectName: "wizardBox"
        width: 712
        height: 255
        x: (page.width - width) / 2
        y: (page.height - height) / 2 + 32
        color: dialogBackgroundColor
        border.color: page.borderColor

        AnimatedImage {
            id: picture
            objectName: "wizardImage"
            source: page.mainImageSource
            x: 48
            y: 40
            width: 64
            height: 64
            fillMode: Image.PreserveAspectFit
        }

        Rectangle {
            objectName: "wizardHeaderBar"
            visible: page.headerText !== ""
            width: 500
            height: 16
            anchors.horizontalCenter: parent.horizontalCenter
            y: 122 - height
            color: basicElementColor
            BasicText {
                objectName: "wizardHeader"
                anchors.centerIn: parent
                text: page.headerText
                color: applicationBackground
                bold: true
            }
        }

        BasicText {
            objectName: "wizardDescription"
            // 338 wide; the long pairing steps take the box's width.
            width: page.descriptionText.length > 200 ? 640 : 338
            anchors.horizontalCenter: parent.horizontalCenter
            y: (page.progressView ? 164 : 172) - height / 2
            text: page.descriptionText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }

        Row {
            objectName: "wizardProgress"
            visible: page.progressView
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 59
            spacing: 8
            AnimatedImage {
                source: "qrc:/res/loader_anim.gif"
                playing: page.progressView
                width: 16
                height: 16
            }
            BasicText {
                objectName: "wizardPercent"
                width: 28
                horizontalAlignment: Text.AlignRight
                text: page.percent
            }
            BasicText { text: "%" }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 31
            spacing: 40
            WizardButton {
                id: first
                objectName: "wizardFirstButton"
                visible: text !== ""
                gray: page.firstButtonGray
                onClicked: page.buttonFirstClicked()
            }
            WizardButton {
                id: second
                objectName: "wizardSecondButton"
                visible: page.twoButtons
                gray: page.secondButtonGray
                onClicked: page.buttonSecondClicked()
            }
        }

        Item {
            objectName: "wizardCloseButton"
            visible: page.showCloseButton
            width: 22
            height: 22
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 8
            Rectangle {
                anchors.centerIn: parent
                width: 16; height: 2; rotation: 45; color: basicElementColor
            }
            Rectangle {
                anchors.centerIn: parent
                width: 16; height: 2; rotation: -45; color: basicElementColor
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: page.buttonCloseClicked()
            }
        }

        BasicText {
            objectName: "wizardDemo"
            visible: page.demoVisible
            anchors.horizontalCenter: parent.horizontalCenter
            y: 8
            color: "orange"
            text: qsTr("DEMO MODE")
        }

        BasicText {
            objectName: "wizardDebug"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 4
            text: page.debugText
            opacity: 0.5
        }
    }
}
