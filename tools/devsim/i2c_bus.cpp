/*
 * Carries register transfers from a codec chip's report to a simulated device and, for reads, back
 * as an answer. onI2cReport takes the report apart and hands it to I2cBus, which walks consecutive
 * registers of the device at that address, one byte at a time. I2cCodec passes most registers to
 * its chip's memory but keeps 0x2FC to 0x400 in window_, where setting the start bit makes run
 * move a whole piece at once. Address, length and outgoing data must therefore be in place before
 * the control register is written.
 */
#include "tools/devsim/i2c_bus.h"

#include <algorithm>

namespace kwsim {

namespace {

constexpr uint32_t kWindowFirst = 0x2FC, kLengthReg = 0x2FF, kDataReg = 0x300, kControlReg = 0x400;
constexpr uint8_t kStart = 0x80, kWrite = 0x01, kEeprom = 0x02, kThird = 0x04, kGoOn = 0x08;

CodecChipSpec secondarySpec() {
  CodecChipSpec s = *codecModelSpec("codec-2070x");
  s.firmwareVersion[0] = 2;  // 0x1001
  s.firmwareVersion[1] = 5;  // 0x1002
  s.variant = 4;
  return s;
}

}  // namespace

I2cCodec::I2cCodec() : chip_(secondarySpec()), third_(64 * 1024, 0) {
  auto& mem = chip_.memory();
  auto& eeprom = chip_.eeprom();
  mem[0x1000] = 3;
  // Patch version in 0x1584-0x1586.
  mem[0x1584] = 0x04;
  mem[0x1585] = 0x10;
  mem[0x1586] = 0x22;
  // Start-up data: the firmware name's EEPROM address at 32, the product
  // text's memory address at 46.
  auto text = [](std::vector<uint8_t>& store, uint32_t at, const char* s) {
    for (; *s; ++s) store[at++] = static_cast<uint8_t>(*s);
    store[at] = 0;
  };
  // Both addresses are stored low byte first: 00 02 points to 0x200 and 00 70 to 0x7000, where the
  // texts are put.
  eeprom[32] = 0x00;
  eeprom[33] = 0x02;
  text(eeprom, 0x200, "CX20707_BRIDGED");
  eeprom[46] = 0x00;
  eeprom[47] = 0x70;
  text(mem, 0x7000, "Conexant Bridged Codec 1.0");
}

bool I2cCodec::readRegister(uint32_t reg, uint8_t& value) {
  reg &= 0xFFFF;
  if (reg < kWindowFirst || reg > kControlReg) {
    value = chip_.memory()[reg % chip_.memory().size()];
    return true;
  }
  value = window_[reg - kWindowFirst];
  if (reg == kControlReg) {
    // The stored control byte keeps its start bit, so the busy state is worked out on reading.
    // After busyFor(2), the first two reads following a start show bit 7 set and the third shows
    // it clear.
    value = static_cast<uint8_t>(value & ~kStart);
    if (stuck_) {
      value |= kStart;
    } else if (busyLeft_ > 0) {
      --busyLeft_;
      value |= kStart;
    }
  }
  return true;
}

bool I2cCodec::writeRegister(uint32_t reg, uint8_t value) {
  reg &= 0xFFFF;
  if (reg < kWindowFirst || reg > kControlReg) {
    chip_.memory()[reg % chip_.memory().size()] = value;
    return true;
  }
  window_[reg - kWindowFirst] = value;
  if (reg < kLengthReg) ++addressWrites_;
  if (reg == kControlReg && (value & kStart)) run(value);
  return true;
}

void I2cCodec::run(uint8_t control) {
  // A length register of 0x0F means 16 bytes; 0xFF means 256, which exactly fills the data area.
  const uint32_t length = uint32_t{window_[kLengthReg - kWindowFirst]} + 1;
  const uint32_t address = (control & kGoOn) ? next_
                                             : uint32_t{window_[0]} | uint32_t{window_[1]} << 8 |
                                                   uint32_t{window_[2]} << 16;
  pieces_.push_back({control, address, length});
  // A stuck codec has recorded the piece by now, but moves no data and leaves next_ unchanged.
  if (stuck_) return;
  busyLeft_ = busyReads_;
  std::vector<uint8_t>& store = (control & kEeprom) ? chip_.eeprom() : (control & kThird) ? third_ : chip_.memory();
  uint8_t* data = window_ + (kDataReg - kWindowFirst);
  for (uint32_t i = 0; i < length; ++i) {
    // Addresses wrap at the store's size: 0x10005 in the 64 KiB third store reaches byte 5.
    uint8_t& cell = store[(address + i) % store.size()];
    if (control & kWrite)
      cell = data[i];
    else
      data[i] = cell;
  }
  next_ = address + length;
}

I2cDevice* I2cBus::at(uint8_t address) const {
  auto d = devices_.find(address);
  return d == devices_.end() ? nullptr : d->second.get();
}

bool I2cBus::read(uint8_t address, uint32_t reg, uint8_t* out, size_t n) {
  // Transfers that nobody acknowledges count too.
  ++transfers_;
  I2cDevice* d = at(address);
  if (!d) return false;
  for (size_t i = 0; i < n; ++i)
    if (!d->readRegister(reg + static_cast<uint32_t>(i), out[i])) return false;
  return true;
}

bool I2cBus::write(uint8_t address, uint32_t reg, const uint8_t* data, size_t n) {
  ++transfers_;
  I2cDevice* d = at(address);
  if (!d) return false;
  for (size_t i = 0; i < n; ++i)
    if (!d->writeRegister(reg + static_cast<uint32_t>(i), data[i])) return false;
  return true;
}

// The I2C master of the CX2070x family: [6, length | header flags, address x 2
// + read, register high, register low, data...]; a read is answered with
// [7, data...]; a device that does not acknowledge gets no answer.
std::vector<std::vector<uint8_t>> CodecChip::onI2cReport(const std::vector<uint8_t>& r) {
  if (r.size() < 5) return {};
  const size_t length = r[1] & 0x3F;
  // Kept before the length check, so a report refused for its length still updates the flags.
  lastI2cFlags_ = static_cast<uint8_t>(r[1] & 0xC0);
  const uint8_t address = static_cast<uint8_t>(r[2] >> 1);
  const uint32_t reg = uint32_t{r[3]} << 8 | r[4];
  if (length == 0 || length > 32) return {};
  if (!(r[2] & 1)) {
    if (5 + length > r.size()) return {};
    i2c_->write(address, reg, r.data() + 5, length);
    return {};
  }
  std::vector<uint8_t> in(spec_.inputLength, 0);
  in[0] = 7;
  if (1 + length > in.size() || !i2c_->read(address, reg, in.data() + 1, length)) return {};
  return answer(std::move(in));
}

}  // namespace kwsim
