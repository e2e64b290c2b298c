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
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kwtest {

// Runs a program with the environment of the private daemon in `dir`; its
// standard output, or nothing when `background` takes its pid.
inline std::string runWithPulse(const std::vector<std::string>& argv, const std::string& dir,
                                pid_t* background = nullptr) {
  int out[2];
  if (pipe(out) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    int log = ::open((dir + "/daemon.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (log >= 0) dup2(log, 2);
    close(out[0]);
    setenv("HOME", dir.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    setenv("PULSE_RUNTIME_PATH", (dir + "/run").c_str(), 1);
    setenv("PULSE_STATE_PATH", (dir + "/state").c_str(), 1);
    setenv("PULSE_SERVER", ("unix:" + dir + "/native").c_str(), 1);
    // PipeWire's programs: their configuration and the session bus of the folder.
    setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    setenv("XDG_STATE_HOME", (dir + "/state").c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir + "/bus").c_str(), 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  if (background != nullptr) {
    *background = pid;
    close(out[0]);
    return {};
  }
  std::string text;
  char buf[256];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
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
    if (pipeWireWanted()) return startPipeWire(loads, why);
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
    if (std::filesystem::exists(dir_ + "/native")) return true;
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
  const std::string& dir() const { return dir_; }

  // Runs a program with the daemon's environment; its standard output, or
  // nothing when `background` takes its pid.
  std::string run(const std::vector<std::string>& argv, pid_t* background = nullptr) const {
    return runWithPulse(argv, dir_, background);
  }

 private:
  // Starts `argv` in the background and waits for `file` to appear; false,
  // with the log's start in `why`, when it does not.
  bool startAndWait(const std::vector<std::string>& argv, const std::string& file, std::string& why) {
    pid_t pid = -1;
    run(argv, &pid);
    int status = 0;
    bool ended = pid <= 0;
    for (int i = 0; i < 200 && !ended && !std::filesystem::exists(file); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ended = waitpid(pid, &status, WNOHANG) == pid;
    }
    if (!ended) pids_.push_back(pid);
    if (std::filesystem::exists(file)) return true;
    std::ifstream log(dir_ + "/daemon.log");
    std::string text(std::istreambuf_iterator<char>(log), {});
    if (text.size() > 400) text = text.substr(text.size() - 400);
    why = argv[0] + (!ended                                            ? " did not come up"
                     : WIFEXITED(status) && WEXITSTATUS(status) == 127 ? " is not installed"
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
