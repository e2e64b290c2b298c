// The I2C side of the simulated codec chips: a bus with devices at 7-bit
// addresses, reached by a CX2070x-family chip's I2C master (report 6 out,
// report 7 back) and by a command chip's bridge. Devices are a plain register
// file, or a CX2070x codec whose registers are its memory apart from a tunnel
// window through which the host moves pieces of its EEPROM, memory or third
// store:
//   0x2FC-0x2FE start address (bits 0-7, 8-15, 16-23), 0x2FF piece length - 1,
//   0x300-0x3FF the piece, 0x400 control: writing it with bit 7 set starts a
//   piece (bit 0 write, bit 1 EEPROM, bit 2 third store, bit 3 go on after the
//   last piece instead of the start address); bit 7 reads set until it is done.
// A device that is not there does not acknowledge: the transfer fails.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "tools/devsim/codec_chip.h"

namespace kwsim {

class I2cDevice {
 public:
  virtual ~I2cDevice() = default;
  // One register byte; false when the device does not acknowledge.
  virtual bool readRegister(uint32_t reg, uint8_t& value) = 0;
  virtual bool writeRegister(uint32_t reg, uint8_t value) = 0;
};

// 64 Ki registers of one byte, all 0 at power-on.
class I2cRegisterFile : public I2cDevice {
 public:
  I2cRegisterFile() : regs_(0x10000, 0) {}
  bool readRegister(uint32_t reg, uint8_t& value) override {
    value = regs_[reg & 0xFFFF];
    return true;
  }
  bool writeRegister(uint32_t reg, uint8_t value) override {
    regs_[reg & 0xFFFF] = value;
    return true;
  }
  std::vector<uint8_t>& registers() { return regs_; }

 private:
  std::vector<uint8_t> regs_;
};

// A CX2070x codec on the bus (a command chip's secondary codec).
class I2cCodec : public I2cDevice {
 public:
  // Identification registers as such a codec answers them: 0x1000 3, the
  // firmware bytes 0x1001/0x1002 2 and 5, variant 0x1005 4; patch version
  // 04-10-22; firmware name "CX20707_BRIDGED" and product text "Conexant
  // Bridged Codec 1.0".
  I2cCodec();
  bool readRegister(uint32_t reg, uint8_t& value) override;
  bool writeRegister(uint32_t reg, uint8_t value) override;

  CodecChip& chip() { return chip_; }
  std::vector<uint8_t>& third() { return third_; }
  // Control bit 7 reads set for n reads after a piece starts (0: done at
  // once); stuck: it never clears and the piece never happens.
  void busyFor(uint32_t n) { busyReads_ = n; }
  void stayBusy(bool on) { stuck_ = on; }

  // What the host started, piece by piece: control byte, address, length.
  struct Piece {
    uint8_t control;
    uint32_t address;
    uint32_t length;
  };
  const std::vector<Piece>& pieces() const { return pieces_; }
  // Register writes into the start address (0x2FC-0x2FE).
  uint64_t addressWrites() const { return addressWrites_; }

 private:
  void run(uint8_t control);

  CodecChip chip_;
  std::vector<uint8_t> third_;
  uint8_t window_[0x105] = {};  // 0x2FC-0x400
  uint32_t next_ = 0;           // address after the last piece
  uint32_t busyReads_ = 0, busyLeft_ = 0;
  bool stuck_ = false;
  std::vector<Piece> pieces_;
  uint64_t addressWrites_ = 0;
};

class I2cBus {
 public:
  void attach(uint8_t address, std::shared_ptr<I2cDevice> device) { devices_[address] = std::move(device); }
  I2cDevice* at(uint8_t address) const;
  // n bytes from consecutive registers; false when nothing answers at the
  // address.
  bool read(uint8_t address, uint32_t reg, uint8_t* out, size_t n);
  bool write(uint8_t address, uint32_t reg, const uint8_t* data, size_t n);
  uint64_t transfers() const { return transfers_; }

 private:
  std::map<uint8_t, std::shared_ptr<I2cDevice>> devices_;
  uint64_t transfers_ = 0;
};

}  // namespace kwsim
