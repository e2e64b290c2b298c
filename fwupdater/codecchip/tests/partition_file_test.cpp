// Partition files: the sections kept for the partitions the chip's EEPROM
// marks valid, the private filtered copy, and a whole patch run from one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "fwupdater/codecchip/tests/chip_fixture.h"
#include "fwupdater/codecchip/tests/patch_fixture.h"

using namespace cxhid;
namespace fs = std::filesystem;

namespace {

// A partition file: each section's records between <PTC> and </PTC>, text
// outside the sections, tags in mixed case.
std::string partitionFile(const std::string& first, const std::string& second) {
  std::string out = "<?xml version=\"1.0\"?>\n<Patch>\n";
  if (!second.empty()) out += "<partition2>\n<ptc>\n" + second + "</PTC>\n</Partition2>\n";
  if (!first.empty()) out += "<Partition1>\n<PTC>\n" + first + "</ptc>\n</Partition1>\n";
  return out + "</Patch>\n";
}

// Points TMPDIR at a folder of the test for the lifetime of the object.
class TempDirIs {
 public:
  explicit TempDirIs(const std::string& dir) {
    if (const char* t = std::getenv("TMPDIR")) old_ = t;
    ::setenv("TMPDIR", dir.c_str(), 1);
  }
  ~TempDirIs() {
    if (old_) ::setenv("TMPDIR", old_->c_str(), 1);
    else ::unsetenv("TMPDIR");
  }

 private:
  std::optional<std::string> old_;
};

std::set<std::string> filesIn(const std::string& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

}  // namespace

class PartitionFiles : public cxtest::CodecChips {
 protected:
  void SetUp() override {
    CodecChips::SetUp();
    tmp_ = dir_ + "/tmp";
    fs::create_directory(tmp_);
    key_ = plug("codec-2198x");  // the family whose layout has partitions
    device_ = only();
    ASSERT_NE(device_, nullptr);
  }
  // The chip's partition markers: EEPROM 20 for partition 1, 369 for 2.
  void markers(bool first, bool second) {
    chip(key_).eeprom()[20] = first ? 'P' : 0;
    chip(key_).eeprom()[369] = second ? 'P' : 0;
  }
  std::string tmp_, key_;
  CxAudioHidDevice* device_ = nullptr;
};

TEST_F(PartitionFiles, TheSectionsKeptFollowThePartitionMarkers) {
  // One record per section tells which sections reached the analysis.
  const std::string file = cxtest::writeTemp(
      dir_, "fw.XpTc", partitionFile(cxtest::s3(0x600, {0x11}) + "\n", cxtest::s3(0x700, {0x22}) + "\n"));
  struct Case {
    bool p1, p2;
    uint32_t options;
    std::set<uint32_t> kept;
  } cases[] = {
      {true, false, 0, {0x700}},             // partition 1 in use: the file's partition 2 is written
      {false, true, 0, {0x600}},             // and the other way round
      {false, false, 0, {0x600, 0x700}},     // none valid: both
      {true, true, 0, {0x600, 0x700}},       // both valid: both
      {true, false, 0x080, {0x600, 0x700}},  // extra verification ranges ask for both
      {false, true, 0x200, {0x600, 0x700}},
  };
  TempDirIs tmp(tmp_);
  for (const auto& cs : cases) {
    markers(cs.p1, cs.p2);
    PatchFileInfo info{};
    S37File parsed;
    std::string resolved;
    ASSERT_EQ(device_->GetPatchFileInfo(file, info, cs.options, &resolved, &parsed), rc::Ok)
        << cs.p1 << cs.p2 << ": " << device_->lastError();
    std::set<uint32_t> kept;
    for (const auto& r : parsed.records) kept.insert(r.address);
    EXPECT_EQ(kept, cs.kept) << "markers " << cs.p1 << cs.p2 << " options " << cs.options;
    ASSERT_NE(resolved, file);
    ::unlink(resolved.c_str());
  }
}

TEST_F(PartitionFiles, TheFilteredCopyIsPrivateAndGoesAfterUse) {
  TempDirIs tmp(tmp_);
  markers(true, false);
  const std::string file = cxtest::writeTemp(dir_, "fw.xptc", partitionFile("", cxtest::s3(0x700, {0x22}) + "\n"));
  // Two analyses of one file get two copies, each readable by this user only
  // and holding only the kept section's lines.
  std::string a, b;
  PatchFileInfo info{};
  ASSERT_EQ(device_->GetPatchFileInfo(file, info, 0, &a, nullptr), rc::Ok);
  ASSERT_EQ(device_->GetPatchFileInfo(file, info, 0, &b, nullptr), rc::Ok);
  EXPECT_NE(a, b);
  for (const std::string& copy : {a, b}) {
    EXPECT_EQ(fs::path(copy).parent_path(), fs::path(tmp_));
    struct stat st{};
    ASSERT_EQ(::lstat(copy.c_str(), &st), 0) << copy;
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ostringstream text;
    text << std::ifstream(copy).rdbuf();
    EXPECT_EQ(text.str(), cxtest::s3(0x700, {0x22}) + "\n");
    ::unlink(copy.c_str());
  }

  // A section that holds no records for this chip: only partition 1 is in the
  // file and the chip's partition 1 is the valid one.
  const std::string onlyFirst =
      cxtest::writeTemp(dir_, "first.xptc", partitionFile(cxtest::s3(0x600, {0x11}) + "\n", ""));
  std::string resolved;
  EXPECT_EQ(device_->GetPatchFileInfo(onlyFirst, info, 0, &resolved, nullptr), rc::BadRecord);
  // A kept section that does not parse.
  const std::string broken = cxtest::writeTemp(dir_, "broken.xptc", partitionFile("", "S3XYZ\n"));
  EXPECT_EQ(device_->GetPatchFileInfo(broken, info, 0, &resolved, nullptr), rc::BadRecord);
  // A patch run leaves no copy behind, whether it analyses, writes or fails.
  TransferStatus st{};
  st.size = sizeof st;
  EXPECT_EQ(device_->EepromPatch(0, file, nullptr, &info), rc::Ok);
  EXPECT_EQ(device_->EepromPatch(1, onlyFirst, &st), rc::BadRecord);
  EXPECT_EQ(device_->EepromPatch(2, broken, &st), rc::BadRecord);
  EXPECT_TRUE(filesIn(tmp_).empty());
}

TEST_F(PartitionFiles, APatchFromAPartitionFileWritesTheSectionOfTheFreePartition) {
  kwsim::CodecChip& c = chip(key_);
  markers(true, false);
  const auto fx = cxtest::makePatch(c.eeprom(), 'A');
  // The partition-1 section puts other bytes where the patch writes its data.
  const std::string file = cxtest::writeTemp(
      dir_, "fw.XPTC", partitionFile(cxtest::s3(0x400, {0xEE, 0xEE}) + "\n" + cxtest::s7() + "\n", fx.text));
  TempDirIs tmp(tmp_);
  TransferStatus st{};
  st.size = sizeof st;
  ASSERT_EQ(device_->EepromPatch(1, file, &st), rc::Ok) << device_->lastError();
  EXPECT_TRUE(c.eeprom() == fx.expected);
  st = {};
  st.size = sizeof st;
  ASSERT_EQ(device_->EepromPatch(2, file, &st), rc::Ok);
  EXPECT_EQ(st.errorCount, 0u);
  EXPECT_TRUE(filesIn(tmp_).empty());
}
