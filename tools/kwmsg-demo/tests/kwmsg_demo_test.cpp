// The two demo programs as separate processes: every record arrives as it was
// sent, and a client with no server reports the failed connection.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/process.h"
#include "tools/kwmsg-demo/sample_messages.h"

namespace {

// Gives each test a fresh directory, named in KW_IPC_DIR before any program is spawned, which also
// holds the programs' output files. Tests therefore do not share output or leave files for one
// another.
class DemoProcesses : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char templ[] = "/tmp/kwmsg-XXXXXX";
    dir_ = ::mkdtemp(templ);
    ::setenv("KW_IPC_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("KW_IPC_DIR");
    std::filesystem::remove_all(dir_);
  }
  // Starts the demo with its stdout going to a file in the test directory and returns without
  // waiting; exitCode() collects the process later.
  pid_t run(std::vector<std::string> args, const std::string& out) {
    kwplat::SpawnRequest r;
    r.program = KWMSG_DEMO;
    r.args = std::move(args);
    const int fd = ::open((dir_ + "/" + out).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    r.stdoutFd = fd;
    pid_t pid = 0;
    EXPECT_EQ(kwplat::spawnProcess(r, &pid), 0u);
    ::close(fd);
    return pid;
  }
  // A file that cannot be opened gives an empty list, and a last line without its newline is
  // returned as it stands. waitForLine() copes with both by reading the file again.
  std::vector<std::string> lines(const std::string& out) {
    std::ifstream in(dir_ + "/" + out);
    std::vector<std::string> found;
    for (std::string l; std::getline(in, l);) found.push_back(l);
    return found;
  }
  int exitCode(pid_t pid) {
    int code = -1;
    EXPECT_EQ(kwplat::waitProcess(pid, code), 0u);
    return code;
  }
  bool waitForLine(const std::string& out, const std::string& line) {
    // 1000 rounds with a 10 ms pause give the line about 10 seconds to appear.
    for (int i = 0; i < 1000; ++i) {
      for (const auto& l : lines(out))
        if (l == line) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  std::string dir_;
};

TEST_F(DemoProcesses, EveryRecordArrivesAsSent) {
  const pid_t server = run({"server", "--id", "41", "--once"}, "server.out");
  // The client must not start earlier: with no server listening it reports a failed connection and
  // exits with 1.
  ASSERT_TRUE(waitForLine("server.out", "server 41 listening"));
  const pid_t client = run({"client", "--id", "41"}, "client.out");
  // Both programs have ended before their files are read, so the output is complete. The server
  // ends by itself because of --once.
  EXPECT_EQ(exitCode(client), 0);
  EXPECT_EQ(exitCode(server), 0);

  std::vector<std::string> want = {"connected as client 1"};
  for (const auto& m : kwdemo::serverMessages())
    want.push_back("client got: " + kwdemo::describe(m.dataType, m.operation, m.data.data(), m.data.size()));
  EXPECT_EQ(lines("client.out"), want);
  // The expected lines come from the same describe() as the client's, so a sample that fails to
  // decode on both sides would still compare equal. This check catches that.
  for (const auto& l : want) EXPECT_EQ(l.find("decode error"), std::string::npos) << l;

  const auto served = lines("server.out");
  // These lines are searched for rather than compared as a whole, since the server's output also
  // has its listening, connect and disconnect lines.
  for (const auto& m : kwdemo::clientMessages()) {
    const std::string line =
        "server got from client 1: " + kwdemo::describe(m.dataType, m.operation, m.data.data(), m.data.size());
    EXPECT_NE(std::find(served.begin(), served.end(), line), served.end()) << line;
  }
}

TEST_F(DemoProcesses, ClientWithoutServerReportsTheFailedConnection) {
  const pid_t client = run({"client", "--id", "42"}, "client.out");
  EXPECT_EQ(exitCode(client), 1);
  EXPECT_EQ(lines("client.out"), std::vector<std::string>{"connection failed: error 2 (The system cannot find the "
                                                          "file specified.), extended 101"});
}

TEST(DemoMessages, DecodeTheSamples) {
  const auto msgs = kwdemo::serverMessages();
  // Stops the test here on a wrong count, because the checks below index up to msgs[3].
  ASSERT_EQ(msgs.size(), 4u);
  EXPECT_EQ(kwdemo::describe(msgs[3].dataType, msgs[3].operation, msgs[3].data.data(), msgs[3].data.size()),
            "EqualizerPresets/Set: profile \"6F9619FF-8B86-D011-B42D-00C04FC964FF\" 0 presets");
  EXPECT_NE(kwdemo::describe(msgs[1].dataType, msgs[1].operation, msgs[1].data.data(), msgs[1].data.size())
                .find("2 presets {id \"0B8E7D42-1F3A-4C5B-9D6E-7F8091A2B3C4\" name \"Ocean \xF0\x9F\x8C\x8A\" groups 2 "
                      "keyframes 3}"),
            std::string::npos);
  // Passes only the first 5 bytes of the device record, so the reader must report an error instead
  // of fields.
  EXPECT_NE(kwdemo::describe(msgs[0].dataType, msgs[0].operation, msgs[0].data.data(), 5).find("decode error 87"),
            std::string::npos);
}

}  // namespace
