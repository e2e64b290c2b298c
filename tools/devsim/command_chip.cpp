/*
 * Decodes the host's command reports, runs each command at once, and keeps a single 60-byte
 * response that later polls copy out. A command goes first to any forced status for its id, then
 * to runIdentity, and only if that declines it to run, which hands the bridge ids to runBridge.
 * Slow or stale answers exist only in what onGetInput shows, because the command's effects are
 * complete when onOutput returns. Flash writes need an order: 0x00C opens the tunnel, 0x00D fills
 * the write buffer, 0x00E programs it. Reads load a buffer with 0x10E and drain it with 0x10D.
 */
#include "tools/devsim/command_chip.h"

#include <utility>

#include <algorithm>
#include <cstring>

namespace kwsim {

namespace {

// The firmware's status codes.
constexpr int16_t kUnknownCommand = -1;
constexpr int16_t kIoError = -5;
constexpr int16_t kProtected = -13;
constexpr int16_t kBadArgument = -22;
constexpr int16_t kEraseFailed = -62;
constexpr int16_t kTunnelTooBig = -1049;
constexpr int16_t kNoSecondValue = -1051;

uint32_t word(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
void putWord(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// Without both the bridge and a non-zero address no codec is created, so secondary() stays null.
CommandChip::CommandChip(CommandChipSpec spec) : spec_(spec), flash_(spec.flashBytes) {
  if (spec_.bridge && spec_.secondaryAddress) {
    secondary_ = std::make_shared<I2cCodec>();
    i2c_.attach(spec_.secondaryAddress, secondary_);
  }
}

void CommandChip::formatFlash() {
  // "SFSE", one block long, the SFS size in blocks, and a layout whose fields
  // at 16 and 20 are set (version 2.0): one partition over the whole flash.
  std::vector<uint8_t> header(64, 0xFF);
  std::memcpy(header.data(), "SFSE", 4);
  // For 4 MiB this is 1024 blocks (0x400), stored low byte first as 0x00, 0x04.
  const uint32_t blocks = spec_.flashBytes / NorFlash::kBlock;
  header[4] = 1;
  header[5] = 0;
  header[6] = static_cast<uint8_t>(blocks);
  header[7] = static_cast<uint8_t>(blocks >> 8);
  putWord(&header[16], 0x20000);
  putWord(&header[20], 0);
  // Fills the byte array directly, so protection, the operation count and a pending power cut play
  // no part, and earlier contents are lost.
  flash_.bytes().assign(spec_.flashBytes, 0xFF);
  std::copy(header.begin(), header.end(), flash_.bytes().begin());
}

void CommandChip::onOutput(const std::vector<uint8_t>& report) {
  // A dropped report changes nothing: the command count and the previous response stay as they
  // were.
  if (report.size() < kReportBytes || report[0] != kReport || report[1] != 0) return;
  const uint8_t* c = report.data() + 2;
  const uint32_t header = word(c);
  if (header & 0x80000000u) return;  // a response is not a command
  const uint16_t count = static_cast<uint16_t>(header & 0xFFFF);
  const uint16_t id = static_cast<uint16_t>((header >> 16) & 0x7FFF);
  const uint32_t module = word(c + 4);
  std::vector<uint32_t> params;
  // A word count with bit 15 set carries data words of a descriptor write;
  // the count proper is in the low bits.
  const uint16_t words = std::min<uint16_t>(count & 0x7FFF, 13);
  // Thirteen words after the 8-byte header end at byte 60, so the clamp above keeps this read
  // inside the shortest accepted report.
  for (uint16_t i = 0; i < words; ++i) params.push_back(word(c + 8 + 4 * i));
  ++commands_;
  std::vector<uint32_t> out;
  int16_t status;
  // A forced status is used once and matches on the id alone, whatever the module. Neither runner
  // is called, so the command leaves the chip's state untouched.
  if (auto f = failNext_.find(id); f != failNext_.end()) {
    status = f->second;
    failNext_.erase(f);
  } else if (!runIdentity(id, module, params, (count & 0x8000) != 0, out, status)) {
    status = run(id, module, params, out);
  }
  // Refused commands are not recorded, so lastParams still gives the words of the last accepted
  // one.
  if (status >= 0) last_[{module, id}] = params;
  // The old response must be saved before it is cleared below, since stale polls replay it.
  previous_ = response_;
  staleLeft_ = std::exchange(staleNext_, 0);
  response_.fill(0);
  // The low half of the header holds the word count on success or the 16-bit status on failure.
  // Status -22 for id 0x00D gives 0xFFEA and the header 0x800DFFEA.
  const uint32_t low = status < 0 ? static_cast<uint16_t>(status) : static_cast<uint32_t>(out.size());
  putWord(response_.data(), 0x80000000u | uint32_t{id} << 16 | low);
  putWord(response_.data() + 4, module);
  for (size_t i = 0; i < out.size() && i < 13; ++i) putWord(response_.data() + 8 + 4 * i, out[i]);
  pollsLeft_ = finishAfter_;
}

std::vector<uint8_t> CommandChip::onGetInput(uint8_t id) {
  ++polls_;
  std::vector<uint8_t> in(kReportBytes, 0);
  in[0] = id;
  if (id != kReport) return in;
  // Stale polls return before pollsLeft_ is touched, so they come on top of the unfinished ones.
  if (staleLeft_ > 0) {
    --staleLeft_;
    std::copy(previous_.begin(), previous_.end(), in.begin() + 2);
    return in;
  }
  std::copy(response_.begin(), response_.end(), in.begin() + 2);
  // The finished bit is bit 31 of the header, which lies in byte 3 of the response and so at index
  // 5 of the report. Only the copy is changed. With finishAfter_ at 2, two polls show the bit
  // clear and the third shows it set.
  if (never_ || pollsLeft_ > 0) {
    // Still working: the finished bit is clear.
    in[5] &= 0x7F;
    if (pollsLeft_ > 0) --pollsLeft_;
  }
  return in;
}

// Splits at 256-byte boundaries, not merely into 256-byte pieces: 288 bytes at 0x1F0 go out as 16,
// 256 and 16. Each piece is a separate flash operation, so a failure part way leaves the earlier
// pages programmed.
bool CommandChip::programPages(uint32_t address, const uint8_t* data, size_t n) {
  // The flash takes at most one 256-byte page per program operation.
  while (n > 0) {
    const size_t room = 256 - (address & 0xFF);
    const size_t take = std::min(room, n);
    if (!flash_.program(address, data, take)) return false;
    address += static_cast<uint32_t>(take);
    data += take;
    n -= take;
  }
  return true;
}

int16_t CommandChip::run(uint16_t id, uint32_t module, const std::vector<uint32_t>& p,
                         std::vector<uint32_t>& out) {
  // Missing words read as 0, so cases that depend on a word being present test p.size() as well.
  auto param = [&](size_t i) { return i < p.size() ? p[i] : 0u; };
  if (module == kStreamerModule) {
    if (id != 0x001) return kUnknownCommand;
    ++streamerResets_;
    tunnel_ = 0;
    return 0;
  }
  if (module != kModule) return kUnknownCommand;
  switch (id) {
    case 0x008:
    case 0x009:
    case 0x00A:
    case 0x109:
      return runBridge(id, p, out);
    // The size given here limits later stores and loads. A size of 0 leaves the tunnel closed,
    // because tunnel_ doubles as the open flag. A refused open keeps the former size and buffers.
    case 0x00C: {
      if (p.empty()) return spec_.spiMemory ? 0 : kUnknownCommand;  // the SPI memory answers the probe
      if (p.size() != 5 || param(1) != 1) return kBadArgument;
      const uint32_t size = param(2);
      if (size > spec_.maxTunnel) return kTunnelTooBig;
      tunnel_ = size;
      writeBuffer_.clear();
      readBuffer_.clear();
      return 0;
    }
    case 0x00D: {
      if (!tunnel_) return kBadArgument;
      // Word 0 is skipped, which leaves at most 12 data words, or 48 bytes, per command. The limit
      // below allows that much beyond the tunnel size.
      for (size_t i = 1; i < p.size(); ++i)
        for (int b = 0; b < 4; ++b) writeBuffer_.push_back(static_cast<uint8_t>(p[i] >> (8 * b)));
      if (writeBuffer_.size() > tunnel_ + 48) return kBadArgument;
      return 0;
    }
    case 0x00E: {
      const uint32_t address = param(1), length = param(2);
      // Data arrives in whole words, so the buffer may hold more than is stored: a length of 5
      // with 8 bytes buffered programs 5 and drops 3. Every way out of this case empties the
      // buffer, so a retry has to send the data again.
      if (!tunnel_ || p.size() != 3 || length == 0 || length > tunnel_ || length > writeBuffer_.size()) {
        writeBuffer_.clear();
        return kBadArgument;
      }
      // The flash starts out protected, so the host has to send 0x010 with 0 before a store or an
      // erase.
      if (flash_.isProtected()) {
        writeBuffer_.clear();
        return kProtected;
      }
      const bool ok = programPages(address, writeBuffer_.data(), length);
      writeBuffer_.clear();
      return ok ? 0 : kIoError;
    }
    case 0x10E: {
      const uint32_t address = param(1), length = param(2);
      if (!tunnel_ || p.size() != 3 || length == 0 || length > tunnel_) return kBadArgument;
      readBuffer_.assign(length, 0);
      readAt_ = 0;
      if (!flash_.read(address, readBuffer_.data(), length)) {
        readBuffer_.clear();
        return kIoError;
      }
      return 0;
    }
    case 0x10D: {
      if (readAt_ >= readBuffer_.size()) return kBadArgument;
      // One answer carries up to 52 bytes, so a 100-byte load takes two fetches, of 52 and 48. A
      // last partial word is padded with zeros, and a fetch after the end is refused.
      for (int w = 0; w < 13 && readAt_ < readBuffer_.size(); ++w) {
        uint8_t b[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4 && readAt_ < readBuffer_.size(); ++i) b[i] = readBuffer_[readAt_++];
        out.push_back(word(b));
      }
      return 0;
    }
    case 0x00F: {
      const uint32_t address = param(1);
      // The address is in bytes and must start a block: 0x1000 erases block 1, while 0x1100 is
      // refused.
      if (p.size() != 2 || address % NorFlash::kBlock || address >= flash_.size()) return kBadArgument;
      if (flash_.isProtected()) return kProtected;
      if (!flash_.erase(address / NorFlash::kBlock)) return kIoError;
      return eraseFails_ ? kEraseFailed : 0;
    }
    case 0x010:
      if (p.size() != 2) return kBadArgument;
      return flash_.protect(param(1) != 0) ? 0 : kIoError;
    case 0x10B:
      out.push_back(spec_.flashId);
      return 0;
    case 0x106:
      if (param(1) != 0x3F912) return kBadArgument;
      out.push_back(spec_.memoryWord);
      return 0;
    case 0x0AF:
      tunnel_ = 0;
      ++resets_;
      return 0;
    case 0x1AF:
      return 0;
    case 0x103: {
      // Words 2 and 3 of the answer carry the version's first half; the name
      // query puts the eight name characters in words 4 and 5.
      out = {spec_.firmware[0], spec_.firmware[1], spec_.firmware[2], spec_.firmware[3]};
      if (p.size() == 1 && param(0) == 1) {
        out[2] = word(reinterpret_cast<const uint8_t*>(spec_.name));
        out[3] = word(reinterpret_cast<const uint8_t*>(spec_.name + 4));
      }
      return 0;
    }
    case 0x0C8:
      if (p.size() != 5) return kBadArgument;
      imageStart_ = p;
      imageData_.clear();
      imageEnded_ = false;
      return 0;
    case 0x0C9:
      // Data is taken only between a start and an end command; a new 0x0C8 discards the old data
      // and opens the stream again.
      if (imageStart_.empty() || imageEnded_) return kBadArgument;
      for (uint32_t w : p)
        for (int b = 0; b < 4; ++b) imageData_.push_back(static_cast<uint8_t>(w >> (8 * b)));
      return 0;
    case 0x0CA:
      if (imageStart_.empty()) return kBadArgument;
      imageEnded_ = true;
      return 0;
    default:
      return kUnknownCommand;
  }
}

// An empty result can also mean that the command was accepted without parameters.
std::vector<uint32_t> CommandChip::lastParams(uint32_t module, uint16_t id) const {
  auto it = last_.find({module, id});
  return it == last_.end() ? std::vector<uint32_t>{} : it->second;
}

// Returns true when the command was handled here, with status final even if it is an error. On
// false nothing has been added to out, and the caller replaces status with the result of run.
bool CommandChip::runIdentity(uint16_t id, uint32_t module, const std::vector<uint32_t>& p, bool descriptorPiece,
                              std::vector<uint32_t>& out, int16_t& status) {
  auto param = [&](size_t i) { return i < p.size() ? p[i] : 0u; };
  status = 0;
  if (module == 0xD308632C) {
    status = id == 0x040 && p.size() == 2 ? 0 : kBadArgument;
    return true;
  }
  if (module == 0xE32B6600) {
    status = (id == 0x002 || id == 0x003) && p.size() == 1 ? 0 : kBadArgument;
    return true;
  }
  if (module == 0xB2C86D00) {
    if (id != 0x104) {
      status = kUnknownCommand;
      return true;
    }
    out.assign(std::begin(spec_.infoWords), std::end(spec_.infoWords));
    return true;
  }
  if (module != kModule) return false;
  // Id 0x00E is also the flash store command; only bit 15 of the word count tells them apart, so
  // this test has to come before run sees the id.
  if (id == 0x00E && descriptorPiece) {
    // A piece of a new serial-number descriptor: area 3, the word offset, data.
    if (!serialOpen_ || param(0) != 3 || p.size() < 3) {
      status = kBadArgument;
      return true;
    }
    // Widening first matters where size_t has 64 bits: a 32-bit product of 0x40000000 and 4 would
    // wrap to 0 and pass the limit below.
    const size_t at = size_t{param(1)} * 4;
    if (at + (p.size() - 2) * 4 > 256) {
      status = kBadArgument;
      return true;
    }
    // The stage grows to the furthest piece and fills gaps with zeros, so pieces may come in any
    // order and a repeated one overwrites itself.
    if (serialStage_.size() < at + (p.size() - 2) * 4) serialStage_.resize(at + (p.size() - 2) * 4, 0);
    for (size_t i = 2; i < p.size(); ++i)
      for (int b = 0; b < 4; ++b) serialStage_[at + (i - 2) * 4 + static_cast<size_t>(b)] = static_cast<uint8_t>(p[i] >> (8 * b));
    return true;
  }
  switch (id) {
    case 0x13A: {
      // Area 3 (the serial-number descriptor), byte offset, count up to 52.
      const uint32_t at = param(1), n = param(2);
      if (p.size() != 3 || param(0) != 3 || n == 0 || n > 52) {
        status = kBadArgument;
        return true;
      }
      // Bytes past the descriptor read as 0. With the default 14-byte serial, offset 12 and count
      // 4 give '2', 0, 0, 0.
      for (uint32_t w = 0; w * 4 < n; ++w) {
        uint8_t b[4] = {0, 0, 0, 0};
        for (uint32_t i = 0; i < 4 && w * 4 + i < n; ++i) {
          const size_t k = size_t{at} + w * 4 + i;
          b[i] = k < spec_.serial.size() ? spec_.serial[k] : 0;
        }
        out.push_back(word(b));
      }
      return true;
    }
    case 0x0CB:
      if (p.size() != 1) {
        status = kBadArgument;
      } else if (param(0) == 1) {
        if (locked_) {
          status = kProtected;
        } else {
          serialStage_.clear();
          serialOpen_ = true;
        }
      } else if (param(0) == 2) {
        // Commits only a whole descriptor; anything else keeps the old one.
        const bool whole = serialOpen_ && serialStage_.size() >= 2 && serialStage_[1] == 3 &&
                           serialStage_[0] >= 2 && !(serialStage_[0] & 1) && serialStage_[0] <= serialStage_.size();
        // The descriptor's own length byte decides how much is kept, so padding from whole-word
        // pieces is cut: 14 bytes sent as four words are stored as 14, not 16.
        if (whole) spec_.serial.assign(serialStage_.begin(), serialStage_.begin() + serialStage_[0]);
        serialOpen_ = false;
        status = whole ? 0 : kBadArgument;
      } else if (param(0) == 3) {
        out.push_back(locked_ ? 1 : 0);
      } else {
        status = kBadArgument;
      }
      return true;
    case 0x0CC:
      // The key "Lock" and then (1, 1, 0, 0) lock the chip's identity.
      if (p.size() == 4 && p[0] == 'L' && p[1] == 'o' && p[2] == 'c' && p[3] == 'k') {
        lockKeyed_ = true;
      } else if (p.size() == 4 && lockKeyed_ && p[0] == 1 && p[1] == 1 && p[2] == 0 && p[3] == 0) {
        locked_ = true;
        lockKeyed_ = false;
      } else {
        lockKeyed_ = false;
        status = kBadArgument;
      }
      return true;
    case 0x1CC:
      out.push_back(spec_.value1CC);
      return true;
    case 0x0CD:
      if (p.size() != 1 || (param(0) != 1 && param(0) != 2)) {
        status = kBadArgument;
        return true;
      }
      if (param(0) == 2 && noSecond_) {
        status = kNoSecondValue;
        return true;
      }
      out.push_back(spec_.pairCD[param(0) - 1]);
      return true;
    case 0x1CF:
      out.push_back(spec_.statusByte);
      return true;
    case 0x0C7:
      // Only the word count is checked; the words themselves can be read back through lastParams.
      status = (p.size() == 8 || p.size() == 9) ? 0 : kBadArgument;
      return true;
    case 0x004:
    case 0x0CE:
      status = p.size() == 1 ? 0 : kBadArgument;
      return true;
    default:
      return false;
  }
}

}  // namespace kwsim
