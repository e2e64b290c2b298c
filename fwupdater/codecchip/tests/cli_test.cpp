// cxchip against the simulator process: it finds the chips, prints their
// versions and strings, and a patch leaves the chip's EEPROM as the file says.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "fwupdater/codecchip/tests/patch_fixture.h"
#include "fwupdater/codecchip/tests/sfs_image.h"
#include "platform/devices/sim_protocol.h"
#include "platform/usb/wire.h"
#include "tools/devsim/testing/devsim_process.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

pid_t spawn(const std::vector<std::string>& args, const std::string& out = "") {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!out.empty()) {
    // What the program says on both streams, the reasons of failures included.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

class CxchipCli : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::string> args;
    for (const auto& m : models()) args.insert(args.end(), {"--plug", m});
    ASSERT_TRUE(sim_.start(args));
  }
  virtual std::vector<std::string> models() const { return {"codec-2085x", "codec-2076x"}; }
  void TearDown() override { sim_.stop(); }
  // Runs cxchip; its exit status and standard output.
  int cxchip(std::vector<std::string> args, std::string& out) {
    // The simulator answers from another process; on a loaded machine that can
    // take longer than a chip's 100 ms.
    args.insert(args.begin(), {KW_CXCHIP_PATH, "--sim", folder_, "--wait", "5000", "--settle", "0"});
    const std::string file = base_ + "/out.txt";
    pid_t pid = spawn(args, file);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    std::ifstream f(file);
    std::stringstream s;
    s << f.rdbuf();
    out = s.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // One command of the simulator's language; its answer.
  std::string admin(const std::string& line) {
    uint32_t rc = 0;
    int fd = kwplat::sim::connectSimulator(folder_, rc);
    EXPECT_GE(fd, 0);
    kwplat::wire::Writer w;
    w.u8(static_cast<uint8_t>(kwplat::sim::Op::Admin));
    w.str(line);
    std::vector<uint8_t> reply;
    EXPECT_EQ(kwplat::sim::sendMessage(fd, w.data()), 0u);
    EXPECT_EQ(kwplat::sim::receiveMessage(fd, reply), 0u);
    ::close(fd);
    kwplat::wire::Reader r(reply);
    EXPECT_EQ(r.u32(), 0u) << line;
    return r.str();
  }
  std::vector<uint8_t> eeprom(const std::string& key) {
    const std::string hex = admin("chip " + key + " dump eeprom");
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
  }

  std::vector<uint8_t> unhex(const std::string& hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
      out.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
  }

  kwsim::testing::DevsimProcess sim_{KW_DEVSIM_PATH};
  const std::string& base_ = sim_.root();
  const std::string& folder_ = sim_.folder();
};

class CxchipCommandChip : public CxchipCli {
 protected:
  std::vector<std::string> models() const override { return {"codec-20805"}; }
};

// A CX2070x on USB, and a command chip with a CX2070x codec behind its bridge.
class CxchipI2c : public CxchipCli {
 protected:
  std::vector<std::string> models() const override { return {"codec-2070x", "codec-20805-i2c"}; }
  // The index `cxchip list` gives the chip of `family`.
  std::string indexOf(const std::string& family) {
    std::string out;
    EXPECT_EQ(cxchip({"list"}, out), 0) << out;
    return out.find("0 " + family + " ") != std::string::npos ? "0" : "1";
  }
};

}  // namespace

TEST_F(CxchipCli, ListsTheChipsWithVersionsAndStrings) {
  std::string out;
  ASSERT_EQ(cxchip({"list"}, out), 0) << out;
  EXPECT_NE(out.find("CX2085x 0572:"), std::string::npos) << out;
  EXPECT_NE(out.find("CX2076x 0572:"), std::string::npos) << out;
  EXPECT_NE(out.find("CX20852 version B0"), std::string::npos) << out;
  EXPECT_NE(out.find("firmware:         00.15.01.02"), std::string::npos) << out;
  EXPECT_NE(out.find("manufacturer:     Conexant"), std::string::npos) << out;
  EXPECT_NE(out.find("eeprom bytes:     65536"), std::string::npos) << out;
  EXPECT_NE(out.find("serial:           CX"), std::string::npos) << out;
}

