// The library's C entry points: each obtains the process's engine (made on first
// use) and runs one of its operations. Nothing else leaves the library.
#include "modules/headtracker/device_provider.h"

// extern "C" turns off C++ name mangling, so the symbol is exactly the name a host looks up, and
// default visibility keeps it in the dynamic symbol table even in a build that hides symbols by
// default.
#define KW_FREESPACE_EXPORT extern "C" __attribute__((visibility("default")))

using Wendrel::DeviceProvider;

// The library's counterpart of a process detach: an unload or the process's
// exit. Bounded, so a host stuck in a callback cannot hold the exit.
__attribute__((destructor)) static void wendrelUnload() { DeviceProvider::releaseAtUnload(); }

// The three pointers and the result pass through unchanged. The host implements these interfaces,
// so calls made through them run host code by way of its vtables.
KW_FREESPACE_EXPORT uint32_t kw_freespace_startEngine(KW::IFreespaceDeviceConnectionCallback* connection,
                                                      KW::IFreespaceDeviceOpenCallback* open,
                                                      KW::IFreespaceDeviceDataCallback* data) {
  return DeviceProvider::instance().start(connection, open, data);
}

KW_FREESPACE_EXPORT uint32_t kw_freespace_stopEngine() { return DeviceProvider::instance().stop(); }

// Nothing here looks at ids or count; what a null pointer or a short array leads to is decided by
// the engine.
KW_FREESPACE_EXPORT uint32_t kw_freespace_queryDeviceIdsList(uint64_t* ids, size_t* count) {
  return DeviceProvider::instance().queryDeviceIdsList(ids, count);
}

KW_FREESPACE_EXPORT uint32_t kw_freespace_queryDevicesList(KW::DeviceInfo* infos, size_t* count) {
  return DeviceProvider::instance().queryDevicesList(infos, count);
}

// The output comes first and the id second, the reverse of what the attach and query names may
// suggest.
KW_FREESPACE_EXPORT uint32_t kw_freespace_queryDeviceInfo(KW::DeviceInfo* info, uint64_t id) {
  return DeviceProvider::instance().queryDeviceInfo(info, id);
}

KW_FREESPACE_EXPORT uint32_t kw_freespace_attachDevice(uint64_t id) {
  return DeviceProvider::instance().attachDevice(id);
}

KW_FREESPACE_EXPORT uint32_t kw_freespace_attachedDeviceCount() {
  return DeviceProvider::instance().attachedDeviceCount();
}

KW_FREESPACE_EXPORT uint32_t kw_freespace_detachDevice() { return DeviceProvider::instance().detachDevice(); }

// The result is a plain bool, so a caller cannot tell a failure from "not attached".
KW_FREESPACE_EXPORT bool kw_freespace_isDeviceAttached(uint64_t id) {
  return DeviceProvider::instance().isDeviceAttached(id);
}

// The return value is the id itself, in the same 64-bit type attachDevice takes, which leaves no
// separate channel for an error code.
KW_FREESPACE_EXPORT uint64_t kw_freespace_attachedDeviceId() { return DeviceProvider::instance().attachedDeviceId(); }

KW_FREESPACE_EXPORT uint32_t kw_freespace_getHeadTrackingState(bool* on) {
  return DeviceProvider::instance().getHeadTrackingState(on);
}

KW_FREESPACE_EXPORT uint32_t kw_freespace_setHeadTrackingState(bool on) {
  return DeviceProvider::instance().setHeadTrackingState(on);
}

KW_FREESPACE_EXPORT uint32_t kw_freespace_headTrackingRecenter(bool on) {
  return DeviceProvider::instance().headTrackingRecenter(on);
}

// Each entry point must match the type the host binds it as.
static_assert(std::is_same_v<decltype(kw_freespace_startEngine), KwFreespaceStartEngineFn>);
// An extern "C" symbol carries no parameter types, so the loader would bind a mismatched function
// without complaint. decltype on the bare name yields the function type, which makes these checks
// cover the result and every parameter: changing a size_t* to a uint32_t* fails the build here.
static_assert(std::is_same_v<decltype(kw_freespace_stopEngine), KwFreespaceStopEngineFn>);
static_assert(std::is_same_v<decltype(kw_freespace_queryDeviceIdsList), KwFreespaceQueryDeviceIdsListFn>);
static_assert(std::is_same_v<decltype(kw_freespace_queryDevicesList), KwFreespaceQueryDevicesListFn>);
static_assert(std::is_same_v<decltype(kw_freespace_queryDeviceInfo), KwFreespaceQueryDeviceInfoFn>);
static_assert(std::is_same_v<decltype(kw_freespace_attachDevice), KwFreespaceAttachDeviceFn>);
static_assert(std::is_same_v<decltype(kw_freespace_attachedDeviceCount), KwFreespaceAttachedDeviceCountFn>);
static_assert(std::is_same_v<decltype(kw_freespace_detachDevice), KwFreespaceDetachDeviceFn>);
static_assert(std::is_same_v<decltype(kw_freespace_isDeviceAttached), KwFreespaceIsDeviceAttachedFn>);
static_assert(std::is_same_v<decltype(kw_freespace_attachedDeviceId), KwFreespaceAttachedDeviceIdFn>);
static_assert(std::is_same_v<decltype(kw_freespace_getHeadTrackingState), KwFreespaceGetHeadTrackingStateFn>);
static_assert(std::is_same_v<decltype(kw_freespace_setHeadTrackingState), KwFreespaceSetHeadTrackingStateFn>);
// Only types are compared, not names: setHeadTrackingState and headTrackingRecenter are both
// uint32_t(bool), so binding one in place of the other would go unnoticed. A new entry point needs
// its own assertion here and its name in kFreespaceExportNames, whose length is asserted too.
static_assert(std::is_same_v<decltype(kw_freespace_headTrackingRecenter), KwFreespaceHeadTrackingRecenterFn>);
