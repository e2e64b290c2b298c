// SFS images and the flash upgrade: the check value against a bit-by-bit
// reference, bad images refused before the flash is touched, the plan per
// layout pair, and a power cut at every flash operation of an upgrade.
#include <gtest/gtest.h>

#include "fwupdater/codecchip/cx_formats.h"
#include "fwupdater/codecchip/sfs.h"
#include "fwupdater/codecchip/tests/sfs_image.h"

using namespace cxhid;
using cxtest::buildSfsImage;

namespace {
constexpr uint32_t B = kSfsBlock;
}

TEST(SfsCheckValue, MatchesTheWordwiseReference) {
  // Three blocks and 8 bytes is the shape of a real check, which ends 8 bytes into a PADDING
  // block.
  std::vector<uint8_t> data(4096 * 3 + 8);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 131 + 7);
  EXPECT_EQ(sfsCrc(kSfsCrcInit, data), cxtest::referenceCrc(kSfsCrcInit, data));
  // No bytes leave the state as it was, which also shows that the library applies no final
  // inversion.
  EXPECT_EQ(sfsCrc(kSfsCrcInit, {}), kSfsCrcInit);
  // Split anywhere, the running value carries over.
  const uint32_t a = sfsCrc(kSfsCrcInit, std::span<const uint8_t>(data).first(1000));
  EXPECT_EQ(sfsCrc(a, std::span<const uint8_t>(data).subspan(1000)), sfsCrc(kSfsCrcInit, data));
}

TEST(SfsImage, ParsesAForcedTwoPartitionImage) {
  const auto img = buildSfsImage({});
  SfsImageInfo info;
  std::string error;
  ASSERT_EQ(parseSfsImage(img, info, error), rc::Ok) << error;
  EXPECT_EQ(info.partitions, 2u);
  EXPECT_EQ(info.version, 0x30000u);
  EXPECT_EQ(info.partitionSize, 6u);
  EXPECT_EQ(info.kindFlags, 0x10u | 0x04u);  // Reno, full
  // The places follow from the default spec: headers in 0 and 1, ENCAPSULATION at 2, a 3-block
  // CHUNK from 3, PADDING at 6, the second partition 6 blocks later at 8, and END at 2 + 2 * 6 =
  // 14.
  EXPECT_EQ(info.part[0].encapsulation, 2);
  EXPECT_EQ(info.part[0].padding, 6);
  EXPECT_EQ(info.part[1].encapsulation, 8);
  EXPECT_EQ(info.part[0].end, 14);
  EXPECT_TRUE(cxtest::headerValid(img, 0));
  EXPECT_TRUE(cxtest::headerValid(img, 1));
}

TEST(SfsImage, BadImagesAreRefusedWithTheirReason) {
  const auto good = buildSfsImage({});
  // Apart from the odd-sized one, the cases spoil a copy of the good image in one place. Byte 100
  // of block 1 belongs to header 1 alone, so block 1 is named. The byte in block 3 lies in the
  // data both headers cover, so the first of them, block 0, is named.
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
    int rc;
    const char* error;
  } cases[] = {
      {"10000 bytes", std::vector<uint8_t>(10000, 0xFF), rc::DoesNotFit, "multiple of 4096"},
      {"no header in block 0", [&] { auto v = good; v[3] = 'F'; return v; }(), rc::SfsInvalid, "block 0: no SFS header"},
      {"a wrong check value in header 1", [&] { auto v = good; v[B + 100] ^= 1; return v; }(), rc::SfsInvalid,
       "block 1: check value"},
      {"a changed data byte", [&] { auto v = good; v[3 * B + 9] ^= 0x80; return v; }(), rc::SfsInvalid,
       "block 0: check value"},
      {"a structure running past the end",
       [&] {
         auto v = good;
         // Block 14 lies outside what the headers' check values cover, so both still match and the
         // walk gets as far as the bad structure: 14 + 9 = 23 blocks in an image of 15.
         v[14 * B + 3] = 'H';  // the END block becomes a 1-block chunk ...
         v[14 * B + 4] = 9;    // ... of 9 blocks
         return v;
       }(),
       rc::SfsInvalid, "block 14: structure of 9 blocks runs past"},
      {"a structure of length 0", [&] { auto v = good; v[14 * B + 3] = 'J'; v[14 * B + 4] = 0; return v; }(),
       rc::SfsInvalid, "length 0"},
  };
  for (const auto& c : cases) {
    SfsImageInfo info;
    std::string error;
    EXPECT_EQ(parseSfsImage(c.image, info, error), c.rc) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    // Nothing reaches a flash: the flow parses first.
    kwsim::NorFlash nor(64 * B);
    // A copy, taken before the upgrade, to compare the flash with afterwards.
    const std::vector<uint8_t> before = nor.bytes();
    cxtest::NorFlashAdapter flash(nor);
    SfsResult result;
    EXPECT_EQ(sfsUpgrade(flash, c.image, kSfsWrite, result, error), c.rc) << c.what;
    // The count is checked beside the contents because an operation that stored the same bytes
    // again would not show in them.
    EXPECT_EQ(nor.operations(), 0u) << c.what;
    EXPECT_EQ(nor.bytes(), before);
  }
}

