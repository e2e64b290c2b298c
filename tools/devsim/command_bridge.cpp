// The command chip's I2C bridge, from the chip side: 0x008 configures a
// channel (0 reads, 1 writes) with (channel, 0, two format values, device
// address, 0, register width 1-3, bus speed), or without words answers the
// start-up probe; 0x009 (direction, 0, 1, register word) sets up a one-byte
// transfer whose register is sent high byte first when it is 16 bits wide and
// whose written value follows the register; 0x00A (direction) runs it on the
// bus; 0x109 (0, 0, 1) hands back the byte the last read fetched.
#include "tools/devsim/command_chip.h"

namespace kwsim {

namespace {

constexpr int16_t kUnknownCommand = -1;
constexpr int16_t kNoAcknowledge = -6;
constexpr int16_t kBadArgument = -22;
constexpr int16_t kNotConfigured = -1058;

}  // namespace

int16_t CommandChip::runBridge(uint16_t id, const std::vector<uint32_t>& p, std::vector<uint32_t>& out) {
  if (!spec_.bridge) return kUnknownCommand;
  switch (id) {
    case 0x008: {
      if (p.empty()) return channels_[0].setup.empty() && channels_[1].setup.empty() ? kNotConfigured : 0;
      if (p.size() != 8 || p[0] > 1 || p[4] > 0x7F || p[6] < 1 || p[6] > 3) return kBadArgument;
      Channel& c = channels_[p[0]];
      c.setup = p;
      c.address = static_cast<uint8_t>(p[4]);
      c.width = p[6];
      return 0;
    }
    case 0x009: {
      if (p.size() != 4 || p[0] > 1 || p[2] != 1) return kBadArgument;
      const Channel& c = channels_[p[0]];
      if (c.setup.empty()) return kNotConfigured;
      const uint32_t w = p[3];
      uint32_t reg = w & ((1u << (8 * c.width)) - 1);
      if (c.width == 2) reg = (w & 0xFF) << 8 | (w >> 8 & 0xFF);
      staged_ = true;
      stagedDirection_ = p[0];
      stagedRegister_ = reg;
      stagedValue_ = static_cast<uint8_t>(c.width < 4 ? w >> (8 * c.width) : 0);
      return 0;
    }
    case 0x00A: {
      if (p.size() != 1 || !staged_ || p[0] != stagedDirection_) return kBadArgument;
      staged_ = false;
      const Channel& c = channels_[stagedDirection_];
      if (stagedDirection_ == 1)
        return i2c_.write(c.address, stagedRegister_, &stagedValue_, 1) ? 0 : kNoAcknowledge;
      uint8_t v = 0;
      readValue_ = -1;
      if (!i2c_.read(c.address, stagedRegister_, &v, 1)) return kNoAcknowledge;
      readValue_ = v;
      return 0;
    }
    case 0x109:
      if (p.size() != 3 || readValue_ < 0) return kBadArgument;
      out.push_back(static_cast<uint32_t>(readValue_));
      readValue_ = -1;
      return 0;
    default:
      return kUnknownCommand;
  }
}

}  // namespace kwsim
