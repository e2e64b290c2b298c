import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import QtMultimedia 5.12
import Sorella 1.0
import "sounds.js" as Sounds

// The ear calibration wizard over the full window. Each step of the
// calibration property shows its action, hint and animation, fading in over
// the step before; the microphone level shows while an ear is checked; at the
// end the seven channel sounds play so the user can judge the result. Leaving
// before the end asks first.
Item {
    id: root
    objectName: "calibrationViewRoot"
    anchors.fill: parent

    property real sideMargin: 232
    property int soundCur: 0
    property int soundNum: 7
    property bool needStopPlaying: false
    property bool isPlaying: false
    property bool btnWasPressed: false
    property real stepOpacity: 0.05
    property real currentOpacity: 0.0
    property bool testWasPressed: false
    property bool stillShown: false
    property bool resultButtonsShown: false
    property bool closed: false
    readonly property int step: calibrationProperty.calibratitionState
    readonly property bool analysing: step === CalibrationProperty.STATE_ANALYZE_LEFT
                                      || step === CalibrationProperty.STATE_ANALYZE_RIGHT
    readonly property bool checking: step === CalibrationProperty.STATE_CHECK_LEFT_EAR
                                     || step === CalibrationProperty.STATE_CHECK_RIGHT_EAR
    readonly property var soundFiles: ["qrc:/res/channels_id/ID_Center.wav", "qrc:/res/channels_id/ID_Right.wav",
        "qrc:/res/channels_id/ID_AuxRight.wav", "qrc:/res/channels_id/ID_Back_Right.wav",
        "qrc:/res/channels_id/ID_Back_Left.wav", "qrc:/res/channels_id/ID_AuxLeft.wav",
        "qrc:/res/channels_id/ID_Left.wav"]
    readonly property var actionTexts: [
        qsTr("UNPLUG THE BOOM MIC AND\nPLUG IN THE CALIBRATION MIC"),
        qsTr("PLACE THE CALIBRATION MIC INSIDE YOUR LEFT EAR*\nAND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED"),
        qsTr("ANALYZING"),
        qsTr("PLACE THE CALIBRATION MIC INSIDE YOUR RIGHT EAR*\nAND WAIT UNTIL PROPER NOISE LEVEL IS DETECTED"),
        qsTr("ANALYZING"),
        qsTr("REMOVE THE CALIBRATION MIC AND\nPLUG BACK THE BOOM MIC"),
        qsTr("VERIFY THE QUALITY OF THE NEW CALIBRATION"),
        qsTr("VERIFY THE QUALITY OF THE NEW CALIBRATION")]
    readonly property var hintTexts: [
        qsTr("PRESS NEXT WHEN READY"), qsTr("*PLACE IT AS AN EAR PLUG IN A COMFORTABLE MANNER"), "",
        qsTr("*PLACE IT AS AN EAR PLUG IN A COMFORTABLE MANNER"), "", "", "",
        qsTr("PRESS ACCEPT TO SAVE THE NEW CALIBRATION SETTINGS")]
    readonly property var animations: [
        "qrc:/res/VIDEOS CALIBRATION/CAlibration-A-low.gif", "qrc:/res/VIDEOS CALIBRATION/CAlibration-B-low.gif",
        "qrc:/res/VIDEOS CALIBRATION/CAlibration-Analyzer.gif", "qrc:/res/VIDEOS CALIBRATION/CAlibration-C-low.gif",
        "qrc:/res/VIDEOS CALIBRATION/CAlibration-Analyzer.gif", "qrc:/res/VIDEOS CALIBRATION/CAlibration-D-low.gif",
        "qrc:/res/VIDEOS CALIBRATION/CAlibration-E-low.gif", "qrc:/res/VIDEOS CALIBRATION/CAlibration-E-low.gif"]
    // The table covers the steps up to the verification; the test step shows
    // the verification's texts.
    readonly property int shownIndex: Math.max(0, Math.min(step, 7))
    readonly property int previousIndex: Math.max(0, Math.min(step - 1, 7))
    // The two-line texts over the meter (the action in its bar, the failed
    // measurement under it) are taller than in the Latin layout when the
    // language's lines are: the bar grows and what lies below moves down.
    readonly property int linesGrowth: 2 * (basicLineHeight - 14)
    // A long translation shrinks to its place rather than run out of the bar
    // or into the animation.
    readonly property int actionWidth: 307
    readonly property int textWidth: 340

    // Leaving: `accepted` only through ACCEPT.
    signal finished(bool accepted)

    function restartFade() {
        currentOpacity = 0.0
        btnWasPressed = true
    }
    function restartAnimation() {
        stillShown = false
        currentAnimation.currentFrame = 0
        currentAnimation.playing = true
    }
    function leave(accepted) {
        if (closed)
            return
        closed = true
        needStopPlaying = true
        stopSounds()
        calibrationProperty.stopCalibrationRoutine()
        calibrationProperty.calibratitionState = CalibrationProperty.STATE_START_CALIBRATION
        finished(accepted)
    }

    // The test sounds, one after the other, each when the last has ended. A
    // sound that cannot play (no sound device) counts as played, so the
    // wizard never waits for it. Each sound has an effect of its own, loaded
    // with the view: an effect whose source changes as it ends plays nothing
    // more.
    property var testSounds: []
    Component {
        id: soundComponent
        SoundEffect {
            property int index: 0
            onPlayingChanged: if (!playing) root.soundEnded(index)
            onStatusChanged: if (status === SoundEffect.Error) Qt.callLater(root.soundEnded, index)
        }
    }
    function stopSounds() {
        for (var i = 0; i < testSounds.length; ++i)
            testSounds[i].stop()
    }
    function playSound(index) {
        if (needStopPlaying || closed)
            return
        soundCur = index
        waitingForSound = true
        soundWatch.restart()
        var sound = testSounds[index]
        if (sound.status === SoundEffect.Error)
            Qt.callLater(soundEnded, index)
        else
            sound.play()
    }
    property bool waitingForSound: false
    function startSounds() {
        needStopPlaying = false
        isPlaying = true
        playSound(0)
    }
    function soundEnded(index) {
        if (!waitingForSound || index !== soundCur)
            return
        waitingForSound = false
        soundWatch.stop()
        if (needStopPlaying || closed)
            return
        if (soundCur + 1 < soundNum) {
            // From the event loop: the effect that just ended is still
            // telling its listeners so.
            Qt.callLater(playSound, soundCur + 1)
            return
        }
        soundCur = 0
        isPlaying = false
        nextButton.enabled = true
        calibrationProperty.setNextCalibratitionState()
    }
    // Without a sound server an effect may stay loading, or report playing,
    // for ever: one that has not ended in time counts as played too. Each
    // sound is a spoken word of about a second.
    property alias soundTimeout: soundWatch.interval
    Timer {
        id: soundWatch
        interval: 5000
        onTriggered: {
            var index = root.soundCur
            root.testSounds[index].stop()
            root.soundEnded(index)
        }
    }

    Timer {
        id: fade
        interval: 50
        running: true
        repeat: true
        onTriggered: {
            if (!root.btnWasPressed)
                return
            root.currentOpacity = Math.min(1.0, root.currentOpacity + root.stepOpacity)
            if (root.currentOpacity >= 1.0)
                root.btnWasPressed = false
        }
    }

    Connections {
        target: calibrationProperty
        function onCalibratitionStateChanged() {
            console.log("CalibratitionState: " + root.step)
            if (root.step === CalibrationProperty.STATE_CHECK_RIGHT_EAR
                    || root.step === CalibrationProperty.STATE_UNPLUG_MIC)
                root.restartFade()
            nextButton.enabled = !root.analysing
            if (root.step === CalibrationProperty.STATE_VERIFY_QUALITY && !root.isPlaying)
                root.startSounds()
            root.resultButtonsShown = root.step === CalibrationProperty.STATE_TEST_CALIBRATION && !root.isPlaying
            nextButton.visible = root.step !== CalibrationProperty.STATE_VERIFY_QUALITY && !root.isPlaying
        }
        function onExitCalibration() { root.leave(false) }
    }
    Connections {
        target: deviceModelProperty
        function onDevModelChanged() {
            if (deviceModelProperty.devModel === DevModel.ModelVelmoraDisconnected)
                calibrationProperty.calibratitionState = CalibrationProperty.STATE_START_CALIBRATION
        }
    }

    onVisibleChanged: {
        restartFade()
        nextButton.visible = true
        restartAnimation()
    }
    Component.onCompleted: {
        var sounds = []
        for (var i = 0; i < soundFiles.length; ++i)
            sounds.push(Sounds.make(soundComponent, { index: i, source: soundFiles[i] }))
        testSounds = sounds
        restartFade()
        restartAnimation()
        nextButton.enabled = !analysing
    }
    // Unloaded without a choice (the headset went away): left as by the close button.
    Component.onDestruction: {
        leave(false)
        for (var i = 0; i < testSounds.length; ++i)
            Sounds.release(testSounds[i])
        testSounds = []
    }

    Rectangle {
        id: frame
        objectName: "calibrationFrame"
        x: root.sideMargin
        y: 253
        width: root.width - 2 * root.sideMargin
        height: root.height - 253 - 192
        color: dialogBackgroundColor
        border.color: basicElementColor
        MouseArea { anchors.fill: parent; hoverEnabled: true }

        Item {
            id: wizard
            anchors.fill: parent
            visible: !cancelView.visible

            BasicText {
                // Right-aligned: the title ends before the close button in any font.
                anchors.right: parent.right
                anchors.rightMargin: 34
                y: 13
                bold: true
                text: qsTr("SPATIAL SOUND CALIBRATION PROCESS")
            }
            BasicText {
                objectName: "requiredAction"
                x: 20
                y: 13
                text: qsTr("REQUIRED ACTION:")
                opacity: root.analysing ? 1 - root.currentOpacity
                                        : (root.step === CalibrationProperty.STATE_START_CALIBRATION
                                           || root.step === CalibrationProperty.STATE_CHECK_RIGHT_EAR
                                           || root.step === CalibrationProperty.STATE_UNPLUG_MIC) ? root.currentOpacity : 1
            }
            Rectangle { x: 14; y: 25; width: 313; height: 1; color: basicElementColor; opacity: 0.2; visible: !root.analysing }
            Rectangle { objectName: "actionBar"; x: 14; y: 45; width: 313; height: 30 + root.linesGrowth; color: accentColor }

            BasicText {
                x: 20
                y: 48
                visible: root.step > 0
                width: root.actionWidth
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 7
                text: root.actionTexts[root.previousIndex]
                opacity: 1 - root.currentOpacity
            }
            BasicText {
                objectName: "actionText"
                width: root.actionWidth
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 7
                x: 20
                y: 48
                text: root.actionTexts[root.shownIndex]
                opacity: root.currentOpacity
            }
            BasicText {
                objectName: "measurementFailedText"
                width: root.textWidth
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 7
                x: 20
                y: 80 + root.linesGrowth
                visible: calibrationProperty.measurementFailed && root.checking
                color: accentColor
                text: qsTr("THE MEASUREMENT FAILED. CHECK THE CALIBRATION MIC\nAND PRESS NEXT TO MEASURE AGAIN")
            }

            MicrophoneSlider {
                objectName: "micLevelMeter"
                x: 14
                y: 125 + 2 * root.linesGrowth
                text: qsTr("MIC LEVEL")
                tagWidth: 0
                sliderWidth: 312
                percentLabels: true
                enabled: false
                from: 0
                to: 100
                value: Math.min(100, calibrationProperty.micLevel / 10)
                visible: root.checking || root.analysing
                opacity: root.analysing ? 1 - root.currentOpacity : 1
            }
            BasicText {
                objectName: "micLevelLabel"
                x: 20
                y: 112 + 2 * root.linesGrowth
                visible: root.checking
                text: qsTr("MIC LEVEL")
                opacity: 0.6
            }

            BasicText {
                x: 20
                y: 219 + 2 * root.linesGrowth
                visible: root.step > 0
                width: root.textWidth
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 7
                text: root.hintTexts[root.previousIndex]
                opacity: 1 - root.currentOpacity
            }
            BasicText {
                objectName: "hintText"
                width: root.textWidth
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 7
                x: 20
                y: 219 + 2 * root.linesGrowth
                text: root.hintTexts[root.shownIndex]
                opacity: root.currentOpacity
            }

            AnimatedImage {
                id: previousAnimation
                x: 370
                y: 40
                width: 300
                height: 200
                source: root.animations[root.previousIndex]
                visible: root.step > 0 && !root.stillShown && root.step !== CalibrationProperty.STATE_VERIFY_QUALITY
                         && root.step !== CalibrationProperty.STATE_TEST_CALIBRATION
                opacity: 1 - root.currentOpacity
                onVisibleChanged: if (visible && frameCount > 0) currentFrame = currentAnimation.currentFrame % frameCount
            }
            AnimatedImage {
                id: currentAnimation
                objectName: "calibrationAnimation"
                x: 370
                y: 40
                width: 300
                height: 200
                source: root.animations[root.shownIndex]
                visible: !root.stillShown
                opacity: root.currentOpacity
            }
            Image {
                objectName: "calibrationStill"
                x: 370
                y: 40
                width: 300
                height: 200
                source: "qrc:/res/VIDEOS CALIBRATION/Calibration-E/CAlibration-E_1000.png"
                visible: root.stillShown
            }

            MenuButton {
                id: nextButton
                objectName: "calibrationNext"
                x: 14
                y: 180 + 2 * root.linesGrowth
                narrow: true
                width: 64
                text: root.step < CalibrationProperty.STATE_PREPARE_VERIFY_QUALITY ? qsTr("NEXT >") : qsTr("TEST")
                onClicked: {
                    root.restartFade()
                    if (root.step < CalibrationProperty.STATE_PREPARE_VERIFY_QUALITY) {
                        enabled = false
                        if (root.step === CalibrationProperty.STATE_UNPLUG_MIC)
                            root.stillShown = true
                        calibrationProperty.setNextCalibratitionState()
                    } else if (root.step === CalibrationProperty.STATE_PREPARE_VERIFY_QUALITY) {
                        visible = false
                        calibrationProperty.setNextCalibratitionState()
                    } else if (root.step === CalibrationProperty.STATE_TEST_CALIBRATION) {
                        root.testWasPressed = true
                        root.resultButtonsShown = false
                        visible = false
                        root.startSounds()
                    }
                }
            }
            MenuButton {
                objectName: "calibrationReject"
                x: 186
                y: 180 + 2 * root.linesGrowth
                narrow: true
                width: 64
                text: qsTr("REJECT")
                backgroundColor: accentColor
                visible: root.resultButtonsShown
                onClicked: {
                    console.log("Button REJECT was pressed!")
                    root.restartFade()
                    root.restartAnimation()
                    root.needStopPlaying = true
                    root.isPlaying = false
                    root.stopSounds()
                    calibrationProperty.rejectPressed()
                }
            }
            MenuButton {
                objectName: "calibrationAccept"
                x: 263
                y: 180 + 2 * root.linesGrowth
                narrow: true
                width: 72  // the one label that does not fit 64
                text: qsTr("ACCEPT >")
                visible: root.resultButtonsShown
                onClicked: {
                    console.log("Button ACCEPT was pressed!")
                    root.leave(true)
                }
            }

            Image {
                objectName: "calibrationClose"
                x: 686
                y: 4
                width: 22
                height: 22
                source: "qrc:/res/selector/ic-close.png"
                enabled: !root.analysing
                opacity: enabled ? 1 : 0.3
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        console.log("Close was pressed!")
                        cancelView.visible = true
                    }
                }
            }
        }

        Item {
            id: cancelView
            objectName: "calibrationCancelView"
            anchors.fill: parent
            visible: false
            Column {
                anchors.centerIn: parent
                spacing: 16
                BasicText { anchors.horizontalCenter: parent.horizontalCenter; bold: true; text: qsTr("STOP CALIBRATION PROCESS?") }
                BasicText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("ALL PROGRESS WILL BE LOST AND NO OPTION WILL BE SAVED")
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 24
                    MenuButton {
                        objectName: "calibrationCancelYes"
                        narrow: true
                        text: qsTr("YES")
                        onClicked: {
                            cancelView.visible = false
                            root.leave(false)
                        }
                    }
                    MenuButton {
                        objectName: "calibrationCancelNo"
                        narrow: true
                        text: qsTr("NO")
                        onClicked: cancelView.visible = false
                    }
                }
            }
        }
    }
}
