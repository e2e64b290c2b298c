/*
 * Checks an SFS image, plans how it goes into an SPI flash, and runs that plan so that one valid
 * header remains while the other is rewritten. Image and flash are each reduced to an info struct;
 * planSfsUpgrade combines the two into block ranges and a list of step codes. A writing run is
 * first simulated against the flash contents, and only then is the flash unprotected and the plan
 * executed. In a step code the top digit is the action (4 invalidate, 2 write, 1 verify, 3
 * validate), and a middle digit of 1 selects header and destination set 1, while other values
 * select 0. The planner, the safety check and the runner must agree on this coding.
 */
#include "fwupdater/codecchip/sfs.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "fwupdater/codecchip/cx_formats.h"
#include "fwupdater/codecchip/cx_trace.h"

namespace cxhid {

namespace {

// Neither reader checks bounds, so callers make sure of the length first; the header fields used
// here end at byte 47.
uint16_t le16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
uint32_t le32(std::span<const uint8_t> b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

std::span<const uint8_t> blockOf(std::span<const uint8_t> image, uint32_t n) {
  return image.subspan(size_t{n} * kSfsBlock, kSfsBlock);
}

// Reno when the words at 28 and 32 are not both all-ones, else Hudson when
// those at 16 and 20 are not; 0 for neither.
uint32_t headerLayout(std::span<const uint8_t> header, uint32_t& version) {
  // The order matters, since a header that has both pairs filled counts as Reno. `version` is left
  // alone when neither layout matches, and the returned 0x10 or 0x08 becomes the first bit of the
  // image's kindFlags.
  if (le32(header, 28) != 0xFFFFFFFF || le32(header, 32) != 0xFFFFFFFF) {
    version = le32(header, 28);
    return 0x10;
  }
  if (le32(header, 16) != 0xFFFFFFFF || le32(header, 20) != 0xFFFFFFFF) {
    version = le32(header, 16);
    return 0x08;
  }
  return 0;
}

bool isHeaderMagic(uint8_t kind) {
  return kind == sfskind::Header || kind == sfskind::Invalidated || kind == sfskind::InvalidatedReno;
}

std::string blockText(uint32_t b) { return "block " + std::to_string(b) + ": "; }

// The four characters of a FILE structure's id: six bits each from bit 8 on,
// each plus 32.
std::string fileIdText(uint32_t id) {
  std::string t;
  // A six-bit value of 33 gives 65, the letter 'A'; the first character comes from bits 8 to 13.
  for (int shift = 8; shift <= 26; shift += 6) t += static_cast<char>(((id >> shift) & 0x3F) + 32);
  return t;
}

void traceLength(const char* what, uint32_t length) { trace::value(trace::Sfs, what, static_cast<long>(length)); }

}  // namespace

// The state goes in and comes out without zlib's inversion, so calls can be chained: header first,
// then each data span, gives the same result as one run over the joined bytes.
uint32_t sfsCrc(uint32_t state, std::span<const uint8_t> bytes) {
  // zlib keeps the register inverted on both ends.
  uLong c = ~state & 0xFFFFFFFFu;
  while (!bytes.empty()) {
    // zlib takes the length as uInt, so longer input is fed in pieces of at most 1 GiB.
    const size_t n = std::min<size_t>(bytes.size(), 1u << 30);
    c = ::crc32(c, bytes.data(), static_cast<uInt>(n));
    bytes = bytes.subspan(n);
  }
  return ~static_cast<uint32_t>(c);
}

// Returns the fourth magic byte as the kind, with 0 for anything that is not an SFS structure. At
// least 8 bytes are required although four are looked at, so short reads must fetch 8.
uint8_t sfsKind(std::span<const uint8_t> block) {
  if (block.size() < 8 || block[0] != 'S' || block[1] != 'F' || block[2] != 'S') return 0;
  return block[3];
}

uint16_t sfsLength(std::span<const uint8_t> block) { return block.size() < 6 ? 0 : le16(block, 4); }

// Reads the header fields, then proves the check values, then walks the structures from block 2.
// `out` is filled along the way, so after a failure it holds partial results.
int parseSfsImage(std::span<const uint8_t> image, SfsImageInfo& out, std::string& error) {
  out = {};
  error.clear();
  if (trace::wanted(trace::Sfs)) {
    trace::value(trace::Sfs, "HandleImageFile: file size", static_cast<long>(image.size()));
    trace::value(trace::Sfs, "HandleImageFile: # of blocks", static_cast<long>(image.size() / kSfsBlock));
  }
  if (image.empty() || image.size() % kSfsBlock != 0 || image.size() / kSfsBlock > kSfsMaxBlocks) {
    error = "image size " + std::to_string(image.size()) + " is not a multiple of 4096 up to 16 MiB";
    return rc::DoesNotFit;
  }
  out.blocks = static_cast<uint32_t>(image.size() / kSfsBlock);
  trace::emit(trace::Sfs, "HandleImageFile: ====== opening file =========");
  for (uint32_t b = 0; b < std::min<uint32_t>(out.blocks, 2); ++b) {
    trace::value(trace::Sfs, "Reading block at offset", static_cast<long>(b * kSfsBlock));
    if (sfsKind(blockOf(image, b)) == sfskind::Header) trace::emit(trace::Sfs, "HandleImageFile: HEADER block");
  }
  const auto h0 = blockOf(image, 0);
  if (sfsKind(h0) != sfskind::Header) {
    error = blockText(0) + "no SFS header";
    return rc::SfsInvalid;
  }
  out.kindFlags = headerLayout(h0, out.version);
  if (!out.kindFlags) {
    error = blockText(0) + "header of neither the Reno nor the Hudson layout";
    return rc::SfsInvalid;
  }
  // This comparison has to come before the size flags are added to kindFlags below.
  const bool reno = out.kindFlags == 0x10;
  trace::emit(trace::Sfs, reno ? "  HandleImageFile: Reno SFS" : "  HandleImageFile: Hudson SFS");
  // A second header is recognised by its magic alone; sizes and area for both partitions are taken
  // from block 0.
  const bool second = out.blocks > 1 && sfsKind(blockOf(image, 1)) == sfskind::Header;
  out.partitions = second ? 2 : 1;
  out.sfsSize = le16(h0, 6);
  out.areaFirst = le16(h0, 44);
  out.areaLast = le16(h0, 46);
  // From version 0x30000 on, the header names the first and last block of the area, both
  // inclusive, and the partitions share it equally. An area of 2..17 with two partitions gives 16
  // / 2 = 8 blocks each. Earlier versions use the SFS size as the partition size.
  if (out.version >= 0x30000) {
    if (out.areaLast < out.areaFirst || out.areaFirst < out.partitions) {
      error = blockText(0) + "partition area " + std::to_string(out.areaFirst) + ".." + std::to_string(out.areaLast) +
              " is empty or overlaps the headers";
      return rc::SfsInvalid;
    }
    out.partitionSize = (out.areaLast - out.areaFirst + 1) / out.partitions;
  } else {
    out.partitionSize = out.sfsSize;
  }
  // Flag 0x04 marks an image whose block count equals the SFS size. Otherwise 0x01 or 0x02 records
  // on which side of version 0x30000 it lies, and 0x02 changes how the walk below steps over
  // PADDING.
  if (out.sfsSize == out.blocks) out.kindFlags |= 0x04;
  else out.kindFlags |= out.version <= 0x2FFFF ? 0x01 : 0x02;
  const bool partial = (out.kindFlags & 0x02) != 0;

  // The check value of each header over the partition's data, which ends 8
  // bytes into the first PADDING block.
  std::vector<std::span<const uint8_t>> data;
  bool paddingMet = false;
  // Only the first partition's data is collected, as views into the image. If no PADDING turns up,
  // the whole partition counts as data.
  for (uint32_t b = out.areaFirst; b < out.areaFirst + out.partitionSize && !paddingMet; ++b) {
    if (b >= out.blocks) {
      error = blockText(b) + "the partition's data run past the end of the image";
      return rc::SfsInvalid;
    }
    auto blk = blockOf(image, b);
    if (sfsKind(blk) == sfskind::Padding) {
      data.push_back(blk.first(8));
      paddingMet = true;
    } else {
      data.push_back(blk);
    }
  }
  for (uint32_t h = 0; h < out.partitions; ++h) {
    // Both headers are checked against the same data. The bytes fed in include the stored check
    // value, so a match shows as a fixed end state and the value never has to be extracted.
    uint32_t crc = sfsCrc(kSfsCrcInit, blockOf(image, h));
    for (auto d : data) crc = sfsCrc(crc, d);
    if (crc != kSfsCrcGood) {
      error = blockText(h) + "check value does not match";
      return rc::SfsInvalid;
    }
  }

  // The structures behind the headers; each must lie inside the file. A
  // FILE before the partition area is a protected one, kept across upgrades
  // (the upgrade's tail place lies behind them); one after an ENCAPSULATION
  // structure of its partition is encapsulated in it.
  const uint16_t uartBoot = le16(h0, 24), i2cBoot = le16(h0, 26);
  uint32_t p = 0;
  bool encapsulated = false;
  // Structures with a length are skipped as a whole, while ENCAPSULATION, END and unknown blocks
  // advance by one, so whatever follows them directly is visited.
  for (uint32_t b = 2; b < out.blocks;) {
    auto blk = blockOf(image, b);
    const uint8_t kind = sfsKind(blk);
    const uint32_t len = sfsLength(blk);
    uint32_t advance = 1;
    switch (kind) {
      case sfskind::Encapsulation:
        traceLength("  HandleImageFile: ENCAPSULATION block", len);
        // A negative index means not found yet, so the first structure of its kind in the
        // partition wins.
        if (out.part[p].encapsulation < 0) out.part[p].encapsulation = static_cast<int32_t>(b);
        encapsulated = true;
        break;
      case sfskind::End:
        traceLength("  HandleImageFile: END block", len);
        if (out.part[p].end < 0) out.part[p].end = static_cast<int32_t>(b);
        break;
      case sfskind::Padding:
        traceLength("  HandleImageFile: PADDING block", len);
        if (out.part[p].padding < 0) out.part[p].padding = static_cast<int32_t>(b);
        // With flag 0x02 the walk moves on by one block whatever length the PADDING states, so a
        // structure directly behind it is still found.
        advance = partial ? 1 : len;
        // PADDING closes a partition. The index stays at 1 after that because there are only two
        // entries, so what follows a second PADDING still counts for part[1].
        p = std::min<uint32_t>(p + 1, 1);
        encapsulated = false;
        break;
      case sfskind::File:
        if (out.version >= 0x30000 && b < out.areaFirst) {
          traceLength("  HandleImageFile: Protected FILE block", len);
          // The sum goes into part[0] even for two partitions; planSfsUpgrade adds it to the place
          // of the END block.
          out.part[0].protectedFileBlocks += len;
        } else {
          traceLength(encapsulated ? "  HandleImageFile: Encapsulated FILE block" : "  HandleImageFile: FILE block",
                      len);
        }
        trace::text(trace::Sfs, "  HandleImageFile: FILE ID", fileIdText(le32(blk, 8)));
        advance = len;
        break;
      case sfskind::Chunk:
        traceLength("  HandleImageFile: CHUNK block", len);
        advance = len;
        break;
      case sfskind::Image:
        traceLength("  HandleImageFile: IMAGE block", len);
        advance = len;
        break;
      case sfskind::Boot:
        traceLength("  HandleImageFile: BOOT block", len);
        trace::emit(trace::Sfs, reno            ? "  HandleImageFile: Other Reno bootloader"
                                : b == i2cBoot  ? "  HandleImageFile: I2C bootloader"
                                : b == uartBoot ? "  HandleImageFile: UART bootloader"
                                                : "  HandleImageFile: ROM bootloader");
        advance = len;
        break;
      case sfskind::Header:
        trace::value(trace::Sfs | trace::Warning, "HandleImageFile: More than 2 headers found", static_cast<long>(b));
        advance = len;
        break;
      case sfskind::Invalidated:
      case sfskind::InvalidatedReno:
      case 'G':
      case 'N':
        trace::value(trace::Sfs | trace::Warning, "HandleImageFile: Unexpected header found",
                     static_cast<long>(le32(blk, 0)));
        advance = len;
        break;
      default:
        break;
    }
    // A length of 0 would leave the walk on the same block forever.
    if (advance == 0) {
      error = blockText(b) + "structure of length 0";
      return rc::SfsInvalid;
    }
    // PADDING is exempt: its stated length may reach past the file, which simply ends the walk.
    if (kind != sfskind::Padding && uint64_t{b} + advance > out.blocks) {
      error = blockText(b) + "structure of " + std::to_string(advance) + " blocks runs past the end of the image";
      return rc::SfsInvalid;
    }
    b += advance;
  }
  // A full image ends both partitions with one END block.
  if (out.part[0].end < 0) out.part[0].end = out.part[1].end;
  // The walk's findings for the second partition are replaced by those of the first, moved up by
  // one partition: with 100 blocks per partition, an ENCAPSULATION at 10 gives 110. Negative
  // entries stay negative, so a missing structure is not turned into a block number.
  if (out.partitions == 2 && !(out.kindFlags & 0x04)) {
    auto shift = [&](int32_t v) { return v < 0 ? v : v + static_cast<int32_t>(out.partitionSize); };
    out.part[1].encapsulation = shift(out.part[0].encapsulation);
    out.part[1].padding = shift(out.part[0].padding);
    out.part[1].end = shift(out.part[0].end);
  }
  if (trace::wanted(trace::Sfs)) {
    trace::value(trace::Sfs, "HandleImageFile: version", static_cast<long>(out.version));
    trace::value(trace::Sfs, "HandleImageFile: SFS size", static_cast<long>(out.sfsSize));
    trace::value(trace::Sfs, "HandleImageFile: partitions", static_cast<long>(out.partitions));
    trace::value(trace::Sfs, "HandleImageFile: partition size", static_cast<long>(out.partitionSize));
    trace::value(trace::Sfs, "HandleImageFile: kind flags", static_cast<long>(out.kindFlags));
  }
  return rc::Ok;
}

int readSfsImageFile(const std::string& path, std::vector<uint8_t>& image, std::string& error) {
  uint64_t size = 0;
  const int r = readFileWithin(path, kMaxImageFileBytes, rc::DoesNotFit, image, &size);
  if (r == rc::FileOpen) error = "cannot open " + path;
  if (r == rc::FileRead) error = "cannot read " + path;
  // An empty or unaligned file reads without error, so it is turned down here with the same code
  // as one over the limit, and the buffer is emptied.
  if (r == rc::DoesNotFit || (r == rc::Ok && (size == 0 || size % kSfsBlock))) {
    trace::value(trace::Sfs, "HandleImageFile: file size", static_cast<long>(size));
    error = "image size " + std::to_string(size) + " is not a multiple of 4096 up to 16 MiB";
    image.clear();
    return rc::DoesNotFit;
  }
  return r;
}

int readSfsDeviceInfo(ISpiFlash& flash, SfsDeviceInfo& out) {
  out = {};
  // 64 bytes per block are enough, as the last header field read ends at byte 47.
  std::vector<uint8_t> b0(64), b1(64);
  if (int r = flash.read(0, b0)) return r;
  if (int r = flash.read(kSfsBlock, b1)) return r;
  const uint8_t k0 = sfsKind(b0), k1 = sfsKind(b1);
  const std::vector<uint8_t>* header = nullptr;
  // Block 0 wins when both headers are valid, so partition 1 is reported active only if block 0
  // holds no valid header.
  if (k0 == sfskind::Header) {
    header = &b0;
    out.activePartition = 0;
  } else if (k1 == sfskind::Header) {
    header = &b1;
    out.activePartition = 1;
  } else {
    return rc::SfsNoHeader;
  }
  const uint32_t layout = headerLayout(*header, out.version);
  if (!layout) return rc::SfsNoHeader;
  out.sfsSize = le16(*header, 6);
  if (layout == 0x10) {
    out.populatedStart = le16(*header, 12);
    out.populatedSize = le16(*header, 14);
    out.filesStart = le16(*header, 16);
    out.filesSize = le16(*header, 18);
    out.storageStart = le16(*header, 20);
    out.storageSize = le16(*header, 22);
  } else {
    // This layout supplies no populated start and no storage area here; those fields keep their
    // defaults.
    out.populatedSize = out.sfsSize;
    out.filesStart = le16(*header, 10);
    out.filesSize = le16(*header, 12);
  }
  const uint32_t first = le16(*header, 44), last = le16(*header, 46);
  if (out.version < 0x30000) {
    out.partitions = 0;
    out.partitionSize = out.sfsSize;
    return rc::Ok;
  }
  // A partition whose header is being replaced still counts.
  out.partitions = (isHeaderMagic(k0) ? 1u : 0u) + (isHeaderMagic(k1) ? 1u : 0u);
  // Header 1 being active implies a second partition even if block 0 no longer carries a known
  // magic, for example after an interrupted erase.
  if (out.activePartition == 1) out.partitions = 2;
  // The active header has been counted, so the divisor is at least 1. A reversed area gives size
  // 0.
  out.partitionSize = last >= first ? (last - first + 1) / out.partitions : 0;
  return rc::Ok;
}

// Picks the upgrade type from the two partition counts, lays out steps and ranges for a full write
// and verify, then drops the steps the mode does not ask for. Nothing is read from or written to
// the flash here.
int planSfsUpgrade(const SfsImageInfo& image, const SfsDeviceInfo& device, unsigned mode, int64_t flashBytes,
                   SfsPlan& out) {
  out = {};
  const uint32_t imageKind = image.version < 0x30000 ? 0 : image.partitions;
  const uint32_t deviceKind = device.version < 0x30000 ? 0 : device.partitions;
  if (imageKind > 2 || deviceKind > 2) return rc::SfsNoUpgrade;
  // Each kind is 0 for versions before 0x30000, else the partition count. One partition in the
  // image and two on the device give 1 + 3 * 2 + 1 = 8; two and two give 9, which becomes 10 when
  // the partition sizes differ.
  int type = static_cast<int>(imageKind + 3 * deviceKind + 1);
  if (type == 9 && image.partitionSize != device.partitionSize) type = 10;
  // Stored before the checks that can fail, so the caller can trace the type of a refused plan.
  out.type = type;
  const auto& p1 = image.part[0];
  const int32_t E = p1.encapsulation, P = p1.padding, N = p1.end;
  const int32_t E2 = image.part[1].encapsulation;
  // The END block goes behind the two headers, the partitions and the protected files: two
  // partitions of 100 blocks and 3 protected blocks put it at 200 + 2 + 3 = 205.
  const uint32_t tail = image.partitions * image.partitionSize + 2 + p1.protectedFileBlocks;
  auto need = [](std::initializer_list<int32_t> v) {
    return std::all_of(v.begin(), v.end(), [](int32_t x) { return x >= 0; });
  };
  auto range = [](uint32_t first, uint32_t count, int set, uint32_t dest) {
    SfsRange r;
    r.imageFirst = first;
    r.count = count;
    r.dest[set] = dest;
    r.destCount[set] = count;
    return r;
  };
  const bool writing = mode & kSfsWrite;
  switch (type) {
    case 1:
    case 4:
    case 7:
      // These types copy the image block for block to the same places, up to and including END.
      // The codes 0x220 and 0x120 still select set 0, since their middle digit is not 1.
      if (!need({N})) return rc::SfsInvalid;
      out.steps = {0x400, 0x220, 0x120, 0x300};
      if (image.partitions == 2 && N >= 2) {
        // The image's second header is not written: no step would validate
        // it, and the header kept in block 1 is what stays valid meanwhile.
        out.ranges = {range(0, 1, 0, 0), range(2, static_cast<uint32_t>(N) - 1, 0, 2)};
      } else {
        out.ranges = {range(0, static_cast<uint32_t>(N) + 1, 0, 0)};
      }
      break;
    case 2:
    case 5:
    case 8:
      if (!need({P, N})) return rc::SfsInvalid;
      out.steps = {0x400, 0x200, 0x100, 0x300};
      // Header and data up to PADDING keep their block numbers, while END moves from its place in
      // the image to the tail.
      out.ranges = {range(0, static_cast<uint32_t>(P) + 1, 0, 0), range(static_cast<uint32_t>(N), 1, 0, tail)};
      break;
    case 3:
    case 6:
    case 10:
      // P below E would wrap the unsigned block count P - E + 1.
      if (!need({E, P, N, E2}) || P < E) return rc::SfsInvalid;
      // The partition that is not active is filled first, so the active
      // header stays valid until the new one is.
      if (device.activePartition == 1)
        out.steps = {0x400, 0x200, 0x100, 0x300, 0x410, 0x210, 0x110, 0x310};
      else
        out.steps = {0x410, 0x210, 0x110, 0x310, 0x400, 0x200, 0x100, 0x300};
      // The image's blocks E..P serve both partitions: set 1 places them at E2, set 0 at E. END is
      // written once, with set 0.
      out.ranges = {range(1, 1, 1, 1), range(static_cast<uint32_t>(E), static_cast<uint32_t>(P - E + 1), 1, static_cast<uint32_t>(E2)),
                    range(0, 1, 0, 0), range(static_cast<uint32_t>(E), static_cast<uint32_t>(P - E + 1), 0, static_cast<uint32_t>(E)),
                    range(static_cast<uint32_t>(N), 1, 0, tail)};
      break;
    case 9: {
      if (!need({E, P, E2}) || P < E) return rc::SfsInvalid;
      const bool verifyOnly = !writing;
      // With equal partition sizes only the inactive partition is written, and the added last step
      // invalidates the old header so the new one takes over. A verify-only run instead compares
      // the active partition, where a completed upgrade has left the new data.
      if ((writing && device.activePartition == 0) || (verifyOnly && device.activePartition == 1)) {
        out.steps = {0x410, 0x210, 0x110, 0x310};
        if (writing) out.steps.push_back(0x400);
        out.ranges = {range(1, 1, 1, 1), range(static_cast<uint32_t>(E), static_cast<uint32_t>(P - E + 1), 1, static_cast<uint32_t>(E2))};
      } else if ((writing && device.activePartition == 1) || (verifyOnly && device.activePartition == 0)) {
        out.steps = {0x400, 0x200, 0x100, 0x300};
        if (writing) out.steps.push_back(0x410);
        out.ranges = {range(0, 1, 0, 0), range(static_cast<uint32_t>(E), static_cast<uint32_t>(P - E + 1), 0, static_cast<uint32_t>(E))};
      }
      break;
    }
    default:
      return rc::SfsNoUpgrade;
  }
  // Only the steps of the requested mode run.
  std::erase_if(out.steps, [&](uint16_t s) {
    return (s & 0xF00) == 0x100 ? !(mode & kSfsVerify) : !(mode & kSfsWrite);
  });
  const int64_t flashBlocks = flashBytes / kSfsBlock;
  for (const auto& r : out.ranges) {
    // Destinations are checked against the flash and sources against the image, so the runner can
    // index both without further tests.
    for (int set = 0; set < 2; ++set)
      if (r.destCount[set] && int64_t{r.dest[set]} + r.destCount[set] > flashBlocks) return rc::DoesNotFit;
    if (uint64_t{r.imageFirst} + r.count > image.blocks) return rc::DoesNotFit;
    out.totalBlocks += r.count;
  }
  // With both modes each block passes twice, once written and once compared, and the runner's
  // bytesDone counts both passes.
  if ((mode & kSfsWrite) && (mode & kSfsVerify)) out.totalBlocks *= 2;
  return rc::Ok;
}

namespace {

// The blocks a valid header in the flash needs: itself and its partition's
// data up to and including the first PADDING block (where its check value
// ends), or to the end of its area. Empty with `valid` false when block `h`
// holds no header.
int flashHeaderCoverage(ISpiFlash& flash, const SfsDeviceInfo& device, uint32_t h, std::vector<uint32_t>& blocks,
                        bool& valid) {
  blocks.clear();
  valid = false;
  std::vector<uint8_t> header(64);
  if (int r = flash.read(h * kSfsBlock, header)) return r;
  uint32_t version = 0;
  if (sfsKind(header) != sfskind::Header || !headerLayout(header, version)) return rc::Ok;
  valid = true;
  blocks.push_back(h);
  const uint32_t first = le16(header, 44), last = le16(header, 46);
  const bool twoPartitions = version >= 0x30000 && device.partitions == 2;
  // The second header's data start one partition later: first block 2 and 100 blocks per partition
  // give 102 for header 1.
  const uint64_t start = uint64_t{first} + (twoPartitions ? uint64_t{h} * device.partitionSize : 0);
  uint64_t end = version >= 0x30000 ? uint64_t{last} : uint64_t{first} + le16(header, 6);
  const int64_t flashBlocks = flash.size() < 0 ? 0 : flash.size() / kSfsBlock;
  // The end is clamped to the last flash block, so odd header values cannot lead to reads past the
  // flash. An unknown size counts as a single block.
  end = std::min<uint64_t>(end, static_cast<uint64_t>(std::max<int64_t>(flashBlocks, 1)) - 1);
  std::vector<uint8_t> magic(8);
  for (uint64_t b = start; b <= end; ++b) {
    blocks.push_back(static_cast<uint32_t>(b));
    if (int r = flash.read(static_cast<uint32_t>(b) * kSfsBlock, magic)) return r;
    if (sfsKind(magic) == sfskind::Padding) break;
  }
  return rc::Ok;
}

// The blocks a step of the plan writes: a header block, or the destinations
// of one set.
std::vector<uint32_t> stepBlocks(const SfsPlan& plan, uint16_t step) {
  const uint32_t h = (step & 0x0F0) == 0x010 ? 1 : 0;
  // Invalidating and validating touch only the header block; the other blocks are written by 0x200
  // steps.
  if ((step & 0xF00) != 0x200) return {h};
  std::vector<uint32_t> out;
  for (const auto& r : plan.ranges)
    for (uint32_t i = 0; i < r.destCount[h]; ++i) out.push_back(r.dest[h] + i);
  return out;
}

}  // namespace

// Replays the writing steps without touching the contents. For active partition 0 and type 10,
// step 0x410 needs the flash's own header 0; once 0x310 has validated header 1, step 0x400 relies
// on the new blocks of set 1 instead.
int checkSfsPlanSafety(ISpiFlash& flash, const SfsDeviceInfo& device, const SfsPlan& plan, std::string& error) {
  // While a step writes header h or its set, header 1 - h must stay valid:
  // either the flash's own header, whose blocks the step must leave alone,
  // or one this plan validated before, whose blocks are its set's.
  bool validated[2] = {false, false};
  std::vector<uint32_t> newBlocks[2];
  std::vector<uint32_t> kept[2];
  bool keptRead[2] = {false, false}, keptValid[2] = {false, false};
  for (uint16_t step : plan.steps) {
    const uint32_t kind = step & 0xF00;
    if (kind == 0x100) continue;
    const uint32_t h = (step & 0x0F0) == 0x010 ? 1 : 0;
    const uint32_t other = 1 - h;
    const std::vector<uint32_t> writes = stepBlocks(plan, step);
    // The header block can occur both in the invalidate step and in the set's ranges, so it is
    // added only once. Validation rewrites that same block and adds nothing new.
    if (kind == 0x200 || kind == 0x400)
      for (uint32_t b : writes)
        if (std::find(newBlocks[h].begin(), newBlocks[h].end(), b) == newBlocks[h].end()) newBlocks[h].push_back(b);
    const std::vector<uint32_t>* needed = nullptr;
    if (validated[other]) {
      needed = &newBlocks[other];
    } else {
      // The old coverage is read at most once per header. That holds because the simulation leaves
      // the flash unchanged.
      if (!keptRead[other]) {
        if (int r = flashHeaderCoverage(flash, device, other, kept[other], keptValid[other])) return r;
        keptRead[other] = true;
      }
      if (!keptValid[other]) {
        error = "header " + std::to_string(h) + " would be rewritten while header " + std::to_string(other) +
                " is not valid: a power cut would leave no valid header";
        trace::emit(trace::Sfs | trace::Warning, "EepromPatch: Read ACT_INVALIDATE failed");
        return rc::SfsOtherHeaderInvalid;
      }
      needed = &kept[other];
    }
    for (uint32_t b : writes)
      if (std::find(needed->begin(), needed->end(), b) != needed->end()) {
        error = "block " + std::to_string(b) + " would be rewritten while the valid header " + std::to_string(other) +
                " needs it: a power cut would leave no valid header";
        trace::value(trace::Sfs | trace::Warning, "EepromPatch: block needed by the valid header", static_cast<long>(b));
        return rc::SfsNoUpgrade;
      }
    // From here on, steps on the other header may rely on this one, and its new blocks must not be
    // overwritten.
    if (kind == 0x300) validated[h] = true;
    // An invalidated header is valid no longer.
    if (kind == 0x400) validated[h] = false;
  }
  return rc::Ok;
}

namespace {

// Carries out single plan steps for runSfsPlan. It keeps references to the flash, info, result and
// progress callback, so these must outlive it.
class PlanRunner {
 public:
  PlanRunner(ISpiFlash& flash, std::span<const uint8_t> image, const SfsImageInfo& info, unsigned mode,
             SfsResult& result, const std::function<int(uint32_t)>& progress)
      : flash_(flash), image_(image), info_(info), mode_(mode), result_(result), progress_(progress) {}

