// A private PulseAudio daemon a test or benchmark starts itself (no test
// fixture): its own runtime, state and socket in
// a temporary folder, no system daemon and no user's session touched. Programs
// run with run() talk to it (pactl, pacat).
//
// With KW_TEST_PULSE_SERVER=pipewire in the environment the server is PipeWire
// with its PulseAudio service instead (pipewire, wireplumber as its session
// manager, pipewire-pulse), on a private D-Bus session bus of the same folder,
// serving the PulseAudio protocol on the same socket; the tests that use it
// are registered a second time with that setting.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/process.h"

extern char** environ;

namespace kwtest {

// The file `name` names on PATH (a name with a slash as given); empty when
// there is none.
inline std::string programOnPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string list = path != nullptr ? path : "/usr/bin:/bin";
  for (size_t at = 0; at <= list.size();) {
    size_t end = list.find(':', at);
    if (end == std::string::npos) end = list.size();
    const std::string candidate = (end > at ? list.substr(at, end - at) : std::string(".")) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return {};
}

// How long a program run in the foreground may take before it is killed: a
// player or control program that hangs must not hang the test with it.
inline constexpr uint32_t kForegroundLimitMs = 120000;

// Runs a program with the environment of the private daemon in `dir`; its
// standard output, or nothing when `background` takes its pid (-1 when it
// could not start). Its standard error goes to the folder's daemon.log. A
// program in the foreground still running after `limitMs` is killed.
//
// The tests that call this run audio threads that allocate all the time, so
// the child is started by the platform's spawn, which prepares everything
// before the fork: a child that allocated between fork and exec could wait
// for ever on an allocator lock another thread held at the fork.
inline std::string runWithPulse(const std::vector<std::string>& argv, const std::string& dir,
                                pid_t* background = nullptr, uint32_t limitMs = kForegroundLimitMs) {
  if (background != nullptr) *background = -1;
  if (argv.empty()) return {};
  kwplat::SpawnRequest request;
  request.program = programOnPath(argv[0]);
  if (request.program.empty()) return {};
  request.args.assign(argv.begin() + 1, argv.end());
  const std::vector<std::pair<std::string, std::string>> overrides = {
      {"HOME", dir},
      {"XDG_RUNTIME_DIR", dir},
      {"PULSE_RUNTIME_PATH", dir + "/run"},
      {"PULSE_STATE_PATH", dir + "/state"},
      {"PULSE_SERVER", "unix:" + dir + "/native"},
      // PipeWire's programs: their configuration and the session bus of the folder.
      {"XDG_CONFIG_HOME", dir + "/config"},
      {"XDG_STATE_HOME", dir + "/state"},
      {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir + "/bus"},
  };
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string key = entry.substr(0, entry.find('='));
    if (std::none_of(overrides.begin(), overrides.end(), [&](const auto& o) { return o.first == key; }))
      env.push_back(entry);
  }
  for (const auto& [key, value] : overrides) env.push_back(key + "=" + value);
  request.environment = std::move(env);

