// Where servers put their pipes, over real sockets and real accounts (the
// tests run as root; the demo programs are started as "nobody"): the service's
// folder takes names from root alone, so nobody can take the service's name
// first; any other server listens in its own user's private folder, where a
// client of that user finds it from the server id alone.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/pipe_client.h"
#include "common/pipe_server.h"
#include "common/tests/pipe_test_support.h"
#include "platform/process.h"
#include "platform/win32_error.h"

namespace {
namespace err = kwplat::err;
namespace fs = std::filesystem;
using pipetest::Event;

constexpr uid_t kNobody = 65534;
const std::string kServiceListener = "IPC_A29E63DC-3E4E-4422-A302-41943DD9339F_1";

struct Stat {
  bool exists = false;
  bool isDir = false;
  uid_t uid = 0;
  mode_t mode = 0;
};

Stat statOf(const std::string& path) {
  struct stat st {};
  Stat s;
  if (::lstat(path.c_str(), &st) != 0) return s;
  return {true, S_ISDIR(st.st_mode), st.st_uid, static_cast<mode_t>(st.st_mode & 07777)};
}


// One of the demo programs, run as a process of its own.
class Tool {
 public:
  Tool(const std::string& program, std::vector<std::string> args, std::optional<uid_t> uid,
       const std::vector<std::string>& env) {
    int in[2], out[2];
    EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    kwplat::SpawnRequest r;
    r.program = program;
    r.args = std::move(args);
    r.environment = env;
    r.runAsUser = uid;
    r.stdinFd = in[0];
    r.stdoutFd = out[1];
    r.stderrFd = out[1];
    EXPECT_EQ(kwplat::spawnProcess(r, &pid_), 0u);
    ::close(in[0]);
    ::close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
  }
  ~Tool() { finish(); }

  std::string readUntil(const std::string& want, int ms = 10000) {
    return text_ += pipetest::readUntil(stdout_, want, ms);
  }
  // Ends its input (which stops a server), then gives its exit code.
  int finish() {
    if (pid_ > 0) {
      ::close(stdin_);
      text_ += pipetest::readUntil(stdout_, std::string(1, '\0'), 10000);
      EXPECT_EQ(kwplat::waitProcess(pid_, code_), 0u);
      ::close(stdout_);
      pid_ = 0;
    }
    return code_;
  }
  const std::string& text() const { return text_; }

 private:
  pid_t pid_ = 0;
  int stdin_ = -1, stdout_ = -1;
  int code_ = -1;
  std::string text_;
};

// Another account that binds and listens on a pipe name by hand, as anyone
// could where the folder lets them, until it is dropped.
std::unique_ptr<pipetest::ChildProcess> squat(const std::string& path) {
  auto child = std::make_unique<pipetest::ChildProcess>([&](const auto& ready, int hold) {
    if (::setresgid(kNobody, kNobody, kNobody) != 0 || ::setresuid(kNobody, kNobody, kNobody) != 0) return 3;
    kwplat::PipeListener l;
    ready(l.create(path, SOCK_SEQPACKET, 4) == 0 ? 'L' : 'F');
    pipetest::ChildProcess::waitForRelease(hold);
    return 0;
  });
  EXPECT_EQ(child->waitReady(), 'L');
  return child;
}

class PipeFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run servers and clients as other accounts";
    char templ[] = "/tmp/kwfold-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    base_ = templ;
    fs::permissions(base_, fs::perms(0755));
    serviceFolder_ = base_ + "/svc";
    for (const char* v : {"KW_IPC_DIR", "KW_SERVICE_IPC_DIR", "XDG_RUNTIME_DIR"}) {
      const char* old = std::getenv(v);
      saved_.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
    }
    ::unsetenv("KW_IPC_DIR");
    ::setenv("KW_SERVICE_IPC_DIR", serviceFolder_.c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    std::error_code ec;
    if (!base_.empty()) fs::remove_all(base_, ec);
  }