  int invalidate(uint32_t h) {
    // The other header is read again right before this one is given up, so a change since the
    // safety check still stops the run. Only its magic is compared.
    std::vector<uint8_t> other(4);
    const int read = flash_.read((1 - h) * kSfsBlock, other);
    if (read || other[0] != 'S' || other[1] != 'F' || other[2] != 'S' || other[3] != sfskind::Header) {
      trace::emit(trace::Sfs | trace::Warning, "EepromPatch: Read ACT_INVALIDATE failed");
      return read ? read : rc::SfsOtherHeaderInvalid;
    }
    // The block comes from the image, not from the flash: the new header is stored with an invalid
    // magic in place of the old one.
    std::vector<uint8_t> block(blockOf(image_, h).begin(), blockOf(image_, h).end());
    block[3] = invalidMagic();
    trace::value(trace::Sfs, "EepromPatch: invalidating header", static_cast<long>(h));
    trace::value(trace::Sfs, "EepromPatch: invalidating magic", static_cast<long>(magicOf(block)));
    if (int r = writeBlock(h, block)) {
      if (r != rc::Differences) return r;
      trace::emit(trace::Sfs | trace::Warning, "EepromPatch: write magic failed");
      return rc::SfsInvalidateFailed;
    }
    return rc::Ok;
  }

