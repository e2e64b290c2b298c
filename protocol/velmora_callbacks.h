// The callback interface through which an application hears everything the
// service client learns: connection changes, request errors, answers, pushes
// and headset reports. Override what you need; every slot has an empty body.
//
// The order of the slots is part of the interface (both applications' builds of
// the client call by slot), so new slots only ever go at the end. Records,
// strings and vectors are passed by const reference and are valid only for the
// duration of the call. Slots run on the client's threads: connection events on
// the pipe client's connection and read threads, decoded messages on its read
// thread, send failures on the thread that sent. A slot must never unregister
// its own object.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/codec.h"
#include "common/device_info.h"
#include "common/records.h"
#include "protocol/head_tracking.h"
#include "protocol/report_codecs.h"

namespace KW {

class IVelmoraCallbacks {
 public:
  virtual ~IVelmoraCallbacks() = default;                                                     // 0
  virtual void onDeviceConnected(const DeviceInfo& /*device*/) {}                             // 1
  virtual void onDeviceDisconnected(const DeviceInfo& /*device*/) {}                          // 2
  virtual void onDevInfoReceived(const DeviceInfo& /*device*/) {}                             // 3
  virtual void onDevInfoChanged(const DeviceInfo& /*device*/) {}                              // 4
  virtual void onDeviceStatusReceived(bool /*connected*/) {}                                  // 5
  virtual void onServiceDisconnected() {}                                                     // 6
  virtual void onServiceConnected() {}                                                        // 7
  virtual void onErrorReceived(uint8_t /*dataType*/, uint8_t /*op*/, uint32_t /*code*/,
                               uint32_t /*detail*/) {}                                        // 8
  virtual void onNoiseCancellationStateReceived(const AncState& /*state*/) {}                 // 9
  virtual void onBatteryLevelReceived(int /*level*/) {}                                       // 10
  virtual void onGameChatBalanceReceived(int /*balance*/) {}                                  // 11
  virtual void onHeadTrackingDataReceived(const HeadTrackingSample& /*sample*/) {}            // 12
  virtual void onHeadTrackerRecentered() {}                                                   // 13
  virtual void onBluetoothStateReceived(const BlueToothState& /*state*/) {}                   // 14
  virtual void onBluetoothPairedDevNameReceived(const std::string& /*name*/) {}               // 15
  virtual void onLightingStateReceived(bool /*on*/) {}                                        // 16
  virtual void onWirelessConnectionStateReceived(bool /*connected*/) {}                       // 17
  virtual void onHeadTrackingStateReceived(bool /*on*/) {}                                    // 18
  virtual void onDeviceValuesReceived(const DeviceValues& /*values*/) {}                      // 19
  virtual void onFirmwareVersionReceived(const DeviceFirmwareVersion& /*version*/) {}         // 20
  virtual void reserved21() {}                                                                // 21
  virtual void reserved22() {}                                                                // 22
  virtual void reserved23() {}                                                                // 23
  virtual void reserved24() {}                                                                // 24
  virtual void reserved25() {}                                                                // 25
  virtual void onAdv3dDataReceived(const Adv3dData& /*data*/) {}                              // 26
  virtual void onEqualizerDataReceived(const EqualizerData& /*bands*/) {}                     // 27
  virtual void onReservedFlagReceived(uint8_t /*value*/) {}                                   // 28
  virtual void onWideTextMessageReceived(const std::u16string& /*text*/) {}                   // 29
  virtual void onTextMessageReceived(const std::string& /*text*/) {}                          // 30
  virtual void onUnknownDataReceived(const char* /*data*/, size_t /*size*/) {}                // 31
  virtual void onApoInstalledStateReceived(const ApoTypeInfo& /*state*/) {}                   // 32
  virtual void reserved33() {}                                                                // 33
  virtual void onSpatialAudioStateReceived(const ApoTypeInfo& /*type*/) {}                    // 34
  virtual void onUserProfilesReceived(const LiteUserProfiles& /*profiles*/) {}                // 35
  virtual void onCurrentUserProfileIdReceived(const std::u16string& /*profileId*/) {}         // 36
  virtual void onCurrentUserProfileChanged(const std::u16string& /*profileId*/) {}            // 37
  virtual void onUserProfileCloned(const std::u16string& /*profileId*/) {}                    // 38
  virtual void onUserProfileRenamed(const std::u16string& /*profileId*/) {}                   // 39
  virtual void onUserProfileRemoved(const std::u16string& /*profileId*/) {}                   // 40
  virtual void onUserProfileLightingStateReceived(bool /*on*/) {}                             // 41
  virtual void onUserProfileHeadTrackingStateReceived(bool /*on*/) {}                         // 42
  virtual void onLightingPresetsReceived(const std::u16string& /*profileId*/,
                                         const LightingPresets& /*presets*/) {}               // 43
  virtual void onCurrentLightingPresetIdReceived(const std::u16string& /*profileId*/,
                                                 const std::u16string& /*presetId*/) {}       // 44
  virtual void onLightingPresetReceived(const std::u16string& /*profileId*/,
                                        const LightingPreset& /*preset*/) {}                  // 45
  virtual void onCurrentLightingPresetChanged(const std::u16string& /*profileId*/,
                                              const std::u16string& /*presetId*/) {}          // 46
  virtual void onLightingPresetChanged(const std::u16string& /*profileId*/,
                                       const std::u16string& /*presetId*/) {}                 // 47
  virtual void onLightingPresetAdded(const std::u16string& /*profileId*/,
                                     const std::u16string& /*presetId*/) {}                   // 48
  virtual void onLightingPresetCloned(const std::u16string& /*profileId*/,
                                      const std::u16string& /*presetId*/) {}                  // 49
  virtual void onLightingPresetRenamed(const std::u16string& /*profileId*/,
                                       const std::u16string& /*presetId*/) {}                 // 50
  virtual void onLightingPresetRemoved(const std::u16string& /*profileId*/,
                                       const std::u16string& /*presetId*/) {}                 // 51
  virtual void onEqualizerPresetsReceived(const std::u16string& /*profileId*/,
                                          const EqualizerPresets& /*presets*/) {}             // 52
  virtual void onCurrentEqualizerPresetIdReceived(const std::u16string& /*profileId*/,
                                                  const std::u16string& /*presetId*/) {}      // 53
  virtual void onEqualizerPresetReceived(const std::u16string& /*profileId*/,
                                         const EqualizerPreset& /*preset*/) {}                // 54
  virtual void onCurrentEqualizerPresetChanged(const std::u16string& /*profileId*/,
                                               const std::u16string& /*presetId*/) {}         // 55
  virtual void onEqualizerPresetChanged(const std::u16string& /*profileId*/,
                                        const std::u16string& /*presetId*/) {}                // 56
  virtual void onEqualizerPresetAdded(const std::u16string& /*profileId*/,
                                      const std::u16string& /*presetId*/) {}                  // 57
  virtual void onEqualizerPresetCloned(const std::u16string& /*profileId*/,
                                       const std::u16string& /*presetId*/) {}                 // 58
  virtual void onEqualizerPresetRenamed(const std::u16string& /*profileId*/,
                                        const std::u16string& /*presetId*/) {}                // 59
  virtual void onEqualizerPresetRemoved(const std::u16string& /*profileId*/,
                                        const std::u16string& /*presetId*/) {}                // 60
  virtual void onSidetoneLevelReceived(int /*level*/) {}                                      // 61
  virtual void onNoiseReductionStateReceived(bool /*on*/) {}                                  // 62
  virtual void onVolumeLevelerStateReceived(bool /*on*/) {}                                   // 63
  virtual void onMicStateReceived(bool /*on*/) {}                                             // 64
  virtual void onLanguageReceived(const std::u16string& /*language*/) {}                      // 65
  virtual void onWindowLayoutReceived(const WindowLayout& /*layout*/) {}                      // 66
  virtual void onBypass3dSoundReceived(bool /*bypass*/) {}                                    // 67
  virtual void onRawDeviceConnected(const DeviceInfo& /*device*/) {}                          // 68
  virtual void onRawDeviceDisconnected(const DeviceInfo& /*device*/) {}                       // 69
  virtual void onRawDeviceInfoChanged(const DeviceInfo& /*device*/) {}                        // 70
  virtual void onUnsupportedDeviceCountReceived(uint32_t /*count*/) {}                        // 71
  virtual void onDeviceListReceived(const std::vector<DeviceInfo>& /*devices*/) {}            // 72
  virtual void onSpeechAudioCueStateReceived(bool /*on*/) {}                                  // 73
};

// The slot names in slot order (slot 0 is the destructor), for tools and tests
// that print or check which slot an event reached.
inline constexpr std::array<std::string_view, 74> kVelmoraCallbackSlotNames = {
    "~IVelmoraCallbacks",
    "onDeviceConnected",
    "onDeviceDisconnected",
    "onDevInfoReceived",
    "onDevInfoChanged",
    "onDeviceStatusReceived",
    "onServiceDisconnected",
    "onServiceConnected",
    "onErrorReceived",
    "onNoiseCancellationStateReceived",
    "onBatteryLevelReceived",
    "onGameChatBalanceReceived",
    "onHeadTrackingDataReceived",
    "onHeadTrackerRecentered",
    "onBluetoothStateReceived",
    "onBluetoothPairedDevNameReceived",
    "onLightingStateReceived",
    "onWirelessConnectionStateReceived",
    "onHeadTrackingStateReceived",
    "onDeviceValuesReceived",
    "onFirmwareVersionReceived",
    "reserved21",
    "reserved22",
    "reserved23",
    "reserved24",
    "reserved25",
    "onAdv3dDataReceived",
    "onEqualizerDataReceived",
    "onReservedFlagReceived",
    "onWideTextMessageReceived",
    "onTextMessageReceived",
    "onUnknownDataReceived",
    "onApoInstalledStateReceived",
    "reserved33",
    "onSpatialAudioStateReceived",
    "onUserProfilesReceived",
    "onCurrentUserProfileIdReceived",
    "onCurrentUserProfileChanged",
    "onUserProfileCloned",
    "onUserProfileRenamed",
    "onUserProfileRemoved",
    "onUserProfileLightingStateReceived",
    "onUserProfileHeadTrackingStateReceived",
    "onLightingPresetsReceived",
    "onCurrentLightingPresetIdReceived",
    "onLightingPresetReceived",
    "onCurrentLightingPresetChanged",
    "onLightingPresetChanged",
    "onLightingPresetAdded",
    "onLightingPresetCloned",
    "onLightingPresetRenamed",
    "onLightingPresetRemoved",
    "onEqualizerPresetsReceived",
    "onCurrentEqualizerPresetIdReceived",
    "onEqualizerPresetReceived",
    "onCurrentEqualizerPresetChanged",
    "onEqualizerPresetChanged",
    "onEqualizerPresetAdded",
    "onEqualizerPresetCloned",
    "onEqualizerPresetRenamed",
    "onEqualizerPresetRemoved",
    "onSidetoneLevelReceived",
    "onNoiseReductionStateReceived",
    "onVolumeLevelerStateReceived",
    "onMicStateReceived",
    "onLanguageReceived",
    "onWindowLayoutReceived",
    "onBypass3dSoundReceived",
    "onRawDeviceConnected",
    "onRawDeviceDisconnected",
    "onRawDeviceInfoChanged",
    "onUnsupportedDeviceCountReceived",
    "onDeviceListReceived",
    "onSpeechAudioCueStateReceived",
};

}  // namespace KW
