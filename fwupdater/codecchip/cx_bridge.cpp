// The command chip's I2C bridge, its register interface, and the secondary
// codec behind it with the S37 patch of that codec's memory.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "fwupdater/codecchip/cx_command.h"
#include "fwupdater/codecchip/cx_trace.h"
#include "fwupdater/codecchip/s37.h"

namespace cxhid {

namespace {

constexpr uint32_t kBusSpeed = 400000;
// Tried in this order by ProbeSecondaryCodec; the first address whose identification registers all
// fit wins.
constexpr uint8_t kSecondaryAddresses[] = {0x14, 0x54};

// The identification registers of a CX2070x codec and the values one holds.
struct IdRange {
  uint32_t reg;
  uint8_t low, high;
};
// Both bounds are inclusive, so 0x1001 must hold exactly 2 and 0x1002 exactly 5, while 0x1000 may
// hold 1 to 5.
constexpr IdRange kSecondaryIds[] = {{0x1000, 1, 5}, {0x1001, 2, 2}, {0x1002, 5, 5}, {0x1005, 1, 9}};

}  // namespace

// Channel 0 serves reads and channel 1 writes, because bridgeTransfer picks the channel by its
// direction. Each keeps its own address and register width, so both must be set up before a device
// can be read and written.
int CxAudioHidDev20805::ConfigureI2cChannel(uint32_t channel, uint32_t format1, uint32_t format2,
                                            uint32_t address, uint32_t registerWidth, uint32_t busSpeed) {
  if (!bridge_) return rc::NotSupported;
  if (channel > 1 || registerWidth < 1 || registerWidth > 3 || address > 0x7F) return rc::BridgeArgument;
  // Cleared before the command goes out: if the set-up fails, the channel stays refused by
  // bridgeTransfer instead of working with settings the chip may not have taken.
  channels_[channel].configured = false;
  if (int r = SendCommand(
          makeCommand(0x008, {channel, 0, format1, format2, address, 0, registerWidth, busSpeed})))
    return r;
  channels_[channel] = {true, address, registerWidth};
  return rc::Ok;
}

// Moves one byte in a fixed order of commands: 0x009 carries the direction and the register word,
// 0x00A follows with the direction, and a read then fetches its byte with 0x109. `value` is input
// for direction 1 and is set for direction 0 only on success.
int CxAudioHidDev20805::bridgeTransfer(uint32_t direction, uint32_t reg, uint8_t& value) {
  if (!bridge_) return rc::NotSupported;
  if (direction > 1) return rc::InvalidArgument;
  const I2cChannel& ch = channels_[direction];
  if (!ch.configured) return rc::BridgeArgument;
  if (!lockWithin(transferMutex_, settings_.mutexWait)) return rc::SystemCall;
  // lockWithin has already taken the mutex, so the lock only adopts it and releases it on every
  // return. Holding it over all the commands keeps two bridge transfers from mixing their steps.
  std::unique_lock lock(transferMutex_, std::adopt_lock);
  // The register in the channel's width, a 16-bit one byte-swapped (sent high
  // byte first); a written value follows it.
  uint32_t word = reg & ((1u << (8 * ch.width)) - 1);
  if (ch.width == 2) word = (word >> 8 | word << 8) & 0xFFFF;
  // The value sits just above the register bytes. Writing 0xAB to register 0x1005 at width 2 swaps
  // the register to 0x0510 and gives the word 0xAB0510.
  if (direction == 1 && ch.width < 4) word |= uint32_t{value} << (8 * ch.width);
  if (int r = SendCommand(makeCommand(0x009, {direction, 0, 1, word}))) return r;
  if (int r = SendCommand(makeCommand(0x00A, {direction}))) return r;
  if (direction == 1) return rc::Ok;
  CxCommand answer;
  if (int r = SendCommand(makeCommand(0x109, {0, 0, 1}), &answer)) return r;
  if (answer.length() == 0) {
    lastError_ = "the bridge answered a read without data";
    return rc::NoInputReport;
  }
  value = static_cast<uint8_t>(answer.words[0]);
  return rc::Ok;
}

// The device address argument is ignored: the bytes go to the address last given to
// ConfigureI2cChannel for channel 1. Each byte is a transfer of its own to the next register, so a
// failure midway leaves the earlier bytes written.
int CxAudioHidDev20805::I2CWrite(uint8_t, uint32_t reg, const uint8_t* buffer, uint32_t length) {
  if (!bridge_) return rc::NotSupported;
  if (!channels_[1].configured) return rc::BridgeArgument;
  if (!buffer) return rc::NullBuffer;
  if (length == 0) return rc::ZeroBuffer;
  for (uint32_t i = 0; i < length; ++i) {
    // A copy, because bridgeTransfer takes its value by non-const reference and the caller's
    // buffer is const.
    uint8_t v = buffer[i];
    if (int r = bridgeTransfer(1, reg + i, v)) return r;
  }
  return rc::Ok;
}

// As with I2CWrite, the address argument is ignored and channel 0's set-up decides the device.
// After a failure the bytes before the failing register are already in the buffer.
int CxAudioHidDev20805::I2CRead(uint8_t, uint32_t reg, uint8_t* buffer, uint32_t length) {
  if (!bridge_) return rc::NotSupported;
  if (!channels_[0].configured) return rc::BridgeArgument;
  if (!buffer) return rc::NullBuffer;
  if (length == 0) return rc::ZeroBuffer;
  for (uint32_t i = 0; i < length; ++i)
    if (int r = bridgeTransfer(0, reg + i, buffer[i])) return r;
  return rc::Ok;
}

// The callback runs after the byte has moved, so rc::Stopped means that this register was still
// read or written and only what follows is abandoned.
int CxAudioHidDev20805::regTransfer(uint32_t direction, uint32_t reg, uint8_t& value) {
  if (int r = bridgeTransfer(direction, reg, value)) return r;
  if (!transfer_) return rc::Ok;
  TransferStatus st{};
  st.size = sizeof st;
  st.direction = direction;
  st.requested = 1;
  st.done = 1;
  st.lastReportBytes = 1;
  st.firstAddress = st.lastAddress = reg;
  st.data[0] = value;
  return transfer_(user_, 1, &st) ? rc::Stopped : rc::Ok;
}

int CxAudioHidDev20805::RegRead(uint32_t reg, uint8_t& value) { return regTransfer(0, reg, value); }

int CxAudioHidDev20805::RegWrite(uint32_t reg, uint8_t value) { return regTransfer(1, reg, value); }

// Unlike I2CRead, a count of 0 succeeds without any transfer. Going through RegRead reports each
// byte to the transfer callback, which can end the block between two registers.
int CxAudioHidDev20805::RegReadBlock(uint32_t first, uint32_t count, uint8_t* bytes) {
  if (!bytes) return rc::NullBuffer;
  for (uint32_t i = 0; i < count; ++i)
    if (int r = RegRead(first + i, bytes[i])) return r;
  return rc::Ok;
}

int CxAudioHidDev20805::RegWriteBlock(uint32_t first, uint32_t count, const uint8_t* bytes) {
  if (!bytes) return rc::NullBuffer;
  for (uint32_t i = 0; i < count; ++i)
    if (int r = RegWrite(first + i, bytes[i])) return r;
  return rc::Ok;
}

int CxAudioHidDev20805::selectCodecAt(uint8_t address) {
  if (int r = ConfigureI2cChannel(0, 2, 1, address, 2, kBusSpeed)) return r;
  return ConfigureI2cChannel(1, 3, 0, address, 2, kBusSpeed);
}

// Returns 1 when the codec answers and 0 otherwise, never an error code. A success is kept in
// secondary_ and later calls skip the identification; a failure is not remembered, so the next
// call searches again. The other methods call this first, since it also points the channels back
// at the codec.
int CxAudioHidDev20805::ProbeSecondaryCodec() {
  if (secondary_) {
    // The channels may have been pointed at another device since.
    for (const I2cChannel& c : channels_)
      if (!c.configured || c.address != secondaryAddress_ || c.width != 2)
        return selectCodecAt(secondaryAddress_) == rc::Ok ? 1 : 0;
    return 1;
  }
  if (!bridge_) return 0;
  for (uint8_t address : kSecondaryAddresses) {
    trace::value(trace::Info, "CxAudioHidDev20805::AutoConfigure(I2C-address)", address);
    if (selectCodecAt(address) != rc::Ok) continue;
    int inRange = 0;
    for (const IdRange& id : kSecondaryIds) {
      uint8_t v = 0;
      // A register that can't be read just doesn't count, which is enough to rule the address out
      // below.
      if (bridgeTransfer(0, id.reg, v) != rc::Ok) continue;
      // The identification register and what it holds.
      trace::change(trace::Info, "CxAudioHidDev20805::AutoConfigure(I2C-register)", id.reg, v);
      if (v >= id.low && v <= id.high) ++inRange;
    }
    // All four registers must fit; three matches move on to the next address.
    if (inRange != static_cast<int>(std::size(kSecondaryIds))) continue;
    trace::value(trace::Info, "CxAudioHidDev20805::AutoConfigure(I2C-address-final)", address);
    secondaryAddress_ = address;
    // The codec object gets a copy of this device's record with its chip type changed, so record_
    // itself stays that of the command chip.
    CxHidInterface record = record_;
    record.chipType = 1;
    secondary_.reset(createTunnelledCodec(std::move(record), this));
    return 1;
  }
  return 0;
}

// Bit 0 of `mode` writes and bit 1 reads back and compares, so 1 only writes, 2 only verifies and
// 3 does both chunk by chunk. The status is filled only once the chunk loop has been reached;
// earlier failures return with it untouched.
int CxAudioHidDev20805::RegisterMemoryPatch(uint32_t mode, const std::string& path, TransferStatus* status) {
  if (ProbeSecondaryCodec() != 1) return rc::NotFound;
  if (!(mode & 3)) return rc::InvalidArgument;
  if (path.empty()) return rc::BadRecord;
  // The file is read and checked whole before the codec is touched.
  std::string text;
  if (int r = readFileWithin(path, kMaxPatchFileBytes, rc::DoesNotFit, text)) {
    trace::emit(trace::S37 | trace::Warning, r == rc::FileOpen ? "HandleS37Records::fopen" : "HandleS37Records::fgets");
    if (r == rc::DoesNotFit) lastError_ = "the patch file is larger than any chip";
    return r;
  }
  S37File file;
  if (int r = parseS37(text, file, lastError_, false)) {
    traceS37Fault("HandleS37Records", file);
    return r;
  }
  std::vector<S37Chunk> chunks;
  if (int r = s37Chunks(file, chunks, lastError_)) return r;
  // Comes after the file has been parsed and cut into chunks, so a bad file returns before this
  // step, and before the first memory access.
  if (int r = EepromPrepareForPatch()) return r;

  // The codec reports its pieces to this device's progress callback.
  CxAudioHidDevice& codec = *secondary_;
  codec.SetProgressCallback(user_, progress_);
  // Takes the callback off the codec on every way out, as the codec object outlives this call and
  // would otherwise keep reporting to it.
  struct Restore {
    CxAudioHidDevice& c;
    ~Restore() { c.SetProgressCallback(0, nullptr); }
  } restore{codec};

  TransferStatus st{};
  st.size = sizeof st;
  st.direction = (mode & 1) ? 1 : 0;
  int result = rc::Ok;
  std::vector<uint8_t> back;
  for (const S37Chunk& c : chunks) {
    const auto n = static_cast<uint32_t>(c.data.size());
    trace::value(trace::Info, "RegisterMemoryPatch(Memory Address)", static_cast<long>(c.start));
    trace::value(trace::Info, "Payload size(RegisterMemoryPatch)", static_cast<long>(n));
    // Grows as chunks are reached, so after an early end it covers the failing chunk but not the
    // ones behind it, while `done` counts completed chunks only.
    st.requested += n;
    if (mode & 1) {
      // TunnelAccess takes one mutable pointer for both directions, hence the cast on the chunk's
      // data.
      result = codec.TunnelAccess(1, 0, c.start, n, const_cast<uint8_t*>(c.data.data()), n);
      if (result) break;
    }
    if (mode & 2) {
      back.assign(n, 0);
      result = codec.TunnelAccess(0, 0, c.start, n, back.data(), n);
      if (result) break;
      // Every chunk counts: a difference in any of them fails the pass.
      for (uint32_t i = 0; i < n; ++i) {
        if (back[i] == c.data[i]) continue;
        // Only the first 60 differences are listed but all are counted: 75 wrong bytes give 60
        // entries and an errorCount of 75. Readers of the entries must therefore stop at 60 as
        // well.
        if (st.errorCount < 60) st.entries[st.errorCount] = {1, c.start + i, c.data[i], back[i], {0, 0}};
        ++st.errorCount;
      }
      st.verified = 1;
    }
    st.done += n;
  }
  st.mismatchCount = st.errorCount;
  // A stop asked for by the callback is no codec failure and leaves lastError_ alone.
  if (result != rc::Ok && result != rc::Stopped) lastError_ = "secondary codec: " + codec.lastError();
  if (result == rc::Ok && st.errorCount) {
    lastError_ = std::to_string(st.errorCount) + " bytes of the secondary codec differ from the file";
    result = rc::Differences;
  }
  // Nothing to compare is no proof of a verified codec.
  if (result == rc::Ok && chunks.empty() && !(mode & 1)) result = rc::Differences;
  // Copies no more than the caller's `size` says its structure holds; a size of 0 is taken as the
  // full structure.
  if (status) std::memcpy(status, &st, std::min<size_t>(status->size ? status->size : sizeof st, sizeof st));
  return result;
}

// ---------------------------------------------------------------- what the codec tells of itself

int CxAudioHidDev20805::DeviceGetFirmwareVersionString(std::string& out) {
  FirmwareVersion v;
  if (int r = GetFirmwareVersion(v)) return r;
  if (ProbeSecondaryCodec() == 1) {
    // The codec's own firmware numbers lead.
    uint8_t major = 0, minor = 0;
    if (int r = RegRead(0x1002, major)) return r;
    if (int r = RegRead(0x1001, minor)) return r;
    v.v[0] = major;
    v.v[1] = minor;
  }
  char t[48];
  std::snprintf(t, sizeof t, "%02X.%02X.%02X.%02X", v.v[0], v.v[1], v.v[2], v.v[3]);
  out = t;
  return rc::Ok;
}

int CxAudioHidDev20805::DeviceGetFirmwareVersionText(std::string& out) {
  out.clear();
  FirmwareVersion v;
  if (int r = GetFirmwareVersion(v)) return r;
  out = std::to_string(std::min<uint32_t>(v.v[0], 2)) + ".0.0.0";
  return rc::Ok;
}

// Without a codec the zero version is a success, not an error.
int CxAudioHidDev20805::DeviceGetPatchVersionString(std::string& out) {
  if (ProbeSecondaryCodec() == 1) return SecondaryPatchVersionString(out);
  out = "00-00-00";
  return rc::Ok;
}

int CxAudioHidDev20805::GetProductString(std::u16string& out) {
  if (ProbeSecondaryCodec() == 1) return SecondaryProductString(out);
  return CxAudioHidDevice::GetProductString(out);
}

// Reads three registers from 0x1584 on and prints them in hex: 1, 0x2A and 0 give "01-2A-00".
// `out` is emptied first, so it is empty after a failure.
int CxAudioHidDev20805::SecondaryPatchVersionString(std::string& out) {
  out.clear();
  if (ProbeSecondaryCodec() != 1) return rc::NotFound;
  uint8_t p[3] = {};
  if (int r = RegReadBlock(0x1584, 3, p)) return r;
  char t[16];
  std::snprintf(t, sizeof t, "%02X-%02X-%02X", p[0], p[1], p[2]);
  out = t;
  return rc::Ok;
}

namespace {

// An 8-bit text of at most `limit` bytes at `address` of a codec store.
int readCodecText(CxAudioHidDevice& codec, uint32_t kind, uint32_t address, std::string& out) {
  constexpr uint32_t kLimit = 100;
  std::array<uint8_t, kLimit> t{};
  if (int r = codec.TunnelAccess(0, kind, address, kLimit, t.data(), kLimit)) return r;
  const auto end = std::find(t.begin(), t.end(), uint8_t{0});
  out.assign(t.begin(), end);
  return rc::Ok;
}

int readCodecWord(CxAudioHidDevice& codec, uint32_t address, uint32_t& out) {
  uint8_t w[2] = {};
  if (int r = codec.TunnelAccess(0, 0, address, 2, w, 2)) return r;
  // Low byte first: 0x34 followed by 0x12 gives 0x1234.
  out = uint32_t{w[0]} | uint32_t{w[1]} << 8;
  return rc::Ok;
}

}  // namespace

// Takes two steps: the word at 46 gives the address, then the text is read there from store kind
// 1, not the kind 0 that held the word.
int CxAudioHidDev20805::SecondaryProductString(std::u16string& out) {
  out.clear();
  if (ProbeSecondaryCodec() != 1) return rc::NotFound;
  // The codec's start-up data (its EEPROM) keeps the text's memory address at 46.
  uint32_t address = 0;
  if (int r = readCodecWord(*secondary_, 46, address)) return r;
  std::string text;
  if (int r = readCodecText(*secondary_, 1, address, text)) return r;
  // The text ends in a revision after its last blank.
  if (const size_t blank = text.find_last_of(' '); blank != std::string::npos) text.resize(blank);
  out.assign(text.begin(), text.end());
  return rc::Ok;
}

// Follows the word at 32 in the same way, but reads the name from store kind 0 and appends ".ptc"
// to whatever it finds.
int CxAudioHidDev20805::SecondaryFirmwareName(std::string& out) {
  out.clear();
  if (ProbeSecondaryCodec() != 1) return rc::NotFound;
  uint32_t address = 0;
  if (int r = readCodecWord(*secondary_, 32, address)) return r;
  std::string name;
  if (int r = readCodecText(*secondary_, 0, address, name)) return r;
  out = name + ".ptc";
  return rc::Ok;
}

// The selector matters only without a codec; with one, its firmware name is the answer for every
// selector.
int CxAudioHidDev20805::DeviceGetFirmwareNameEx(uint32_t selector, std::string& out) {
  if (ProbeSecondaryCodec() == 1) return SecondaryFirmwareName(out);
  return CxAudioHidDevice::DeviceGetFirmwareNameEx(selector, out);
}

}  // namespace cxhid
