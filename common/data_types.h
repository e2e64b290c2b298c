// The two header bytes of every service message: what the data is and what to do
// with it. The message layer carries them without looking at them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace KW {

enum class DataType : uint8_t {
  TextMessage = 1,
  WideTextMessage = 2,
  ConnectionState = 3,
  DeviceStatus = 4,
  DeviceConnectionState = 5,
  CurrentDeviceInfo = 6,
  RequestError = 7,
  EqualizerData = 8,
  ApoInstalledState = 9,
  ReservedFlag = 10,
  UserProfile = 11,
  UserProfileChanged = 12,
  CurrentUserProfile = 13,
  UserProfiles = 14,
  LightingPreset = 15,
  LightingPresetChanged = 16,
  CurrentLightingPreset = 17,
  LightingPresets = 18,
  EqualizerPreset = 19,
  EqualizerPresetChanged = 20,
  CurrentEqualizerPreset = 21,
  EqualizerPresets = 22,
  SpatialSoundType = 23,
  LightingOn = 24,
  VirtualHidCommand = 25,
  FactoryReset = 26,
  AppLanguage = 27,
  WindowLayout = 28,
  Adv3dData = 29,
  DeviceInfoChanged = 30,
  SpeechAudioCueState = 31,
  Bypass3dSound = 34,
  RawDeviceConnectionState = 35,
  RawDeviceInfoChanged = 36,
  UnsupportedDeviceCount = 37,
  DeviceList = 38,
  StopUseDevices = 40,
  HeadTrackingOn = 41,
  ExternalCmd = 50,
  UpgradeStatus = 100,
  UpgradeActivate = 102,
  GameChatBalance = 104,
  NoiseCancellationState = 105,
  BluetoothState = 106,
  BatteryLevel = 107,
  LightingState = 108,
  DeviceLightingGroup = 109,
  DeviceLightingFrame = 110,
  HeadTrackingState = 111,
  HeadTrackerRecenter = 112,
  HeadTrackingData = 113,
  DeviceValues = 114,
  FirmwareVersion = 115,
  RebootDevice = 116,
  BluetoothPairedDevName = 117,
  SidetoneLevel = 118,
  NoiseReductionState = 119,
  VolumeLevelerState = 120,
  MicState = 121,
  DeviceFactoryReset = 122,
  WirelessConnectionState = 123,
};

enum class OperationType : uint8_t {
  Get = 1,
  Set = 2,
  Add = 3,
  Clone = 4,
  Rename = 5,
  Remove = 6,
  Subscribe = 100,
  Unsubscribe = 101,
  ReadFeatureReport = 200,
  WriteFeatureReport = 201,
  ReadInputReport = 202,  // what kind-1 commands map to; the service refuses it
  WriteOutputReport = 203,
};

// Data bytes a message may carry behind its two header bytes.
inline constexpr size_t kMaxMessageData = 65533;

}  // namespace KW
