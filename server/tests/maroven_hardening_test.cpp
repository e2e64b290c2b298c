// The service program from a console, asked by clients it must not trust: a
// program of another account (started under uid 65534), a program that merely
// bears the desktop program's name, and client text that tries to forge lines
// of the service's log. Every conversation runs over the real pipes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/codec.h"
#include "common/tests/pipe_test_support.h"
#include "platform/process.h"
#include "platform/text.h"
#include "server/testing/maroven_process.h"
#include "server/tests/service_client.h"

namespace fs = std::filesystem;

namespace {

using svctest::Msg;
using Client = svctest::ServiceClient;

constexpr uid_t kStranger = 65534;

std::string hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (char c : bytes) {
    out.push_back(kDigits[uint8_t(c) >> 4]);
    out.push_back(kDigits[uint8_t(c) & 0xF]);
  }
  return out;
}

std::string message(uint8_t type, uint8_t op, const std::string& payload = {}) {
  return std::to_string(type) + ":" + std::to_string(op) + (payload.empty() ? "" : ":" + hex(payload));
}

// The 12-byte failure report as the peer prints it.
std::string refusalLine(uint32_t error, uint32_t detail, uint8_t type, uint8_t op) {
  std::string d(12, '\0');
  std::memcpy(d.data(), &error, 4);
  std::memcpy(d.data() + 4, &detail, 4);
  d[8] = char(type);
  d[9] = char(op);
  return "msg 7 2 " + hex(d);
}

std::string externalCmd(std::u16string_view file, std::u16string_view args) {
  KW::ExternalCmd cmd;
  cmd.File = std::u16string(file);
  cmd.Args = std::u16string(args);
  size_t n = 0;
  (void)KW::writeExternalCmd(n, nullptr, 0, cmd);
  std::string out(n, '\0');
  EXPECT_EQ(KW::writeExternalCmd(n, out.data(), n, cmd), 0u);
  return out;
}

std::string wide(std::u16string_view s) {
  size_t n = 0;
  (void)KW::writeWideString(n, nullptr, 0, s);
  std::string out(n, '\0');
  EXPECT_EQ(KW::writeWideString(n, out.data(), n, s), 0u);
  return out;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct PeerRun {
  int code = -1;
  std::vector<std::string> lines;
  bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
  size_t countPrefix(const std::string& prefix) const {
    return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
};

void PrintTo(const PeerRun& r, std::ostream* os) {
  *os << "exit " << r.code << ":";
  for (const auto& l : r.lines) *os << "\n  " << l;
}

class HardenedService : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root_.empty());
    // The stranger must reach the pipes and its own program file.
    fs::permissions(root_, fs::perms(0755));
  }

  void TearDown() override { stop(); }

  // An installation folder of its own: the service and its libraries linked
  // (or copied) from the build, and the listed script that notes who ran it.
  std::string makeInstallation(const std::string& name, fs::perms mode) {
    const std::string folder = root_ + "/" + name;
    kwsvc::testing::MarovenProcess::makeInstallation(MAROVEN_PROGRAM, folder);
    std::ofstream(folder + "/post-fw-update.bat") << "#!/bin/sh\necho \"$(id -u) $#\" >> " << root_ << "/ran\n";
    std::ofstream(folder + "/other.sh") << "#!/bin/sh\necho other >> " << root_ << "/ran\n";
    for (const char* f : {"/post-fw-update.bat", "/other.sh"}) fs::permissions(folder + f, fs::perms(0755));
    // The desktop program's name on a plain pipe client.
    fs::copy_file(SVC_PEER_PROGRAM, folder + "/Sorella");
    fs::permissions(folder + "/Sorella", fs::perms(0755));
    fs::permissions(folder, mode);
    return folder;
  }

  void start(const std::vector<std::string>& extraEnv = {}, const std::string& program = MAROVEN_PROGRAM) {
    ASSERT_EQ(service_.start(program, extraEnv), "");
  }

  // Stops the service with "q" and gives its log as UTF-8.
  std::string stop() {
    if (!service_.running()) return {};
    EXPECT_EQ(service_.quit(), 0);
    return service_.logText();
  }

  // A pipe client of its own process, as `uid` (root when empty).
  PeerRun peer(std::optional<uid_t> uid, const std::vector<std::string>& messages,
               const std::string& program = SVC_PEER_PROGRAM) {
    const std::string outPath = root_ + "/peer.txt";
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    kwplat::SpawnRequest r;
    r.program = program;
    r.args = {"1"};
    r.args.insert(r.args.end(), messages.begin(), messages.end());
    r.environment = std::vector<std::string>{service_.ipcEnv(), "PATH=/usr/bin:/bin"};
    r.runAsUser = uid;
    r.stdoutFd = out;
    PeerRun run;
    pid_t pid = 0;
    EXPECT_EQ(kwplat::spawnProcess(r, &pid), 0u);
    ::close(out);
    EXPECT_EQ(kwplat::waitProcess(pid, run.code), 0u);
    std::istringstream lines(readFile(outPath));
    for (std::string l; std::getline(lines, l);) run.lines.push_back(l);
    return run;
  }

  std::string ran() { return readFile(root_ + "/ran"); }

  kwsvc::testing::MarovenProcess service_{"kwharden"};
  const std::string root_ = service_.root();
};

