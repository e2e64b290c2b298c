// A private Maroven for a test: its own pipe, registry and state folders below
// one fresh temporary folder, run from a console (a "q" line on its input ends
// it), checked by the same sanitizer options as the test. While the object
// lives, this process's pipe clients find the service's pipes; what the
// environment said before comes back when it goes.
#pragma once

#include <fcntl.h>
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

  // The service's environment: its folders, its account, a plain PATH and the
  // test's sanitizer options (suppressions of uninstrumented libraries
  // included), then `extra`.
  std::vector<std::string> environment(const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> env{ipcEnv_,
                                 "KW_REGISTRY_ROOT=" + registryDir(),
                                 "KW_SERVICE_DIR=" + stateDir(),
                                 "KW_TEMP_DIR=" + stateDir(),
                                 "KW_SERVICE_UID=" + std::to_string(::geteuid()),
                                 "PATH=/usr/bin:/bin"};
    addSanitizerOptions(env);
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
  }

  // Starts `program` from a console and waits until its pipe is up. Empty on
  // success, else what went wrong.
  std::string start(const std::string& program, const std::vector<std::string>& extraEnv = {},
                    const std::vector<std::string>& args = {}) {
    if (root_.empty()) return "no temporary folder";
    if (running()) return "already running";
    int in[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return "no pipe for the console";
    const int out = ::open(consolePath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    kwplat::SpawnRequest r;
    r.program = program;
    r.args = args;
    r.environment = environment(extraEnv);
    r.stdinFd = in[0];
    r.stdoutFd = out;
    r.stderrFd = out;
    const uint32_t rc = kwplat::spawnProcess(r, &pid_);
    ::close(in[0]);
    ::close(out);
    if (rc != 0) {
      ::close(in[1]);
      pid_ = 0;
      return "the service did not start: " + std::to_string(rc);
    }
    console_ = in[1];
    // A sanitized service on a busy two-core machine can take many seconds to
    // get its pipe up; one that ended never will, so the wait stops then.
    for (int i = 0; i < 2400; ++i) {
      // The service's own listener: someone else's may have been there first.
      struct stat st {};
      if (::lstat(listener_.c_str(), &st) == 0 && st.st_uid == ::geteuid()) return {};
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        ::close(console_);
        console_ = -1;
        return "the service ended before it opened its pipe";
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "the service did not open its pipe";
  }

  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Ends the service as its console user would (`input` on its console); its
  // exit code, -1 when it could not be told or waited for.
  int quit(const std::string& input = "q\n") {
    if (!running()) return -1;
    const bool told = ::write(console_, input.data(), input.size()) == static_cast<ssize_t>(input.size());
    ::close(console_);
    console_ = -1;
    int code = -1;
    const bool waited = kwplat::waitProcess(pid_, code) == 0;
    pid_ = 0;
    return told && waited ? code : -1;
  }

 private:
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
  pid_t pid_ = 0;
  int console_ = -1;
};

}  // namespace kwsvc::testing
