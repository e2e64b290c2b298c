// A private device simulator process for a test: its own socket folder below a
// fresh temporary folder, driven through the simulator's CLI.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"

namespace kwsim::testing {

class DevsimProcess {
 public:
  // `program` is the devsim binary; the folder is made below `root` (a fresh
  // temporary folder when empty).
  explicit DevsimProcess(std::string program, std::string root = {}) : program_(std::move(program)) {
    if (root.empty()) {
      char templ[] = "/tmp/kw-devsim-XXXXXX";
      root = ::mkdtemp(templ);
      ownRoot_ = true;
    }
    root_ = root;
    folder_ = root_ + "/sim";
  }
  ~DevsimProcess() {
    stop();
    if (ownRoot_) {
      std::error_code ec;
      std::filesystem::remove_all(root_, ec);
    }
  }
  DevsimProcess(const DevsimProcess&) = delete;
  DevsimProcess& operator=(const DevsimProcess&) = delete;

  // Starts the server (with `serveArgs` after "serve", e.g. "--plug" "codec-2085x")
  // and waits for its socket; false when it did not come up. A sanitized
  // simulator on a busy machine can take seconds to get there; one that ended
  // never will, so the wait stops early then.
  bool start(const std::vector<std::string>& serveArgs = {}) {
    std::error_code ec;
    std::filesystem::remove(socketPath(), ec);
    kwplat::SpawnRequest s;
    s.program = program_;
    s.args = {"--dir", folder_, "serve"};
    s.args.insert(s.args.end(), serveArgs.begin(), serveArgs.end());
    s.stdoutFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const uint32_t rc = kwplat::spawnProcess(s, &pid_);
    ::close(s.stdoutFd);
    if (rc) return false;
    for (int i = 0; i < 6000 && !std::filesystem::exists(socketPath()); ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::filesystem::exists(socketPath());
  }

  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int code = 0;
    (void)kwplat::waitProcess(pid_, code);
    pid_ = -1;
  }

  // One CLI command ("plug headset-1f47 1-1 hs1"); its exit code, -1 when it
  // could not run. Its answer goes to `output` when given.
  int cli(const std::vector<std::string>& args, std::string* output = nullptr) const {
    kwplat::SpawnRequest r;
    r.program = program_;
    r.args = {"--dir", folder_};
    r.args.insert(r.args.end(), args.begin(), args.end());
    char templ[] = "/tmp/kw-devsim-out-XXXXXX";
    const int out = ::mkstemp(templ);
    r.stdoutFd = out;
    pid_t pid = 0;
    int code = -1;
    if (kwplat::spawnProcess(r, &pid) != 0 || kwplat::waitProcess(pid, code) != 0) code = -1;
    if (output && out >= 0) {
      output->clear();
      char buf[4096];
      ::lseek(out, 0, SEEK_SET);
      for (ssize_t n; (n = ::read(out, buf, sizeof buf)) > 0;) output->append(buf, static_cast<size_t>(n));
    }
    if (out >= 0) ::close(out);
    ::unlink(templ);
    return code;
  }

  pid_t pid() const { return pid_; }
  const std::string& folder() const { return folder_; }
  const std::string& root() const { return root_; }
  std::string socketPath() const { return folder_ + "/devsim.sock"; }

 private:
  std::string program_;
  std::string root_;
  std::string folder_;
  bool ownRoot_ = false;
  pid_t pid_ = -1;
};

}  // namespace kwsim::testing
