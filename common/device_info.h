// The device record: one attached headset or head tracker as the providers
// describe it. It crosses the provider exports by pointer and the pipes as its
// raw bytes, so its layout is a wire format, the same in 32- and 64-bit builds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/fixed_text.h"

namespace KW {

inline constexpr size_t kDeviceWideTextCapacity = 128;    // UTF-16 units, terminator included
inline constexpr size_t kDeviceNarrowTextCapacity = 256;  // bytes, terminator included

enum DeviceType : uint32_t {
  DeviceTypeHid = 0,
  DeviceTypeHeadTracker = 1,
};

struct alignas(8) DeviceInfo {
  uint64_t id;  // 1 and up; 0 = no device
  uint16_t vendorId;
  uint16_t productId;
  char16_t name[kDeviceWideTextCapacity];
  char16_t serialNumber[kDeviceWideTextCapacity];
  char16_t manufacturer[kDeviceWideTextCapacity];
  char devicePath1[kDeviceNarrowTextCapacity];  // UTF-8
  char devicePath2[kDeviceNarrowTextCapacity];
  char audioPath1[kDeviceNarrowTextCapacity];  // device instance id of the audio node
  char16_t audioName1[kDeviceWideTextCapacity];
  char audioPath2[kDeviceNarrowTextCapacity];
  char16_t audioName2[kDeviceWideTextCapacity];
  char audioPath3[kDeviceNarrowTextCapacity];
  char16_t audioName3[kDeviceWideTextCapacity];
  uint32_t deviceType;  // a DeviceType value
  uint32_t changeReason;
  uint32_t padding_;  // always sent as 0

  // Every constructor and assignment starts from an all-zero record, then copies
  // the numbers as they are and every text through its bounded rule, so a copy of
  // a record with unterminated fields is always terminated.
  DeviceInfo() { clear(); }
  DeviceInfo(const DeviceInfo& other);
  DeviceInfo& operator=(const DeviceInfo& other);
  void clear() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

  // A null text changes nothing; otherwise the field is zero-filled and at most
  // 255 bytes of the text are copied.
  void setDevicePath1(const char* text) { setText(devicePath1, text); }
  void setDevicePath2(const char* text) { setText(devicePath2, text); }
  void setAudioPath1(const char* text) { setText(audioPath1, text); }
  void setAudioPath2(const char* text) { setText(audioPath2, text); }
  void setAudioPath3(const char* text) { setText(audioPath3, text); }

  // A null text changes nothing; otherwise the field is zero-filled and at most
  // 127 UTF-16 units are copied.
  void setName(const char16_t* text) { setText(name, text); }
  void setSerialNumber(const char16_t* text) { setText(serialNumber, text); }
  void setManufacturer(const char16_t* text) { setText(manufacturer, text); }
  void setAudioName1(const char16_t* text) { setText(audioName1, text); }
  void setAudioName2(const char16_t* text) { setText(audioName2, text); }
  void setAudioName3(const char16_t* text) { setText(audioName3, text); }

  // The bounded setters for any field of these shapes.
  static void setText(char (&field)[kDeviceNarrowTextCapacity], const char* text);
  static void setText(char16_t (&field)[kDeviceWideTextCapacity], const char16_t* text);
};

static_assert(sizeof(DeviceInfo) == 2840);
static_assert(alignof(DeviceInfo) == 8);
static_assert(offsetof(DeviceInfo, vendorId) == 8);
static_assert(offsetof(DeviceInfo, productId) == 10);
static_assert(offsetof(DeviceInfo, name) == 12);
static_assert(offsetof(DeviceInfo, serialNumber) == 268);
static_assert(offsetof(DeviceInfo, manufacturer) == 524);
static_assert(offsetof(DeviceInfo, devicePath1) == 780);
static_assert(offsetof(DeviceInfo, devicePath2) == 1036);
static_assert(offsetof(DeviceInfo, audioPath1) == 1292);
static_assert(offsetof(DeviceInfo, audioName1) == 1548);
static_assert(offsetof(DeviceInfo, audioPath2) == 1804);
static_assert(offsetof(DeviceInfo, audioName2) == 2060);
static_assert(offsetof(DeviceInfo, audioPath3) == 2316);
static_assert(offsetof(DeviceInfo, audioName3) == 2572);
static_assert(offsetof(DeviceInfo, deviceType) == 2828);
static_assert(offsetof(DeviceInfo, changeReason) == 2832);
static_assert(offsetof(DeviceInfo, padding_) == 2836);

}  // namespace KW
