/*
 * Turns values into the fixed-length byte reports exchanged with the headset, and such reports
 * back into values. Apart from buildPairedDevNamePiece(), which makes its own checks, builders
 * start with begin(), directly or through buildTwo(), and then set the bytes that matter. Parsers
 * start with check() and read fields only once it has passed; those for two-byte reports differ in
 * whether parseUnsigned(), parseFlag() or parseState() interprets the value byte. No state is kept
 * between calls, so a sequence such as fetching a name in pieces has to be tracked by the caller,
 * as PairedDevNameCollector does.
 */
#include "protocol/report_codecs.h"

#include <cmath>
#include <cstring>

#include "platform/tick_count.h"
#include "platform/win32_error.h"

namespace KW {
namespace {

namespace err = kwplat::err;

using Byte = unsigned char;

// Common start of every builder: announce the length, refuse a short buffer,
// zero the rest.
uint32_t begin(size_t& needed, char* report, size_t size, size_t length) {
  // Set ahead of the check, so a refused caller still learns the size to provide: a name request
  // given 10 bytes fails but leaves needed at 64.
  needed = length;
  if (report == nullptr || size < length) return err::InvalidParameter;
  // Clears only the report's own length: for a two-byte report in a 100-byte buffer, bytes 2 to 99
  // keep their old contents. A builder that refuses its arguments after this point leaves a
  // cleared buffer, not the caller's earlier bytes.
  std::memset(report, 0, length);
  return err::Success;
}

// Both bytes are stored as given, so a value that needs limiting must be mapped by the caller
// first, as flagByte() does for switches.
uint32_t buildTwo(size_t& needed, char* report, size_t size, uint8_t command, uint8_t value) {
  if (const uint32_t r = begin(needed, report, size, kValueReportSize); r != err::Success) return r;
  report[0] = static_cast<char>(command);
  report[1] = static_cast<char>(value);
  return err::Success;
}

// Fixes the wire value of a switch at exactly 0 or 1; parseFlag() is more lenient and takes any
// nonzero byte as on.
constexpr uint8_t flagByte(bool on) { return on ? 1 : 0; }

// Zones the headset accepts; everything else programs zone 0.
constexpr uint8_t zoneByte(uint8_t zone) {
  // The replacement is silent: zone 3 goes out as 0 and the builder still returns success, so a
  // caller that needs to know must test the zone itself.
  return (zone == static_cast<uint8_t>(DeviceLedGroup::Ring) ||
          zone == static_cast<uint8_t>(DeviceLedGroup::Notch))
             ? zone
             : 0;
}

// The value is unsigned, so one upper bound is enough: 6 passes unchanged, while 7 becomes 0
// without an error.
constexpr uint8_t effectByte(uint8_t effect) {
  return effect <= static_cast<uint8_t>(DeviceLightEffect::Rise) ? effect : 0;
}

// Gate shared by the builders that take a product number; a new product must be added here before
// any of them will work for it.
bool upgradeProductAccepted(uint32_t product) {
  return product == kUpgradeProductDask || product == kUpgradeProductEvrin;
}

// Part byte of the data, checksum and activate reports: parts 4 and 6 only.
bool upgradePartByte(uint32_t part, uint8_t& out) {
  // On false, out is left as it was, so callers must test the result before using the byte.
  // buildEnterUpgradeMode() has a wider mapping of its own; parts 4 and 6 give the same bytes in
  // both, and a change to one should be weighed against the other.
  switch (part) {
    case 4:
      out = 2;
      return true;
    case 6:
      out = 1;
      return true;
    default:
      return false;
  }
}

// Least significant byte first, whatever the byte order of the host: 0x01020304 is stored as 04 03
// 02 01. Writing byte by byte also means that p needs no alignment, which matters at offsets such
// as report + 2.
void putU32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Same order as putU32() over eight bytes; the caller must have room for all eight at p.
void putU64(char* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Goes through the unsigned type so that the right shift brings in zeros instead of copies of the
// sign: -2 becomes 0xFFFE and is stored as FE FF.
void putI16(char* p, int16_t v) {
  const auto u = static_cast<uint16_t>(v);
  p[0] = static_cast<char>(u & 0xFF);
  p[1] = static_cast<char>(u >> 8);
}

// Inverse of putI16(): FE FF is joined to 0xFFFE and read as -2. Both bytes pass through Byte
// first, because a negative char in the low half would otherwise extend its sign over the high
// half.
int16_t getI16(const char* p) {
  const auto lo = static_cast<Byte>(p[0]);
  const auto hi = static_cast<Byte>(p[1]);
  return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}

// Reads 0xFF as -1 whether or not plain char is signed on the platform; unsignedByte() reads the
// same byte as 255.
int signedByte(char c) { return static_cast<int>(static_cast<signed char>(c)); }
int unsignedByte(char c) { return static_cast<int>(static_cast<Byte>(c)); }

// Common start of every parser.
uint32_t check(const char* report, size_t size, size_t length, uint8_t command) {
  // Pointer and length are tested first because the next test reads byte 0. A longer buffer
  // passes, so a transport may hand over its full-size read buffer.
  if (report == nullptr || size < length) return err::InvalidParameter;
  // Compared as unsigned: where char is signed, a byte of 0x80 or above would otherwise turn
  // negative and could not equal a command.
  if (static_cast<Byte>(report[0]) != command) return err::InvalidData;
  return err::Success;
}

// Gives 0 to 255 with no further range check, so a caller that expects a narrower scale has to
// limit the value itself.
uint32_t parseUnsigned(int& out, const char* report, size_t size, uint8_t command) {
  if (const uint32_t r = check(report, size, kValueReportSize, command); r != err::Success) return r;
  out = unsignedByte(report[1]);
  return err::Success;
}

// Any nonzero byte counts as on, so 2 reads as true just like 1, and no value byte is refused.
uint32_t parseFlag(bool& out, const char* report, size_t size, uint8_t command) {
  if (const uint32_t r = check(report, size, kValueReportSize, command); r != err::Success) return r;
  out = report[1] != 0;
  return err::Success;
}

// Serves AncState and BlueToothState, which both number their states 0 to 2 without a gap. Another
// enumeration may use it only if it has the same range.
template <typename State>
uint32_t parseState(State& out, const char* report, size_t size, uint8_t command) {
  if (const uint32_t r = check(report, size, kValueReportSize, command); r != err::Success) return r;
  const auto value = static_cast<Byte>(report[1]);
  // Tested before the cast, so that a byte such as 3 gives an error instead of a State with no
  // named value, and out keeps its previous contents.
  if (value > 2) return err::InvalidData;
  out = static_cast<State>(value);
  return err::Success;
}

}  // namespace

// ---- Client requests ----------------------------------------------------------

uint32_t buildGameChatBalanceRequest(size_t& needed, char* report, size_t size) {
  // Requests that only ask for a value carry 0 in byte 1. The answer comes under the same command
  // byte, here 0x62, which is what parseGameChatBalanceReply() checks for.
  return buildTwo(needed, report, size, 0x62, 0);
}
uint32_t buildNoiseCancellationStateRequest(size_t& needed, char* report, size_t size) {
  return buildTwo(needed, report, size, 0x45, 0);
}
uint32_t buildBluetoothStateRequest(size_t& needed, char* report, size_t size) {
  return buildTwo(needed, report, size, 0x47, 0);
}
uint32_t buildBatteryLevelRequest(size_t& needed, char* report, size_t size) {
  return buildTwo(needed, report, size, 0x49, 0);
}
uint32_t buildLightingStateRequest(size_t& needed, char* report, size_t size) {
  return buildTwo(needed, report, size, 0x4A, 0);
}
// Setting uses the command one above the one that reads: 0x4A asks, 0x4B sets. Sidetone, noise
// reduction, volume leveler, speech cue and head tracking are paired in the same way.
uint32_t buildSetLightingState(size_t& needed, char* report, size_t size, bool on) {
  return buildTwo(needed, report, size, 0x4B, flagByte(on));
}
uint32_t buildSidetoneLevelRequest(size_t& needed, char* report, size_t size) {
  return buildTwo(needed, report, size, 0x5C, 0);
}
uint32_t buildSetSidetoneLevel(size_t& needed, char* report, size_t size, int level) {
  // The mask wraps instead of clamping: 300 is sent as 44 and -1 as 255, so the caller must bring
  // level into range beforehand.
  return buildTwo(needed, report, size, 0x5D, static_cast<uint8_t>(static_cast<unsigned>(level) & 0xFFu));
}
uint32_t buildNoiseReductionStateRequest(size_t& needed, char* report, size_t size) {
  return buildTwo(needed, report, size, 0x63, 0);
}
uint32_t buildSetNoiseReductionState(size_t& needed, char* report, size_t size, bool on) {
  return buildTwo(needed, report, size, 0x64, flagByte(on));
}
uint32_t buildVolumeLevelerStateRequest(size_t& needed, char* report, size_t size) {
  return buildTwo(needed, report, size, 0x65, 0);
}
uint32_t buildSetVolumeLevelerState(size_t& needed, char* report, size_t size, bool on) {
  return buildTwo(needed, report, size, 0x66, flagByte(on));
}
uint32_t buildSpeechAudioCueStateRequest(size_t& needed, char* report, size_t size) {
  return buildTwo(needed, report, size, 0x6D, 0);
}
uint32_t buildSetSpeechAudioCueState(size_t& needed, char* report, size_t size, bool on) {
  return buildTwo(needed, report, size, 0x6E, flagByte(on));
}

// Only the zone is filtered; tempo and keyframeCount go out unchanged.
uint32_t buildSetDeviceLightingGroup(size_t& needed, char* report, size_t size, uint8_t zone, uint8_t tempo,
                                     uint8_t keyframeCount) {
  if (const uint32_t r = begin(needed, report, size, kLightingGroupReportSize); r != err::Success) return r;
  report[0] = 0x4C;
  report[1] = static_cast<char>(zoneByte(zone));
  report[2] = static_cast<char>(tempo);
  report[3] = static_cast<char>(keyframeCount);
  return err::Success;
}

// Zone and effect are filtered, while the frame index, the colour bytes and the start time are
// sent as given. The index is not compared with the count sent by buildSetDeviceLightingGroup(),
// so keeping the two consistent is up to the caller.
uint32_t buildSetDeviceLightingFrame(size_t& needed, char* report, size_t size, uint8_t zone,
                                     uint8_t frameIndex, uint8_t red, uint8_t green, uint8_t blue,
                                     uint8_t effect, uint8_t startTime) {
  if (const uint32_t r = begin(needed, report, size, kLightingFrameReportSize); r != err::Success) return r;
  report[0] = 0x4D;
  report[1] = static_cast<char>(zoneByte(zone));
  report[2] = static_cast<char>(frameIndex);
  report[3] = static_cast<char>(red);
  report[4] = static_cast<char>(green);
  report[5] = static_cast<char>(blue);
  report[6] = static_cast<char>(effectByte(effect));
  report[7] = static_cast<char>(startTime);
  return err::Success;
}

uint32_t buildHeadTrackingStateRequest(size_t& needed, char* report, size_t size) {
  return buildTwo(needed, report, size, 0x4E, 0);
}
uint32_t buildSetHeadTrackingState(size_t& needed, char* report, size_t size, bool on) {
  return buildTwo(needed, report, size, 0x4F, flagByte(on));
}
uint32_t buildMicStateRequest(size_t& needed, char* report, size_t size) {
  return buildTwo(needed, report, size, 0x67, 0);
}
uint32_t buildWirelessConnectionStateRequest(size_t& needed, char* report, size_t size) {
  return buildTwo(needed, report, size, 0x68, 0);
}
uint32_t buildHeadTrackerRecenter(size_t& needed, char* report, size_t size) {
  return buildTwo(needed, report, size, 0x5E, 0);
}
// Three bytes long although only byte 0 is set, because the request has the same length as its
// reply; buildFirmwareVersionRequest() does likewise with 13.
uint32_t buildDeviceValuesRequest(size_t& needed, char* report, size_t size) {
  if (const uint32_t r = begin(needed, report, size, kDeviceValuesReportSize); r != err::Success) return r;
  report[0] = 0x50;
  return err::Success;
}
uint32_t buildFirmwareVersionRequest(size_t& needed, char* report, size_t size) {
  if (const uint32_t r = begin(needed, report, size, kFirmwareVersionReportSize); r != err::Success) return r;
  report[0] = 0x51;
  return err::Success;
}
// Success means only that the two bytes are in the buffer; the reboot, like the factory reset
// below, depends on the caller sending them.
uint32_t buildRebootDevice(size_t& needed, char* report, size_t size) {
  return buildTwo(needed, report, size, 0x59, 0);
}
uint32_t buildDeviceFactoryReset(size_t& needed, char* report, size_t size) {
  return buildTwo(needed, report, size, 0x60, 0);
}
uint32_t buildPairedDevNameRequest(size_t& needed, char* report, size_t size) {
  if (const uint32_t r = begin(needed, report, size, kPairedDevNameReportSize); r != err::Success) return r;
  report[0] = 0x5B;
  return err::Success;
}
// For the collector the masks lose nothing: its total comes from a single byte and its received
// count does not exceed that total. Another caller passing a total of 300 would send 44.
uint32_t buildPairedDevNameFollowUp(size_t& needed, char* report, size_t size, size_t total,
                                    size_t received) {
  if (const uint32_t r = begin(needed, report, size, kPairedDevNameReportSize); r != err::Success) return r;
  report[0] = 0x5B;
  report[1] = static_cast<char>(total & 0xFF);
  report[2] = static_cast<char>(received & 0xFF);
  return err::Success;
}

// ---- Firmware upgrade -----------------------------------------------------

uint32_t buildEnterUpgradeMode(size_t& needed, char* report, size_t size, uint32_t product, uint32_t part) {
  if (const uint32_t r = begin(needed, report, size, kValueReportSize); r != err::Success) return r;
  // Written before product and part are judged, so 0x53 is in the buffer even when the call then
  // fails. The return value, not the contents, tells whether the report may be sent.
  report[0] = 0x53;
  if (!upgradeProductAccepted(product)) return err::NotSupported;
  // Parts 1 and 2 share mode 0, and a refused part also leaves a 0 in byte 1, so that byte alone
  // does not show which case was taken.
  switch (part) {
    case 1:
    case 2:
      report[1] = 0;
      return err::Success;
    case 4:
      report[1] = 2;
      return err::Success;
    case 5:
      report[1] = 3;
      return err::Success;
    case 6:
      report[1] = 1;
      return err::Success;
    default:
      return err::InvalidParameter;
  }
}

uint32_t buildUpgradeData(size_t& needed, char* report, size_t size, uint32_t product, uint32_t part,
                          uint32_t first, uint32_t second, const uint8_t* data, size_t count) {
  if (const uint32_t r = begin(needed, report, size, kUpgradeDataReportSize); r != err::Success) return r;
  uint8_t partByte = 0;
  // Product and part are judged before the data, so an unsupported part gives 50 even if count is
  // too large as well. The report is still all zeros at this point.
  if (!upgradeProductAccepted(product) || !upgradePartByte(part, partByte)) return err::NotSupported;
  // Bounds the copy below: 10 leading bytes plus 54 of data fill the 64-byte report exactly. Null
  // data is accepted with a count of 0.
  if (count > kUpgradeDataMaxBytes || (data == nullptr && count != 0)) return err::InvalidParameter;
  report[0] = 0x54;
  report[1] = static_cast<char>(partByte);
  putU32(report + 2, first);
  putU32(report + 6, second);
  // A block shorter than 54 bytes leaves the rest of the report at the zeros set by begin(): with
  // a count of 20, bytes 30 to 63 stay 0.
  if (count != 0) std::memcpy(report + 10, data, count);
  return err::Success;
}

// The checksum is computed by the caller and only placed here, low byte first in bytes 2 to 5.
uint32_t buildUpgradeCrc(size_t& needed, char* report, size_t size, uint32_t product, uint32_t part,
                         uint32_t value) {
  if (const uint32_t r = begin(needed, report, size, kUpgradeCrcReportSize); r != err::Success) return r;
  uint8_t partByte = 0;
  if (!upgradeProductAccepted(product) || !upgradePartByte(part, partByte)) return err::NotSupported;
  report[0] = 0x55;
  report[1] = static_cast<char>(partByte);
  putU32(report + 2, value);
  return err::Success;
}

// Accepts the same products and parts as the data and checksum builders, so a part that those
// refuse cannot be activated through this one either.
uint32_t buildActivateUpgrade(size_t& needed, char* report, size_t size, uint32_t product, uint32_t part) {
  if (const uint32_t r = begin(needed, report, size, kValueReportSize); r != err::Success) return r;
  uint8_t partByte = 0;
  if (!upgradeProductAccepted(product) || !upgradePartByte(part, partByte)) return err::NotSupported;
  report[0] = 0x57;
  report[1] = static_cast<char>(partByte);
  return err::Success;
}

uint32_t buildUpgradeStatusRequest(size_t& needed, char* report, size_t size) {
  if (const uint32_t r = begin(needed, report, size, kUpgradeStatusReportSize); r != err::Success) return r;
  report[0] = 0x58;
  return err::Success;
}

// ---- Headset replies and input reports ------------------------------------

uint32_t buildValueReport(size_t& needed, char* report, size_t size, uint8_t command, uint8_t value) {
  return buildTwo(needed, report, size, command, value);
}
uint32_t buildLightingStateReply(size_t& needed, char* report, size_t size, uint8_t value) {
  return buildTwo(needed, report, size, 0x4A, value);
}
uint32_t buildHeadTrackingStateReply(size_t& needed, char* report, size_t size, uint8_t value) {
  return buildTwo(needed, report, size, 0x4E, value);
}

// The reply has room for -128 to 127 only, since parseDeviceValuesReply() reads the bytes as
// signed: -1 travels as 0xFF and returns as -1, but 200 returns as -56.
uint32_t buildDeviceValuesReply(size_t& needed, char* report, size_t size, const DeviceValues& values) {
  if (const uint32_t r = begin(needed, report, size, kDeviceValuesReportSize); r != err::Success) return r;
  report[0] = 0x50;
  report[1] = static_cast<char>(static_cast<unsigned>(values.first) & 0xFFu);
  report[2] = static_cast<char>(static_cast<unsigned>(values.second) & 0xFFu);
  return err::Success;
}

uint32_t buildFirmwareVersionReply(size_t& needed, char* report, size_t size,
                                   const DeviceFirmwareVersion& version) {
  if (const uint32_t r = begin(needed, report, size, kFirmwareVersionReportSize); r != err::Success) return r;
  report[0] = 0x51;
  // Version n fills bytes 3n-2 to 3n, third component first: n = 1 uses bytes 1 to 3 and n = 4
  // uses 10 to 12, the end of the 13-byte report. parseFirmwareVersionReply() uses the same
  // indexes, so the two loops must change together.
  for (int n = 1; n <= 4; ++n) {
    const auto& v = version.versions[n - 1];
    report[3 * n] = static_cast<char>(static_cast<unsigned>(v.first) & 0xFFu);
    report[3 * n - 1] = static_cast<char>(static_cast<unsigned>(v.second) & 0xFFu);
    report[3 * n - 2] = static_cast<char>(static_cast<unsigned>(v.third) & 0xFFu);
  }
  return err::Success;
}

// Status is not range-checked here: 7 is written as it stands and then refused by
// parseUpgradeStatusReply().
uint32_t buildUpgradeStatusReply(size_t& needed, char* report, size_t size, const UpgradeStatus& status) {
  if (const uint32_t r = begin(needed, report, size, kUpgradeStatusReportSize); r != err::Success) return r;
  report[0] = 0x58;
  report[1] = static_cast<char>(status.status & 0xFFu);
  report[2] = static_cast<char>(static_cast<uint16_t>(status.first) & 0xFFu);
  report[3] = static_cast<char>(static_cast<uint16_t>(status.second) & 0xFFu);
  return err::Success;
}

uint32_t buildPairedDevNamePiece(size_t& needed, char* report, size_t size, const char* name, size_t total,
                                 size_t offset) {
  // Does not use begin(), so that the arguments are judged together with the buffer and any
  // refusal leaves the buffer untouched.
  needed = kPairedDevNameReportSize;
  if (report == nullptr || size < kPairedDevNameReportSize || total > 255 || offset > total ||
      (name == nullptr && total != 0)) {
    return err::InvalidParameter;
  }
  std::memset(report, 0, kPairedDevNameReportSize);
  report[0] = 0x5B;
  report[1] = static_cast<char>(total);
  report[2] = static_cast<char>(offset);
  // Cannot wrap, because an offset beyond total was refused above. An offset equal to total is
  // allowed and yields a piece with no name bytes.
  size_t count = total - offset;
  // Leaves room for the three leading bytes. A name of 150 bytes therefore takes three pieces, at
  // offsets 0, 61 and 122, carrying 61, 61 and 28 bytes.
  if (count > kPairedDevNameReportSize - 3) count = kPairedDevNameReportSize - 3;
  if (count != 0) std::memcpy(report + 3, name + offset, count);
  return err::Success;
}

int16_t toQ14(float value) {
  // Must come before the range tests: comparisons with NaN are false, so it would pass both and
  // reach the cast, where the conversion is undefined.
  if (std::isnan(value)) return 0;
  const float scaled = value * 16384.0f;
  // 1.0 becomes 16384 and fits, but 2.0 would become 32768, one more than 16 bits can hold, and is
  // sent as 32767. At the other end -2.0 is exactly -32768.
  if (scaled >= 32767.0f) return 32767;
  if (scaled <= -32768.0f) return -32768;
  return static_cast<int16_t>(scaled);  // in range: truncates toward zero
}

// The layout is 3 leading bytes, 8 of time and 4 components of 2 bytes, which ends at byte 18;
// bytes 19 and 20 stay zero. The time written here does not survive parsing, since the parser
// stamps its own.
uint32_t buildHeadTrackingReport(size_t& needed, char* report, size_t size,
                                 const HeadTrackingSample& sample) {
  if (const uint32_t r = begin(needed, report, size, kHeadTrackingReportSize); r != err::Success) return r;
  report[0] = 0x05;
  report[1] = static_cast<char>(sample.header[0]);
  report[2] = static_cast<char>(sample.header[1]);
  putU64(report + 3, sample.time);
  putI16(report + 11, toQ14(sample.x));
  putI16(report + 13, toQ14(sample.y));
  putI16(report + 15, toQ14(sample.z));
  putI16(report + 17, toQ14(sample.w));
  return err::Success;
}

// Lets a caller choose the parser for a report. The 0 for a missing report is unambiguous for that
// purpose, as no parser here expects 0 in byte 0.
uint8_t reportCommandByte(const char* report, size_t size) {
  if (report == nullptr || size == 0) return 0;
  return static_cast<Byte>(report[0]);
}

// ---- Parsers ----------------------------------------------------------------

uint32_t parseGameChatBalanceReport(int& balance, const char* report, size_t size) {
  return parseUnsigned(balance, report, size, 0x10);
}
uint32_t parseGameChatBalanceReply(int& balance, const char* report, size_t size) {
  return parseUnsigned(balance, report, size, 0x62);
}
// The same state arrives in two ways: unprompted under id 0x02, or under 0x45 as the answer to a
// request. The byte is read identically, but each parser refuses the other's id with 13, so the
// caller must dispatch on byte 0 first.
uint32_t parseNoiseCancellationStateReport(AncState& state, const char* report, size_t size) {
  return parseState(state, report, size, 0x02);
}
uint32_t parseNoiseCancellationStateReply(AncState& state, const char* report, size_t size) {
  return parseState(state, report, size, 0x45);
}
uint32_t parseBluetoothStateReport(BlueToothState& state, const char* report, size_t size) {
  return parseState(state, report, size, 0x03);
}
uint32_t parseBluetoothStateReply(BlueToothState& state, const char* report, size_t size) {
  return parseState(state, report, size, 0x47);
}
uint32_t parseBatteryLevelReport(int& level, const char* report, size_t size) {
  return parseUnsigned(level, report, size, 0x08);
}
uint32_t parseBatteryLevelReply(int& level, const char* report, size_t size) {
  return parseUnsigned(level, report, size, 0x49);
}
uint32_t parseLightingStateReport(bool& on, const char* report, size_t size) {
  return parseFlag(on, report, size, 0x07);
}
uint32_t parseLightingStateReply(bool& on, const char* report, size_t size) {
  return parseFlag(on, report, size, 0x4A);
}
uint32_t parseHeadTrackingStateReply(bool& on, const char* report, size_t size) {
  return parseFlag(on, report, size, 0x4E);
}
// Accepts the answer to the set command 0x4F, which is distinct from the answer to the state
// request, 0x4E.
uint32_t parseSetHeadTrackingStateReply(bool& on, const char* report, size_t size) {
  return parseFlag(on, report, size, 0x4F);
}

// The tick is read as an argument of the call, thus before the report is checked; if the report is
// refused, the tick is dropped and sample stays unchanged.
uint32_t parseHeadTrackingReport(HeadTrackingSample& sample, const char* report, size_t size) {
  return parseHeadTrackingReportAt(sample, report, size, kwplat::tickCount64());
}

uint32_t parseHeadTrackingReportAt(HeadTrackingSample& sample, const char* report, size_t size,
                                   uint64_t timeMs) {
  if (const uint32_t r = check(report, size, kHeadTrackingReportSize, 0x05); r != err::Success) return r;
  // Undoes toQ14(): 16384 becomes 1.0 and -8192 becomes -0.5. The factor is a power of two, so
  // scaling a 16-bit value is exact in float.
  constexpr float kQ14 = 1.0f / 16384.0f;
  Quaternion q;
  q.x = static_cast<float>(getI16(report + 11)) * kQ14;
  q.y = static_cast<float>(getI16(report + 13)) * kQ14;
  q.z = static_cast<float>(getI16(report + 15)) * kQ14;
  q.w = static_cast<float>(getI16(report + 17)) * kQ14;
  // Works on a local quaternion before anything is copied out, so sample receives the components
  // as normalize() leaves them, not the raw ones from the wire.
  q.normalize();
  sample.header[0] = static_cast<uint8_t>(report[1]);
  sample.header[1] = static_cast<uint8_t>(report[2]);
  // Bytes 3 to 10, where buildHeadTrackingReport() puts its time, are skipped; samples are stamped
  // on the receiver's clock.
  sample.time = timeMs;
  sample.w = q.w;
  sample.x = q.x;
  sample.y = q.y;
  sample.z = q.z;
  return err::Success;
}

uint32_t parseMicStateReport(bool& on, const char* report, size_t size) {
  return parseFlag(on, report, size, 0x06);
}
uint32_t parseMicStateReply(bool& on, const char* report, size_t size) {
  return parseFlag(on, report, size, 0x67);
}
uint32_t parseWirelessConnectionStateReport(bool& on, const char* report, size_t size) {
  return parseFlag(on, report, size, 0x09);
}
uint32_t parseWirelessConnectionStateReply(bool& on, const char* report, size_t size) {
  return parseFlag(on, report, size, 0x68);
}

// Both bytes are read as signed, unlike the balance and battery values: 0xFE gives -2, not 254.
uint32_t parseDeviceValuesReply(DeviceValues& values, const char* report, size_t size) {
  if (const uint32_t r = check(report, size, kDeviceValuesReportSize, 0x50); r != err::Success) return r;
  values.first = signedByte(report[1]);
  values.second = signedByte(report[2]);
  return err::Success;
}

uint32_t parseFirmwareVersionReply(DeviceFirmwareVersion& version, const char* report, size_t size) {
  if (const uint32_t r = check(report, size, kFirmwareVersionReportSize, 0x51); r != err::Success) return r;
  // Walks the bytes in the builder's order, so 03 02 01 in bytes 1 to 3 becomes first 1, second 2,
  // third 3. Components are signed, and a byte of 0x80 or above comes out negative.
  for (int n = 1; n <= 4; ++n) {
    auto& v = version.versions[n - 1];
    v.first = signedByte(report[3 * n]);
    v.second = signedByte(report[3 * n - 1]);
    v.third = signedByte(report[3 * n - 2]);
  }
  return err::Success;
}

uint32_t parseSidetoneLevelReply(int& level, const char* report, size_t size) {
  return parseUnsigned(level, report, size, 0x5C);
}
uint32_t parseNoiseReductionStateReply(bool& on, const char* report, size_t size) {
  return parseFlag(on, report, size, 0x63);
}
uint32_t parseVolumeLevelerStateReply(bool& on, const char* report, size_t size) {
  return parseFlag(on, report, size, 0x65);
}

uint32_t parseUpgradeStatusReply(UpgradeStatus& status, const char* report, size_t size) {
  if (const uint32_t r = check(report, size, kUpgradeStatusReportSize, 0x58); r != err::Success) return r;
  const auto value = static_cast<Byte>(report[1]);
  // Tested before the first write to status, so a refused reply leaves the caller's previous
  // status and both values intact.
  if (value > 6) return err::InvalidData;
  status.status = value;
  // The byte is sign-extended to 16 bits: 0xFF gives -1. Values outside -128 to 127 lose their
  // upper bits in buildUpgradeStatusReply() and cannot be recovered here.
  status.first = static_cast<int16_t>(signedByte(report[2]));
  status.second = static_cast<int16_t>(signedByte(report[3]));
  return err::Success;
}

uint32_t parseSpeechAudioCueStateReply(bool& on, const char* report, size_t size) {
  return parseFlag(on, report, size, 0x6D);
}

}  // namespace KW
