// The fixture every end-to-end test starts the service with: the service gets
// the test's sanitizer options and the caller's own folders, it never outlives
// a test that died, and it comes back after a power cut.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "server/testing/maroven_process.h"
#include "server/tests/service_client.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::vector<std::string> environmentOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  std::vector<std::string> out;
  for (std::string entry; std::getline(in, entry, '\0');) out.push_back(entry);
  return out;
}

// The entries of `env` that set `name`.
std::vector<std::string> entriesOf(const std::vector<std::string>& env, const std::string& name) {
  std::vector<std::string> out;
  for (const auto& e : env)
    if (e.rfind(name + "=", 0) == 0) out.push_back(e);
  return out;
}

// A variable of this process set for one test, put back after it.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* v = ::getenv(name)) before_ = v;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (before_)
      ::setenv(name_, before_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> before_;
};

// Whether `pid` is gone (or only a zombie nobody reaped yet).
bool ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z';
}

// The sanitizer options the service runs with are the test's, each once, with
// the suppressions file they name; a folder the caller gives the service
// replaces the fixture's own, and the service writes there.
TEST(MarovenProcess, TheServiceRunsWithTheTestsSanitizerOptionsAndTheCallersFolders) {
  kwsvc::testing::MarovenProcess service("kwproc");
  ASSERT_FALSE(service.root().empty());
  const std::string suppressions = service.root() + "/lsan.supp";
  std::ofstream(suppressions) << "# nothing of the service's is suppressed\n";
  // The values the service would run with anyway, so that setting them here
  // changes nothing but who passes them.
  const std::string asan = ::getenv("ASAN_OPTIONS") ? ::getenv("ASAN_OPTIONS") : "detect_leaks=1";
  const std::string ubsan = ::getenv("UBSAN_OPTIONS") ? ::getenv("UBSAN_OPTIONS") : "print_stacktrace=1";
  const ScopedVariable a("ASAN_OPTIONS", asan);
  const ScopedVariable u("UBSAN_OPTIONS", ubsan);
  const ScopedVariable l("LSAN_OPTIONS", "suppressions=" + suppressions);

  const std::string own = service.root() + "/own-state";
  fs::create_directory(own);
  ASSERT_EQ(service.start(MAROVEN_PROGRAM, {"KW_SERVICE_DIR=" + own}), "") << service.consoleTail();
  const std::vector<std::string> env = environmentOf(service.pid());
  EXPECT_EQ(entriesOf(env, "ASAN_OPTIONS"), std::vector<std::string>{"ASAN_OPTIONS=" + asan});
  EXPECT_EQ(entriesOf(env, "UBSAN_OPTIONS"), std::vector<std::string>{"UBSAN_OPTIONS=" + ubsan});
  EXPECT_EQ(entriesOf(env, "LSAN_OPTIONS"), std::vector<std::string>{"LSAN_OPTIONS=suppressions=" + suppressions});
  EXPECT_EQ(entriesOf(env, "KW_SERVICE_DIR"), std::vector<std::string>{"KW_SERVICE_DIR=" + own});
  EXPECT_EQ(service.quit(), 0) << service.consoleTail();
  EXPECT_TRUE(fs::exists(own + "/_KAVVelmorine_/Logs/VelmoraServer.log"))
      << "the service did not keep its state in the caller's folder";
  EXPECT_FALSE(fs::exists(service.stateDir() + "/_KAVVelmorine_")) << "the service kept its state in the fixture's";
}

// A test that dies (a crash, a sanitizer's report, a time limit) runs no
// destructor: its service, whose console input only ended, must still go and
// not be left running on the machine.
TEST(MarovenProcess, AServiceDoesNotOutliveATestThatDied) {
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t test = ::fork();
  ASSERT_GE(test, 0);
  if (test == 0) {
    ::close(report[0]);
    auto* service = new kwsvc::testing::MarovenProcess("kwproc-died");
    const std::string error = service->start(MAROVEN_PROGRAM);
    const std::string line = std::to_string(error.empty() ? service->pid() : 0) + " " + service->root() + "\n";
    (void)!::write(report[1], line.data(), line.size());
    ::_exit(0);
  }
  ::close(report[1]);
  std::string text;
  char buf[512];
  for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  ::close(report[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(test, &status, 0), test);
  std::istringstream fields(text);
  pid_t pid = 0;
  std::string root;
  fields >> pid >> root;
  ASSERT_GT(pid, 0) << "the service did not start: " << text;

  bool gone = false;
  for (const auto until = std::chrono::steady_clock::now() + 120s; !gone && std::chrono::steady_clock::now() < until;
       std::this_thread::sleep_for(50ms))
    gone = ended(pid);
  EXPECT_TRUE(gone) << "the service of a test that died still runs";
  if (!gone) ::kill(pid, SIGKILL);
  std::error_code ec;
  if (root.rfind("/tmp/kwproc-died-", 0) == 0) fs::remove_all(root, ec);
}

// A power cut leaves the killed service's listener behind: the next start
// waits for the new service's own, which answers.
TEST(MarovenProcess, TheServiceComesBackAfterAPowerCut) {
  kwsvc::testing::MarovenProcess service("kwproc-cut");
  ASSERT_EQ(service.start(MAROVEN_PROGRAM), "") << service.consoleTail();
  EXPECT_EQ(service.stop(SIGKILL), 128 + SIGKILL);
  EXPECT_FALSE(service.running());
  EXPECT_TRUE(fs::exists(service.listenerPath())) << "a killed service leaves its listener";
  ASSERT_EQ(service.start(MAROVEN_PROGRAM), "") << service.consoleTail();
  {
    svctest::ServiceClient client;
    ASSERT_TRUE(client.connect());
    client.send(3, 1);
    svctest::Msg m;
    EXPECT_TRUE(client.next(3, m)) << "the service after the cut does not answer";
  }
  EXPECT_EQ(service.quit(), 0) << service.consoleTail();
}

}  // namespace