// Pins the type and the exact order of steps for pairs of image and device layout. In the type 9
// row with partition 0 active, the steps line up with the upgrade traced in trace_test.cpp: 0x410
// invalidates header 1, 0x210 writes it and its data, 0x310 validates it, and 0x400 invalidates
// header 0 last. With partition 1 active the roles swap. Writing aims at the inactive partition,
// while verifying reads the active one: 0x110 for partition 1, 0x100 for partition 0.
TEST(SfsPlan, TypePerLayoutPair) {
  struct Case {
    uint32_t imageVersion, imagePartitions, imageSize;
    uint32_t deviceVersion, devicePartitions, deviceSize;
    int activePartition;
    unsigned mode;
    int type;
    std::vector<uint16_t> steps;
  } cases[] = {
      {0x20000, 1, 6, 0x20000, 0, 6, 0, kSfsWrite, 1, {0x400, 0x220, 0x300}},
      {0x20000, 1, 6, 0x20000, 0, 6, 0, kSfsVerify, 1, {0x120}},
      {0x30000, 1, 6, 0x20000, 0, 6, 0, kSfsWrite, 2, {0x400, 0x200, 0x300}},
      {0x30000, 2, 6, 0x20000, 0, 6, 0, kSfsWrite, 3, {0x410, 0x210, 0x310, 0x400, 0x200, 0x300}},
      {0x30000, 1, 6, 0x30000, 2, 6, 0, kSfsWrite | kSfsVerify, 8, {0x400, 0x200, 0x100, 0x300}},
      {0x30000, 2, 6, 0x30000, 2, 6, 0, kSfsWrite, 9, {0x410, 0x210, 0x310, 0x400}},
      {0x30000, 2, 6, 0x30000, 2, 6, 1, kSfsWrite, 9, {0x400, 0x200, 0x300, 0x410}},
      {0x30000, 2, 6, 0x30000, 2, 6, 1, kSfsVerify, 9, {0x110}},
      {0x30000, 2, 6, 0x30000, 2, 6, 0, kSfsVerify, 9, {0x100}},
      {0x30000, 2, 6, 0x30000, 2, 8, 0, kSfsWrite, 10,
       {0x410, 0x210, 0x310, 0x400, 0x200, 0x300}},
  };
  for (const auto& c : cases) {
    SfsImageInfo image;
    image.version = c.imageVersion;
    image.partitions = c.imagePartitions;
    image.partitionSize = c.imageSize;
    image.blocks = 15;
    // The one-partition rows keep these two-partition places too, since the test looks at the type
    // and the steps and not at the block ranges.
    image.part[0] = {2, 6, 14, 0};
    image.part[1] = {8, 12, 14, 0};
    SfsDeviceInfo device;
    device.version = c.deviceVersion;
    device.partitions = c.devicePartitions;
    device.partitionSize = c.deviceSize;
    device.activePartition = c.activePartition;
    SfsPlan plan;
    ASSERT_EQ(planSfsUpgrade(image, device, c.mode, 64 * B, plan), rc::Ok) << c.type;
    // Partition sizes decide between types 9 and 10: with 6 blocks on both sides one partition is
    // enough, while 6 against 8 moves the layout, so both headers and their data are rewritten.
    EXPECT_EQ(plan.type, c.type);
    EXPECT_EQ(plan.steps, c.steps) << "type " << c.type << " mode " << c.mode;
  }
  SfsImageInfo image;
  image.version = 0x30000;
  image.partitions = 2;
  image.partitionSize = 6;
  image.blocks = 15;
  image.part[0] = {2, 6, 14, 0};
  image.part[1] = {8, 12, 14, 0};
  SfsDeviceInfo device{0x30000, 15, 2, 0, 6};
  SfsPlan plan;
  // A flash of 10 blocks cannot take an image of 15, so planning itself fails.
  EXPECT_EQ(planSfsUpgrade(image, device, kSfsWrite, 10 * B, plan), rc::DoesNotFit);
}

