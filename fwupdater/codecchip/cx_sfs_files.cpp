// Files inside the SFS areas of the command chip's flash. A file is a FILE
// structure: "SFS" and a kind letter, its length in blocks, a reserved zero
// and the file id, then its data. A file being created carries the kind 'N'
// until it is closed, when it becomes 'F' and an older file of the same id is
// marked replaced (0x40); each of these marks only clears bits, so it is one
// program operation without an erase.
#include <algorithm>
#include <array>
#include <mutex>
#include <vector>

#include "fwupdater/codecchip/cx_command.h"

namespace cxhid {

namespace {

constexpr uint32_t kFileHeader = 12;
constexpr uint8_t kCreating = 'N';
constexpr int kHandles = 8;

struct SfsHandle {
  uint32_t number = 0;
  uint32_t fileId = 0;
  uint32_t open = 0;
  uint32_t position = 0;  // bytes from the start of the FILE structure
  uint32_t room = 0;      // bytes that may still be written
  uint16_t first = 0, length = 0;
  uint16_t olderFirst = 0, olderLength = 0;
  bool created = false;
};

struct HandleTable {
  std::mutex mutex;
  std::array<SfsHandle, kHandles> entries{};
};

HandleTable& handles() {
  static HandleTable t;
  return t;
}

uint32_t le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// An open handle at the first data byte of a file.
SfsHandle openHandle(int number, uint32_t fileId, uint32_t first, uint32_t blocks, uint32_t room) {
  SfsHandle e;
  e.number = static_cast<uint32_t>(number);
  e.fileId = fileId;
  e.open = 1;
  e.position = kFileHeader;
  e.room = room;
  e.first = static_cast<uint16_t>(first);
  e.length = static_cast<uint16_t>(blocks);
  return e;
}

// How the walk of an area treats a block.
enum class Step { Skip, One, Stop };
Step stepOf(uint8_t kind) {
  switch (kind) {
    case sfskind::Header:
    case sfskind::InvalidatedReno:
    case sfskind::Invalidated:
    case sfskind::File:
    case 'G':
    case sfskind::Chunk:
    case sfskind::Image:
    case sfskind::Boot:
    case kCreating:
      return Step::Skip;
    case sfskind::End:
    case sfskind::Padding:
      return Step::Stop;
    default:
      return Step::One;
  }
}

}  // namespace

int CxAudioHidDev20805::sfsArea(uint32_t flags, uint32_t& first, uint32_t& end) {
  SfsDeviceInfo info;
  if (int r = SpimemInfo(info)) return r;
  first = (flags & kSfsFilesArea) ? info.filesStart : info.storageStart;
  end = info.sfsSize;
  return first == SfsDeviceInfo::kNoArea ? rc::SfsNoArea : rc::Ok;
}

int CxAudioHidDev20805::SfsCreateFile(uint32_t flags, uint32_t fileId, uint32_t blocks, uint32_t* handle) {
  if (!spi_) return rc::InvalidArgument;
  const uint32_t area = flags & (kSfsFilesArea | kSfsStorageArea);
  if (area == 0 || area == (kSfsFilesArea | kSfsStorageArea)) return rc::SfsNoArea;
  if (fileId == 0) return rc::SfsZeroId;
  if (blocks == 0) return rc::SfsZeroSize;
  if (!handle) return rc::SfsBadHandle;
  auto& t = handles();
  std::lock_guard lock(t.mutex);
  int free = -1;
  for (int i = 0; i < kHandles; ++i) {
    const auto& e = t.entries[static_cast<size_t>(i)];
    if (e.open && e.fileId == fileId) return rc::SfsAlreadyOpen;
    if (!e.open && free < 0) free = i;
  }
  if (free < 0) return rc::SfsNoHandle;

  uint32_t b = 0, end = 0;
  if (int r = sfsArea(area, b, end)) return r;
  uint16_t olderFirst = 0, olderLength = 0;
  uint8_t terminator = 0;
  uint32_t padding = 0;
  for (; b < end;) {
    std::array<uint8_t, kFileHeader> head{};
    if (int r = SpimemRead(b * kSfsBlock, kFileHeader, head.data(), kFileHeader)) return r;
    const uint8_t kind = sfsKind(head);
    const Step step = stepOf(kind);
    if (step == Step::Stop) {
      terminator = kind;
      padding = sfsLength(head);
      break;
    }
    if (kind == sfskind::File && le32(head.data() + 8) == fileId) {
      olderFirst = static_cast<uint16_t>(b);
      olderLength = sfsLength(head);
    }
    // A structure that claims no blocks still takes its own.
    b += step == Step::Skip ? std::max<uint32_t>(sfsLength(head), 1) : 1;
  }
  // Room behind the last file: before the end of the SFS after an END, inside
  // the run of a PADDING. An area without either has no room.
  const bool room = terminator == sfskind::End ? b + blocks < end
                                               : terminator == sfskind::Padding && blocks < padding;
  if (!room) {
    lastError_ = "no room for a file of " + std::to_string(blocks) + " blocks";
    return rc::SfsNoRoom;
  }

  std::array<uint8_t, 8> tail{'S', 'F', 'S', terminator, 0, 0, 0, 0};
  uint32_t tailBytes = 4;
  if (terminator == sfskind::Padding) {
    const uint32_t left = padding - blocks;
    tail[4] = static_cast<uint8_t>(left);
    tail[5] = static_cast<uint8_t>(left >> 8);
    tailBytes = 8;
  }
  const std::array<uint8_t, kFileHeader> fileHead{'S', 'F', 'S', kCreating,
                                                   static_cast<uint8_t>(blocks), static_cast<uint8_t>(blocks >> 8),
                                                   0, 0,
                                                   static_cast<uint8_t>(fileId), static_cast<uint8_t>(fileId >> 8),
                                                   static_cast<uint8_t>(fileId >> 16), static_cast<uint8_t>(fileId >> 24)};
  // The new terminator goes in before the old one is erased, so an
  // interruption leaves an area that still ends where it did.
  int r = SpimemProtect(false);
  if (!r) r = SpimemEraseBlock(b + blocks);
  if (!r) r = SpimemWrite((b + blocks) * kSfsBlock, tailBytes, tail.data(), tailBytes);
  // Every block of the file is erased, so its data can be programmed.
  for (uint32_t k = 0; !r && k < blocks; ++k) r = SpimemEraseBlock(b + k);
  if (!r) r = SpimemWrite(b * kSfsBlock, kFileHeader, fileHead.data(), kFileHeader);
  const int p = SpimemProtect(true);
  if (!r) r = p;
  if (r) return r;

  SfsHandle& e = t.entries[static_cast<size_t>(free)];
  e = openHandle(free, fileId, b, blocks, blocks * kSfsBlock - kFileHeader);
  e.olderFirst = olderFirst;
  e.olderLength = olderLength;
  e.created = true;
  *handle = e.number;
  return rc::Ok;
}

int CxAudioHidDev20805::SfsOpenFile(uint32_t flags, uint32_t fileId, uint32_t* handle) {
  constexpr int kNotFound = rc::SfsNotFound;
  const uint32_t area = flags & (kSfsFilesArea | kSfsStorageArea);
  if (!spi_ || area == 0 || area == (kSfsFilesArea | kSfsStorageArea) || fileId == 0 || !handle)
    return kNotFound;
  auto& t = handles();
  std::lock_guard lock(t.mutex);
  int free = -1;
  for (int i = 0; i < kHandles; ++i) {
    const auto& e = t.entries[static_cast<size_t>(i)];
    if (e.open && e.fileId == fileId) return kNotFound;
    if (!e.open && free < 0) free = i;
  }
  if (free < 0) return kNotFound;
  uint32_t b = 0, end = 0;
  if (sfsArea(area, b, end)) return kNotFound;
  for (; b < end;) {
    std::array<uint8_t, kFileHeader> head{};
    if (SpimemRead(b * kSfsBlock, kFileHeader, head.data(), kFileHeader)) return kNotFound;
    const uint8_t kind = sfsKind(head);
    const Step step = stepOf(kind);
    if (step == Step::Stop) break;
    if (kind == sfskind::File && le32(head.data() + 8) == fileId) {
      // A finished file is read and checked, not written again: its blocks
      // would need erasing first.
      SfsHandle& e = t.entries[static_cast<size_t>(free)];
      e = openHandle(free, fileId, b, std::max<uint32_t>(sfsLength(head), 1), 0);
      *handle = e.number;
      return rc::Ok;
    }
    b += step == Step::Skip ? std::max<uint32_t>(sfsLength(head), 1) : 1;
  }
  return kNotFound;
}

namespace {
// The argument checks shared by writing and checking.
int checkDataCall(bool spi, uint32_t handle, const uint8_t* data, uint32_t length, const uint32_t* count) {
  if (!spi) return rc::InvalidArgument;
  if (handle >= kHandles || !handles().entries[handle].open) return rc::SfsBadHandle;
  if (!data) return rc::NullBuffer;
  if (length == 0) return rc::ZeroBuffer;
  if (!count) return rc::MissingName;
  return rc::Ok;
}
}  // namespace

int CxAudioHidDev20805::SfsWriteFile(uint32_t handle, const uint8_t* data, uint32_t length, uint32_t* count) {
  auto& t = handles();
  std::lock_guard lock(t.mutex);
  if (int r = checkDataCall(spi_, handle, data, length, count)) return r;
  *count = 0;
  SfsHandle& e = t.entries[handle];
  if (e.room == 0) return rc::SfsFileFull;
  const uint32_t n = std::min(length, e.room);
  // A write that starts a block and runs past it erases the blocks it spans.
  if (e.position % kSfsBlock == 0 && n > kSfsBlock) {
    if (int r = SpimemProtect(false)) return r;
    int r = rc::Ok;
    for (uint32_t k = e.position / kSfsBlock; !r && k <= (e.position + n - 1) / kSfsBlock; ++k)
      r = SpimemEraseBlock(e.first + k);
    const int p = SpimemProtect(true);
    if (r || p) return r ? r : p;
  }
  if (int r = SpimemProtect(false)) return r;
  int r = SpimemWrite(e.first * kSfsBlock + e.position, n, data, n);
  const int p = SpimemProtect(true);
  if (r || p) return r ? r : p;
  e.position += n;
  e.room -= n;
  *count = n;
  return rc::Ok;
}

int CxAudioHidDev20805::SfsCheckFile(uint32_t handle, const uint8_t* data, uint32_t length, uint32_t* count) {
  auto& t = handles();
  std::lock_guard lock(t.mutex);
  if (int r = checkDataCall(spi_, handle, data, length, count)) return r;
  *count = 0;
  const SfsHandle& e = t.entries[handle];
  if (length > uint32_t{e.length} * kSfsBlock - kFileHeader) return rc::SfsFileFull;
  std::vector<uint8_t> back(length);
  if (int r = SpimemRead(e.first * kSfsBlock + kFileHeader, length, back.data(), length)) return r;
  const auto diff = std::mismatch(back.begin(), back.end(), data);
  *count = static_cast<uint32_t>(diff.first - back.begin());
  return *count == length ? rc::Ok : rc::Differences;
}

int CxAudioHidDev20805::SfsCloseFile(uint32_t handle) {
  if (!spi_) return rc::InvalidArgument;
  auto& t = handles();
  std::lock_guard lock(t.mutex);
  if (handle >= kHandles || !t.entries[handle].open) return rc::SfsBadHandle;
  SfsHandle& e = t.entries[handle];
  if (e.created || e.olderLength) {
    // The new file is finished before the older one is retired: an
    // interruption leaves the older file or both, never neither.
    int r = SpimemProtect(false);
    const uint8_t done = sfskind::File, retired = sfskind::Invalidated;
    if (!r && e.created) r = SpimemWrite(e.first * kSfsBlock + 3, 1, &done, 1);
    if (!r && e.olderLength) r = SpimemWrite(e.olderFirst * kSfsBlock + 3, 1, &retired, 1);
    const int p = SpimemProtect(true);
    if (r || p) return r ? r : p;
  }
  e = {};
  return rc::Ok;
}

}  // namespace cxhid
