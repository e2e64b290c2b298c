// The shared tables against the rows as the headset protocol defines them. The
// expected rows are written out here independently of the header, one line per
// row, in the protocol's own row order.
#include "protocol/shared_constants.h"

#include <gtest/gtest.h>

#include <set>

namespace KW {
namespace {

// Kind and data type are raw numbers, not the header's enums, so renumbering an enumerator there
// fails the comparison instead of changing both sides together. The kinds used are 1 for an input
// report, 3 for a feature read and 4 for a feature write.
struct ExpectedRow {
  // One-based and used only to label failures; rows are matched by array index.
  int row;
  uint8_t command;
  uint32_t kind;
  uint8_t dataType;
};

// Order matters and does not follow the command byte: 0x62 is row 9 while 0x07 is row 14. A new
// row must go in at the same position here and in the header's table.
constexpr ExpectedRow kExpectedRows[] = {
    {1, 0x02, 1, 105},  {2, 0x03, 1, 106},  {3, 0x04, 1, 112},  {4, 0x05, 1, 113},  {5, 0x06, 1, 121},
    {6, 0x10, 1, 104},  {7, 0x08, 1, 107},  {8, 0x09, 1, 123},  {9, 0x62, 3, 104},  {10, 0x5E, 4, 112},
    {11, 0x45, 3, 105}, {12, 0x47, 3, 106}, {13, 0x49, 3, 107}, {14, 0x07, 1, 108}, {15, 0x4A, 3, 108},
    {16, 0x4B, 4, 108}, {17, 0x4C, 4, 109}, {18, 0x4D, 4, 110}, {19, 0x4E, 3, 111}, {20, 0x4F, 4, 111},
    {21, 0x50, 3, 114}, {22, 0x51, 3, 115}, {23, 0x52, 3, 0},   {24, 0x53, 4, 0},   {25, 0x54, 4, 0},
    {26, 0x55, 3, 0},   {27, 0x56, 4, 0},   {28, 0x57, 4, 102}, {29, 0x58, 3, 100}, {30, 0x59, 4, 116},
    {31, 0x60, 4, 122}, {32, 0x5A, 4, 0},   {33, 0x5B, 3, 117}, {34, 0x5C, 3, 118}, {35, 0x5D, 4, 118},
    {36, 0x63, 3, 119}, {37, 0x64, 4, 119}, {38, 0x65, 3, 120}, {39, 0x66, 4, 120}, {40, 0x67, 3, 121},
    {41, 0x68, 3, 123}, {42, 0x6D, 3, 31},  {43, 0x6E, 4, 31},
};

TEST(DeviceCommandTable, EveryRowMatchesTheProtocol) {
  // Stops the test on a count mismatch, because the loop below uses one index for both tables.
  ASSERT_EQ(std::size(kExpectedRows), DeviceCommandTable::kRowCount);
  const auto& rows = DeviceCommandTable::rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    const ExpectedRow& e = kExpectedRows[i];
    SCOPED_TRACE("row " + std::to_string(e.row));
    EXPECT_EQ(rows[i].command, e.command);
    EXPECT_EQ(static_cast<uint32_t>(rows[i].info.kind), e.kind);
    EXPECT_EQ(toByte(rows[i].info.dataType), e.dataType);
    // The lookups by byte agree with the row.
    EXPECT_EQ(static_cast<uint32_t>(DeviceCommandTable::kindOf(e.command)), e.kind);
    EXPECT_EQ(toByte(DeviceCommandTable::dataTypeOf(e.command)), e.dataType);
    const DeviceCommandInfo* info = DeviceCommandTable::find(e.command);
    // Must be an ASSERT, since the next check dereferences the pointer.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(static_cast<uint32_t>(info->kind), e.kind);
    // Every data type a row names is one the vocabulary knows.
    if (e.dataType != 0) {
      EXPECT_TRUE(isNamedDataType(e.dataType));
    }
    // No row is an output report.
    EXPECT_NE(e.kind, 2u);
  }
}

// Sweeps all 256 byte values and skips the 43 that have a row, so the remaining 213 must each come
// back as absent from all three lookups.
TEST(DeviceCommandTable, BytesWithoutARowHaveKindAndDataTypeZero) {
  std::set<uint8_t> present;
  for (const ExpectedRow& e : kExpectedRows) present.insert(e.command);
  ASSERT_EQ(present.size(), 43u);  // no byte occurs twice
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    if (present.count(byte) != 0) continue;
    SCOPED_TRACE(b);
    EXPECT_EQ(DeviceCommandTable::kindOf(byte), HidReportKind::None);
    EXPECT_EQ(DeviceCommandTable::dataTypeOf(byte), kNoDataType);
    EXPECT_EQ(DeviceCommandTable::find(byte), nullptr);
  }
  // The cases people trip over: R is a row with no data type; 0x01, 0x0A and
  // 'A' are not rows at all.
  EXPECT_EQ(DeviceCommandTable::kindOf(0x52), HidReportKind::GetFeatureReport);
  // A data type of zero therefore does not prove that a byte has no row. Only the kind, or a null
  // result from find, tells the two cases apart.
  EXPECT_EQ(DeviceCommandTable::dataTypeOf(0x52), kNoDataType);
  EXPECT_EQ(DeviceCommandTable::kindOf(0x01), HidReportKind::None);
  EXPECT_EQ(DeviceCommandTable::kindOf(0x0A), HidReportKind::None);
  EXPECT_EQ(DeviceCommandTable::kindOf('A'), HidReportKind::None);
}

