// The command chip's I2C bridge, its register interface, and the secondary
// codec behind it with the S37 patch of that codec's memory.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "fwupdater/codecchip/cx_command.h"
#include "fwupdater/codecchip/s37.h"

namespace cxhid {

namespace {

constexpr uint32_t kBusSpeed = 400000;
constexpr uint8_t kSecondaryAddresses[] = {0x14, 0x54};

// The identification registers of a CX2070x codec and the values one holds.
struct IdRange {
  uint32_t reg;
  uint8_t low, high;
};
constexpr IdRange kSecondaryIds[] = {{0x1000, 1, 5}, {0x1001, 2, 2}, {0x1002, 5, 5}, {0x1005, 1, 9}};

}  // namespace

int CxAudioHidDev20805::ConfigureI2cChannel(uint32_t channel, uint32_t format1, uint32_t format2,
                                            uint32_t address, uint32_t registerWidth, uint32_t busSpeed) {
  if (!bridge_) return rc::NotSupported;
  if (channel > 1 || registerWidth < 1 || registerWidth > 3 || address > 0x7F) return rc::BridgeArgument;
  channels_[channel].configured = false;
  if (int r = SendCommand(
          makeCommand(0x008, {channel, 0, format1, format2, address, 0, registerWidth, busSpeed})))
    return r;
  channels_[channel] = {true, address, registerWidth};
  return rc::Ok;
}

int CxAudioHidDev20805::bridgeTransfer(uint32_t direction, uint32_t reg, uint8_t& value) {
  if (!bridge_) return rc::NotSupported;
  if (direction > 1) return rc::InvalidArgument;
  const I2cChannel& ch = channels_[direction];
  if (!ch.configured) return rc::BridgeArgument;
  if (!lockWithin(transferMutex_, settings_.mutexWait)) return rc::SystemCall;
  std::unique_lock lock(transferMutex_, std::adopt_lock);
  // The register in the channel's width, a 16-bit one byte-swapped (sent high
  // byte first); a written value follows it.
  uint32_t word = reg & ((1u << (8 * ch.width)) - 1);
  if (ch.width == 2) word = (word >> 8 | word << 8) & 0xFFFF;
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

int CxAudioHidDev20805::I2CWrite(uint8_t, uint32_t reg, const uint8_t* buffer, uint32_t length) {
  if (!bridge_) return rc::NotSupported;
  if (!channels_[1].configured) return rc::BridgeArgument;
  if (!buffer) return rc::NullBuffer;
  if (length == 0) return rc::ZeroBuffer;
  for (uint32_t i = 0; i < length; ++i) {
    uint8_t v = buffer[i];
    if (int r = bridgeTransfer(1, reg + i, v)) return r;
  }
  return rc::Ok;
}

int CxAudioHidDev20805::I2CRead(uint8_t, uint32_t reg, uint8_t* buffer, uint32_t length) {
  if (!bridge_) return rc::NotSupported;
  if (!channels_[0].configured) return rc::BridgeArgument;
  if (!buffer) return rc::NullBuffer;
  if (length == 0) return rc::ZeroBuffer;
  for (uint32_t i = 0; i < length; ++i)
    if (int r = bridgeTransfer(0, reg + i, buffer[i])) return r;
  return rc::Ok;
}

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

int CxAudioHidDev20805::ProbeSecondaryCodec() {
  if (secondary_) return 1;
  if (!bridge_) return 0;
  for (uint8_t address : kSecondaryAddresses) {
    if (ConfigureI2cChannel(0, 2, 1, address, 2, kBusSpeed) != rc::Ok ||
        ConfigureI2cChannel(1, 3, 0, address, 2, kBusSpeed) != rc::Ok)
      continue;
    int inRange = 0;
    for (const IdRange& id : kSecondaryIds) {
      uint8_t v = 0;
      if (bridgeTransfer(0, id.reg, v) == rc::Ok && v >= id.low && v <= id.high) ++inRange;
    }
    if (inRange != static_cast<int>(std::size(kSecondaryIds))) continue;
    secondaryAddress_ = address;
    CxHidInterface record = record_;
    record.chipType = 1;
    secondary_.reset(createTunnelledCodec(std::move(record), this));
    return 1;
  }
  return 0;
}

int CxAudioHidDev20805::RegisterMemoryPatch(uint32_t mode, const std::string& path, TransferStatus* status) {
  if (ProbeSecondaryCodec() != 1) return rc::NotFound;
  if (!(mode & 3)) return rc::InvalidArgument;
  if (path.empty()) return rc::BadRecord;
  // The file is read and checked whole before the codec is touched.
  std::ifstream f(path, std::ios::binary);
  if (!f) return rc::FileOpen;
  std::ostringstream text;
  text << f.rdbuf();
  if (f.bad()) return rc::FileRead;
  S37File file;
  if (int r = parseS37(text.str(), file, lastError_, false)) return r;
  std::vector<S37Chunk> chunks;
  if (int r = s37Chunks(file, chunks, lastError_)) return r;
  if (int r = EepromPrepareForPatch()) return r;

  // The codec reports its pieces to this device's progress callback.
  CxAudioHidDevice& codec = *secondary_;
  codec.SetProgressCallback(user_, progress_);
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
    st.requested += n;
    if (mode & 1) {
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
        if (st.errorCount < 60) st.entries[st.errorCount] = {1, c.start + i, c.data[i], back[i], {0, 0}};
        ++st.errorCount;
      }
      st.verified = 1;
    }
    st.done += n;
  }
  st.mismatchCount = st.errorCount;
  if (result != rc::Ok && result != rc::Stopped) lastError_ = "secondary codec: " + codec.lastError();
  if (result == rc::Ok && st.errorCount) {
    lastError_ = std::to_string(st.errorCount) + " bytes of the secondary codec differ from the file";
    result = rc::Differences;
  }
  // Nothing to compare is no proof of a verified codec.
  if (result == rc::Ok && chunks.empty() && !(mode & 1)) result = rc::Differences;
  if (status) std::memcpy(status, &st, std::min<size_t>(status->size ? status->size : sizeof st, sizeof st));
  return result;
}

}  // namespace cxhid
