import QtQuick 2.12
import QtQuick.Window 2.12
import Sorella 1.0
import "shell.js" as Shell

// The shell's root: shared colours and sizes that every view reads by name,
// and the logic between the windows. main.qml gives it its windows.
Item {
    id: entryPoint
    objectName: "entryPoint"
    visible: false

    // The windows (set by main.qml).
    property var fullWindow: null
    property var compactWindow: null
    property var trayWindow: null
    property var splashWindow: null
    property var recenterModeWindow: null
    property var currentWindow: fullWindow
    // A minimized main window shows nothing live: the microphone meter and
    // the head-tracking samples rest until it is brought back.
    readonly property bool currentWindowMinimized: !!currentWindow && currentWindow.visibility === Window.Minimized
    onCurrentWindowMinimizedChanged: systemTrayIconProperty.setWindowMinimized(currentWindowMinimized)

    property int reconnectTimerInterval: 60000
    property bool enableShortcuts: DEBUG_BUILD
    property string enableShortcutsSequence: "Ctrl+Alt+Shift+K"
    property bool disableFastQuit: false
    property int standartWindowHeight: 700
    property int standartWindowWidth: 1176
    property int compactWindowHeight: 701
    property int compactWindowWidth: 440
    property int defaultHorizontalControlHeight: 25
    property int defaultHorizontalControlWidth: 170
    property int defaultVerticalControlHeight: 170
    property int defaultVerticalControlWidth: 25
    property int switchableSceneHeight: 420
    property int batteryLowThreshold: 15
    readonly property bool isCJKLanguage: localizationModel.currentLanguageId === LocalizationModel.SimplifiedChineseLang
                                          || localizationModel.currentLanguageId === LocalizationModel.TraditionalChineseLang
                                          || localizationModel.currentLanguageId === LocalizationModel.JapaneseLang
                                          || localizationModel.currentLanguageId === LocalizationModel.KoreanLang
    // Digits and units keep the Latin size in every language: rows of them
    // (the equalizer's bands) are spaced for it.
    readonly property int latinFontPixelSize: 10
    property int basicFontPixelSize: isCJKLanguage ? 12 : latinFontPixelSize
    // Lines keep the proportion of the Latin design (14 px at 10 px): the CJK
    // glyphs of the larger font need more than 14 px, or lines touch and spill.
    readonly property int basicLineHeight: Math.round(basicFontPixelSize * 1.4)
    property int helpTopicIndex: 0
    property int imageAppearDuration: 500
    property int scrollBarWidth: 5
    property int scrollBarPadding: 5
    property real dimmed: 0.3
    property bool isReconnecting: false
    property bool isFactoryResetting: false
    readonly property real reconnectionOpacity: isReconnecting ? 0.3 : 1
    property int velmoraDeviceModel: DevModel.ModelVelmoraDisconnected
    property bool lightingOn: false
    property bool lightingAdvancedModeOn: false
    property var equalizerBands: ["31", "62", "125", "250", "500", "1K", "2K", "4K", "8K", "16K"]
    property bool showVersionToolTip: false
    property bool gridDebug: false
    property bool calibrationEnabled: false
    property bool isTimerDone: false
    property bool isInitLanguageDone: false
    // The headset's chat device is the system's default output: the full
    // window carries the warning about it, so a start shows that window.
    property bool defaultDeviceWrong: deviceStatusProperty.chatIsDefaultKavOutput
    // How long the splash waits for the user's language before it gives up.
    property int languageWaitInterval: 10000

    property color accentColor: "#F2285B"
    property color applicationBackground: "#13131B"
    property color basicElementColor: "#FFFFFF"
    property color invertedElementColor: "black"
    property color invertedTextColor: "black"
    property color basicElementColorAlpha50: "#50FFFFFF"
    property color basicElementColorAlpha97: "#97FFFFFF"
    property color basicElementColorPressed: "#30FFFFFF"
    property color basicElementColorDimmed: "#4d4d4d"
    property color dialogBackgroundColor: "#13121E"
    property real bgImageOpacity: 0.6
    property real bgSwitchOpacity: 0.3
    property real bgDisabledOpacity: 0.3
    property real bgHalfOpacity: 0.5
    property real bg75Opacity: 0.75
    property real blurOpacity: 0.9

    property alias customFontNormal: fontNormal
    property alias customFontBold: fontBold
    FontLoader { id: fontNormal; source: "qrc:/res/fonts/zuzedudavazivuz.otf" }
    FontLoader { id: fontBold; source: "qrc:/res/fonts/zuzedudavazivuz.otf" }

    // Seams: how the program ends and what screens there are.
    property var quitProgram: function () { Qt.quit() }
    property var screensProvider: function () {
        var out = []
        var list = Qt.application.screens
        for (var i = 0; i < list.length; ++i)
            out.push({ x: list[i].virtualX, y: list[i].virtualY, width: list[i].width, height: list[i].height })
        return out
    }
    property var recenterCopies: []
    signal quitRequested()

    readonly property bool headsetConnected: Shell.isModel(deviceModelProperty.devModel)

    // Calls an optional method of an object that another part of the program
    // may not offer yet; answers undefined without it.
    function callIfPresent(object, method) {
        if (!object || typeof object[method] !== "function")
            return undefined
        return object[method].apply(object, Array.prototype.slice.call(arguments, 2))
    }

    // A view file of the program, or the placeholder while it is not part of it.
    // With `optional` a missing view leaves its place empty.
    function viewComponent(file, optional) {
        var c = ownedComponent(file)
        if (c.status === Component.Error)
            return optional ? null : ownedComponent("SectionPlaceholder.qml")
        return c
    }
    // One component per view file, owned by the shell: a Loader only points at
    // the component it shows, and one left to the script engine was never
    // deleted, nor bound to go before the Loader was done with it.
    property var viewComponents: ({})
    function ownedComponent(file) {
        if (!viewComponents[file])
            viewComponents[file] = Qt.createComponent(Qt.resolvedUrl(file), Component.PreferSynchronous, entryPoint)
        return viewComponents[file]
    }

    function mainWindowVisible() {
        return (fullWindow && fullWindow.visible) || (compactWindow && compactWindow.visible)
    }

    function showCurrentWindow() {
        if (currentWindow)
            currentWindow.showWindow()
    }

    function layoutType(window) {
        return window === compactWindow ? 1 : 0
    }

    // Stored after a move or a switch (and a profile change), with where the
    // window really is, or `position` when the window is only on its way there.
    function storeLayout(position) {
        if (!currentWindow)
            return
        var p = position !== undefined ? position : windowLayoutProperty.screenPosition(currentWindow)
        windowLayoutProperty.setWindowLayout(layoutType(currentWindow), Qt.point(p.x, p.y))
    }

    function closeWindow() {
        if (disableFastQuit)
            return
        var window = currentWindow
        var wasFull = window === fullWindow
        if (deviceModelProperty.devModel === DevModel.ModelVelmoraDisconnected) {
            window.hide()
            quitProgram()
        } else {
            window.hide()
            systemTrayIconProperty.setMenuActive(true)
        }
        if (wasFull && fullWindow.stopChannelsIdPreview)
            fullWindow.stopChannelsIdPreview()
    }

    // The close button and the system's close request (Alt+F4, the window
    // manager's button): no window shows levels any more, then the close.
    function closeByUser() {
        if (disableFastQuit)
            return
        currentApp.activateAudioUI(false)
        closeWindow()
    }

    function minimizeWindow() {
        if (!disableFastQuit && currentWindow)
            currentWindow.showMinimized()
    }

    function switchWindow() {
        if (disableFastQuit)
            return
        // From where the window really is, and kept on its screen: the shared
        // corner alone puts a full window left of a compact one near the
        // screen's left edge off the screen.
        var from = currentWindow === compactWindow ? compactWindow : fullWindow
        var at = windowLayoutProperty.screenPosition(from)
        var area = windowLayoutProperty.availableArea(from)
        var p
        if (from === compactWindow) {
            p = Shell.clampToArea(Shell.fullFromCompact(at.x, at.y), Shell.fullSize, area)
            fullWindow.x = p.x
            fullWindow.y = p.y
            fullWindow.showWindow()
        } else {
            p = Shell.clampToArea(Shell.compactFromFull(at.x, at.y), Shell.compactSize, area)
            compactWindow.x = p.x
            compactWindow.y = p.y
            if (fullWindow.stopChannelsIdPreview)
                fullWindow.stopChannelsIdPreview()
            compactWindow.showWindow()
        }
        storeLayout(p)
    }

    function showFullWindowWithHelp() {
        fullWindow.showWindow()
        fullWindow.showHelpView()
    }

    function showUpdateRecommended() {
        fullWindow.showWindow()
        fullWindow.showSystemView()
        firmwareUpdateController.updateRecommended()
    }

    function setTrayWindowLayout() {
        var h = Shell.trayLayout(deviceModelProperty.devModel, deviceModelProperty.wirelessDisconnected).height
        var screen = screensProvider()[0]
        var p = Shell.trayPosition(systemTrayIconProperty.iconPosition, screen.width, screen.height, trayWindow.width, h)
        trayWindow.height = h
        trayWindow.x = p.x
        trayWindow.y = p.y
    }

    function setReconnecting(value) {
        if (value) {
            isReconnecting = isFactoryResetting
            reconnectTimer.restart()
        } else {
            isReconnecting = false
            reconnectTimer.stop()
            isFactoryResetting = false
            if (fullWindow && fullWindow.showFactoryResettingDialog)
                fullWindow.showFactoryResettingDialog(false)
        }
    }

    function setFactoryResetting() {
        isFactoryResetting = true
        setReconnecting(true)
    }

    function showDisconnectView() {
        return (deviceModelProperty.devModel === DevModel.ModelVelmoraDisconnected
                || deviceModelProperty.wirelessDisconnected) && !isReconnecting
    }

    function getPossibleLightsInPreset() {
        var zones = []
        var p = lightinEffectsProvider
        var names = ["isLogoSupported", "isRingSupported", "isNotchSupported"]
        for (var i = 0; i < names.length; ++i)
            if (p[names[i]] === true)
                zones.push(i)
        return zones
    }

    function centralizeWindow(window) {
        if (!window || window.screen === undefined || window.contentItem === undefined)
            return
        var s = window.screen
        window.x = s.virtualX + (s.width - window.width) / 2
        window.y = s.virtualY + (s.height - window.height) / 2
    }

    function restoreLayout() {
        if (!fullWindow)
            return
        currentWindow = windowLayoutProperty.windowType === 0 ? fullWindow : compactWindow
        var p = Shell.restorePosition(windowLayoutProperty.windowPosition, screensProvider())
        currentWindow.x = p.x
        currentWindow.y = p.y
    }

    function showWindowAfterStart() {
        if (!isTimerDone || !isInitLanguageDone || currentApp.isTraySrartup)
            return
        if (!splashWindow.visible && mainWindowVisible())
            return
        splashWindow.hide()
        var window = defaultDeviceWrong ? fullWindow : currentWindow
        if (window.x < 0 && window.y < 0) {
            // No layout from the service yet: the primary screen's centre.
            var p = Shell.centred(screensProvider()[0], true)
            window.x = p.x
            window.y = p.y
        }
        window.showWindow()
    }

    function quitFromTray() {
        systemTrayIconProperty.hide()
        Qt.callLater(quitProgram)
    }

    function startRecenterMode() {
        if (!headsetConnected)
            return
        var screens = Qt.application.screens
        recenterModeWindow.screen = screens[0]
        centralizeWindow(recenterModeWindow)
        var copies = []
        for (var i = 1; i < screens.length; ++i) {
            var c = recenterCopyComponent.createObject(null, { mini: true })
            c.screen = screens[i]
            centralizeWindow(c)
            c.recenterFinished.connect(finishRecenterMode)
            copies.push(c)
        }
        recenterCopies = copies
        if (currentWindow)
            currentWindow.hide()
        recenterModeWindow.raise()
        recenterModeWindow.show()
        recenterModeWindow.requestActivate()
        for (var k = 0; k < copies.length; ++k) {
            copies[k].raise()
            copies[k].show()
        }
    }

    function finishRecenterMode() {
        if (!recenterModeWindow.visible)
            return
        headTrackingDataProperty.recenter()
        recenterModeWindow.hide()
        for (var i = 0; i < recenterCopies.length; ++i) {
            recenterCopies[i].hide()
            recenterCopies[i].destroy()
        }
        recenterCopies = []
        showCurrentWindow()
    }

    property Component recenterCopyComponent: null

    Timer {
        id: reconnectTimer
        objectName: "reconnectTimer"
        interval: entryPoint.reconnectTimerInterval
        onTriggered: {
            entryPoint.isReconnecting = false
            entryPoint.isFactoryResetting = false
            if (fullWindow && fullWindow.showFactoryResettingDialog)
                fullWindow.showFactoryResettingDialog(false)
        }
    }
    readonly property alias reconnectTimerRunning: reconnectTimer.running

    Timer {
        id: startTimer
        interval: 1000
        onTriggered: {
            entryPoint.isTimerDone = true
            entryPoint.showWindowAfterStart()
        }
    }
    Timer {
        // Without the service the language never comes: show the window anyway.
        id: languageTimer
        interval: entryPoint.languageWaitInterval
        onTriggered: {
            if (entryPoint.isInitLanguageDone)
                return
            console.warn("The user's language did not arrive; showing the window in the default language")
            entryPoint.isInitLanguageDone = true
            entryPoint.showWindowAfterStart()
        }
    }

    Connections {
        target: localizationModel
        function onProfileReceived() {
            entryPoint.isInitLanguageDone = true
            entryPoint.showWindowAfterStart()
        }
    }

    Connections {
        target: systemTrayIconProperty
        function onSignalIconSingleActivated() { trayWindow.showWindow() }
        function onSignalIconDoubleActivated() { entryPoint.currentWindow.showWindow() }
        function onSignalQuit() { entryPoint.quitFromTray() }
    }

    Connections {
        target: systemTrayViewProperty
        function onSignalHideTrayView() {
            // The pop-up also loses the focus to the window its OPEN or help
            // button (or a double click on the icon) just opened: that window
            // keeps the tray menu off, its meter and its head tracking on.
            if (!entryPoint.mainWindowVisible())
                systemTrayIconProperty.setMenuActive(true)
            trayWindow.hide()
        }
    }

    Connections {
        target: windowLayoutProperty
        function onWindowLayoutChanged() { entryPoint.restoreLayout() }
    }

    Connections {
        target: fullWindowProperty
        function onCloseWindow() { entryPoint.closeByUser() }
        function onWindowPositionChanged() { entryPoint.storeLayout() }
        function onRedrawWindow() {
            if (entryPoint.currentWindow && entryPoint.currentWindow.visible
                    && entryPoint.currentWindow.visibility !== Window.Minimized)
                entryPoint.currentWindow.showWindow()
        }
    }
    Connections {
        target: compactWindowProperty
        function onCloseWindow() { entryPoint.closeByUser() }
        function onWindowPositionChanged() { entryPoint.storeLayout() }
        function onRedrawWindow() {
            if (entryPoint.currentWindow && entryPoint.currentWindow.visible
                    && entryPoint.currentWindow.visibility !== Window.Minimized)
                entryPoint.currentWindow.showWindow()
        }
    }

    Connections {
        target: deviceModelProperty
        function onDevModelChanged() {
            if (!trayWindow)
                return
            if (deviceModelProperty.devModel === DevModel.ModelVelmoraDisconnected) {
                if (!entryPoint.mainWindowVisible()) {
                    if (trayWindow.visible)
                        trayWindow.hide()
                    systemTrayIconProperty.hide()
                    entryPoint.quitProgram()
                } else {
                    systemTrayIconProperty.hide()
                }
            } else {
                systemTrayIconProperty.show()
            }
        }
    }

    Connections {
        target: firmwareUpdateController
        function onForceUpdateChanged() {
            if (firmwareUpdateController.forceUpdate) {
                updateManagerProperty.onFwUpdateButtonClicked()
                entryPoint.showUpdateRecommended()
            }
        }
    }

    function start() {
        if (headsetConnected)
            systemTrayIconProperty.show()
        cursorShapeController.setAppDefaultCursor()
        if (!currentApp.isTraySrartup) {
            splashWindow.raise()
            splashWindow.requestActivate()
            splashWindow.show()
            startTimer.start()
            languageTimer.start()
        }
    }
}