std::vector<std::string> linesOf(const std::string& log) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < log.size()) {
    size_t end = log.find("\r\n", at);
    if (end == std::string::npos) end = log.size();
    out.push_back(log.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

TEST_F(HardenedService, ClientTextCannotForgeOrFloodLogLines) {
  start();
  const std::string forged = "[12/16 21:43:42:123] [ERR] [00000001] [00000001] [Maroven] forged";
  {
    Client c;
    ASSERT_TRUE(c.connect());
    const std::string narrow = "hello\r\n" + forged + "-narrow";
    std::string text(4, '\0');
    const uint32_t n = uint32_t(narrow.size());
    std::memcpy(text.data(), &n, 4);
    c.send(1, 2, text + narrow);
    c.send(2, 2, wide(u"hi\n" + kwplat::toUtf16(forged) + u"-wide\u2028x"));
    c.send(2, 2, wide(std::u16string(5000, u'A')));
    c.send(50, 2, externalCmd(u"x\r\n" + kwplat::toUtf16(forged) + u"-file", u"a\n" + kwplat::toUtf16(forged) + u"-args"));
    Msg m;
    ASSERT_TRUE(c.next(7, m)) << "the external command is refused";
    svctest::Inbox rest;
    ASSERT_TRUE(c.drain(rest));
  }
  const std::string log = stop();
  size_t seen = 0;
  for (const auto& line : linesOf(log)) {
    EXPECT_NE(line.rfind("[12/16 21:43:42:123]", 0), 0u) << "a forged line: " << line;
    EXPECT_LT(line.size(), 1200u) << "an unbounded line";
    if (line.find("forged-") != std::string::npos) ++seen;
  }
  EXPECT_GE(seen, 4u) << "the client texts are logged, escaped:\n" << log;
  EXPECT_NE(log.find(">>> hello\\x0D\\x0A[12/16 21:43:42:123] [ERR]"), std::string::npos) << log;
  EXPECT_NE(log.find("-wide\\u2028x"), std::string::npos) << log;
  EXPECT_NE(log.find("... (4488 more)"), std::string::npos) << log;
}

// Run without its unit, the service may find its pipe folder open to everyone
// (as an older version made it) and a stranger already listening on its name:
// it closes the folder, drops the stranger's name and serves, a client of
// another account included; nobody else can take the name again.
TEST_F(HardenedService, TheServiceTakesItsPipeFolderBackFromAStranger) {
  const std::string folder = root_ + "/svc";
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms(01777));
  service_.useServiceFolder(folder);
  const std::string listener_ = service_.listenerPath();
  const auto squat = [&] {
    return std::make_unique<pipetest::ChildProcess>([&](const auto& ready, int hold) {
      if (::setresgid(kStranger, kStranger, kStranger) != 0 || ::setresuid(kStranger, kStranger, kStranger) != 0)
        return 3;
      kwplat::PipeListener l;
      ready(l.create(listener_, SOCK_SEQPACKET, 4) == 0 ? 'L' : 'F');
      pipetest::ChildProcess::waitForRelease(hold);
      return 0;
    });
  };
  auto stranger = squat();
  ASSERT_EQ(stranger->waitReady(), 'L');

  start({"KW_IPC_EXTRA_UIDS=" + std::to_string(kStranger)});
  struct stat st {};
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0711u) << std::oct << (st.st_mode & 07777);
  // The stranger's own client reaches the service (it accepts only root there).
  const PeerRun run = peer(kStranger, {});
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines[0].rfind("connected ", 0), 0u) << run.lines[0];
  EXPECT_EQ(stranger->finish(), 0);
  EXPECT_EQ(squat()->waitReady(), 'F') << "another account bound the service's name";
  stop();
}