namespace {

class FlashUpgrade : public ::testing::Test {
 protected:
  // The two images differ in their fill and so in their sealed headers, but not in their layout,
  // which puts the upgrades here on the path that writes one partition and then switches.
  void SetUp() override {
    oldImage_ = buildSfsImage({.fill = 0x11});
    newImage_ = buildSfsImage({.fill = 0x5E});
  }
  // A flash holding the old image as the factory wrote it.
  std::unique_ptr<kwsim::NorFlash> freshFlash() {
    // The flash is larger than the image, 32 blocks against 15. Copying straight into the model's
    // bytes costs no flash operation, so later counts belong to the upgrade alone.
    auto nor = std::make_unique<kwsim::NorFlash>(32 * B);
    std::copy(oldImage_.begin(), oldImage_.end(), nor->bytes().begin());
    return nor;
  }
  // Whether the flash holds a valid header whose partition carries the new
  // image's data.
  bool holdsNewImage(const std::vector<uint8_t>& flash) {
    // A header counts when it is valid, equals the new image's header byte for byte, and has the
    // new data behind it. Five of the six partition blocks are compared, the last being the first
    // PADDING block, which is as far as an upgrade writes. The data is compared with the image's
    // partition 1 in both cases, as its two partitions are equal.
    for (uint32_t h = 0; h < 2; ++h) {
      if (!cxtest::headerValid(flash, h)) continue;
      const size_t base = (2 + h * 6) * size_t{B};
      if (std::equal(flash.begin() + static_cast<long>(h * B), flash.begin() + static_cast<long>((h + 1) * B),
                     newImage_.begin() + static_cast<long>(h * B)) &&
          std::equal(flash.begin() + static_cast<long>(base), flash.begin() + static_cast<long>(base + 5 * B),
                     newImage_.begin() + 2 * B))
        return true;
    }
    return false;
  }
  std::vector<uint8_t> oldImage_, newImage_;
};

}  // namespace

// Compares the whole flash, so a stray write anywhere in the 32 blocks fails the test, and then
// upgrades once more to see the roles of the partitions swap back.
TEST_F(FlashUpgrade, WritesTheInactivePartitionAndThenSwitches) {
  auto nor = freshFlash();
  cxtest::NorFlashAdapter flash(*nor);
  SfsResult result;
  std::string error;
  ASSERT_EQ(sfsUpgrade(flash, newImage_, kSfsWrite, result, error), rc::Ok) << error;
  // Expected: the new header 1 and the new data in partition 2; header 0
  // invalidated with the Reno mark; partition 1 and the rest untouched.
  std::vector<uint8_t> expect(32 * B, 0xFF);
  std::copy(oldImage_.begin(), oldImage_.end(), expect.begin());
  // Header 0 ends up with the new image's contents, not the old header with one byte changed.
  std::copy(newImage_.begin(), newImage_.begin() + B, expect.begin());
  // Turning 'E' (0x45) into 'A' (0x41) is enough to make headerValid refuse the header.
  expect[3] = 'A';
  std::copy(newImage_.begin() + B, newImage_.begin() + 2 * B, expect.begin() + B);
  // Image blocks 2 to 6 land in 8 to 12. Block 13 is padding behind the covered bytes and keeps
  // what it had.
  std::copy(newImage_.begin() + 2 * B, newImage_.begin() + 7 * B, expect.begin() + 8 * B);
  // Compared inside EXPECT_TRUE so that a failure does not print two buffers of 128 KiB.
  EXPECT_TRUE(nor->bytes() == expect);
  EXPECT_FALSE(cxtest::headerValid(nor->bytes(), 0));
  EXPECT_TRUE(cxtest::headerValid(nor->bytes(), 1));
  EXPECT_TRUE(nor->isProtected());

  // The next upgrade goes back to partition 1.
  ASSERT_EQ(sfsUpgrade(flash, oldImage_, kSfsWrite, result, error), rc::Ok) << error;
  EXPECT_TRUE(cxtest::headerValid(nor->bytes(), 0));
  EXPECT_FALSE(cxtest::headerValid(nor->bytes(), 1));
}

