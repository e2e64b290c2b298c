// The Sorella program itself, on a display, against the real service on the
// device simulator: its tray icon in a real tray host, used with the mouse;
// a person's clicks and keys (through xdotool) create,
// rename, select and remove profiles, copy, edit and save an equalizer
// preset and a lighting preset; the program is quit right after a click,
// through its quit key, and (with the service) started again, and goes on from
// what the service stored. Every step is checked in the service's store
// through a client of its own. The channel demonstration plays on a private
// sound server, and the program quit after it ends cleanly.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/tests/headset_lighting.h"
#include "app/tests/pulse_headset.h"
#include "app/tests/sorella_process.h"
#include "app/tests/store_reader.h"
#include "app/tests/tray_host.h"
#include "modules/sftplib/tests/sftp_test_server.h"
#include "platform/audio/tests/pulse_daemon.h"
#include "platform/process.h"
#include "server/testing/maroven_process.h"
#include "tools/devsim/testing/devsim_process.h"

namespace {

using namespace std::chrono_literals;
using sorellatest::StoreSnapshot;

// Runs xdotool with `args`; its standard output.
std::string xdotool(const std::vector<std::string>& args, const std::string& scratch) {
  kwplat::SpawnRequest r;
  r.program = "/usr/bin/xdotool";
  r.args = args;
  const std::string outPath = scratch + "/xdotool.txt";
  r.stdoutFd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  pid_t pid = 0;
  const uint32_t rc = kwplat::spawnProcess(r, &pid);
  ::close(r.stdoutFd);
  if (rc != 0) return {};
  int code = -1;
  (void)kwplat::waitProcess(pid, code);
  std::ifstream in(outPath);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whether `done` came to hold within `limit`, asked every 100 ms.
bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit = 60s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

class ProgramOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs on a display (xvfb-run)";
    ASSERT_TRUE(sorellatest::displayKeepsState())
        << "the display resets when its last client leaves (start Xvfb with -noreset): the program, starting "
           "while xdotool looks for its window, would be dropped by a reset";
    ASSERT_FALSE(service_.root().empty());
    ASSERT_TRUE(devsim_.start()) << "the simulator did not come up";
    ASSERT_EQ(devsim_.cli({"plug", "headset-1f48", "1-1", "hs1"}), 0);
    if (serviceAtStart_) {
      ASSERT_EQ(service_.start(MAROVEN_PROGRAM, {"KW_DEVSIM_DIR=" + devsim_.folder()}), "");
    }
  }
  void TearDown() override {
    if (sorella_ > 0) sorellatest::killAndReap(sorella_);
    (void)service_.quit();
    devsim_.stop();
  }

  // Starts the program on the display with `args`, its environment's
  // variables replaced by those of `extraEnv`.
  void launch(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {}) {
    std::vector<std::string> env = {
        "QT_QPA_PLATFORM=xcb", std::string("DISPLAY=") + std::getenv("DISPLAY"),
        std::string("XAUTHORITY=") + (std::getenv("XAUTHORITY") ? std::getenv("XAUTHORITY") : ""), "QT_QUICK_BACKEND=",
        "LIBGL_ALWAYS_SOFTWARE=1", service_.ipcEnv(), "KW_SERVICE_UID=" + std::to_string(::geteuid()),
        "KW_REGISTRY_ROOT=" + service_.registryDir(), "KW_DEVSIM_DIR=" + devsim_.folder()};
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    sorella_ = sorellatest::startSorella(folders_, args, env);
  }
  // Starts the program on the display and waits for its full window.
  void startProgram(const std::vector<std::string>& extraEnv = {}) {
    launch({"-FOREGROUND"}, extraEnv);
    ASSERT_GT(sorella_, 0);
    window_.clear();
    const auto until = std::chrono::steady_clock::now() + 120s;
    while (window_.empty() && std::chrono::steady_clock::now() < until) {
      std::istringstream ids(xdotool({"search", "--onlyvisible", "--name", "KAV Velmorine"}, folders_.root()));
      for (std::string id; ids >> id;)
        if (xdotool({"getwindowgeometry", id}, folders_.root()).find("Geometry: 1176x700") != std::string::npos)
          window_ = id;
      if (!window_.empty()) break;
      if (sorellatest::hasEnded(sorella_)) break;  // it shows nothing any more
      std::this_thread::sleep_for(200ms);
    }
    ASSERT_FALSE(window_.empty()) << "no full window on the display\n" << startReport();
    ASSERT_TRUE(folders_.waitForLog("fullWindow.width", ++starts_, 120s)) << startReport();
  }
  // What a start that did not come up left: the program's state, the ends of
  // its log and of its console output, and the windows on the display.
  std::string startReport() {
    // The console holds what came before the log file and a sanitizer's
    // report, in lines of its own length.
    std::ifstream in(folders_.root() + "/console.txt");
    const std::string console((std::istreambuf_iterator<char>(in)), {});
    return "the program " + sorellatest::processReport(sorella_) + "\n-- its log ends:\n" +
           sorellatest::lastLines(folders_.log(), 30) + "-- its console ends:\n" +
           console.substr(console.size() - std::min<size_t>(console.size(), 4000)) +
           "\n-- windows on the display " + std::getenv("DISPLAY") + ":\n" + sorellatest::displayWindows();
  }

  // The pointer to (x, y) of the full window, and a click of `button` there
  // `times` times (1 = left, 4 = wheel up, 5 = wheel down).
  void click(int x, int y, int button = 1, int times = 1) {
    (void)xdotool({"mousemove", "--window", window_, std::to_string(x), std::to_string(y)}, folders_.root());
    std::this_thread::sleep_for(150ms);
    for (int i = 0; i < times; ++i) {
      (void)xdotool({"click", std::to_string(button)}, folders_.root());
      std::this_thread::sleep_for(150ms);
    }
  }
  // A click of `button` at (x, y), then the program's quit keys at once. The
  // pointer and the keys go through the display's one input queue (not as
  // sent events), so the program sees the click first and the quit right
  // behind it, with no time to settle in between.
  void clickThenQuit(int x, int y, int button) {
    (void)xdotool({"mousemove", "--window", window_, std::to_string(x), std::to_string(y)}, folders_.root());
    std::this_thread::sleep_for(150ms);
    (void)xdotool({"click", std::to_string(button), "key", "ctrl+q"}, folders_.root());
  }
  // A click of `button` at (x, y), then the stop signal `sig` to the program
  // as soon as the display has the click: as when the session ends under a
  // person's hand.
  void clickThenSignal(int x, int y, int button, int sig) {
    (void)xdotool({"mousemove", "--window", window_, std::to_string(x), std::to_string(y)}, folders_.root());
    std::this_thread::sleep_for(150ms);
    (void)xdotool({"click", std::to_string(button)}, folders_.root());
    ASSERT_EQ(::kill(sorella_, sig), 0);
  }
  // The shell's quit key is behind its shortcut chord.
  void enableShortcuts() {
    (void)xdotool({"mousemove", "--window", window_, "600", "20"}, folders_.root());
    (void)xdotool({"key", "ctrl+alt+shift+k"}, folders_.root());
    std::this_thread::sleep_for(300ms);
  }
  // The program ended by itself, cleanly, within a minute.
  ::testing::AssertionResult quitByItself() {
    const std::optional<int> code = sorellatest::waitExit(sorella_, 60s);
    if (!code) return ::testing::AssertionFailure() << "the program did not quit";
    sorella_ = -1;
    if (*code != 0) return ::testing::AssertionFailure() << "the program ended with " << *code;
    return ::testing::AssertionSuccess();
  }
  void hover(int x, int y) {
    (void)xdotool({"mousemove", "--window", window_, std::to_string(x), std::to_string(y)}, folders_.root());
    std::this_thread::sleep_for(300ms);
  }
  // Replaces the text of the focused name field with `text` and confirms it.
  void typeName(const std::string& text) {
    std::this_thread::sleep_for(300ms);
    (void)xdotool({"key", "--window", window_, "ctrl+a"}, folders_.root());
    (void)xdotool({"type", "--window", window_, "--delay", "40", text}, folders_.root());
    std::this_thread::sleep_for(200ms);
    (void)xdotool({"key", "--window", window_, "Return"}, folders_.root());
  }
  // Taken before the test goes on: the next step may change the screen (a
  // click closes the tray pop-up).
  void screenshot(const std::string& name) {
    const char* dir = std::getenv("KW_SCREENSHOT_DIR");
    if (!dir) return;
    kwplat::SpawnRequest r;
    r.program = "/usr/bin/import";
    r.args = {"-window", window_, std::string(dir) + "/" + name + ".png"};
    pid_t pid = 0;
    if (kwplat::spawnProcess(r, &pid) != 0) return;
    int code = -1;
    (void)kwplat::waitProcess(pid, code);
  }

