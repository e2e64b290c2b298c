// The Avnera wireless chip of a dongle or headset as the host library reaches
// it, written from the chip's side: a NOR flash, a transfer buffer behind the
// chip kind's buffer register, registers set by command records, and a
// record decoder that knows a record only by its bytes 4 and 5 and reads no
// byte beyond the length byte 4 gives. The chip boots only from a flash whose
// first block holds an image. Faults: a power cut at the n-th host
// operation, a brown-out there (the chip restarts and its device comes back
// on the bus at once), bits that read back flipped.
//
// Wire form of the host library's feature reports (id 0xA1 first):
//   A1 01 addr32 count8      read chip memory (answer: A1 00 bytes)
//   A1 02                    enter flash mode
//   A1 03 size32             erase the flash blocks that cover [0, size)
//   A1 04 off16 len8 data    write into the transfer buffer
//   A1 05 record             one command record (4 + record[4] bytes)
//   A1 06                    reset: boot from the flash
//   A1 07                    identify (answer: A1 00 'A' 'V' kind version16 revision16)
// and a get of report A1 returns the last answer (a register read's 24-byte
// reply after A1 05).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kwsim {

class AvneraChip {
 public:
  static constexpr uint8_t kReport = 0xA1;
  static constexpr uint32_t kFlashBytes = 128 * 1024;
  static constexpr uint32_t kBlock = 1024;
  static constexpr uint32_t kBufferBytes = 2048;

  // kind 12: a dongle's chip, 13: a headset's.
  explicit AvneraChip(uint8_t kind);

  // A set of report A1; false when the power went at this operation (the
  // caller takes the device off the bus). Malformed reports are ignored.
  bool onSet(const std::vector<uint8_t>& report);
  // The answer to a get of report A1.
  std::vector<uint8_t> answer() const { return answer_; }

  // A reset was asked for: the caller reboots the device (the chip runs from
  // the flash only when it is bootable).
  bool takeResetRequest();
  // The power dipped at this operation, which was not carried out: the caller
  // restarts the device on its port (its open handles are gone).
  bool takeBrownOut();
  bool bootable() const;
  bool inFlashMode() const { return flashMode_; }
  uint8_t kind() const { return kind_; }
  std::vector<uint8_t>& flash() { return flash_; }
  uint64_t operations() const { return ops_; }
  // Every report of id A1 the host sets comes here first, and is kept; false
  // when the chip has stopped answering: from then on every transfer to it
  // times out on the host's side until the fault is cleared or the power
  // comes back.
  bool receive(const std::vector<uint8_t>& report);
  bool stalled() const { return silent_; }
  const std::vector<std::vector<uint8_t>>& received() const { return received_; }
  void powerOn();

  void cutPowerAt(uint64_t n) { cutAt_ = ops_ + n; }
  void brownOutAt(uint64_t n) { brownOutAt_ = ops_ + n; }
  // Reads of this flash address come back with `mask` flipped.
  void flipOnRead(uint32_t address, uint8_t mask) { flips_[address] = mask; }
  // "cut N", "glitch N", "flip ADDR MASK", "clear".
  bool fault(const std::string& what, uint64_t a, uint64_t b);

 private:
  void record(const uint8_t* r, size_t n);
  uint16_t bufferRegister() const;
  uint16_t reg(uint8_t r) const;  // page byte followed by the register byte

  uint8_t kind_;
  std::vector<uint8_t> flash_;
  std::vector<uint8_t> buffer_;
  std::map<uint16_t, uint32_t> registers_;
  std::map<uint32_t, uint8_t> flips_;
  uint64_t stallAt_ = 0;  // the operation from which the chip is silent
  bool silent_ = false;
  std::vector<std::vector<uint8_t>> received_;
  std::vector<uint8_t> answer_;
  uint32_t readAddress_ = 0;
  uint16_t readLength_ = 0;
  bool readPending_ = false;
  bool flashMode_ = false;
  bool resetRequested_ = false;
  bool brownOut_ = false;
  uint64_t ops_ = 0, cutAt_ = 0, brownOutAt_ = 0;
};

}  // namespace kwsim