TEST_F(CxchipCli, PatchWritesTheFileAndAStuckBitFailsIt) {
  const std::string key = "codec-2085x-1";
  const auto before = eeprom(key);
  ASSERT_EQ(before.size(), 65536u);
  const auto fx = cxtest::makePatch(before, '7');
  const std::string file = cxtest::writeTemp(base_, "patch.s37", fx.text);
  std::string out;
  // The chips enumerate in port order; find the CX2085x's index.
  ASSERT_EQ(cxchip({"list"}, out), 0);
  const std::string index = out.find("0 CX2085x") != std::string::npos ? "0" : "1";
  ASSERT_EQ(cxchip({"patch", index, file}, out), 0) << out;
  EXPECT_NE(out.find("written and verified"), std::string::npos) << out;
  EXPECT_TRUE(eeprom(key) == fx.expected);

  // Read and write through the CLI.
  ASSERT_EQ(cxchip({"write", index, "0", "0x3000", "a1b2c3"}, out), 0) << out;
  ASSERT_EQ(cxchip({"read", index, "0", "0x3000", "3"}, out), 0) << out;
  EXPECT_EQ(out, "a1 b2 c3\n");

  admin("chip " + key + " stuck 0x420 0x80 0x00");
  const auto second = cxtest::makePatch(eeprom(key), '7', 0x400, 64);
  ASSERT_TRUE(second.expected[0x420] & 0x80);  // the file wants the stuck bit set
  const auto stuckFile = cxtest::writeTemp(base_, "again.s37", second.text);
  EXPECT_EQ(cxchip({"patch", index, stuckFile}, out), 2) << out;
}

TEST_F(CxchipCommandChip, ListsTheChipAndWritesAnImageIntoItsFlash) {
  std::string out;
  ASSERT_EQ(cxchip({"list"}, out), 0) << out;
  EXPECT_NE(out.find("0 CX20805 0572:1508"), std::string::npos) << out;
  EXPECT_NE(out.find("chip:             CX20805A version B0"), std::string::npos) << out;
  EXPECT_NE(out.find("firmware:         02.01.00.07"), std::string::npos) << out;
  EXPECT_NE(out.find("eeprom bytes:     4194304"), std::string::npos) << out;

  // A two-partition image on a chip that left the factory with one layout
  // header: every block lands at its own place and both headers end valid.
  const auto image = cxtest::buildSfsImage({.partitionBlocks = 3, .chunkBlocks = 1, .fill = 0x5E});
  const std::string file = cxtest::writeTemp(base_, "fw.sfs", std::string(image.begin(), image.end()));
  ASSERT_EQ(cxchip({"image", "0", file}, out), 0) << out;
  EXPECT_NE(out.find("written and verified"), std::string::npos) << out;
  const auto flash = unhex(admin("cmdchip codec-20805-1 dump 0 " + std::to_string(image.size())));
  EXPECT_TRUE(flash == image);
  EXPECT_TRUE(cxtest::headerValid(flash, 0));
  EXPECT_TRUE(cxtest::headerValid(flash, 1));

  // An image that is not whole blocks: refused before the chip is asked.
  const std::string torn =
      cxtest::writeTemp(base_, "torn.sfs", std::string(image.begin(), image.end() - 100));
  EXPECT_EQ(cxchip({"image", "0", torn}, out), 2) << out;
  EXPECT_NE(out.find("the patch or image does not fit the chip (31): image size"), std::string::npos) << out;
  // A damaged image: the reason is named with the code.
  auto damaged = image;
  damaged[3 * cxhid::kSfsBlock + 20] ^= 1;
  EXPECT_EQ(cxchip({"image", "0", cxtest::writeTemp(base_, "damaged.sfs", std::string(damaged.begin(), damaged.end()))},
                   out),
            2)
      << out;
  EXPECT_NE(out.find("SFS image invalid (49): block 0: check value does not match"), std::string::npos) << out;
  EXPECT_TRUE(unhex(admin("cmdchip codec-20805-1 dump 0 " + std::to_string(image.size()))) == image);
}

