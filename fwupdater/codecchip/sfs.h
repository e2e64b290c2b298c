// SFS flash images of the command chip: 4096-byte blocks, structures that
// start with "SFS" and a kind letter, one or two partition headers, and a check
// value over each header and its partition's data. Also the upgrade plan and
// the engine that writes a plan into a flash block by block so that a power cut
// at any point leaves the previously valid header valid.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace cxhid {

inline constexpr uint32_t kSfsBlock = 4096;
inline constexpr uint32_t kSfsCrcInit = 0x12345678;
inline constexpr uint32_t kSfsCrcGood = 0x53435243;  // "CRCS"
inline constexpr uint32_t kSfsMaxBlocks = 4096;

namespace sfskind {
inline constexpr uint8_t Header = 'E';
inline constexpr uint8_t File = 'F';
inline constexpr uint8_t Chunk = 'H';
inline constexpr uint8_t Image = 'J';
inline constexpr uint8_t Padding = 'K';
inline constexpr uint8_t Boot = 'L';
inline constexpr uint8_t Encapsulation = 'M';
inline constexpr uint8_t End = 'O';
inline constexpr uint8_t Invalidated = 0x40;
inline constexpr uint8_t InvalidatedReno = 'A';
}  // namespace sfskind

// The CRC engine of the image check: reflected polynomial 0xEDB88320, no
// final inversion; `state` is the running value (start with kSfsCrcInit).
uint32_t sfsCrc(uint32_t state, std::span<const uint8_t> bytes);

// The kind letter of a block that starts a structure, or 0.
uint8_t sfsKind(std::span<const uint8_t> block);
uint16_t sfsLength(std::span<const uint8_t> block);

struct SfsPartition {
  int32_t encapsulation = -1;  // first block of the ENCAPSULATION structure
  int32_t padding = -1;        // first block of the PADDING structure
  int32_t end = -1;            // the END block
  uint32_t protectedFileBlocks = 0;
};

struct SfsImageInfo {
  uint32_t kindFlags = 0;  // bit 4 Reno, bit 3 Hudson, bit 2 full, bit 0 complete, bit 1 partial
  uint32_t version = 0;
  uint32_t sfsSize = 0;  // blocks
  uint32_t partitions = 0;
  uint32_t partitionSize = 0;
  uint32_t areaFirst = 0, areaLast = 0;
  uint32_t blocks = 0;  // blocks in the file
  SfsPartition part[2];
};

// Checks a whole image: size a multiple of 4096 and at most 4096 blocks (31),
// block 0 a Reno or Hudson header, both headers' check values, and every
// structure inside the file (49 with `error` naming the block otherwise).
[[nodiscard]] int parseSfsImage(std::span<const uint8_t> image, SfsImageInfo& out, std::string& error);

// Reads an image file measured first: a size that is 0, not a multiple of
// 4096 or above 16 MiB is refused with 31 before anything is read; 26 and
// 27 when the file cannot be opened or read.
[[nodiscard]] int readSfsImageFile(const std::string& path, std::vector<uint8_t>& image, std::string& error);

// What the flash holds, read from its headers.
struct SfsDeviceInfo {
  uint32_t version = 0;
  uint32_t sfsSize = 0;
  uint32_t partitions = 0;  // 0 for versions below 0x30000
  int activePartition = -1;
  uint32_t partitionSize = 0;
  // Areas of the layout, first block and length in blocks; a first block of
  // kNoArea means the flash has no such area. A Reno header gives all three
  // (16-bit values from offset 12 on); a Hudson header the files area (at 10
  // and 12) and the whole SFS as populated.
  static constexpr uint32_t kNoArea = 0xFFFF;
  uint32_t populatedStart = 0, populatedSize = 0;
  uint32_t filesStart = kNoArea, filesSize = 0;
  uint32_t storageStart = kNoArea, storageSize = 0;
};

// A flash of 4096-byte erase blocks; results are the library's codes.
class ISpiFlash {
 public:
  virtual ~ISpiFlash() = default;
  [[nodiscard]] virtual int read(uint32_t address, std::span<uint8_t> out) = 0;
  [[nodiscard]] virtual int write(uint32_t address, std::span<const uint8_t> data) = 0;
  [[nodiscard]] virtual int eraseBlock(uint32_t block) = 0;
  [[nodiscard]] virtual int protect(bool on) = 0;
  virtual int64_t size() = 0;  // bytes, -1 unknown
};

// Reads the headers of blocks 0 and 1. 54 when neither holds a header.
[[nodiscard]] int readSfsDeviceInfo(ISpiFlash& flash, SfsDeviceInfo& out);

struct SfsRange {
  uint32_t imageFirst = 0, count = 0;
  uint32_t dest[2] = {0, 0};   // destination first block in set 0 and set 1
  uint32_t destCount[2] = {0, 0};
};

struct SfsPlan {
  int type = 0;
  std::vector<uint16_t> steps;
  std::vector<SfsRange> ranges;
  uint32_t totalBlocks = 0;
};

inline constexpr unsigned kSfsWrite = 0x01;
inline constexpr unsigned kSfsVerify = 0x02;

// The upgrade plan for an image on a device. rc::Ok, 50 for a pair of layouts
// without a plan, 31 when a range leaves the flash.
[[nodiscard]] int planSfsUpgrade(const SfsImageInfo& image, const SfsDeviceInfo& device, unsigned mode,
                                 int64_t flashBytes, SfsPlan& out);

// Whether a write plan keeps one valid header through a power cut at any
// flash operation: every step that rewrites header h or its partition needs
// header 1 - h valid (in the flash, or validated by an earlier step) and
// leaves the blocks that header needs alone. 52 when the header that would
// have to stay valid is not there, 50 when the plan would overwrite its
// blocks; `error` says which. Reads the flash, writes nothing.
[[nodiscard]] int checkSfsPlanSafety(ISpiFlash& flash, const SfsDeviceInfo& device, const SfsPlan& plan,
                                     std::string& error);

struct SfsResult {
  uint32_t bytesDone = 0;
  uint32_t differingBlocks = 0;
};

// Runs a plan. In write mode every block written is read back and compared, so
// a flash that does not keep what it was given fails with 35 before the new
// header is validated. `progress` gets the bytes done; a non-zero answer stops
// with 1.
[[nodiscard]] int runSfsPlan(ISpiFlash& flash, std::span<const uint8_t> image, const SfsImageInfo& info,
                             const SfsPlan& plan, unsigned mode, SfsResult& result,
                             const std::function<int(uint32_t)>& progress = {});

// The whole flow: parse, read the device, plan, unprotect, run, protect.
[[nodiscard]] int sfsUpgrade(ISpiFlash& flash, std::span<const uint8_t> image, unsigned mode, SfsResult& result,
                             std::string& error, const std::function<int(uint32_t)>& progress = {});
// The same for an image the caller has parsed already.
[[nodiscard]] int sfsUpgrade(ISpiFlash& flash, std::span<const uint8_t> image, const SfsImageInfo& info,
                             unsigned mode, SfsResult& result, std::string& error,
                             const std::function<int(uint32_t)>& progress = {});

}  // namespace cxhid
