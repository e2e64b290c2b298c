// Constants shared by every program that talks to the headsets or keeps their
// settings: the model keys, the product-id to model map, each model's default
// lighting preset, the names of the settings store's top keys, and the headset
// command table. Everything here is constexpr data: each program and library
// holds an identical copy built at compile time, never changed, so no lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "protocol/vocabulary.h"

namespace KW {

// Model keys, one per headset model with lighting, in slot order: slot i of a
// profile's current lighting presets belongs to kModelNames[i].
inline constexpr std::array<std::u16string_view, 4> kModelNames = {
    u"VelmoraBelk",
    u"VelmoraCindra",
    u"VelmoraDask",
    u"VelmoraEvrin",
};

// USB product ids of the family.
inline constexpr uint16_t kProductIdBelk = 0x1F4C;
inline constexpr uint16_t kProductIdCindra = 0x1F46;
inline constexpr uint16_t kProductIdDask = 0x1F47;
inline constexpr uint16_t kProductIdEvrin = 0x1F48;

// Ordered map from USB product id to model key; an id without a row has no key
// (the Belk's second id 8005 and the Arvo's 8018 among them).
class ProductModelMap {
 public:
  struct Row {
    uint16_t productId;
    std::u16string_view modelKey;
  };

  constexpr ProductModelMap(std::array<Row, 4> rows) : rows_(rows) {}

  constexpr std::optional<std::u16string_view> find(uint16_t productId) const {
    for (const Row& r : rows_) {
      if (r.productId == productId) return r.modelKey;
    }
    return std::nullopt;
  }
  constexpr size_t size() const { return rows_.size(); }
  constexpr const Row* begin() const { return rows_.data(); }
  constexpr const Row* end() const { return rows_.data() + rows_.size(); }

