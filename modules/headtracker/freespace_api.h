// The head-tracker provider library's face to its host: the three callback
// interfaces the host implements and the library calls, and the C entry points
// the host binds by name. Both sides are built by g++ from this header, so the
// callback vtables agree.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/device_info.h"
#include "common/head_tracking_sample.h"

namespace KW {

// Arrival and removal of head trackers. `initialScan` is true for trackers found
// inside kw_freespace_startEngine, false for ones found after a device change.
class IFreespaceDeviceConnectionCallback {
 public:
  virtual ~IFreespaceDeviceConnectionCallback() = default;
  virtual void onFreespaceDeviceConnected(const DeviceInfo* info, bool initialScan) = 0;
  virtual void onFreespaceDeviceDisconnected(const DeviceInfo* info) = 0;
};

// The open tracker.
class IFreespaceDeviceOpenCallback {
 public:
  virtual ~IFreespaceDeviceOpenCallback() = default;
  virtual void onFreespaceDeviceAttached(const DeviceInfo* info) = 0;
  virtual void onFreespaceDeviceDetached(const DeviceInfo* info) = 0;
};

// Orientation samples and read failures of the open tracker.
class IFreespaceDeviceDataCallback {
 public:
  virtual ~IFreespaceDeviceDataCallback() = default;
  virtual void onHeadTrackingData(const HeadTrackingSample* sample) = 0;
  // `extendedError` is always kFreespaceReadErrorContext.
  virtual void onFreespaceReadError(uint32_t error, uint32_t extendedError) = 0;
};

inline constexpr uint32_t kFreespaceReadErrorContext = 501;

}  // namespace KW

// The entry points. Results are Win32 codes unless the comment says otherwise.
// Pointers handed to callbacks are valid only during the call.
extern "C" {
using KwFreespaceStartEngineFn = uint32_t(KW::IFreespaceDeviceConnectionCallback*, KW::IFreespaceDeviceOpenCallback*,
                                          KW::IFreespaceDeviceDataCallback*);
using KwFreespaceStopEngineFn = uint32_t();
using KwFreespaceQueryDeviceIdsListFn = uint32_t(uint64_t* ids, size_t* count);
using KwFreespaceQueryDevicesListFn = uint32_t(KW::DeviceInfo* infos, size_t* count);
using KwFreespaceQueryDeviceInfoFn = uint32_t(KW::DeviceInfo* info, uint64_t id);
using KwFreespaceAttachDeviceFn = uint32_t(uint64_t id);
using KwFreespaceAttachedDeviceCountFn = uint32_t();
using KwFreespaceDetachDeviceFn = uint32_t();
using KwFreespaceIsDeviceAttachedFn = bool(uint64_t id);
using KwFreespaceAttachedDeviceIdFn = uint64_t();
using KwFreespaceGetHeadTrackingStateFn = uint32_t(bool* on);
using KwFreespaceSetHeadTrackingStateFn = uint32_t(bool on);
using KwFreespaceHeadTrackingRecenterFn = uint32_t(bool on);
}

// The library's file name and its exports, in the order a host binds them.
inline constexpr const char* kFreespaceLibraryName = "libWendrel.so";
inline constexpr const char* kFreespaceExportNames[] = {
    "kw_freespace_startEngine",          "kw_freespace_stopEngine",        "kw_freespace_queryDeviceIdsList",
    "kw_freespace_queryDevicesList",     "kw_freespace_queryDeviceInfo",   "kw_freespace_attachDevice",
    "kw_freespace_attachedDeviceCount",  "kw_freespace_detachDevice",      "kw_freespace_isDeviceAttached",
    "kw_freespace_attachedDeviceId",     "kw_freespace_getHeadTrackingState",
    "kw_freespace_setHeadTrackingState", "kw_freespace_headTrackingRecenter",
};
static_assert(sizeof(kFreespaceExportNames) / sizeof(kFreespaceExportNames[0]) == 13);