// A first, undisturbed run counts the flash operations. The upgrade is then repeated on a fresh
// flash for each of them with the power cut at that one.
TEST_F(FlashUpgrade, APowerCutAtAnyOperationLeavesOneValidHeaderAndTheNextRunRepairs) {
  uint64_t operations = 0;
  {
    auto nor = freshFlash();
    cxtest::NorFlashAdapter flash(*nor);
    SfsResult result;
    std::string error;
    ASSERT_EQ(sfsUpgrade(flash, newImage_, kSfsWrite, result, error), rc::Ok);
    operations = nor->operations();
  }
  // Guards the loop below: if the count came back near zero, the test would pass without having
  // cut anything of interest.
  ASSERT_GT(operations, 20u);
  for (uint64_t cut = 1; cut <= operations; ++cut) {
    auto nor = freshFlash();
    cxtest::NorFlashAdapter flash(*nor);
    nor->cutPowerAt(cut);
    SfsResult result;
    std::string error;
    // The cut at the last operation has to be reported as well, although little is left to do by
    // then.
    EXPECT_NE(sfsUpgrade(flash, newImage_, kSfsWrite, result, error), rc::Ok) << "cut at " << cut;
    const auto& bytes = nor->bytes();
    // Which header survives is left open: the old one up to the switch, the new one after it.
    EXPECT_TRUE(cxtest::headerValid(bytes, 0) || cxtest::headerValid(bytes, 1)) << "cut at " << cut;
    // Power has to be back before the repair run, which starts from whatever the cut left in the
    // flash.
    nor->powerOn();
    ASSERT_EQ(sfsUpgrade(flash, newImage_, kSfsWrite, result, error), rc::Ok) << "repair after cut " << cut << ": " << error;
    EXPECT_TRUE(holdsNewImage(nor->bytes())) << "repair after cut " << cut;
  }
}

TEST_F(FlashUpgrade, AStuckBitFailsTheWriteBeforeTheNewHeaderIsValidated) {
  auto nor = freshFlash();
  // Block 9 takes image block 3, the start of the CHUNK. The bit is held at 0 there.
  nor->stickBits(9 * B + 100, 0x02, 0x00);
  // The fill formula gives 0x5E + 4196 * 7, whose low byte is 0x1A, so bit 0x02 is set. Without
  // this check a change of the fill could make the stuck bit harmless and the test empty.
  ASSERT_TRUE(newImage_[3 * B + 100] & 0x02);  // the new data wants that bit set
  cxtest::NorFlashAdapter flash(*nor);
  SfsResult result;
  std::string error;
  EXPECT_EQ(sfsUpgrade(flash, newImage_, kSfsWrite, result, error), rc::Differences);
  // The old header is invalidated last, so an upgrade that stops at the data leaves it in force.
  EXPECT_TRUE(cxtest::headerValid(nor->bytes(), 0));
  EXPECT_FALSE(cxtest::headerValid(nor->bytes(), 1));
}

