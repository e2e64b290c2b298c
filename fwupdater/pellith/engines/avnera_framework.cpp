/*
 * Brings a text image into one wireless chip by way of the host library's entries. update() checks
 * the file, binds the library, waits for a chip with the wanted serial and kind, and then makes up
 * to 16 attempts. Each attempt erases the flash, writes the blocks after the first, reads them
 * back, and ends with the first block. The open handle is carried from one attempt to the next,
 * and so is the note whether flash mode was entered on it. chipId_, callback_ and phase_ are set
 * before the block loops, because reportProgress() turns a phase's percentage into the overall one
 * from them.
 */
#include "fwupdater/pellith/engines/avnera_framework.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "common/log.h"
#include "fwupdater/pellith/dumps.h"
#include "fwupdater/pellith/engines/engine_support.h"
#include "platform/text.h"
#include "platform/vendor/vendor_library.h"

namespace {

constexpr char kTag[] = "AvneraFramework";
using engines::number;

// One row per chip kind. `buffer` is the 16-bit address that block data passes through. `page` is
// the high byte shared by the kind's registers, and the four fields after it are low bytes: for
// kind 12 the length register is 0xC434.
struct KindRegisters {
  uint32_t kind;
  uint16_t buffer;
  uint8_t page, address, bufferReg, length, start;
};
// Kind 16 passes chipKindOf() but has no row here, so the block functions answer -6 for it.
constexpr KindRegisters kKinds[] = {
    {12, 0xD312, 0xC4, 0x2E, 0x32, 0x34, 0x37},
    {13, 0xBB5C, 0xB5, 0x3B, 0x3F, 0x41, 0x44},
};

// Returns null for a kind without a row; both block functions turn that into -6 before they touch
// the chip.
const KindRegisters* registersOf(uint32_t kind) {
  for (const auto& k : kKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

// Any other code becomes 255, which is also the default of AvneraDeviceInfo::chipKind.
uint32_t chipKindOf(uint8_t code) { return code == 12 || code == 13 || code == 16 ? code : 255; }
uint32_t oneOrTwo(uint32_t v) { return v == 1 || v == 2 ? v : 0; }

// Lowest byte first, whatever the host's byte order: putLe(p, 0x4FF, 4) stores FF 04 00 00.
void putLe(uint8_t* p, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

// Each update() calls this again, and a library that is already bound is kept as it is.
uint32_t AvneraHostLibrary::load(const std::string& folder, std::string& why) {
  if (loaded()) return 0;
  if (const uint32_t e = kwplat::loadVendorLibrary(folder, avnera::kFileName, module, why)) return e;
  // Stays null when the entry symbol can't be bound. Each pointer then stays null too, and the one
  // check below covers both cases with 127.
  avnera::EntryOfOrdinal entry = nullptr;
  auto at = [&](int ordinal) { return entry ? entry(ordinal) : nullptr; };
  if (module.bind(avnera::kEntrySymbol, entry)) {
    list = reinterpret_cast<avnera::ListChips>(at(5));
    find = reinterpret_cast<avnera::FindChip>(at(6));
    open = reinterpret_cast<avnera::OpenChip>(at(7));
    information = reinterpret_cast<avnera::DeviceInformation>(at(8));
    readMemory = reinterpret_cast<avnera::ReadMemory>(at(41));
    flashMode = reinterpret_cast<avnera::EnterFlashMode>(at(47));
    erase = reinterpret_cast<avnera::EraseFlash>(at(44));
    send = reinterpret_cast<avnera::SendRecord>(at(10));
    reply = reinterpret_cast<avnera::ReadReply>(at(11));
    reset = reinterpret_cast<avnera::ResetChip>(at(24));
    close = reinterpret_cast<avnera::CloseChip>(at(4));
  }
  // Starting over from an empty struct also makes loaded() false, so the next call tries again
  // instead of running with half the entries.
  if (!list || !find || !open || !information || !readMemory || !flashMode || !erase || !send || !reply || !reset ||
      !close) {
    *this = AvneraHostLibrary{};
    why = "an entry of the host library is missing";
    return 127;
  }
  // Its device threads and state stay mapped for the life of the process.
  (void)module.pin();
  return 0;
}

// Each line gives one byte: the hex number's low eight bits. The word after it must be there but
// is not used. An empty line is an error, also at the end of the file, while a single final line
// end adds no line. `badLine` counts from 1, and on failure `out` still holds the bytes of the
// lines before it.
uint32_t parseAvneraImage(const std::string& text, std::vector<uint8_t>& out, size_t& badLine) {
  out.clear();
  badLine = 0;
  std::istringstream in(text);
  size_t lineNo = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    // With CR LF line ends getline leaves the CR in place, where it would count towards the 255
    // characters.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    unsigned int value = 0;
    // Room for the 255 characters that the format allows plus the terminating zero.
    char word[256];
    // A longer line would be cut into two by a fixed line buffer and shift
    // every byte after it.
    if (line.size() > 255 || std::sscanf(line.c_str(), "%x %255s", &value, word) != 2) {
      badLine = lineNo;
      return 30;
    }
    out.push_back(uint8_t(value & 0xFF));
  }
  return 0;
}

AvneraFramework::AvneraFramework(std::shared_ptr<IUpdaterClock> clock, std::string libraryFolder)
    : clock_(std::move(clock)), folder_(std::move(libraryFolder)) {}

// `p` is the percentage within the current phase: 50 is shown as 28.5 while writing (11 + 35 *
// 0.5) and as 73 while verifying (46 + 54 * 0.5). In any other phase nothing is reported.
void AvneraFramework::reportProgress(uint32_t p) {
  if (!callback_) return;
  // Verifying ends short of 100 (at 99.46), which is kept for after the
  // reset; writing ends at 46, where verifying starts, never going back.
  const int32_t phase = phase_.load();
  if (phase == 4) callback_->onProgress(chipId_.load(), 11.0f + 35.0f * float(std::min<uint32_t>(p, 100)) / 100.0f);
  else if (phase == 5) callback_->onProgress(chipId_.load(), 46.0f + 54.0f * float(std::min<uint32_t>(p, 99)) / 100.0f);
}

// Opens the chip just long enough to read its details and closes it again. On false `info` may be
// partly filled; enumerateDevices() then drops it.
bool AvneraFramework::attachDevice(AvneraDeviceInfo& info, uint32_t serial, uint32_t port) {
  // The same query goes to find and to open; the index that find returns picks the chip for open.
  const uint32_t query[5] = {0, serial, 0, 0, 0};
  int index = -1;
  if (const int e = host_.find(1, query, &index); e != 0 || index < 0) {
    KW::LogE(kTag) << "Failed to find device. Error: " << e;
    return false;
  }
  avnera::HostDevice* h = nullptr;
  if (const int e = host_.open(query, index, &h); e != 0 || !h) {
    KW::LogE(kTag) << "Failed to open device. Error: " << e;
    return false;
  }
  info.serial = info.deviceId = serial;
  info.port = port;
  clock_->sleepMs(50);
  uint32_t block[4] = {};
  // A failure here costs no more than the version: the entry is still used, since the choice of a
  // chip rests on serial and kind.
  if (const int e = host_.information(h, block)) {
    KW::LogW(kTag) << "Failed to get device information. Error: " << e;
  } else {
    info.version = block[1];
    info.revision = block[3];
  }
  info.deviceType = oneOrTwo(h->deviceType);
  info.chipKind = chipKindOf(uint8_t(h->chipKindCode));
  info.auxMode = oneOrTwo(h->auxMode);
  info.twiMode = oneOrTwo(h->twiMode);
  info.revision = h->revision;
  clock_->sleepMs(50);
  uint8_t kind = 0;
  // The kind read from the chip itself replaces the one taken from the handle, so a chip that
  // can't answer this read is not listed. The handle is closed before the error is looked at, so
  // both ways out release it.
  const int e = host_.readMemory(h, 0, 0xF004, 1, &kind);
  host_.close(h);
  if (e != 0) {
    KW::LogE(kTag) << "Failed to get device chip type. Error: " << e;
    return false;
  }
  info.chipKind = chipKindOf(kind);
  return true;
}

// Lists ten chips at most, the size of both arrays, and leaves out those that can't be attached.
// Each listed chip costs at least the two 50 ms pauses of attachDevice().
void AvneraFramework::enumerateDevices(std::vector<AvneraDeviceInfo>& out) {
  out.clear();
  uint16_t ports[10] = {};
  uint32_t serials[10] = {};
  const int n = host_.list(0, 10, ports, serials);
  // A negative count from the library runs no pass, and one above ten can't run past the arrays.
  for (int i = 0; i < std::min(n, 10); ++i) {
    AvneraDeviceInfo info;
    if (attachDevice(info, serials[i], ports[i])) out.push_back(info);
  }
  if (out.empty()) KW::LogI(kTag) << "Avnera devices are not found";
}

// Fills the chip's transfer buffer, sets the flash address, buffer address and length, and then
// sends the start and the commit. It stops at the first library error and returns it; -6 means an
// unknown kind and -3 no handle. A zero length or null data counts as done. The length travels in
// two bytes, so it must stay below 65536; update() passes 1024 at most.
int AvneraFramework::writeFlashBlock(avnera::HostDevice* h, uint32_t chipKind, uint32_t address, uint32_t length,
                                     const uint8_t* data) {
  const KindRegisters* k = registersOf(chipKind);
  if (!k) return -6;
  if (!h) return -3;
  if (length == 0 || !data) return 0;
  // The buffer is filled in pieces of up to 256 bytes: 600 bytes go as 256, 256 and 88.
  for (uint32_t off = 0; off < length; off += 256) {
    if (const int e = h->functions->writeTransferBuffer(h, off, std::min(256u, length - off), data + off)) return e;
    clock_->sleepMs(4);
  }
  clock_->sleepMs(4);
  // Byte 4 of the record is 4 plus the size of the value, bytes 6 and 7 are the register, and the
  // value starts at byte 8. Length 1024 on kind 12 gives FF 04 00 00 06 00 34 C4 00 04.
  auto writeRegister = [&](uint8_t reg, uint32_t value, int bytes) {
    uint8_t r[28] = {};
    putLe(r, 0x4FF, 4);
    r[4] = uint8_t(bytes == 4 ? 8 : bytes == 2 ? 6 : 5);
    r[6] = reg;
    r[7] = k->page;
    putLe(r + 8, value, bytes);
    const int e = host_.send(h, r);
    clock_->sleepMs(4);
    return e;
  };
  if (const int e = writeRegister(k->address, address, 4)) return e;
  if (const int e = writeRegister(k->bufferReg, k->buffer, 2)) return e;
  if (const int e = writeRegister(k->length, length, 2)) return e;
  // Comes after the other three registers, so that address, buffer and length are in place by
  // then.
  if (const int e = writeRegister(k->start, 0, 1)) return e;
  uint8_t commit[28];
  std::memset(commit, 0xCC, sizeof commit);  // the tail of a commit is no part of it
  putLe(commit, 0x4FF, 4);
  commit[4] = 0x02;
  commit[5] = 0x03;
  if (const int e = host_.send(h, commit)) return e;
  // Ten times the pause after the other records, and the caller's next block waits for it.
  clock_->sleepMs(40);
  return 0;
}

// Has the chip bring the flash range into its buffer with two records, then fetches the buffer
// piece by piece. `out` needs room for `length` bytes, and after an error it may be partly filled.
// The codes -6 and -3 mean the same as in writeFlashBlock().
int AvneraFramework::readFlashBlock(avnera::HostDevice* h, uint32_t chipKind, uint32_t address, uint32_t length,
                                    uint8_t* out) {
  const KindRegisters* k = registersOf(chipKind);
  if (!k) return -6;
  if (!h) return -3;
  if (length == 0 || !out) return 0;
  uint8_t r[28] = {};
  putLe(r, 0x4FF, 4);
  r[4] = 0x0A;
  r[5] = 0x0D;
  putLe(r + 6, address, 4);
  putLe(r + 10, k->buffer, 2);
  putLe(r + 12, length, 2);
  if (const int e = host_.send(h, r)) return e;
  clock_->sleepMs(4);
  // The second record reuses the first: just bytes 4 and 5 change, while address, buffer and
  // length stay in it.
  r[4] = 0x02;
  r[5] = 0x84;
  if (const int e = host_.send(h, r)) return e;
  clock_->sleepMs(4);
  // One request and one reply per 16 bytes: a full block of 1024 takes 64 rounds with two 4 ms
  // pauses each, about half a second of waiting.
  for (uint32_t off = 0; off < length; off += 16) {
    const uint32_t n = std::min(16u, length - off);
    // Address within the chip's buffer, not in flash: the second piece on kind 12 is at 0xD322 and
    // is sent as 22 D3.
    const uint16_t reg = uint16_t(k->buffer + off);
    uint8_t read[28] = {};
    putLe(read, 0x4FD, 4);
    read[4] = 0x05;
    read[5] = 0x81;
    read[6] = uint8_t(reg);
    read[7] = uint8_t(reg >> 8);
    read[8] = uint8_t(n);
    if (const int e = host_.send(h, read)) return e;
    clock_->sleepMs(4);
    // The data starts at byte 8, so the 24 bytes hold exactly the 16 that one round asks for.
    uint8_t reply[24] = {};
    if (const int e = host_.reply(h, reply)) return e;
    std::memcpy(out + off, reply + 8, n);
    clock_->sleepMs(4);
  }
  return 0;
}

// Blocks the caller for the whole run. Failures before the attempts end it at once; those within
// an attempt are retried, and the result keeps the last one.
ChipUpdateResult AvneraFramework::update(int32_t productType, int32_t chipId, const KW::DeviceInfo& device,
                                         const std::u16string& file, KW::IFirmwareProgressCallback* callback,
                                         bool testMode) {
  KW::LogI(kTag) << "Product: " << productTypeName(uint32_t(productType)) << ". Chip ID to upgrade: " << chipId
                 << ". Device vendor ID for upgrade: " << device.vendorId << ". Product ID: " << device.productId;
  ChipUpdateResult r;
  chipId_ = chipId;
  callback_ = callback;
  phase_ = 0;
  if (callback) callback->onProgress(chipId, 0.0f);
  avnera::HostDevice* handle = nullptr;
  // Every return goes through here, directly or by fail(), because this is what closes the chip's
  // handle.
  auto finish = [&]() {
    if (handle) host_.close(handle);
    handle = nullptr;
    if (r.error != 0) KW::LogE(kTag) << r.message;
    KW::LogI(kTag) << "Firmware upgrade complete";
    dumpUpdateResult(r, kTag);
    return r;
  };
  auto fail = [&](int32_t error, int32_t engineError, std::u16string message) {
    r.error = error;
    r.engineError = engineError;
    r.message = std::move(message);
    return finish();
  };
  if (chipId != 0 && chipId != 1) return fail(13, 0, u"Invalid value for the 'Chip ID'!");
  uint64_t size = 0;
  // The check is given `r` itself, so its failure goes to finish() without passing through fail().
  if (engines::checkFirmwareFile(file, engines::MissingFileText::WithPath, r, size) != 0) return finish();
  r.fileSize = size;
  if (callback) callback->onProgress(chipId, 3.0f);

  std::string why;
  if (const uint32_t e = host_.load(folder_, why)) {
    KW::LogE(kTag) << "Failed to load the host library '" << avnera::kFileName << "'. Directory: " << folder_ << ". "
                   << why;
    return fail(int32_t(e), 0, u"Failed to load the Avnera host library");
  }

  KW::LogI(kTag) << "Search Avnera devices ...";
  // A chip's serial is compared with vendor ID and product ID joined: 0x1234 and 0x0A12 give
  // 0x12340A12.
  const uint32_t wanted = uint32_t(device.vendorId) << 16 | device.productId;
  std::vector<AvneraDeviceInfo> list;
  const uint64_t start = clock_->nowMs();
  // Lists at least once and then every 100 ms, until the serial shows up or 30 seconds have
  // passed. With a zero vendor or product ID nothing can match, and the full time is waited.
  for (;;) {
    enumerateDevices(list);
    const bool present = device.vendorId != 0 && device.productId != 0 &&
                         std::any_of(list.begin(), list.end(), [&](const AvneraDeviceInfo& d) {
                           return d.serial != 0 && d.serial == wanted;
                         });
    if (present || clock_->nowMs() - start >= 30000) break;
    clock_->sleepMs(100);
  }
  if (list.empty()) return fail(1168, 0, u"No Avnera devices found");
  int dongles = 0, headsets = 0;
  const AvneraDeviceInfo* selected = nullptr;
  // Chip ID 1 means the dongle (kind 12), chip ID 0 the headset (kind 13).
  const uint32_t wantedKind = chipId == 1 ? 12 : 13;
  // A dongle and a headset may carry the same serial, so they are counted apart: a second chip
  // matters only when it is of the wanted kind.
  for (const auto& d : list) {
    if (d.serial != wanted) continue;
    dongles += d.chipKind == 12;
    headsets += d.chipKind == 13;
    if (!selected && d.chipKind == wantedKind) selected = &d;
  }
  const bool tooMany = (wantedKind == 12 && dongles > 1) || (wantedKind == 13 && headsets > 1);
  if (!selected || tooMany) logAvneraDevices(list, u"Connected Avnera devices", kTag);
  if (!selected) return fail(1168, 0, u"No Avnera devices found to upgrade (empty serial)");
  if (wantedKind == 12 && dongles > 1) return fail(4, 0, u"More than one Avnera device (dongles) connected!");
  if (wantedKind == 13 && headsets > 1) return fail(4, 0, u"More than one Avnera device (headsets) connected!");
  // A copy, because a later attempt refills `list` and would leave `selected` pointing at a
  // destroyed entry.
  const AvneraDeviceInfo chip = *selected;
  if (callback) callback->onProgress(chipId, 7.0f);
  logAvneraDevice(chip, u"Avnera device to upgrade", kTag);
  if (callback) callback->onProgress(chipId, 11.0f);

  std::string text;
  {
    std::ifstream in(kwplat::toUtf8(file), std::ios::binary);
    if (!in) return fail(30, 0, u"Failed to open file (wth firmware) '" + file + u"'");
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  KW::LogI(kTag) << "File size: " << size << ". Read file with firmware ...";
  if (text.empty()) return fail(30, 0, u"File (with firmware) '" + file + u"' is empty");
  std::vector<uint8_t> image;
  size_t badLine = 0;
  if (parseAvneraImage(text, image, badLine) != 0) {
    KW::LogE(kTag) << "Invalid line " << badLine;
    return fail(30, 0, u"File (wth firmware) '" + file + u"' contains invalid data");
  }
  if (image.empty()) return fail(13, 0, u"Zero number of bytes to upgrade");
  // Counts image bytes, as handledBytes and failedBytes do, while r.fileSize is the size of the
  // text file.
  const uint32_t n = uint32_t(image.size());
  KW::LogI(kTag) << "The number of bytes to write: " << n << ". Trying to upgrade ...";
  // Rounds up: 2500 bytes make 3 chunks of 1024, 1024 and 452. An image of up to 1024 bytes is one
  // chunk, and both block loops below are then skipped.
  const uint32_t chunks = (n + kBlock - 1) / kBlock;
  const uint32_t first = std::min(n, kBlock);
  bool needFlashMode = true;
  std::vector<uint8_t> back(2048);

  // A failed attempt starts over from the erase after two seconds. Attempts 0 to 7 keep a handle
  // that is open; from attempt 8 on it is closed each time and the chip is looked up afresh.
  for (int k = 0; k < 16; ++k) {
    // Clears what the last attempt left, or a later success would still carry its error and byte
    // counts.
    r.error = r.engineError = 0;
    r.message.clear();
    r.handledBytes = r.failedBytes = 0;
    r.isVerified = false;
    // Only records the failure. The caller must still leave the attempt, and the handle stays open
    // for the next one.
    auto attemptFailed = [&](int32_t error, int32_t engineError, std::u16string message) {
      r.error = error;
      r.engineError = engineError;
      r.message = std::move(message);
      KW::LogE(kTag) << r.message;
    };
    if (k > 0) clock_->sleepMs(2000);
    if (k >= 8 && handle) {
      host_.close(handle);
      handle = nullptr;
      needFlashMode = true;
      enumerateDevices(list);
      logAvneraDevices(list, u"Connected Avnera devices", kTag);
    }
    // Taken on the first attempt, after the close above, and after an attempt that failed to find
    // or open the chip.
    if (!handle) {
      KW::LogI(kTag) << "Try to find Avnera device. Serial: " << chip.serial << ". Vendor ID: " << device.vendorId
                     << ". Product ID: " << device.productId << ". Attempt: " << k;
      // The library lists again: a chip that restarted has a new place.
      uint16_t ports[10];
      uint32_t serials[10];
      (void)host_.list(0, 10, ports, serials);
      const uint32_t query[5] = {0, chip.serial, 0, 0, 0};
      int index = -1;
      if (const int e = host_.find(1, query, &index); e != 0 || index < 0) {
        attemptFailed(1168, e, u"Failed to find the Avnera device to upgrade");
        continue;
      }
      KW::LogI(kTag) << "Try to attach Avnera device. Attempt: " << k;
      clock_->sleepMs(1000);
      if (const int e = host_.open(query, index, &handle); e != 0 || !handle) {
        handle = nullptr;
        attemptFailed(1168, e, u"Failed to open the Avnera device");
        continue;
      }
      needFlashMode = true;
    }
    phase_ = 4;
    // Needed once per opened handle. A failure leaves the flag set, so the next attempt enters
    // flash mode again; a later write or verify error does not.
    if (needFlashMode) {
      KW::LogI(kTag) << "Enter flash mode. Attempt: " << k << ". Number of chunks: " << chunks;
      clock_->sleepMs(1000);
      // Flash mode, erase, block writes and reads are skipped in test mode, though the chip is
      // still opened and later reset. The call takes the handle's address, so keep no older copy
      // of the handle across it.
      if (!testMode)
        if (const int e = host_.flashMode(&handle)) {
          attemptFailed(29, e, u"Failed to enter flash mode");
          continue;
        }
      needFlashMode = false;
    }
    KW::LogI(kTag) << "Try to erase serial memory. Attempt: " << k;
    clock_->sleepMs(1000);
    if (!testMode)
      if (const int e = host_.erase(handle, 0, n, image.data(), 40)) {
        attemptFailed(29, e, u"Failed to erase memory");
        continue;
      }
    KW::LogI(kTag) << "Write to memory.... Attempt: " << k;
    // Starts behind the first block, which is left for the end.
    uint32_t handled = first;
    bool failed = false;
    for (uint32_t i = 1; i < chunks && !failed; ++i) {
      const uint32_t len = std::min(kBlock, n - handled);
      if (testMode) {
        clock_->sleepMs(50);
      } else if (const int e = writeFlashBlock(handle, chip.chipKind, handled, len, image.data() + handled)) {
        r.handledBytes = handled;
        r.failedBytes = n - handled;
        attemptFailed(29, e, u"Failed to write data to memory");
        failed = true;
        break;
      }
      handled += len;
      // The product is 32 bits wide, which holds for images up to 42,949,672 bytes. With 2500
      // bytes, 2048 handled gives 81, shown as 39.35.
      reportProgress(handled * 100 / n);
    }
    if (failed) continue;
    KW::LogI(kTag) << "Trying to verify bytes .... Attempt: " << k;
    phase_ = 5;
    // Verifying is a second pass over the same blocks, begun once all of them are written.
    uint32_t offset = first;
    for (uint32_t i = 1; i < chunks && !failed; ++i) {
      const uint32_t len = std::min(kBlock, n - offset);
      if (testMode) {
        clock_->sleepMs(50);
      } else {
        // A read that fails gives 30 with the library's code, a difference in the data gives 13
        // with 0. Both end the attempt.
        if (const int e = readFlashBlock(handle, chip.chipKind, offset, len, back.data())) {
          r.handledBytes = offset;
          r.failedBytes = n - offset;
          attemptFailed(30, e, u"Failed to read data from memory. Buffer offset: " + number(offset));
          failed = true;
          break;
        }
        if (std::memcmp(back.data(), image.data() + offset, len) != 0) {
          r.handledBytes = offset;
          r.failedBytes = n - offset;
          attemptFailed(13, 0, u"Failed to verify data. Buffer offset: " + number(offset));
          failed = true;
          break;
        }
      }
      offset += len;
      reportProgress(offset * 100 / n);
    }
    if (failed) continue;
    // The first block makes the chip bootable: written and checked last.
    KW::LogI(kTag) << "Write first block to memory. Chunk: 0. Attempt: " << k << ". Handled: " << handled
                   << ". Bytes to write: " << first;
    if (!testMode) {
      if (const int e = writeFlashBlock(handle, chip.chipKind, 0, first, image.data())) {
        attemptFailed(29, e, u"Failed to write first block to memory");
        failed = true;
      } else if (const int e2 = readFlashBlock(handle, chip.chipKind, 0, first, back.data())) {
        attemptFailed(30, e2, u"Failed to read first block from memory. Buffer offset: 0");
        failed = true;
      } else if (std::memcmp(back.data(), image.data(), first) != 0) {
        attemptFailed(13, 0, u"Failed to verify first block. Buffer offset: 0");
        failed = true;
      }
    }
    // Everything but the first block counts as handled: of 2500 bytes, 1476 handled and 1024
    // failed.
    if (failed) {
      r.handledBytes = n - first;
      r.failedBytes = first;
      continue;
    }
    r.handledBytes = n;
    r.failedBytes = 0;
    r.message = u"SUCCESS";
    // Test mode reads nothing back, so it can't claim a verified image.
    r.isVerified = !testMode;
    break;
  }
  // Reached with an error when all 16 attempts failed; the chip then gets no reset. After a
  // success the handle is still open, as the reset needs it.
  if (r.error == 0) {
    // Also in test mode: the chip was brought into its loader for the run,
    // and only the reset brings the headset back.
    KW::LogI(kTag) << "Reset device ...";
    clock_->sleepMs(3000);
    // A failed reset is logged but doesn't undo the success: the error stays 0 and isRebooted
    // stays false.
    if (const int e = host_.reset(handle)) KW::LogE(kTag) << "Failed to reset the device. Error: " << e;
    else r.isRebooted = true;
    clock_->sleepMs(5000);
    if (callback) callback->onProgress(chipId, 100.0f);
  }
  return finish();
}
