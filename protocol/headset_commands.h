// The headset commands a client sends and the subscription switches, as data:
// each command is its data type, the caller's Get or Set (used only in error
// reports), and the exact report bytes. The sending side (the service client)
// hands write() to its send function as the report writer and sends the
// operation that the command table gives the command byte. Nothing here sends.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "protocol/shared_constants.h"
#include "protocol/vocabulary.h"

namespace KW {

struct HeadsetCommand {
  DataType dataType = kNoDataType;
  OperationType operation = OperationType::Get;  // Get for a query, Set for a setting
  uint8_t length = 0;
  std::array<uint8_t, kMaxHeadsetReportSize> report{};

  uint8_t commandByte() const { return report[0]; }

  // The operation on the wire: 200 for a query, 201 for a setting, from the
  // command byte's row of the command table.
  OperationType wireOperation() const {
    return operationForReportKind(DeviceCommandTable::kindOf(report[0]));
  }

  // Report writer: needed = length; 87 for a null buffer or one shorter than the
  // report (never 8); otherwise the report bytes are copied and 0 returned.
  [[nodiscard]] uint32_t write(size_t& needed, char* buffer, size_t size) const;
};

namespace HeadsetCommands {

HeadsetCommand requestGameChatBalance();
HeadsetCommand requestNoiseCancellationState();
HeadsetCommand requestBluetoothState();
HeadsetCommand requestBatteryLevel();
HeadsetCommand requestLightingState();
HeadsetCommand setLightingState(bool on);
// Zone other than 1 or 2 is sent as 0; tempo and frame count unchanged.
HeadsetCommand setDeviceLightingGroup(uint8_t zone, uint8_t tempo, uint8_t frameCount);
// Zone as above; effect other than 0 to 6 is sent as 0; the rest unchanged.
HeadsetCommand setDeviceLightingFrame(uint8_t zone, uint8_t frameIndex, uint8_t red, uint8_t green,
                                      uint8_t blue, uint8_t effect, uint8_t start);
HeadsetCommand requestHeadTrackingState();
HeadsetCommand setHeadTrackingState(bool on);
// The headset half of a recenter; the service is asked first with data type 112,
// Set, payload kRecenterServicePayload.
HeadsetCommand recenterHeadTracker();
HeadsetCommand requestDeviceValues();
HeadsetCommand requestFirmwareVersion();
HeadsetCommand rebootDevice();
// The first request of a paired-device name (the collector is reset first).
HeadsetCommand requestBluetoothPairedDevName();
HeadsetCommand requestSidetoneLevel();
// Only the low 8 bits of level travel.
HeadsetCommand setSidetoneLevel(int level);
HeadsetCommand requestNoiseReductionState();
HeadsetCommand setNoiseReductionState(bool on);
HeadsetCommand requestVolumeLevelerState();
HeadsetCommand setVolumeLevelerState(bool on);
HeadsetCommand requestMicState();
HeadsetCommand resetDeviceToFactorySettings();
HeadsetCommand requestWirelessConnectionState();
HeadsetCommand requestSpeechAudioCueState();
HeadsetCommand setSpeechAudioCueState(bool on);

}  // namespace HeadsetCommands

// Payload of the service half of a recenter (data type 112, Set).
inline constexpr uint8_t kRecenterServicePayload = 1;

// Subscribe (100) when on, Unsubscribe (101) when off: (on XOR 1) + 100.
constexpr OperationType subscriptionOperation(bool on) {
  return static_cast<OperationType>((static_cast<unsigned>(on) ^ 1u) + 100u);
}

// The subscription switches of a client, by the name of the switch.
struct SubscriptionSwitch {
  std::string_view name;
  DataType dataType;
};

inline constexpr std::array<SubscriptionSwitch, 28> kSubscriptionSwitches = {{
    {"subscribeEqualizerData", DataType::EqualizerData},
    {"subscribeApoInstalledState", DataType::ApoInstalledState},
    {"subscribeReservedFlag", DataType::ReservedFlag},
    {"subscribeUserProfileChanges", DataType::UserProfileChanged},
    {"subscribeCurrentUserProfile", DataType::CurrentUserProfile},
    {"subscribeLightingPresetChanges", DataType::LightingPresetChanged},
    {"subscribeCurrentLightingPreset", DataType::CurrentLightingPreset},
    {"subscribeEqualizerPresetChanges", DataType::EqualizerPresetChanged},
    {"subscribeCurrentEqualizerPreset", DataType::CurrentEqualizerPreset},
    {"subscribeLightingOn", DataType::LightingOn},
    {"subscribeAppLanguage", DataType::AppLanguage},
    {"subscribeAdv3dData", DataType::Adv3dData},
    {"subscribeSpeechAudioCueState", DataType::SpeechAudioCueState},
    {"subscribeBypass3dSound", DataType::Bypass3dSound},
    {"subscribeRawDeviceConnectionState", DataType::RawDeviceConnectionState},
    {"subscribeRawDeviceInfo", DataType::RawDeviceInfoChanged},
    {"subscribeGameChatBalance", DataType::GameChatBalance},
    {"subscribeNoiseCancellationState", DataType::NoiseCancellationState},
    {"subscribeBluetoothState", DataType::BluetoothState},
    {"subscribeBatteryLevel", DataType::BatteryLevel},
    {"subscribeLightingState", DataType::LightingState},
    {"subscribeHeadTrackingState", DataType::HeadTrackingState},
    {"subscribeHeadTrackerRecenter", DataType::HeadTrackerRecenter},
    {"subscribeHeadTrackingData", DataType::HeadTrackingData},
    {"subscribeNoiseReductionState", DataType::NoiseReductionState},
    {"subscribeVolumeLevelerState", DataType::VolumeLevelerState},
    {"subscribeMicState", DataType::MicState},
    {"subscribeWirelessConnectionState", DataType::WirelessConnectionState},
}};

}  // namespace KW