  // Writes the header with the image's own magic. It must follow the data steps, since from this
  // point a reader accepts the partition as valid.
  int validate(uint32_t h) {
    auto src = blockOf(image_, h);
    trace::value(trace::Sfs, "EepromPatch: validating header", static_cast<long>(h));
    if (int r = writeBlock(h, src)) {
      if (r != rc::Differences) return r;
      trace::emit(trace::Sfs | trace::Warning, "EepromPatch: write SFS_ACT_VALIDATE failed");
      return rc::SfsValidateFailed;
    }
    return rc::Ok;
  }

  int ranges(const std::vector<SfsRange>& list, int set, bool verify) {
    for (const auto& r : list) {
      if (!r.destCount[set]) continue;
      const uint32_t n = std::min(r.count, r.destCount[set]);
      for (uint32_t i = 0; i < n; ++i) {
        const uint32_t src = r.imageFirst + i, dest = r.dest[set] + i;
        std::vector<uint8_t> block(blockOf(image_, src).begin(), blockOf(image_, src).end());
        // While writing, header blocks go out with the invalid magic until validate() runs. The
        // verify pass of the same run expects that marked form, whereas a verify-only run compares
        // with the untouched image.
        if ((mode_ & kSfsWrite) && src < 2 && sfsKind(block) == sfskind::Header) {
          trace::value(trace::Sfs, "EepromPatch: marking header as temp", static_cast<long>(src));
          block[3] = invalidMagic();
        }
        if (verify) {
          std::vector<uint8_t> got(kSfsBlock);
          trace::value(trace::Sfs, "EepromPatch: reading block", static_cast<long>(dest));
          if (int rr = flash_.read(dest * kSfsBlock, got)) return rr;
          trace::value(trace::Sfs, "EepromPatch: verifying block", static_cast<long>(dest));
          if (got != block) {
            trace::value(trace::Sfs | trace::Warning, "EepromPatch: verification failed", static_cast<long>(dest));
            ++result_.differingBlocks;
            // A writing run stops at the first difference, so the header is not validated. A
            // verify-only run counts the block and goes on, returning Ok with differingBlocks set;
            // such blocks are not added to bytesDone.
            if (mode_ & kSfsWrite) return rc::Differences;
            continue;
          }
        } else if (int rr = writeBlock(dest, block)) {
          return rr;
        }
        result_.bytesDone += kSfsBlock;
        // A nonzero return from the callback ends the run between two blocks, and the remaining
        // steps are not carried out.
        if (progress_ && progress_(result_.bytesDone)) return rc::Stopped;
      }
    }
    return rc::Ok;
  }

