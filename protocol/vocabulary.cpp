/*
 * Turns protocol byte values into names and converts the fixed records to and from their
 * little-endian wire bytes. Name lookups and the "is named" checks share one scan over two
 * constant tables, so a value counts as named exactly when its table has an entry. The record
 * codecs assemble integers byte by byte, which keeps them independent of the host's byte order and
 * of the buffer's alignment. There is no mutable shared state, so calls need no particular order.
 */
#include "protocol/vocabulary.h"

#include <cstring>
#include <iterator>

namespace KW {
namespace {

struct Named {
  uint8_t value;
  std::string_view name;
};

// An entry must not have an empty name, because an empty result is how the lookup reports a
// missing value. A new entry also has to raise the count asserted below the table.
constexpr Named kDataTypeNames[] = {
    {1, "TextMessage"},
    {2, "WideTextMessage"},
    {3, "ConnectionState"},
    {4, "DeviceStatus"},
    {5, "DeviceConnectionState"},
    {6, "CurrentDeviceInfo"},
    {7, "RequestError"},
    {8, "EqualizerData"},
    {9, "ApoInstalledState"},
    {10, "ReservedFlag"},
    {11, "UserProfile"},
    {12, "UserProfileChanged"},
    {13, "CurrentUserProfile"},
    {14, "UserProfiles"},
    {15, "LightingPreset"},
    {16, "LightingPresetChanged"},
    {17, "CurrentLightingPreset"},
    {18, "LightingPresets"},
    {19, "EqualizerPreset"},
    {20, "EqualizerPresetChanged"},
    {21, "CurrentEqualizerPreset"},
    {22, "EqualizerPresets"},
    {23, "SpatialSoundType"},
    {24, "LightingOn"},
    {25, "VirtualHidCommand"},
    {26, "FactoryReset"},
    {27, "AppLanguage"},
    {28, "WindowLayout"},
    {29, "Adv3dData"},
    {30, "DeviceInfoChanged"},
    {31, "SpeechAudioCueState"},
    {34, "Bypass3dSound"},
    {35, "RawDeviceConnectionState"},
    {36, "RawDeviceInfoChanged"},
    {37, "UnsupportedDeviceCount"},
    {38, "DeviceList"},
    {40, "StopUseDevices"},
    {41, "HeadTrackingOn"},
    {50, "ExternalCmd"},
    {100, "UpgradeStatus"},
    {102, "UpgradeActivate"},
    {104, "GameChatBalance"},
    {105, "NoiseCancellationState"},
    {106, "BluetoothState"},
    {107, "BatteryLevel"},
    {108, "LightingState"},
    {109, "DeviceLightingGroup"},
    {110, "DeviceLightingFrame"},
    {111, "HeadTrackingState"},
    {112, "HeadTrackerRecenter"},
    {113, "HeadTrackingData"},
    {114, "DeviceValues"},
    {115, "FirmwareVersion"},
    {116, "RebootDevice"},
    {117, "BluetoothPairedDevName"},
    {118, "SidetoneLevel"},
    {119, "NoiseReductionState"},
    {120, "VolumeLevelerState"},
    {121, "MicState"},
    {122, "DeviceFactoryReset"},
    {123, "WirelessConnectionState"},
};
static_assert(std::size(kDataTypeNames) == 61);

constexpr Named kOperationNames[] = {
    {1, "Get"},
    {2, "Set"},
    {3, "Add"},
    {4, "Clone"},
    {5, "Rename"},
    {6, "Remove"},
    {100, "Subscribe"},
    {101, "Unsubscribe"},
    {200, "ReadFeatureReport"},
    {201, "WriteFeatureReport"},
    {202, "ReadInputReport"},
    {203, "WriteOutputReport"},
};

// Scans in table order and returns the first match, or an empty view if there is none. The view
// refers to a string literal, so callers may keep it.
template <size_t N>
std::string_view find(const Named (&table)[N], uint8_t value) {
  for (const Named& n : table) {
    if (n.value == value) return n.name;
  }
  return {};
}

uint32_t readU32(const char* p) {
  // Going through unsigned char stops bytes of 0x80 and above from being sign-extended into the
  // higher bits where char is signed.
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

void writeU32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

bool readRequestError(RequestError& out, const char* data, size_t size) {
  // A rejected payload leaves the output record untouched.
  if (data == nullptr || size < sizeof(RequestError)) return false;
  out.code = readU32(data);
  out.detail = readU32(data + 4);
  out.dataType = static_cast<uint8_t>(data[8]);
  out.operation = static_cast<uint8_t>(data[9]);
  // Reserved bytes are taken as received, while the writer sends zeros, so a record with non-zero
  // reserved bytes does not survive a round trip unchanged.
  out.reserved[0] = static_cast<uint8_t>(data[10]);
  out.reserved[1] = static_cast<uint8_t>(data[11]);
  return true;
}

void writeRequestError(const RequestError& in, char (&out)[12]) {
  // This is what zeroes bytes 10 and 11; the assignments below stop at byte 9.
  std::memset(out, 0, sizeof out);
  writeU32(out, in.code);
  writeU32(out + 4, in.detail);
  out[8] = static_cast<char>(in.dataType);
  out[9] = static_cast<char>(in.operation);
}

bool readEqualizerData(EqualizerData& out, const char* data, size_t size) {
  if (data == nullptr || size < sizeof(EqualizerData)) return false;
  for (int i = 0; i < 10; ++i) {
    const auto lo = static_cast<unsigned char>(data[2 * i]);
    const auto hi = static_cast<unsigned char>(data[2 * i + 1]);
    // For example 0xFA, 0xFF gives 0xFFFA (65530), which becomes -6 as an int16_t.
    out.bands[i] = static_cast<int16_t>(static_cast<uint16_t>(lo | hi << 8));
  }
  return true;
}

void writeEqualizerData(const EqualizerData& in, char (&out)[20]) {
  for (int i = 0; i < 10; ++i) {
    // The unsigned copy makes the shift bring in zeros: -12 becomes 0xFFF4 and is sent as 0xF4,
    // 0xFF.
    const auto u = static_cast<uint16_t>(in.bands[i]);
    out[2 * i] = static_cast<char>(u & 0xFF);
    out[2 * i + 1] = static_cast<char>(u >> 8);
  }
}

bool isNamedDataType(uint8_t value) { return !find(kDataTypeNames, value).empty(); }
bool isNamedOperation(uint8_t value) { return !find(kOperationNames, value).empty(); }

std::string_view dataTypeName(uint8_t value) { return find(kDataTypeNames, value); }
std::string_view operationName(uint8_t value) { return find(kOperationNames, value); }

OperationType getAnswerOperation(DataType t) {
  const uint8_t v = toByte(t);
  switch (t) {
    case DataType::ConnectionState:
    case DataType::DeviceStatus:
    case DataType::CurrentDeviceInfo:
    case DataType::ApoInstalledState:
    case DataType::Adv3dData:
    case DataType::Bypass3dSound:
    case DataType::DeviceList:
      return OperationType::Set;
    case DataType::AppLanguage:
    case DataType::WindowLayout:
    case DataType::HeadTrackingOn:
    case DataType::UnsupportedDeviceCount:
    case DataType::StopUseDevices:
      return OperationType::Get;
    default:
      break;
  }
  // Covers the run 11 to 24 in one test, so it depends on the numeric order of the enumerators; 25
  // and 26 fall through to 0.
  if (v >= toByte(DataType::UserProfile) && v <= toByte(DataType::LightingOn)) return OperationType::Get;
  // 0 has no entry in the operation table, so it cannot be confused with a named operation.
  return OperationType{0};
}

}  // namespace KW
