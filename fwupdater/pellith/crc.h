// The two CRCs of the firmware parts behind one small hash interface. Objects
// live on the caller's stack.
#pragma once

#include <cstdint>
#include <string>

class IHashAlg {
 public:
  virtual std::u16string name() const = 0;
  virtual uint32_t digestSize() const = 0;
  // Ignored for null data, a zero length, or once finished.
  virtual void update(const uint8_t* data, uint32_t length) = 0;
  void updateByte(uint8_t value) { update(&value, 1); }
  void finish() { finished_ = true; }
  virtual void reset() = 0;
  // The register, little-endian: 0, 87 for a null buffer, 8 when it is short.
  [[nodiscard]] virtual uint32_t digest(uint8_t* out, uint32_t length) const = 0;

 protected:
  ~IHashAlg() = default;
  bool finished_ = false;
};

// CRC-16/ARC: reflected 0x8005 (0xA001), initial 0, no final XOR.
class Crc16x final : public IHashAlg {
 public:
  Crc16x() { reset(); }
  std::u16string name() const override { return u"CRC-X-16"; }
  uint32_t digestSize() const override { return 2; }
  void update(const uint8_t* data, uint32_t length) override;
  void reset() override {
    finished_ = false;
    reg_ = 0;
  }
  [[nodiscard]] uint32_t digest(uint8_t* out, uint32_t length) const override;
  uint16_t value() const { return reg_; }

 private:
  uint16_t reg_ = 0;
};

// CRC-32/MPEG-2: 0x04C11DB7 most significant bit first, initial 0xFFFFFFFF,
// no reflection, no final XOR.
class Crc32x final : public IHashAlg {
 public:
  Crc32x() { reset(); }
  std::u16string name() const override { return u"CRC-X-32"; }
  uint32_t digestSize() const override { return 4; }
  void update(const uint8_t* data, uint32_t length) override;
  void reset() override {
    finished_ = false;
    reg_ = 0xFFFFFFFFu;
  }
  [[nodiscard]] uint32_t digest(uint8_t* out, uint32_t length) const override;
  uint32_t value() const { return reg_; }

 private:
  uint32_t reg_ = 0xFFFFFFFFu;
};
