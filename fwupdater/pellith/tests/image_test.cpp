// The image container's parser: the order of its checks, the callbacks it
// makes before a failure, and its bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fwupdater/pellith/image.h"
#include "fwupdater/pellith/tests/image_builder.h"
#include "fwupdater/pellith/tests/temp_folder.h"
#include "platform/text.h"

namespace {

using imgtest::buildImage;
using imgtest::Part;
using imgtest::partBytes;

// Records every callback as a short text.
class Recorder final : public KW::IFirmwareUpgradeImageParserCallback {
 public:
  void onHeader(const KW::FirmwareUpgradeImageHeader&) override { calls.push_back("H"); }
  void onDescriptor(uint32_t i, const KW::FirmwareUpgradeImageDescriptor&) override {
    calls.push_back("D" + std::to_string(i));
  }
  void onRegion(uint32_t i, const KW::FirmwareUpgradeImageDescriptor&, uint32_t, uint32_t) override {
    calls.push_back("R" + std::to_string(i));
  }
  std::vector<std::string> calls;
};

// Overwrites four bytes in place, low byte first, as the image stores its numbers: 51 becomes 33
// 00 00 00. The caller must make sure that at + 4 lies within the vector.
void putU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

class ImageParse : public imgtest::TempFolderTest {
 protected:
  // Parses the same bytes from a file and from memory, and demands the same code and the same
  // callbacks from both. The second parse needs its own recorder because rec already holds the
  // calls of the first.
  uint32_t parseFile(const std::vector<uint8_t>& bytes, Recorder& rec) {
    imgtest::writeFile(path("image.bin"), bytes);
    const uint32_t r = KW::parseFirmwareUpgradeImage(kwplat::toUtf16(path("image.bin")), &rec);
    Recorder again;
    EXPECT_EQ(KW::parseFirmwareUpgradeImageBytes(bytes.data(), bytes.size(), &again), r) << "memory and file differ";
    EXPECT_EQ(again.calls, rec.calls);
    return r;
  }
};

TEST_F(ImageParse, TableOfCases) {
  const std::vector<uint8_t> two = buildImage("VELMORA DASK", {{2, partBytes(1, 100)}, {3, partBytes(2, 50)}});
  // Forty zero bytes make a complete header with a count of 0, so the header is reported and
  // nothing follows.
  std::vector<uint8_t> countZero(40, 0);
  std::vector<uint8_t> tablePastEnd = two;
  tablePastEnd.resize(40 + 20 + 19);  // the second descriptor lacks one byte
  std::vector<uint8_t> secondLonger = two;
  // The second descriptor starts at 40 + 20 and its size field lies 8 bytes in. Its region begins
  // at 40 + 40 + 100 = 180 in a 230-byte image, so a size of 51 ends at 231, one byte too far.
  putU32(secondLonger, 40 + 20 + 8, 51);
  std::vector<uint8_t> truncated = two;
  truncated.pop_back();
  // A region put behind the end of the file while its size fits the running end.
  std::vector<uint8_t> farLocation = two;
  // Offset 4 within a descriptor is its location. This is the first descriptor, so the failure
  // comes before any region is reported.
  putU32(farLocation, 40 + 4, 0x7FFFFFF0);

  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    uint32_t code;
    std::vector<std::string> calls;
  } table[] = {
      {"39 bytes", std::vector<uint8_t>(39, 0), 11, {}},
      {"no descriptors", countZero, 0, {"H"}},
      {"two parts ending at the end", two, 0, {"H", "D0", "D1", "R0", "R1"}},
      {"table one byte past the end", tablePastEnd, 11, {"H", "D0"}},
      {"second region one byte longer", secondLonger, 11, {"H", "D0", "D1", "R0"}},
      {"truncated by one byte", truncated, 11, {"H", "D0", "D1", "R0"}},
      {"region far past the end", farLocation, 11, {"H", "D0", "D1"}},
  };
  // The expected calls fix the order: regions follow only after the whole table has been read, and
  // whatever preceded a failure has already been delivered to the callback.
  for (const auto& row : table) {
    Recorder rec;
    EXPECT_EQ(parseFile(row.bytes, rec), row.code) << row.what;
    EXPECT_EQ(rec.calls, row.calls) << row.what;
  }
}

TEST_F(ImageParse, PathErrors) {
  // These paths fail before there is anything to report, so no callback is supplied.
  EXPECT_EQ(KW::parseFirmwareUpgradeImage(u"", nullptr), 87u);
  EXPECT_EQ(KW::parseFirmwareUpgradeImage(kwplat::toUtf16(path("missing")), nullptr), 2u);
  EXPECT_EQ(KW::parseFirmwareUpgradeImage(kwplat::toUtf16(root), nullptr), 110u);
}

TEST_F(ImageParse, InfoKeepsFieldsAndLastWantedRegionWins) {
  std::vector<uint8_t> bytes =
      buildImage("VELMORA EVRIN123", {{0, partBytes(1, 10)}, {2, partBytes(2, 20)}, {0, partBytes(3, 30)}});
  imgtest::writeFile(path("i.bin"), bytes);
  KW::FirmwareUpgradeImageInfo info;
  ASSERT_EQ(KW::parseFirmwareUpgradeImage(kwplat::toUtf16(path("i.bin")), &info), 0u);
  EXPECT_EQ(KW::imageProductName(info.header), "VELMORA EVRIN123") << "16 characters, no terminator";
  ASSERT_EQ(info.descriptors.size(), 3u);
  EXPECT_EQ(info.descriptors[1].type, 2u);
  // The header and three descriptors take 40 + 60 bytes, and the first region adds 10, which puts
  // the second at 110.
  EXPECT_EQ(info.descriptors[1].location, 40u + 60 + 10);
  // The builder stores the version bytes as 1, 2, 3; they are printed last byte first.
  EXPECT_EQ(KW::imageDescriptorVersion(info.descriptors[0]), "3.2.1");

  // Types 0, 2, 0: the later match overwrites the earlier one, leaving location 130, behind
  // regions of 10 and 20 bytes.
  UpgradeImageParserCallback wanted(0);
  ASSERT_EQ(KW::parseFirmwareUpgradeImage(kwplat::toUtf16(path("i.bin")), &wanted), 0u);
  EXPECT_EQ(wanted.location, 40u + 60 + 30);
  EXPECT_EQ(wanted.size, 30u);
}

}  // namespace