  // Reads the store until `done` holds for it (a minute at most); the last
  // snapshot read.
  bool waitStore(const std::function<bool(const StoreSnapshot&)>& done, StoreSnapshot* last = nullptr) {
    sorellatest::StoreReader reader;
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < until) {
      if (const auto s = reader.read()) {
        if (last) *last = *s;
        if (done(*s)) return true;
      }
      std::this_thread::sleep_for(200ms);
    }
    return false;
  }

  kwsvc::testing::MarovenProcess service_{"sorella-prog"};
  kwsim::testing::DevsimProcess devsim_{KW_DEVSIM_PATH, service_.root()};
  sorellatest::SorellaFolders folders_;
  pid_t sorella_ = -1;
  size_t starts_ = 0;
  std::string window_;
  // Whether SetUp starts the service (a test of a start without it does not).
  bool serviceAtStart_ = true;
};

// Where the controls of the full window are (its own coordinates): the profile
// selector in the status area, its pop-up rows, and the equalizer page, which
// the program opens first.
constexpr int kProfileDuplicate[] = {615, 91}, kProfileEdit[] = {675, 91}, kProfileText[] = {803, 91};
constexpr int kProfileRowX = 700, kProfileRow0Y = 126, kRowHeight = 24, kRowTrashX = 1108;
constexpr int kPresetDuplicate[] = {247, 298}, kPresetSave[] = {277, 298};
constexpr int kBandX[] = {302, 341, 380, 419, 458, 497, 536, 574, 613, 652}, kBandY = 474;

int rowOf(const StoreSnapshot& s, std::u16string_view name) {
  // The list shows the first five profiles in name order.
  std::vector<std::u16string> names;
  for (const auto& p : s.profiles) names.emplace_back(KW::fieldText(p.Name));
  std::sort(names.begin(), names.end());
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return int(i);
  return -1;
}

TEST_F(ProgramOnDisplay, ProfilesAndAPresetMadeInTheProgramAreWhatItFindsAfterARestart) {
  ASSERT_NO_FATAL_FAILURE(startProgram());
  StoreSnapshot store;
  ASSERT_TRUE(waitStore([](const StoreSnapshot& s) { return !s.profiles.empty() && !s.presets.empty(); }, &store));
  const size_t start = store.profiles.size();
  const std::u16string firstName = store.currentProfileName();
  // The program has taken a step's answers once its log shows the profile
  // list, or the current preset, it got for it: a list arriving during the
  // next edit would end that edit.
  const std::string profileList = "onUserProfilesReceived", currentPreset = "onCurrentEqualizerPreset, name:  ";
  ASSERT_TRUE(folders_.waitForLog(currentPreset, 1, 120s));
  size_t lists = folders_.countInLog(profileList), presets = 0;
  auto settled = [&](const std::string& line, size_t& seen) {
    const bool more = folders_.waitForLog(line, seen + 1, 60s);
    std::this_thread::sleep_for(500ms);  // its follow-up requests go out and are answered
    seen = folders_.countInLog(line);
    return more;
  };

  // Copy the current profile under a typed lower-case name: the copy is the
  // current profile, in capitals.
  click(kProfileDuplicate[0], kProfileDuplicate[1]);
  typeName("stage");
  ASSERT_TRUE(waitStore([&](const StoreSnapshot& s) {
    return s.profiles.size() == start + 1 && s.currentProfileName() == u"STAGE";
  }, &store)) << "the copy is not in the store";
  ASSERT_TRUE(settled(profileList, lists));
  // Rename it.
  click(kProfileEdit[0], kProfileEdit[1]);
  typeName("LIVE");
  ASSERT_TRUE(waitStore([&](const StoreSnapshot& s) {
    return s.currentProfileName() == u"LIVE" && !s.profile(u"STAGE");
  }, &store)) << "the rename is not in the store";
  ASSERT_TRUE(settled(profileList, lists));
  const std::u16string live = store.currentProfile;
  // A second copy, then pick LIVE from the list.
  click(kProfileDuplicate[0], kProfileDuplicate[1]);
  typeName("TEMP");
  ASSERT_TRUE(waitStore([&](const StoreSnapshot& s) { return s.currentProfileName() == u"TEMP"; }, &store));
  ASSERT_TRUE(settled(profileList, lists));
  // The pop-up list opens in 200 ms; a click that came while a slow machine
  // was still opening it is made again (Escape closes whatever is open).
  auto inTheList = [&](const std::function<void()>& act, const std::function<bool(const StoreSnapshot&)>& done) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      click(kProfileText[0], kProfileText[1]);
      std::this_thread::sleep_for(1s);
      act();
      sorellatest::StoreReader reader;
      for (int i = 0; i < 120; ++i) {
        if (const auto now = reader.read(); now && done(*now)) {
          store = *now;
          return true;
        }
        std::this_thread::sleep_for(250ms);
      }
      (void)xdotool({"key", "--window", window_, "Escape"}, folders_.root());
    }
    return false;
  };
  presets = folders_.countInLog(currentPreset);
  const int liveY = kProfileRow0Y + kRowHeight * rowOf(store, u"LIVE");
  ASSERT_TRUE(inTheList([&] { click(kProfileRowX, liveY); },
                        [&](const StoreSnapshot& s) { return s.currentProfile == live; }))
      << "picking LIVE did not select it";
  ASSERT_TRUE(settled(currentPreset, presets));
  // Remove TEMP: its row's trash button, then the confirmation.
  const int tempY = kProfileRow0Y + kRowHeight * rowOf(store, u"TEMP");
  ASSERT_TRUE(inTheList(
      [&] {
        hover(kProfileRowX, tempY);  // highlights the row
        click(kRowTrashX, tempY);
        screenshot("program-delete-confirmation");
        click(kRowTrashX - 60, tempY);  // "YES, DELETE", 80 wide, at the row's right end
      },
      [&](const StoreSnapshot& s) { return !s.profile(u"TEMP") && s.currentProfile == live; }))
      << "TEMP was not removed";
  EXPECT_EQ(store.profiles.size(), start + 1);
  ASSERT_TRUE(store.profile(firstName)) << "the first profile must stay";
  (void)xdotool({"key", "--window", window_, "Escape"}, folders_.root());

  // Copy the current (factory) preset, move two bands with the mouse wheel,
  // save.
  click(kPresetDuplicate[0], kPresetDuplicate[1]);
  typeName("club");
  ASSERT_TRUE(waitStore([&](const StoreSnapshot& s) { return s.currentProfile == live && s.userPreset(u"CLUB"); }, &store))
      << "the preset copy is not in the store";
  ASSERT_TRUE(folders_.waitForLog(currentPreset + "CLUB", 1, 60s)) << "the program does not show the copy";
  std::this_thread::sleep_for(500ms);
  const std::vector<int> before = StoreSnapshot::bands(*store.userPreset(u"CLUB"));
  std::vector<int> edited = before;
  edited[0] += 4;
  edited[7] -= 2;
  click(kBandX[0], kBandY, 4, 4);
  click(kBandX[7], kBandY, 5, 2);
  ASSERT_TRUE(waitStore([&](const StoreSnapshot& s) {
    const KW::EqualizerPreset* p = s.userPreset(u"CLUB");
    return p && StoreSnapshot::bands(*p) == edited && s.hasBackupOf(*p);
  }, &store)) << "the band edits are not in the store";
  // Save and quit at once: what the save sent is with the service although
  // the program is gone right after the click.
  screenshot("program-before-quit");
  enableShortcuts();
  clickThenQuit(kPresetSave[0], kPresetSave[1], 1);
  ASSERT_TRUE(quitByItself());
  ASSERT_TRUE(waitStore([&](const StoreSnapshot& s) {
    const KW::EqualizerPreset* p = s.userPreset(u"CLUB");
    return p && StoreSnapshot::bands(*p) == edited && !s.hasBackupOf(*p);
  }, &store)) << "the save made right before quitting is not in the store";

  // Start again: the program shows LIVE and CLUB as stored, and its next band
  // step, made right before quitting once more, goes on from the stored
  // value, into LIVE's CLUB.
  const size_t clubShown = folders_.countInLog(currentPreset + "CLUB");
  ASSERT_NO_FATAL_FAILURE(startProgram());
  ASSERT_TRUE(folders_.waitForLog(currentPreset + "CLUB", clubShown + 1, 120s))
      << "the restarted program does not show CLUB";
  std::this_thread::sleep_for(500ms);
  screenshot("program-after-restart");
  if (std::getenv("KW_SCREENSHOT_DIR")) {
    std::this_thread::sleep_for(10s);  // a later picture, once the scene has drawn
    screenshot("program-after-restart-later");
  }
  enableShortcuts();
  clickThenQuit(kBandX[0], kBandY, 4);
  ASSERT_TRUE(quitByItself());
  std::vector<int> next = edited;
  next[0] += 1;
  EXPECT_TRUE(waitStore([&](const StoreSnapshot& s) {
    const KW::EqualizerPreset* p = s.userPreset(u"CLUB");
    return s.currentProfile == live && p && StoreSnapshot::bands(*p) == next && s.hasBackupOf(*p);
  }, &store)) << "the band step made right before quitting is not in the store";
  EXPECT_EQ(store.profiles.size(), start + 1);
  EXPECT_FALSE(store.profile(u"TEMP"));
}

