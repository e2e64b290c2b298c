.pragma library
// The shell's placement rules and per-model tables, kept free of items so that
// they can be checked case by case.

var Arvo = 0, Belk = 1, Cindra = 2, Dask = 3, Evrin = 4, Disconnected = 5, LastModel = 6

var fullSize = { width: 1176, height: 700 }
var compactSize = { width: 440, height: 701 }

function isModel(m) { return m >= Arvo && m <= Evrin }

// The two main windows share their bottom-right corner.
function fullFromCompact(compactX, compactY) {
    return { x: compactX + compactSize.width - fullSize.width, y: compactY + compactSize.height - fullSize.height }
}
function compactFromFull(fullX, fullY) {
    return { x: fullX + fullSize.width - compactSize.width, y: fullY + fullSize.height - compactSize.height }
}

// The primary screen's centre for a full-size window; with clampToZero a
// negative result becomes 0.
function centred(screen, clampToZero) {
    var x = screen.width / 2 - fullSize.width / 2
    var y = screen.height / 2 - fullSize.height / 2
    if (clampToZero) {
        x = Math.max(0, x)
        y = Math.max(0, y)
    }
    return { x: Math.round(x), y: Math.round(y) }
}

// A window of `size` at `p`, moved into `area` (the part of its screen that
// windows may use) as far as it fits there.
function clampToArea(p, size, area) {
    return { x: Math.max(area.x, Math.min(p.x, area.x + area.width - size.width)),
             y: Math.max(area.y, Math.min(p.y, area.y + area.height - size.height)) }
}

// Where a stored window layout is shown. `screens` are {x, y, width, height}
// in the desktop's coordinates, the primary first. Nothing stored yet (the
// service's -1, -1 of a first launch) is the primary screen's centre, and so
// is a point that lies on no screen.
function restorePosition(stored, screens) {
    var primary = screens[0]
    if (stored.x < 0 && stored.y < 0)
        return centred(primary, true)
    for (var i = 0; i < screens.length; ++i) {
        var s = screens[i]
        if (stored.x >= s.x && stored.x < s.x + s.width && stored.y >= s.y && stored.y < s.y + s.height)
            return { x: stored.x, y: stored.y }
    }
    return centred(primary, false)
}

// The tray window's corner from the tray icon's rectangle.
function trayPosition(icon, screenWidth, screenHeight, width, height) {
    var margin = 50
    if (2 * (icon.x + icon.width) < screenWidth)
        return { x: margin, y: screenHeight - height - margin, corner: "bottom-left" }
    if (screenHeight > 2 * icon.y)
        return { x: screenWidth - width - margin, y: margin, corner: "top-right" }
    return { x: screenWidth - width - margin, y: screenHeight - height - margin, corner: "bottom-right" }
}

// The tray window's content per model; the wireless link down replaces it.
var trayRows = [
    /* Arvo */   { height: 149, battery: false, gameChat: false, bluetooth: false, anc: false, ancAtLeft: false, recenter: false },
    /* Belk */   { height: 179, battery: false, gameChat: true,  bluetooth: false, anc: false, ancAtLeft: false, recenter: false },
    /* Cindra */ { height: 208, battery: true,  gameChat: true,  bluetooth: false, anc: false, ancAtLeft: false, recenter: false },
    /* Dask */   { height: 248, battery: true,  gameChat: true,  bluetooth: true,  anc: true,  ancAtLeft: false, recenter: false },
    /* Evrin */  { height: 219, battery: false, gameChat: true,  bluetooth: false, anc: true,  ancAtLeft: true,  recenter: true }
]
var trayNoConnectionHeight = 208

function trayLayout(model, wirelessDisconnected) {
    if (!isModel(model))
        return { height: trayRows[Arvo].height, noConnection: false, battery: false, gameChat: false, bluetooth: false,
                 anc: false, ancAtLeft: false, recenter: false }
    var r = trayRows[model]
    if (wirelessDisconnected)
        return { height: trayNoConnectionHeight, noConnection: true, battery: false, gameChat: false,
                 bluetooth: false, anc: false, ancAtLeft: false, recenter: false }
    return { height: r.height, noConnection: false, battery: r.battery, gameChat: r.gameChat, bluetooth: r.bluetooth,
             anc: r.anc, ancAtLeft: r.ancAtLeft, recenter: r.recenter }
}

// The full window's status elements per model.
function fullStatus(model) {
    return {
        gameChat: model !== Arvo,
        spatialColumn: model === Arvo ? 3 : 4,
        battery: model === Cindra || model === Dask,
        wireless24: model === Cindra || model === Dask,
        usb: model === Belk || model === Arvo,
        headTracker: model === Evrin,
        bluetooth: model === Dask,
        anc: model === Evrin || model === Dask
    }
}

