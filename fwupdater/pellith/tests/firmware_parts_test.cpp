// Extraction of image parts into the job's private folder, the file hash and
// the CRC check against the descriptors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "fwupdater/pellith/firmware_parts.h"
#include "fwupdater/pellith/tests/image_builder.h"
#include "fwupdater/pellith/tests/temp_folder.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

using imgtest::buildImage;
using imgtest::partBytes;

// Exercises the route a firmware part takes: a private job folder is created, a region of the
// image is copied into a new file there, and that file is hashed and compared with its descriptor.
// The images come from the test builder, so a region's offset follows from a 40-byte header and 20
// bytes per descriptor. Calls report through numeric codes, with 0 for success. The folder is held
// through a shared pointer, and releasing the last reference removes it with its contents.
class FirmwareParts : public imgtest::TempFolderTest {
 protected:
  std::u16string u(const std::string& s) { return kwplat::toUtf16(s); }
};

TEST_F(FirmwareParts, FolderIsPrivateNamesAreRandomAndEverythingGoesWithIt) {
  std::shared_ptr<FirmwarePartFolder> folder;
  ASSERT_EQ(FirmwarePartFolder::create(folder), 0u);
  struct stat st {};
  ASSERT_EQ(::lstat(folder->path().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // rfind with position 0 can match only at the start, so this asks whether the path begins with
  // the test's root.
  EXPECT_EQ(folder->path().rfind(root + "/", 0), 0u);

  const std::string a = kwplat::toUtf8(folder->makeFirmwarePartTempPath(u"dask_mcu", u"bin"));
  // The extension may come with or without its dot; both forms must end in one ".bin".
  const std::string b = kwplat::toUtf8(folder->makeFirmwarePartTempPath(u"dask_mcu", u".bin"));
  // With an empty name and extension, the separating underscore and the dot disappear too, leaving
  // the prefix and the twelve random characters.
  const std::string c = kwplat::toUtf8(folder->makeFirmwarePartTempPath(u"", u""));
  const std::regex named(".*/kav_kw_fw_dask_mcu_[0-9a-z]{12}\\.bin");
  EXPECT_TRUE(std::regex_match(a, named)) << a;
  EXPECT_TRUE(std::regex_match(b, named)) << b;
  EXPECT_TRUE(std::regex_match(c, std::regex(".*/kav_kw_fw_[0-9a-z]{12}"))) << c;
  EXPECT_NE(a, b) << "two names in one second must differ";

  const auto image = buildImage("VELMORA DASK", {{2, partBytes(1, 600)}});
  imgtest::writeFile(path("img"), image);
  // One descriptor puts the first region at 40 + 20 = 60. The target is a path that was only
  // generated so far, because the copy refuses a name that already exists.
  ASSERT_EQ(extractImageRegion(u(path("img")), u(a), 60, 600), 0u);
  EXPECT_EQ(imgtest::readFile(a), partBytes(1, 600));
  ::stat(a.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The path is copied out first, since the folder object is gone after the reset.
  const std::string kept = folder->path();
  folder.reset();
  EXPECT_FALSE(fs::exists(kept)) << "the parts must not outlive the job";
}

// A job folder is stale only when no running updater holds it. The name alone does not decide: the
// live folder stays, and so do a folder with a longer suffix, a plain file and a symlink that
// carry similar names.
TEST_F(FirmwareParts, ASweepRemovesOnlyTheFoldersOfEndedUpdaters) {
  std::shared_ptr<FirmwarePartFolder> live;
  ASSERT_EQ(FirmwarePartFolder::create(live), 0u);
  imgtest::writeFile(live->path() + "/kav_kw_fw_dask_mcu_000000000000.bin", {1, 2});
  // What a killed updater leaves: a job folder with a part, nobody holding it.
  const std::string dead = path("kav_kw_fw_q1w2e3");
  std::filesystem::create_directory(dead);
  imgtest::writeFile(dead + "/kav_kw_fw_dask_bes_000000000000.bin", {3});
  // Not job folders: left alone.
  std::filesystem::create_directory(path("kav_kw_fw_other_folder"));
  imgtest::writeFile(path("kav_kw_fw_a1s2d3"), {4});
  // The link points at the dead folder, so a sweep that followed links would count it as a second
  // job folder instead of leaving it alone.
  std::filesystem::create_directory_symlink(dead, path("kav_kw_fw_z9x8c7"));

  EXPECT_EQ(FirmwarePartFolder::sweepStale(), 1u);
  EXPECT_FALSE(std::filesystem::exists(dead));
  EXPECT_TRUE(std::filesystem::exists(live->path() + "/kav_kw_fw_dask_mcu_000000000000.bin")) << "its updater runs";
  EXPECT_TRUE(std::filesystem::exists(path("kav_kw_fw_other_folder")));
  EXPECT_TRUE(std::filesystem::exists(path("kav_kw_fw_a1s2d3")));
  // The target has been removed by now and the link dangles. exists() would follow it and say
  // false, so the link itself is tested.
  EXPECT_TRUE(std::filesystem::is_symlink(path("kav_kw_fw_z9x8c7")));
  const std::string kept = live->path();
  live.reset();
  EXPECT_FALSE(std::filesystem::exists(kept));
  // With the live folder released, no job folder is left to count.
  EXPECT_EQ(FirmwarePartFolder::sweepStale(), 0u);
}

TEST_F(FirmwareParts, RegionCopyErrors) {
  const auto image = buildImage("VELMORA DASK", {{2, partBytes(1, 300)}});
  imgtest::writeFile(path("img"), image);
  const struct {
    const char* what;
    uint32_t location, size;
    uint32_t code;
  } table[] = {
      {"location 0", 0, 10, 30},
      {"size 0", 60, 0, 30},
      {"past the end", 60, 301, 30},
      {"whole part", 60, 300, 0},
  };
  int n = 0;
  for (const auto& row : table) {
    // Every row gets its own output name, as a file left by an earlier row would make the copy
    // fail for another reason.
    const std::string out = path("out" + std::to_string(n++));
    EXPECT_EQ(extractImageRegion(u(path("img")), u(out), row.location, row.size), row.code) << row.what;
  }
  EXPECT_EQ(extractImageRegion(u(path("missing")), u(path("o")), 60, 10), 110u);
}

TEST_F(FirmwareParts, NeverWritesThroughAnExistingNameOrLink) {
  const auto image = buildImage("VELMORA DASK", {{2, partBytes(1, 300)}});
  imgtest::writeFile(path("img"), image);
  imgtest::writeFile(path("victim"), {1, 2, 3});
  ASSERT_EQ(::symlink(path("victim").c_str(), path("planted").c_str()), 0);
  // A link and a regular file are both refused, so the output has to be newly created. The
  // victim's unchanged three bytes show that it was neither truncated nor written through the
  // link.
  EXPECT_EQ(extractImageRegion(u(path("img")), u(path("planted")), 60, 300), 110u);
  EXPECT_EQ(extractImageRegion(u(path("img")), u(path("victim")), 60, 300), 110u);
  EXPECT_EQ(imgtest::readFile(path("victim")), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(FirmwareParts, SingleImageTakesTheLastTypeZeroPart) {
  std::shared_ptr<FirmwarePartFolder> folder;
  ASSERT_EQ(FirmwarePartFolder::create(folder), 0u);
  // Both parts have type 0 but differ in length and content, so the comparison below can tell
  // which one was taken.
  imgtest::writeFile(path("img"), buildImage("VELMORA BELK", {{0, partBytes(1, 40)}, {0, partBytes(2, 70)}}));
  std::u16string out;
  ASSERT_EQ(extractSingleImage(out, u(path("img")), *folder), 0u);
  EXPECT_EQ(imgtest::readFile(kwplat::toUtf8(out)), partBytes(2, 70));

  imgtest::writeFile(path("none"), buildImage("VELMORA BELK", {{2, partBytes(1, 40)}}));
  EXPECT_EQ(extractSingleImage(out, u(path("none")), *folder), 30u);
  EXPECT_EQ(extractSingleImage(out, u(path("missing")), *folder), 2u);
}

TEST_F(FirmwareParts, HashCheckAgainstTheFirstDescriptorOfTheType) {
  const auto mcu = partBytes(5, 3000);
  const auto bes = partBytes(6, 1500);
  imgtest::writeFile(path("mcu"), mcu);
  imgtest::writeFile(path("bes"), bes);
  imgtest::writeFile(path("empty"), {});

  auto descriptor = [](uint32_t type, const std::vector<uint8_t>& bytes, bool bad) {
    // The type must be set before setCrc, which picks the 16-bit CRC for type 2 and the 32-bit one
    // for the rest.
    KW::FirmwareUpgradeImageDescriptor d;
    d.type = type;
    imgtest::setCrc(d, bytes, bad);  // type 2 gets junk in the high half
    return d;
  };
  const std::vector<KW::FirmwareUpgradeImageDescriptor> good = {descriptor(2, mcu, false),
                                                                 descriptor(3, bes, false)};
  // Passing here also shows that for type 2 only the first two checksum bytes count, because the
  // other two hold A5 5A.
  EXPECT_EQ(checkFirmwarePartHash(2, u(path("mcu")), good), 0u);
  EXPECT_EQ(checkFirmwarePartHash(3, u(path("bes")), good), 0u);
  EXPECT_EQ(checkFirmwarePartHash(3, u(path("mcu")), good), 13u);
  // No descriptor in the list has type 0, which gives a code of its own, distinct from the 13 of a
  // mismatch.
  EXPECT_EQ(checkFirmwarePartHash(0, u(path("mcu")), good), 1168u);
  EXPECT_EQ(checkFirmwarePartHash(3, u(path("missing")), good), 2u);
  // Only the first descriptor of a type is compared.
  EXPECT_EQ(checkFirmwarePartHash(3, u(path("bes")), {descriptor(3, bes, true), descriptor(3, bes, false)}), 13u);
  // With the order reversed, the bad second descriptor is never reached.
  EXPECT_EQ(checkFirmwarePartHash(3, u(path("bes")), {descriptor(3, bes, false), descriptor(3, bes, true)}), 0u);

  std::vector<uint8_t> digest;
  Crc32x c32;
  // An empty file is no error: the digest is the CRC's start value.
  ASSERT_EQ(hashFile(digest, &c32, u(path("empty"))), 0u);
  EXPECT_EQ(digest, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
  Crc16x c16;
  // The same vector shrinks from four bytes to two, so hashFile sizes the digest to the hash.
  ASSERT_EQ(hashFile(digest, &c16, u(path("empty"))), 0u);
  EXPECT_EQ(digest, (std::vector<uint8_t>{0, 0}));
  EXPECT_EQ(hashFile(digest, nullptr, u(path("mcu"))), 87u);
  EXPECT_EQ(hashFile(digest, &c16, u""), 87u);
  // A folder opens but cannot be read: a read error, not a CRC mismatch.
  EXPECT_EQ(hashFile(digest, &c16, u(root)), 30u);
}

}  // namespace
