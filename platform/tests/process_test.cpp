#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/process.h"
#include "platform/win32_error.h"

namespace fs = std::filesystem;
namespace err = kwplat::err;

namespace {

class ProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "kwspawn-XXXXXX").string();
    dir_ = ::mkdtemp(templ.data());
    ::chmod(dir_.c_str(), 0755);
    out_ = dir_ + "/probe.out";
  }
  void TearDown() override { fs::remove_all(dir_); }

  kwplat::SpawnRequest probe(std::vector<std::string> extra = {}) {
    kwplat::SpawnRequest r;
    r.program = SPAWN_PROBE;
    r.args = {out_};
    r.args.insert(r.args.end(), extra.begin(), extra.end());
    return r;
  }

  int runAndWait(const kwplat::SpawnRequest& r) {
    pid_t pid = 0;
    EXPECT_EQ(kwplat::spawnProcess(r, &pid), err::Success);
    int code = -1;
    EXPECT_EQ(kwplat::waitProcess(pid, code), err::Success);
    return code;
  }

  std::vector<std::string> lines(const std::string& prefix) {
    std::ifstream in(out_);
    std::vector<std::string> found;
    for (std::string l; std::getline(in, l);)
      if (l.rfind(prefix + " ", 0) == 0) found.push_back(l.substr(prefix.size() + 1));
    return found;
  }

  std::string dir_, out_;
};

TEST_F(ProcessTest, ArgumentsReachTheProgramVerbatim) {
  const std::vector<std::string> args = {"-FOREGROUND", " two  blanks", "$(touch pwned)", "a;b|c", "'\"", ""};
  ASSERT_EQ(runAndWait(probe(args)), 0);
  EXPECT_EQ(lines("arg"), args);
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(ProcessTest, EnvironmentIsReplacedWhenGiven) {
  auto r = probe();
  r.environment = std::vector<std::string>{"ONLY=this", "LANG=C"};
  r.workingFolder = dir_;
  ASSERT_EQ(runAndWait(r), 0);
  EXPECT_EQ(lines("env"), (std::vector<std::string>{"ONLY=this", "LANG=C"}));
  EXPECT_EQ(lines("cwd"), std::vector<std::string>{dir_});
}

TEST_F(ProcessTest, NoDescriptorOfOursLeaks) {
  const std::string marker = dir_ + "/leak-marker";
  const int leaky = ::open(marker.c_str(), O_RDWR | O_CREAT, 0600);  // deliberately without close-on-exec
  ASSERT_GE(leaky, 3);
  ASSERT_EQ(runAndWait(probe()), 0);
  ::close(leaky);
  const auto targets = lines("fd");
  EXPECT_FALSE(targets.empty());
  for (const auto& t : targets) EXPECT_NE(t, marker);
}

TEST_F(ProcessTest, StartFailuresAreReportedNotHidden) {
  kwplat::SpawnRequest missing;
  missing.program = dir_ + "/no-such-program";
  EXPECT_EQ(kwplat::spawnProcess(missing), err::FileNotFound);

  { std::ofstream(dir_ + "/not-executable") << "#!/bin/sh\n"; }
  kwplat::SpawnRequest denied;
  denied.program = dir_ + "/not-executable";
  EXPECT_EQ(kwplat::spawnProcess(denied), err::AccessDenied);

  auto badFolder = probe();
  badFolder.workingFolder = dir_ + "/missing";
  EXPECT_EQ(kwplat::spawnProcess(badFolder), err::FileNotFound);
  EXPECT_EQ(kwplat::spawnProcess({}), err::InvalidParameter);
}

TEST_F(ProcessTest, RunsAsTheGivenUserWithItsGroups) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to switch users";
  auto r = probe();
  r.runAsUser = 65534;
  r.workingFolder = dir_;
  ::chmod(dir_.c_str(), 0777);
  ASSERT_EQ(runAndWait(r), 0);
  EXPECT_EQ(lines("uid"), std::vector<std::string>{"65534"});
  EXPECT_EQ(lines("gid"), std::vector<std::string>{"65534"});
  for (const auto& g : lines("group")) EXPECT_NE(g, "0") << "root's groups must not survive";
}

TEST_F(ProcessTest, DetachedChildRunsOnItsOwn) {
  auto r = probe({"detached"});
  r.detached = true;
  pid_t pid = -1;
  ASSERT_EQ(kwplat::spawnProcess(r, &pid), err::Success);
  EXPECT_EQ(pid, 0) << "a detached child is not ours to wait for";
  for (int i = 0; i < 500 && !fs::exists(out_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(lines("arg"), (std::vector<std::string>{"detached"}));
}

TEST(UserEnvironment, BuiltFromTheUserDatabase) {
  std::vector<std::string> env;
  ASSERT_EQ(kwplat::userEnvironment(0, ":0", env), err::Success);
  const std::set<std::string> got(env.begin(), env.end());
  EXPECT_TRUE(got.count("HOME=/root"));
  EXPECT_TRUE(got.count("USER=root"));
  EXPECT_TRUE(got.count("XDG_RUNTIME_DIR=/run/user/0"));
  EXPECT_TRUE(got.count("DISPLAY=:0"));
  EXPECT_EQ(kwplat::userEnvironment(4000000000u, "", env), err::NoMatch);
}

}  // namespace
