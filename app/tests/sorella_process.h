// Runs the Sorella program in a private set of folders (runtime, temporary,
// pipes) on the offscreen platform, and reads its log.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "platform/text.h"

namespace sorellatest {

// How often `what` occurs in `text`, overlaps included.
inline size_t occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class SorellaFolders {
 public:
  SorellaFolders() {
    std::string templ = (std::filesystem::temp_directory_path() / "sorella-XXXXXX").string();
    root_ = ::mkdtemp(templ.data());
    for (const char* d : {"/run", "/tmp", "/ipc"}) {
      std::filesystem::create_directory(root_ + d);
      ::chmod((root_ + d).c_str(), 0700);
    }
  }
  ~SorellaFolders() { std::filesystem::remove_all(root_); }
  const std::string& root() const { return root_; }
  std::string logPath() const { return root_ + "/tmp/_KAVVelmorine_/Logs/Sorella.log"; }

  std::vector<std::string> environment(const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> env = {
        "XDG_RUNTIME_DIR=" + root_ + "/run", "KW_TEMP_DIR=" + root_ + "/tmp", "KW_IPC_DIR=" + root_ + "/ipc",
        // A program run as root keeps its logs below the service folder.
        "KW_SERVICE_DIR=" + root_ + "/tmp",
        // No OpenGL on the offscreen platform: Qt Quick draws in software.
        "QT_QPA_PLATFORM=offscreen", "QT_QUICK_BACKEND=software", "HOME=" + root_, "PATH=/usr/bin:/bin",
        // Leaks that the libraries it only calls keep are not the program's;
        // the libraries stay loaded for the check (the preload comes before
        // the sanitizer's runtime, which is told so).
        "LSAN_OPTIONS=suppressions=" SORELLA_LSAN_SUPPRESSIONS, "LD_PRELOAD=" SORELLA_KEEP_LOADED,
        "ASAN_OPTIONS=verify_asan_link_order=0"};
    for (const std::string& e : extra) {
      const std::string key = e.substr(0, e.find('=') + 1);
      std::erase_if(env, [&](const std::string& x) { return x.rfind(key, 0) == 0; });
      env.push_back(e);
    }
    return env;
  }

  // The log as UTF-8 (it is written as UTF-16LE).
  std::string log() const {
    std::ifstream in(logPath(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::u16string u;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      u.push_back(char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
    return kwplat::toUtf8(u);
  }

  size_t countInLog(const std::string& text) const { return occurrences(log(), text); }
  // The rest of the log's last line that holds `key`, after it; empty when
  // no line does.
  std::string lastInLog(const std::string& key) const {
    const std::string l = log();
    const size_t at = l.rfind(key);
    if (at == std::string::npos) return {};
    const size_t from = at + key.size();
    return l.substr(from, l.find_first_of("\r\n", from) - from);
  }

  bool waitForLog(const std::string& text, size_t count = 1,
                  std::chrono::milliseconds timeout = std::chrono::seconds(60)) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      if (countInLog(text) >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

 private:
  std::string root_;
};

// Every program a test starts is killed and reaped when the test ends, however
// it ends, so no instance outlives its test.
class Children {
 public:
  ~Children() {
    for (pid_t pid : pids_) {
      ::kill(pid, SIGKILL);
      int status = 0;
      ::waitpid(pid, &status, 0);
    }
  }
  void add(pid_t pid) { pids_.push_back(pid); }
  void forget(pid_t pid) { std::erase(pids_, pid); }

 private:
  std::vector<pid_t> pids_;
};

inline Children& children() {
  static Children all;
  return all;
}

inline pid_t startSorella(const SorellaFolders& folders, std::vector<std::string> args,
                          const std::vector<std::string>& extraEnv = {}) {
  kwplat::SpawnRequest r;
  r.program = SORELLA_PROGRAM;
  r.args = std::move(args);
  r.environment = folders.environment(extraEnv);
  // Its console copy of the log goes to a file: the test's own output must
  // end when the test does.
  const int out = ::open((folders.root() + "/console.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  r.stdoutFd = out;
  r.stderrFd = out;
  pid_t pid = 0;
  const uint32_t rc = kwplat::spawnProcess(r, &pid);
  ::close(out);
  if (rc != 0) return -1;
  children().add(pid);
  return pid;
}

// The exit code, or nothing when the process still runs after `timeout`.
inline std::optional<int> waitExit(pid_t pid, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      children().forget(pid);
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (r < 0 || std::chrono::steady_clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Whether `pid` has ended; it stays to be reaped.
inline bool hasEnded(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// The last `count` lines of `text`.
inline std::string lastLines(const std::string& text, size_t count) {
  size_t from = text.size();
  for (size_t seen = 0; from > 0 && seen <= count;)
    if (text[--from] == '\n') ++seen;
  return text.substr(from == 0 ? 0 : from + 1);
}

// How a started program is doing, for a test that waited for it in vain:
// how it ended (then it is reaped), or that it still runs, with its main
// thread's scheduler state and the kernel function it waits in.
inline std::string processReport(pid_t& pid) {
  if (pid <= 0) return "not started";
  if (const std::optional<int> code = waitExit(pid, std::chrono::milliseconds(0))) {
    pid = -1;
    return "ended with " + std::to_string(*code);
  }
  auto read = [&](const char* what) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + what);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  const std::string stat = read("stat");
  const size_t state = stat.rfind(") ");
  return "still runs, state " + (state == std::string::npos ? "?" : stat.substr(state + 2, 1)) +
         ", waiting in " + read("wchan");
}

inline void killAndReap(pid_t pid, int sig = SIGKILL) {
  ::kill(pid, sig);
  int status = 0;
  ::waitpid(pid, &status, 0);
  children().forget(pid);
}

}  // namespace sorellatest