// The full window's spatial sound section, its 3D mode and that mode's
// CHANNEL ID button, in the window's coordinates.
constexpr int kSpatialSoundSection[] = {128, 359};
constexpr int kSpatialSound3d[] = {312, 269};
constexpr int kChannelIdButton[] = {864, 269};

// The channel demonstration as a person starts it, on a sound server (a
// private one): each speaker's test sound is a stream of the server while it
// plays and gives it back after, and the program quit afterwards ends cleanly,
// its leak check included (a sound effect dropped while the server still
// answered its stop used to stay behind for good).
TEST_F(ProgramOnDisplay, TheChannelDemonstrationPlaysOnTheSoundServerAndTheProgramEndsClean) {
  kwtest::PulseDaemon pulse;
  std::string why;
  if (!pulse.start({"module-null-sink sink_name=kw_out rate=48000"}, why))
    GTEST_SKIP() << "no private " << kwtest::PulseDaemon::serverName() << " could start here: " << why;
  const auto streams = [&] {
    const std::string list = pulse.run({"pactl", "list", "short", "sink-inputs"});
    return std::count(list.begin(), list.end(), '\n');
  };
  ASSERT_NO_FATAL_FAILURE(startProgram({"PULSE_SERVER=" + pulse.server()}));
  // The service has answered once the shown preset is logged.
  ASSERT_TRUE(folders_.waitForLog("onCurrentEqualizerPreset, name:  ", 1, 120s)) << "the program shows no preset";
  std::this_thread::sleep_for(500ms);
  click(kSpatialSoundSection[0], kSpatialSoundSection[1]);
  std::this_thread::sleep_for(500ms);
  click(kSpatialSound3d[0], kSpatialSound3d[1]);
  std::this_thread::sleep_for(1s);
  screenshot("program-spatial-sound");
  const auto before = streams();
  click(kChannelIdButton[0], kChannelIdButton[1]);
  screenshot("program-channel-demonstration");
  EXPECT_TRUE(waitFor([&] { return streams() > before; }, 60s)) << "no test sound plays";
  EXPECT_TRUE(waitFor([&] { return streams() == before; }, 120s))
      << streams() - before << " streams kept after the demonstration";
  enableShortcuts();
  (void)xdotool({"key", "ctrl+q"}, folders_.root());
  EXPECT_TRUE(quitByItself()) << startReport();
}

// The session ends (SIGTERM), or the terminal the program was started from
// goes (SIGHUP), right after a band step: the program takes the step, then
// quits through its own quit path, cleanly, and the step is in the store. The
// next start goes on from it.
TEST_F(ProgramOnDisplay, AStopSignalRightAfterABandStepQuitsThroughTheQuitPath) {
  const std::string currentPreset = "onCurrentEqualizerPreset, name:  ";
  // The shown preset's first band over that of its reference copy: what the
  // steps made so far added up to.
  auto stepsInStore = [](const StoreSnapshot& s) -> std::optional<int> {
    for (const auto& p : s.presets) {
      const std::u16string backup = std::u16string(KW::fieldText(p.id)) + u"~";
      for (const auto& b : s.presets) {
        if (KW::fieldText(b.id) != backup) continue;
        std::vector<int> edited = StoreSnapshot::bands(p), reference = StoreSnapshot::bands(b);
        const int steps = edited[0] - reference[0];
        edited[0] = reference[0];
        if (edited == reference) return steps;
      }
    }
    return std::nullopt;
  };
  int steps = 0;
  size_t requested = 0;
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE("signal " + std::to_string(sig));
    // Counted before the start: the last run may have logged its preset again
    // after the step.
    const size_t shown = folders_.countInLog(currentPreset);
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_TRUE(folders_.waitForLog(currentPreset, shown + 1, 120s)) << "the program shows no preset";
    std::this_thread::sleep_for(500ms);
    ASSERT_NO_FATAL_FAILURE(clickThenSignal(kBandX[0], kBandY, 4, sig));
    ASSERT_TRUE(quitByItself());
    const std::string quitLine = "Quit requested by signal ";
    EXPECT_TRUE(folders_.waitForLog(quitLine, ++requested, 10s)) << "the quit did not come from the signal";
    EXPECT_EQ(std::atoi(folders_.lastInLog(quitLine).c_str()), sig);
    requested = folders_.countInLog(quitLine);
    ++steps;
    StoreSnapshot store;
    EXPECT_TRUE(waitStore([&](const StoreSnapshot& s) { return stepsInStore(s) == steps; }, &store))
        << "the band step made right before the signal is not in the store (steps there: "
        << stepsInStore(store).value_or(-1) << ", made: " << steps << ")";
  }
}

}  // namespace

namespace {

// The lighting page of the full window (the Evrin's), in its own coordinates:
// the section button, the preset selector's buttons, advanced mode, and the
// ring's keyframe bar (320 px, so a tenth is 32 px).
constexpr int kLightingSection[] = {127, 313};
constexpr int kLightingDuplicate[] = {287, 298}, kLightingSave[] = {317, 298};
constexpr int kAdvancedMode[] = {575, 351};
// The "Edit?" marker over the middle of the ring's turquoise 8 tenths, and the
// keyframe editor that opens for it: its effect list and back arrow.
constexpr int kEditTurquoise[] = {584, 488}, kEffectGlitch[] = {576, 406}, kEditorBack[] = {734, 340};
constexpr int kRingLeft = 392, kRingY = 507, kTenth = 32;

// The ring's keyframes of a stored preset as (length, effect, colour) text.
std::vector<std::string> ringOf(const KW::LightingPreset& preset) {
  std::vector<std::string> out;
  for (const auto& g : preset.groups) {
    if (g.group != 1) continue;
    for (const auto& k : g.keyframes) {
      char text[32];
      std::snprintf(text, sizeof text, "%d %d %02x%02x%02x", k.length, k.effect, k.red, k.green, k.blue);
      out.emplace_back(text);
    }
  }
  return out;
}

}  // namespace