 private:
  std::array<Row, 4> rows_;
};

inline constexpr ProductModelMap kProductIdToModel({{
    {kProductIdCindra, kModelNames[1]},
    {kProductIdDask, kModelNames[2]},
    {kProductIdEvrin, kModelNames[3]},
    {kProductIdBelk, kModelNames[0]},
}});

// The id of each model's factory lighting preset "SOUND IS KORVALE", spelled
// exactly as stored (the letter case differs between entries and is kept).
struct ModelDefaultLightingPreset {
  std::u16string_view modelKey;
  std::u16string_view presetId;
};

inline constexpr std::array<ModelDefaultLightingPreset, 4> kModelDefaultLightingPreset = {{
    {kModelNames[0], u"5CA042F0-AC0D-4CD6-8149-5AF2D54B35DC"},
    {kModelNames[1], u"9103787D-5A5E-4b41-B58E-19663353C5EF"},
    {kModelNames[2], u"C294CB5A-8E83-40c2-AC75-6ECBF0CE2CEF"},
    {kModelNames[3], u"DA46DA5F-40CB-488a-8AEE-0DE11182776D"},
}};

// Default lighting preset id of a model key (exact comparison); empty when the
// key is not one of kModelNames.
constexpr std::u16string_view defaultLightingPresetOf(std::u16string_view modelKey) {
  for (const auto& entry : kModelDefaultLightingPreset) {
    if (entry.modelKey == modelKey) return entry.presetId;
  }
  return {};
}

// The three subkeys of the settings store's root, in the order the store's reset
// deletes them.
inline constexpr std::array<std::u16string_view, 3> kSettingsKeyNames = {
    u"UserProfiles",
    u"SystemLightingPresets",
    u"SystemEqualizerPresets",
};

// Start of a USB device instance id (one backslash).
inline constexpr std::u16string_view kUsbVendorIdPrefix = u"USB\\VID_";

inline constexpr std::u16string_view kEmptyWideString = u"";

// How a headset report travels. 0 marks a byte without a row.
enum class HidReportKind : uint32_t {
  None = 0,
  InputReport = 1,       // sent by the headset on its own; clients never send it
  OutputReport = 2,      // written as an output report (no row has it)
  GetFeatureReport = 3,  // the answer is read as a feature report
  SetFeatureReport = 4,  // written as a feature report
};

struct DeviceCommandInfo {
  HidReportKind kind;
  DataType dataType;  // kNoDataType where the command has no data type of its own
};

// The operation a client sends a headset command with: 200 for kind 3, 201 for
// kind 4, 203 for kind 2, 202 for kind 1 (which the service refuses); 0 for a
// byte without a row.
constexpr OperationType operationForReportKind(HidReportKind kind) {
  switch (kind) {
    case HidReportKind::GetFeatureReport:
      return OperationType::ReadFeatureReport;
    case HidReportKind::SetFeatureReport:
      return OperationType::WriteFeatureReport;
    case HidReportKind::OutputReport:
      return OperationType::WriteOutputReport;
    case HidReportKind::InputReport:
      return OperationType::ReadInputReport;
    case HidReportKind::None:
      break;
  }
  return OperationType{0};
}

struct DeviceCommandRow {
  uint8_t command;
  DeviceCommandInfo info;
};

namespace detail {

using K = HidReportKind;
using D = DataType;

// The 43 rows in table order; DeviceCommandTable::commandOf walks them in this
// order. Kind 1 rows are the report ids of the headset's own input reports, the
// others the command letters of feature reports.
inline constexpr std::array<DeviceCommandRow, 43> kDeviceCommandRows = {{
    {0x02, {K::InputReport, D::NoiseCancellationState}},
    {0x03, {K::InputReport, D::BluetoothState}},
    {0x04, {K::InputReport, D::HeadTrackerRecenter}},
    {0x05, {K::InputReport, D::HeadTrackingData}},
    {0x06, {K::InputReport, D::MicState}},
    {0x10, {K::InputReport, D::GameChatBalance}},
    {0x08, {K::InputReport, D::BatteryLevel}},
    {0x09, {K::InputReport, D::WirelessConnectionState}},
    {0x62, {K::GetFeatureReport, D::GameChatBalance}},
    {0x5E, {K::SetFeatureReport, D::HeadTrackerRecenter}},
    {0x45, {K::GetFeatureReport, D::NoiseCancellationState}},
    {0x47, {K::GetFeatureReport, D::BluetoothState}},
    {0x49, {K::GetFeatureReport, D::BatteryLevel}},
    {0x07, {K::InputReport, D::LightingState}},
    {0x4A, {K::GetFeatureReport, D::LightingState}},
    {0x4B, {K::SetFeatureReport, D::LightingState}},
    {0x4C, {K::SetFeatureReport, D::DeviceLightingGroup}},
    {0x4D, {K::SetFeatureReport, D::DeviceLightingFrame}},
    {0x4E, {K::GetFeatureReport, D::HeadTrackingState}},
    {0x4F, {K::SetFeatureReport, D::HeadTrackingState}},
    {0x50, {K::GetFeatureReport, D::DeviceValues}},
    {0x51, {K::GetFeatureReport, D::FirmwareVersion}},
    {0x52, {K::GetFeatureReport, kNoDataType}},
    {0x53, {K::SetFeatureReport, kNoDataType}},
    {0x54, {K::SetFeatureReport, kNoDataType}},
    {0x55, {K::GetFeatureReport, kNoDataType}},
    {0x56, {K::SetFeatureReport, kNoDataType}},
    {0x57, {K::SetFeatureReport, D::UpgradeActivate}},
    {0x58, {K::GetFeatureReport, D::UpgradeStatus}},
    {0x59, {K::SetFeatureReport, D::RebootDevice}},
    {0x60, {K::SetFeatureReport, D::DeviceFactoryReset}},
    {0x5A, {K::SetFeatureReport, kNoDataType}},
    {0x5B, {K::GetFeatureReport, D::BluetoothPairedDevName}},
    {0x5C, {K::GetFeatureReport, D::SidetoneLevel}},
    {0x5D, {K::SetFeatureReport, D::SidetoneLevel}},
    {0x63, {K::GetFeatureReport, D::NoiseReductionState}},
    {0x64, {K::SetFeatureReport, D::NoiseReductionState}},
    {0x65, {K::GetFeatureReport, D::VolumeLevelerState}},
    {0x66, {K::SetFeatureReport, D::VolumeLevelerState}},
    {0x67, {K::GetFeatureReport, D::MicState}},
    {0x68, {K::GetFeatureReport, D::WirelessConnectionState}},
    {0x6D, {K::GetFeatureReport, D::SpeechAudioCueState}},
    {0x6E, {K::SetFeatureReport, D::SpeechAudioCueState}},
}};

constexpr std::array<DeviceCommandInfo, 256> buildCommandIndex() {
  std::array<DeviceCommandInfo, 256> index{};
  for (DeviceCommandInfo& info : index) info = {HidReportKind::None, kNoDataType};
  for (const DeviceCommandRow& r : kDeviceCommandRows) index[r.command] = r.info;
  return index;
}

constexpr bool commandRowsAreUnique() {
  for (size_t i = 0; i < kDeviceCommandRows.size(); ++i) {
    for (size_t j = i + 1; j < kDeviceCommandRows.size(); ++j) {
      if (kDeviceCommandRows[i].command == kDeviceCommandRows[j].command) return false;
    }
  }
  return true;
}
static_assert(commandRowsAreUnique(), "a command byte occurs twice");

inline constexpr std::array<DeviceCommandInfo, 256> kCommandIndex = buildCommandIndex();

}  // namespace detail

// The headset command table: for each first byte of a headset report, the kind
// of HID report that carries it and the data type it belongs to. Lookups index a
// 256-entry array built at compile time from the rows.
class DeviceCommandTable {
 public:
  using Row = DeviceCommandRow;
  static constexpr size_t kRowCount = detail::kDeviceCommandRows.size();

  static constexpr const std::array<Row, 43>& rows() { return detail::kDeviceCommandRows; }

  // The row of a command byte, or nullptr.
  static constexpr const DeviceCommandInfo* find(uint8_t command) {
    const DeviceCommandInfo& info = detail::kCommandIndex[command];
    return info.kind == HidReportKind::None ? nullptr : &info;
  }

  // The report kind of a command byte; None when the byte has no row.
  static constexpr HidReportKind kindOf(uint8_t command) { return detail::kCommandIndex[command].kind; }

  // The data type of a command byte; kNoDataType when the byte has no row or its
  // row has none.
  static constexpr DataType dataTypeOf(uint8_t command) { return detail::kCommandIndex[command].dataType; }

  // The first command byte, in row order, whose data type is dataType; 255 when
  // there is none.
  static constexpr uint8_t commandOf(DataType dataType) {
    for (const Row& r : rows()) {
      if (r.info.dataType == dataType) return r.command;
    }
    return 255;
  }

  // The first command byte, in row order, with this data type and kind; 255
  // when there is none.
  static constexpr uint8_t commandOf(DataType dataType, HidReportKind kind) {
    for (const Row& r : rows()) {
      if (r.info.dataType == dataType && r.info.kind == kind) return r.command;
    }
    return 255;
  }
};

}  // namespace KW
