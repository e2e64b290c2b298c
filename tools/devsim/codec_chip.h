// Simulated codec chips, written from what the chip does with the reports it
// receives: it decodes the command byte, the address and the payload of a
// memory-access report, checks the checksum where its family carries one,
// reads or writes its EEPROM, memory or second store, and answers with an input
// report. Also a NOR flash with erase-before-write. Faults are chosen per chip
// instance: a power cut at the n-th write, stuck bits, dropped answers.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kwsim {

class I2cBus;

enum class CodecFamily { Cx20562, Cx2070x, Cx2077x, Cx2076x, Cx2085x, Cx2089x, Cx2198x, Cx2098x };

// What the chip presents on USB and keeps in its stores at power-on.
struct CodecChipSpec {
  CodecFamily family = CodecFamily::Cx2085x;
  std::string signature;  // indexed string 41
  std::string string50;   // indexed string 50 ("X;RESET")
  uint8_t inputLength = 33, outputLength = 37;  // report id included
  uint32_t eepromBytes = 64 * 1024;
  uint8_t revision = 5;   // memory 0x4B8
  uint8_t variant = 2;    // memory 0x1005
  uint16_t firmwareSizeCodeAddress = 0;  // where the firmware keeps the EEPROM size code (0: none)
  uint8_t firmwareVersion[4] = {0x15, 0x00, 0x02, 0x01};  // memory 0x1001.. (little-endian pairs)
};

// The chip families the simulator offers as plug-in models ("codec-2085x").
std::vector<std::string> codecModelNames();
std::optional<CodecChipSpec> codecModelSpec(const std::string& model);
// The HID report descriptor the chip's vendor interface sends.
std::vector<uint8_t> codecReportDescriptor(const CodecChipSpec& spec);

class CodecChip {
 public:
  explicit CodecChip(CodecChipSpec spec);

  // One output report (report id first, as the host wrote it); the input
  // reports the chip sends back (id first), possibly none.
  std::vector<std::vector<uint8_t>> onOutput(const std::vector<uint8_t>& report);

  const CodecChipSpec& spec() const { return spec_; }
  std::vector<uint8_t>& eeprom() { return eeprom_; }
  std::vector<uint8_t>& memory() { return memory_; }
  std::vector<uint8_t>& region5() { return region5_; }

  // An EEPROM laid out as a chip leaves the factory: magic, size code, a
  // layout header with vendor and product ids and a serial-number string.
  void formatEeprom(uint16_t vendorId, uint16_t productId, const std::string& serial);

  // Faults. The n-th EEPROM or region-5 byte write from now (1 = the next) does
  // not happen, and the chip answers nothing from then on, until powerOn().
  void cutPowerAtWrite(uint64_t n) { cutAt_ = writes_ + n; }
  void powerOn() { cutAt_ = 0; dead_ = false; }
  bool dead() const { return dead_; }
  // Bits of `mask` at EEPROM `address` always read as in `value`.
  void stickBits(uint32_t address, uint8_t mask, uint8_t value) { stuck_[address] = {mask, value}; }
  // The answer to the n-th report from now is lost.
  void dropAnswer(uint64_t n) { dropAt_ = reports_ + n; }
  // The answer to the n-th report from now comes late: only just before the
  // answer to the next report that has one, after the host gave up on it.
  void answerLate(uint64_t n) { lateAt_ = reports_ + n; }

  uint64_t reports() const { return reports_; }
  uint64_t byteWrites() const { return writes_; }
  uint64_t badChecksums() const { return badChecksums_; }

  // The devices on the chip's I2C master (CX2070x family) and the header
  // flags of the last exchange (0x80, 0x40).
  I2cBus& i2c() { return *i2c_; }
  uint8_t lastI2cFlags() const { return lastI2cFlags_; }

 private:
  bool tableA() const;
  uint8_t readByte(int store, uint32_t address) const;
  void writeByte(int store, uint32_t address, uint8_t value);
  std::vector<std::vector<uint8_t>> answer(std::vector<uint8_t> in);
  std::vector<std::vector<uint8_t>> onI2cReport(const std::vector<uint8_t>& report);

  CodecChipSpec spec_;
  std::vector<uint8_t> eeprom_;
  std::vector<uint8_t> memory_;
  std::vector<uint8_t> region5_;
  std::vector<uint8_t> registers_;
  std::map<uint32_t, std::pair<uint8_t, uint8_t>> stuck_;
  uint64_t reports_ = 0;
  uint64_t writes_ = 0;
  uint64_t cutAt_ = 0;
  uint64_t dropAt_ = 0;
  uint64_t lateAt_ = 0;
  std::optional<std::vector<uint8_t>> late_;
  uint64_t badChecksums_ = 0;
  bool dead_ = false;
  std::shared_ptr<I2cBus> i2c_;
  uint8_t lastI2cFlags_ = 0;
};

// A NOR flash: erased bytes read 0xFF, programming only clears bits, erase
// works on 4096-byte blocks. Every erase or program is one operation; a power
// cut at operation n leaves that operation half done (the first half of its
// bytes) and refuses every later one until powerOn().
class NorFlash {
 public:
  static constexpr uint32_t kBlock = 4096;
  explicit NorFlash(uint32_t bytes) : bytes_(bytes, 0xFF) {}

  // false when the flash is out of power or the range leaves the chip.
  bool read(uint32_t address, uint8_t* out, size_t n) const;
  bool program(uint32_t address, const uint8_t* data, size_t n);
  bool erase(uint32_t block);
  bool protect(bool on);
  bool isProtected() const { return protected_; }

  uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }
  std::vector<uint8_t>& bytes() { return bytes_; }
  uint64_t operations() const { return ops_; }
  void cutPowerAt(uint64_t n) { cutAt_ = ops_ + n; }
  void powerOn() { cutAt_ = 0; dead_ = false; }
  bool dead() const { return dead_; }
  void stickBits(uint32_t address, uint8_t mask, uint8_t value) { stuck_[address] = {mask, value}; }

 private:
  bool begin(size_t& n);  // counts an operation; shortens it when the power goes
  std::vector<uint8_t> bytes_;
  std::map<uint32_t, std::pair<uint8_t, uint8_t>> stuck_;
  uint64_t ops_ = 0;
  uint64_t cutAt_ = 0;
  bool dead_ = false;
  bool protected_ = true;
};

}  // namespace kwsim
