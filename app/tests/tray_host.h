// A system tray on the test's display (trayer, an XEmbed tray host): Xvfb has
// no desktop, so without it the program's tray icon has nowhere to go. Started
// as the scripts start it (scripts/tray-host): a panel at the bottom-right
// corner of the screen; ended with the object.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"

namespace sorellatest {

// Runs `program` with `args` and returns its standard output (empty when it
// could not run).
inline std::string commandOutput(const std::string& program, const std::vector<std::string>& args) {
  char path[] = "/tmp/sorella-out-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) return {};
  kwplat::SpawnRequest r;
  r.program = program;
  r.args = args;
  r.stdoutFd = fd;
  r.stderrFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  pid_t pid = 0;
  const uint32_t rc = kwplat::spawnProcess(r, &pid);
  ::close(fd);
  ::close(r.stderrFd);
  std::string text;
  if (rc == 0) {
    int code = -1;
    (void)kwplat::waitProcess(pid, code);
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    text = out.str();
  }
  ::unlink(path);
  return text;
}

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const ScreenRect&) const = default;
};

class TrayHost {
 public:
  TrayHost() {
    kwplat::SpawnRequest r;
    r.program = "/usr/bin/trayer";
    r.args = {"--edge",        "bottom", "--align",       "right", "--widthtype",  "request", "--height", "28",
              "--SetDockType", "false",  "--transparent", "false", "--tint", "0x202024"};
    r.stdoutFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    r.stderrFd = r.stdoutFd;
    if (kwplat::spawnProcess(r, &pid_) != 0) pid_ = -1;
    ::close(r.stdoutFd);
  }
  ~TrayHost() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  TrayHost(const TrayHost&) = delete;
  TrayHost& operator=(const TrayHost&) = delete;

  // The panel is on the display (a minute at most).
  bool waitReady() const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
      if (!panelWindow().empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // Where the window of the program `instance` (its X resource name) that the
  // panel holds (an embedded tray icon) is on the screen; nothing while the
  // panel holds none.
  std::optional<ScreenRect> iconOf(const std::string& instance) const {
    const std::string panel = panelWindow();
    if (panel.empty()) return std::nullopt;
    // xwininfo -tree lists every window below the panel as
    //   0x40000c "title": ("instance" "class")  22x26+0+0  +1897+1053
    std::istringstream tree(commandOutput("/usr/bin/xwininfo", {"-tree", "-id", panel}));
    static const std::regex line(R"re(\("([^"]*)" "([^"]*)"\)\s+(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+))re");
    for (std::string l; std::getline(tree, l);) {
      std::smatch m;
      if (!std::regex_search(l, m, line) || m[1] != instance) continue;
      ScreenRect r{std::stoi(m[5]), std::stoi(m[6]), std::stoi(m[3]), std::stoi(m[4])};
      if (r.width > 1 && r.height > 1) return r;
    }
    return std::nullopt;
  }

 private:
  std::string panelWindow() const {
    std::istringstream ids(
        commandOutput("/usr/bin/xdotool", {"search", "--onlyvisible", "--class", "^trayer$"}));
    std::string id;
    ids >> id;
    return id;
  }

  pid_t pid_ = -1;
};

// A window manager on the test's display (openbox), as a desktop has one: it
// gives the focus to the window a program activates. Ended with the object.
class WindowManager {
 public:
  WindowManager() {
    kwplat::SpawnRequest r;
    r.program = "/usr/bin/openbox";
    r.args = {"--sm-disable"};
    r.stdoutFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    r.stderrFd = r.stdoutFd;
    if (kwplat::spawnProcess(r, &pid_) != 0) pid_ = -1;
    ::close(r.stdoutFd);
  }
  ~WindowManager() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  // It manages the display (a minute at most).
  bool waitReady() const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
      if (commandOutput("/usr/bin/xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") != std::string::npos)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

 private:
  pid_t pid_ = -1;
};

}  // namespace sorellatest