  // The environment of a demo program: no shared folder, this test's service folder.
  std::vector<std::string> env(const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> e{"PATH=/usr/bin:/bin", "KW_SERVICE_IPC_DIR=" + serviceFolder_};
    for (const char* v : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"})
      if (const char* value = std::getenv(v)) e.push_back(std::string(v) + "=" + value);
    e.insert(e.end(), extra.begin(), extra.end());
    return e;
  }

  // A folder that belongs to `uid`, private to it.
  std::string userFolder(const std::string& name, uid_t uid) {
    const std::string path = base_ + "/" + name;
    fs::create_directory(path);
    EXPECT_EQ(::chown(path.c_str(), uid, uid), 0);
    fs::permissions(path, fs::perms(0700));
    return path;
  }

  // Whether server `id` could start as `uid` (it stops again at once).
  int startAs(uid_t uid, uint32_t id, const std::vector<std::string>& extra = {}) {
    Tool server(KW_PIPE_SERVER_TOOL, {std::to_string(id), "0"}, uid, env(extra));
    const int code = server.finish();
    return code;
  }

  std::string base_, serviceFolder_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(PipeFolders, EachServerIdHasItsFolder) {
  std::string folder;
  ::setenv("XDG_RUNTIME_DIR", userFolder("run", 0).c_str(), 1);
  ASSERT_EQ(kwplat::pipeFolder(1, folder), 0u);
  EXPECT_EQ(folder, serviceFolder_);
  ::unsetenv("KW_SERVICE_IPC_DIR");
  ASSERT_EQ(kwplat::pipeFolder(1, folder), 0u);
  EXPECT_EQ(folder, "/run/velmorine-ipc");
  for (uint32_t id : {0u, 2u, 4242u}) {
    ASSERT_EQ(kwplat::pipeFolder(id, folder), 0u);
    EXPECT_EQ(folder, base_ + "/run/velmorine-ipc") << id;
  }
  // The shared folder of tests and demos holds every server.
  ::setenv("KW_IPC_DIR", (base_ + "/shared").c_str(), 1);
  for (uint32_t id : {1u, 4242u}) {
    ASSERT_EQ(kwplat::pipeFolder(id, folder), 0u);
    EXPECT_EQ(folder, base_ + "/shared") << id;
  }
}

TEST_F(PipeFolders, OnlyRootCanTakeTheServicesName) {
  // No service has made its folder yet, and nobody else can make it.
  EXPECT_NE(startAs(kNobody, 1), 0);
  EXPECT_FALSE(statOf(serviceFolder_).exists);

  {
    KW::NamedPipesIpcServer service;
    pipetest::Recorder events;
    ASSERT_EQ(service.start(1, &events), 0u);
    const Stat s = statOf(serviceFolder_);
    EXPECT_TRUE(s.isDir);
    EXPECT_EQ(s.uid, 0u);
    EXPECT_EQ(s.mode, 0711u);
    EXPECT_EQ(statOf(serviceFolder_ + "/" + kServiceListener).uid, 0u);
    service.stop();
  }
  // The folder stays, and still takes no name from another account.
  EXPECT_NE(startAs(kNobody, 1), 0);
  EXPECT_FALSE(statOf(serviceFolder_ + "/" + kServiceListener).exists);

  // The service as root serves a client of another account through it.
  Tool service(KW_PIPE_SERVER_TOOL, {"1", "60"}, std::nullopt, env({"KW_IPC_EXTRA_UIDS=65534"}));
  ASSERT_NE(service.readUntil("listening\n").find("server 1 listening"), std::string::npos) << service.text();
  Tool client(KW_PIPE_CLIENT_TOOL, {"1", "ping"}, kNobody, env());
  EXPECT_EQ(client.finish(), 0) << client.text();
  EXPECT_NE(client.text().find("echo: ping\n"), std::string::npos) << client.text();
  EXPECT_EQ(service.finish(), 0) << service.text();
}

// A service folder that others could write to is closed to them, and a name
// one of them took there is gone; a folder of another account, or a link, is
// refused.
TEST_F(PipeFolders, AnOpenServiceFolderIsClosedOrRefused) {
  struct Case {
    const char* what;
    mode_t mode;
    uid_t owner;
    bool link;
    uint32_t result;
  } cases[] = {
      {"world-writable and sticky, as an older version made it", 01777, 0, false, err::Success},
      {"group-writable", 0775, 0, false, err::Success},
      {"owned by another account", 0755, kNobody, false, err::AccessDenied},
      {"a link to a folder only root can write", 0711, 0, true, err::AccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    fs::remove_all(serviceFolder_, ec);
    fs::remove_all(base_ + "/real", ec);
    const std::string made = c.link ? base_ + "/real" : serviceFolder_;
    ASSERT_EQ(::mkdir(made.c_str(), 0700), 0);
    ASSERT_EQ(::chown(made.c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(::chmod(made.c_str(), c.mode), 0);
    if (c.link) {
      ASSERT_EQ(::symlink(made.c_str(), serviceFolder_.c_str()), 0);
    }

    // Where others may write, one of them is already listening on the name.
    std::unique_ptr<pipetest::ChildProcess> squatter;
    if (c.mode & S_IWOTH) {
      squatter = squat(serviceFolder_ + "/" + kServiceListener);
      EXPECT_EQ(statOf(serviceFolder_ + "/" + kServiceListener).uid, kNobody);
    }

    KW::NamedPipesIpcServer service;
    pipetest::Recorder events;
    ASSERT_EQ(service.start(1, &events), c.result);
    if (c.result != err::Success) {
      EXPECT_FALSE(statOf(made + "/" + kServiceListener).exists);
      continue;
    }
    const Stat s = statOf(serviceFolder_);
    EXPECT_EQ(s.mode & (S_IWGRP | S_IWOTH), 0u);
    EXPECT_EQ(statOf(serviceFolder_ + "/" + kServiceListener).uid, 0u);
    // A client reaches the real service (it checks that root answers).
    KW::NamedPipesIpcClient client;
    pipetest::Recorder clientEvents;
    const uint32_t r = client.connect(1, &clientEvents);
    EXPECT_TRUE(r == err::IoPending || r == err::Success) << r;
    Event e;
    ASSERT_TRUE(clientEvents.next(e));
    EXPECT_EQ(e.kind, Event::Connected) << e.error;
    ASSERT_TRUE(events.nextOf(Event::Connected, e));
    client.disconnect();
    service.stop();
  }
}

// A server of an ordinary account (the desktop program's server for the
// updater) listens in that user's runtime folder, which nobody else can enter,
// even while the service's folder is root's alone; a client of the same user
// finds it from the server id.
TEST_F(PipeFolders, AnotherServerServesItsOwnUserFromTheUsersFolder) {
  ASSERT_EQ(::mkdir(serviceFolder_.c_str(), 0711), 0);
  struct Case {
    const char* what;
    std::string variable;  // how the user's folder is given
    std::string folder;
  } cases[] = {
      {"the session's runtime folder", "XDG_RUNTIME_DIR", userFolder("run", kNobody)},
      {"no runtime folder: the private temporary folder", "KW_TEMP_DIR", userFolder("tmp", kNobody)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.variable == "KW_TEMP_DIR" && fs::exists("/run/user/65534")) continue;
    const std::vector<std::string> userEnv = env({c.variable + "=" + c.folder});
    const std::string pipes = c.folder + "/velmorine-ipc";
    Tool server(KW_PIPE_SERVER_TOOL, {"4242", "60"}, kNobody, userEnv);
    ASSERT_NE(server.readUntil("listening\n").find("server 4242 listening"), std::string::npos) << server.text();
    const Stat s = statOf(pipes);
    EXPECT_TRUE(s.isDir);
    EXPECT_EQ(s.uid, kNobody);
    EXPECT_EQ(s.mode, 0700u);
    EXPECT_TRUE(statOf(pipes + "/IPC_A29E63DC-3E4E-4422-A302-41943DD9339F_4242").exists);
    EXPECT_TRUE(fs::is_empty(serviceFolder_));

    Tool client(KW_PIPE_CLIENT_TOOL, {"4242", "ping"}, kNobody, userEnv);
    EXPECT_EQ(client.finish(), 0) << client.text();
    EXPECT_NE(client.text().find("echo: ping\n"), std::string::npos) << client.text();
    EXPECT_EQ(server.finish(), 0) << server.text();
  }
}

}  // namespace
