// The library's whole outside surface: the kw_ functions, each a thin check in
// front of the process's engine.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "modules/deviceprovider/device_provider.h"
#include "modules/deviceprovider/provider_callbacks.h"
#include "platform/text.h"
#include "platform/win32_error.h"

// extern "C" keeps each name unmangled, so a host can look it up by its plain string; the
// visibility attribute keeps the symbol in the dynamic table even when the library is built with
// hidden visibility. Without either, binding by name fails.
#define KW_EXPORT extern "C" __attribute__((visibility("default")))

namespace err = kwplat::err;
using Tamsel::DeviceProvider;

namespace {

constexpr std::u16string_view kDescription = u"KAV USB HID Sensor Library";
constexpr std::u16string_view kReadInputData = u"read_input_data";

// Builds a view up to the terminating zero, so `name` must not be null: both callers check that
// first. The whole name has to match, in any ASCII letter case; "read_input" alone does not.
bool isReadInputData(const char16_t* name) {
  return kwplat::equalsIgnoreAsciiCase(std::u16string_view(name), kReadInputData);
}

// At most `count` items copied; the rest of the list is cut without notice, as
// the host allocates for the count it asked just before.
template <typename T>
uint32_t copyList(const std::vector<T>& from, T* to, size_t* count) {
  // `*count` is the room in `to` on entry and the number of items written on return. With three
  // devices listed and room for one, one item is written and `*count` stays 1; with room for eight
  // it becomes 3.
  const size_t n = std::min(from.size(), *count);
  for (size_t i = 0; i < n; ++i) to[i] = from[i];
  *count = n;
  return 0;
}

}  // namespace

namespace Tamsel {
void onProcessDetach() { DeviceProvider::instance().stopAtExit(); }
}  // namespace Tamsel

// The library's counterpart of a process detach: an unload or the process's exit.
__attribute__((destructor)) static void tamselUnload() { Tamsel::onProcessDetach(); }

// Either pointer may be null, so a host can ask for one half of the version.
KW_EXPORT void kw_engineVersion(uint32_t* major, uint32_t* minor) {
  if (major) *major = 1;
  if (minor) *minor = 0;
}

KW_EXPORT uint32_t kw_engineDescription(char16_t* buffer, size_t* length) {
  if (!buffer || !length || *length == 0) return err::InvalidParameter;
  // Lengths are in char16_t units, not bytes, and include the ending zero: the text has 26
  // characters, so 27 are needed. A host that passes 26 gets 27 back in `*length` and can call
  // again with it.
  if (*length < kDescription.size() + 1) {
    *length = kDescription.size() + 1;
    return err::NotEnoughMemory;
  }
  // The copy below writes no terminator; the ending zero comes from this clearing. It covers the
  // whole stated length, so `*length` must not exceed the real size of the buffer.
  std::memset(buffer, 0, *length * sizeof(char16_t));
  std::copy(kDescription.begin(), kDescription.end(), buffer);
  return 0;
}

KW_EXPORT uint32_t kw_startEngine(KW::IDeviceConnectionCallback* connection, KW::IDeviceOpenCallback* open,
                                  KW::IDeviceDataCallback* data) {
  return DeviceProvider::instance().start(connection, open, data);
}

KW_EXPORT void kw_stopEngine() { DeviceProvider::instance().stop(); }

KW_EXPORT void kw_pauseEngine() { DeviceProvider::instance().pause(); }

KW_EXPORT void kw_resumeEngine() { DeviceProvider::instance().resume(); }

KW_EXPORT bool kw_isEnginePaused() { return DeviceProvider::instance().isPaused(); }

KW_EXPORT uint32_t kw_getEngineIntSetting(int* value, const char16_t* name) {
  // The null check has to precede isReadInputData, which reads through `name`. On either error
  // `*value` is left as it was.
  if (!value || !name) return err::InvalidParameter;
  if (!isReadInputData(name)) return err::NotSupported;
  *value = DeviceProvider::instance().readInputData() ? 1 : 0;
  return 0;
}

KW_EXPORT uint32_t kw_setEngineIntSetting(const char16_t* name, int value) {
  if (!name) return err::InvalidParameter;
  if (!isReadInputData(name)) return err::NotSupported;
  // Any non-zero value switches reading on and is read back as 1, so a 5 stored here does not come
  // back as 5.
  DeviceProvider::instance().setReadInputData(value != 0);
  return 0;
}

// No string setting exists: every non-null name gets the same answer, even one that is valid as an
// int setting, and the value is not looked at.
KW_EXPORT uint32_t kw_setEngineStrSetting(const char16_t* name, const char16_t*) {
  if (!name) return err::InvalidParameter;
  return err::CallNotImplemented;
}

KW_EXPORT size_t kw_deviceCount() { return DeviceProvider::instance().deviceCount(); }

KW_EXPORT uint32_t kw_queryDeviceIdsList(uint64_t* ids, size_t* count) {
  if (!ids || !count || *count == 0) return err::InvalidParameter;
  return copyList(DeviceProvider::instance().deviceIds(), ids, count);
}

KW_EXPORT uint32_t kw_queryDevicesList(KW::DeviceInfo* infos, size_t* count) {
  if (!infos || !count || *count == 0) return err::InvalidParameter;
  return copyList(DeviceProvider::instance().deviceInfos(), infos, count);
}

KW_EXPORT uint32_t kw_queryDeviceInfo(KW::DeviceInfo* info, uint64_t id) {
  KW::DeviceInfo local;
  uint32_t rc = DeviceProvider::instance().queryDeviceInfo(local, id);
  // The record goes through a local copy, so the host's struct changes only on success. A null
  // `info` is allowed and turns the call into a test of whether the id is listed.
  if (rc == 0 && info) *info = local;
  return rc;
}

KW_EXPORT uint32_t kw_attachDevice(uint64_t id, const char* path) {
  return DeviceProvider::instance().attachDevice(id, path);
}

KW_EXPORT size_t kw_attachedDeviceCount() { return DeviceProvider::instance().attachedDeviceCount(); }

KW_EXPORT uint32_t kw_detachDevice() {
  // The answer is 0 even when no device was open; a host learns of a real close from
  // onDeviceDetached.
  DeviceProvider::instance().detachFromHost();
  return 0;
}

KW_EXPORT bool kw_isDeviceAttached(uint64_t id) { return DeviceProvider::instance().isDeviceAttached(id); }

KW_EXPORT uint64_t kw_attachedDeviceId() { return DeviceProvider::instance().attachedDeviceId(); }

KW_EXPORT bool kw_isEqualDevices(const KW::DeviceInfo* a, const KW::DeviceInfo* b) {
  return Tamsel::isEqualDevices(a, b);
}

KW_EXPORT uint32_t kw_rescanDevices() {
  DeviceProvider::instance().rescan();
  return 0;
}

KW_EXPORT uint32_t kw_writeOutputReport(const uint8_t* data, size_t length) {
  return DeviceProvider::instance().writeOutputReport(data, length);
}

KW_EXPORT uint32_t kw_writeFeatureReport(const uint8_t* data, size_t length) {
  return DeviceProvider::instance().writeFeatureReport(data, length);
}

KW_EXPORT uint32_t kw_readFeatureReport(uint8_t* buffer, size_t length) {
  return DeviceProvider::instance().readFeatureReport(buffer, length);
}
