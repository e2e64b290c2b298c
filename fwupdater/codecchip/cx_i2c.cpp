/*
 * Reaches devices behind the codec chip in two ways: I2C transfers wrapped in HID reports, and a
 * tunnel to a secondary codec driven through chip registers. I2CWrite and I2CRead check the chip
 * type and lengths, take the transfer mutex and send what buildI2cReport lays out, using the
 * header flags last stored by SetI2CHeaderFlags. TunnelAccess splits a transfer into pieces and,
 * for each one, sets up the registers, starts it through the control register and waits for the
 * busy bit to clear.
 */
#include "fwupdater/codecchip/cx_i2c.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>

#include "fwupdater/codecchip/cx_device.h"

namespace cxhid {

// For a read, `length` still tells how many bytes are wanted, but no data is copied. Only its low
// six bits fit beside the two flags.
std::array<uint8_t, kReportBuffer> buildI2cReport(bool read, bool flag1, bool flag2, uint8_t address,
                                                  uint16_t reg, uint8_t length, std::span<const uint8_t> data) {
  std::array<uint8_t, kReportBuffer> r{};
  r[0] = kI2cOutReport;
  r[1] = static_cast<uint8_t>((length & 0x3F) | (flag1 ? 0x80 : 0) | (flag2 ? 0x40 : 0));
  const size_t n = read ? 0 : std::min<size_t>(data.size(), kReportBuffer - 5);
  // The 7-bit address moves up one bit to make room for the read bit: 0x1A becomes 0x34 for a
  // write and 0x35 for a read.
  r[2] = static_cast<uint8_t>(address << 1 | (read ? 1 : 0));
  r[3] = static_cast<uint8_t>(reg >> 8);
  r[4] = static_cast<uint8_t>(reg);
  std::copy_n(data.begin(), n, r.begin() + 5);
  return r;
}

namespace tunnel {
// The busy bit is set in every control value, since writing it starts the piece and its clearing
// marks the end. Kind 1 adds no bit of its own.
uint8_t control(uint32_t direction, uint32_t kind, bool first) {
  uint8_t c = kBusy;
  if (direction == 1) c |= kWrite;
  if (kind == 0) c |= kEeprom;
  if (kind == 3) c |= kThird;
  if (kind == 3 && !first) c |= kContinue;
  return c;
}
}  // namespace tunnel

namespace {

// The chips with the I2C report pair: the CX2070x class and its descendants.
bool hasI2cReports(int chipType) {
  // These are the families whose rows in kChipTypes use protocol 1; types 0, 3 and 8 are left out.
  return chipType == 1 || chipType == 2 || chipType == 4 || chipType == 5 || chipType == 6 || chipType == 7;
}

}  // namespace

int CxAudioHidDevice::SetI2CHeaderFlags(bool first, bool second) {
  if (!hasI2cReports(chipType_)) return rc::NotSupported;
  i2cFlag1_ = first;
  i2cFlag2_ = second;
  return rc::Ok;
}

int CxAudioHidDevice::I2CWrite(uint8_t address, uint32_t reg, const uint8_t* buffer, uint32_t length) {
  if (!hasI2cReports(chipType_) || !link_) return rc::NotSupported;
  if (!buffer) return rc::NullBuffer;
  if (length < 1 || length > kI2cMaxBytes) return rc::ZeroBuffer;
  // Five bytes go to the header, so an output length of 37 leaves room for 32 data bytes.
  const size_t outLen = std::min<size_t>(record_.outputLength, kReportBuffer);
  // A report shorter than the data would cut bytes off the write.
  if (outLen < 5 + length) return rc::ZeroBuffer;
  if (!lockWithin(transferMutex_, settings_.mutexWait)) return rc::SystemCall;
  // The mutex is already held here; adopting it releases it on every return path.
  std::unique_lock lock(transferMutex_, std::adopt_lock);
  const auto report = buildI2cReport(false, i2cFlag1_, i2cFlag2_, address, static_cast<uint16_t>(reg),
                                     static_cast<uint8_t>(length), std::span<const uint8_t>(buffer, length));
  return WriteReport(std::span<const uint8_t>(report.data(), outLen));
}

int CxAudioHidDevice::I2CRead(uint8_t address, uint32_t reg, uint8_t* buffer, uint32_t length) {
  if (!hasI2cReports(chipType_) || !link_) return rc::NotSupported;
  if (!buffer) return rc::NullBuffer;
  if (length < 1 || length > kI2cMaxBytes) return rc::ZeroBuffer;
  const size_t outLen = std::min<size_t>(record_.outputLength, kReportBuffer);
  if (outLen < 5) return rc::ZeroBuffer;
  if (!lockWithin(transferMutex_, settings_.mutexWait)) return rc::SystemCall;
  std::unique_lock lock(transferMutex_, std::adopt_lock);
  const auto report = buildI2cReport(true, i2cFlag1_, i2cFlag2_, address, static_cast<uint16_t>(reg),
                                     static_cast<uint8_t>(length), {});
  // Flushing comes before the request, because afterwards it could discard the answer itself.
  link_->flush();
  if (int r = WriteReport(std::span<const uint8_t>(report.data(), outLen))) return r;
  // The answers carry the data after their id. Reading stops once the length
  // is filled: waiting for a report that will not come would end every read
  // with a time-out.
  uint32_t filled = 0;
  int result = rc::NoInputReport;
  for (uint32_t reads = 0; filled < length && reads <= settings_.unexpectedReports; ++reads) {
    std::array<uint8_t, kReportBuffer> in{};
    size_t got = 0;
    const int r = ReadMainInputReport(kI2cInReport, in, got);
    if (r != rc::Ok) {
      // Only a failure of the first read is returned. A later one ends the loop with rc::Ok, and
      // the buffer keeps the bytes received so far.
      if (reads == 0) result = r;
      break;
    }
    result = rc::Ok;
    // The id byte is not counted, and the last report is cut to what is still wanted: for 20 bytes
    // in reports of 17, the first gives 16 and the second 4.
    const uint32_t take = std::min<uint32_t>(got > 1 ? static_cast<uint32_t>(got - 1) : 0, length - filled);
    std::copy_n(in.begin() + 1, take, buffer + filled);
    filled += take;
  }
  return result;
}

int CxAudioHidDevice::TunnelAccess(uint32_t direction, uint32_t kind, uint32_t address, uint32_t length,
                                   uint8_t* buffer, uint32_t bufferLength) {
  if (!regs_) return rc::NotImplemented;
  if (direction > 1) return rc::InvalidArgument;
  if (kind != 0 && kind != 1 && kind != 3) return rc::RegionNumber;
  if (length == 0) return rc::AddressRange;
  if (!buffer) return rc::NullBuffer;
  if (bufferLength == 0) return rc::ZeroBuffer;
  // A read never runs past the caller's buffer; a write takes its bytes from
  // the buffer over and over, as a memory write does.
  if (direction == 0) length = std::min(length, bufferLength);
  std::array<uint8_t, tunnel::kPiece> piece{};
  for (uint32_t done = 0; done < length;) {
    const uint32_t n = std::min(tunnel::kPiece, length - done);
    const bool first = done == 0;
    const uint32_t at = address + done;
    // The address goes out in three registers, lowest byte first: 0x012345 as 0x45, 0x23, 0x01.
    // Kind 3 sends it for the first piece only; later pieces carry the continue bit instead.
    if (kind != 3 || first)
      for (uint32_t i = 0; i < 3; ++i)
        if (int r = regs_->RegWrite(tunnel::kAddress + i, static_cast<uint8_t>(at >> (8 * i)))) return r;
    // The register holds the count minus one, so a single byte is written as 0.
    if (int r = regs_->RegWrite(tunnel::kLength, static_cast<uint8_t>(n - 1))) return r;
    if (direction == 1) {
      // With a 4-byte buffer and a length of 6, the bytes sent are 0, 1, 2, 3, 0, 1.
      for (uint32_t i = 0; i < n; ++i) piece[i] = buffer[(done + i) % bufferLength];
      if (int r = regs_->RegWriteBlock(tunnel::kData, n, piece.data())) return r;
    }
    // Address, length and write data must be in place before this write starts the piece.
    if (int r = regs_->RegWrite(tunnel::kControl, tunnel::control(direction, kind, first))) return r;
    bool idle = false;
    for (uint32_t poll = 0; poll < tunnel::kBusyPolls && !idle; ++poll) {
      // The first poll runs at once; only the later ones wait a millisecond.
      if (poll) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      uint8_t c = 0;
      if (int r = regs_->RegRead(tunnel::kControl, c)) return r;
      idle = !(c & tunnel::kBusy);
    }
    if (!idle) {
      lastError_ = "the secondary codec stayed busy at address " + std::to_string(at);
      return rc::TunnelBusy;
    }
    if (direction == 0)
      if (int r = regs_->RegReadBlock(tunnel::kData, n, buffer + done)) return r;
    done += n;
    // The callback receives the size of this piece, not a running total. A stop request after the
    // last piece still returns rc::Stopped, although all bytes were moved.
    if (progress_ && progress_(user_, n, nullptr)) return rc::Stopped;
  }
  return rc::Ok;
}

// Refused for every chip type; the arguments are ignored and the status block is left untouched.
int CxAudioHidDevice::RegisterMemoryPatch(uint32_t, const std::string&, TransferStatus*) {
  return rc::NotSupported;
}

}  // namespace cxhid
