// Private folders for one test: pipes, temporary and log folder and, on
// request, the device simulator. (The per-user settings folder is the
// process's own: Qt reads its place once.)
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/process.h"

namespace fwtest {

namespace fs = std::filesystem;

inline std::string readText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class FirmwareFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/kwfw-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    root = templ;
    for (const char* d : {"/ipc", "/tmp", "/state"}) fs::create_directory(root + d);
    fs::permissions(root + "/ipc", fs::perms(01777));
    fs::permissions(root + "/tmp", fs::perms(0700));
    fs::permissions(root, fs::perms(0755));
    ::setenv("KW_IPC_DIR", (root + "/ipc").c_str(), 1);
    ::setenv("KW_TEMP_DIR", (root + "/tmp").c_str(), 1);
    ::setenv("KW_SERVICE_DIR", (root + "/state").c_str(), 1);
    ::setenv("KW_SERVICE_UID", std::to_string(::geteuid()).c_str(), 1);
    ::unsetenv("FAKE_UPDATER_MODE");
    ::unsetenv("FAKE_UPDATER_REQUEST");
    ::unsetenv("FAKE_UPDATER_END");
  }

  void TearDown() override {
    if (devsim > 0) {
      ::kill(devsim, SIGTERM);
      int code = 0;
      (void)kwplat::waitProcess(devsim, code);
      ::unsetenv("KW_DEVSIM_DIR");
    }
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  void startDevsim(const std::string& program) {
    const std::string sim = root + "/sim";
    ::setenv("KW_DEVSIM_DIR", sim.c_str(), 1);
    kwplat::SpawnRequest s;
    s.program = program;
    s.args = {"--dir", sim, "serve"};
    s.stdoutFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_EQ(kwplat::spawnProcess(s, &devsim), 0u);
    ::close(s.stdoutFd);
    for (int i = 0; i < 400 && !fs::exists(sim + "/devsim.sock"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_TRUE(fs::exists(sim + "/devsim.sock"));
  }

  // The command's exit status; what it printed goes to `output` when given.
  int devsimCommand(const std::string& program, const std::vector<std::string>& args,
                    std::string* output = nullptr) {
    kwplat::SpawnRequest r;
    r.program = program;
    r.args = {"--dir", root + "/sim"};
    r.args.insert(r.args.end(), args.begin(), args.end());
    const std::string file = root + "/devsim-out.txt";
    r.stdoutFd = output ? ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)
                        : ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_t pid = 0;
    const uint32_t rc = kwplat::spawnProcess(r, &pid);
    ::close(r.stdoutFd);
    if (rc) return -1;
    int code = -1;
    (void)kwplat::waitProcess(pid, code);
    if (output) *output = readText(file);
    return code;
  }

  std::string oemLog() {
    std::string logs;
    EXPECT_EQ(kwplat::suiteFolder(kwplat::SuiteFolder::Logs, logs), 0u);
    EXPECT_EQ(logs.rfind(root, 0), 0u) << "the log folder is the test's own";
    return readText(logs + "/PellithOEM.log");
  }

  std::string root;
  pid_t devsim = 0;
};

}  // namespace fwtest