TEST_F(FlashUpgrade, VerifyingCountsDifferingBlocks) {
  auto nor = freshFlash();
  cxtest::NorFlashAdapter flash(*nor);
  SfsResult result;
  std::string error;
  ASSERT_EQ(sfsUpgrade(flash, newImage_, kSfsWrite, result, error), rc::Ok);
  // Differences do not make the verify run itself fail: it returns Ok and reports them through the
  // count.
  ASSERT_EQ(sfsUpgrade(flash, newImage_, kSfsVerify, result, error), rc::Ok);
  EXPECT_EQ(result.differingBlocks, 0u);
  // Blocks 9 and 11 belong to partition 2, the active one after the upgrade. One changed byte in
  // each gives 2, as whole blocks are counted.
  nor->bytes()[9 * B + 5] ^= 1;
  nor->bytes()[11 * B + 7] ^= 1;
  ASSERT_EQ(sfsUpgrade(flash, newImage_, kSfsVerify, result, error), rc::Ok);
  EXPECT_EQ(result.differingBlocks, 2u);
}

namespace {

// Takes the image by value, so the caller's copy keeps its header and can serve for the next
// layout.
std::vector<uint8_t> withMagic(std::vector<uint8_t> v, uint32_t block, uint8_t kind) {
  v[size_t{block} * B + 3] = kind;
  return v;
}

bool anyHeaderValid(const std::vector<uint8_t>& flash) {
  return cxtest::headerValid(flash, 0) || cxtest::headerValid(flash, 1);
}

}  // namespace

