// A private PulseAudio daemon per test, started and stopped by the fixture in
// a fresh folder of its own (runtime, state and socket), and programs run with
// its environment. A test that cannot start one here is skipped with the reason.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace kwtest {

// Runs a program with the private daemon's environment; its standard output.
// With `background`, the program's pid is stored there and nothing is waited for.
inline std::string runWithPulse(const std::vector<std::string>& argv, const std::string& dir,
                                pid_t* background = nullptr) {
  int out[2];
  if (pipe(out) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    int devnull = ::open((dir + "/daemon.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (devnull >= 0) dup2(devnull, 2);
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

class PrivatePulseDaemon : public ::testing::Test {
 protected:
  // The daemon's devices as --load arguments.
  virtual std::vector<std::string> devices() const = 0;

  void SetUp() override {
    std::string templ = (std::filesystem::temp_directory_path() / "kwpulse-XXXXXX").string();
    dir_ = ::mkdtemp(templ.data());
    std::vector<std::string> argv = {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                     "--use-pid-file=no", "--disable-shm=yes"};
    for (const auto& d : devices()) argv.push_back("--load=" + d);
    // Last, so that the socket appears once the devices are there.
    argv.push_back("--load=module-native-protocol-unix socket=" + dir_ + "/native auth-anonymous=1");
    runWithPulse(argv, dir_, &daemon_);
    for (int i = 0; i < 100 && !std::filesystem::exists(dir_ + "/native"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!std::filesystem::exists(dir_ + "/native")) {
      std::ifstream log(dir_ + "/daemon.log");
      std::string why((std::istreambuf_iterator<char>(log)), {});
      GTEST_SKIP() << "no private PulseAudio daemon could start here (is the pulseaudio package installed?): "
                   << why.substr(0, 400);
    }
  }
  void TearDown() override {
    if (daemon_ > 0) {
      kill(daemon_, SIGTERM);
      int status = 0;
      waitpid(daemon_, &status, 0);
    }
    if (!HasFailure()) std::filesystem::remove_all(dir_);
  }
  std::string server() const { return "unix:" + dir_ + "/native"; }
  std::string runHere(const std::vector<std::string>& argv, pid_t* background = nullptr) const {
    return runWithPulse(argv, dir_, background);
  }

  std::string dir_;
  pid_t daemon_ = -1;
};

}  // namespace kwtest
