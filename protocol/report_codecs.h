// The headset's HID reports, byte by byte: builders that write a report into a
// caller's buffer and parsers that read one. Byte 0 of every report is its
// command byte (requests and replies) or input-report id (reports the headset
// sends on its own); bytes a builder does not set are zero.
//
// Builders: (needed, report, size, values...) -> 0, 87 or 50. needed is always
// set first to the report's length; 87 for a null or short buffer, which is then
// left untouched. Parsers: (out, report, size) -> 0, 87 or 13; 87 for a null or
// short report, 13 for a wrong byte 0 or a value outside its range; out is only
// written on success. Bytes past a parser's needed length are ignored. Nothing
// here throws, allocates or touches memory outside the given buffer.
//
// Besides the client's requests, the builders of the headset's own replies and
// input reports live here too, so that whatever stands in for a headset writes
// exactly what the parsers read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/records.h"
#include "protocol/head_tracking.h"

namespace KW {

// Noise-cancelling state of reports 0x02 and 0x45.
enum class AncState : uint8_t { Off = 0, NoiseCancelling = 1, TalkThrough = 2 };

// Bluetooth state of reports 0x03 and 0x47. Note the wire order: 1 is on, 2 is
// pairing.
enum class BlueToothState : uint8_t { Disconnected = 0, On = 1, Pairing = 2 };

// The lighting zone (DeviceLedGroup) and keyframe effect (DeviceLightEffect) of
// the L and M reports are the settings records' own enumerations.

// Reply 0x50: two signed values.
struct DeviceValues {
  int first = 0;
  int second = 0;
};

// Reply 0x51: the firmware versions of four chips (IC1 to IC4).
struct DeviceFirmwareVersion {
  struct Version {
    int first = 0;
    int second = 0;
    int third = 0;
  };
  Version versions[4];
};

// Reply 0x58 of the firmware upgrade.
struct UpgradeStatus {
  uint32_t status = 0;  // 0 to 6
  int16_t first = 0;
  int16_t second = 0;
};

// Report lengths.
inline constexpr size_t kValueReportSize = 2;
inline constexpr size_t kDeviceValuesReportSize = 3;
inline constexpr size_t kUpgradeStatusReportSize = 4;
inline constexpr size_t kLightingGroupReportSize = 4;
inline constexpr size_t kUpgradeCrcReportSize = 6;
inline constexpr size_t kLightingFrameReportSize = 8;
inline constexpr size_t kFirmwareVersionReportSize = 13;
inline constexpr size_t kHeadTrackingReportSize = 21;
inline constexpr size_t kPairedDevNameReportSize = 64;
inline constexpr size_t kUpgradeDataReportSize = 64;
inline constexpr size_t kUpgradeDataMaxBytes = 54;

// The two products whose firmware is upgraded through reports 0x53 to 0x58
// (the Velmora Dask and the Velmora Evrin), as the updater numbers them.
inline constexpr uint32_t kUpgradeProductDask = 800;
inline constexpr uint32_t kUpgradeProductEvrin = 1000;

// ---- Builders of the client's requests ----------------------------------

[[nodiscard]] uint32_t buildGameChatBalanceRequest(size_t& needed, char* report, size_t size);
[[nodiscard]] uint32_t buildNoiseCancellationStateRequest(size_t& needed, char* report, size_t size);
[[nodiscard]] uint32_t buildBluetoothStateRequest(size_t& needed, char* report, size_t size);
[[nodiscard]] uint32_t buildBatteryLevelRequest(size_t& needed, char* report, size_t size);
[[nodiscard]] uint32_t buildLightingStateRequest(size_t& needed, char* report, size_t size);
[[nodiscard]] uint32_t buildSetLightingState(size_t& needed, char* report, size_t size, bool on);
[[nodiscard]] uint32_t buildSidetoneLevelRequest(size_t& needed, char* report, size_t size);
// Only the low 8 bits of level travel; no range check.
[[nodiscard]] uint32_t buildSetSidetoneLevel(size_t& needed, char* report, size_t size, int level);
[[nodiscard]] uint32_t buildNoiseReductionStateRequest(size_t& needed, char* report, size_t size);
[[nodiscard]] uint32_t buildSetNoiseReductionState(size_t& needed, char* report, size_t size, bool on);
[[nodiscard]] uint32_t buildVolumeLevelerStateRequest(size_t& needed, char* report, size_t size);
[[nodiscard]] uint32_t buildSetVolumeLevelerState(size_t& needed, char* report, size_t size, bool on);
[[nodiscard]] uint32_t buildSpeechAudioCueStateRequest(size_t& needed, char* report, size_t size);
[[nodiscard]] uint32_t buildSetSpeechAudioCueState(size_t& needed, char* report, size_t size, bool on);
// Zone is written only when Ring (1) or Notch (2), anything else as 0.
[[nodiscard]] uint32_t buildSetDeviceLightingGroup(size_t& needed, char* report, size_t size, uint8_t zone,
                                                   uint8_t tempo, uint8_t keyframeCount);
// Zone as above; effect written only when 0 to 6, anything else as 0.
[[nodiscard]] uint32_t buildSetDeviceLightingFrame(size_t& needed, char* report, size_t size, uint8_t zone,
                                                   uint8_t frameIndex, uint8_t red, uint8_t green,
                                                   uint8_t blue, uint8_t effect, uint8_t startTime);
[[nodiscard]] uint32_t buildHeadTrackingStateRequest(size_t& needed, char* report, size_t size);
[[nodiscard]] uint32_t buildSetHeadTrackingState(size_t& needed, char* report, size_t size, bool on);
[[nodiscard]] uint32_t buildMicStateRequest(size_t& needed, char* report, size_t size);
[[nodiscard]] uint32_t buildWirelessConnectionStateRequest(size_t& needed, char* report, size_t size);
[[nodiscard]] uint32_t buildHeadTrackerRecenter(size_t& needed, char* report, size_t size);
[[nodiscard]] uint32_t buildDeviceValuesRequest(size_t& needed, char* report, size_t size);
[[nodiscard]] uint32_t buildFirmwareVersionRequest(size_t& needed, char* report, size_t size);
[[nodiscard]] uint32_t buildRebootDevice(size_t& needed, char* report, size_t size);
[[nodiscard]] uint32_t buildDeviceFactoryReset(size_t& needed, char* report, size_t size);
// The first request of a Bluetooth paired-device name: 0x5B and 63 zero bytes.
[[nodiscard]] uint32_t buildPairedDevNameRequest(size_t& needed, char* report, size_t size);
// The follow-up request for the next piece of the name: 0x5B, total and
// received (each its low 8 bits), then 61 zero bytes.
[[nodiscard]] uint32_t buildPairedDevNameFollowUp(size_t& needed, char* report, size_t size, size_t total,
                                                  size_t received);

// ---- Firmware upgrade -----------------------------------------------------
// 50 for a product other than kUpgradeProductDask / kUpgradeProductEvrin.

// Part 1 or 2 -> mode 0, 4 -> 2, 5 -> 3, 6 -> 1; any other part gives 87 after
// writing 0x53 and a zero mode byte.
[[nodiscard]] uint32_t buildEnterUpgradeMode(size_t& needed, char* report, size_t size, uint32_t product,
                                             uint32_t part);
// Parts 4 (-> 2) and 6 (-> 1) only, else 50; more than 54 data bytes, or a null
// data pointer with a count, gives 87.
[[nodiscard]] uint32_t buildUpgradeData(size_t& needed, char* report, size_t size, uint32_t product,
                                        uint32_t part, uint32_t first, uint32_t second, const uint8_t* data,
                                        size_t count);
[[nodiscard]] uint32_t buildUpgradeCrc(size_t& needed, char* report, size_t size, uint32_t product,
                                       uint32_t part, uint32_t value);
[[nodiscard]] uint32_t buildActivateUpgrade(size_t& needed, char* report, size_t size, uint32_t product,
                                            uint32_t part);
[[nodiscard]] uint32_t buildUpgradeStatusRequest(size_t& needed, char* report, size_t size);

// ---- Builders of the headset's replies and input reports -----------------

// Any two-byte report: command byte (or input-report id), then one value byte.
[[nodiscard]] uint32_t buildValueReport(size_t& needed, char* report, size_t size, uint8_t command,
                                        uint8_t value);
// 0x4A and 0x4E followed by a value byte.
[[nodiscard]] uint32_t buildLightingStateReply(size_t& needed, char* report, size_t size, uint8_t value);
[[nodiscard]] uint32_t buildHeadTrackingStateReply(size_t& needed, char* report, size_t size, uint8_t value);
// 0x50 with two values, each stored as its low 8 bits.
[[nodiscard]] uint32_t buildDeviceValuesReply(size_t& needed, char* report, size_t size,
                                              const DeviceValues& values);
// 0x51 with four versions, each component stored as its low 8 bits, lowest
// component first.
[[nodiscard]] uint32_t buildFirmwareVersionReply(size_t& needed, char* report, size_t size,
                                                 const DeviceFirmwareVersion& version);
// 0x58, status, the two values' low 8 bits.
[[nodiscard]] uint32_t buildUpgradeStatusReply(size_t& needed, char* report, size_t size,
                                               const UpgradeStatus& status);
// One 64-byte piece of a paired-device name: 0x5B, total, offset, then up to 61
// bytes of the name from offset; 87 when offset lies beyond total or total is
// above 255 (one byte carries it).
[[nodiscard]] uint32_t buildPairedDevNamePiece(size_t& needed, char* report, size_t size, const char* name,
                                               size_t total, size_t offset);
// Input report 0x05 from a sample: x, y, z, w as Q14 (times 16384, truncated
// toward zero). NaN is sent as 0 and values outside the 16-bit range are clamped
// to -32768 or 32767, so a faulty sample can never make the conversion undefined.
[[nodiscard]] uint32_t buildHeadTrackingReport(size_t& needed, char* report, size_t size,
                                               const HeadTrackingSample& sample);

// Byte 0 of a report; 0 for a null or empty report.
uint8_t reportCommandByte(const char* report, size_t size);

// The Q14 value of a quaternion component, with the NaN and range guard above.
int16_t toQ14(float value);

// ---- Parsers -----------------------------------------------------------------

[[nodiscard]] uint32_t parseGameChatBalanceReport(int& balance, const char* report, size_t size);
[[nodiscard]] uint32_t parseGameChatBalanceReply(int& balance, const char* report, size_t size);
[[nodiscard]] uint32_t parseNoiseCancellationStateReport(AncState& state, const char* report, size_t size);
[[nodiscard]] uint32_t parseNoiseCancellationStateReply(AncState& state, const char* report, size_t size);
[[nodiscard]] uint32_t parseBluetoothStateReport(BlueToothState& state, const char* report, size_t size);
[[nodiscard]] uint32_t parseBluetoothStateReply(BlueToothState& state, const char* report, size_t size);
[[nodiscard]] uint32_t parseBatteryLevelReport(int& level, const char* report, size_t size);
[[nodiscard]] uint32_t parseBatteryLevelReply(int& level, const char* report, size_t size);
[[nodiscard]] uint32_t parseLightingStateReport(bool& on, const char* report, size_t size);
[[nodiscard]] uint32_t parseLightingStateReply(bool& on, const char* report, size_t size);
[[nodiscard]] uint32_t parseHeadTrackingStateReply(bool& on, const char* report, size_t size);
[[nodiscard]] uint32_t parseSetHeadTrackingStateReply(bool& on, const char* report, size_t size);
// Time stamp = the system's millisecond tick count at the moment of parsing;
// the report's own time stamp is not read.
[[nodiscard]] uint32_t parseHeadTrackingReport(HeadTrackingSample& sample, const char* report, size_t size);
// The same with the time stamp given by the caller.
[[nodiscard]] uint32_t parseHeadTrackingReportAt(HeadTrackingSample& sample, const char* report, size_t size,
                                                 uint64_t timeMs);
[[nodiscard]] uint32_t parseMicStateReport(bool& on, const char* report, size_t size);
[[nodiscard]] uint32_t parseMicStateReply(bool& on, const char* report, size_t size);
[[nodiscard]] uint32_t parseWirelessConnectionStateReport(bool& on, const char* report, size_t size);
[[nodiscard]] uint32_t parseWirelessConnectionStateReply(bool& on, const char* report, size_t size);
[[nodiscard]] uint32_t parseDeviceValuesReply(DeviceValues& values, const char* report, size_t size);
[[nodiscard]] uint32_t parseFirmwareVersionReply(DeviceFirmwareVersion& version, const char* report,
                                                 size_t size);
[[nodiscard]] uint32_t parseSidetoneLevelReply(int& level, const char* report, size_t size);
[[nodiscard]] uint32_t parseNoiseReductionStateReply(bool& on, const char* report, size_t size);
[[nodiscard]] uint32_t parseVolumeLevelerStateReply(bool& on, const char* report, size_t size);
// A status byte outside 0 to 6 gives 13: an unknown status is never read as 0.
[[nodiscard]] uint32_t parseUpgradeStatusReply(UpgradeStatus& status, const char* report, size_t size);
[[nodiscard]] uint32_t parseSpeechAudioCueStateReply(bool& on, const char* report, size_t size);

}  // namespace KW