TEST_F(HardenedService, PeerRefusedByThePolicyHearsAccessDeniedOnce) {
  start();
  const PeerRun run = peer(kStranger, {});
  EXPECT_EQ(run.code, 1) << ::testing::PrintToString(run);
  EXPECT_EQ(run.lines, (std::vector<std::string>{"error 0 5 101"}));
  const std::string log = stop();
  size_t refusals = 0;
  for (const auto& line : linesOf(log))
    if (line.find("IPC error. Client ID: 1. Error code: 5.") != std::string::npos) ++refusals;
  EXPECT_EQ(refusals, 1u) << log;
}

TEST_F(HardenedService, ClientOfAnotherAccountMayNotChangeSettingsForgePushesOrCommandTheHeadset) {
  // The transport admits the stranger (as it would an audio server's account);
  // the service itself must not let it act for the console user.
  start({"KW_IPC_EXTRA_UIDS=" + std::to_string(kStranger)});
  Client listener;
  ASSERT_TRUE(listener.connect());
  for (uint8_t type : {5, 8, 9, 29, 31, 34, 40, 112, 118}) listener.send(type, 100);
  Msg m;
  ASSERT_TRUE(listener.next(5, m));  // the subscription's own answer
  listener.send(29, 1);
  Msg before;
  ASSERT_TRUE(listener.next(29, before));
  svctest::Inbox rest;
  ASSERT_TRUE(listener.drain(rest));

  std::string adv(12, '\0');
  adv[0] = 1;
  const float head = 19.0f, body = 199.0f;
  std::memcpy(adv.data() + 4, &head, 4);
  std::memcpy(adv.data() + 8, &body, 4);
  std::string connected(2841, '\0');
  connected[0] = 1;
  std::string stopUse(9, '\0');
  stopUse[0] = 1;
  const uint64_t strangerPid = 4242;
  std::memcpy(stopUse.data() + 1, &strangerPid, 8);
  const struct {
    uint8_t type, op;
    std::string payload;
  } asks[] = {
      {29, 2, adv},                      // the profile's 3D data
      {8, 2, std::string(20, '\x0C')},   // the live equalizer bands
      {9, 2, std::string(1, '\0')},      // the installed processor class
      {34, 2, std::string(1, '\1')},     // the bypass flag
      {5, 2, connected},                 // a forged "headset connected"
      {25, 2, std::string("\x60\x01", 2)},     // a virtual input report
      {122, 201, std::string("\x60\x01", 2)},  // the headset's factory reset
      {40, 2, stopUse},                  // detach the console user's headset
      {112, 2, std::string(1, '\1')},    // recenter the head tracker
      {31, 2, std::string(1, '\1')},     // a forged speech-cue state of the headset
  };
  std::vector<std::string> sent;
  for (const auto& a : asks) sent.push_back(message(a.type, a.op, a.payload));
  const PeerRun run = peer(kStranger, sent);
  ASSERT_EQ(run.code, 0) << ::testing::PrintToString(run);
  for (const auto& a : asks)
    EXPECT_TRUE(run.has(refusalLine(5, 203, a.type, a.op))) << int(a.type) << "/" << int(a.op) << "\n"
                                                            << ::testing::PrintToString(run);

  ASSERT_TRUE(listener.drain(rest));
  EXPECT_TRUE(rest.empty()) << "nothing of the stranger's reached a subscriber: " << ::testing::PrintToString(rest);
  listener.send(29, 1);
  ASSERT_TRUE(listener.next(29, m));
  EXPECT_EQ(m.data, before.data) << "the profile is unchanged";

  // The console user's own program is still obeyed.
  const PeerRun own = peer(std::nullopt, {message(29, 2, adv)});
  EXPECT_EQ(own.countPrefix("msg 7 "), 0u) << ::testing::PrintToString(own);
  ASSERT_TRUE(listener.next(29, m));
  EXPECT_EQ(m.data, adv);
  const std::string log = stop();
  EXPECT_EQ(log.find("Deactivate device use"), std::string::npos) << log;
}

