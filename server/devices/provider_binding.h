// The two device-provider libraries as the service uses them: loaded at run time
// by file name from the service's folder, every export bound by name into a
// table of entry points. All or nothing: `module` is non-null exactly when every
// entry point is bound, and a bound library stays loaded until the process ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "modules/deviceprovider/provider_callbacks.h"
#include "modules/headtracker/freespace_api.h"
#include "platform/library.h"

namespace srv {

struct DeviceProviderBinding {
  void* module = nullptr;
  std::shared_ptr<kwplat::SharedLibrary> library;  // kept for the life of the process
  kw_engineVersion_fn* engineVersion = nullptr;
  kw_engineDescription_fn* engineDescription = nullptr;
  kw_startEngine_fn* startEngine = nullptr;
  kw_stopEngine_fn* stopEngine = nullptr;
  kw_pauseEngine_fn* pauseEngine = nullptr;
  kw_resumeEngine_fn* resumeEngine = nullptr;
  kw_isEnginePaused_fn* isEnginePaused = nullptr;
  kw_getEngineIntSetting_fn* getEngineIntSetting = nullptr;
  kw_setEngineIntSetting_fn* setEngineIntSetting = nullptr;
  kw_setEngineStrSetting_fn* setEngineStrSetting = nullptr;
  kw_deviceCount_fn* deviceCount = nullptr;
  kw_queryDeviceIdsList_fn* queryDeviceIdsList = nullptr;
  kw_queryDevicesList_fn* queryDevicesList = nullptr;
  kw_queryDeviceInfo_fn* queryDeviceInfo = nullptr;
  kw_attachDevice_fn* attachDevice = nullptr;
  kw_attachedDeviceCount_fn* attachedDeviceCount = nullptr;
  kw_detachDevice_fn* detachDevice = nullptr;
  kw_isDeviceAttached_fn* isDeviceAttached = nullptr;
  kw_attachedDeviceId_fn* attachedDeviceId = nullptr;
  kw_isEqualDevices_fn* isEqualDevices = nullptr;
  kw_rescanDevices_fn* rescanDevices = nullptr;
  kw_writeOutputReport_fn* writeOutputReport = nullptr;
  kw_writeFeatureReport_fn* writeFeatureReport = nullptr;
  kw_readFeatureReport_fn* readFeatureReport = nullptr;

  bool bound() const { return module != nullptr; }
};

struct HeadTrackerProviderBinding {
  void* module = nullptr;
  std::shared_ptr<kwplat::SharedLibrary> library;
  KwFreespaceStartEngineFn* startEngine = nullptr;
  KwFreespaceStopEngineFn* stopEngine = nullptr;
  KwFreespaceQueryDeviceIdsListFn* queryDeviceIdsList = nullptr;
  KwFreespaceQueryDevicesListFn* queryDevicesList = nullptr;
  KwFreespaceQueryDeviceInfoFn* queryDeviceInfo = nullptr;
  KwFreespaceAttachDeviceFn* attachDevice = nullptr;
  KwFreespaceAttachedDeviceCountFn* attachedDeviceCount = nullptr;
  KwFreespaceDetachDeviceFn* detachDevice = nullptr;
  KwFreespaceIsDeviceAttachedFn* isDeviceAttached = nullptr;
  KwFreespaceAttachedDeviceIdFn* attachedDeviceId = nullptr;
  KwFreespaceGetHeadTrackingStateFn* getHeadTrackingState = nullptr;
  KwFreespaceSetHeadTrackingStateFn* setHeadTrackingState = nullptr;
  KwFreespaceHeadTrackingRecenterFn* headTrackingRecenter = nullptr;

  bool bound() const { return module != nullptr; }
};

// "libTamsel.so" and "libWendrel.so".
std::string deviceProviderFileName();
std::string headTrackerProviderFileName();

// 87 for a null file name; 0 at once for a record that is already bound;
// otherwise loads `folder`/`fileName` (the name alone, searched by the loader,
// when `folder` is null) and binds every export in record order. On failure the
// result is ModNotFound (126) or ProcNotFound (127), the library is released and
// the record cleared; `why` gets the loader's text.
uint32_t bindDeviceProvider(DeviceProviderBinding& binding, const char* fileName, const std::string* folder,
                            std::string* why = nullptr);
uint32_t bindHeadTrackerProvider(HeadTrackerProviderBinding& binding, const char* fileName,
                                 const std::string* folder, std::string* why = nullptr);

}  // namespace srv
