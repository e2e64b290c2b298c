// I2C of the codec chips and the register tunnel into a secondary codec.
//
// The CX2070x family has an I2C master of its own: output report 6 carries
// [6, length | 0x80 (first header flag) | 0x40 (second), address x 2 + read,
// register bits 8-15, register bits 0-7, data...], and a read is answered in
// input report 7 with the data after the id. The command chip instead has an
// I2C bridge driven by commands, whose two channels (reads, writes) each keep
// the device address and register width they were configured with; its
// register interface (ICxDevRegIO) is that bridge at bridge address 0.
//
// A codec behind the bridge is reached through a tunnel of its registers:
// 0x2FC-0x2FE the start address (bits 0-7, 8-15, 16-23), 0x2FF the piece
// length - 1, 0x300 on the piece's bytes, 0x400 the control byte, whose bit 7
// stays set while the codec works.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "fwupdater/codecchip/cx_formats.h"

namespace cxhid {

inline constexpr uint8_t kI2cOutReport = 6;
inline constexpr uint8_t kI2cInReport = 7;
inline constexpr uint32_t kI2cMaxBytes = 32;

// The output report of one I2C exchange of `length` bytes (62 bytes; the chip
// takes its output report length of them). `data` is empty for a read.
std::array<uint8_t, kReportBuffer> buildI2cReport(bool read, bool flag1, bool flag2, uint8_t address,
                                                  uint16_t reg, uint8_t length, std::span<const uint8_t> data);

namespace tunnel {
inline constexpr uint32_t kAddress = 0x2FC;  // three bytes, low first
inline constexpr uint32_t kLength = 0x2FF;   // piece length - 1
inline constexpr uint32_t kData = 0x300;
inline constexpr uint32_t kControl = 0x400;
inline constexpr uint32_t kPiece = 256;
inline constexpr uint8_t kBusy = 0x80;  // set by the host to start, clear when done
inline constexpr uint8_t kWrite = 0x01;
inline constexpr uint8_t kEeprom = 0x02;    // kind 0
inline constexpr uint8_t kThird = 0x04;     // kind 3
inline constexpr uint8_t kContinue = 0x08;  // kind 3 after the first piece: no new address
inline constexpr uint32_t kBusyPolls = 100;
// The control byte of a piece.
uint8_t control(uint32_t direction, uint32_t kind, bool first);
}  // namespace tunnel

// The command chip's register interface (its I2C bridge at bridge address 0).
// Each call reports a one-byte status block to the chip's transfer callback; a
// non-zero answer gives rc::Stopped. The block forms stop at the first failure.
class ICxDevRegIO {
 public:
  virtual ~ICxDevRegIO() = default;
  [[nodiscard]] virtual int RegRead(uint32_t reg, uint8_t& value) = 0;
  [[nodiscard]] virtual int RegWrite(uint32_t reg, uint8_t value) = 0;
  [[nodiscard]] virtual int RegReadBlock(uint32_t first, uint32_t count, uint8_t* bytes) = 0;
  [[nodiscard]] virtual int RegWriteBlock(uint32_t first, uint32_t count, const uint8_t* bytes) = 0;
};

}  // namespace cxhid