// Each device layout the flash may hold x each image kind: the upgrade either
// keeps one valid header through a power cut at every flash operation (and
// the next run repairs), or is refused with a described code before the flash
// is touched. A one-partition image rewrites the only partition a chip boots
// from, so only a flash that keeps another valid header clear of it could take
// one; none of these layouts does.
TEST(SfsUpgradeTable, EveryLayoutPairIsSafeUnderPowerCutsOrRefusedUpFront) {
  using cxtest::SfsImageSpec;
  const auto v2 = buildSfsImage({.version = 0x20000, .fill = 0x5E, .partitions = 1});
  const auto v3one = buildSfsImage({.fill = 0x5E, .partitions = 1});
  const auto v3two = buildSfsImage({.fill = 0x5E});
  const auto oldTwo = buildSfsImage({.fill = 0x11});
  // The last layout has one partition of 9 blocks from block 2 with a 7-block CHUNK in 3 to 9. It
  // covers blocks 8 and 9, where partition 2 of the new image would go, so writing there would
  // spoil the data of the sole valid header.
  struct Layout {
    const char* name;
    std::vector<uint8_t> flash;
  } layouts[] = {
      {"v2, one header", buildSfsImage({.version = 0x20000, .fill = 0x11, .partitions = 1})},
      {"v2, two headers", buildSfsImage({.version = 0x20000, .fill = 0x11})},
      {"v3, one partition", buildSfsImage({.fill = 0x11, .partitions = 1})},
      {"v3, two partitions, the first active", withMagic(oldTwo, 1, 'A')},
      {"v3, two partitions, the second active", withMagic(oldTwo, 0, 'A')},
      {"v2, one header, its data running into where partition 2 goes",
       buildSfsImage({.version = 0x20000, .partitionBlocks = 9, .chunkBlocks = 7, .fill = 0x11, .partitions = 1})},
  };
  const std::vector<uint8_t>* images[] = {&v2, &v3one, &v3two};
  const char* imageNames[] = {"v2 image", "v3 one-partition image", "v3 two-partition image"};
  // Expected result per layout (row) and image (column).
  const int expected[std::size(layouts)][3] = {
      {rc::SfsOtherHeaderInvalid, rc::SfsOtherHeaderInvalid, rc::Ok},  // no header 1 to keep
      {rc::SfsNoUpgrade, rc::SfsNoUpgrade, rc::Ok},                    // header 1 needs the same data
      {rc::SfsOtherHeaderInvalid, rc::SfsOtherHeaderInvalid, rc::Ok},
      {rc::SfsOtherHeaderInvalid, rc::SfsOtherHeaderInvalid, rc::Ok},  // header 1 invalidated
      {rc::SfsNoUpgrade, rc::SfsNoUpgrade, rc::Ok},                    // END would land in partition 2
      {rc::SfsOtherHeaderInvalid, rc::SfsOtherHeaderInvalid, rc::SfsNoUpgrade},
  };
  // Gives each run its own flash with the layout's contents, so that no cut sees what an earlier
  // one left behind.
  auto fresh = [](const std::vector<uint8_t>& content) {
    auto nor = std::make_unique<kwsim::NorFlash>(32 * B);
    std::copy(content.begin(), content.end(), nor->bytes().begin());
    return nor;
  };
  for (size_t l = 0; l < std::size(layouts); ++l)
    for (size_t i = 0; i < 3; ++i) {
      const std::string what = std::string(layouts[l].name) + " <- " + imageNames[i];
      const auto& image = *images[i];
      auto nor = fresh(layouts[l].flash);
      const std::vector<uint8_t> before = nor->bytes();
      cxtest::NorFlashAdapter flash(*nor);
      SfsResult result;
      std::string error;
      const int r = sfsUpgrade(flash, image, kSfsWrite, result, error);
      EXPECT_EQ(r, expected[l][i]) << what << ": " << error;
      // A refusal has to come with a text and must leave the flash alone, both in its contents and
      // in its operation count.
      if (r != rc::Ok) {
        EXPECT_FALSE(error.empty()) << what;
        EXPECT_EQ(nor->operations(), 0u) << what;
        EXPECT_TRUE(nor->bytes() == before) << what;
        continue;
      }
      // Read before the verify and the second write, so that it counts the operations of the first
      // upgrade alone.
      const uint64_t operations = nor->operations();
      ASSERT_EQ(sfsUpgrade(flash, image, kSfsVerify, result, error), rc::Ok) << what << ": " << error;
      EXPECT_EQ(result.differingBlocks, 0u) << what;
      EXPECT_TRUE(anyHeaderValid(nor->bytes())) << what;
      // The second write starts from the layout the first one left, which may have another
      // partition active than the one the row began with.
      ASSERT_EQ(sfsUpgrade(flash, image, kSfsWrite, result, error), rc::Ok) << what << " again: " << error;
      ASSERT_EQ(sfsUpgrade(flash, image, kSfsVerify, result, error), rc::Ok) << what << " again: " << error;
      EXPECT_EQ(result.differingBlocks, 0u) << what << " again";

      int repaired = 0;
      for (uint64_t cut = 1; cut <= operations; ++cut) {
        auto cutNor = fresh(layouts[l].flash);
        cxtest::NorFlashAdapter cutFlash(*cutNor);
        cutNor->cutPowerAt(cut);
        EXPECT_NE(sfsUpgrade(cutFlash, image, kSfsWrite, result, error), rc::Ok) << what << " cut at " << cut;
        EXPECT_TRUE(anyHeaderValid(cutNor->bytes())) << what << " cut at " << cut;
        cutNor->powerOn();
        // Checked with EXPECT and not ASSERT, so one bad cut point does not hide the later ones.
        const int again = sfsUpgrade(cutFlash, image, kSfsWrite, result, error);
        EXPECT_EQ(again, rc::Ok) << what << " repair after the cut at " << cut << ": " << error;
        const int verified = sfsUpgrade(cutFlash, image, kSfsVerify, result, error);
        EXPECT_EQ(verified, rc::Ok) << what << " cut at " << cut << ": " << error;
        EXPECT_EQ(result.differingBlocks, 0u) << what << " cut at " << cut;
        // Counts a cut point when the repair, the verify, the block comparison and the header
        // check all succeed.
        repaired += again == rc::Ok && verified == rc::Ok && result.differingBlocks == 0 && anyHeaderValid(cutNor->bytes());
      }
      EXPECT_EQ(repaired, static_cast<int>(operations)) << what;
      std::printf("%s: %llu cut points, %d repaired\n", what.c_str(), static_cast<unsigned long long>(operations),
                  repaired);
    }
}