 private:
  static uint32_t magicOf(std::span<const uint8_t> block) { return le32(block, 0); }
  // Depends on the image's layout, not on that of the header being replaced.
  uint8_t invalidMagic() const { return (info_.kindFlags & 0x10) ? sfskind::InvalidatedReno : sfskind::Invalidated; }

  // Erase, program and read back: a block that does not hold what was
  // written fails with 35 before anything relies on it.
  int writeBlock(uint32_t dest, std::span<const uint8_t> data) {
    trace::value(trace::Sfs, "EepromPatch: writing block", static_cast<long>(dest));
    if (int r = flash_.eraseBlock(dest)) return r;
    if (int r = flash_.write(dest * kSfsBlock, data)) return r;
    std::vector<uint8_t> back(kSfsBlock);
    if (int r = flash_.read(dest * kSfsBlock, back)) return r;
    if (!std::equal(back.begin(), back.end(), data.begin(), data.end())) return rc::Differences;
    return rc::Ok;
  }

  ISpiFlash& flash_;
  std::span<const uint8_t> image_;
  const SfsImageInfo& info_;
  unsigned mode_;
  SfsResult& result_;
  const std::function<int(uint32_t)>& progress_;
};

}  // namespace

// Runs the steps in plan order and stops at the first failure without undoing earlier ones.
// Callers that write should have passed the plan through checkSfsPlanSafety first.
int runSfsPlan(ISpiFlash& flash, std::span<const uint8_t> image, const SfsImageInfo& info, const SfsPlan& plan,
               unsigned mode, SfsResult& result, const std::function<int(uint32_t)>& progress) {
  result = {};
  PlanRunner run(flash, image, info, mode, result, progress);
  for (uint16_t step : plan.steps) {
    const uint32_t h = (step & 0x0F0) == 0x010 ? 1 : 0;
    int r = rc::Ok;
    switch (step & 0xF00) {
      case 0x400: r = run.invalidate(h); break;
      case 0x300: r = run.validate(h); break;
      // Only 0x210 selects set 1, so 0x220 falls to set 0, as it does in the safety check.
      case 0x200: r = run.ranges(plan.ranges, step == 0x210 ? 1 : 0, false); break;
      case 0x100: r = run.ranges(plan.ranges, step == 0x110 ? 1 : 0, true); break;
      default: break;
    }
    if (r) return r;
  }
  return rc::Ok;
}

int sfsUpgrade(ISpiFlash& flash, std::span<const uint8_t> image, unsigned mode, SfsResult& result,
               std::string& error, const std::function<int(uint32_t)>& progress) {
  result = {};
  SfsImageInfo info;
  if (int r = parseSfsImage(image, info, error)) return r;
  return sfsUpgrade(flash, image, info, mode, result, error, progress);
}

// Takes an image that is already parsed. `info` must describe the same bytes, because its block
// numbers index straight into `image`.
int sfsUpgrade(ISpiFlash& flash, std::span<const uint8_t> image, const SfsImageInfo& info, unsigned mode,
               SfsResult& result, std::string& error, const std::function<int(uint32_t)>& progress) {
  result = {};
  SfsDeviceInfo device;
  if (int r = readSfsDeviceInfo(flash, device)) {
    error = "no SFS header in the flash";
    return r;
  }
  const int64_t size = flash.size();
  // Without a size, the plan's destinations could not be checked against the end of the flash.
  if (size < 0) {
    trace::emit(trace::Sfs | trace::Warning, "EepromPatch: unknown flash size");
    error = "unknown flash size";
    return rc::DoesNotFit;
  }
  SfsPlan plan;
  const int planned = planSfsUpgrade(info, device, mode, size, plan);
  if (plan.type) trace::value(trace::Sfs, "EepromPatch: upgrade type", plan.type);
  if (planned) {
    if (planned == rc::DoesNotFit) trace::emit(trace::Sfs | trace::Warning, "EepromPatch: out of flash");
    error = planned == rc::DoesNotFit ? "the image does not fit the flash" : "no upgrade plan for this image on this flash";
    return planned;
  }
  const bool writing = mode & kSfsWrite;
  // A verify-only run skips both the simulation and the protection changes.
  if (writing)
    if (int r = checkSfsPlanSafety(flash, device, plan, error)) return r;
  if (writing) {
    trace::emit(trace::Sfs, "EepromPatch: Unprotecting flash memory");
    if (int r = flash.protect(false)) return r;
  }
  int r = runSfsPlan(flash, image, info, plan, mode, result, progress);
  if (writing) {
    trace::emit(trace::Sfs, "EepromPatch: Protecting flash memory");
    // Protection is restored after a failed or stopped run too. Its own error is returned only if
    // the run succeeded, so the first cause is kept.
    const int p = flash.protect(true);
    if (!r) r = p;
  }
  if (r == rc::Differences) error = "a block read back differs from the image";
  return r;
}

}  // namespace cxhid
