/*
 * Drives the codec chip by exchanging 60-byte commands over HID reports, and builds flash access
 * and firmware patching on that exchange. WriteRaw and ReadRaw move the bytes, SendCommand pairs a
 * command with its finished response, and the flash and patch methods sit on top of SendCommand.
 * AutoConfigure has to run first, because it sets spi_, without which the flash methods refuse to
 * work. Flash data pass through a chip-side buffer whose negotiated size is kept in tunnel_; zero
 * means closed, and ensureOpen negotiates it again on demand. EepromPatch chooses by file
 * extension between streaming to the chip's own updater and handing an SFS image to sfsUpgrade,
 * which sees the flash through TunnelFlash.
 */
#include "fwupdater/codecchip/cx_command.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "fwupdater/codecchip/cx_trace.h"

namespace cxhid {

namespace {

// Assembles the value byte by byte, so the result does not depend on the host's byte order or on
// the alignment of p: 1F 48 00 00 gives 0x481F.
uint32_t le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Data words per tunnel write command (after its leading zero word) and per
// read answer.
constexpr uint32_t kWriteWords = 12;
// A read answer has no leading zero word, so all 13 words of a command carry data: 52 bytes
// against the 48 of a write.
constexpr uint32_t kReadWords = 13;
// An image file never exceeds the block table of an SFS.
constexpr uint64_t kMaxImageBytes = kMaxImageFileBytes;

// The flash of a command chip as the SFS engine sees it.
class TunnelFlash : public ISpiFlash {
 public:
  // Holds only a reference, so the device must outlive the adapter; SpimemInfo and patchImage
  // create it on the stack for one operation.
  explicit TunnelFlash(CxAudioHidDev20805& d) : d_(d) {}
  int read(uint32_t address, std::span<uint8_t> out) override {
    const auto n = static_cast<uint32_t>(out.size());
    return d_.SpimemRead(address, n, out.data(), n);
  }
  int write(uint32_t address, std::span<const uint8_t> data) override {
    const auto n = static_cast<uint32_t>(data.size());
    return d_.SpimemWrite(address, n, data.data(), n);
  }
  int eraseBlock(uint32_t block) override { return d_.SpimemEraseBlock(block); }
  int protect(bool on) override { return d_.SpimemProtect(on); }
  // Hands on the size found by AutoConfigure, which is negative when the part is unknown;
  // patchImage refuses that case before it builds the adapter.
  int64_t size() override { return d_.GetEepromSize(); }

