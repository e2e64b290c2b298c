// A private PulseAudio daemon a test or benchmark starts itself (no test
// fixture): its own runtime, state and socket in
// a temporary folder, no system daemon and no user's session touched. Programs
// run with run() talk to it (pactl, pacat).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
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
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  void keepFolder() { keep_ = true; }
  std::string server() const { return "unix:" + dir_ + "/native"; }
  const std::string& dir() const { return dir_; }

  // Runs a program with the daemon's environment; its standard output, or
  // nothing when `background` takes its pid.
  std::string run(const std::vector<std::string>& argv, pid_t* background = nullptr) const {
    return runWithPulse(argv, dir_, background);
  }

 private:
  std::string dir_;
  pid_t pid_ = -1;
  bool keep_ = false;
};

}  // namespace kwtest