  const int log = ::open((dir + "/daemon.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  request.stderrFd = log;
  int out[2] = {-1, -1};
  if (background != nullptr) {
    request.stdoutFd = log;
  } else {
    if (::pipe2(out, O_CLOEXEC) != 0) {
      if (log >= 0) ::close(log);
      return {};
    }
    request.stdoutFd = out[1];
  }
  pid_t pid = -1;
  const uint32_t started = kwplat::spawnProcess(request, &pid);
  if (log >= 0) ::close(log);
  if (background != nullptr) {
    if (started == 0) *background = pid;
    return {};
  }
  ::close(out[1]);
  std::string text;
  if (started == 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    char buf[256];
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{out[0], POLLIN, 0};
      const int ready = left.count() > 0 ? ::poll(&p, 1, static_cast<int>(left.count())) : 0;
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) {
        ::kill(pid, SIGKILL);  // hung: what it wrote so far is all there is
        break;
      }
      const ssize_t n = ::read(out[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      text.append(buf, static_cast<size_t>(n));
    }
    int exitCode = 0;
    (void)kwplat::waitProcess(pid, exitCode);
  }
  ::close(out[0]);
  return text;
}

// True when the tests are to run against PipeWire's PulseAudio service.
inline bool pipeWireWanted() {
  const char* v = std::getenv("KW_TEST_PULSE_SERVER");
  return v != nullptr && std::string(v) == "pipewire";
}

class PulseDaemon {
 public:
  PulseDaemon() {
    std::string templ = (std::filesystem::temp_directory_path() / "kwpulse-XXXXXX").string();
    dir_ = ::mkdtemp(templ.data());
  }
  ~PulseDaemon() {
    stop();
    if (keep_) return;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Starts the daemon with `loads` ("module-x arg=..." each) and the socket
  // module last; false (with the daemon's log in `why`) when none could start.
  bool start(const std::vector<std::string>& loads, std::string& why) {
    if (pipeWireWanted()) return startPipeWire(loads, why) && answers(why);
    std::vector<std::string> argv = {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                     "--use-pid-file=no", "--disable-shm=yes"};
    for (const auto& l : loads) argv.push_back("--load=" + l);
    argv.push_back("--load=module-native-protocol-unix socket=" + dir_ + "/native auth-anonymous=1");
    // A daemon started again in the same folder: the old socket is not its own.
    std::error_code ec;
    std::filesystem::remove(dir_ + "/native", ec);
    run(argv, &pid_);
    for (int i = 0; i < 100 && !std::filesystem::exists(dir_ + "/native"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (std::filesystem::exists(dir_ + "/native")) return answers(why);
    std::ifstream log(dir_ + "/daemon.log");
    why.assign(std::istreambuf_iterator<char>(log), {});
    why = why.substr(0, 400);
    return false;
  }
  void stop() {
    // Started last, stopped first: the PulseAudio service before PipeWire, the
    // session bus at the end.
    for (auto it = pids_.rbegin(); it != pids_.rend(); ++it) {
      kill(*it, SIGTERM);
      int status = 0;
      waitpid(*it, &status, 0);
    }
    pids_.clear();
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  // What serves the tests: for their skip messages and logs.
  static const char* serverName() { return pipeWireWanted() ? "PipeWire's PulseAudio service" : "PulseAudio"; }
  void keepFolder() { keep_ = true; }
  std::string server() const { return "unix:" + dir_ + "/native"; }
  // The process that serves the socket (to stop and continue it as a hung server).
  pid_t serverPid() const { return pid_ > 0 ? pid_ : pids_.empty() ? -1 : pids_.back(); }
  const std::string& dir() const { return dir_; }

  // Runs a program with the daemon's environment; its standard output, or
  // nothing when `background` takes its pid.
  std::string run(const std::vector<std::string>& argv, pid_t* background = nullptr) const {
    return runWithPulse(argv, dir_, background);
  }

 private:
  // The socket is there before the daemon serves it: on a busy machine its
  // start can go on for seconds after, longer than a client's connection
  // waits. Started means a client has had its answer.
  bool answers(std::string& why) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (run({"pactl", "info"}).empty()) {
      if (std::chrono::steady_clock::now() > end) {
        std::ifstream log(dir_ + "/daemon.log");
        std::string text(std::istreambuf_iterator<char>(log), {});
        if (text.size() > 400) text = text.substr(text.size() - 400);
        why = std::string(serverName()) + " never answered a client; the log ends: " + text;
        stop();
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }

  // Starts `argv` in the background and waits for `file` to appear; false,
  // with the log's start in `why`, when it does not.
  bool startAndWait(const std::vector<std::string>& argv, const std::string& file, std::string& why) {
    pid_t pid = -1;
    run(argv, &pid);
    int status = 0;
    const bool notStarted = pid <= 0;
    bool ended = notStarted;
    for (int i = 0; i < 200 && !ended && !std::filesystem::exists(file); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ended = waitpid(pid, &status, WNOHANG) == pid;
    }
    if (!ended) pids_.push_back(pid);
    if (std::filesystem::exists(file)) return true;
    std::ifstream log(dir_ + "/daemon.log");
    std::string text(std::istreambuf_iterator<char>(log), {});
    if (text.size() > 400) text = text.substr(text.size() - 400);
    why = argv[0] + (!ended       ? " did not come up"
                     : notStarted ? " is not installed or could not start"
                                  : " ended at its start") +
          "; the log ends: " + text;
    return false;
  }

  bool startPipeWire(const std::vector<std::string>& loads, std::string& why) {
    std::error_code ec;
    for (const char* old : {"/native", "/bus", "/pipewire-0", "/pipewire-0.lock"})
      std::filesystem::remove(dir_ + old, ec);
    // The PulseAudio service listens where the tests' clients look.
    std::filesystem::create_directories(dir_ + "/config/pipewire/pipewire-pulse.conf.d", ec);
    std::ofstream(dir_ + "/config/pipewire/pipewire-pulse.conf.d/socket.conf")
        << "pulse.properties = {\n    server.address = [ \"unix:" << dir_ << "/native\" ]\n}\n";
    // KW_TEST_PIPEWIRE_MIN_QUANTUM: a graph period of at least that many
    // frames however short the clients ask for. A block-sized (10 ms) client
    // sets the whole graph to 10 ms, which a machine busy with other tests
    // starves, dropping sound; the live path's test asks for a longer one.
    if (const char* quantum = std::getenv("KW_TEST_PIPEWIRE_MIN_QUANTUM")) {
      std::filesystem::create_directories(dir_ + "/config/pipewire/pipewire.conf.d", ec);
      std::ofstream(dir_ + "/config/pipewire/pipewire.conf.d/period.conf")
          << "context.properties = {\n    default.clock.min-quantum = " << std::atoi(quantum) << "\n}\n";
    }
    const bool up = startAndWait({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + dir_ + "/bus"},
                                 dir_ + "/bus", why) &&
                    startAndWait({"pipewire"}, dir_ + "/pipewire-0", why);
    if (up) {
      // The session manager links streams to devices; it leaves no file behind.
      pid_t pid = -1;
      run({"wireplumber"}, &pid);
      if (pid > 0) pids_.push_back(pid);
    }
    if (!up || !startAndWait({"pipewire-pulse"}, dir_ + "/native", why)) {
      stop();
      return false;
    }
    for (const std::string& load : loads) {
      const size_t space = load.find(' ');
      std::vector<std::string> argv = {"pactl", "load-module", load.substr(0, space)};
      if (space != std::string::npos) argv.push_back(load.substr(space + 1));
      if (run(argv).empty()) {
        why = "PipeWire's PulseAudio service refused " + load;
        stop();
        return false;
      }
    }
    return true;
  }

  std::string dir_;
  pid_t pid_ = -1;
  std::vector<pid_t> pids_;  // PipeWire's processes, in the order they started
  bool keep_ = false;
};

}  // namespace kwtest
