// Which files go to the command chip's own updater, and the check of a
// firmware file's header against the chip before anything is sent.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fwupdater/codecchip/tests/command_fixture.h"
#include "fwupdater/codecchip/tests/sfs_image.h"

using namespace cxhid;
namespace fs = std::filesystem;
using cxtest::CommandChips;

namespace {

// A firmware file: the 32-byte header (vendor id, product id, update type,
// signature, check value) and `body` bytes.
std::vector<uint8_t> firmwareFile(uint32_t vid, uint32_t pid, size_t body) {
  std::vector<uint8_t> file(32 + body);
  const uint32_t head[5] = {vid, pid, 2, 0xCAFEF00D, 0x1234ABCD};
  for (int w = 0; w < 5; ++w)
    for (int b = 0; b < 4; ++b) file[static_cast<size_t>(4 * w + b)] = static_cast<uint8_t>(head[w] >> (8 * b));
  for (size_t i = 32; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 7);
  return file;
}

}  // namespace

TEST(FirmwareFileNames, OnlyTheExtensionChoosesTheUpdater) {
  struct Case {
    const char* path;
    bool hid;
  } cases[] = {
      {"fw.hid", true},
      {"/updates/x.hidden/fw.hid", true},
      {"/updates/x.hidden/image.sfs", false},
      {"/updates/a.hid/image.bin", false},
      {"fw.hid.sfs", false},
      {"fw.hidx", false},
      {"fw.HID", false},  // the maker's tools write the extension in lower case
      {"hid", false},
      {".hid", false},  // a hidden file without an extension
  };
  for (const auto& c : cases) EXPECT_EQ(isHidFirmwareFile(c.path), c.hid) << c.path;
}

TEST_F(CommandChips, AFirmwareFileForAnotherProductIsRefusedBeforeTheChipIsAsked) {
  auto* d = connect();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->GetDeviceInfo().vendorId, 0x0572);
  ASSERT_EQ(d->GetDeviceInfo().productId, 0x1508);
  struct Case {
    const char* what;
    uint32_t vid, pid;
  } cases[] = {
      {"another vendor", 0x0573, 0x1508},
      {"another product", 0x0572, 0x1509},
      {"ids swapped", 0x1508, 0x0572},
      {"a vendor word with high bits", 0x10572, 0x1508},
      {"a product word with high bits", 0x0572, 0xFFFF1508},
  };
  const uint64_t before = chip().commands();
  for (const auto& c : cases) {
    TransferStatus st{};
    st.size = sizeof st;
    EXPECT_EQ(d->EepromPatch(1, write("other.hid", firmwareFile(c.vid, c.pid, 96)), &st), rc::OtherChip) << c.what;
    EXPECT_NE(d->lastError().find("made for"), std::string::npos) << c.what;
    EXPECT_EQ(st.done, 0u) << c.what;
  }
  EXPECT_EQ(chip().commands(), before);
  EXPECT_TRUE(chip().imageStart().empty());

  // The chip's own ids go through, in a folder whose name holds ".hid".
  fs::create_directory(dir_ + "/x.hidden");
  ASSERT_EQ(d->EepromPatch(1, write("x.hidden/fw.hid", firmwareFile(0x0572, 0x1508, 40)), nullptr), rc::Ok)
      << d->lastError();
  EXPECT_EQ(chip().imageStart()[0], 0x0572u);
  EXPECT_EQ(chip().imageData().size(), 40u);
  EXPECT_TRUE(chip().imageEnded());
}

TEST_F(CommandChips, AnImageWhosePathHoldsHidGoesToTheFlash) {
  auto* d = connect();
  ASSERT_NE(d, nullptr);
  const auto oldImage = cxtest::buildSfsImage({.fill = 0x11});
  const auto newImage = cxtest::buildSfsImage({.fill = 0x5E});
  std::copy(oldImage.begin(), oldImage.end(), chip().flash().bytes().begin());
  fs::create_directory(dir_ + "/x.hidden");
  for (const char* name : {"x.hidden/new.sfs", "new.hid.sfs"}) {
    const std::string file = write(name, newImage);
    TransferStatus st{};
    st.size = sizeof st;
    ASSERT_EQ(d->EepromPatch(1, file, &st), rc::Ok) << name << ": " << d->lastError();
    st = {};
    st.size = sizeof st;
    ASSERT_EQ(d->EepromPatch(2, file, &st), rc::Ok) << name;
    EXPECT_EQ(st.done, newImage.size()) << name;
    EXPECT_EQ(st.errorCount, 0u) << name;
    EXPECT_TRUE(chip().imageStart().empty()) << name;  // the updater was never started
  }
}
