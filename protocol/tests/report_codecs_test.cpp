// Golden bytes of every headset report, both ways: what each builder writes, and
// what each parser reads from the same bytes.
#include "protocol/report_codecs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

#include "platform/tick_count.h"
#include "platform/win32_error.h"
#include "protocol/tests/test_bytes.h"

namespace KW {
namespace {

namespace err = kwplat::err;
using test::chars;
using test::hex;
using test::toHex;

using Builder = std::function<uint32_t(size_t&, char*, size_t)>;

// One builder call with its extra arguments already bound, and the exact bytes it must write. The
// size of bytes doubles as the required length in both tests that walk the table.
struct BuildCase {
  const char* name;
  Builder build;
  std::vector<uint8_t> bytes;
};

// The arguments come in the order w, x, y, z, but the report carries x, y, z, w, so expected bytes
// must be read in that other order.
HeadTrackingSample sampleOf(float w, float x, float y, float z) {
  HeadTrackingSample s;
  s.header[0] = 0xAA;
  s.header[1] = 0x55;
  // Eight different bytes make the byte order visible: the report shows them as 08 07 06 down to
  // 01, lowest byte first.
  s.time = 0x0102030405060708ull;
  s.w = w;
  s.x = x;
  s.y = y;
  s.z = z;
  return s;
}

// Shared by the golden-byte test and the short-buffer test, so a new row is covered by both. The
// rows also fix how values are narrowed: sidetone -1 becomes FF, and upgrade parts 4, 5, 6 and 1
// become the codes 02, 03, 01 and 00.
std::vector<BuildCase> buildCases() {
  // The UpgradeData lambda captures this array by copy, because the returned rows outlive this
  // function and a reference would dangle.
  const uint8_t data[3] = {0xDE, 0xAD, 0xBE};
  return {
      {"GameChatBalanceRequest", buildGameChatBalanceRequest, hex("62 00")},
      {"NoiseCancellationStateRequest", buildNoiseCancellationStateRequest, hex("45 00")},
      {"BluetoothStateRequest", buildBluetoothStateRequest, hex("47 00")},
      {"BatteryLevelRequest", buildBatteryLevelRequest, hex("49 00")},
      {"LightingStateRequest", buildLightingStateRequest, hex("4A 00")},
      {"SetLightingState on",
       [](size_t& n, char* r, size_t s) { return buildSetLightingState(n, r, s, true); }, hex("4B 01")},
      {"SetLightingState off",
       [](size_t& n, char* r, size_t s) { return buildSetLightingState(n, r, s, false); }, hex("4B 00")},
      {"SidetoneLevelRequest", buildSidetoneLevelRequest, hex("5C 00")},
      {"SetSidetoneLevel 258",
       [](size_t& n, char* r, size_t s) { return buildSetSidetoneLevel(n, r, s, 258); }, hex("5D 02")},
      {"SetSidetoneLevel -1", [](size_t& n, char* r, size_t s) { return buildSetSidetoneLevel(n, r, s, -1); },
       hex("5D FF")},
      {"NoiseReductionStateRequest", buildNoiseReductionStateRequest, hex("63 00")},
      {"SetNoiseReductionState",
       [](size_t& n, char* r, size_t s) { return buildSetNoiseReductionState(n, r, s, true); }, hex("64 01")},
      {"VolumeLevelerStateRequest", buildVolumeLevelerStateRequest, hex("65 00")},
      {"SetVolumeLevelerState",
       [](size_t& n, char* r, size_t s) { return buildSetVolumeLevelerState(n, r, s, true); }, hex("66 01")},
      {"SpeechAudioCueStateRequest", buildSpeechAudioCueStateRequest, hex("6D 00")},
      {"SetSpeechAudioCueState",
       [](size_t& n, char* r, size_t s) { return buildSetSpeechAudioCueState(n, r, s, true); }, hex("6E 01")},
      {"SetDeviceLightingGroup notch",
       [](size_t& n, char* r, size_t s) { return buildSetDeviceLightingGroup(n, r, s, 2, 50, 4); },
       hex("4C 02 32 04")},
      {"SetDeviceLightingGroup ring",
       [](size_t& n, char* r, size_t s) { return buildSetDeviceLightingGroup(n, r, s, 1, 3, 5); },
       hex("4C 01 03 05")},
      {"SetDeviceLightingGroup zone 3 -> 0",
       [](size_t& n, char* r, size_t s) { return buildSetDeviceLightingGroup(n, r, s, 3, 7, 2); },
       hex("4C 00 07 02")},
      {"SetDeviceLightingFrame zone 0 effect 7",
       [](size_t& n, char* r, size_t s) {
         // Effect 7 goes out as 00, while the next row keeps effect 6. The other arguments follow
         // in call order, with 10, 20, 30 as 0A 14 1E.
         return buildSetDeviceLightingFrame(n, r, s, 0, 1, 10, 20, 30, 7, 9);
       },
       hex("4D 00 01 0A 14 1E 00 09")},
      {"SetDeviceLightingFrame zone 2 effect 6",
       [](size_t& n, char* r, size_t s) {
         return buildSetDeviceLightingFrame(n, r, s, 2, 4, 0xFF, 0x80, 0x01, 6, 0xC8);
       },
       hex("4D 02 04 FF 80 01 06 C8")},
      {"SetDeviceLightingFrame zone 200 effect 255",
       [](size_t& n, char* r, size_t s) {
         // Zone 200 and effect 255 are both replaced by 0 and the call still succeeds, so a caller
         // gets no error for them.
         return buildSetDeviceLightingFrame(n, r, s, 200, 0, 1, 2, 3, 255, 4);
       },
       hex("4D 00 00 01 02 03 00 04")},
      {"HeadTrackingStateRequest", buildHeadTrackingStateRequest, hex("4E 00")},
      {"SetHeadTrackingState",
       [](size_t& n, char* r, size_t s) { return buildSetHeadTrackingState(n, r, s, true); }, hex("4F 01")},
      {"MicStateRequest", buildMicStateRequest, hex("67 00")},
      {"WirelessConnectionStateRequest", buildWirelessConnectionStateRequest, hex("68 00")},
      {"HeadTrackerRecenter", buildHeadTrackerRecenter, hex("5E 00")},
      {"DeviceValuesRequest", buildDeviceValuesRequest, hex("50 00 00")},
      {"FirmwareVersionRequest", buildFirmwareVersionRequest, hex("51", 13)},
      {"RebootDevice", buildRebootDevice, hex("59 00")},
      {"DeviceFactoryReset", buildDeviceFactoryReset, hex("60 00")},
      {"PairedDevNameRequest", buildPairedDevNameRequest, hex("5B", 64)},
      {"PairedDevNameFollowUp",
       [](size_t& n, char* r, size_t s) { return buildPairedDevNameFollowUp(n, r, s, 100, 61); },
       hex("5B 64 3D", 64)},
      {"PairedDevNameFollowUp low bits",
       [](size_t& n, char* r, size_t s) { return buildPairedDevNameFollowUp(n, r, s, 0x1FF, 0x102); },
       hex("5B FF 02", 64)},
      {"EnterUpgradeMode part 4",
       [](size_t& n, char* r, size_t s) { return buildEnterUpgradeMode(n, r, s, kUpgradeProductDask, 4); },
       hex("53 02")},
      {"EnterUpgradeMode part 5",
       [](size_t& n, char* r, size_t s) { return buildEnterUpgradeMode(n, r, s, kUpgradeProductEvrin, 5); },
       hex("53 03")},
      {"EnterUpgradeMode part 6",
       [](size_t& n, char* r, size_t s) { return buildEnterUpgradeMode(n, r, s, kUpgradeProductEvrin, 6); },
       hex("53 01")},
      {"EnterUpgradeMode part 1",
       [](size_t& n, char* r, size_t s) { return buildEnterUpgradeMode(n, r, s, kUpgradeProductEvrin, 1); },
       hex("53 00")},
      {"UpgradeData",
       [data](size_t& n, char* r, size_t s) {
         // The two numbers take four bytes each, lowest byte first: 0x00012345 becomes 45 23 01 00
         // and 0x36 becomes 36 00 00 00. The data then starts at byte 10 of a report that is 64
         // bytes long however little data it carries.
         return buildUpgradeData(n, r, s, kUpgradeProductDask, 4, 0x00012345, 0x36, data, 3);
       },
       hex("54 02 45 23 01 00 36 00 00 00 DE AD BE", 64)},
      {"UpgradeCrc",
       [](size_t& n, char* r, size_t s) { return buildUpgradeCrc(n, r, s, kUpgradeProductEvrin, 6, 0xBEEF); },
       hex("55 01 EF BE 00 00")},
      {"ActivateUpgrade",
       [](size_t& n, char* r, size_t s) { return buildActivateUpgrade(n, r, s, kUpgradeProductDask, 4); },
       hex("57 02")},
      {"UpgradeStatusRequest", buildUpgradeStatusRequest, hex("58 00 00 00")},
      // The headset's side.
      {"ValueReport battery",
       [](size_t& n, char* r, size_t s) { return buildValueReport(n, r, s, 0x08, 200); }, hex("08 C8")},
      {"LightingStateReply", [](size_t& n, char* r, size_t s) { return buildLightingStateReply(n, r, s, 7); },
       hex("4A 07")},
      {"HeadTrackingStateReply",
       [](size_t& n, char* r, size_t s) { return buildHeadTrackingStateReply(n, r, s, 1); }, hex("4E 01")},
      {"DeviceValuesReply",
       [](size_t& n, char* r, size_t s) {
         // Negative values travel in two's complement: -56 is 256 - 56 = 200, or C8.
         return buildDeviceValuesReply(n, r, s, DeviceValues{-56, 1});
       },
       hex("50 C8 01")},
      {"FirmwareVersionReply",
       [](size_t& n, char* r, size_t s) {
         // Each version is sent with its third number first, so {3, 2, 1} appears as 01 02 03.
         // Twelve different numbers make any swap show up.
         DeviceFirmwareVersion v;
         v.versions[0] = {3, 2, 1};
         v.versions[1] = {6, 5, 4};
         v.versions[2] = {9, 8, 7};
         v.versions[3] = {12, 11, 10};
         return buildFirmwareVersionReply(n, r, s, v);
       },
       hex("51 01 02 03 04 05 06 07 08 09 0A 0B 0C")},
      {"UpgradeStatusReply",
       [](size_t& n, char* r, size_t s) {
         // Four bytes in all: the command, the status, then two signed values, with -1 as FF.
         return buildUpgradeStatusReply(n, r, s, UpgradeStatus{6, -1, 2});
       },
       hex("58 06 FF 02")},
      {"PairedDevNamePiece",
       [](size_t& n, char* r, size_t s) { return buildPairedDevNamePiece(n, r, s, "Phone", 5, 0); },
       hex("5B 05 00 50 68 6F 6E 65", 64)},
      {"HeadTrackingReport identity",
       [](size_t& n, char* r, size_t s) { return buildHeadTrackingReport(n, r, s, sampleOf(1, 0, 0, 0)); },
       hex("05 AA 55 08 07 06 05 04 03 02 01 00 00 00 00 00 00 00 40 00 00")},
      {"HeadTrackingReport negative half",
       [](size_t& n, char* r, size_t s) {
         // Components are scaled by 16384 and sent low byte first. x = -0.5 gives -8192, or
         // 0xE000, sent as 00 E0; y = 0.25 gives 0x1000; z = -1 gives 0xC000; and w = 0.5 gives
         // 0x2000 in the last place. Two zero bytes close the report.
         return buildHeadTrackingReport(n, r, s, sampleOf(0.5f, -0.5f, 0.25f, -1.0f));
       },
       hex("05 AA 55 08 07 06 05 04 03 02 01 00 E0 00 10 00 C0 00 20 00 00")},
  };
}

TEST(ReportBuilders, GoldenBytes) {
  for (const BuildCase& c : buildCases()) {
    SCOPED_TRACE(c.name);
    // A canary after the report catches a write past its length.
    std::vector<uint8_t> buffer(c.bytes.size() + 8, 0xCC);
    size_t needed = 0;
    // The builder is told only the exact report size although the buffer is 8 bytes longer. This
    // shows that an exact fit is accepted and keeps an overrun inside memory the test owns.
    ASSERT_EQ(c.build(needed, reinterpret_cast<char*>(buffer.data()), c.bytes.size()), err::Success);
    EXPECT_EQ(needed, c.bytes.size());
    EXPECT_EQ(toHex(buffer.data(), c.bytes.size()), toHex(c.bytes));
    for (size_t i = c.bytes.size(); i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xCC) << "canary at " << i;
  }
}

TEST(ReportBuilders, ShortOrNullBufferGives87AndTheLength) {
  for (const BuildCase& c : buildCases()) {
    SCOPED_TRACE(c.name);
    // The shortest report in the table has two bytes, so a single byte is too small for every row.
    uint8_t one[1] = {0xCC};
    // Cleared before each refused call, so the length checked afterwards must come from that call
    // and not from an earlier one. A caller can therefore ask for the size first and allocate
    // after.
    size_t needed = 0;
    EXPECT_EQ(c.build(needed, reinterpret_cast<char*>(one), 1), err::InvalidParameter);
    EXPECT_EQ(needed, c.bytes.size());
    EXPECT_EQ(one[0], 0xCC) << "a refused buffer is left untouched";

    // One byte below the required length, the boundary opposite to the exact fit tested above.
    std::vector<uint8_t> shortBuffer(c.bytes.size() - 1, 0xCC);
    needed = 0;
    EXPECT_EQ(c.build(needed, reinterpret_cast<char*>(shortBuffer.data()), shortBuffer.size()),
              err::InvalidParameter);
    EXPECT_EQ(needed, c.bytes.size());

    needed = 0;
    // The size of 64 is enough for every row, so the null pointer alone causes the refusal.
    EXPECT_EQ(c.build(needed, nullptr, 64), err::InvalidParameter);
    EXPECT_EQ(needed, c.bytes.size());
  }
}

TEST(ReportBuilders, UpgradeReportsRefuseOtherProductsAndParts) {
  char r[64];
  size_t n = 0;
  const uint8_t data[55] = {};
  // An unknown product gives NotSupported even though part 4 is a valid part. A bad part with a
  // known product gives InvalidParameter instead, as the next calls show.
  EXPECT_EQ(buildEnterUpgradeMode(n, r, sizeof r, 8008, 4), err::NotSupported);
  EXPECT_EQ(buildEnterUpgradeMode(n, r, sizeof r, kUpgradeProductDask, 0), err::InvalidParameter);
  EXPECT_EQ(buildEnterUpgradeMode(n, r, sizeof r, kUpgradeProductDask, 3), err::InvalidParameter);
  // r was never initialised, so these two bytes were written by a refused call. A refused part,
  // unlike a short buffer, can leave the start of a report behind, and callers must go by the
  // result and not by the buffer.
  EXPECT_EQ(static_cast<uint8_t>(r[0]), 0x53);
  EXPECT_EQ(r[1], 0);
  EXPECT_EQ(buildEnterUpgradeMode(n, r, sizeof r, kUpgradeProductDask, 7), err::InvalidParameter);
  // For these three builders a part that does not go with the product is NotSupported, even part
  // 3, which buildEnterUpgradeMode answers with InvalidParameter.
  for (uint32_t part : {1u, 2u, 5u, 3u}) {
    EXPECT_EQ(buildActivateUpgrade(n, r, sizeof r, kUpgradeProductDask, part), err::NotSupported) << part;
    EXPECT_EQ(buildUpgradeCrc(n, r, sizeof r, kUpgradeProductDask, part, 1), err::NotSupported) << part;
    EXPECT_EQ(buildUpgradeData(n, r, sizeof r, kUpgradeProductDask, part, 0, 0, data, 1), err::NotSupported);
  }
  EXPECT_EQ(buildActivateUpgrade(n, r, sizeof r, 1, 4), err::NotSupported);
  // 54 bytes is the most that fits, 64 less the 10 bytes before the data. The source array has 55
  // so that the refused call below also names a length the array really has.
  EXPECT_EQ(buildUpgradeData(n, r, sizeof r, kUpgradeProductDask, 4, 0, 0, data, 54), err::Success);
  EXPECT_EQ(buildUpgradeData(n, r, sizeof r, kUpgradeProductDask, 4, 0, 0, data, 55), err::InvalidParameter);
  EXPECT_EQ(buildUpgradeData(n, r, sizeof r, kUpgradeProductDask, 4, 0, 0, nullptr, 1),
            err::InvalidParameter);
}

TEST(ReportBuilders, PairedDevNamePieceStaysInsideTheName) {
  char r[64];
  size_t n = 0;
  std::string name(100, 'x');
  // A marker at the first byte the piece should carry, so a start that is off by one shows at
  // once.
  name[61] = 'Y';
  ASSERT_EQ(buildPairedDevNamePiece(n, r, sizeof r, name.data(), 100, 61), err::Success);
  EXPECT_EQ(r[3], 'Y');
  // The last byte of the name: index 99 is the 39th byte from offset 61 and lands at 3 + 38.
  EXPECT_EQ(r[3 + 38], 'x');
  EXPECT_EQ(r[3 + 39], 0);  // 39 bytes left after offset 61, the rest zero
  // Offset 101 lies past the end of a 100-byte name.
  EXPECT_EQ(buildPairedDevNamePiece(n, r, sizeof r, name.data(), 100, 101), err::InvalidParameter);
  // 256 does not fit the one-byte total and is refused here, whereas buildPairedDevNameFollowUp
  // keeps the low byte, turning 0x1FF into FF.
  EXPECT_EQ(buildPairedDevNamePiece(n, r, sizeof r, name.data(), 256, 0), err::InvalidParameter);
}

TEST(ReportBuilders, CommandByteOfAReport) {
  const char report[2] = {0x4B, 1};
  EXPECT_EQ(reportCommandByte(report, 2), 0x4B);
  // An empty or null report gives 0, so 0 has to be read as "no command".
  EXPECT_EQ(reportCommandByte(report, 0), 0);
  EXPECT_EQ(reportCommandByte(nullptr, 5), 0);
}

// ---- Parsers ------------------------------------------------------------------

// One parser reduced to "parse these bytes and show the result as text", so
// that one table covers parsers of every output type.
using Parse = std::function<uint32_t(const char*, size_t, std::string&)>;

// Out is named explicitly at each use, which lets a plain show function convert to the
// std::function parameter. Only the type of the parser is deduced.
template <typename Out, typename Fn>
Parse asText(Fn fn, std::function<std::string(const Out&)> show) {
  // Both callables are captured by copy because the returned function is stored in a table and
  // used after this call has ended.
  return [fn, show](const char* r, size_t s, std::string& text) {
    Out out{};
    const uint32_t result = fn(out, r, s);
    // The text is written only on success, so a caller that fills it beforehand can tell a refused
    // report from a parsed one.
    if (result == err::Success) text = show(out);
    return result;
  };
}

std::string showInt(const int& v) { return std::to_string(v); }
std::string showBool(const bool& v) { return v ? "true" : "false"; }
// The prefix tells a state from a plain number, and the digit stays last because the round-trip
// test reads it with back().
std::string showAnc(const AncState& v) { return "anc" + std::to_string(static_cast<int>(v)); }
std::string showBt(const BlueToothState& v) { return "bt" + std::to_string(static_cast<int>(v)); }
std::string showValues(const DeviceValues& v) {
  return std::to_string(v.first) + "," + std::to_string(v.second);
}
// Prints the numbers in struct order, which is the reverse of their order in the report: bytes 01
// 02 03 show as (3,2,1).
std::string showFirmware(const DeviceFirmwareVersion& v) {
  std::string s;
  for (const auto& x : v.versions) {
    s += "(" + std::to_string(x.first) + "," + std::to_string(x.second) + "," + std::to_string(x.third) + ")";
  }
  return s;
}
std::string showUpgrade(const UpgradeStatus& v) {
  return std::to_string(v.status) + "," + std::to_string(v.first) + "," + std::to_string(v.second);
}

// What the general tests need to make a valid report for a parser: its first byte, and the
// shortest length it accepts.
struct ParserInfo {
  const char* name;
  Parse parse;
  uint8_t command;
  size_t needs;
};

// Several values have two parsers, one for a report and one for the reply to a request, which
// differ in the first byte they accept. The battery level, for example, comes as 0x08 or as 0x49.
// Adding a row here is enough to include a parser in the length, null and first-byte checks, and
// in the value round trip if it needs two bytes.
std::vector<ParserInfo> parsers() {
  return {
      {"GameChatBalanceReport", asText<int>(parseGameChatBalanceReport, showInt), 0x10, 2},
      {"GameChatBalanceReply", asText<int>(parseGameChatBalanceReply, showInt), 0x62, 2},
      {"NoiseCancellationStateReport", asText<AncState>(parseNoiseCancellationStateReport, showAnc), 0x02, 2},
      {"NoiseCancellationStateReply", asText<AncState>(parseNoiseCancellationStateReply, showAnc), 0x45, 2},
      {"BluetoothStateReport", asText<BlueToothState>(parseBluetoothStateReport, showBt), 0x03, 2},
      {"BluetoothStateReply", asText<BlueToothState>(parseBluetoothStateReply, showBt), 0x47, 2},
      {"BatteryLevelReport", asText<int>(parseBatteryLevelReport, showInt), 0x08, 2},
      {"BatteryLevelReply", asText<int>(parseBatteryLevelReply, showInt), 0x49, 2},
      {"LightingStateReport", asText<bool>(parseLightingStateReport, showBool), 0x07, 2},
      {"LightingStateReply", asText<bool>(parseLightingStateReply, showBool), 0x4A, 2},
      {"HeadTrackingStateReply", asText<bool>(parseHeadTrackingStateReply, showBool), 0x4E, 2},
      {"SetHeadTrackingStateReply", asText<bool>(parseSetHeadTrackingStateReply, showBool), 0x4F, 2},
      {"MicStateReport", asText<bool>(parseMicStateReport, showBool), 0x06, 2},
      {"MicStateReply", asText<bool>(parseMicStateReply, showBool), 0x67, 2},
      {"WirelessConnectionStateReport", asText<bool>(parseWirelessConnectionStateReport, showBool), 0x09, 2},
      {"WirelessConnectionStateReply", asText<bool>(parseWirelessConnectionStateReply, showBool), 0x68, 2},
      {"DeviceValuesReply", asText<DeviceValues>(parseDeviceValuesReply, showValues), 0x50, 3},
      {"FirmwareVersionReply", asText<DeviceFirmwareVersion>(parseFirmwareVersionReply, showFirmware), 0x51,
       13},
      {"SidetoneLevelReply", asText<int>(parseSidetoneLevelReply, showInt), 0x5C, 2},
      {"NoiseReductionStateReply", asText<bool>(parseNoiseReductionStateReply, showBool), 0x63, 2},
      {"VolumeLevelerStateReply", asText<bool>(parseVolumeLevelerStateReply, showBool), 0x65, 2},
      {"UpgradeStatusReply", asText<UpgradeStatus>(parseUpgradeStatusReply, showUpgrade), 0x58, 4},
      {"SpeechAudioCueStateReply", asText<bool>(parseSpeechAudioCueStateReply, showBool), 0x6D, 2},
  };
}

const ParserInfo& parserNamed(const std::string& name) {
  // Built once and kept until the program ends, so the returned reference stays valid.
  static const std::vector<ParserInfo> all = parsers();
  for (const ParserInfo& p : all) {
    if (name == p.name) return p;
  }
  // A misspelt name in a table row throws and so fails the test, where skipping the row would hide
  // it.
  throw std::runtime_error("no parser " + name);
}

// The bytes are kept as hex text so that the same string can be parsed and shown in the trace of a
// failing row.
struct ParseCase {
  const char* parser;
  std::string bytes;
  // 0 is success, 13 is InvalidData and 87 is InvalidParameter. Text is compared only for 0.
  uint32_t result;
  std::string text;  // expected output for result 0
};

// The same byte can be read in two ways: C8 is 200 as a battery level or chat balance but -56 in
// the device values. On/off parsers take any non-zero byte as true, while the noise-cancelling and
// Bluetooth states accept 0 to 2 and refuse 3.
TEST(ReportParsers, GoldenBytes) {
  const ParseCase cases[] = {
      {"GameChatBalanceReport", "10 C8", 0, "200"},
      {"GameChatBalanceReply", "62 00", 0, "0"},
      {"GameChatBalanceReply", "10 05", 13, ""},
      {"NoiseCancellationStateReport", "02 02", 0, "anc2"},
      {"NoiseCancellationStateReport", "02 03", 13, ""},
      {"NoiseCancellationStateReply", "45 01", 0, "anc1"},
      {"NoiseCancellationStateReply", "45 FF", 13, ""},
      {"BluetoothStateReport", "03 01", 0, "bt1"},
      {"BluetoothStateReply", "47 02", 0, "bt2"},
      {"BluetoothStateReply", "47 03", 13, ""},
      {"BatteryLevelReport", "08 64", 0, "100"},
      {"BatteryLevelReply", "49 C8", 0, "200"},
      {"LightingStateReport", "07 00", 0, "false"},
      {"LightingStateReply", "4A 07", 0, "true"},  // any non-zero is on
      {"HeadTrackingStateReply", "4E 01", 0, "true"},
      {"SetHeadTrackingStateReply", "4F 00", 0, "false"},
      {"MicStateReport", "06 01", 0, "true"},
      {"MicStateReply", "67 80", 0, "true"},
      {"WirelessConnectionStateReport", "09 01", 0, "true"},
      {"WirelessConnectionStateReply", "68 00", 0, "false"},
      {"DeviceValuesReply", "50 C8 01", 0, "-56,1"},
      {"DeviceValuesReply", "50 FF 01", 0, "-1,1"},
      {"DeviceValuesReply", "50 FF", 87, ""},
      {"FirmwareVersionReply", "51 01 02 03 04 05 06 07 08 09 0A 0B 0C", 0,
       "(3,2,1)(6,5,4)(9,8,7)(12,11,10)"},
      {"FirmwareVersionReply", "51 00 FF 01 00 00 00 00 00 00 00 00 00", 0, "(1,-1,0)(0,0,0)(0,0,0)(0,0,0)"},
      {"FirmwareVersionReply", "51 01 02 03 04 05 06 07 08 09 0A 0B", 87, ""},
      {"SidetoneLevelReply", "5C FE", 0, "254"},
      {"NoiseReductionStateReply", "63 01", 0, "true"},
      {"VolumeLevelerStateReply", "65 00", 0, "false"},
      {"UpgradeStatusReply", "58 06 FF 80", 0, "6,-1,-128"},
      {"UpgradeStatusReply", "58 07 00 00", 13, ""},  // an unknown status is not "0"
      {"SpeechAudioCueStateReply", "6D 01", 0, "true"},
      // Longer reports are fine; trailing bytes are ignored.
      {"BatteryLevelReply", "49 32 FF FF FF", 0, "50"},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(std::string(c.parser) + " [" + c.bytes + "]");
    const auto bytes = hex(c.bytes);
    std::string text = "untouched";
    EXPECT_EQ(parserNamed(c.parser).parse(chars(bytes), bytes.size(), text), c.result);
    // A refused report must leave the text alone, so the value set before the call is expected
    // back.
    EXPECT_EQ(text, c.result == 0 ? c.text : "untouched");
  }
}

TEST(ReportParsers, ShortNullAndWrongFirstByte) {
  for (const ParserInfo& p : parsers()) {
    SCOPED_TRACE(p.name);
    // A body of zeros is valid for every parser in the table, so the first call succeeds and each
    // later failure comes from the one thing changed.
    std::vector<uint8_t> report(p.needs, 0);
    report[0] = p.command;
    std::string text;
    EXPECT_EQ(p.parse(chars(report), report.size(), text), err::Success);
    // Only the stated length shrinks, the bytes stay the same. The parser must go by the length it
    // is given.
    EXPECT_EQ(p.parse(chars(report), report.size() - 1, text), err::InvalidParameter);
    EXPECT_EQ(p.parse(nullptr, report.size(), text), err::InvalidParameter);
    EXPECT_EQ(p.parse(chars(report), 0, text), err::InvalidParameter);
    // The length is right again, so only the first byte is at fault, and the result changes from
    // InvalidParameter to InvalidData. For some rows the new byte belongs to another parser, as
    // with 0x62 + 1 = 0x63, and must be refused all the same.
    report[0] = static_cast<uint8_t>(p.command + 1);
    EXPECT_EQ(p.parse(chars(report), report.size(), text), err::InvalidData);
  }
}

// The headset's builders and the client's parsers agree for every value.
TEST(ReportParsers, ValueReportsRoundTrip) {
  for (const ParserInfo& p : parsers()) {
    // Leaves out the device values, firmware version and upgrade status, whose replies are longer
    // than a command byte and one value.
    if (p.needs != 2) continue;
    SCOPED_TRACE(p.name);
    for (int value = 0; value < 256; ++value) {
      char report[2];
      size_t n = 0;
      // One builder serves every two-byte report, since the parser's own command byte is passed
      // in.
      ASSERT_EQ(buildValueReport(n, report, sizeof report, p.command, static_cast<uint8_t>(value)), 0u);
      std::string text;
      const uint32_t result = p.parse(report, n, text);
      // These four carry an enumerated state, where only 0, 1 and 2 are valid. A new state parser
      // with two bytes has to be added here, or its values above 2 would be expected to succeed.
      const bool isState = p.command == 0x02 || p.command == 0x45 || p.command == 0x03 || p.command == 0x47;
      if (isState && value > 2) {
        EXPECT_EQ(result, err::InvalidData);
      } else {
        ASSERT_EQ(result, err::Success);
        // The kind of value is told from the text itself: true or false for a switch, a prefix and
        // digit for a state, and otherwise a plain number from 0 to 255.
        if (text == "true" || text == "false") {
          EXPECT_EQ(text, value != 0 ? "true" : "false");
        } else if (isState) {
          EXPECT_EQ(text.back() - '0', value);
        } else {
          EXPECT_EQ(text, std::to_string(value));
        }
      }
    }
  }
}

TEST(ReportParsers, RecordsRoundTrip) {
  // The firmware reply is the longest of the three records and needs all 13 bytes.
  char r[13];
  size_t n = 0;
  // Steps of 17 run from -128 to exactly 127, so the first value meets both ends of the signed
  // byte. The steps of 29 below end at 104, and the two step sizes give varied pairs without
  // trying all 65536.
  for (int a = -128; a < 128; a += 17) {
    for (int b = -128; b < 128; b += 29) {
      ASSERT_EQ(buildDeviceValuesReply(n, r, sizeof r, DeviceValues{a, b}), 0u);
      DeviceValues v;
      ASSERT_EQ(parseDeviceValuesReply(v, r, n), 0u);
      EXPECT_EQ(v.first, a);
      EXPECT_EQ(v.second, b);
    }
  }
  DeviceFirmwareVersion in;
  in.versions[0] = {1, 2, 3};
  // Includes both limits of a signed byte and -1, which would come back as 255 if a byte were read
  // as unsigned.
  in.versions[1] = {-1, 127, -128};
  in.versions[2] = {0, 0, 0};
  in.versions[3] = {100, 50, 25};
  ASSERT_EQ(buildFirmwareVersionReply(n, r, sizeof r, in), 0u);
  DeviceFirmwareVersion out;
  ASSERT_EQ(parseFirmwareVersionReply(out, r, n), 0u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(out.versions[i].first, in.versions[i].first);
    EXPECT_EQ(out.versions[i].second, in.versions[i].second);
    EXPECT_EQ(out.versions[i].third, in.versions[i].third);
  }
  // 6 is the highest status the parser accepts. The golden rows show 7 being refused.
  for (uint32_t status = 0; status <= 6; ++status) {
    ASSERT_EQ(buildUpgradeStatusReply(n, r, sizeof r, UpgradeStatus{status, -3, 4}), 0u);
    UpgradeStatus s;
    ASSERT_EQ(parseUpgradeStatusReply(s, r, n), 0u);
    EXPECT_EQ(s.status, status);
    EXPECT_EQ(s.first, -3);
    EXPECT_EQ(s.second, 4);
  }
}

// ---- Head tracking -----------------------------------------------------------

std::vector<uint8_t> headTrackingReport(int16_t x, int16_t y, int16_t z, int16_t w) {
  // Written by hand and not with buildHeadTrackingReport, so that a mistake shared by builder and
  // parser cannot hide. The 21 bytes are the command, two header bytes, eight of time, four 16-bit
  // values and two at the end that stay zero.
  std::vector<uint8_t> r(21, 0);
  r[0] = 0x05;
  r[1] = 0x12;
  r[2] = 0x34;
  for (int i = 3; i < 11; ++i) r[i] = 0xEE;  // the report's own time stamp is not read
  const int16_t values[4] = {x, y, z, w};
  for (int i = 0; i < 4; ++i) {
    // Going through uint16_t makes the mask and shift work on the bit pattern of a negative value:
    // -16384 is 0xC000 and is stored as 00 C0.
    const auto u = static_cast<uint16_t>(values[i]);
    // The values start at byte 11, so x is at 11, y at 13, z at 15 and w at 17, low byte first.
    r[11 + 2 * i] = static_cast<uint8_t>(u & 0xFF);
    r[12 + 2 * i] = static_cast<uint8_t>(u >> 8);
  }
  return r;
}

TEST(HeadTracking, ParseNormalises) {
  // Inputs are raw report values, where 16384 stands for 1.0. Four times 8192 is 0.5 each, whose
  // squares add up to 1, so nothing changes. Two times 16384 has length 1.4142, so each becomes
  // 0.7071.
  struct Case {
    int16_t x, y, z, w;
    float ex, ey, ez, ew;
  } cases[] = {
      {16384, 0, 0, 0, 1, 0, 0, 0},    // unit already: kept
      {8192, 0, 0, 0, 1, 0, 0, 0},     // length 0.5: scaled up
      {0, 0, 0, 0, 0, 0, 0, 0},        // length 0: kept
      {0, 0, 0, -16384, 0, 0, 0, -1},  // w is the last value
      {8192, 8192, 8192, 8192, 0.5f, 0.5f, 0.5f, 0.5f},
      {16384, 0, 0, 16384, 0.70710677f, 0, 0, 0.70710677f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.z << " " << c.w);
    const auto r = headTrackingReport(c.x, c.y, c.z, c.w);
    HeadTrackingSample s;
    // The time is passed in, which allows an exact comparison. The 0xEE bytes in the report must
    // not show up in it.
    ASSERT_EQ(parseHeadTrackingReportAt(s, chars(r), r.size(), 4242), 0u);
    EXPECT_EQ(s.header[0], 0x12);
    EXPECT_EQ(s.header[1], 0x34);
    EXPECT_EQ(s.time, 4242u);
    EXPECT_FLOAT_EQ(s.x, c.ex);
    EXPECT_FLOAT_EQ(s.y, c.ey);
    EXPECT_FLOAT_EQ(s.z, c.ez);
    EXPECT_FLOAT_EQ(s.w, c.ew);
  }
}

TEST(HeadTracking, ParseStampsTheTickCount) {
  const auto r = headTrackingReport(0, 0, 0, 16384);
  HeadTrackingSample s;
  // The clock can advance during the call, so the stamp is checked against a reading on either
  // side and not for equality.
  const uint64_t before = kwplat::tickCount64();
  ASSERT_EQ(parseHeadTrackingReport(s, chars(r), r.size()), 0u);
  const uint64_t after = kwplat::tickCount64();
  EXPECT_GE(s.time, before);
  EXPECT_LE(s.time, after);
}

TEST(HeadTracking, ParseRefusesShortOrForeignReports) {
  auto r = headTrackingReport(0, 0, 0, 16384);
  HeadTrackingSample s;
  // A marker that both refused calls below must leave in place.
  s.time = 77;
  // One byte short of 21, although the first byte is right.
  EXPECT_EQ(parseHeadTrackingReport(s, chars(r), 20), err::InvalidParameter);
  r[0] = 0x04;
  EXPECT_EQ(parseHeadTrackingReport(s, chars(r), r.size()), err::InvalidData);
  EXPECT_EQ(s.time, 77u);  // untouched on failure
}

TEST(HeadTracking, BuildThenParseKeepsUnitQuaternions) {
  // A fixed seed repeats the same samples on each run, so a failure can be reproduced.
  std::mt19937 rng(12345);
  std::normal_distribution<float> normal;
  for (int i = 0; i < 2000; ++i) {
    // Four normally distributed components give directions spread evenly over all rotations. The
    // order in the braces is w, x, y, z.
    Quaternion q{normal(rng), normal(rng), normal(rng), normal(rng)};
    // Skips samples too close to zero to give a dependable direction.
    if (q.length() < 1e-3f) continue;
    // The parser normalises what it reads, so only unit input can be expected back unchanged.
    q.normalize();
    HeadTrackingSample in;
    in.w = q.w;
    in.x = q.x;
    in.y = q.y;
    in.z = q.z;
    char r[21];
    size_t n = 0;
    ASSERT_EQ(buildHeadTrackingReport(n, r, sizeof r, in), 0u);
    HeadTrackingSample out;
    ASSERT_EQ(parseHeadTrackingReportAt(out, r, n, 0), 0u);
    // Truncation loses under 2^-14 per component; normalisation may move it a
    // little more.
    EXPECT_NEAR(out.w, in.w, 2.5e-4f);
    EXPECT_NEAR(out.x, in.x, 2.5e-4f);
    EXPECT_NEAR(out.y, in.y, 2.5e-4f);
    EXPECT_NEAR(out.z, in.z, 2.5e-4f);
  }
}

// A faulty tracker sample (NaN, infinity, |value| >= 2) must not make the float
// to integer conversion undefined; under UBSan the unguarded form aborts here.
TEST(HeadTracking, BuildGuardsNanAndOutOfRangeValues) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The expected value is the input times 16384, cut towards zero and held within 16 bits. 2.0
  // would give 32768, one too many, and becomes 32767, while -2.0 just fits as -32768. 0.99999994
  // gives 16383.999 and is cut to 16383, and -0.00001 gives -0.16 and becomes 0. NaN has no
  // sensible value and becomes 0.
  struct Case {
    float value;
    int16_t q14;
  } cases[] = {
      {nan, 0},
      {-nan, 0},
      {inf, 32767},
      {-inf, -32768},
      {2.0f, 32767},
      {-2.0f, -32768},
      {1e30f, 32767},
      {-1e30f, -32768},
      {1.99993896f, 32767},
      {-1.5f, -24576},
      {0.99999994f, 16383},
      {-0.00001f, 0},
      {0.000061035156f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The conversion is checked alone first and then through the report, which shows that all four
    // components go through it.
    EXPECT_EQ(toQ14(c.value), c.q14);
    char r[21];
    size_t n = 0;
    ASSERT_EQ(buildHeadTrackingReport(n, r, sizeof r, sampleOf(c.value, c.value, c.value, c.value)), 0u);
    for (int offset : {11, 13, 15, 17}) {
      // The cast to uint8_t comes first because char may be signed: a low byte of 0xFF would
      // otherwise widen to -1 and overwrite the high byte in the OR below.
      const auto lo = static_cast<uint8_t>(r[offset]);
      const auto hi = static_cast<uint8_t>(r[offset + 1]);
      EXPECT_EQ(static_cast<int16_t>(static_cast<uint16_t>(lo | hi << 8)), c.q14) << offset;
    }
    EXPECT_EQ(r[19], 0);
    EXPECT_EQ(r[20], 0);
  }
}

TEST(HeadTracking, QuaternionNormalizeThresholds) {
  Quaternion tiny{1e-8f, 0, 0, 0};
  // normalize() returns the length it found before scaling, here also for a quaternion it leaves
  // as it is. Dividing by so small a length would only magnify noise.
  EXPECT_FLOAT_EQ(tiny.normalize(), 1e-8f);
  EXPECT_FLOAT_EQ(tiny.w, 1e-8f);                         // too short to scale
  // The smallest float above 1 tests the tolerance at its edge.
  const float justAboveOne = std::nextafter(1.0f, 2.0f);  // 1 + 2^-23
  Quaternion nearUnit{justAboveOne, 0, 0, 0};
  nearUnit.normalize();
  // An exact comparison, because EXPECT_FLOAT_EQ would also accept 1.0 and miss an unwanted
  // scaling.
  EXPECT_EQ(nearUnit.w, justAboveOne);  // within 2^-23 of 1: left alone
  Quaternion two{0, 2, 0, 0};
  // Well outside both limits, so it is scaled: the old length 2 is returned and x becomes 1.
  EXPECT_FLOAT_EQ(two.normalize(), 2.0f);
  EXPECT_FLOAT_EQ(two.x, 1.0f);
}

}  // namespace
}  // namespace KW
