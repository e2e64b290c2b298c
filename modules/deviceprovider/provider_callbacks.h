// The host's side of the HID device-provider library: the three callback
// interfaces it hands to kw_startEngine, and the exports' function types for
// binding by name. Both sides must be built by g++ from this one header: the
// interfaces cross the library boundary as vtables.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/device_info.h"

namespace KW {

class IDeviceConnectionCallback {
 public:
  virtual ~IDeviceConnectionCallback() = default;
  virtual void onDeviceConnected(const DeviceInfo* info, uint32_t reason) = 0;
  virtual void onDeviceUpdated(const DeviceInfo* info, uint32_t reason) = 0;
  // The reason is in info->changeReason.
  virtual void onDeviceDisconnected(const DeviceInfo* info) = 0;
  // Device notifications broke off and were set up again; a rescan follows,
  // so changes made meanwhile still arrive. On the enumeration thread.
  virtual void onDeviceNotificationsRenewed() {}
};

class IDeviceOpenCallback {
 public:
  virtual ~IDeviceOpenCallback() = default;
  virtual void onDeviceAttached(const DeviceInfo* info, uint32_t error) = 0;
  virtual void onDeviceDetached(const DeviceInfo* info) = 0;
};

class IDeviceDataCallback {
 public:
  virtual ~IDeviceDataCallback() = default;
  virtual void onInputReport(const uint8_t* data, size_t length) = 0;
  // error 1223: the read ended because the device was closed on request (a
  // detach or a stop), not because the device failed. extendedError is 501.
  virtual void onReadError(uint32_t error, uint32_t extendedError) = 0;
};

// Reasons of a connection change.
inline constexpr uint32_t kChangeByNotification = 0;
inline constexpr uint32_t kChangeByRequest = 1;
inline constexpr uint32_t kChangeByPause = 100;
inline constexpr uint32_t kReadErrorExtended = 501;

}  // namespace KW

// The exports, in the order a host binds them.
extern "C" {
using kw_engineVersion_fn = void(uint32_t* major, uint32_t* minor);
using kw_engineDescription_fn = uint32_t(char16_t* buffer, size_t* length);
using kw_startEngine_fn = uint32_t(KW::IDeviceConnectionCallback*, KW::IDeviceOpenCallback*, KW::IDeviceDataCallback*);
using kw_stopEngine_fn = void();
using kw_pauseEngine_fn = void();
using kw_resumeEngine_fn = void();
using kw_isEnginePaused_fn = bool();
using kw_getEngineIntSetting_fn = uint32_t(int* value, const char16_t* name);
using kw_setEngineIntSetting_fn = uint32_t(const char16_t* name, int value);
using kw_setEngineStrSetting_fn = uint32_t(const char16_t* name, const char16_t* value);
using kw_deviceCount_fn = size_t();
using kw_queryDeviceIdsList_fn = uint32_t(uint64_t* ids, size_t* count);
using kw_queryDevicesList_fn = uint32_t(KW::DeviceInfo* infos, size_t* count);
using kw_queryDeviceInfo_fn = uint32_t(KW::DeviceInfo* info, uint64_t id);
using kw_attachDevice_fn = uint32_t(uint64_t id, const char* path);
using kw_attachedDeviceCount_fn = size_t();
using kw_detachDevice_fn = uint32_t();
using kw_isDeviceAttached_fn = bool(uint64_t id);
using kw_attachedDeviceId_fn = uint64_t();
using kw_isEqualDevices_fn = bool(const KW::DeviceInfo* a, const KW::DeviceInfo* b);
using kw_rescanDevices_fn = uint32_t();
using kw_writeOutputReport_fn = uint32_t(const uint8_t* data, size_t length);
using kw_writeFeatureReport_fn = uint32_t(const uint8_t* data, size_t length);
using kw_readFeatureReport_fn = uint32_t(uint8_t* buffer, size_t length);
}
