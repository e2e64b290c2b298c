// A private Maroven for a test or a benchmark: its own pipe, registry and
// state folders below one fresh temporary folder, run from a console (a "q"
// line on its input ends it) or as a service (a stop signal ends it), checked
// by the same sanitizer options as the test. While the object lives, this
// process's pipe clients find the service's pipes; what the environment said
// before comes back when it goes. The service ends with the thread that
// started it, so a test that dies leaves none behind: start it from the
// test's own thread.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "platform/text.h"

namespace kwsvc::testing {

// The service's listener in its pipe folder.
inline constexpr char kServiceListener[] = "IPC_A29E63DC-3E4E-4422-A302-41943DD9339F_1";

// A sanitized test's options (suppressions of uninstrumented libraries
// included) for the sanitized programs it starts.
inline void addSanitizerOptions(std::vector<std::string>& env) {
  for (const char* name : {"TSAN_OPTIONS", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* v = ::getenv(name)) env.push_back(std::string(name) + "=" + v);
}

class MarovenProcess {
 public:
  // `prefix` names the temporary folder (/tmp/<prefix>-XXXXXX). A non-empty
  // `root` is used instead: a folder the test owns (it shares it with other
  // programs), which is left in place.
  explicit MarovenProcess(const std::string& prefix = "kwsvc", const std::string& root = {}) {
    if (root.empty()) {
      std::string templ = "/tmp/" + prefix + "-XXXXXX";
      if (!::mkdtemp(templ.data())) return;
      root_ = templ;
      ownRoot_ = true;
    } else {
      root_ = root;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const char* d : {"/ipc", "/reg", "/state"}) fs::create_directories(root_ + d, ec);
    fs::permissions(root_ + "/ipc", fs::perms(0711), ec);
    saved_.reserve(3);
    for (const char* name : {"KW_IPC_DIR", "KW_SERVICE_IPC_DIR", "KW_SERVICE_UID"}) {
      const char* v = ::getenv(name);
      saved_.push_back({name, v != nullptr, v ? v : ""});
    }
    ::setenv("KW_IPC_DIR", ipcDir().c_str(), 1);
    ::setenv("KW_SERVICE_UID", std::to_string(::geteuid()).c_str(), 1);
    ipcEnv_ = "KW_IPC_DIR=" + ipcDir();
    listener_ = ipcDir() + "/" + kServiceListener;
    serviceDir_ = stateDir();
  }
  ~MarovenProcess() {
    if (running()) (void)quit();
    for (const Saved& v : saved_) {
      if (v.set)
        ::setenv(v.name, v.value.c_str(), 1);
      else
        ::unsetenv(v.name);
    }
    std::error_code ec;
    if (ownRoot_) std::filesystem::remove_all(root_, ec);
  }
  MarovenProcess(const MarovenProcess&) = delete;
  MarovenProcess& operator=(const MarovenProcess&) = delete;

  // Empty when the folder could not be made.
  const std::string& root() const { return root_; }
  std::string ipcDir() const { return root_ + "/ipc"; }
  std::string registryDir() const { return root_ + "/reg"; }
  std::string stateDir() const { return root_ + "/state"; }
  // The service's pipes in `folder` as its own (server 1's) folder, with no
  // shared test folder for every server: how it runs without its unit.
  void useServiceFolder(const std::string& folder) {
    ::unsetenv("KW_IPC_DIR");
    ::setenv("KW_SERVICE_IPC_DIR", folder.c_str(), 1);
    ipcEnv_ = "KW_SERVICE_IPC_DIR=" + folder;
    listener_ = folder + "/" + kServiceListener;
  }
  // The variable that tells the service and its clients where the pipes are.
  const std::string& ipcEnv() const { return ipcEnv_; }
  const std::string& listenerPath() const { return listener_; }
  // What the service wrote to its console.
  std::string consolePath() const { return root_ + "/console.txt"; }
  // The last `maxBytes` of it: what a failed test shows of the service's side.
  std::string consoleTail(size_t maxBytes = 16384) const {
    std::string text;
    const int fd = ::open(consolePath().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
      const off_t from = st.st_size > static_cast<off_t>(maxBytes) ? st.st_size - static_cast<off_t>(maxBytes) : 0;
      text.resize(static_cast<size_t>(st.st_size - from));
      const ssize_t n = ::pread(fd, text.data(), text.size(), from);
      text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    }
    ::close(fd);
    return text;
  }

  // The service's own log file, below its state folder (the caller's, when it
  // gave the service one).
  std::string logPath() const { return serviceDir_ + "/_KAVVelmorine_/Logs/VelmoraServer.log"; }
  // That log as UTF-8 (the service writes UTF-16LE).
  std::string logText() const {
    std::string bytes;
    const int fd = ::open(logPath().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char buf[65536];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<size_t>(n));
    ::close(fd);
    std::u16string wide;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      wide.push_back(char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
    return kwplat::toUtf8(wide);
  }

  // The service's environment: its folders, its account, a plain PATH and the
  // test's sanitizer options (suppressions of uninstrumented libraries
  // included), then `extra`; a variable in `extra` replaces the fixture's own
  // (a registry or temporary folder the test shares with other programs).
  std::vector<std::string> environment(const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> env{ipcEnv_,
                                 "KW_REGISTRY_ROOT=" + registryDir(),
                                 "KW_SERVICE_DIR=" + stateDir(),
                                 "KW_TEMP_DIR=" + stateDir(),
                                 "KW_SERVICE_UID=" + std::to_string(::geteuid()),
                                 "PATH=/usr/bin:/bin"};
    addSanitizerOptions(env);
    for (const std::string& e : extra) {
      const std::string name = e.substr(0, e.find('=') + 1);
      std::erase_if(env, [&](const std::string& have) { return have.rfind(name, 0) == 0; });
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
  }

  // Starts `program` from a console and waits until its pipe is up. Empty on
  // success, else what went wrong.
  std::string start(const std::string& program, const std::vector<std::string>& extraEnv = {},
                    const std::vector<std::string>& args = {}) {
    return launch(program, extraEnv, args, true);
  }
  // The same as a service: no console (its input is empty), so only a stop
  // signal ends it; NOTIFY_SOCKET in `extraEnv` makes it report to a manager.
  std::string startAsService(const std::string& program, const std::vector<std::string>& extraEnv = {},
                             const std::vector<std::string>& args = {}) {
    return launch(program, extraEnv, args, false);
  }

  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Ends the service as its console user would (`input` on its console; a
  // service without one is sent a stop signal); its exit code, -1 when it
  // could not be told or did not end in time (then it is killed).
  int quit(const std::string& input = "q\n") {
    if (!running()) return -1;
    if (console_ < 0) return stop(SIGTERM);
    const bool told = ::write(console_, input.data(), input.size()) == static_cast<ssize_t>(input.size());
    if (!told) {
      (void)stop(SIGTERM);
      return -1;
    }
    return reap();
  }

  // Sends `signal` to the service and waits for it: SIGTERM as the service
  // manager stops it, SIGKILL as a power cut ends it (its listener stays
  // behind). Its exit code (128 + the signal when the signal ended it), -1
  // when it did not end in time (then it is killed).
  int stop(int signal = SIGTERM) {
    if (!running()) return -1;
    ::kill(pid_, signal);
    return reap();
  }

  // An installation of the service's own in `folder`: every program and
  // library beside `program` linked (or copied) there, but for the desktop
  // program, whose place a test fills itself. The service's path in it.
  static std::string makeInstallation(const std::string& program, const std::string& folder) {
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(fs::path(program).parent_path())) {
      // The updater's "factory" folder is not the service's.
      if (!entry.is_regular_file() || entry.path().filename() == "Sorella") continue;
      const fs::path to = fs::path(folder) / entry.path().filename();
      std::error_code ec;
      fs::create_hard_link(entry.path(), to, ec);
      if (ec) fs::copy_file(entry.path(), to);
    }
    return (fs::path(folder) / fs::path(program).filename()).string();
  }

 private:
  std::string launch(const std::string& program, const std::vector<std::string>& extraEnv,
                     const std::vector<std::string>& args, bool console) {
    if (root_.empty()) return "no temporary folder";
    if (running()) return "already running";
    // A fixture's set-up that ran since the folders were made may have pointed
    // this process elsewhere; its clients must find this service.
    if (ipcEnv_.rfind("KW_IPC_DIR=", 0) == 0) ::setenv("KW_IPC_DIR", ipcDir().c_str(), 1);
    ::setenv("KW_SERVICE_UID", std::to_string(::geteuid()).c_str(), 1);
    kwplat::SpawnRequest r;
    r.program = program;
    r.args = args;
    r.environment = environment(extraEnv);
    serviceDir_ = stateDir();
    for (const std::string& e : *r.environment)
      if (e.rfind("KW_SERVICE_DIR=", 0) == 0) serviceDir_ = e.substr(15);
    r.endWithParent = true;
    int in[2] = {-1, -1};
    if (console ? ::pipe2(in, O_CLOEXEC) != 0 : (in[0] = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) < 0)
      return "no input for the service";
    const int out = ::open(consolePath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    r.stdinFd = in[0];
    r.stdoutFd = out;
    r.stderrFd = out;
    // A listener left by a service that was killed is not the new one's.
    struct stat before {};
    const bool stale = ::lstat(listener_.c_str(), &before) == 0;
    const uint32_t rc = kwplat::spawnProcess(r, &pid_);
    ::close(in[0]);
    ::close(out);
    if (rc != 0) {
      if (in[1] >= 0) ::close(in[1]);
      pid_ = 0;
      return "the service did not start: " + std::to_string(rc);
    }
    console_ = in[1];
    // A sanitized service on a busy two-core machine can take many seconds to
    // get its pipe up; one that ended never will, so the wait stops then.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < until) {
      // The service's own listener: someone else's may have been there first.
      struct stat st {};
      if (::lstat(listener_.c_str(), &st) == 0 && st.st_uid == ::geteuid() &&
          (!stale || st.st_ino != before.st_ino || st.st_ctim.tv_sec != before.st_ctim.tv_sec ||
           st.st_ctim.tv_nsec != before.st_ctim.tv_nsec))
        return {};
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        if (console_ >= 0) ::close(console_);
        console_ = -1;
        return "the service ended before it opened its pipe";
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "the service did not open its pipe";
  }

  // Waits for the service to end (generously: a sanitized service's exit
  // checks take a while on a busy machine), kills it when it does not; its
  // exit code, or -1 when it had to be killed.
  int reap() {
    if (console_ >= 0) ::close(console_);
    console_ = -1;
    int status = 0;
    pid_t got = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    while ((got = ::waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    int code = -1;
    if (got == pid_) {
      code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else if (got == 0) {
      ::kill(pid_, SIGKILL);
      (void)::waitpid(pid_, &status, 0);
    }
    pid_ = 0;
    return code;
  }

  struct Saved {
    const char* name;
    bool set;
    std::string value;
  };

  std::string root_;
  bool ownRoot_ = false;
  std::vector<Saved> saved_;
  std::string ipcEnv_;
  std::string listener_;
  std::string serviceDir_;
  pid_t pid_ = 0;
  int console_ = -1;
};

}  // namespace kwsvc::testing
