// Files inside the SFS areas of the command chip's flash, over the simulated
// chip: where a new file and its terminator land, replacing an older file of
// the same id, writing and checking data, and the argument checks.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "fwupdater/codecchip/cx_command.h"
#include "fwupdater/codecchip/tests/command_fixture.h"

using namespace cxhid;

namespace {

constexpr uint32_t B = kSfsBlock;
constexpr uint32_t kIdA = 0x41414141, kIdB = 0x42424242;

class SfsFiles : public cxtest::CommandChips {
 protected:
  // A Hudson layout of 64 blocks whose files area starts at block 2 with an
  // IMAGE of 3 blocks; then file A (2 blocks) at 5, file B (13 blocks) at 7
  // and the END at 20. A Reno layout adds a storage area at 40: one file C
  // and a PADDING run of `padding` blocks.
  CxAudioHidDev20805* chipWithFiles(bool reno = false, uint16_t padding = 4) {
    auto* d = connect();
    auto& f = chip().flash().bytes();
    std::fill(f.begin(), f.begin() + 64 * B, 0xFF);
    put(0, "SFSE", 1);
    put16(6, 64);
    if (reno) {
      put16(12, 0);   // populated from 0 ...
      put16(14, 64);  // ... over the whole SFS
      put16(16, 2);   // files area
      put16(18, 38);
      put16(20, 40);  // storage area
      put16(22, 24);
      put32(28, 0x30000);
      put32(32, 0);
      put16(44, 2);
      put16(46, 63);
    } else {
      put16(10, 2);
      put16(12, 38);
      put32(16, 0x20000);
      put32(20, 0);
    }
    put(2 * B, "SFSJ", 3);
    file(5, kIdA, 2, 0xA5);
    file(7, kIdB, 13, 0xB6);
    put(20 * B, "SFSO", 1);
    if (reno) {
      file(40, 0x43434343, 1, 0xC7);
      put(41 * B, "SFSK", padding);
    }
    return d;
  }
  void put(uint32_t at, const char* magic, uint16_t length) {
    auto& f = chip().flash().bytes();
    std::memcpy(&f[at], magic, 4);
    put16(at + 4, length);
    put16(at + 6, 0);
  }
  void put16(uint32_t at, uint16_t v) {
    auto& f = chip().flash().bytes();
    f[at] = static_cast<uint8_t>(v);
    f[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  void put32(uint32_t at, uint32_t v) {
    put16(at, static_cast<uint16_t>(v));
    put16(at + 2, static_cast<uint16_t>(v >> 16));
  }
  void file(uint32_t block, uint32_t id, uint16_t blocks, uint8_t fill) {
    auto& f = chip().flash().bytes();
    std::fill(f.begin() + block * B, f.begin() + (block + blocks) * B, fill);
    put(block * B, "SFSF", blocks);
    put32(block * B + 8, id);
  }
  uint8_t kindAt(uint32_t block) { return chip().flash().bytes()[block * B + 3]; }
  uint16_t lengthAt(uint32_t block) {
    const auto& f = chip().flash().bytes();
    return static_cast<uint16_t>(f[block * B + 4] | f[block * B + 5] << 8);
  }
};

}  // namespace

TEST_F(SfsFiles, ANewFileTakesTheEndAndReplacesTheOlderOneWhenClosed) {
  auto* d = chipWithFiles();
  ASSERT_NE(d, nullptr);
  uint32_t h = 99;
  ASSERT_EQ(d->SfsCreateFile(CxAudioHidDev20805::kSfsFilesArea, kIdA, 3, &h), rc::Ok) << d->lastError();
  EXPECT_LT(h, 8u);
  // The FILE header of kind 'N' at the old END, and a new END behind it.
  const auto& f = chip().flash().bytes();
  const uint8_t head[12] = {'S', 'F', 'S', 'N', 3, 0, 0, 0, 0x41, 0x41, 0x41, 0x41};
  EXPECT_TRUE(std::equal(head, head + 12, f.begin() + 20 * B));
  EXPECT_EQ(kindAt(23), 'O');
  EXPECT_EQ(kindAt(5), 'F');  // the older file stays until the new one is closed
  EXPECT_TRUE(chip().flash().isProtected());

  // Data after the header, across a block boundary, in two writes.
  std::vector<uint8_t> data(6000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
  uint32_t count = 0;
  ASSERT_EQ(d->SfsWriteFile(h, data.data(), 4000, &count), rc::Ok);
  EXPECT_EQ(count, 4000u);
  ASSERT_EQ(d->SfsWriteFile(h, data.data() + 4000, 2000, &count), rc::Ok);
  EXPECT_EQ(count, 2000u);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), f.begin() + 20 * B + 12));
  ASSERT_EQ(d->SfsCheckFile(h, data.data(), 6000, &count), rc::Ok);
  EXPECT_EQ(count, 6000u);
  auto other = data;
  other[4321] ^= 0x10;
  EXPECT_EQ(d->SfsCheckFile(h, other.data(), 6000, &count), rc::Differences);
  EXPECT_EQ(count, 4321u);