TEST_F(HardenedService, ExternalCommandRunsOnlyListedCommandsForTheConsoleUsersDesktopProgram) {
  const std::string inst = makeInstallation("inst", fs::perms(0755));
  start({"KW_IPC_EXTRA_UIDS=" + std::to_string(kStranger)}, inst + "/Maroven");
  const std::string sorella = inst + "/Sorella";
  const std::u16string script = kwplat::toUtf16(inst + "/post-fw-update.bat");
  const std::string refused = refusalLine(5, 20, 7, 2);

  // The desktop program's name does not make another account's program trusted.
  PeerRun run = peer(kStranger, {message(50, 2, externalCmd(script, u""))}, sorella);
  EXPECT_TRUE(run.has(refused)) << ::testing::PrintToString(run);

  const struct {
    std::u16string file, args;
    std::string want;  // empty: started, no answer
  } table[] = {
      {kwplat::toUtf16(inst + "/other.sh"), u"", refused},  // in the folder, not listed
      {u"/bin/sh", u"", refused},
      {script, u"-c id", refusalLine(87, 20, 7, 2)},  // a listed command takes no arguments
      {script, u"", ""},
  };
  for (const auto& row : table) {
    run = peer(std::nullopt, {message(50, 2, externalCmd(row.file, row.args))}, sorella);
    ASSERT_EQ(run.code, 0) << ::testing::PrintToString(run);
    if (row.want.empty())
      EXPECT_EQ(run.countPrefix("msg 7 "), 0u) << ::testing::PrintToString(run);
    else
      EXPECT_TRUE(run.has(row.want)) << ::testing::PrintToString(run);
  }
  std::string text;
  for (int i = 0; i < 200 && text.empty(); ++i) {
    text = ran();
    if (text.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_EQ(text, "0 0\n") << "the listed script once, as the console user (root here), without arguments";
}

TEST_F(HardenedService, InstallationFolderOthersCanWriteRunsAndLoadsNothing) {
  const std::string inst = makeInstallation("open", fs::perms(0777));
  start({}, inst + "/Maroven");
  const std::u16string script = kwplat::toUtf16(inst + "/post-fw-update.bat");
  const PeerRun run = peer(std::nullopt, {message(50, 2, externalCmd(script, u""))}, inst + "/Sorella");
  EXPECT_TRUE(run.has(refusalLine(5, 20, 7, 2))) << ::testing::PrintToString(run);
  const std::string maps = readFile("/proc/" + std::to_string(service_.pid()) + "/maps");
  EXPECT_EQ(maps.find(inst + "/lib"), std::string::npos) << "a library of the open folder was loaded";
  const std::string log = stop();
  EXPECT_EQ(ran(), "");
  EXPECT_NE(log.find("Failed to load"), std::string::npos) << log;
}

}  // namespace
