/*
 * Simulates a USB audio codec's memories behind HID reports, and a separate NOR flash part. A
 * model name yields a CodecChipSpec, which fixes the report lengths, the EEPROM size and, through
 * the family, which of two report layouts onOutput decodes. Both layouts pick a store and an
 * address, go through readByte and writeByte, and pass replies through answer, which can lose or
 * delay them. Power cuts are counted in bytes written for the codec and in operations for
 * NorFlash; in both, dead_ then blocks further replies or access.
 */
#include "tools/devsim/codec_chip.h"

#include <algorithm>

#include "tools/devsim/i2c_bus.h"
#include <cstring>

namespace kwsim {

namespace {

constexpr uint32_t kMemoryBytes = 64 * 1024;
constexpr uint32_t kRegion5Bytes = 8 * 1024;

// The stores a report can reach.
enum Store { Eeprom = 0, Memory = 1, Registers = 3, Region5 = 5 };

// Both report lengths include the report ID byte. A sizeCodeAddress of 0 means that the chip's
// memory gets no size code.
struct Model {
  const char* name;
  CodecFamily family;
  const char* signature;
  uint8_t in, out;
  uint32_t eeprom;
  uint16_t sizeCodeAddress;
};

constexpr Model kModels[] = {
    {"codec-20562", CodecFamily::Cx20562, "CAT_V033", 3, 6, 8 * 1024, 0},
    {"codec-2070x", CodecFamily::Cx2070x, "CHAN_0101", 33, 37, 64 * 1024, 0x1293},
    {"codec-2077x", CodecFamily::Cx2077x, "CATP_0101", 33, 37, 64 * 1024, 0x123B},
    {"codec-2076x", CodecFamily::Cx2076x, "TIKI_0101", 3, 6, 8 * 1024, 0x149B},
    {"codec-2085x", CodecFamily::Cx2085x, "SHERMAN_0101", 33, 37, 64 * 1024, 0x1283},
    {"codec-2089x", CodecFamily::Cx2089x, "ANDRUS_0101", 35, 39, 64 * 1024, 0x128B},
    {"codec-2198x", CodecFamily::Cx2198x, "FREEMAN_V03_01", 35, 39, 64 * 1024, 0x128B},
    {"codec-2098x", CodecFamily::Cx2098x, "FREEMAN_0101", 35, 39, 64 * 1024, 0x128B},
};

// Finds the smallest code for which 256 << code covers the size: 8 KiB gives 5 and 64 KiB gives 8.
// The limit of 23 keeps the shift inside 32 bits.
uint8_t sizeCode(uint32_t bytes) {
  uint8_t code = 0;
  while ((256u << code) < bytes && code < 23) ++code;
  return code;
}

void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// A USB string descriptor: length, type 3, UTF-16LE characters.
size_t putString(std::vector<uint8_t>& b, size_t at, const std::string& s) {
  // The length byte counts itself, the type and two bytes per character, so 8 characters give 18
  // and 126 is the most that fits. The caller must leave room in the buffer.
  b[at] = static_cast<uint8_t>(2 + 2 * s.size());
  b[at + 1] = 3;
  for (size_t i = 0; i < s.size(); ++i) {
    // Each char becomes one UTF-16 unit with a zero high byte, which is right for ASCII text.
    b[at + 2 + 2 * i] = static_cast<uint8_t>(s[i]);
    b[at + 3 + 2 * i] = 0;
  }
  return at + 2 + 2 * s.size();
}

}  // namespace

std::vector<std::string> codecModelNames() {
  std::vector<std::string> out;
  for (const auto& m : kModels) out.emplace_back(m.name);
  return out;
}

std::optional<CodecChipSpec> codecModelSpec(const std::string& model) {
  for (const auto& m : kModels) {
    if (model != m.name) continue;
    CodecChipSpec s;
    s.family = m.family;
    s.signature = m.signature;
    s.string50 = "X;RESET";
    s.inputLength = m.in;
    s.outputLength = m.out;
    s.eepromBytes = m.eeprom;
    s.firmwareSizeCodeAddress = m.sizeCodeAddress;
    return s;
  }
  return std::nullopt;
}

std::vector<uint8_t> codecReportDescriptor(const CodecChipSpec& spec) {
  // Has to agree with CodecChip::tableA, since the report IDs declared here are those onOutput
  // will accept or answer with.
  const bool a = spec.family == CodecFamily::Cx20562 || spec.family == CodecFamily::Cx2076x;
  std::vector<uint8_t> d = {0x06, 0x53, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08};
  auto report = [&](uint8_t id, uint8_t count, uint8_t main) {
    d.insert(d.end(), {0x85, id, 0x95, count, 0x09, 0x01, main, 0x02});
  };
  // The descriptor counts data bytes without the ID, so a 37-byte output report is declared as 36.
  const uint8_t in = static_cast<uint8_t>(spec.inputLength - 1), out = static_cast<uint8_t>(spec.outputLength - 1);
  if (a) {
    report(9, in, 0x81);
    report(8, out, 0x91);
  } else {
    report(5, in, 0x81);
    report(7, in, 0x81);  // the I2C master's answers
    report(4, out, 0x91);
    report(6, out, 0x91);
  }
  d.push_back(0xC0);
  return d;
}

// The EEPROM starts erased. Its size must not be zero, because readByte and writeByte take
// addresses modulo that size.
CodecChip::CodecChip(CodecChipSpec spec)
    : spec_(std::move(spec)), eeprom_(spec_.eepromBytes, 0xFF), memory_(kMemoryBytes, 0), region5_(kRegion5Bytes, 0),
      registers_(0x100, 0), i2c_(std::make_shared<I2cBus>()) {
  memory_[0x4B8] = spec_.revision;
  for (int i = 0; i < 4; ++i) memory_[0x1001 + i] = spec_.firmwareVersion[i];
  memory_[0x1005] = spec_.variant;
  if (spec_.firmwareSizeCodeAddress) memory_[spec_.firmwareSizeCodeAddress] = sizeCode(spec_.eepromBytes);
}

bool CodecChip::tableA() const {
  return spec_.family == CodecFamily::Cx20562 || spec_.family == CodecFamily::Cx2076x;
}

// Writes the array directly, so formatting neither advances the write count nor triggers a power
// cut.
void CodecChip::formatEeprom(uint16_t vendorId, uint16_t productId, const std::string& serial) {
  std::fill(eeprom_.begin(), eeprom_.end(), 0xFF);
  eeprom_[0] = 0x4C;
  eeprom_[1] = sizeCode(spec_.eepromBytes);
  // Only the header up to 0x39 is zeroed; the space outside the header and the strings keeps the
  // erased value 0xFF.
  std::fill(eeprom_.begin() + 2, eeprom_.begin() + 0x3A, 0);
  eeprom_[0x29] = tableA() ? 's' : 'S';
  eeprom_[0x2A] = 3;
  eeprom_[0x2B] = 1;
  put16(eeprom_, 0x2C, vendorId);
  put16(eeprom_, 0x2E, productId);
  put16(eeprom_, 0x30, 0x0100);
  size_t at = 0x100;
  put16(eeprom_, 0x34, static_cast<uint16_t>(at));
  at = putString(eeprom_, at, "Conexant");
  // The strings lie back to back and the header holds their offsets, low byte first: the first at
  // 0x100 takes 18 bytes, so the second is at 0x112 and the third at 0x126.
  put16(eeprom_, 0x36, static_cast<uint16_t>(at));
  at = putString(eeprom_, at, "USB Audio");
  put16(eeprom_, 0x38, static_cast<uint16_t>(at));
  putString(eeprom_, at, serial);
  // Stuck bits are put back last, over everything written above. The pair is mask and value: mask
  // 0x0F with value 0x05 turns 0xFF into 0xF5.
  for (const auto& [addr, sb] : stuck_)
    if (addr < eeprom_.size()) eeprom_[addr] = static_cast<uint8_t>((eeprom_[addr] & ~sb.first) | (sb.second & sb.first));
}

// Addresses wrap at the end of a store, so 0x2001 in an 8 KiB EEPROM reads byte 1.
uint8_t CodecChip::readByte(int store, uint32_t address) const {
  switch (store) {
    case Eeprom: return eeprom_[address % eeprom_.size()];
    case Region5: return region5_[address % region5_.size()];
    case Registers: return registers_[address % registers_.size()];
    default: return memory_[address % memory_.size()];
  }
}

void CodecChip::writeByte(int store, uint32_t address, uint8_t value) {
  if (store == Eeprom || store == Region5) {
    // Writes to memory and registers do not count towards a cut. The byte that reaches the limit
    // is itself lost, and dead_ stays set for onOutput to see.
    ++writes_;
    if (cutAt_ && writes_ >= cutAt_) {
      dead_ = true;
      return;
    }
  }
  switch (store) {
    case Eeprom: {
      const uint32_t a = address % static_cast<uint32_t>(eeprom_.size());
      auto s = stuck_.find(a);
      if (s != stuck_.end()) value = static_cast<uint8_t>((value & ~s->second.first) | (s->second.second & s->second.first));
      eeprom_[a] = value;
      break;
    }
    case Region5: region5_[address % region5_.size()] = value; break;
    case Registers: registers_[address % registers_.size()] = value; break;
    default: memory_[address % memory_.size()] = value; break;
  }
}

std::vector<std::vector<uint8_t>> CodecChip::answer(std::vector<uint8_t> in) {
  // The command has already been carried out; only its reply is lost. The number counts reports,
  // so nothing is dropped if that report has no reply.
  if (dropAt_ && reports_ == dropAt_) return {};
  if (lateAt_ && reports_ == lateAt_) {
    late_ = std::move(in);
    return {};
  }
  std::vector<std::vector<uint8_t>> out;
  // A delayed reply comes out just ahead of the next one, so the host first reads an answer to an
  // earlier request.
  if (late_) out.push_back(std::move(*late_));
  // Moving from an optional leaves it engaged, so without the reset an emptied reply would be sent
  // again.
  late_.reset();
  out.push_back(std::move(in));
  return out;
}

std::vector<std::vector<uint8_t>> CodecChip::onOutput(const std::vector<uint8_t>& r) {
  // Counted before any check, so malformed reports also move towards the drop and late numbers.
  ++reports_;
  if (dead_ || r.empty()) return {};
  if (tableA()) {
    // [8, command, address low, data..., checksum]: the command carries the
    // write bit 0x80, the register bit 0x40, the EEPROM bit 0x20 and address
    // bits 8-12; the checksum is the last byte.
    if (r[0] != 8 || r.size() < 6) return {};
    unsigned sum = 0;
    // Adds the complements of bytes 1 to 4 and keeps the low eight bits: four zero bytes give 4 *
    // 255 = 0x3FC, so 0xFC is expected.
    for (size_t i = 1; i < 5; ++i) sum += 0xFFu - r[i];
    if (static_cast<uint8_t>(sum) != r[5]) {
      ++badChecksums_;
      return {};
    }
    const uint8_t cmd = r[1];
    const bool write = cmd & 0x80;
    // The EEPROM bit wins if the register bit is set too.
    const int store = (cmd & 0x20) ? Eeprom : (cmd & 0x40) ? Registers : Memory;
    // Five bits from the command and eight from the next byte reach 8 KiB: command 0x32 with low
    // byte 0x10 is EEPROM address 0x1210.
    const uint32_t address = static_cast<uint32_t>(cmd & 0x1F) << 8 | r[2];
    std::vector<uint8_t> in(spec_.inputLength, 0);
    in[0] = 9;
    if (store == Registers) {
      if (write) {
        writeByte(store, address, r[3]);
        writeByte(store, address + 1, r[4]);
      }
      // The reply is read back after the write, so it shows what the store now holds. Registers
      // travel as a pair in bytes 1 and 2, other stores as one byte in byte 2.
      in[1] = readByte(store, address);
      in[2] = readByte(store, address + 1);
    } else {
      if (write) writeByte(store, address, r[4]);
      in[2] = readByte(store, address);
    }
    // The write just above may have been the one that cut the power.
    if (dead_) return {};
    return answer(std::move(in));
  }
  // [4, command, payload, address 8-15, address 0-7, data...]: the command
  // carries the write bit 0x40, the EEPROM bit 0x20, the register bit 0x80,
  // address bit 16 as 0x10 and, on the chips with a second store, 0x08.
  if (r[0] == 6) return onI2cReport(r);
  if (r[0] != 4 || r.size() < 5) return {};
  const uint8_t cmd = r[1];
  const bool write = cmd & 0x40;
  const bool secondStore = spec_.family == CodecFamily::Cx2198x || spec_.family == CodecFamily::Cx2098x;
  std::vector<uint8_t> in(spec_.inputLength, 0);
  in[0] = 5;
  // Tested before the store bits, because here bits 3 to 5 of the command select an even register
  // from 0 to 14: 0x8C gives register 2.
  if (cmd & 0x80) {
    // Registers reached through the options: two bytes, no address bytes.
    const uint32_t reg = (cmd >> 2) & 0x0E;
    if (write) {
      writeByte(Registers, reg, r[4]);
      writeByte(Registers, reg + 1, r[5]);
      return {};
    }
    in[1] = readByte(Registers, reg);
    in[2] = readByte(Registers, reg + 1);
    return answer(std::move(in));
  }
  // On families without the second store, bit 0x08 is ignored and the access goes to memory.
  const int store = (cmd & 0x20) ? Eeprom : (secondStore && (cmd & 0x08)) ? Region5 : Memory;
  const uint32_t address = (cmd & 0x10 ? 0x10000u : 0u) | static_cast<uint32_t>(r[3]) << 8 | r[4];
  const size_t payload = r[2];
  // The payload must fit behind the five header bytes of the request and behind the ID byte of the
  // reply. Anything else is ignored without an answer.
  if (payload == 0 || payload > 32 || 5 + payload > r.size() || 1 + payload > in.size()) return {};
  if (write) {
    for (size_t i = 0; i < payload; ++i) writeByte(store, address + static_cast<uint32_t>(i), r[5 + i]);
    // Writes get no reply in this layout, so the host has to read the bytes back to learn whether
    // they were stored.
    return {};
  }
  for (size_t i = 0; i < payload; ++i) in[1 + i] = readByte(store, address + static_cast<uint32_t>(i));
  return answer(std::move(in));
}

// Counts a program or erase and cuts it short when the power fails. It still returns true then,
// with n halved, so that the caller does half the work and reports failure through dead_.
bool NorFlash::begin(size_t& n) {
  if (dead_) return false;
  ++ops_;
  if (cutAt_ && ops_ >= cutAt_) {
    dead_ = true;
    n /= 2;
  }
  return true;
}

bool NorFlash::read(uint32_t address, uint8_t* out, size_t n) const {
  // Reads are not counted as operations. The 64-bit sum keeps a high address from wrapping past
  // the check.
  if (dead_ || uint64_t{address} + n > bytes_.size()) return false;
  std::memcpy(out, bytes_.data() + address, n);
  return true;
}

bool NorFlash::program(uint32_t address, const uint8_t* data, size_t n) {
  // Refused before begin, so a protected or out-of-range program does not bring a cut nearer.
  if (protected_ || uint64_t{address} + n > bytes_.size()) return false;
  // As on a real part, a program stays inside one 256-byte page: bytes past
  // the page's end wrap to its start.
  size_t todo = n;
  if (!begin(todo)) return false;
  for (size_t i = 0; i < todo; ++i) {
    // Four bytes at 0x1FE go to 0x1FE, 0x1FF, 0x100 and 0x101.
    const uint32_t a = (address & ~0xFFu) | ((address + static_cast<uint32_t>(i)) & 0xFFu);
    // Programming can clear bits but not set them, so the page has to be erased first to take
    // arbitrary data.
    uint8_t v = static_cast<uint8_t>(bytes_[a] & data[i]);
    auto s = stuck_.find(a);
    if (s != stuck_.end()) v = static_cast<uint8_t>((v & ~s->second.first) | (s->second.second & s->second.first));
    bytes_[a] = v;
  }
  return !dead_;
}

bool NorFlash::erase(uint32_t block) {
  if (protected_ || uint64_t{block + 1} * kBlock > bytes_.size()) return false;
  size_t todo = kBlock;
  if (!begin(todo)) return false;
  // When the power fails here, the first half of the block is erased and the second half keeps its
  // old data.
  for (size_t i = 0; i < todo; ++i) {
    const uint32_t a = block * kBlock + static_cast<uint32_t>(i);
    uint8_t v = 0xFF;
    auto s = stuck_.find(a);
    if (s != stuck_.end()) v = static_cast<uint8_t>((v & ~s->second.first) | (s->second.second & s->second.first));
    bytes_[a] = v;
  }
  return !dead_;
}

// Changing the protection is not counted as an operation, and it fails once the power is gone.
bool NorFlash::protect(bool on) {
  if (dead_) return false;
  protected_ = on;
  return true;
}

}  // namespace kwsim
