// Starting programs: an argument vector, never a shell, and no descriptor of
// ours leaking into the child beyond the three standard ones.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kwplat {

struct SpawnRequest {
  std::string program;            // path of the program file; run as is, no search
  std::vector<std::string> args;  // argv[1] onwards
  // The child's whole environment; this process's own when not given.
  std::optional<std::vector<std::string>> environment;
  std::string workingFolder;       // empty: this process's
  std::optional<uid_t> runAsUser;  // switch to this user (its groups and primary group) first
  int stdinFd = -1;                // -1: inherit
  int stdoutFd = -1;
  int stderrFd = -1;
  // A detached child is not this process's child (nothing to reap); otherwise the
  // caller waits for it with waitProcess.
  bool detached = false;
  // The child is sent SIGTERM when the thread that started it ends, the
  // process with it: a helper that must not outlive its starter (a test's
  // service when the test crashed). Not with `detached`.
  bool endWithParent = false;
};

// 0 once the program runs, or the Win32 number of the reason it could not be
// started (exec failures are reported, not hidden in the child).
[[nodiscard]] uint32_t spawnProcess(const SpawnRequest& request, pid_t* pid = nullptr);

// Waits for a child that is not detached: 0 and its exit code, or the error.
[[nodiscard]] uint32_t waitProcess(pid_t pid, int& exitCode);

// The environment of a user's desktop session, built from the user database and
// the session, not inherited from the caller: HOME, USER, LOGNAME, SHELL, PATH,
// XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS and, when given, DISPLAY.
[[nodiscard]] uint32_t userEnvironment(uid_t uid, const std::string& display, std::vector<std::string>& env);

}  // namespace kwplat