// Several rows can share a data type, so the first match in row order wins unless a kind narrows
// the search. The result 255 means no match, and no row uses that byte as its command.
TEST(DeviceCommandTable, CommandOfWalksRowsInOrder) {
  EXPECT_EQ(DeviceCommandTable::commandOf(DataType::GameChatBalance),
            0x10);  // input report row 6 before 0x62
  // Sidetone has a read row, 0x5C, directly before its write row, 0x5D, so the search without a
  // kind yields the read command.
  EXPECT_EQ(DeviceCommandTable::commandOf(DataType::SidetoneLevel), 0x5C);
  // Lighting state has three rows: 0x07 as input, 0x4A as read and 0x4B as write. The kind
  // argument is what picks 0x4B here.
  EXPECT_EQ(DeviceCommandTable::commandOf(DataType::LightingState, HidReportKind::SetFeatureReport), 0x4B);
  EXPECT_EQ(DeviceCommandTable::commandOf(DataType::LightingState, HidReportKind::GetFeatureReport), 0x4A);
  // The battery level has rows 0x08 and 0x49, an input report and a read, but none for writing, so
  // asking for a write finds nothing.
  EXPECT_EQ(DeviceCommandTable::commandOf(DataType::BatteryLevel, HidReportKind::SetFeatureReport), 255);
  EXPECT_EQ(DeviceCommandTable::commandOf(DataType::EqualizerData), 255);
}

TEST(DeviceCommandTable, ReportKindGivesTheWireOperation) {
  EXPECT_EQ(operationForReportKind(HidReportKind::GetFeatureReport), OperationType::ReadFeatureReport);
  EXPECT_EQ(operationForReportKind(HidReportKind::SetFeatureReport), OperationType::WriteFeatureReport);
  EXPECT_EQ(operationForReportKind(HidReportKind::OutputReport), OperationType::WriteOutputReport);
  EXPECT_EQ(operationForReportKind(HidReportKind::InputReport), OperationType::ReadInputReport);
  // A kind of None maps to operation byte 0 rather than to one of the four real operations.
  EXPECT_EQ(toByte(operationForReportKind(HidReportKind::None)), 0);
}

// The cases are listed in model order, while the table is sorted by id: 0x1F46 to 0x1F48 are 8006
// to 8008, so VelmoraBelk at 8012 comes last there.
TEST(SharedConstants, ProductIdToModel) {
  ASSERT_EQ(kProductIdToModel.size(), 4u);
  struct Case {
    uint16_t productId;
    const char16_t* model;  // nullptr: no key
  } cases[] = {
      {8012, u"VelmoraBelk"},   {0x1F46, u"VelmoraCindra"},
      {0x1F47, u"VelmoraDask"}, {0x1F48, u"VelmoraEvrin"},
      {8005, nullptr},          {8018, nullptr},
      {0x1F45, nullptr},        {0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.productId);
    const auto key = kProductIdToModel.find(c.productId);
    if (c.model == nullptr) {
      EXPECT_FALSE(key.has_value());
    } else {
      ASSERT_TRUE(key.has_value());
      EXPECT_EQ(*key, std::u16string_view(c.model));
    }
  }
  // Ordered by product id.
  uint16_t previous = 0;
  for (const auto& row : kProductIdToModel) {
    // Strictly greater, so a duplicate id fails as well as a misplaced one. Starting from 0 also
    // rules out a row with id 0.
    EXPECT_GT(row.productId, previous);
    previous = row.productId;
  }
}

TEST(SharedConstants, ModelKeysAndDefaultPresetsInSlotOrder) {
  const std::u16string_view models[] = {u"VelmoraBelk", u"VelmoraCindra", u"VelmoraDask", u"VelmoraEvrin"};
  const std::u16string_view presets[] = {
      u"5CA042F0-AC0D-4CD6-8149-5AF2D54B35DC",
      u"9103787D-5A5E-4b41-B58E-19663353C5EF",
      u"C294CB5A-8E83-40c2-AC75-6ECBF0CE2CEF",
      u"DA46DA5F-40CB-488a-8AEE-0DE11182776D",
  };
  // Slot i has to mean the same model in the name list and in the preset table, and the lookup by
  // key has to return that same slot's preset. Reordering one table alone breaks this.
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(kModelNames[i], models[i]);
    EXPECT_EQ(kModelDefaultLightingPreset[i].modelKey, models[i]);
    // The comparison is exact, so the mixed letter case in the preset ids is part of the expected
    // value.
    EXPECT_EQ(kModelDefaultLightingPreset[i].presetId, presets[i]);
    EXPECT_EQ(defaultLightingPresetOf(models[i]), presets[i]);
  }
  // Exact comparison: another letter case is not a model key.
  EXPECT_TRUE(defaultLightingPresetOf(u"velmoraevrin").empty());
}

TEST(SharedConstants, SettingsKeysAndPrefixes) {
  EXPECT_EQ(kSettingsKeyNames[0], u"UserProfiles");
  EXPECT_EQ(kSettingsKeyNames[1], u"SystemLightingPresets");
  EXPECT_EQ(kSettingsKeyNames[2], u"SystemEqualizerPresets");
  // Eight characters: the escaped backslash counts as one, and no terminating null is included.
  EXPECT_EQ(kUsbVendorIdPrefix.size(), 8u);
  EXPECT_EQ(kUsbVendorIdPrefix, std::u16string_view(u"USB\\VID_"));
  EXPECT_TRUE(kEmptyWideString.empty());
}

}  // namespace
}  // namespace KW
