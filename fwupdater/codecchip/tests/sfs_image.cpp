/*
 * Lays out small SFS images in memory, forces their headers to carry the wanted check value, and
 * judges headers found in a flash dump. The image builder fills the blocks first and seals the
 * headers last, because the sum covers the header and the partition data behind it. Sealing and
 * judging share one helper for the covered bytes, so both stop at the same place, and that helper
 * runs on a bit-by-bit CRC kept apart from the library's own. The adapter at the end turns the NOR
 * model's true and false into the library's return codes.
 */
#include "fwupdater/codecchip/tests/sfs_image.h"

#include <algorithm>
#include <cstring>

#include "fwupdater/codecchip/cx_formats.h"

namespace cxtest {

namespace {

constexpr uint32_t B = cxhid::kSfsBlock;

void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// Writes the 8-byte head at the start of a block and zeroes offsets 6 and 7, so a caller that
// wants a size there has to store it afterwards.
void structure(std::vector<uint8_t>& img, uint32_t block, uint8_t kind, uint16_t length) {
  const size_t at = size_t{block} * B;
  std::memcpy(&img[at], "SFS", 3);
  img[at + 3] = kind;
  put16(img, at + 4, length);
  put16(img, at + 6, 0);
}

uint32_t le32(std::span<const uint8_t> b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

// The bytes a header's check value covers.
uint32_t checkOf(std::span<const uint8_t> image, uint32_t h, uint32_t first, uint32_t count) {
  uint32_t crc = referenceCrc(cxhid::kSfsCrcInit, image.subspan(size_t{h} * B, B));
  // A block that would run past the end of the image is left out, so an oversized `count` gives a
  // shorter sum instead of a bad subspan.
  for (uint32_t b = first; b < first + count && size_t{b + 1} * B <= image.size(); ++b) {
    auto blk = image.subspan(size_t{b} * B, B);
    // With the default 6-block partition at block 2 this sums blocks 2 to 5 whole and 8 bytes of
    // block 6, then stops.
    if (blk[0] == 'S' && blk[1] == 'F' && blk[2] == 'S' && blk[3] == 'K') {
      crc = referenceCrc(crc, blk.first(8));
      break;
    }
    crc = referenceCrc(crc, blk);
  }
  return crc;
}

// Sets the word at offset 60 of header h so that its check value is "CRCS":
// the check value is affine in that word, so 32 probes give the matrix to
// invert.
void forceCheck(std::vector<uint8_t>& img, uint32_t h, uint32_t first, uint32_t count) {
  const size_t at = size_t{h} * B + 60;
  put32(img, at, 0);
  const uint32_t base = checkOf(img, h, first, count);
  uint32_t column[32];
  for (int i = 0; i < 32; ++i) {
    put32(img, at, 1u << i);
    // Taking out `base` removes the constant part and leaves what input bit i alone changes.
    column[i] = checkOf(img, h, first, count) ^ base;
  }
  // Solve sum(x_i * column[i]) = target ^ base over GF(2).
  uint32_t rows[32];
  uint32_t rhs = cxhid::kSfsCrcGood ^ base;
  // Row r: bit r of each column; unknowns as bits of a word.
  for (int r = 0; r < 32; ++r) {
    rows[r] = 0;
    for (int i = 0; i < 32; ++i) rows[r] |= ((column[i] >> r) & 1u) << i;
  }
  uint32_t value[32];
  for (int r = 0; r < 32; ++r) value[r] = (rhs >> r) & 1u;
  for (int c = 0, r = 0; c < 32; ++c, ++r) {
    int pivot = r;
    while (pivot < 32 && !((rows[pivot] >> c) & 1u)) ++pivot;
    if (pivot == 32) std::abort();  // the map is a bijection; cannot happen
    std::swap(rows[r], rows[pivot]);
    std::swap(value[r], value[pivot]);
    // Clearing the column above the pivot as well as below leaves the identity matrix, so value[r]
    // ends up being bit r of the answer.
    for (int k = 0; k < 32; ++k)
      if (k != r && ((rows[k] >> c) & 1u)) {
        rows[k] ^= rows[r];
        value[k] ^= value[r];
      }
  }
  uint32_t x = 0;
  for (int r = 0; r < 32; ++r) x |= value[r] << r;
  put32(img, at, x);
}

}  // namespace

void sealSfsHeader(std::vector<uint8_t>& img, uint32_t h, uint32_t first, uint32_t count) {
  forceCheck(img, h, first, count);
}

// A short tail feeds just its own bits, 8 for one byte, and there is no final inversion, so the
// result can be passed back in as the state for the next piece.
uint32_t referenceCrc(uint32_t state, std::span<const uint8_t> bytes) {
  for (size_t w = 0; w < bytes.size(); w += 4) {
    uint32_t word = 0;
    const size_t n = std::min<size_t>(4, bytes.size() - w);
    for (size_t i = 0; i < n; ++i) word |= uint32_t{bytes[w + i]} << (8 * i);
    for (size_t bit = 0; bit < 8 * n; ++bit) {
      const uint32_t in = (word >> bit) & 1u;
      const uint32_t mix = (state ^ in) & 1u;
      state >>= 1;
      if (mix) state ^= 0xEDB88320u;
    }
  }
  return state;
}

std::vector<uint8_t> buildSfsImage(const SfsImageSpec& s) {
  const uint32_t ps = s.partitionBlocks, parts = s.partitions;
  // Two header blocks, the partitions and END: 2 + 2 * 6 + 1 = 15 by default, 9 with one
  // partition.
  const uint32_t blocks = 2 + parts * ps + 1;
  std::vector<uint8_t> img(size_t{blocks} * B, 0xFF);
  for (uint32_t h = 0; h < parts; ++h) {
    structure(img, h, 'E', 1);
    const size_t at = size_t{h} * B;
    put16(img, at + 6, static_cast<uint16_t>(blocks));
    put32(img, at + 16, 0xFFFFFFFF);
    put32(img, at + 20, 0xFFFFFFFF);
    put32(img, at + 28, s.version);
    put32(img, at + 32, h);
    put16(img, at + 44, 2);
    // The last block is inclusive and leaves END out: 2 + 12 - 1 = 13.
    put16(img, at + 46, static_cast<uint16_t>(2 + parts * ps - 1));
  }
  for (uint32_t p = 0; p < parts; ++p) {
    const uint32_t base = 2 + p * ps;
    structure(img, base, 'M', 1);
    structure(img, base + 1, 'H', static_cast<uint16_t>(s.chunkBlocks));
    for (size_t i = size_t{base + 1} * B + 8; i < size_t{base + 1 + s.chunkBlocks} * B; ++i)
      img[i] = static_cast<uint8_t>(s.fill + (i - size_t{base} * B) * 7);  // the same in both partitions
    structure(img, base + 1 + s.chunkBlocks, 'K', static_cast<uint16_t>(ps - 1 - s.chunkBlocks));
  }
  structure(img, 2 + parts * ps, 'O', 1);
  // Both headers are sealed over partition 1, which also suits partition 2 because the two hold
  // the same bytes.
  for (uint32_t h = 0; h < parts; ++h) forceCheck(img, h, 2, ps);
  return img;
}

bool headerValid(std::span<const uint8_t> flash, uint32_t h) {
  auto header = flash.subspan(size_t{h} * B, B);
  if (header[0] != 'S' || header[1] != 'F' || header[2] != 'S' || header[3] != 'E') return false;
  const uint32_t first = static_cast<uint32_t>(header[44] | header[45] << 8);
  const uint32_t last = static_cast<uint32_t>(header[46] | header[47] << 8);
  if (last < first) return false;
  const uint32_t area = last - first + 1;
  if (checkOf(flash, h, first, area) == cxhid::kSfsCrcGood) return true;
  const bool v3 = (le32(header, 28) != 0xFFFFFFFF || le32(header, 32) != 0xFFFFFFFF) ? le32(header, 28) >= 0x30000
                                                                                      : le32(header, 16) >= 0x30000;
  // The second try starts at the header's own half: for area 2 to 13 and header 1 that is block 2
  // + 6 = 8.
  return v3 && checkOf(flash, h, first + h * (area / 2), area / 2) == cxhid::kSfsCrcGood;
}

int NorFlashAdapter::read(uint32_t address, std::span<uint8_t> out) {
  return f_.read(address, out.data(), out.size()) ? cxhid::rc::Ok : cxhid::rc::NoInputReport;
}

int NorFlashAdapter::write(uint32_t address, std::span<const uint8_t> data) {
  // One program per 256-byte page, as the part requires.
  size_t done = 0;
  while (done < data.size()) {
    const uint32_t a = address + static_cast<uint32_t>(done);
    // The first piece ends at the page boundary: 512 bytes at 0x1F0 go out as 16, 256 and 240.
    const size_t n = std::min<size_t>(data.size() - done, 256 - (a & 0xFF));
    if (!f_.program(a, data.data() + done, n)) return cxhid::rc::ChipError;
    done += n;
  }
  return cxhid::rc::Ok;
}

int NorFlashAdapter::eraseBlock(uint32_t block) { return f_.erase(block) ? cxhid::rc::Ok : cxhid::rc::ChipError; }

int NorFlashAdapter::protect(bool on) { return f_.protect(on) ? cxhid::rc::Ok : cxhid::rc::ChipError; }

}  // namespace cxtest