// A lighting preset made in the program with the mouse: a copy of the Evrin's
// factory preset, a ring keyframe's effect picked in the keyframe editor, the
// keyframe split by a click and a border dragged, each shown on the simulated
// headset as one upload of the ring, then saved. The
// program and the service are quit and started again: the service still holds
// the preset as the current one, the headset is sent it again, and the
// program's next split goes on from it.
TEST_F(ProgramOnDisplay, ALightingPresetMadeWithTheMouseIsWhatTheHeadsetGetsAfterARestart) {
  ASSERT_NO_FATAL_FAILURE(startProgram());
  const std::u16string evrin = u"VelmoraEvrin";
  auto lighting = [&](const std::function<bool(const StoreSnapshot&)>& done, StoreSnapshot* last = nullptr) {
    sorellatest::StoreReader reader;
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < until) {
      if (const auto s = reader.readLighting(evrin)) {
        if (last) *last = *s;
        if (done(*s)) return true;
      }
      std::this_thread::sleep_for(200ms);
    }
    return false;
  };
  // Waits until the headset has been quiet for a while; its reports then.
  auto settled = [&] {
    std::vector<std::string> now;
    auto quietSince = std::chrono::steady_clock::now();
    const auto until = quietSince + 60s;
    while (std::chrono::steady_clock::now() < until) {
      auto next = sorellatest::headsetLighting(devsim_, "hs1");
      if (next != now) quietSince = std::chrono::steady_clock::now();
      now = std::move(next);
      if (!now.empty() && std::chrono::steady_clock::now() - quietSince > 1500ms) break;
      std::this_thread::sleep_for(100ms);
    }
    return now;
  };
  // What the headset got after `from` reports, once it has been quiet.
  auto sentSince = [&](size_t from, size_t atLeast) {
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (sorellatest::headsetLighting(devsim_, "hs1").size() < from + atLeast &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(100ms);
    const auto all = settled();
    return std::vector<std::string>(all.begin() + long(std::min(from, all.size())), all.end());
  };

  // The factory preset the program shows first: SOUND IS KORVALE, whose ring
  // is a pink tenth pair and a turquoise rest (2 and 8 tenths, spinning).
  StoreSnapshot store;
  ASSERT_TRUE(lighting([](const StoreSnapshot& s) { return !s.currentLighting.empty(); }, &store));
  click(kLightingSection[0], kLightingSection[1]);
  std::vector<std::string> log = settled();
  click(kLightingDuplicate[0], kLightingDuplicate[1]);
  typeName("glow");
  ASSERT_TRUE(lighting(
      [](const StoreSnapshot& s) {
        const KW::LightingPreset* p = s.userLighting(u"GLOW");
        return p && s.currentLighting == KW::fieldText(p->id);
      },
      &store))
      << "the copy is not the current lighting preset in the store";
  ASSERT_EQ(ringOf(*store.userLighting(u"GLOW")), (std::vector<std::string>{"2 4 ff0099", "8 4 00ffe6"}));
  click(kAdvancedMode[0], kAdvancedMode[1]);
  log = settled();

  // The turquoise keyframe's editor: Glitch in its effect list. The marker
  // shows once the pointer has entered the segment, which a loaded machine
  // may take a while to see; a try whose click came too early is made again
  // (a click outside an editor that did open closes it).
  std::vector<std::string> sent;
  for (int attempt = 0; attempt < 3 && sent.empty(); ++attempt) {
    hover(kEditTurquoise[0], kRingY);
    std::this_thread::sleep_for(1s);
    click(kEditTurquoise[0], kEditTurquoise[1]);
    std::this_thread::sleep_for(1s);  // the editor opens
    if (attempt == 0) screenshot("program-lighting-editor");
    click(kEffectGlitch[0], kEffectGlitch[1]);
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (sorellatest::headsetLighting(devsim_, "hs1").size() == log.size() &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(100ms);
    sent = sentSince(log.size(), 0);
  }
  EXPECT_EQ(sent,
            (std::vector<std::string>{"4c016402", "4d0100ff00990400", "4d010100ffe60302", "4b01", "4b01"}))
      << "the effect goes to the headset as one upload of the ring";
  ASSERT_TRUE(lighting(
      [](const StoreSnapshot& s) {
        const KW::LightingPreset* p = s.userLighting(u"GLOW");
        return p && ringOf(*p) == std::vector<std::string>{"2 4 ff0099", "8 3 00ffe6"} && s.hasBackupOf(*p);
      },
      &store))
      << "the effect is not in the store";
  click(kEditorBack[0], kEditorBack[1]);
  log = settled();

  // A click three tenths into the turquoise segment splits it there.
  click(kRingLeft + 2 * kTenth + 3 * kTenth + 2, kRingY);
  EXPECT_EQ(sentSince(log.size(), 6),
            (std::vector<std::string>{"4c016403", "4d0100ff00990400", "4d010100ffe60302", "4d010200ffe60305",
                                      "4b01", "4b01"}))
      << "the split goes to the headset as one upload of the ring";
  ASSERT_TRUE(lighting(
      [](const StoreSnapshot& s) {
        const KW::LightingPreset* p = s.userLighting(u"GLOW");
        return p && ringOf(*p) == std::vector<std::string>{"2 4 ff0099", "3 3 00ffe6", "5 3 00ffe6"} &&
               s.hasBackupOf(*p);
      },
      &store))
      << "the split is not in the store";
  log = settled();

  // The border between the two turquoise segments dragged one tenth right in
  // several pointer steps: one upload, on release.
  const int border = kRingLeft + 5 * kTenth;
  (void)xdotool({"mousemove", "--window", window_, std::to_string(border), std::to_string(kRingY)},
                folders_.root());
  std::this_thread::sleep_for(300ms);
  (void)xdotool({"mousedown", "1"}, folders_.root());
  for (int x = border + 8; x <= border + kTenth + 1; x += 8) {
    std::this_thread::sleep_for(100ms);
    (void)xdotool({"mousemove", "--window", window_, std::to_string(x), std::to_string(kRingY)},
                  folders_.root());
  }
  std::this_thread::sleep_for(300ms);
  (void)xdotool({"mouseup", "1"}, folders_.root());
  EXPECT_EQ(sentSince(log.size(), 6),
            (std::vector<std::string>{"4c016403", "4d0100ff00990400", "4d010100ffe60302", "4d010200ffe60306",
                                      "4b01", "4b01"}))
      << "the drag goes to the headset once, when released";
  const std::vector<std::string> dragged{"2 4 ff0099", "4 3 00ffe6", "4 3 00ffe6"};
  ASSERT_TRUE(lighting(
      [&](const StoreSnapshot& s) {
        const KW::LightingPreset* p = s.userLighting(u"GLOW");
        return p && ringOf(*p) == dragged && s.hasBackupOf(*p);
      },
      &store))
      << "the drag is not in the store";

  click(kLightingSave[0], kLightingSave[1]);
  ASSERT_TRUE(lighting(
      [&](const StoreSnapshot& s) {
        const KW::LightingPreset* p = s.userLighting(u"GLOW");
        return p && ringOf(*p) == dragged && !s.hasBackupOf(*p);
      },
      &store))
      << "the save is not in the store";
  screenshot("program-lighting-before-quit");

  // Quit the program and the service; start both again.
  log = settled();
  sorellatest::killAndReap(sorella_, SIGTERM);
  sorella_ = -1;
  ASSERT_EQ(service_.quit(), 0);
  ASSERT_EQ(service_.start(MAROVEN_PROGRAM, {"KW_DEVSIM_DIR=" + devsim_.folder()}), "");
  ASSERT_NO_FATAL_FAILURE(startProgram());
  ASSERT_TRUE(lighting(
      [&](const StoreSnapshot& s) {
        const KW::LightingPreset* p = s.userLighting(u"GLOW");
        return p && s.currentLighting == KW::fieldText(p->id) && ringOf(*p) == dragged && !s.hasBackupOf(*p);
      },
      &store))
      << "the service does not hold the saved preset as the current one";
  // The headset is sent the stored ring again.
  const std::vector<std::string> storedRing{"4c016403", "4d0100ff00990400", "4d010100ffe60302",
                                            "4d010200ffe60306"};
  EXPECT_EQ(sorellatest::lastLightingGroup(sentSince(log.size(), 4), 1), storedRing)
      << "the restarted program did not send the stored ring";

  // The program shows the stored preset: its next split goes on from it.
  click(kLightingSection[0], kLightingSection[1]);
  click(kAdvancedMode[0], kAdvancedMode[1]);
  log = settled();
  click(kRingLeft + 6 * kTenth + 2 * kTenth + 2, kRingY);
  EXPECT_EQ(sentSince(log.size(), 7),
            (std::vector<std::string>{"4c016404", "4d0100ff00990400", "4d010100ffe60302", "4d010200ffe60306",
                                      "4d010300ffe60308", "4b01", "4b01"}))
      << "the restarted program's split does not go on from the stored preset";
  screenshot("program-lighting-after-restart");
  EXPECT_TRUE(lighting(
      [](const StoreSnapshot& s) {
        const KW::LightingPreset* p = s.userLighting(u"GLOW");
        return p && ringOf(*p).size() == 4 && s.hasBackupOf(*p);
      },
      &store))
      << "the edit after the restart is not in the store";
}

namespace {

using sorellatest::ScreenRect;

std::string str(const ScreenRect& r) {
  return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
         std::to_string(r.y);
}

// The program's windows that are on the screen (its tray icon among them).
std::vector<ScreenRect> shownWindows() {
  std::vector<ScreenRect> out;
  for (const std::string& id : sorellatest::shownWindowIds("^Sorella$")) {
    const ScreenRect r = sorellatest::windowGeometry(id);
    if (r.width > 0) out.push_back(r);
  }
  return out;
}

std::string shownList() {
  std::string out;
  for (const ScreenRect& r : shownWindows()) out += " " + str(r);
  return out.empty() ? " none" : out;
}

std::optional<ScreenRect> shownWindowSized(int width, int height) {
  for (const ScreenRect& r : shownWindows())
    if (r.width == width && r.height == height) return r;
  return std::nullopt;
}

// Whether the screen shows a picture in `r` (more than a few colours), as it
// does once a window there has drawn.
bool showsPicture(const ScreenRect& r) {
  const std::string colours =
      sorellatest::commandOutput("/usr/bin/import", {"-window", "root", "-crop", str(r), "-format", "%k", "info:"});
  return std::atoi(colours.c_str()) > 8;
}

constexpr int kFullWidth = 1176, kFullHeight = 700;
constexpr int kTrayWidth = 180, kEvrinTrayHeight = 219;
// The full window's close button (its own coordinates).
constexpr int kCloseButton[] = {kFullWidth - 48 - 10, 39};

}  // namespace

// Started for the tray only, the program puts its icon into the desktop's
// tray; a person's clicks on it: one click opens the tray pop-up in the
// screen corner the icon's place calls for, with the keyboard focus, and a
// click into another program's window closes it again; a double click opens
// the main window and nothing else, the right button (with no main window
// open) the menu whose "Quit" ends the program cleanly.
TEST_F(ProgramOnDisplay, TrayIconClicksOpenThePopUpTheWindowAndTheQuitMenu) {
  sorellatest::WindowManager manager;
  ASSERT_TRUE(manager.waitReady()) << "the window manager did not come up";
  sorellatest::TrayHost tray;
  ASSERT_TRUE(tray.waitReady()) << "the tray host did not come up";
  window_ = "root";  // the screenshots show the whole screen
  int screenWidth = 0, screenHeight = 0;
  std::istringstream(sorellatest::commandOutput("/usr/bin/xdotool", {"getdisplaygeometry"})) >> screenWidth >>
      screenHeight;
  ASSERT_GT(screenWidth, 0);

  // The person works in another program, in the middle of the screen, away
  // from every corner the pop-up may open in.
  sorellatest::OtherProgramWindow otherProgram(screenWidth / 2 - 150, screenHeight / 2 - 60);
  const std::string otherId = otherProgram.waitShown();
  ASSERT_FALSE(otherId.empty()) << "the other program's window did not come up";
  const ScreenRect other = sorellatest::windowGeometry(otherId);
  (void)xdotool({"windowactivate", otherId}, folders_.root());
  ASSERT_TRUE(waitFor([&] { return sorellatest::focusedWindow() == other; }))
      << "the other program's window " << str(other) << " has not got the focus";

  launch({"-TRAY"});
  ASSERT_GT(sorella_, 0);
  // The icon on the screen, once the panel has grown around it (two reads
  // alike: the panel lays its icons out after taking one).
  std::optional<ScreenRect> icon, last;
  const auto onScreen = [&](const ScreenRect& r) {
    return r.x >= 0 && r.y >= 0 && r.x + r.width <= screenWidth && r.y + r.height <= screenHeight;
  };
  ASSERT_TRUE(waitFor(
      [&] {
        last = std::exchange(icon, tray.iconOf("Sorella"));
        return icon && last && *icon == *last && onScreen(*icon);
      },
      120s))
      << "no tray icon of the program on the screen: " << (icon ? str(*icon) : "none");
  const std::string cx = std::to_string(icon->x + icon->width / 2), cy = std::to_string(icon->y + icon->height / 2);
  EXPECT_FALSE(shownWindowSized(kFullWidth, kFullHeight)) << "a tray start shows no window";

  // One click: the pop-up, 50 px from the corner the icon's place chooses,
  // with the keyboard focus.
  const auto openPopUp = [&] {
    (void)xdotool({"mousemove", cx, cy, "click", "1"}, folders_.root());
    std::optional<ScreenRect> shown;
    EXPECT_TRUE(waitFor([&] { return (shown = shownWindowSized(kTrayWidth, kEvrinTrayHeight)).has_value(); }))
        << "a click on the icon opened no tray pop-up; shown:" << shownList();
    EXPECT_TRUE(shown && waitFor([&] { return sorellatest::focusedWindow() == shown; }))
        << "the pop-up has not got the keyboard focus";
    // A person clicks elsewhere once the pop-up has shown them something.
    EXPECT_TRUE(shown && waitFor([&] { return showsPicture(*shown); })) << "the pop-up shows nothing";
    return shown;
  };
  std::optional<ScreenRect> popUp = openPopUp();
  ASSERT_TRUE(popUp);
  ScreenRect expected{0, 0, kTrayWidth, kEvrinTrayHeight};
  const int iconRight = icon->x + icon->width - 1;
  if (2 * iconRight < screenWidth) {
    expected.x = 50;
    expected.y = screenHeight - kEvrinTrayHeight - 50;
  } else if (screenHeight > 2 * icon->y) {
    expected.x = screenWidth - kTrayWidth - 50;
    expected.y = 50;
  } else {
    expected.x = screenWidth - kTrayWidth - 50;
    expected.y = screenHeight - kEvrinTrayHeight - 50;
  }
  EXPECT_EQ(*popUp, expected) << "pop-up at " << str(*popUp) << ", icon at " << str(*icon);
  EXPECT_FALSE(shownWindowSized(kFullWidth, kFullHeight)) << "a single click opened the main window";
  screenshot("program-tray-pop-up");

  // A click into the other program's window closes the pop-up.
  (void)xdotool({"mousemove", std::to_string(other.x + other.width / 2), std::to_string(other.y + other.height / 4),
                 "click", "1"},
                folders_.root());
  EXPECT_TRUE(waitFor([&] { return !shownWindowSized(kTrayWidth, kEvrinTrayHeight); }))
      << "the pop-up stayed open after a click into another program; shown:" << shownList();
  screenshot("program-tray-pop-up-left");

  // Opened again, for the double click below.
  ASSERT_TRUE(openPopUp());
  const auto singleClick = std::chrono::steady_clock::now();

  // A double click: the main window (the current one, the full window at a
  // first start). Its first press must not pair with the single click before
  // it (the display's double-click time is 400 ms), as a person's would not.
  std::this_thread::sleep_until(singleClick + 1s);
  (void)xdotool({"mousemove", cx, cy, "click", "--repeat", "2", "--delay", "80", "1"}, folders_.root());
  std::optional<ScreenRect> full;
  ASSERT_TRUE(waitFor([&] { return (full = shownWindowSized(kFullWidth, kFullHeight)).has_value(); }))
      << "a double click on the icon opened no main window; shown:" << shownList();
  // The window takes the focus; the pop-up goes.
  EXPECT_TRUE(waitFor([&] { return !shownWindowSized(kTrayWidth, kEvrinTrayHeight); }))
      << "the pop-up stayed beside the main window; shown:" << shownList();

  // Closed with its own button, the window goes to the tray and the menu
  // comes back; its "Quit" ends the program.
  (void)xdotool({"mousemove", std::to_string(full->x + kCloseButton[0]), std::to_string(full->y + kCloseButton[1]),
                 "click", "1"},
                folders_.root());
  ASSERT_TRUE(waitFor([&] { return !shownWindowSized(kFullWidth, kFullHeight); })) << "the window did not close";
  EXPECT_TRUE(tray.iconOf("Sorella")) << "closing the window took the icon away";
  const std::vector<ScreenRect> before = shownWindows();
  (void)xdotool({"mousemove", cx, cy, "click", "3"}, folders_.root());
  std::optional<ScreenRect> menu;
  ASSERT_TRUE(waitFor([&] {
    for (const ScreenRect& r : shownWindows())
      if (std::find(before.begin(), before.end(), r) == before.end()) menu = r;
    return menu.has_value();
  })) << "the right button opened no menu";
  // One entry: the menu is about one line high.
  EXPECT_LT(menu->height, 3 * icon->height) << "menu " << str(*menu);
  screenshot("program-tray-menu");
  (void)xdotool({"mousemove", std::to_string(menu->x + menu->width / 2), std::to_string(menu->y + menu->height / 2),
                 "click", "1"},
                folders_.root());
  EXPECT_TRUE(quitByItself());
}

namespace {

// A tray host on the display, started again when its panel does not show: a
// panel started right after the one before it (the last test's) has been seen
// to stay unmapped.
std::unique_ptr<sorellatest::TrayHost> startTrayHost() {
  for (int attempt = 0; attempt < 4; ++attempt) {
    auto tray = std::make_unique<sorellatest::TrayHost>();
    if (waitFor([] { return !sorellatest::shownWindowIds("^trayer$").empty() ||
                            !sorellatest::commandOutput("/usr/bin/xdotool",
                                                        {"search", "--onlyvisible", "--class", "^trayer$"})
                                 .empty(); },
                20s))
      return tray;
  }
  return nullptr;
}

}  // namespace

// Under a window manager, the system's close of the full window (Alt+F4, as
// a person closes a window) sends it to the tray: the window goes, the
// program keeps running with its icon, and a double click on the icon brings
// the same window back.
TEST_F(ProgramOnDisplay, TrayKeepsTheProgramWhenTheSystemClosesTheWindow) {
  sorellatest::WindowManager manager;
  ASSERT_TRUE(manager.waitReady()) << "the window manager did not come up";
  const auto trayHost = startTrayHost();
  ASSERT_TRUE(trayHost) << "the tray host did not come up";
  sorellatest::TrayHost& tray = *trayHost;
  startProgram();
  std::optional<ScreenRect> icon;
  ASSERT_TRUE(waitFor([&] { return (icon = tray.iconOf("Sorella")).has_value(); }, 120s))
      << "no tray icon of the program";
  (void)xdotool({"windowactivate", window_}, folders_.root());
  ASSERT_TRUE(waitFor([&] { return sorellatest::focusedWindow() == sorellatest::windowGeometry(window_); }))
      << "the full window has not got the focus";

  (void)xdotool({"key", "alt+F4"}, folders_.root());
  EXPECT_TRUE(waitFor([&] { return !shownWindowSized(kFullWidth, kFullHeight); }))
      << "Alt+F4 left the window on the screen; shown:" << shownList();
  // Still there a while later: in the tray, not on its way out.
  std::this_thread::sleep_for(2s);
  EXPECT_FALSE(sorellatest::hasEnded(sorella_)) << "the program quit with a headset attached";
  EXPECT_TRUE(tray.iconOf("Sorella")) << "the tray icon went with the window";

  const std::string cx = std::to_string(icon->x + icon->width / 2), cy = std::to_string(icon->y + icon->height / 2);
  (void)xdotool({"mousemove", cx, cy, "click", "--repeat", "2", "--delay", "80", "1"}, folders_.root());
  EXPECT_TRUE(waitFor([&] { return shownWindowSized(kFullWidth, kFullHeight).has_value(); }))
      << "a double click on the icon did not bring the window back; shown:" << shownList();
}

namespace {

// The window controls of a main window `width` wide (its own coordinates).
constexpr int kControlsY = 39;
int closeButtonX(int width) { return width - 48 - 10; }
int switchButtonX(int width) { return closeButtonX(width) - 45; }
constexpr int kCompactWidth = 440, kCompactHeight = 701;

}  // namespace

// Under a window manager a person drags the full window by its header; the
// place is stored, and every later start shows the window there: a start in
// the foreground, a start at logon in the tray (opened from its icon), and
// after the tray pop-up has been used, a switch to the compact window and
// back keeps the shared corner on the screen.
TEST_F(ProgramOnDisplay, TrayAndRestartsShowTheWindowWhereItWasDragged) {
  sorellatest::WindowManager manager;
  ASSERT_TRUE(manager.waitReady()) << "the window manager did not come up";
  const auto trayHost = startTrayHost();
  ASSERT_TRUE(trayHost) << "the tray host did not come up";
  sorellatest::TrayHost& tray = *trayHost;
  const auto storedLayout = [] {
    sorellatest::StoreReader reader;
    return reader.readWindowLayout();
  };
  const auto storedAt = [&](int x, int y, int type) {
    return waitFor([&] {
      const auto l = storedLayout();
      return l && l->windowX == x && l->windowY == y && l->windowType == type;
    });
  };

  startProgram();
  const ScreenRect start = sorellatest::windowGeometry(window_);
  // Dragged by the header, 200 px left and 150 px down, in steps as a hand moves.
  const int grabX = start.x + 300, grabY = start.y + 20;
  const ScreenRect dragged{start.x - 200, start.y + 150, kFullWidth, kFullHeight};
  (void)xdotool({"mousemove", std::to_string(grabX), std::to_string(grabY)}, folders_.root());
  std::this_thread::sleep_for(150ms);
  (void)xdotool({"mousedown", "1"}, folders_.root());
  for (int step = 1; step <= 10; ++step) {
    (void)xdotool({"mousemove", std::to_string(grabX - 20 * step), std::to_string(grabY + 15 * step)},
                  folders_.root());
    std::this_thread::sleep_for(50ms);
  }
  (void)xdotool({"mouseup", "1"}, folders_.root());
  ASSERT_TRUE(waitFor([&] { return sorellatest::windowGeometry(window_) == dragged; }))
      << "dragged to " << str(sorellatest::windowGeometry(window_)) << ", not " << str(dragged);
  EXPECT_TRUE(storedAt(dragged.x, dragged.y, 0)) << "the drag's end is not in the service";

  // Quit, and a start in the foreground: the window where it was dragged.
  enableShortcuts();
  (void)xdotool({"key", "ctrl+q"}, folders_.root());
  ASSERT_TRUE(quitByItself());
  startProgram();
  EXPECT_EQ(sorellatest::windowGeometry(window_), dragged)
      << "the start did not restore the place: " << str(sorellatest::windowGeometry(window_));
  EXPECT_TRUE(storedAt(dragged.x, dragged.y, 0)) << "the start changed the stored place";

  // Quit, and a start at logon in the tray: opened from its icon, the same.
  enableShortcuts();
  (void)xdotool({"key", "ctrl+q"}, folders_.root());
  ASSERT_TRUE(quitByItself());
  launch({"-TRAY"});
  ASSERT_GT(sorella_, 0);
  std::optional<ScreenRect> icon;
  ASSERT_TRUE(waitFor([&] { return (icon = tray.iconOf("Sorella")).has_value(); }, 120s)) << "no tray icon";
  // The panel lays its icons out after taking one: the place read twice alike.
  std::optional<ScreenRect> last;
  ASSERT_TRUE(waitFor([&] {
    last = std::exchange(icon, tray.iconOf("Sorella"));
    return icon && last && *icon == *last;
  }));
  const std::string cx = std::to_string(icon->x + icon->width / 2), cy = std::to_string(icon->y + icon->height / 2);
  const auto doubleClickIcon = [&] {
    (void)xdotool({"mousemove", cx, cy, "click", "--repeat", "2", "--delay", "80", "1"}, folders_.root());
  };
  doubleClickIcon();
  std::optional<ScreenRect> full;
  ASSERT_TRUE(waitFor([&] { return (full = shownWindowSized(kFullWidth, kFullHeight)).has_value(); }))
      << "the icon opened no window; shown:" << shownList();
  EXPECT_EQ(*full, dragged) << "a tray start did not restore the place: " << str(*full);
  EXPECT_TRUE(storedAt(dragged.x, dragged.y, 0)) << "the tray start changed the stored place";

  // To the compact window (the shared bottom-right corner), closed to the
  // tray, the pop-up used, the compact window opened again and switched back.
  const ScreenRect compact{dragged.x + kFullWidth - kCompactWidth, dragged.y + kFullHeight - kCompactHeight,
                           kCompactWidth, kCompactHeight};
  (void)xdotool({"mousemove", std::to_string(full->x + switchButtonX(kFullWidth)),
                 std::to_string(full->y + kControlsY), "click", "1"},
                folders_.root());
  ASSERT_TRUE(waitFor([&] { return shownWindowSized(kCompactWidth, kCompactHeight) == compact; }))
      << "the compact window is not at " << str(compact) << "; shown:" << shownList();
  EXPECT_TRUE(storedAt(compact.x, compact.y, 1));
  (void)xdotool({"mousemove", std::to_string(compact.x + closeButtonX(kCompactWidth)),
                 std::to_string(compact.y + kControlsY), "click", "1"},
                folders_.root());
  ASSERT_TRUE(waitFor([&] { return !shownWindowSized(kCompactWidth, kCompactHeight); })) << "the window did not close";
  (void)xdotool({"mousemove", cx, cy, "click", "1"}, folders_.root());
  ASSERT_TRUE(waitFor([&] { return shownWindowSized(kTrayWidth, kEvrinTrayHeight).has_value(); }))
      << "a click on the icon opened no pop-up; shown:" << shownList();
  std::this_thread::sleep_for(1s);  // the next press must not pair with this click
  doubleClickIcon();
  ASSERT_TRUE(waitFor([&] { return shownWindowSized(kCompactWidth, kCompactHeight) == compact; }))
      << "the compact window did not come back at " << str(compact) << "; shown:" << shownList();
  (void)xdotool({"mousemove", std::to_string(compact.x + switchButtonX(kCompactWidth)),
                 std::to_string(compact.y + kControlsY), "click", "1"},
                folders_.root());
  EXPECT_TRUE(waitFor([&] { return shownWindowSized(kFullWidth, kFullHeight) == dragged; }))
      << "switched back, the full window is not at " << str(dragged) << "; shown:" << shownList();
  EXPECT_TRUE(storedAt(dragged.x, dragged.y, 0));
}

namespace {

// The program on the display, with screenshots taken once the window has
// drawn and the last line of a kind in its log.
class ProgramShots : public ProgramOnDisplay {
 protected:
  // A screenshot once the window has drawn what its log says (software
  // OpenGL on a busy machine draws some seconds behind); only for the eye.
  void shotOnceDrawn(const std::string& name) {
    if (!std::getenv("KW_SCREENSHOT_DIR")) return;
    (void)waitFor([&] { return showsPicture(sorellatest::windowGeometry(window_)); });
    std::this_thread::sleep_for(3s);
    screenshot(name);
  }
};

// The program started before the service: the simulator and its headset are
// there, the service comes later (a start at logon that beats the service, a
// service that failed).
class ProgramBeforeTheService : public ProgramShots {
 protected:
  ProgramBeforeTheService() { serviceAtStart_ = false; }
  // The last thing the full window's disconnected view said in the log.
  std::string lastDisconnectedLine() const { return folders_.lastInLog("Disconnected view: "); }
};

}  // namespace

// Started while the service is not running, the program says so in place of
// "HEADPHONES NOT FOUND!", and keeps saying it until the service comes; then
// the headset the service reports takes the view's place.
TEST_F(ProgramBeforeTheService, ShowsTheServiceNotRunningUntilItComesAndThenTheHeadset) {
  ASSERT_NO_FATAL_FAILURE(startProgram());
  EXPECT_TRUE(waitFor([&] { return lastDisconnectedLine() == "SERVICE NOT RUNNING!"; }, 30s))
      << "the disconnected view says \"" << lastDisconnectedLine() << "\"";
  shotOnceDrawn("program-service-not-running");
  // Still so a reconnect period later: the service client's next attempt
  // fails as well.
  std::this_thread::sleep_for(9s);
  EXPECT_EQ(lastDisconnectedLine(), "SERVICE NOT RUNNING!");

  ASSERT_EQ(service_.start(MAROVEN_PROGRAM, {"KW_DEVSIM_DIR=" + devsim_.folder()}), "");
  // The service client tries again every 8 s; the greeting and the headset's
  // report follow at once.
  EXPECT_TRUE(waitFor([&] { return lastDisconnectedLine() == "hidden"; }, 60s))
      << "the headset did not replace the disconnected view: \"" << lastDisconnectedLine() << "\"";
  shotOnceDrawn("program-service-came-with-headset");
}

namespace {

// An update server of the program's own on the loopback (OpenSSH's SFTP, as
// the maker's servers are), with the settings file that names it and the
// account's key files, private to the user as the program requires.
class LocalUpdateServer {
 public:
  explicit LocalUpdateServer(const std::string& folder) : settingsPath_(folder + "/update.conf") {
    const auto& key = kwtest::SftpClientKey::get();
    const auto write = [&](const std::string& name, const std::string& text) {
      const std::string path = folder + "/" + name;
      std::ofstream(path) << text;
      ::chmod(path.c_str(), 0600);
      return path;
    };
    const std::string pub = write("update-key.pub", key.publicKey), priv = write("update-key", key.privateKey),
                      known = write("update-known-hosts", server_.knownHosts());
    write("update.conf", "[UpdateServers]\nHosts=" + server_.host() + "\nUserName=" + server_.userName() +
                             "\nPassPhrase=" + key.passPhrase + "\nPublicKeyFile=" + pub + "\nPrivateKeyFile=" + priv +
                             "\nKnownHostsFile=" + known + "\n");
    // A small speed test: the choice of the one server is quick.
    server_.putFile("upload/download-speed-test-file.bin", kwtest::patternBytes(4096, 23));
  }
  std::string settingsEnv() const { return "KW_UPDATE_SETTINGS=" + settingsPath_; }
  // The software descriptor offering `version` for the program's architecture.
  void offerSoftware(const std::string& version) const {
    server_.putFile("upload/sw_updates_ver.xml", "<Updates><SwUpdate Arch=\"x64\" Version=\"" + version +
                                                     "\" Path=\"x64/setup.run\" SHA256CheckSum=\"" +
                                                     std::string(64, 'b') + "\"/></Updates>");
  }
  // The firmware descriptor offering the Evrin `chip0` on its first chip.
  void offerFirmware(const std::string& chip0) const {
    server_.putFile("upload/fw_updates_v5.xml", "<Fw><Device Model=\"VelmoraEvrin\" SHA256CheckSum=\"" +
                                                    std::string(64, 'a') + "\"><FwUpdate Version=\"" + chip0 +
                                                    "/0.0.1/0.0.1/0.0.1\" Path=\"evrin.bin\"/></Device></Fw>");
  }
  // SFTP sessions the server has accepted so far.
  size_t sessions() const {
    return sorellatest::occurrences(server_.log(), "Accepted publickey");
  }

 private:
  kwtest::SftpTestServer server_{"127.0.0.2"};
  std::string settingsPath_;
};

// The system section's button in the full window's menu.
constexpr int kSystemSection[] = {127, 448};

}  // namespace

// The update checks' keys (behind the shortcut chord) in the full and the
// compact window under a window manager, against an update server of the
// test's own: the program's own checks at its start find nothing newer; what
// is published afterwards is found only because Ctrl+S (software) or Ctrl+F
// (firmware) asked the server again, each for its own kind: the system
// section offers the software update, and the firmware wizard opens at its
// recommendation.
using ProgramUpdateChecks = ProgramShots;

TEST_F(ProgramUpdateChecks, KeysAskTheServerAgainAndShowWhatItOffers) {
  sorellatest::WindowManager manager;
  ASSERT_TRUE(manager.waitReady()) << "the window manager did not come up";
  LocalUpdateServer updates(folders_.root());
  updates.offerSoftware("1.0.0.0");
  updates.offerFirmware("0.0.1");
  ASSERT_NO_FATAL_FAILURE(startProgram({updates.settingsEnv()}));
  // The start's own checks end in "nothing newer": the software's at once,
  // the firmware's once the headset has told its versions.
  const std::string sw = "Software update state: ", fw = "Firmware update state: ";
  const auto checkedToNothing = [&](const std::string& kind) {
    return folders_.countInLog(kind + "CHECKING_FOR_UPDATE") >= 1 &&
           folders_.lastInLog(kind) == "UPDATE_NOT_AVAILABLE";
  };
  ASSERT_TRUE(waitFor([&] { return checkedToNothing(sw); }, 120s))
      << "the start's software check ended in " << folders_.lastInLog(sw) << "\n" << startReport();
  ASSERT_TRUE(waitFor([&] { return checkedToNothing(fw); }, 120s))
      << "the start's firmware check ended in " << folders_.lastInLog(fw) << "\n" << startReport();
  (void)xdotool({"windowactivate", window_}, folders_.root());
  enableShortcuts();
  click(kSystemSection[0], kSystemSection[1]);

  // A key, and what it asked of the server and how each kind's check ended.
  struct Checks {
    size_t sessions, sw, fw;
  };
  const auto counts = [&] {
    return Checks{updates.sessions(), folders_.countInLog(sw + "CHECKING_FOR_UPDATE"),
                  folders_.countInLog(fw + "CHECKING_FOR_UPDATE")};
  };
  const auto press = [&](const std::string& key, const std::string& kind, const std::string& end) {
    const Checks before = counts();
    (void)xdotool({"key", key}, folders_.root());
    EXPECT_TRUE(waitFor([&] {
      return folders_.countInLog(kind + "CHECKING_FOR_UPDATE") > (kind == sw ? before.sw : before.fw) &&
             folders_.lastInLog(kind) == end;
    }, 120s)) << key << " did not check to " << end << ": " << kind << folders_.lastInLog(kind) << "\n"
              << startReport();
    const Checks after = counts();
    EXPECT_GT(after.sessions, before.sessions) << key << ": the server was not asked";
    if (kind == sw) {
      EXPECT_EQ(after.fw, before.fw) << key << " checked the firmware too";
    } else {
      EXPECT_EQ(after.sw, before.sw) << key << " checked the software too";
    }
  };

  // The full window: a software update published since the start is found,
  // and the system section offers it; the firmware is asked for again and
  // still has nothing newer.
  updates.offerSoftware("1.4.8.0");
  press("ctrl+s", sw, "UPDATE_AVAILABLE");
  shotOnceDrawn("program-update-ctrl-s");
  press("ctrl+f", fw, "UPDATE_NOT_AVAILABLE");

  // The compact window has the same keys: the software is asked for again,
  // and a firmware published meanwhile is found; the full window opens at the
  // system section with the wizard's recommendation.
  const ScreenRect full = sorellatest::windowGeometry(window_);
  (void)xdotool({"mousemove", std::to_string(full.x + switchButtonX(kFullWidth)), std::to_string(full.y + kControlsY),
                 "click", "1"},
                folders_.root());
  std::string compact;
  ASSERT_TRUE(waitFor([&] {
    for (const std::string& id : sorellatest::shownWindowIds("^Sorella$"))
      if (sorellatest::windowGeometry(id).width == kCompactWidth) compact = id;
    return !compact.empty();
  })) << "no compact window; shown:" << shownList();
  (void)xdotool({"windowactivate", compact}, folders_.root());
  ASSERT_TRUE(waitFor([&] { return sorellatest::focusedWindow() == sorellatest::windowGeometry(compact); }))
      << "the compact window has not got the focus";
  press("ctrl+s", sw, "UPDATE_AVAILABLE");
  updates.offerFirmware("99.0.0");
  press("ctrl+f", fw, "UPDATE_AVAILABLE");
  EXPECT_TRUE(folders_.waitForLog("Firmware wizard page: FirmwareUpdateController::UPDATE_RECOMMENDED", 1, 60s))
      << "the wizard does not recommend the firmware";
  EXPECT_TRUE(waitFor([&] { return shownWindowSized(kFullWidth, kFullHeight).has_value(); }))
      << "the recommendation did not open the full window; shown:" << shownList();
  shotOnceDrawn("program-update-ctrl-f");
}

// The program on a private sound server whose headset endpoints carry the
// headset's USB identity (instead of the simulator's audio): a volume or mute
// changed with pactl, outside the program, is what the full window's header
// reads, after an unmute too (not the level the endpoint had when it was
// found).
using ProgramOnPulse = ProgramShots;

TEST_F(ProgramOnPulse, TheHeaderReadsTheVolumeAndMuteThatPactlLeaves) {
  kwtest::PulseDaemon daemon;
  std::string why;
  if (!daemon.start({sorellatest::kPulseGame, sorellatest::kPulseChat, sorellatest::kPulseMic}, why))
    GTEST_SKIP() << "no private PulseAudio daemon could start here: " << why;
  daemon.run({"pactl", "set-sink-volume", "kw_game", "100%"});
  // No simulator for the program's audio: the sound server is its audio system.
  ASSERT_NO_FATAL_FAILURE(startProgram({"KW_DEVSIM_DIR=", "PULSE_SERVER=" + daemon.server()}));
  const std::string key = "Header volume: ";
  const auto reads = [&](const std::string& shown) {
    return waitFor([&] { return folders_.lastInLog(key) == shown; }, 60s);
  };
  ASSERT_TRUE(reads("VOLUME 100%")) << "the header reads \"" << folders_.lastInLog(key) << "\"\n" << startReport();

  // Each row's pactl changes, then what the header reads.
  struct Step {
    std::vector<std::vector<std::string>> pactl;
    std::string shown;
  };
  const std::vector<Step> steps = {
      {{{"set-sink-volume", "kw_game", "50%"}}, "VOLUME 50%"},
      {{{"set-sink-mute", "kw_game", "1"}}, "VOLUME 0% (muted)"},
      {{{"set-sink-mute", "kw_game", "0"}}, "VOLUME 50%"},
      // Changed while muted: the unmute shows the new level.
      {{{"set-sink-volume", "kw_game", "30%"}, {"set-sink-mute", "kw_game", "1"}}, "VOLUME 0% (muted)"},
      {{{"set-sink-volume", "kw_game", "80%"}, {"set-sink-mute", "kw_game", "0"}}, "VOLUME 80%"},
  };
  for (const Step& step : steps) {
    std::string what;
    for (const auto& args : step.pactl) {
      std::vector<std::string> command{"pactl"};
      command.insert(command.end(), args.begin(), args.end());
      daemon.run(command);
      what += " " + args[0] + " " + args[2] + ";";
    }
    EXPECT_TRUE(reads(step.shown)) << what << " the header reads \"" << folders_.lastInLog(key) << "\", not \""
                                   << step.shown << "\"";
  }
  shotOnceDrawn("program-pulse-volume");
}
