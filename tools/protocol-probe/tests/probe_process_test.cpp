// The probe and the scripted fake service as separate processes over real
// sockets in a private socket folder: answers decoded one line per request,
// reconnection after the service restarts, and the errors a client sees with
// no service at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// One child process whose output is collected line by line.
class Child {
 public:
  Child(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    reader_ = std::thread([this, fd = fds[0]] { readLines(fd); });
  }
  ~Child() {
    stop(SIGKILL);
    if (reader_.joinable()) reader_.join();
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }

  // Waits for a line from index `from` on that starts with `prefix`; its index
  // or -1 when none came in time.
  long waitLine(const std::string& prefix, std::chrono::milliseconds timeout, size_t from = 0) {
    std::unique_lock lock(mutex_);
    long found = -1;
    cv_.wait_for(lock, timeout, [&] {
      for (size_t i = from; i < lines_.size(); ++i)
        if (lines_[i].rfind(prefix, 0) == 0) return found = static_cast<long>(i), true;
      return closed_;
    });
    return found;
  }

  // Waits for the process to end by itself; its exit code, or -1.
  int wait(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (pid_ > 0) {
      int status = 0;
      const pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        pid_ = -1;
        finish();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (r < 0 || std::chrono::steady_clock::now() > until) break;
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }

  void stop(int sig) {
    if (pid_ <= 0) return;
    ::kill(pid_, sig);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    finish();
  }

  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  std::string text() {
    std::string all;
    for (const auto& l : lines()) all += l + "\n";
    return all;
  }

 private:
  void readLines(int fd) {
    std::string pending;
    char buf[4096];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      pending.append(buf, static_cast<size_t>(n));
      size_t eol;
      while ((eol = pending.find('\n')) != std::string::npos) {
        std::lock_guard lock(mutex_);
        lines_.push_back(pending.substr(0, eol));
        pending.erase(0, eol + 1);
        cv_.notify_all();
      }
    }
    ::close(fd);
    finish();
  }
  void finish() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    cv_.notify_all();
  }

  pid_t pid_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> lines_;
  bool closed_ = false;
};

class ProbeProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    char t[] = "/tmp/kw-probe-test-XXXXXX";
    ASSERT_NE(::mkdtemp(t), nullptr);
    base_ = t;
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      if (v.rfind("KW_IPC_DIR=", 0) != 0 && v.rfind("PROTOCOL_PROBE_RECONNECT_MS=", 0) != 0) env_.push_back(v);
    }
    env_.push_back("KW_IPC_DIR=" + base_ + "/ipc");
  }
  void TearDown() override {
    service_.reset();
    fs::remove_all(base_);
  }

  void startService() {
    service_ = std::make_unique<Child>(std::vector<std::string>{KW_PROBE_PATH, "fake-service"}, env_);
    ASSERT_TRUE(service_->started());
    ASSERT_GE(service_->waitLine("fake service 1 listening", 10s), 0) << service_->text();
  }
  std::unique_ptr<Child> probe(std::vector<std::string> args, std::vector<std::string> extraEnv = {}) {
    args.insert(args.begin(), KW_PROBE_PATH);
    auto env = env_;
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    auto c = std::make_unique<Child>(args, env);
    EXPECT_TRUE(c->started());
    return c;
  }

  std::string base_;
  std::vector<std::string> env_;
  std::unique_ptr<Child> service_;
};

TEST_F(ProbeProcess, PrintsOneDecodedLinePerRequest) {
  startService();
  // Each request and the callback its answer decodes to, in order. A setting
  // has no answer of its own; the headset keeps it for the next query.
  const std::vector<std::pair<std::string, std::string>> script = {
      {"requestBatteryLevel", "onBatteryLevelReceived(80)"},
      {"requestSidetoneLevel", "onSidetoneLevelReceived(0)"},
      {"setSidetoneLevel:5", ""},
      {"requestSidetoneLevel", "onSidetoneLevelReceived(5)"},
      {"requestLightingState", "onLightingStateReceived(true)"},
      {"requestFirmwareVersion", "onFirmwareVersionReceived(0.0.0, 0.0.0, 0.0.0, 0.0.0)"},
      {"requestAppLanguage", "onLanguageReceived(en)"},
      {"requestCurrentUserProfileId", "onCurrentUserProfileIdReceived(DEFAULT-PROFILE)"},
  };
  std::vector<std::string> args = {"--wait-ms", "1500"};
  for (const auto& [request, answer] : script) args.push_back(request);
  auto p = probe(args);
  ASSERT_EQ(p->wait(60s), 0) << p->text();

  const auto lines = p->lines();
  std::vector<size_t> marks;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind("> ", 0) == 0) marks.push_back(i);
  ASSERT_EQ(marks.size(), script.size()) << p->text();
  EXPECT_NE(p->text().find("onServiceConnected()"), std::string::npos);
  for (size_t k = 0; k < script.size(); ++k) {
    SCOPED_TRACE(script[k].first);
    EXPECT_EQ(lines[marks[k]], "> " + script[k].first);
    const size_t end = k + 1 < marks.size() ? marks[k + 1] : lines.size();
    std::vector<std::string> answers(lines.begin() + static_cast<long>(marks[k]) + 1,
                                     lines.begin() + static_cast<long>(end));
    if (script[k].second.empty()) {
      EXPECT_TRUE(answers.empty()) << p->text();
      continue;
    }
    ASSERT_EQ(answers.size(), 1u) << p->text();
    EXPECT_EQ(answers[0].rfind(script[k].second, 0), 0u) << answers[0];
  }
}

