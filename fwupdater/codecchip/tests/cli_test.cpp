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
  if (!out.empty()) posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

class CxchipCli : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sim_.start({"--plug", "codec-2085x", "--plug", "codec-2076x"})); }
  void TearDown() override { sim_.stop(); }
  // Runs cxchip; its exit status and standard output.
  int cxchip(std::vector<std::string> args, std::string& out) {
    // The simulator answers from another process; on a loaded machine that can
    // take longer than a chip's 100 ms.
    args.insert(args.begin(), {KW_CXCHIP_PATH, "--sim", folder_, "--wait", "5000"});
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

  kwsim::testing::DevsimProcess sim_{KW_DEVSIM_PATH};
  const std::string& base_ = sim_.root();
  const std::string& folder_ = sim_.folder();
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