  // Closing finishes the new file and retires the older one.
  ASSERT_EQ(d->SfsCloseFile(h), rc::Ok);
  EXPECT_EQ(kindAt(20), 'F');
  EXPECT_EQ(kindAt(5), 0x40);
  EXPECT_EQ(kindAt(7), 'F');
  EXPECT_EQ(d->SfsCloseFile(h), rc::SfsBadHandle);

  // Opening finds the new file; its data check, it takes no writes.
  ASSERT_EQ(d->SfsOpenFile(CxAudioHidDev20805::kSfsFilesArea, kIdA, &h), rc::Ok);
  ASSERT_EQ(d->SfsCheckFile(h, data.data(), 6000, &count), rc::Ok);
  EXPECT_EQ(d->SfsWriteFile(h, data.data(), 10, &count), rc::SfsFileFull);
  EXPECT_EQ(count, 0u);
  ASSERT_EQ(d->SfsCloseFile(h), rc::Ok);
}

TEST_F(SfsFiles, RoomAtTheEndOrInsideAPadding) {
  auto* d = chipWithFiles(true, 4);
  ASSERT_NE(d, nullptr);
  const auto before = chip().flash().bytes();
  uint32_t h = 0;
  // END at 20 in an SFS of 64 blocks: 44 blocks fit, 44 do not.
  EXPECT_EQ(d->SfsCreateFile(CxAudioHidDev20805::kSfsFilesArea, kIdB, 44, &h), rc::SfsNoRoom);
  // A PADDING of 4 blocks takes at most 3.
  EXPECT_EQ(d->SfsCreateFile(CxAudioHidDev20805::kSfsStorageArea, kIdB, 4, &h), rc::SfsNoRoom);
  EXPECT_TRUE(chip().flash().bytes() == before);
  ASSERT_EQ(d->SfsCreateFile(CxAudioHidDev20805::kSfsStorageArea, kIdB, 3, &h), rc::Ok);
  EXPECT_EQ(kindAt(41), 'N');
  EXPECT_EQ(lengthAt(41), 3);
  EXPECT_EQ(kindAt(44), 'K');  // the PADDING goes on with what is left
  EXPECT_EQ(lengthAt(44), 1);
  // File B of the files area is not the older file of one in the storage area.
  ASSERT_EQ(d->SfsCloseFile(h), rc::Ok);
  EXPECT_EQ(kindAt(7), 'F');
  EXPECT_EQ(kindAt(41), 'F');
}