// The compact window's status elements per model.
function compactStatus(model) {
    return {
        gameChat: model !== Arvo,
        battery: model === Cindra || model === Dask,
        spatial: model !== Evrin,
        headTracker: model === Evrin,
        usb: model === Belk,
        bluetooth: model === Dask,
        anc: model === Evrin || model === Dask,
        lighting: model !== Arvo
    }
}

// Help topics per model: [title key, text key]; the Arvo has no lighting.
function helpTopics(model) {
    var lighting = { 1: "C1", 2: "C1", 3: "C2", 4: "C3" }
    var spatial = { 0: "D1", 1: "D2", 2: "D2", 3: "D2", 4: "D3" }
    var mic = { 0: "E1", 1: "E2", 2: "E3", 3: "E3", 4: "E4" }
    var m = isModel(model) ? model : Belk
    var rows = [["Getting Started", "A"], ["Equalizer", "B"]]
    if (m !== Arvo)
        rows.push(["Lighting", lighting[m]])
    rows.push(["Spatial sound", spatial[m]])
    rows.push(["Microphone", mic[m]])
    rows.push(["System", m === Arvo ? "F1" : "F2"])
    rows.push(["Open Source", "G"])
    return rows
}

// Surround buttons per model.
function surroundButtons(model) {
    if (model === Arvo)
        return ["Ambivel", "OFF"]
    if (model === Evrin)
        return ["Orbivel", "DTS", "OFF"]
    return ["Ambivel", "DTS", "OFF"]
}

// The surround index the properties give (0 own engine, 1 DTS, 2 off).
function surroundIndex(spatialState, apoState) {
    var MODE_DTS = 1
    if (!spatialState)
        return 2
    return apoState === MODE_DTS ? 1 : 0
}

// The next model of the debug shortcut; the tray skips "disconnected".
function nextDebugModel(model, includeDisconnected) {
    var m = model
    for (var i = 0; i < LastModel; ++i) {
        m = (m + 1) % LastModel
        if (isModel(m) || (includeDisconnected && m === Disconnected))
            return m
    }
    return model
}

// Head-size and body-height ranges in the shown unit, and back to centimetres.
function sizeUnits(useInch) {
    return useInch ? { headFrom: 4, headTo: 8, bodyFrom: 2, bodyTo: 8, step: 0.05, factorHead: 2.54,
                       factorBody: 30.48, headUnit: "INCHES", bodyUnit: "FEET" }
                   : { headFrom: 10, headTo: 20, bodyFrom: 50, bodyTo: 250, step: 1, factorHead: 1, factorBody: 1,
                       headUnit: "CM", bodyUnit: "CM" }
}

// The basic head slider snaps to the nearest of its three positions.
function snapHead(value, from, to) {
    var half = (to - from) / 2
    var k = Math.round((value - from) / half)
    return from + Math.max(0, Math.min(2, k)) * half
}

// Feet and inches: 5.5 -> 5'6".
function feetLabel(feet) {
    var whole = Math.floor(feet)
    var inches = Math.round((feet - whole) * 12)
    if (inches === 12) {
        whole += 1
        inches = 0
    }
    return whole + "'" + inches + "\""
}

function twoDigits(v) {
    var s = "" + v
    return s.length === 1 ? "0" + s : s
}

// Update buttons: the look (a SystemButton state function) for a state of the
// update manager's UpdateState, or "" where the button is hidden.
var UpdateState = { DEVICE_DISCONNECTED: 0, UPDATE_NOT_AVAILABLE: 1, CHECK_FOR_UPDATE: 2, CHECKING_FOR_UPDATE: 3,
                    CANNOT_CHECK_FOR_UPDATE: 4, UPDATE_AVAILABLE: 5, UPDATE_DOWNLOADING: 6, UPDATE_CANCELLING: 7,
                    UPDATE_READY: 8, UPDATE_INSTALLED: 9, DOWNLOAD_ERROR: 10 }
var updateLooks = ["", "", "setCheckUpdateState", "setCheckingUpdateState", "setNetworkErrorState", "setNormalState",
                   "setDownloadState", "setDownloadCancelState", "setInstallState", "setNoUpdateState",
                   "setNetworkErrorState"]
function updateButtonLook(state) {
    return updateLooks[state] || ""
}

// The test descriptors may be switched only while neither kind of update is on its way.
function testDescriptorsSwitchable(swState, fwState) {
    function idle(s) {
        return s === UpdateState.CHECK_FOR_UPDATE || s === UpdateState.UPDATE_AVAILABLE
               || s === UpdateState.UPDATE_NOT_AVAILABLE
    }
    return idle(swState) && idle(fwState)
}
