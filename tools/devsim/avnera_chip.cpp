/*
 * Plays the chip's side of the report protocol against an in-memory flash, transfer buffer and
 * register map. The host's report is logged and checked for silence in receive, then onSet numbers
 * it, applies a due power fault and dispatches on its second byte, leaving the reply in answer_
 * for a later get. Command records go on to record, which sets registers and moves data between
 * buffer and flash. A flash write needs a fixed order: flash mode on, buffer filled, registers set
 * with the start register among them, then the commit record. A flash read takes a setup record, a
 * fetch record, and then window reads of the buffer.
 */
#include "tools/devsim/avnera_chip.h"

#include <algorithm>

namespace kwsim {

namespace {

uint32_t le(const uint8_t* p, int n) {
  uint32_t v = 0;
  // Goes from the last byte down so that p[0] ends lowest: bytes 34 12 give 0x1234. With n above 4
  // the high bytes would be shifted out.
  for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// The page is the high byte of a register's address and the last five fields are low bytes, so the
// address register of kind 12 is 0xC42E.
struct KindRegisters {
  uint8_t kind;
  uint16_t buffer;
  uint8_t page, address, bufferReg, length, start;
};
constexpr KindRegisters kKinds[] = {
    {12, 0xD312, 0xC4, 0x2E, 0x32, 0x34, 0x37},
    {13, 0xBB5C, 0xB5, 0x3B, 0x3F, 0x41, 0x44},
};

const KindRegisters* kindOf(uint8_t kind) {
  for (const auto& k : kKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

}  // namespace

AvneraChip::AvneraChip(uint8_t kind) : kind_(kind), flash_(kFlashBytes, 0xFF), buffer_(kBufferBytes, 0) {
  // A chip from the factory runs an image of its own, version 7.8.9 (the
  // version the headset reports for its third chip).
  for (uint32_t i = 0; i < 4 * kBlock; ++i) flash_[i] = static_cast<uint8_t>(i * 13 + kind);
  flash_[0] = 7;
  flash_[1] = 8;
  flash_[2] = 9;
}

uint16_t AvneraChip::bufferRegister() const {
  const auto* k = kindOf(kind_);
  return k ? k->buffer : 0;
}

uint16_t AvneraChip::reg(uint8_t r) const {
  const auto* k = kindOf(kind_);
  return k ? static_cast<uint16_t>(k->page << 8 | r) : 0;
}

bool AvneraChip::bootable() const {
  // One byte other than 0xFF in the first 1024 is enough; the rest of the image is not examined.
  // Erasing block 0 therefore makes the chip unbootable until something is programmed there.
  return std::any_of(flash_.begin(), flash_.begin() + kBlock, [](uint8_t b) { return b != 0xFF; });
}

// Reading the flag clears it, so one request leads to one reboot.
bool AvneraChip::takeResetRequest() {
  const bool r = resetRequested_;
  resetRequested_ = false;
  return r;
}

bool AvneraChip::takeBrownOut() {
  const bool r = brownOut_;
  brownOut_ = false;
  return r;
}

// Flash, buffer, flipped bits, the report log and ops_ survive a restart. Pending stall, cut and
// brown-out faults are cancelled.
void AvneraChip::powerOn() {
  stallAt_ = 0;
  silent_ = false;
  flashMode_ = false;
  readPending_ = false;
  resetRequested_ = false;
  brownOut_ = false;
  registers_.clear();
  answer_.clear();
  cutAt_ = brownOutAt_ = 0;
}

bool AvneraChip::fault(const std::string& what, uint64_t a, uint64_t b) {
  // "stall N": the n-th operation from now and every later one go unanswered.
  if (what == "clear") stallAt_ = 0, silent_ = false;
  if (what == "stall") {
    // Stored as an absolute count: with ops_ at 10, "stall 3" gives 13.
    if (a > 0) stallAt_ = ops_ + a;
    return a > 0;
  }
  if (what == "cut" && a > 0) cutPowerAt(a);
  else if (what == "glitch" && a > 0) brownOutAt(a);
  else if (what == "flip" && a < kFlashBytes && b > 0 && b <= 0xFF) flipOnRead(static_cast<uint32_t>(a), static_cast<uint8_t>(b));
  else if (what == "clear") {
    cutAt_ = brownOutAt_ = 0;
    flips_.clear();
  } else {
    return false;
  }
  return true;
}

bool AvneraChip::receive(const std::vector<uint8_t>& report) {
  received_.push_back(report);
  // This runs before onSet counts the report, hence the + 1. silent_ then stays set until a clear
  // or powerOn.
  if (stallAt_ != 0 && ops_ + 1 >= stallAt_) silent_ = true;
  return !silent_;
}

bool AvneraChip::onSet(const std::vector<uint8_t>& r) {
  if (r.size() < 2 || r[0] != kReport) return true;
  ++ops_;
  // Power faults are tested before the command is looked at, so the operation they hit has no
  // effect on the flash.
  if (cutAt_ != 0 && ops_ >= cutAt_) {
    cutAt_ = 0;
    return false;
  }
  if (brownOutAt_ != 0 && ops_ >= brownOutAt_) {
    // powerOn clears brownOut_, so the flag has to be set after it.
    powerOn();
    brownOut_ = true;
    return true;
  }
  answer_ = {kReport, 0};
  switch (r[1]) {
    case 0x01: {  // read chip memory
      if (r.size() < 7) break;
      const uint32_t address = le(&r[2], 4);
      const uint8_t count = std::min<uint8_t>(r[6], 32);
      for (uint8_t i = 0; i < count; ++i)
        answer_.push_back(address + i == 0xF004 ? kind_ : static_cast<uint8_t>(0));
      break;
    }
    case 0x02: flashMode_ = true; break;
    case 0x03: {  // erase whole blocks
      if (!flashMode_ || r.size() < 6) {
        answer_[1] = 1;
        break;
      }
      const uint32_t size = std::min(le(&r[2], 4), kFlashBytes);
      // Rounds up to whole blocks: 1500 becomes 2048, and 0 erases nothing. Clipping the size
      // first keeps the addition from overflowing.
      const uint32_t end = (size + kBlock - 1) / kBlock * kBlock;
      std::fill(flash_.begin(), flash_.begin() + std::min(end, kFlashBytes), 0xFF);
      break;
    }
    case 0x04: {  // transfer buffer
      if (r.size() < 5) break;
      const uint32_t offset = le(&r[2], 2), n = r[4];
      if (offset + n > kBufferBytes || r.size() < 5 + n) {
        answer_[1] = 1;
        break;
      }
      std::copy(r.begin() + 5, r.begin() + 5 + n, buffer_.begin() + offset);
      break;
    }
    case 0x05:
      // record reads bytes 4 and 5 before it checks any length, so six bytes must follow the two
      // header bytes.
      if (r.size() < 2 + 6) break;
      record(&r[2], r.size() - 2);
      break;
    case 0x06:
      flashMode_ = false;
      resetRequested_ = true;
      break;
    case 0x07:
      answer_.insert(answer_.end(), {'A', 'V', kind_, 0x34, 0x12, 0x02, 0x00});
      break;
    default: answer_[1] = 1; break;
  }
  return true;
}

void AvneraChip::record(const uint8_t* r, size_t n) {
  // Only bytes 4 and 5 say what a record is, and byte 4 how long it is.
  const size_t length = 4 + size_t(r[4]);
  // Once this holds, the r[4] values tested in the branches below guarantee that their fixed
  // offsets lie inside the record.
  if (length > n) {
    answer_[1] = 1;
    return;
  }
  const uint8_t op = r[5];
  const uint32_t head = le(r, 4);
  if (head == 0x4FF && op == 0x00 && (r[4] == 8 || r[4] == 6 || r[4] == 5)) {
    // Byte 4 also counts four bytes that are not the value, so 8, 6 and 5 mean values of 4, 2 and
    // 1 bytes.
    registers_[static_cast<uint16_t>(r[7] << 8 | r[6])] = le(r + 8, r[4] - 4);
  } else if (head == 0x4FF && op == 0x03 && r[4] == 2) {
    // Commit: the buffer goes into the flash at the address register for the
    // length register; flash bits only clear. The start register must have
    // been written and the buffer register must name the buffer.
    const uint32_t address = registers_[reg(kindOf(kind_) ? kindOf(kind_)->address : 0)];
    const uint32_t bufferReg = registers_[reg(kindOf(kind_) ? kindOf(kind_)->bufferReg : 0)];
    const uint32_t len = registers_[reg(kindOf(kind_) ? kindOf(kind_)->length : 0)];
    // Uses count because operator[] would create the entry and make an unwritten start register
    // look written.
    const bool started = registers_.count(reg(kindOf(kind_) ? kindOf(kind_)->start : 0)) != 0;
    if (!flashMode_ || !started || bufferReg != bufferRegister() || len > kBufferBytes ||
        uint64_t{address} + len > kFlashBytes) {
      answer_[1] = 1;
      return;
    }
    // Flash 0xF0 programmed with 0x3C becomes 0x30; getting a 1 back takes an erase.
    for (uint32_t i = 0; i < len; ++i) flash_[address + i] &= buffer_[i];
    // Uses up the start, so another commit needs the start register written again.
    registers_.erase(reg(kindOf(kind_)->start));
  } else if (head == 0x4FF && op == 0x0D && r[4] == 0x0A) {
    readAddress_ = le(r + 6, 4);
    readLength_ = static_cast<uint16_t>(le(r + 12, 2));
    // A setup that fails these checks also cancels an earlier one; the error shows when the fetch
    // record finds nothing pending.
    readPending_ = le(r + 10, 2) == bufferRegister() && readLength_ <= kBufferBytes &&
                   uint64_t{readAddress_} + readLength_ <= kFlashBytes;
  } else if (head == 0x4FF && op == 0x84 && r[4] == 2) {
    if (!readPending_) {
      answer_[1] = 1;
      return;
    }
    for (uint32_t i = 0; i < readLength_; ++i) {
      uint8_t b = flash_[readAddress_ + i];
      // The flip touches the buffered copy, never the flash. The fetch overwrites whatever the
      // host had put into the buffer for a commit.
      if (auto f = flips_.find(readAddress_ + i); f != flips_.end()) b ^= f->second;
      buffer_[i] = b;
    }
    readPending_ = false;
  } else if (head == 0x4FD && op == 0x81 && r[4] == 5) {
    const uint16_t at = static_cast<uint16_t>(r[7] << 8 | r[6]);
    const uint8_t count = std::min<uint8_t>(r[8], 16);
    answer_.assign(24, 0);
    answer_[0] = kReport;
    const uint16_t base = bufferRegister();
    for (uint8_t i = 0; i < count; ++i) {
      const uint32_t a = uint32_t(at) + i;
      // Data starts at byte 8, and 16 bytes fill the 24-byte reply exactly. For kind 12, address
      // 0xD314 reads buffer_[2]; addresses outside the buffer read as 0.
      answer_[8 + i] = a >= base && a < base + kBufferBytes ? buffer_[a - base] : 0;
    }
  } else {
    answer_[1] = 1;
  }
}

}  // namespace kwsim
