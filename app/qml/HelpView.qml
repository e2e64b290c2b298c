import QtQuick 2.12
import QtQuick.Controls 2.12
import Sorella 1.0
import "shell.js" as Shell

// The help section: the connected model's topics, the support links and the text.
Item {
    id: view
    objectName: "helpView"
    readonly property int model: deviceModelProperty.devModel
    readonly property var topics: Shell.helpTopics(model)
    readonly property int current: Math.min(helpTopicIndex, topics.length - 1)
    property alias textArea: text

    // Support links per model: frequently asked questions and documents.
    readonly property var supportLinks: ({
        4: ["https://www.velmora.example/evrin/faq", "https://www.velmora.example/evrin/documents"],
        0: ["https://www.velmora.example/arvo/faq", "https://www.velmora.example/arvo/documents"],
        1: ["https://www.velmora.example/belk/faq", "https://www.velmora.example/belk/documents"],
        2: ["https://www.velmora.example/cindra/faq", "https://www.velmora.example/cindra/documents"],
        3: ["https://www.velmora.example/dask/faq", "https://www.velmora.example/dask/documents"]
    })
    readonly property var licenceLinks: ({
        qt: "https://www.qt.io/licensing/open-source-lgpl-obligations",
        fftw: "https://www.fftw.org/doc/License-and-Copyright.html",
        libssh2: "https://www.libssh2.org/license.html",
        libpulse: "https://www.freedesktop.org/wiki/Software/PulseAudio/License/",
        openssl: "https://www.openssl.org/source/license.html",
        sqlite: "https://www.sqlite.org/copyright.html",
        tinyxml2: "https://github.com/leethomason/tinyxml2/blob/master/LICENSE.txt",
        eigen: "https://www.mozilla.org/en-US/MPL/2.0/",
        dejavu: "https://dejavu-fonts.github.io/License.html"
    })
    // The components the program and its plug-in are built with, each with its licence.
    readonly property var components: [
        ["qt", "Qt 5.15.8", "LGPL 3"],
        ["libpulse", "libpulse", "LGPL 2.1 or later"],
        ["openssl", "OpenSSL", "Apache 2.0"],
        ["sqlite", "SQLite", "public domain"],
        ["libssh2", "libssh2", "BSD"],
        ["fftw", "FFTW 3", "GPL 2 or later"],
        ["tinyxml2", "tinyxml2", "zlib"],
        ["eigen", "Eigen", "MPL 2.0"],
        ["dejavu", "DejaVu fonts", "Bitstream Vera licence"]
    ]

    function title(key) {
        switch (key) {
        case "Getting Started": return qsTr("Getting Started")
        case "Equalizer": return qsTr("Equalizer")
        case "Lighting": return qsTr("Lighting")
        case "Spatial sound": return qsTr("Spatial sound")
        case "Microphone": return qsTr("Microphone")
        case "System": return qsTr("System")
        case "Open Source": return qsTr("Open Source")
        }
        return key
    }

    function body(key) {
        var tip = qsTr("Tip: hold the headset's microphone-mute button for 5 seconds to turn the lighting on or off.")
        var lightingModes = qsTr("In basic mode, choose a lighting preset from the drop-down list. In advanced mode, choose the zone, the tempo and the effect, and set the colours on the effects bar with the colour wheel.")
        switch (key) {
        case "A": return qsTr("This application lets you choose the surround settings, test your microphone and keep separate user profiles, each with its own equalizer and lighting presets.\n\nThe headset's information is shown at the top of the window; the sections are listed on the left.\n\nThe FAQ and User Manual buttons lead to more information.")
        case "B": return qsTr("Set the equalizer bands by hand, or take one of the predefined gaming presets and adjust it to your taste.")
        case "C1": return lightingModes + "\n\n" + qsTr("The headset has one lighting zone: the logo.") + "\n\n" + tip
        case "C2": return lightingModes + "\n\n" + qsTr("The headset has two lighting zones: the logo and the ring.") + "\n\n" + tip
        case "C3": return lightingModes + "\n\n" + qsTr("The headset has three lighting zones: the logo, the ring and the notch.") + "\n\n" + tip
        case "D1": return qsTr("Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.")
        case "D2": return qsTr("Virtual surround places the sound around you. In basic mode choose a small, medium or large head size; in advanced mode set your exact head diameter and height. Try it with the channel identification demo.\n\nYou can choose between Ambivel, the suite's own surround mode, and DTS Headphone X: V2.0. RESET SETTINGS brings back the default sizes.")
        case "D3": return qsTr("Orbivel is a 360-degree spatial sound that follows your head with the headset's head tracker. Set your head size, and calibrate it to your ears with the ear calibration.\n\nTo re-center the head tracker, press the RE-CENTER button in the window and click anywhere while looking at the bullseye; or press the re-center button on the ear cup while facing your primary monitor.")
        case "E1": return qsTr("Set the microphone's volume with the MIC VOLUME slider.")
        case "E2": return qsTr("Set the microphone's volume and the side tone, which lets you hear your own voice.\n\nThe microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.")
        case "E3": return qsTr("Test your microphone and set its volume and the side tone, which lets you hear your own voice.\n\nThe microphone mutes when it is raised (a red light shows that it is muted) and with the mute button on the left ear cup.")
        case "E4": return qsTr("Set the microphone's volume and the side tone, which lets you hear your own voice.")
        case "F1": return qsTr("Keep the software up to date: the SYSTEM SOFTWARE section checks for a new version and installs it.")
        case "F2": return qsTr("Keep the software and the headset's firmware up to date: the SYSTEM SOFTWARE section checks for new versions and installs them.")
        case "G":
            var list = qsTr("This application uses the following open source components:") + "<br>"
            for (var i = 0; i < components.length; ++i)
                list += "<br><a href=\"" + licenceLinks[components[i][0]] + "\">" + components[i][1] + "</a> ("
                        + components[i][2] + ")"
            return list
        }
        return ""
    }

    function select(index) {
        helpTopicIndex = index
    }

    MainGrid { id: grid }

    Column {
        objectName: "helpTopics"
        x: grid.column2_left
        y: 50
        spacing: 14
        Repeater {
            id: topicList
            model: view.topics
            Item {
                width: 184
                height: 20
                BasicText {
                    text: view.title(modelData[0])
                    allCaps: true
                    opacity: index === view.current ? 1 : 0.6
                }
                Rectangle {
                    visible: index === view.current
                    anchors.bottom: parent.bottom
                    width: 184
                    height: 1
                    color: basicElementColor
                    opacity: 0.3
                }
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onClicked: view.select(index)
                }
            }
        }
    }

    MenuButton {
        objectName: "faqButton"
        x: grid.column3_left
        y: 0
        text: qsTr("FAQ")
        buttonImage: "qrc:/res/external-link.png"
        onClicked: if (view.supportLinks[view.model]) Qt.openUrlExternally(view.supportLinks[view.model][0])
    }
    MenuButton {
        objectName: "manualButton"
        x: grid.column4_left
        y: 0
        text: qsTr("User Manual")
        buttonImage: "qrc:/res/external-link.png"
        onClicked: if (view.supportLinks[view.model]) Qt.openUrlExternally(view.supportLinks[view.model][1])
    }

    Rectangle {
        id: frame
        x: grid.column3_left
        y: 50
        width: grid.column4_right - grid.column3_left
        height: parent.height - 60
        color: "transparent"
        border.color: basicElementColor
        opacity: 0.3
    }
    Flickable {
        id: flick
        x: frame.x + 15
        y: frame.y + 15 + 2
        width: frame.width - 30
        height: frame.height - 30
        clip: true
        contentHeight: text.height
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: flick.contentHeight > flick.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            width: scrollBarWidth
            padding: 0
            contentItem: Rectangle { color: basicElementColor; opacity: 0.6 }
        }
        BasicText {
            id: text
            objectName: "helpText"
            width: flick.width - scrollBarWidth - scrollBarPadding
            wrapMode: Text.WordWrap
            lineHeight: 16
            readonly property string key: view.topics[view.current][1]
            // Styled, not rich: only styled text draws its links in linkColor.
            textFormat: key === "G" ? Text.StyledText : Text.PlainText
            linkColor: accentColor
            text: view.body(key)
            onLinkActivated: Qt.openUrlExternally(link)
            onLinkHovered: link !== "" ? cursorShapeController.setPointingHandCursor()
                                       : cursorShapeController.setAppDefaultCursor()
        }
    }
}