 private:
  CxAudioHidDev20805& d_;
};

}  // namespace

// Puts the parameter count in the low half of the header and the id above it, so id 0x106 with two
// parameters gives 0x01060002. Masking the id to 15 bits keeps the finished bit clear in a
// request. Parameters past the thirteenth are dropped, and words not given stay zero.
CxCommand makeCommand(uint16_t id, std::initializer_list<uint32_t> params, uint32_t module) {
  CxCommand c;
  const auto n = static_cast<uint32_t>(std::min<size_t>(params.size(), 13));
  c.header = uint32_t{static_cast<uint16_t>(id & 0x7FFF)} << 16 | n;
  c.module = module;
  std::copy_n(params.begin(), n, c.words);
  return c;
}

// Lays out header, module and 13 words as 4 + 4 + 52 = 60 bytes. All 13 words are written whatever
// count the header states, so no stale bytes are left in out.
void encodeCommand(const CxCommand& c, std::span<uint8_t, 60> out) {
  put32(out.data(), c.header);
  put32(out.data() + 4, c.module);
  for (int i = 0; i < 13; ++i) put32(out.data() + 8 + 4 * i, c.words[i]);
}

CxCommand decodeCommand(std::span<const uint8_t, 60> in) {
  CxCommand c;
  c.header = le32(in.data());
  c.module = le32(in.data() + 4);
  for (int i = 0; i < 13; ++i) c.words[i] = le32(in.data() + 8 + 4 * i);
  return c;
}

// Unknown ids must stay negative rather than get a default size: AutoConfigure takes a negative
// result as the cue to ask the SFS header instead.
int64_t spiFlashBytes(uint32_t id) {
  switch (id) {
    case 0x481F:
    case 0x1720C2:
      return 8 << 20;
    case 0x861F:
    case 0x4125BF:
      return 2 << 20;
    case 0x871F:
    case 0x1471F:
    case 0x150201:
    case 0x1620C2:
    case 0x1640C8:
      return 4 << 20;
    case 0x1441F:
    case 0x1320C2:
      return 512 << 10;
    case 0x1440C8:
      return 1 << 20;
    default:
      return -1;
  }
}

CxAudioHidDev20805::CxAudioHidDev20805(uint32_t flags, CxHidInterface record, std::unique_ptr<HidLink> link)
    : CxAudioHidDevice(8, flags, std::move(record), std::move(link)) {}

CxAudioHidDev20805::~CxAudioHidDev20805() {
  // The result is dropped because a destructor has no way to report it.
  if (tunnel_) (void)SpimemClose();
}

CxAudioHidDevice* createCommandChipDevice(uint32_t flags, CxHidInterface record,
                                          std::unique_ptr<HidLink> link) {
  return new CxAudioHidDev20805(flags, std::move(record), std::move(link));
}

// ---------------------------------------------------------------- raw reports and commands

int CxAudioHidDev20805::WriteRaw(std::span<const uint8_t> data) {
  if (!data.data()) return rc::NullBuffer;
  if (data.empty()) return rc::ZeroBuffer;
  // Each piece goes out as a full-length report with the rest zeroed: 100 bytes become two
  // reports, the second with 40 data bytes and 20 zeros. A failure part way returns at once, with
  // the earlier pieces already sent.
  for (size_t at = 0; at < data.size(); at += 60) {
    std::array<uint8_t, kCommandReportBytes> report{};
    report[0] = kCommandReport;
    // Data start at index 2, behind the report id and a byte that stays zero.
    std::copy_n(data.begin() + static_cast<long>(at), std::min<size_t>(60, data.size() - at),
                report.begin() + 2);
    if (int r = WriteReport(report)) return r;
  }
  return rc::Ok;
}

int CxAudioHidDev20805::ReadRaw(std::span<uint8_t> out) {
  if (!out.data()) return rc::NullBuffer;
  if (out.empty()) return rc::ZeroBuffer;
  // A response is copied whole, so a smaller buffer is refused before the link is asked for
  // anything.
  if (out.size() < 60) return rc::BufferTooSmall;
  if (!link_) return rc::NoInputReport;
  std::array<uint8_t, kCommandReportBytes> report{};
  report[0] = kCommandReport;
  size_t got = 0;
  if (int r = link_->getInputReport(report, got)) return r;
  // A short report or one with another id would decode into a meaningless response, so it counts
  // as no report at all.
  if (got < report.size() || report[0] != kCommandReport) return rc::NoInputReport;
  std::copy_n(report.begin() + 2, 60, out.begin());
  return rc::Ok;
}

int CxAudioHidDev20805::SendCommand(const CxCommand& cmd, CxCommand* response, int* status) {
  // Cleared up front so that a caller which looks at the status after a transport error does not
  // see an old value.
  if (status) *status = 0;
  std::array<uint8_t, 60> bytes{};
  encodeCommand(cmd, bytes);
  ++commands_;
  // A transport error here or in ReadRaw ends the command at once; only an unfinished or foreign
  // response is polled again.
  if (int r = WriteRaw(bytes)) return r;
  CxCommand last;
  bool finished = false;
  uint32_t reads = 0;
  while (reads < settings_.commandTries) {
    ++reads;
    if (int r = ReadRaw(bytes)) return r;
    last = decodeCommand(bytes);
    // A finished response to another command is one the chip still shows
    // from before this command: not this command's answer.
    if (last.finished() && last.id() == cmd.id()) {
      finished = true;
      break;
    }
    // The chip answers within milliseconds; sleeping between polls keeps the
    // wait from costing a core.
    std::this_thread::sleep_for(settings_.commandPoll);
  }
  if (reads > 10) trace::value(trace::Warning, "CxAudioHidDev20805::SendCommand(nTries)", static_cast<long>(reads));
  // Stored only after the polling loop, because SpimemRead passes one object as both cmd and
  // response and the loop still compares against cmd.id(). Without a finished reply, the caller
  // gets the last response polled.
  if (response) *response = last;
  if (!finished) {
    trace::emit(trace::Info, "CxAudioHidDev20805::SendCommand(no reply)");
    char t[64];
    std::snprintf(t, sizeof t, "command 0x%03X: no reply", cmd.id());
    lastError_ = t;
    return rc::NoInputReport;
  }
  // Bit 15 of the header marks a failure, and the low 16 bits are then read as signed: 0xFBDE is
  // -1058. A successful answer uses the same bits as a length, which therefore stays below 0x8000.
  if (last.failed()) {
    if (status) *status = last.status();
    trace::value(trace::Error, "CxAudioHidDev20805::SendCommand(response.command_id)", last.id());
    trace::value(trace::Error, "CxAudioHidDev20805::SendCommand(response.app_module_id)", static_cast<long>(last.module));
    trace::value(trace::Error, "CxAudioHidDev20805::SendCommand(response.num_32b_words)", last.status());
    char t[96];
    std::snprintf(t, sizeof t, "command 0x%03X (module 0x%08X) answered status %d", last.id(), last.module,
                  last.status());
    lastError_ = t;
    return rc::ChipError;
  }
  return rc::Ok;
}

// ---------------------------------------------------------------- start-up and identity

int CxAudioHidDev20805::probe(uint16_t id, bool& present) {
  int status = 0;
  const int r = SendCommand(makeCommand(id, {}), nullptr, &status);
  // The Present status also counts as present: the chip knows the function although it reports an
  // error for it.
  present = r == rc::Ok || (r == rc::ChipError && status == cxstatus::Present);
  // An error status is still an answer to the question, so it becomes Ok with present set
  // accordingly. Transport errors and missing replies are passed on and make AutoConfigure fail.
  return r == rc::ChipError ? rc::Ok : r;
}

int CxAudioHidDev20805::AutoConfigure() {
  // Everything learned from the chip is forgotten first, so a repeated run cannot mix old and new
  // answers.
  bridge_ = spi_ = false;
  tunnel_ = 0;
  haveInfo_ = false;
  eepromSize_ = -1;
  if (int r = probe(0x008, bridge_)) return r;
  // Has to come before SpimemSize and SpimemInfo, which both refuse to work while spi_ is false.
  if (int r = probe(0x00C, spi_)) return r;
  if (spi_) {
    eepromSize_ = SpimemSize();
    if (eepromSize_ < 0) {
      // An unknown part: the SFS header says how many blocks it spans.
      SfsDeviceInfo info;
      if (SpimemInfo(info) == rc::Ok && info.sfsSize) {
        trace::value(trace::Info, "CxAudioHidDev20805::AutoConfigure(sfssize)", static_cast<long>(info.sfsSize));
        // Widened to 64 bits before the multiplication so that a large block count cannot
        // overflow.
        eepromSize_ = int64_t{info.sfsSize} * kSfsBlock;
      }
    }
    (void)SpimemClose();
  }
  params_[param::EepromPresent] = 1;
  CxCommand answer;
  // A refusal is not an error here; it just leaves resetEnabled_ as it was.
  if (SendCommand(makeCommand(0x106, {1, 0x3F912}), &answer) == rc::Ok) resetEnabled_ = true;
  return rc::Ok;
}

int CxAudioHidDev20805::GetChipCode(int& out) {
  out = 20805;
  return rc::Ok;
}

int CxAudioHidDev20805::GetFirmwareVersion(FirmwareVersion& out) {
  out = {};
  CxCommand answer;
  if (int r = SendCommand(makeCommand(0x103, {0, 0, 0, 0}), &answer)) return r;
  // The four version numbers arrive one per word, each taken whole. After a failure, out keeps the
  // zeros set above.
  for (int i = 0; i < 4; ++i) out.v[i] = answer.words[i];
  return rc::Ok;
}

int CxAudioHidDev20805::GetChipVersion(uint8_t& out) {
  out = 0;
  FirmwareVersion v;
  if (int r = GetFirmwareVersion(v)) return r;
  // The chip version is derived from the first firmware number: 1 or 3 gives 0xA0, 2 gives 0xB0.
  // Any other number leaves 0 and still returns Ok, so callers have to treat 0 as unknown.
  if (v.v[0] == 1 || v.v[0] == 3)
    out = 0xA0;
  else if (v.v[0] == 2)
    out = 0xB0;
  return rc::Ok;
}

int CxAudioHidDev20805::DeviceGetChipCodeString(std::string& out) {
  CxCommand answer;
  // A failed command falls back to a generic name, so this method returns Ok in either case.
  if (SendCommand(makeCommand(0x103, {1}), &answer) != rc::Ok) {
    out = "CX208xx";
    return rc::Ok;
  }
  out.clear();
  for (int w = 2; w < 4; ++w)
    for (int b = 0; b < 4; ++b) {
      // Characters are packed low byte first, four to a word: 0x30325843 reads as "CX20". Words 2
      // and 3 hold at most eight characters, and zero bytes are skipped as padding.
      const char c = static_cast<char>(answer.words[w] >> (8 * b));
      if (c) out += c;
    }
  return rc::Ok;
}

// tunnel_ is cleared before the command goes out, so even after a failed restart the next flash
// access negotiates a new tunnel instead of relying on one that may be gone.
int CxAudioHidDev20805::EepromPrepareForPatch() {
  // Restarts the chip's streaming application; the tunnel goes with it.
  tunnel_ = 0;
  trace::emit(trace::Sfs, "EepromPrepareForPatch: Reset streamer app");
  return SendCommand(makeCommand(0x001, {}, kStreamerModule));
}

// ---------------------------------------------------------------- SPI flash

int CxAudioHidDev20805::SpimemOpen(uint32_t* size, uint32_t step) {
  if (!spi_) return rc::InvalidArgument;
  uint32_t want = size ? *size : 64;
  // By default the request shrinks by a quarter of the first size: 64 is followed by 48, 32 and
  // 16. The minimum of 1 matters for sizes below 4, where a step of 0 would repeat the same
  // request forever.
  if (!step) step = std::max<uint32_t>(want / 4, 1);
  while (want > 0) {
    int status = 0;
    trace::value(trace::Sfs, "CxAudioHidDev20805::SpimemOpen(bufferSize)", static_cast<long>(want));
    const int r = SendCommand(makeCommand(0x00C, {0, 1, want, want, 0}), nullptr, &status);
    if (r == rc::Ok) {
      // From here on reads and writes cut their pieces to this size, so it must be the size the
      // chip accepted and not the one first asked for.
      tunnel_ = want;
      if (size) *size = want;
      return rc::Ok;
    }
    // Only a refusal of the size is worth another try; any other failure would meet the smaller
    // request as well and is returned as it came.
    if (r != rc::ChipError || status != cxstatus::TunnelTooBig) return r;
    // The comparison keeps the unsigned subtraction from wrapping: 16 with a step of 16 gives 0
    // and ends the loop.
    want = want > step ? want - step : 0;
  }
  tunnel_ = 0;
  return rc::ChipError;
}

int CxAudioHidDev20805::SpimemClose() {
  if (!spi_) return rc::InvalidArgument;
  // Cleared whether or not the chip accepts the close, so later flash calls open the tunnel again.
  // The close itself is the open command with both sizes set to zero.
  tunnel_ = 0;
  trace::emit(trace::Sfs, "CxAudioHidDev20805::SpimemClose()");
  return SendCommand(makeCommand(0x00C, {0, 1, 0, 0, 0}));
}

// Opens with the default request of 64 bytes only when nothing is open, so the larger tunnel that
// patchImage negotiates stays in use.
int CxAudioHidDev20805::ensureOpen() { return tunnel_ ? rc::Ok : SpimemOpen(); }

int CxAudioHidDev20805::SpimemRead(uint32_t address, uint32_t length, uint8_t* buffer,
                                   uint32_t bufferLength) {
  if (!spi_) return rc::InvalidArgument;
  if (!buffer) return rc::NullBuffer;
  if (int r = ensureOpen()) return r;
  // The smaller of the two lengths wins without an error, so a buffer that is too short yields a
  // shortened read that still returns Ok.
  const uint32_t total = std::min(length, bufferLength);
  for (uint32_t done = 0; done < total;) {
    const uint32_t piece = std::min(tunnel_, total - done);
    // Command 0x10E brings one piece of flash into the tunnel, and 0x10D then fetches it in
    // answers of up to 52 bytes. With a 64-byte tunnel, a read of 100 bytes takes pieces of 64 and
    // 36; the first needs two answers, of which the second supplies 12 bytes.
    if (int r = SendCommand(makeCommand(0x10E, {0, address + done, piece}))) return r;
    for (uint32_t got = 0; got < piece;) {
      CxCommand answer = makeCommand(0x10D, {});
      answer.header |= kReadWords;  // asks for 52 bytes
      if (int r = SendCommand(answer, &answer)) return r;
      const uint32_t words = std::min<uint32_t>(answer.length(), kReadWords);
      // An empty answer would leave got unchanged and keep this loop running forever.
      if (words == 0) return rc::NoInputReport;
      // Both loops also stop at the piece length, since the last answer may carry more words than
      // are wanted and would otherwise write past the buffer.
      for (uint32_t w = 0; w < words && got < piece; ++w)
        for (int b = 0; b < 4 && got < piece; ++b)
          buffer[done + got++] = static_cast<uint8_t>(answer.words[w] >> (8 * b));
    }
    done += piece;
  }
  return rc::Ok;
}

int CxAudioHidDev20805::SpimemWrite(uint32_t address, uint32_t length, const uint8_t* buffer,
                                    uint32_t bufferLength) {
  if (!spi_) return rc::InvalidArgument;
  if (!buffer) return rc::NullBuffer;
  if (int r = ensureOpen()) return r;
  const uint32_t total = std::min(length, bufferLength);
  for (uint32_t done = 0; done < total;) {
    const uint32_t piece = std::min(tunnel_, total - done);
    for (uint32_t sent = 0; sent < piece;) {
      // Command 0x00D only fills the tunnel; nothing is programmed until 0x00E names the flash
      // address and the byte count. With a 64-byte tunnel, 100 bytes go as 48 + 16 and a commit,
      // then 36 and a commit.
      CxCommand data = makeCommand(0x00D, {0});
      uint32_t words = 0;
      for (; words < kWriteWords && sent < piece; ++words) {
        // Zeros pad a last word that is not full. For 6 bytes, two words are sent, the second with
        // two padding bytes, while the commit below still gives the length as 6.
        uint8_t b[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4 && sent < piece; ++i) b[i] = buffer[done + sent++];
        data.words[1 + words] = le32(b);
      }
      // makeCommand counted only the leading zero word, so the count is replaced once the data
      // words are known: 12 of them make 13, the most a command holds.
      data.header = (data.header & 0xFFFF0000u) | (1 + words);
      if (int r = SendCommand(data)) return r;
    }
    if (int r = SendCommand(makeCommand(0x00E, {0, address + done, piece}))) return r;
    done += piece;
  }
  return rc::Ok;
}

int CxAudioHidDev20805::SpimemEraseBlock(uint32_t block) {
  if (!spi_) return rc::InvalidArgument;
  if (int r = ensureOpen()) return r;
  int status = 0;
  // The command takes a byte address, not a block number, hence the multiplication.
  const int r = SendCommand(makeCommand(0x00F, {0, block * kSfsBlock}), nullptr, &status);
  if (r != rc::ChipError || status != cxstatus::EraseFailed) return r;
  // The part may report a failed erase that did erase: the block decides.
  trace::emit(trace::Sfs | trace::Warning, "CxAudioHidDev20805::SpimemEraseBlock() failed, trying to recover");
  std::vector<uint8_t> back(kSfsBlock);
  // This check passes only if all bytes of the block read 0xFF, the erased state of flash. A
  // failed read returns its own error, as it says nothing about the block.
  if (int rr = SpimemRead(block * kSfsBlock, kSfsBlock, back.data(), kSfsBlock)) return rr;
  return std::all_of(back.begin(), back.end(), [](uint8_t b) { return b == 0xFF; }) ? rc::Ok : rc::ChipError;
}

// Erases first because programming alone cannot turn cleared bits back on. Data shorter than a
// block are refused before the erase, so the old content survives such a call; bytes beyond one
// block are ignored.
int CxAudioHidDev20805::SpimemWriteBlock(uint32_t block, std::span<const uint8_t> data) {
  if (data.size() < kSfsBlock) return rc::ZeroBuffer;
  if (int r = SpimemEraseBlock(block)) return r;
  return SpimemWrite(block * kSfsBlock, kSfsBlock, data.data(), kSfsBlock);
}

int CxAudioHidDev20805::SpimemProtect(bool on) {
  if (!spi_) return rc::InvalidArgument;
  if (int r = ensureOpen()) return r;
  return SendCommand(makeCommand(0x010, {0, on ? 1u : 0u}));
}

int64_t CxAudioHidDev20805::SpimemSize() {
  // A missing flash, a tunnel that does not open and a failed command all give the same -1 as an
  // unknown id; only the unknown id sets lastError_ here.
  if (!spi_ || ensureOpen()) return -1;
  CxCommand answer;
  if (SendCommand(makeCommand(0x10B, {0, 0}), &answer)) return -1;
  trace::value(trace::Sfs, "CxAudioHidDev20805::SpimemSize(spimemId)", static_cast<long>(answer.words[0]));
  const int64_t bytes = spiFlashBytes(answer.words[0]);
  if (bytes < 0) {
    char t[64];
    std::snprintf(t, sizeof t, "unsupported flash id 0x%X", answer.words[0]);
    lastError_ = t;
  }
  return bytes;
}

int CxAudioHidDev20805::SpimemInfo(SfsDeviceInfo& out) {
  if (!spi_) return rc::InvalidArgument;
  // The layout is read once and then served from info_. Code that changes the SFS structures has
  // to clear haveInfo_, as patchImage does before and after its work.
  if (!haveInfo_) {
    TunnelFlash flash(*this);
    if (int r = readSfsDeviceInfo(flash, info_)) return r;
    // The files area begins with a structure of the image; files follow it.
    if (info_.filesStart != SfsDeviceInfo::kNoArea) {
      std::array<uint8_t, 12> head{};
      if (int r = SpimemRead(info_.filesStart * kSfsBlock, 12, head.data(), 12)) return r;
      // filesStart counts in blocks and moves past the structure by its length, by at least one
      // block even if the structure gives its length as zero.
      if (sfsKind(head)) info_.filesStart += std::max<uint32_t>(sfsLength(head), 1);
    }
    // Set only after both reads succeeded, so a failure part way is followed by a complete new
    // read on the next call.
    haveInfo_ = true;
    if (trace::wanted(trace::Sfs)) {
      const std::pair<const char*, long> fields[] = {
          {"SpimemInfo: version", info_.version},
          {"SpimemInfo: SFS size", info_.sfsSize},
          {"SpimemInfo: partitions", info_.partitions},
          {"SpimemInfo: active partition", info_.activePartition},
          {"SpimemInfo: partition size", info_.partitionSize},
          {"SpimemInfo: populated start", info_.populatedStart},
          {"SpimemInfo: populated size", info_.populatedSize},
          {"SpimemInfo: files start", info_.filesStart},
          {"SpimemInfo: files size", info_.filesSize},
          {"SpimemInfo: storage start", info_.storageStart},
          {"SpimemInfo: storage size", info_.storageSize},
      };
      for (const auto& [name, v] : fields) trace::value(trace::Sfs, name, v);
    }
  }
  out = info_;
  return rc::Ok;
}

// ---------------------------------------------------------------- patching

int CxAudioHidDev20805::EepromPatch(uint32_t mode, const std::string& path, TransferStatus* status,
                                    PatchFileInfo* info) {
  if (info) *info = {};
  if (path.empty()) return rc::MissingName;
  // The mode goes no further than this for a ".hid" file; only the image path looks at it.
  if (isHidFirmwareFile(path)) return streamHidFile(path, status);
  return patchImage(mode, path, status);
}

bool isHidFirmwareFile(const std::string& path) {
  // The comparison is exact, including case, so "fw.HID" is treated as an SFS image.
  return std::filesystem::path(path).extension() == ".hid";
}

int CxAudioHidDev20805::streamHidFile(const std::string& path, TransferStatus* status) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return rc::FileOpen;
  f.seekg(0, std::ios::end);
  // A failed tellg gives -1, which turns into the largest unsigned value and is caught by the
  // upper size limit below.
  const auto size = static_cast<uint64_t>(f.tellg());
  f.seekg(0);
  uint8_t head[32];
  if (size < sizeof head || size > kMaxImageBytes || !f.read(reinterpret_cast<char*>(head), sizeof head)) {
    lastError_ = "not a firmware file: shorter than its 32-byte header";
    return rc::FileRead;
  }
  // Vendor id, product id, update type, signature, check value. The chip's
  // updater takes whatever it is given, so a file made for another product
  // is refused here, before the chip is asked to start.
  const uint32_t vid = le32(head), pid = le32(head + 4);
  if (trace::wanted(trace::Info)) {
    char t[160];
    std::snprintf(t, sizeof t, "hid_header: vid = 0x%x, pid = 0x%x, fw_update_type = %d,\n", vid, pid,
                  static_cast<int>(le32(head + 8)));
    trace::emit(trace::Info, t);
    std::snprintf(t, sizeof t, "fw_signature ,crc_value = 0x%x ,0x%x\n", le32(head + 12), le32(head + 16));
    trace::emit(trace::Info, t);
  }
  if (vid != record_.vendorId || pid != record_.productId) {
    char t[112];
    std::snprintf(t, sizeof t, "firmware file made for %04X:%04X, the chip is %04X:%04X", vid, pid,
                  record_.vendorId, record_.productId);
    lastError_ = t;
    return rc::OtherChip;
  }
  trace::emit(trace::Info, "CxAudioHidDev3198x::FwUpdateStart()");
  // The update runs in three stages: 0x0C8 announces the file with the first five header words,
  // 0x0C9 carries the content after the 32-byte header, and 0x0CA ends it.
  if (int r = SendCommand(makeCommand(
          0x0C8, {le32(head), le32(head + 4), le32(head + 8), le32(head + 12), le32(head + 16)}))) {
    trace::value(trace::Warning, "Device is not ready for firmware upgrade \n", r);
    // Puts the context in front of the text SendCommand left, so the chip's status stays readable
    // in the message.
    lastError_ = "the chip is not ready for a firmware update: " + lastError_;
    return r;
  }
  trace::emit(trace::Info, "Device is ready for firmware upgrade \n");
  uint32_t total = 0;
  for (;;) {
    // Zeroed in each round so that a short last piece is padded with zeros and not with bytes of
    // the piece before.
    uint8_t piece[32] = {};
    f.read(reinterpret_cast<char*>(piece), sizeof piece);
    const auto got = static_cast<uint32_t>(f.gcount());
    if (got == 0) {
      trace::emit(trace::Info, " read file error \n");
      break;
    }
    CxCommand data = makeCommand(0x0C9, {});
    // Rounds up to whole words: 5 bytes take two words. total still counts the bytes read, without
    // the padding.
    const uint32_t words = (got + 3) / 4;
    for (uint32_t w = 0; w < words; ++w) data.words[w] = le32(piece + 4 * w);
    data.header |= words;
    if (int r = SendCommand(data)) return r;
    total += got;
    // A non-zero answer from the callback stops after the current piece, and the end command is
    // then not sent.
    if (progress_ && progress_(user_, total, nullptr)) return rc::Stopped;
    // total leaves out the header, so it is added back here. A 100-byte file sends 32, 32 and 4
    // bytes, and 68 + 32 = 100 ends the loop.
    if (uint64_t{total} + sizeof head == size) {
      trace::emit(trace::Info, "The whole image has been written \n");
      break;
    }
  }
  if (int r = SendCommand(makeCommand(0x0CA, {}))) return r;
  if (status) {
    TransferStatus st{};
    st.size = sizeof st;
    st.direction = 1;
    st.done = total;
    // Copies no more than the caller's size field allows, so a caller with a smaller structure is
    // not overrun; a size of 0 stands for the full structure.
    std::memcpy(status, &st, std::min<size_t>(status->size ? status->size : sizeof st, sizeof st));
  }
  return rc::Ok;
}