TEST_F(SfsFiles, ArgumentChecksComeFirstAndTouchNothing) {
  auto* d = chipWithFiles();
  ASSERT_NE(d, nullptr);
  const auto before = chip().flash().bytes();
  const uint64_t commands = chip().commands();
  uint32_t h = 0, count = 0;
  const uint8_t byte = 0;
  constexpr uint32_t F = CxAudioHidDev20805::kSfsFilesArea, S = CxAudioHidDev20805::kSfsStorageArea;
  struct Row {
    const char* what;
    int result;
    int expected;
  } rows[] = {
      {"no area", d->SfsCreateFile(0, kIdA, 1, &h), rc::SfsNoArea},
      {"both areas", d->SfsCreateFile(F | S, kIdA, 1, &h), rc::SfsNoArea},
      {"file id 0", d->SfsCreateFile(F, 0, 1, &h), rc::SfsZeroId},
      {"size 0", d->SfsCreateFile(F, kIdA, 0, &h), rc::SfsZeroSize},
      {"no handle pointer", d->SfsCreateFile(F, kIdA, 1, nullptr), rc::SfsBadHandle},
      {"open id 0", d->SfsOpenFile(F, 0, &h), rc::SfsNotFound},
      {"open both areas", d->SfsOpenFile(F | S, kIdA, &h), rc::SfsNotFound},
      {"write handle 8", d->SfsWriteFile(8, &byte, 1, &count), rc::SfsBadHandle},
      {"write closed handle", d->SfsWriteFile(0, &byte, 1, &count), rc::SfsBadHandle},
      {"check closed handle", d->SfsCheckFile(0, &byte, 1, &count), rc::SfsBadHandle},
      {"close closed handle", d->SfsCloseFile(3), rc::SfsBadHandle},
  };
  for (const auto& row : rows) EXPECT_EQ(row.result, row.expected) << row.what;
  EXPECT_EQ(chip().commands(), commands);
  // A Hudson layout has no storage area; an unknown id is not found.
  EXPECT_EQ(d->SfsCreateFile(S, kIdA, 1, &h), rc::SfsNoArea);
  EXPECT_EQ(d->SfsOpenFile(F, 0x5A5A5A5A, &h), rc::SfsNotFound);
  EXPECT_TRUE(chip().flash().bytes() == before);

  ASSERT_EQ(d->SfsOpenFile(F, kIdB, &h), rc::Ok);
  EXPECT_EQ(d->SfsOpenFile(F, kIdB, &h), rc::SfsNotFound);  // already open
  EXPECT_EQ(d->SfsCreateFile(F, kIdB, 1, &h), rc::SfsAlreadyOpen);
  EXPECT_EQ(d->SfsWriteFile(h, nullptr, 1, &count), rc::NullBuffer);
  EXPECT_EQ(d->SfsWriteFile(h, &byte, 0, &count), rc::ZeroBuffer);
  EXPECT_EQ(d->SfsWriteFile(h, &byte, 1, nullptr), rc::MissingName);
  ASSERT_EQ(d->SfsCloseFile(h), rc::Ok);
}

TEST_F(SfsFiles, EightHandlesAtMost) {
  auto* d = chipWithFiles();
  ASSERT_NE(d, nullptr);
  std::vector<uint32_t> open;
  for (uint32_t i = 0; i < 8; ++i) {
    uint32_t h = 0;
    ASSERT_EQ(d->SfsCreateFile(CxAudioHidDev20805::kSfsFilesArea, 0x100 + i, 1, &h), rc::Ok) << i;
    open.push_back(h);
  }
  uint32_t h = 0;
  EXPECT_EQ(d->SfsCreateFile(CxAudioHidDev20805::kSfsFilesArea, 0x200, 1, &h), rc::SfsNoHandle);
  for (uint32_t x : open) EXPECT_EQ(d->SfsCloseFile(x), rc::Ok);
  // Eight files one block each from the END at 20: the END is now at 28.
  EXPECT_EQ(kindAt(28), 'O');
  ASSERT_EQ(d->SfsOpenFile(CxAudioHidDev20805::kSfsFilesArea, 0x107, &h), rc::Ok);
  ASSERT_EQ(d->SfsCloseFile(h), rc::Ok);
}