TEST_F(CxchipCommandChip, StreamsAFirmwareFileToTheChipsUpdater) {
  std::string text(32 + 100, '\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 5 + 1);
  // The header names the chip's vendor and product ids (0572:1508).
  const char ids[8] = {0x72, 0x05, 0, 0, 0x08, 0x15, 0, 0};
  std::string other = text;
  other[4] = 0x09;  // product 1509
  std::string out;
  EXPECT_EQ(cxchip({"image", "0", cxtest::writeTemp(base_, "other.hid", other)}, out), 2) << out;
  EXPECT_EQ(admin("cmdchip codec-20805-1 image"), "open ");  // the updater was never started
  text.replace(0, sizeof ids, ids, sizeof ids);
  const std::string file = cxtest::writeTemp(base_, "update.hid", text);
  ASSERT_EQ(cxchip({"image", "0", file}, out), 0) << out;
  EXPECT_NE(out.find("100 bytes sent"), std::string::npos) << out;
  std::string expect = "ended ";
  char t[4];
  for (size_t i = 32; i < text.size(); ++i) {
    std::snprintf(t, sizeof t, "%02x", static_cast<uint8_t>(text[i]));
    expect += t;
  }
  EXPECT_EQ(admin("cmdchip codec-20805-1 image"), expect);
}

TEST_F(CxchipI2c, TheMasterReachesADeviceOnItsBus) {
  const std::string index = indexOf("CX2070x");
  EXPECT_EQ(admin("i2c codec-2070x-1 attach 0x1A"), "");
  std::string out;
  ASSERT_EQ(cxchip({"i2c-write", index, "0x1A", "0x1234", "a1b2c3"}, out), 0) << out;
  EXPECT_EQ(admin("i2c codec-2070x-1 get 0x1A 0x1234 3"), "a1b2c3");
  ASSERT_EQ(admin("i2c codec-2070x-1 set 0x1A 0x2000 5a"), "");
  ASSERT_EQ(cxchip({"i2c-read", index, "0x1A", "0x1fff", "3"}, out), 0) << out;
  EXPECT_EQ(out, "00 5a 00\n");
  EXPECT_EQ(cxchip({"i2c-read", index, "0x1A", "0", "33"}, out), 1);
}

TEST_F(CxchipI2c, PatchesTheCodecBehindTheBridge) {
  const std::string index = indexOf("CX20805");
  const std::string key = "codec-20805-i2c-1";
  std::string out;
  ASSERT_EQ(cxchip({"secondary", index}, out), 0) << out;
  EXPECT_EQ(out,
            "secondary codec at 0x54\n"
            "  firmware:         05.02.00.07\n"
            "  patch:            04-10-22\n"
            "  firmware name:    CX20707_BRIDGED.ptc\n"
            "  product:          Conexant Bridged Codec\n");
  // The bridge reaches the codec's identification registers.
  ASSERT_EQ(cxchip({"i2c-read", index, "0x54", "0x1001", "2"}, out), 0) << out;
  EXPECT_EQ(out, "02 05\n");

  std::vector<uint8_t> large(300);
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 13 + 1);
  const std::string file = cxtest::writeTemp(
      base_, "codec.s37",
      cxtest::s3Block(0x400, large) + cxtest::s3(0x2000, {0xDE, 0xAD}) + "\n" + cxtest::s7() + "\n");
  ASSERT_EQ(cxchip({"regpatch", index, file}, out), 0) << out;
  EXPECT_NE(out.find("302 bytes written and verified"), std::string::npos) << out;
  EXPECT_TRUE(unhex(admin("i2c " + key + " codec eeprom 0x400 300")) == large);
  EXPECT_EQ(admin("i2c " + key + " codec eeprom 0x2000 2"), "dead");
  ASSERT_EQ(cxchip({"regverify", index, file}, out), 0) << out;
  // A codec that never finishes a piece fails the pass.
  EXPECT_EQ(admin("i2c " + key + " codec busy never"), "");
  EXPECT_EQ(cxchip({"regverify", index, file}, out), 2) << out;
}

namespace {
class CxchipEmpty : public CxchipCli {
 protected:
  std::vector<std::string> models() const override { return {}; }
};
}  // namespace

TEST_F(CxchipEmpty, SaysNoCodecChipIsFoundOnAnEmptyUsbTree) {
  std::string out;
  for (const char* verb : {"list", "read"}) {
    std::vector<std::string> args = {verb};
    if (std::string(verb) == "read") args = {"read", "0", "0", "0", "1"};
    EXPECT_EQ(cxchip(args, out), 2) << verb << ": " << out;
    EXPECT_NE(out.find("no codec chip found"), std::string::npos) << verb << ": " << out;
    EXPECT_EQ(out.find("system call"), std::string::npos) << verb << ": " << out;
  }
  // The machine's own devices, on a machine without a USB bus: an empty
  // system folder stands in for it.
  const std::string root = base_ + "/sys";
  fs::create_directories(root);
  ::setenv("KW_SYSFS_ROOT", root.c_str(), 1);
  const std::string file = base_ + "/real.txt";
  const pid_t pid = spawn({KW_CXCHIP_PATH, "list"}, file);
  ::unsetenv("KW_SYSFS_ROOT");
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  std::ifstream f(file);
  std::stringstream text;
  text << f.rdbuf();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << text.str();
  EXPECT_NE(text.str().find("no codec chip found (3)"), std::string::npos) << text.str();
}

TEST_F(CxchipCli, TakesItsOptionsInAnyOrder) {
  // The same listing with the options before, between and after the verb.
  std::string first, out;
  ASSERT_EQ(cxchip({"list"}, first), 0) << first;
  const std::vector<std::vector<std::string>> orders = {
      {"--settle", "0", "list", "--wait", "5000"},
      {"list", "--wait", "5000", "--settle", "0"},
  };
  for (const auto& args : orders) {
    std::vector<std::string> full = {KW_CXCHIP_PATH};
    full.insert(full.end(), args.begin(), args.end());
    full.insert(full.end(), {"--sim", folder_});
    const std::string file = base_ + "/order.txt";
    const pid_t pid = spawn(full, file);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    std::ifstream f(file);
    std::stringstream s;
    s << f.rdbuf();
    out = s.str();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_EQ(out, first);
  }
  // A value missing or an option twice is a usage error.
  EXPECT_EQ(cxchip({"list", "--wait"}, out), 1) << out;
  EXPECT_EQ(cxchip({"--wait", "10", "list"}, out), 1) << out;  // --wait is already given once
}
