.pragma library
.import QtMultimedia 5.12 as Multimedia

// Every sound effect made for a view or a play goes through here, and so
// does its release. Qt's sound cache makes the release of an effect's sample
// wait for the cache's loading thread while any sample still loads, and that
// thread only ends through this (the main) thread: an effect destroyed then
// hangs the program for good. A released effect therefore waits here until
// no effect loads any more.

var live = []
var released = []

function loading(list) {
    for (var i = 0; i < list.length; ++i) {
        if (list[i] && list[i].status === Multimedia.SoundEffect.Loading)
            return true
    }
    return false
}

// Made without a parent: only release() destroys it.
function make(component, properties) {
    var effect = component.createObject(null, properties || {})
    live.push(effect)
    effect.statusChanged.connect(settle)
    return effect
}

function release(effect) {
    var i = live.indexOf(effect)
    if (i >= 0)
        live.splice(i, 1)
    released.push(effect)
    settle()
}

function settle() {
    if (released.length === 0 || loading(live) || loading(released))
        return
    var done = released
    released = []
    for (var i = 0; i < done.length; ++i) {
        if (done[i])
            done[i].destroy()
    }
}
