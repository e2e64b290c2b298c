/*
 * Computes the two checksums over data fed in one or more pieces, as the register carries over
 * between update calls, and writes the register out low byte first.
 */
#include "fwupdater/pellith/crc.h"

#include <array>

#include "platform/win32_error.h"

namespace err = kwplat::err;

namespace {

constexpr std::array<uint32_t, 256> makeMpeg2Table() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t r = i << 24;
    // Runs byte i through eight shifts from the top bit down. For i = 1, seven shifts reach
    // 0x80000000 and the eighth leaves 0x04C11DB7.
    for (int b = 0; b < 8; ++b) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
    t[i] = r;
  }
  return t;
}
constexpr std::array<uint32_t, 256> kMpeg2Table = makeMpeg2Table();

uint32_t writeLittleEndian(uint32_t value, uint32_t width, uint8_t* out, uint32_t length) {
  if (!out) return err::InvalidParameter;
  if (length < width) return err::NotEnoughMemory;
  // 0x1234 with width 2 is stored as 34 12; bytes past width stay untouched.
  for (uint32_t i = 0; i < width; ++i) out[i] = uint8_t(value >> (8 * i));
  return err::Success;
}

}  // namespace

void Crc16x::update(const uint8_t* data, uint32_t length) {
  if (!data || length == 0 || finished_) return;
  for (uint32_t i = 0; i < length; ++i) {
    reg_ ^= data[i];
    for (int b = 0; b < 8; ++b) reg_ = (reg_ & 1) ? uint16_t((reg_ >> 1) ^ 0xA001) : uint16_t(reg_ >> 1);
  }
}

uint32_t Crc16x::digest(uint8_t* out, uint32_t length) const { return writeLittleEndian(reg_, 2, out, length); }

void Crc32x::update(const uint8_t* data, uint32_t length) {
  if (!data || length == 0 || finished_) return;
  // The register's top byte, mixed with the data byte, picks the entry that replaces eight single
  // shifts.
  for (uint32_t i = 0; i < length; ++i) reg_ = (reg_ << 8) ^ kMpeg2Table[((reg_ >> 24) ^ data[i]) & 0xFF];
}

uint32_t Crc32x::digest(uint8_t* out, uint32_t length) const { return writeLittleEndian(reg_, 4, out, length); }
