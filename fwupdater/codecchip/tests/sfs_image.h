// Test SFS images: two-partition Reno images whose check values are forced to
// "CRCS", a bit-by-bit reference of the check value, and a flash over the
// simulator's NOR model.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "fwupdater/codecchip/sfs.h"
#include "tools/devsim/codec_chip.h"

namespace cxtest {

struct SfsImageSpec {
  uint32_t version = 0x30000;
  uint32_t partitionBlocks = 6;  // encapsulation, chunk, padding
  uint32_t chunkBlocks = 3;
  uint8_t fill = 0x11;
  uint32_t partitions = 2;
};

// Blocks: 0 and 1 headers, then each partition (ENCAPSULATION, CHUNK,
// PADDING), then END; the SFS size is the file's block count. With one
// partition block 1 is blank and the only header is block 0.
std::vector<uint8_t> buildSfsImage(const SfsImageSpec& spec);

// Makes header block h of `img` check: sets a spare word of the header so that
// the check value over it and the partition data from block `first` (for
// `count` blocks, ending 8 bytes into the first PADDING block) is "CRCS".
void sealSfsHeader(std::vector<uint8_t>& img, uint32_t h, uint32_t first, uint32_t count);

// The check value computed as the chip's engine does it: 32-bit little-endian
// words, each bit from the least significant, polynomial 0xEDB88320.
uint32_t referenceCrc(uint32_t state, std::span<const uint8_t> bytes);

// Whether header block h of `flash` is an 'E' header whose check value over
// its partition's data (ending 8 bytes into the first PADDING block) is
// "CRCS": the data from the start of its area, or, for a header whose area
// holds two partitions, from the start of partition h.
bool headerValid(std::span<const uint8_t> flash, uint32_t h);

class NorFlashAdapter : public cxhid::ISpiFlash {
 public:
  explicit NorFlashAdapter(kwsim::NorFlash& f) : f_(f) {}
  int read(uint32_t address, std::span<uint8_t> out) override;
  int write(uint32_t address, std::span<const uint8_t> data) override;
  int eraseBlock(uint32_t block) override;
  int protect(bool on) override;
  int64_t size() override { return f_.size(); }

 private:
  kwsim::NorFlash& f_;
};

}  // namespace cxtest