// The service goes away and comes back: the probe is connected again within
// one reconnect period of the restart.
void expectReconnect(Child& probe, const std::function<void()>& restart, std::chrono::milliseconds bound) {
  // The script has run on the first connection before the service goes.
  const long answered = probe.waitLine("onBatteryLevelReceived(", 10s);
  ASSERT_GE(answered, 0) << probe.text();
  restart();
  const long down = probe.waitLine("onServiceDisconnected()", 10s, static_cast<size_t>(answered) + 1);
  ASSERT_GE(down, 0) << probe.text();
  // The client fans out a connection only once its subscriptions went out on it.
  EXPECT_GE(probe.waitLine("onServiceConnected()", bound, static_cast<size_t>(down) + 1), 0) << probe.text();
}

TEST_F(ProbeProcess, ReconnectsAfterTheServiceRestarts) {
  startService();
  struct Case {
    const char* how;
    std::vector<std::string> args;
    std::vector<std::string> env;
  } cases[] = {
      {"command line", {"--reconnect-ms", "200", "--stay", "60", "requestBatteryLevel"}, {}},
      {"environment", {"--stay", "60", "requestBatteryLevel"}, {"PROTOCOL_PROBE_RECONNECT_MS=200"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    auto p = probe(c.args, c.env);
    // A crash of the service, not a polite stop.
    expectReconnect(*p, [&] {
      service_->stop(SIGKILL);
      startService();
    }, 5s);
    p->stop(SIGTERM);
  }
}

// With the period left at its default the wait is bounded by one period of
// eight seconds and a margin for a loaded machine.
TEST_F(ProbeProcess, ReconnectsWithinTheDefaultPeriod) {
  startService();
  auto p = probe({"--stay", "60", "requestBatteryLevel"});
  expectReconnect(*p, [&] {
    service_->stop(SIGTERM);
    startService();
  }, 8s + 4s);
  p->stop(SIGTERM);
}

TEST_F(ProbeProcess, ReportsTheClientErrorsWithNoService) {
  auto p = probe({"--reconnect-ms", "100", "--wait-ms", "300", "--stay", "1", "requestBatteryLevel",
                  "requestAppLanguage"});
  EXPECT_EQ(p->wait(30s), 1) << p->text();
  const std::string out = p->text();
  EXPECT_NE(out.find("no service on server 1"), std::string::npos) << out;
  EXPECT_EQ(out.find("onServiceConnected"), std::string::npos) << out;
  // Every failed connection attempt is a pipe error (7, 0, ...), and the
  // worker keeps trying: the first attempt and at least one retry.
  size_t attempts = 0;
  for (const auto& l : p->lines())
    if (l.rfind("onErrorReceived(7, 0, ", 0) == 0) ++attempts;
  EXPECT_GE(attempts, 2u) << out;
  // A request with no connection is reported as not connected (2250, 3) with
  // its own data type and operation.
  EXPECT_NE(out.find("onErrorReceived(107, 1, 2250, 3)"), std::string::npos) << out;
  EXPECT_NE(out.find("onErrorReceived(27, 1, 2250, 3)"), std::string::npos) << out;
}

TEST_F(ProbeProcess, RefusesABadReconnectPeriod) {
  for (const char* bad : {"0", "-5", "abc", "12x"}) {
    SCOPED_TRACE(bad);
    auto p = probe({"--reconnect-ms", bad, "requestBatteryLevel"});
    EXPECT_EQ(p->wait(10s), 2);
    auto q = probe({"requestBatteryLevel"}, {std::string("PROTOCOL_PROBE_RECONNECT_MS=") + bad});
    EXPECT_EQ(q->wait(10s), 2);
  }
}

}  // namespace

// 3D sound from a shell: the switch, the bypass and the head data go to the
// service and read back as set; a value the service could misread is refused
// before anything is sent.
TEST_F(ProbeProcess, ThreeDRequestsSetAndReadBack) {
  startService();
  auto p = probe({"--wait-ms", "1500", "setApoInstalledState:2", "requestApoInstalledState", "setBypass3dSound:on",
                  "requestBypass3dSound", "setAdv3dData:1,2,160,180", "requestAdv3dData"});
  ASSERT_EQ(p->wait(60s), 0) << p->text();
  const auto lines = p->lines();
  auto answerTo = [&](const std::string& request) -> std::string {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == "> " + request)
        for (size_t j = i + 1; j < lines.size() && lines[j].rfind("> ", 0) != 0; ++j)
          if (lines[j].find("Received(") != std::string::npos) return lines[j];
    return "";
  };
  EXPECT_EQ(answerTo("requestApoInstalledState"), "onApoInstalledStateReceived(2)") << p->text();
  EXPECT_EQ(answerTo("requestBypass3dSound"), "onBypass3dSoundReceived(true)") << p->text();
  EXPECT_EQ(answerTo("requestAdv3dData").rfind("onAdv3dDataReceived(1, 2, 160.0, 180.0)", 0), 0u) << p->text();

  for (const char* bad : {"setApoInstalledState:3", "setApoInstalledState:two", "setBypass3dSound:maybe",
                          "setAdv3dData:1,2,160", "setAdv3dData:1,7,160,180", "setAdv3dData:1,2,5000,180"}) {
    SCOPED_TRACE(bad);
    auto refused = probe({"--wait-ms", "200", bad});
    EXPECT_EQ(refused->wait(30s), 2) << refused->text();
  }
  // Nothing of them reached the service.
  auto after = probe({"--wait-ms", "1500", "requestApoInstalledState"});
  ASSERT_EQ(after->wait(60s), 0) << after->text();
  EXPECT_NE(after->text().find("> requestApoInstalledState\nonApoInstalledStateReceived(2)"), std::string::npos)
      << after->text();
}
