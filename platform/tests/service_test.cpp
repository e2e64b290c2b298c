#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/process.h"
#include "platform/service.h"
#include "platform/win32_error.h"

namespace fs = std::filesystem;
namespace svc = kwplat::service;

namespace {

class ServiceProbe : public testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "kwsvc-XXXXXX").string();
    dir_ = ::mkdtemp(templ.data());
  }
  void TearDown() override { fs::remove_all(dir_); }

  pid_t start(std::vector<std::string> args, std::vector<std::string> env, int stdinFd) {
    kwplat::SpawnRequest r;
    r.program = SERVICE_PROBE;
    r.args = std::move(args);
    r.environment = std::move(env);
    r.stdinFd = stdinFd;
    out_ = ::open((dir_ + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    r.stdoutFd = out_;
    pid_t pid = 0;
    EXPECT_EQ(kwplat::spawnProcess(r, &pid), kwplat::err::Success);
    ::close(out_);
    return pid;
  }
  std::string output() {
    std::ifstream in(dir_ + "/out");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Waits (bounded) until the output holds `text`.
  bool waitForOutput(const std::string& text) {
    for (int i = 0; i < 1000; ++i) {
      if (output().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  int exitCode(pid_t pid) {
    int code = -1;
    EXPECT_EQ(kwplat::waitProcess(pid, code), kwplat::err::Success);
    return code;
  }
  bool stillRunning(pid_t pid) {
    int status;
    return ::waitpid(pid, &status, WNOHANG) == 0;
  }

  std::string dir_;
  int out_ = -1;
};

std::string receive(int fd) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 10000) != 1) return "(nothing)";
  char buf[256];
  const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "(error)";
}

TEST_F(ServiceProbe, ServiceModeReportsReadyAndStopsOnSigterm) {
  const std::string sockPath = dir_ + "/notify";
  const int sock = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, sockPath.c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

  const pid_t pid = start({}, {"NOTIFY_SOCKET=" + sockPath}, -1);
  EXPECT_EQ(receive(sock), "READY=1");
  ASSERT_TRUE(waitForOutput("running\n"));
  ::kill(pid, SIGTERM);
  EXPECT_EQ(receive(sock), "STOPPING=1");
  EXPECT_EQ(exitCode(pid), 0);
  EXPECT_EQ(output(), "running\ncontrol 1\ndispatcher returned 0\n");
  ::close(sock);
}

TEST_F(ServiceProbe, ConsoleModeEndsOnlyOnALoneLowerCaseQ) {
  int in[2];
  ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
  const pid_t pid = start({}, {}, in[0]);
  ::close(in[0]);
  ASSERT_TRUE(waitForOutput("Print 'q' to exit this program.\n"));
  const std::string notQuit = "Q\nquit\n q\nqq\nq \n";
  ASSERT_EQ(::write(in[1], notQuit.data(), notQuit.size()), ssize_t(notQuit.size()));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(stillRunning(pid));
  ASSERT_EQ(::write(in[1], "q\n", 2), 2);
  EXPECT_EQ(exitCode(pid), 0);
  EXPECT_TRUE(output().ends_with("console end quit\n"));
  ::close(in[1]);
}

TEST_F(ServiceProbe, ConsoleModeOutlivesTheEndOfInputUntilASignal) {
  int in[2];
  ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
  const pid_t pid = start({}, {}, in[0]);
  ::close(in[0]);
  ::close(in[1]);  // no input at all, as under CI
  ASSERT_TRUE(waitForOutput("Print 'q'"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(stillRunning(pid));
  ::kill(pid, SIGINT);
  EXPECT_EQ(exitCode(pid), 0);
  EXPECT_TRUE(output().ends_with("console end signal\n"));
}

TEST(ServiceDispatcher, ControlsAndSessionChangesReachTheHandlerOnTheLoop) {
  kwplat::FakeSessionSource sessions;
  kwplat::ServiceDispatcher dispatcher;
  std::promise<void> mainRan;
  std::mutex seenLock;
  std::vector<std::string> seen;
  std::thread::id loopThread;
  std::promise<void> sawLogon, sawLogoff;

  std::thread loop([&] {
    loopThread = std::this_thread::get_id();
    const uint32_t rc = dispatcher.run(
        [&] {
          dispatcher.setStatus(svc::StateRunning);
          mainRan.set_value();
        },
        [&](uint32_t control, uint32_t eventType, void* data) -> uint32_t {
          EXPECT_EQ(std::this_thread::get_id(), loopThread);
          std::string line = std::to_string(control) + "/" + std::to_string(eventType);
          if (control == svc::ControlSessionChange) {
            auto* n = static_cast<kwplat::SessionNotification*>(data);
            EXPECT_EQ(n->size, sizeof(kwplat::SessionNotification));
            line += "/" + n->session.id;
            (eventType == svc::SessionLogon ? sawLogon : sawLogoff).set_value();
          }
          std::lock_guard lock(seenLock);
          seen.push_back(line);
          if (control == svc::ControlStop) dispatcher.setStatus(svc::StateStopped);
          return control == 200 ? 0 : 120;
        },
        &sessions);
    EXPECT_EQ(rc, kwplat::err::Success);
  });
  mainRan.get_future().wait();
  EXPECT_EQ(dispatcher.lastStatus(), svc::StateRunning);
  EXPECT_EQ(dispatcher.injectControl(200), 0u);
  EXPECT_EQ(dispatcher.injectControl(20), 120u);

  kwplat::UserSession s;
  s.id = "4";
  s.seat = "seat0";
  s.active = true;
  sessions.setSessions({s});
  // Logon and logoff in order, then a stop.
  sawLogon.get_future().wait();
  sessions.setSessions({});
  sawLogoff.get_future().wait();
  dispatcher.injectControl(svc::ControlStop);
  loop.join();
  EXPECT_EQ(dispatcher.injectControl(200), kwplat::err::ServiceNotActive);
  const std::vector<std::string> want = {"200/0", "20/0", "14/5/4", "14/6/4", "1/0"};
  EXPECT_EQ(seen, want);
}

}  // namespace
