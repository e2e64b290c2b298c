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
#include <cstdlib>
#include <fstream>
#include <functional>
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

// Where the window `id` is on the screen (its size zero when xdotool cannot
// tell).
inline ScreenRect windowGeometry(const std::string& id) {
  std::istringstream shell(commandOutput("/usr/bin/xdotool", {"getwindowgeometry", "--shell", id}));
  ScreenRect r;
  for (std::string line; std::getline(shell, line);) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const int value = std::atoi(line.c_str() + eq + 1);
    if (key == "X") r.x = value;
    if (key == "Y") r.y = value;
    if (key == "WIDTH") r.width = value;
    if (key == "HEIGHT") r.height = value;
  }
  return r;
}

// The shown windows whose X resource name matches `instance` (a regular
// expression), as xdotool lists their ids.
inline std::vector<std::string> shownWindowIds(const std::string& instance) {
  std::istringstream ids(commandOutput("/usr/bin/xdotool", {"search", "--onlyvisible", "--classname", instance}));
  std::vector<std::string> out;
  for (std::string id; ids >> id;) out.push_back(id);
  return out;
}

// Whether the display keeps its state when its last client leaves (Xvfb's
// -noreset): a root window property that one client set is still there for
// the next. A server that resets instead drops a client that connects during
// the reset, as a program does that starts while a test polls the display.
inline bool displayKeepsState() {
  const std::string name = "_SORELLA_KEPT_" + std::to_string(::getpid());
  (void)commandOutput("/usr/bin/xprop", {"-root", "-f", name, "8s", "-set", name, "kept"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the server has seen the client go
  return commandOutput("/usr/bin/xprop", {"-root", name}).find("\"kept\"") != std::string::npos;
}

// Every named window at the top of the display, one a line as xwininfo lists
// it (id, name, instance and class, size and place), and whether it is
// mapped: what a test that found no window of its program saw.
inline std::string displayWindows() {
  const std::string list = commandOutput("/usr/bin/xwininfo", {"-root", "-children"});
  if (list.empty()) return "none: the display does not answer\n";
  std::istringstream children(list);
  std::string out;
  for (std::string line; std::getline(children, line);) {
    const size_t id = line.find_first_not_of(' ');
    if (id == std::string::npos || line.compare(id, 2, "0x") != 0 ||
        line.find("(has no name)") != std::string::npos)
      continue;
    const std::string state =
        commandOutput("/usr/bin/xwininfo", {"-id", line.substr(id, line.find(' ', id) - id)});
    const size_t map = state.find("Map State: ");
    out += line.substr(id) + "  " +
           (map == std::string::npos ? "?" : state.substr(map + 11, state.find('\n', map) - map - 11)) + "\n";
  }
  return out.empty() ? "none\n" : out;
}

// Where the window with the keyboard focus is; nothing while none has it.
inline std::optional<ScreenRect> focusedWindow() {
  std::istringstream ids(commandOutput("/usr/bin/xdotool", {"getwindowfocus"}));
  std::string id;
  if (!(ids >> id)) return std::nullopt;
  const ScreenRect r = windowGeometry(id);
  if (r.width <= 0) return std::nullopt;
  return r;
}

// A program on the test's display beside the one under test, its output
// dropped; ended with the object.
class DisplayClient {
 public:
  DisplayClient(const std::string& program, const std::vector<std::string>& args) {
    kwplat::SpawnRequest r;
    r.program = program;
    r.args = args;
    r.stdoutFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    r.stderrFd = r.stdoutFd;
    if (kwplat::spawnProcess(r, &pid_) != 0) pid_ = -1;
    ::close(r.stdoutFd);
  }
  ~DisplayClient() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  DisplayClient(const DisplayClient&) = delete;
  DisplayClient& operator=(const DisplayClient&) = delete;

 protected:
  // Polls `done` while the program was started, a minute at most.
  bool waitUntil(const std::function<bool()>& done) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

 private:
  pid_t pid_ = -1;
};

class TrayHost : public DisplayClient {
 public:
  TrayHost()
      : DisplayClient("/usr/bin/trayer", {"--edge", "bottom", "--align", "right", "--widthtype", "request", "--height",
                                          "28", "--SetDockType", "false", "--transparent", "false", "--tint",
                                          "0x202024"}) {}

  // The panel is on the display (a minute at most).
  bool waitReady() const {
    return waitUntil([this] { return !panelWindow().empty(); });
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
};

// A window manager on the test's display (openbox), as a desktop has one: it
// gives the focus to the window a program activates. Ended with the object.
class WindowManager : public DisplayClient {
 public:
  WindowManager() : DisplayClient("/usr/bin/openbox", {"--sm-disable"}) {}

  // It manages the display (a minute at most).
  bool waitReady() const {
    return waitUntil([] {
      return commandOutput("/usr/bin/xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") !=
             std::string::npos;
    });
  }
};

// A window of another program on the display (xmessage) with its top-left
// corner at (x, y): where a person clicks outside the program. Ended with
// the object.
class OtherProgramWindow : public DisplayClient {
 public:
  OtherProgramWindow(int x, int y)
      : DisplayClient("/usr/bin/xmessage",
                      {"-name", kInstance, "-geometry", "+" + std::to_string(x) + "+" + std::to_string(y),
                       "Another program's window.\nA click in here leaves the headset program.\n\n\n"}) {}

  // Its window's id once it is shown (a minute at most); empty when it never is.
  std::string waitShown() const {
    std::string shown;
    (void)waitUntil([&] {
      const std::vector<std::string> ids = shownWindowIds(std::string("^") + kInstance + "$");
      if (!ids.empty() && windowGeometry(ids.front()).width > 0) shown = ids.front();
      return !shown.empty();
    });
    return shown;
  }

 private:
  static constexpr const char* kInstance = "otherprogram";
};

}  // namespace sorellatest