int CxAudioHidDev20805::patchImage(uint32_t mode, const std::string& path, TransferStatus* status) {
  if (!(mode & (kSfsWrite | kSfsVerify))) return rc::InvalidArgument;
  if (!spi_) return rc::InvalidArgument;
  // The whole image is read and checked before the chip is touched.
  trace::emit(trace::Sfs, "EepromPatch: ====== opening file =========");
  std::vector<uint8_t> image;
  if (int r = readSfsImageFile(path, image, lastError_)) {
    if (r == rc::FileOpen) trace::emit(trace::Sfs | trace::Warning, "EepromPatch::fopen");
    return r;
  }
  const uint64_t size = image.size();
  SfsImageInfo parsed;
  if (int r = parseSfsImage(image, parsed, lastError_)) return r;
  // sfsUpgrade needs a known flash size, so an unknown part is refused while the chip is still
  // running undisturbed.
  if (eepromSize_ < 0) {
    trace::emit(trace::Sfs | trace::Warning, "EepromPatch: unknown flash size");
    lastError_ = "unknown flash size";
    return rc::DoesNotFit;
  }

  std::this_thread::sleep_for(settings_.imageSettle);
  // Must come before SpimemOpen, because the restart drops any open tunnel.
  if (int r = EepromPrepareForPatch()) return r;
  haveInfo_ = false;
  // A larger tunnel means fewer commits. The first attempt tries 4096, 3072, 2048 and 1024 bytes;
  // if the chip refuses, the second goes through 1024, 768, 512 and 256.
  uint32_t tunnel = 4096;
  trace::value(trace::Sfs, "EepromPatch: Configuring tunneling with step", 1024);
  int r = SpimemOpen(&tunnel, 1024);
  if (r == rc::ChipError) {
    tunnel = 1024;
    trace::change(trace::Sfs, "EepromPatch: Configuring tunneling with buffer size snd step", 1024, 256);
    r = SpimemOpen(&tunnel, 256);
  }
  if (r) return r;
  TunnelFlash flash(*this);
  SfsResult result;
  // With both mode bits set, writing wins.
  const unsigned sfsMode = (mode & kSfsWrite) ? kSfsWrite : kSfsVerify;
  r = sfsUpgrade(flash, image, parsed, sfsMode, result, lastError_,
                 [&](uint32_t done) { return progress_ ? progress_(user_, done, nullptr) : 0; });
  // Closed after a failed upgrade too; the upgrade's own error takes precedence over one from
  // closing.
  const int closed = SpimemClose();
  if (!r) r = closed;
  haveInfo_ = false;
  // Filled in on failure as well, so the caller can see how far the transfer got and how many
  // blocks differ.
  if (status) {
    TransferStatus st{};
    st.size = sizeof st;
    st.direction = sfsMode == kSfsWrite ? 1 : 0;
    st.done = sfsMode == kSfsWrite ? result.bytesDone : static_cast<uint32_t>(size);
    // A verification's differing blocks go to the mismatch count as well: the
    // updater reads that field, and a differing flash must not read as success.
    st.errorCount = result.differingBlocks;
    st.mismatchCount = result.differingBlocks;
    st.verified = sfsMode == kSfsVerify ? 1 : 0;
    std::memcpy(status, &st, std::min<size_t>(status->size ? status->size : sizeof st, sizeof st));
  }
  return r;
}

}  // namespace cxhid
