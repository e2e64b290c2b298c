// The Bluetooth-chip engine in virtual time: its side of the download (the
// argument list, the port's path, the port found among the devices) and how
// it follows the library's states, with a library scripted here and the
// chip's loader on an in-process bus whose COM port is in a private registry.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <sstream>
#include <chrono>
#include <atomic>

#include <stdexcept>

#include "common/log.h"
#include "fwupdater/pellith/engines/bes_framework.h"
#include "fwupdater/pellith/tests/image_builder.h"
#include "fwupdater/pellith/tests/temp_folder.h"
#include "platform/debug_output.h"
#include "platform/registry/registry.h"
#include "platform/text.h"
#include "platform/vendor/com_port.h"
#include "platform/vendor/transferdll.h"
#include "platform/vendor/vendor_library.h"
#include "tools/devsim/inprocess_backend.h"
#include "tools/devsim/sim_bus.h"

namespace {

// The vendor folder is joined with /factory/programmer2300.bin behind -r, and -C takes the bare
// digits rather than a COM name. The engine builds the whole list itself, program name included,
// so the order checked here is part of the contract with the library.
TEST(BesFramework, TheArgumentListThePortPathAndTheStateNames) {
  EXPECT_EQ(besDownloadArguments(u"5", "/opt/kav", u"/tmp/fw.bin"),
            (std::vector<std::string>{"dldtool.exe", "-R1", "-C5", "-r/opt/kav/factory/programmer2300.bin",
                                      "-b/tmp/fw.bin"}));
  const struct {
    std::u16string digits, path;
  } paths[] = {{u"12", u"\\\\.\\COM12"}, {u"9", u"COM9"}, {u"10", u"\\\\.\\COM10"}, {u"3", u"COM3"}};
  for (const auto& p : paths) EXPECT_EQ(besPortPath(p.digits), p.path);
  // Known states run from 1025 to 1059. The neighbours 1024 and 1060 must fall back to "Unknown",
  // which catches a name table that has slipped by one.
  EXPECT_EQ(besNotifyStateName(1025), u"param_parse_failed");
  EXPECT_EQ(besNotifyStateName(1040), u"burn_complt");
  EXPECT_EQ(besNotifyStateName(1051), u"exit_invalid");
  EXPECT_EQ(besNotifyStateName(1059), u"max");
  EXPECT_EQ(besNotifyStateName(1024), u"Unknown");
  EXPECT_EQ(besNotifyStateName(1060), u"Unknown");
}

// The sources are tried in order: port name, friendly name, description. A port name may carry
// other characters after its digits ("com12x" gives 12), while a parenthesis must hold nothing but
// the port and blanks, so "(COM5/../x)" gives no port at all.
TEST(BesFramework, TheComPortOfAnInterfaceEntry) {
  const struct {
    const char* what;
    std::u16string portName, friendlyName, description, digits;
  } table[] = {
      {"the port name", u"COM5", u"", u"", u"5"},
      {"the port name in any case, digits up to the first other character", u"com12x", u"", u"", u"12"},
      {"the port name wins over the friendly name", u"COM4", u"USB Serial Device (COM7)", u"", u"4"},
      {"the friendly name's parenthesis", u"", u"USB Serial Device (COM12)", u"", u"12"},
      {"blanks inside the parenthesis", u"", u"Port ( com 1 2 )", u"", u"12"},
      {"a parenthesis without a port is passed over", u"", u"Loader (BES) (COM8)", u"", u"8"},
      {"the description when the friendly name has none", u"", u"Loader", u"Serial (COM6)", u"6"},
      {"no port anywhere", u"", u"USB Serial Device (pts#3)", u"USB Serial Device", u""},
      {"only digits reach a path and the library", u"", u"Port (COM5/../x)", u"", u""},
      {"a port name without digits", u"COM", u"", u"", u""},
  };
  for (const auto& row : table) {
    UsbInterfaceEntry e;
    e.portName = row.portName;
    e.name = row.friendlyName;
    e.description = row.description;
    // The output starts with old text so that the rows without a port prove it is emptied on
    // failure, not just left alone.
    std::u16string got = u"left over";
    // The return value must agree with the output: true exactly when digits were found.
    EXPECT_EQ(BesFramework::findComPort(e, got), !row.digits.empty()) << row.what;
    EXPECT_EQ(got, row.digits) << row.what;
  }
}

TEST(BesFramework, ComPortNamesResolveOnlyToRegisteredTerminals) {
  const struct {
    std::u16string name;
    uint32_t number;
  } names[] = {{u"COM5", 5}, {u"\\\\.\\COM12", 12}, {u"com7", 7}, {u"COM", 0}, {u"COM5 ", 0}, {u"LPT1", 0},
               {u"COM256", 0}, {u"\\\\.\\COMx", 0}};
  for (const auto& n : names) EXPECT_EQ(kwplat::serial::comNumber(n.name), n.number) << kwplat::toUtf8(n.name);
}

// The script a test library follows: one state (and burn progress) per poll,
// the last one repeated; a state of -1 throws.
struct Script {
  // A script without steps is only good for tests in which the library is never started, because a
  // poll needs at least one step to return.
  Script() = default;
  explicit Script(std::vector<std::pair<int, int>> s) : steps(std::move(s)) {}
  std::vector<std::pair<int, int>> steps;
  // Counts polls and runs on past the last step; the readers below clamp it.
  size_t at = 0;
  int starts = 0, stops = 0;
  std::vector<std::string> args;
};
// The library's entry points are plain functions without a context argument, so they reach the
// running test's script through this global. The fixture points it at its own member, and a test
// that assigns a new Script to that member keeps the pointer valid.
Script* script = nullptr;

// The arguments are copied because the test compares them after the update has returned, when the
// engine's argv may no longer exist.
int scriptedStart(int argc, char** argv) {
  ++script->starts;
  for (int i = 0; i < argc; ++i) script->args.emplace_back(argv[i]);
  return 0;
}
void scriptedStop() { ++script->stops; }
int scriptedNotify() {
  const auto& s = script->steps[std::min(script->at, script->steps.size() - 1)];
  // Moved on before the throw, so a throwing step counts as a poll like every other.
  ++script->at;
  if (s.first == -1) throw std::runtime_error("library fault");
  return s.first;
}
// Gives the progress that belongs to the state just returned, so a notify call must come first.
// That call has already advanced the position, hence the minus one: with two steps, the first poll
// leaves at = 1 and index 0 is read; the fifth leaves at = 5, clamped to 2, and index 1 is read
// again.
int scriptedProgress() { return script->steps[std::min(script->at, script->steps.size()) - 1].second; }

class Progress final : public KW::IFirmwareProgressCallback {
 public:
  void onProgress(int, float percent) override { values.push_back(percent); }
  std::vector<float> values;
};

// Runs the engine on a virtual clock, so minutes of scanning and polling cost no real time. The
// device search goes to the in-process bus, while the download itself goes to the scripted
// functions, which never touch the simulated chip.
class BesEngine : public imgtest::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ::setenv("KW_REGISTRY_ROOT", path("").c_str(), 1);
    // The registry root is set before this reset and before a test plugs a device, so the loader's
    // COM port is registered under the test's own folder.
    kwplat::reg::resetForTests();
    backend = std::make_unique<kwsim::InProcessBackend>(*bus);
    engine = std::make_unique<BesFramework>(clock, backend->backend(), root);
    // Replaces the real library with the four scripted functions, in the order start, stop,
    // progress, notify.
    engine->useLibraryForTest(&scriptedStart, &scriptedStop, &scriptedProgress, &scriptedNotify);
    script = &lib;
    imgtest::writeFile(path("fw.bin"), imgtest::partBytes(3, 500));
  }
  // Taken down from the user to the used: the engine works on the backend and the backend on the
  // bus, so each must go before what it refers to.
  void TearDown() override {
    engine.reset();
    backend.reset();
    bus.reset();
    script = nullptr;
    kwplat::reg::resetForTests();
    ::unsetenv("KW_REGISTRY_ROOT");
    TempFolderTest::TearDown();
  }
  void plug(const std::string& port, const std::string& key) {
    std::string out;
    ASSERT_EQ(bus->plug(*kwsim::modelSpec("loader-be57-0238@headset-1f48"), port, key, out), 0u);
  }
  ChipUpdateResult run(bool testMode = false) {
    // The device info stays empty on purpose: the engine has to find the loader on the bus by
    // itself.
    return engine->update(1000, 0, KW::DeviceInfo{}, kwplat::toUtf16(path("fw.bin")), &progress, testMode);
  }

  std::unique_ptr<kwsim::SimBus> bus = std::make_unique<kwsim::SimBus>();
  std::unique_ptr<kwsim::InProcessBackend> backend;
  std::shared_ptr<VirtualUpdaterClock> clock = std::make_shared<VirtualUpdaterClock>();
  std::unique_ptr<BesFramework> engine;
  Script lib;
  Progress progress;
};

TEST_F(BesEngine, TheLibrarysStatesDecideTheOutcome) {
  const char* const failed = "An error occurred while updating the firmware!";
  const struct {
    const char* what;
    std::vector<std::pair<int, int>> steps;
    int32_t error, engineError;
    std::string message;
    // Least virtual time spent polling. A row with 65000 must take at least 5000 + 65000 + 1000 =
    // 71000 ms and less than 76000; a row with 0 must take from 6000 to under 11000.
    uint64_t atLeastMs;  // of polling
  } table[] = {
      {"a burn that completes", {{1027, 0}, {1030, 0}, {1037, 50}, {1037, 100}, {1040, 100}}, 0, 0, "SUCCESS", 0},
      {"burn_failure with nothing after it waits out the quiet time", {{1037, 20}, {1039, 20}}, 29, 1039, failed,
       65000},
      {"exit_valid ends it at once", {{1030, 0}, {1050, 0}}, 29, 1050, "Failed to write data. Error: 'ev_wm_exit_valid'.",
       0},
      {"exit_invalid ends it at once", {{1030, 0}, {1051, 0}}, 29, 1051,
       "Failed to write data. Error: 'ev_wm_exit_invalid'.", 0},
      {"a library that never moves", {{1028, 0}}, 29, 1028, failed, 65000},
      {"an exception from the library", {{1030, 0}, {-1, 0}}, 29, 1030,
       "An exception occurred while updating the firmware!", 0},
  };
  // One loader serves all rows, since a scripted burn leaves the chip as it was.
  plug("1-1", "ldr");
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    // A fresh script also resets the poll position, the recorded arguments and the start and stop
    // counts, so the counts checked below belong to this row alone.
    lib = Script(row.steps);
    const uint64_t before = clock->nowMs();
    const ChipUpdateResult r = run();
    EXPECT_EQ(r.error, row.error);
    // The last state seen is reported even when the library throws: the exception row expects
    // 1030, the state of the poll before the throw.
    EXPECT_EQ(r.engineError, row.engineError);
    EXPECT_EQ(kwplat::toUtf8(r.message), row.message);
    EXPECT_EQ(r.isVerified, row.error == 0);
    // The byte count is all or nothing: the full 500 on success and 0 on a failure, even one that
    // comes after burn progress was reported.
    EXPECT_EQ(r.handledBytes, row.error == 0 ? 500u : 0u);
    EXPECT_EQ(r.fileSize, 500u);
    EXPECT_EQ(lib.starts, 1);
    EXPECT_EQ(lib.stops, 1) << "the environment is closed after every start";
    // 5 s before the start, the polls, 1 s after.
    EXPECT_GE(clock->nowMs() - before, 5000 + row.atLeastMs + 1000);
    EXPECT_LT(clock->nowMs() - before, 5000 + row.atLeastMs + 1000 + 5000);
  }
  // These are the arguments of the last row's start. COM3 is the port the bus gave the loader.
  EXPECT_EQ(lib.args, (std::vector<std::string>{"dldtool.exe", "-R1", "-C3", "-r" + root + "/factory/programmer2300.bin",
                                                "-b" + path("fw.bin")}));
}

TEST_F(BesEngine, ABurnThatKeepsMovingIsNeverCutOffAndProgressOnlyRises) {
  plug("1-1", "ldr");
  // Two and a half minutes of burning, one percent every 1.5 s: longer than
  // the 65 s the library gets when it stands still.
  std::vector<std::pair<int, int>> steps = {{1027, 0}, {1030, 0}};
  // Each percent is repeated for five polls, so the 101 values make 505 polls. At 1.5 s per
  // percent that is about 151 s in all, yet no value stands still for longer than 1.5 s. The quiet
  // time must therefore count from the last change and not from the start.
  for (int p = 0; p <= 100; ++p)
    for (int k = 0; k < 5; ++k) steps.push_back({1037, p});
  steps.push_back({1040, 100});
  lib = Script(steps);
  const ChipUpdateResult r = run();
  EXPECT_EQ(r.error, 0) << kwplat::toUtf8(r.message);
  ASSERT_FALSE(progress.values.empty());
  EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end()));
  EXPECT_EQ(progress.values.back(), 100.0f);
  // Both searches compare floats exactly, so the engine must have reported these very values on
  // the way and not skipped past them.
  EXPECT_NE(std::find(progress.values.begin(), progress.values.end(), 45.1f), progress.values.end());
  EXPECT_NE(std::find(progress.values.begin(), progress.values.end(), 72.5f), progress.values.end());
}

// The stages share one bus and one engine and build on each other: no loader, one loader with a
// held port, two loaders, then one again.
TEST_F(BesEngine, FindingTheDeviceAndItsPort) {
  // Completes at the first poll, so whenever the engine does start the library the update
  // succeeds, and the start count tells the stages apart.
  lib = Script({{1040, 100}});
  // Nothing plugged: ten minutes of scans, then 1167.
  uint64_t before = clock->nowMs();
  ChipUpdateResult r = run();
  EXPECT_EQ(r.error, 1167);
  EXPECT_EQ(kwplat::toUtf8(r.message), "Device is not found!");
  EXPECT_GE(clock->nowMs() - before, BesFramework::kScanLimitMs);
  EXPECT_EQ(lib.starts, 0);

  // A port that stays locked: a minute of tries, then the library is started
  // all the same and reports the port itself.
  plug("1-1", "ldr");
  std::string com;
  ASSERT_EQ(bus->comPortOf("ldr", com), 0u);
  EXPECT_EQ(com, "COM3");
  int held = -1;
  // The test keeps the port open itself for the whole run, so the engine's own tries to open it
  // are refused until its time for them is up.
  ASSERT_EQ(kwplat::serial::openComPort(kwplat::toUtf16(com), held), 0u);
  int second = -1;
  EXPECT_EQ(kwplat::serial::openComPort(u"COM3", second), 5u) << "a held port is refused";
  before = clock->nowMs();
  r = run();
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(lib.starts, 1);
  EXPECT_GE(clock->nowMs() - before, BesFramework::kPortCheckMs);
  ::close(held);

  // Two loaders: refused, the library is not started.
  plug("1-2", "ldr2");
  // A new script sets the start count back to 0; otherwise the start of the stage before would
  // still be counted.
  lib = Script({{1040, 100}});
  r = run();
  EXPECT_EQ(r.error, 4);
  EXPECT_EQ(kwplat::toUtf8(r.message), "More than one BES device connected!");
  EXPECT_EQ(lib.starts, 0);

  // Test mode finds the device and its port and starts nothing.
  ASSERT_EQ(bus->unplug("ldr2"), 0u);
  // Emptied so that the final 100 can only come from the test-mode run.
  progress.values.clear();
  r = run(true);
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(lib.starts, 0);
  EXPECT_EQ(progress.values.back(), 100.0f);
}

// Nothing is plugged here. If the engine looked for the device first, each row would end after the
// long scan with 1167 instead of its own error. The first row names a file that exists, so only
// the product can be at fault.
TEST_F(BesEngine, ProductAndFileAreCheckedBeforeTheDevice) {
  const struct {
    int32_t product;
    std::string file;
    int32_t error;
    std::string message;
  } table[] = {
      {600, "fw.bin", 87, "Invalid product type: 600"},
      {1000, "", 87, "File name (to firmware upgrade) is empty"},
      {1000, "none.bin", 2, "File '" + path("none.bin") + "' (to firmware upgrade) is not found!"},
  };
  for (const auto& row : table) {
    // An empty name is passed on as it is, because path() would turn it into the name of the
    // test's folder.
    const std::string f = row.file.empty() ? "" : path(row.file);
    const ChipUpdateResult r = engine->update(row.product, 0, KW::DeviceInfo{}, kwplat::toUtf16(f), nullptr, false);
    EXPECT_EQ(r.error, row.error) << row.message;
    EXPECT_EQ(kwplat::toUtf8(r.message), row.message);
  }
  EXPECT_EQ(lib.starts, 0);
}

// The order of the calls matters. Refused loads must leave nothing behind that counts as loaded,
// and after the one success the partial folder that gave 127 before gives 0, because the folder is
// no longer looked at.
TEST(BesLibraryLoad, OnlyFromAnAbsoluteFolderAndWithEveryEntry) {
  auto clock = std::make_shared<VirtualUpdaterClock>();
  BesFramework engine(clock, nullptr, "");
  EXPECT_EQ(engine.loadTransferLibrary(""), 126u) << "never by bare name";
  EXPECT_EQ(engine.loadTransferLibrary("relative/dir"), 126u);
  EXPECT_EQ(engine.loadTransferLibrary(KW_PARTIAL_LIBRARY_DIR), 127u) << "an entry missing";
  EXPECT_EQ(engine.loadTransferLibrary(KW_VENDOR_DIR), 0u);
  EXPECT_EQ(engine.loadTransferLibrary(KW_PARTIAL_LIBRARY_DIR), 0u) << "loaded once for the process";
}

TEST(BesLibraryLoad, ASecondUpdateInTheProcessUsesTheLoadedLibrary) {
  std::mutex m;
  std::vector<std::u16string> lines;
  // The hook writes to locals of this test, so it has to be removed before they go out of scope;
  // the mutex covers calls from another thread.
  kwplat::setDebugOutputHook([&](std::u16string_view line) {
    std::lock_guard lock(m);
    lines.emplace_back(line);
  });
  KW::enableDebuggerLog();
  ASSERT_EQ(KW::startLogging(), 0u);
  KW::setLogLevel(KW::LogLevelInfo);
  auto clock = std::make_shared<VirtualUpdaterClock>();
  BesFramework engine(clock, nullptr, KW_VENDOR_DIR);
  // The library is loaded before the product is looked at: both updates get
  // that far and are refused there.
  for (int run = 0; run < 2; ++run) {
    // The file does not exist either, but the product is refused first, so the error is 87 both
    // times.
    const ChipUpdateResult r = engine.update(300, 0, KW::DeviceInfo{}, u"/nonexistent", nullptr, false);
    EXPECT_EQ(r.error, 87);
    EXPECT_EQ(kwplat::toUtf8(r.message), "Invalid product type: 300");
  }
  // Logging is stopped and the hook removed before the lines are read, which is why the loop below
  // needs no lock.
  KW::stopLogging();
  KW::disableDebuggerLog();
  KW::setLogLevel(KW::LogLevelError);
  kwplat::setDebugOutputHook({});
  size_t loads = 0, refusals = 0;
  for (const auto& l : lines) {
    // Each comparison adds 0 or 1. The two refusals prove that the lines of both updates were
    // captured, so a single load line means the second update did not load again, not that its log
    // was lost.
    loads += l.find(u"Trying to load BES2300 DLL") != std::u16string::npos;
    refusals += l.find(u"[ERR]") != std::u16string::npos && l.find(u"Invalid product type: 300") != std::u16string::npos;
  }
  EXPECT_EQ(refusals, 2u) << "both updates were logged";
  EXPECT_EQ(loads, 1u);
}

// The download library runs on its own thread in real time while the engine
// polls it: this clock moves the engine's time on by each sleep's length but
// lets a 25th of it pass for real, so the library gets on between polls
// and the engine's fixed waits still cost little.
class PacedClock final : public IUpdaterClock {
 public:
  // Time moves only through sleepMs. Real time the library spends while the engine is not sleeping
  // does not count against the engine's limits.
  uint64_t nowMs() override { return now_.load(); }
  void sleepMs(uint32_t ms) override {
    now_ += ms;
    // 40 microseconds per millisecond is the 25th part: the 5 s wait before the start takes 0.2 s,
    // and the 65 s quiet time leaves the library 2.6 s of real time to show a change. The cast to
    // 64 bits keeps the product from overflowing for long sleeps.
    std::this_thread::sleep_for(std::chrono::microseconds(uint64_t(ms) * 40));
  }

 private:
  std::atomic<uint64_t> now_{1000};
};

// The engine with the real download library on the loader's COM port.
class BesBurn : public imgtest::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ::setenv("KW_REGISTRY_ROOT", path("").c_str(), 1);
    kwplat::reg::resetForTests();
    backend = std::make_unique<kwsim::InProcessBackend>(*bus);
    // No scripted functions are set here, so the engine loads the library from the vendor folder,
    // which also supplies the programmer image.
    engine = std::make_unique<BesFramework>(clock, backend->backend(), KW_VENDOR_DIR);
  }
  void TearDown() override {
    engine.reset();
    backend.reset();
    bus.reset();
    kwplat::reg::resetForTests();
    ::unsetenv("KW_REGISTRY_ROOT");
    TempFolderTest::TearDown();
  }
  // Reads the model out of the bus's device list, where a line starts with the key, a blank and
  // the model. The blank is part of the match, so "ldr" does not find "ldr2". If nothing follows
  // the model, the search returns npos and substr simply takes the rest of the line.
  std::string identity(const std::string& key) {
    std::string list;
    EXPECT_EQ(bus->command("list", list), 0u);
    std::stringstream s(list);
    for (std::string line; std::getline(s, line);)
      if (line.rfind(key + " ", 0) == 0) return line.substr(key.size() + 1, line.find(' ', key.size() + 1) - key.size() - 1);
    return "gone";
  }
  // Copies the first n bytes out while the bus gives access to the chip, so the result can be
  // compared later; n must not exceed the size of the chip's firmware.
  std::vector<uint8_t> firmware(const std::string& key, size_t n) {
    std::vector<uint8_t> out;
    EXPECT_EQ(bus->withBes(key, [&](kwsim::BesChip& c) { out.assign(c.firmware().begin(), c.firmware().begin() + long(n)); }),
              0u);
    return out;
  }
  // A running count, so the frames of one burn are the difference of two readings.
  uint64_t frames(const std::string& key) {
    uint64_t n = 0;
    EXPECT_EQ(bus->withBes(key, [&](kwsim::BesChip& c) { n = c.frames(); }), 0u);
    return n;
  }
  ChipUpdateResult run(const std::vector<uint8_t>& image) {
    imgtest::writeFile(path("fw.bin"), image);
    return engine->update(1000, 0, KW::DeviceInfo{}, kwplat::toUtf16(path("fw.bin")), nullptr, false);
  }

  static constexpr const char* kLoader = "loader-be57-0238@headset-1f48";
  std::unique_ptr<kwsim::SimBus> bus = std::make_unique<kwsim::SimBus>();
  std::unique_ptr<kwsim::InProcessBackend> backend;
  std::shared_ptr<PacedClock> clock = std::make_shared<PacedClock>();
  std::unique_ptr<BesFramework> engine;
};

TEST_F(BesBurn, APowerCutAtEveryFrameFailsKeepsTheOldFirmwareAndTheNextRunRepairs) {
  // The frames of a clean burn are counted (sync, the programmer, the burn's
  // blocks, the restart), so that every one of them gets its cut.
  const auto image = imgtest::partBytes(51, 3000);
  std::string out;
  ASSERT_EQ(bus->plug(*kwsim::modelSpec(kLoader), "1-1", "ldr", out), 0u) << out;
  const auto old = firmware("ldr", image.size());
  // If the chip already held the image, the checks below could not tell a kept firmware from a new
  // one.
  ASSERT_NE(old, image);
  const uint64_t before = frames("ldr");
  const ChipUpdateResult clean = run(image);
  ASSERT_EQ(clean.error, 0) << kwplat::toUtf8(clean.message);
  const uint64_t total = frames("ldr") - before;
  ASSERT_EQ(firmware("ldr", image.size()), image);
  ASSERT_GE(total, 8u);
  // Every round plugs a new chip with the old firmware under the same key and port, so the
  // previous one has to leave the bus first.
  ASSERT_EQ(bus->unplug("ldr"), 0u);

  // Counted from 1 and including the last frame. With a total of 8, cuts 1 to 7 must leave the old
  // firmware in place and cut 8 must leave the new one.
  for (uint64_t cut = 1; cut <= total; ++cut) {
    SCOPED_TRACE("cut at frame " + std::to_string(cut) + " of " + std::to_string(total));
    ASSERT_EQ(bus->plug(*kwsim::modelSpec(kLoader), "1-1", "ldr", out), 0u) << out;
    ASSERT_EQ(bus->withBes("ldr", [&](kwsim::BesChip& c) { ASSERT_TRUE(c.fault("cut", cut)); }), 0u);
    const ChipUpdateResult r = run(image);
    EXPECT_EQ(identity("ldr"), "gone") << "the device left the bus with the power";
    ASSERT_EQ(bus->powerOn("ldr"), 0u);
    if (cut == total) {
      // The restart is the last frame: the burn had ended with a matching
      // CRC, the chip keeps the new firmware, and only the restart's answer
      // was lost, which the library does not count against the burn.
      EXPECT_EQ(r.error, 0) << kwplat::toUtf8(r.message);
      EXPECT_EQ(firmware("ldr", image.size()), image);
    } else {
      EXPECT_EQ(r.error, 29) << kwplat::toUtf8(r.message);
      // 1051 is the exit_invalid state: the engine learns of the lost chip from the library's
      // state and passes that on.
      EXPECT_EQ(r.engineError, 1051);
      EXPECT_FALSE(r.isVerified);
      EXPECT_FALSE(r.isRebooted);
      EXPECT_EQ(firmware("ldr", image.size()), old) << "the old firmware runs until a whole burn checked out";
    }
    // The loader is back; the next run burns the whole image.
    EXPECT_EQ(identity("ldr"), kLoader);
    // Runs on the same chip, without plugging it anew, so it shows that an interrupted burn leaves
    // nothing behind that blocks the next one.
    const ChipUpdateResult repair = run(image);
    EXPECT_EQ(repair.error, 0) << kwplat::toUtf8(repair.message);
    EXPECT_EQ(firmware("ldr", image.size()), image);
    ASSERT_EQ(bus->unplug("ldr"), 0u);
  }
}

// The download library itself refuses an argument list of the wrong shape
// before it touches a port.
class DownloadLibrary : public imgtest::TempFolderTest {
 protected:
  // No bus is created, so no COM port is registered in the private registry and the COM7 used
  // below leads nowhere.
  void SetUp() override {
    TempFolderTest::SetUp();
    ::setenv("KW_REGISTRY_ROOT", path("").c_str(), 1);
    kwplat::reg::resetForTests();
  }
  void TearDown() override {
    kwplat::reg::resetForTests();
    ::unsetenv("KW_REGISTRY_ROOT");
    TempFolderTest::TearDown();
  }
};

TEST_F(DownloadLibrary, StartRefusesAMalformedArgumentList) {
  kwplat::SharedLibrary module;
  std::string why;
  // The library is loaded and called directly here, without the engine. The module is declared
  // before the function pointers because they are only valid while it stays loaded.
  ASSERT_EQ(kwplat::loadVendorLibrary(KW_VENDOR_DIR, bes::kFileName, module, why), 0u) << why;
  bes::DldStart start = nullptr;
  bes::DldStop stop = nullptr;
  bes::GetNotify notify = nullptr;
  ASSERT_TRUE(module.bind("dldstart", start));
  ASSERT_TRUE(module.bind("dldstop", stop));
  ASSERT_TRUE(module.bind("get_notify_from_cext", notify));
  const std::string programmer = std::string(KW_VENDOR_DIR) + "/factory/programmer2300.bin";
  const std::string firmware = path("fw.bin");
  imgtest::writeFile(firmware, imgtest::partBytes(3, 100));
  // Both files exist, so each row below departs from the accepted list in one respect only, and
  // that one must cause the refusal.
  const std::string r = "-r" + programmer, b = "-b" + firmware;
  const struct {
    const char* what;
    std::vector<std::string> args;
  } table[] = {
      {"one argument short", {"dldtool.exe", "-R1", "-C7", r}},
      {"one argument more", {"dldtool.exe", "-R1", "-C7", r, b, "-x"}},
      {"another program name", {"dldtool", "-R1", "-C7", r, b}},
      {"an unknown restart flag", {"dldtool.exe", "-R2", "-C7", r, b}},
      {"a port that is not a number", {"dldtool.exe", "-R1", "-C7;x", r, b}},
      {"no port", {"dldtool.exe", "-R1", "-C", r, b}},
      {"a port of four digits", {"dldtool.exe", "-R1", "-C1234", r, b}},
      {"the programmer and image swapped", {"dldtool.exe", "-R1", "-C7", b, r}},
      {"a programmer that is not there", {"dldtool.exe", "-R1", "-C7", "-r" + path("none.bin"), b}},
      {"an image that is not there", {"dldtool.exe", "-R1", "-C7", r, "-b" + path("none.bin")}},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    std::vector<std::string> args = row.args;
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must not be changed or moved until the
    // call is done. The row is copied first because argv needs writable characters.
    for (auto& a : args) argv.push_back(a.data());
    EXPECT_EQ(start(int(argv.size()), argv.data()), -1);
    // The refusal shows twice, in the return value and in the state, so a caller that only polls
    // learns of it as well.
    EXPECT_EQ(notify(), bes::ExitInvalid);
    // Stop follows a refused start too, in keeping with the engine's rule of one stop for every
    // start.
    stop();
  }
  std::vector<std::string> args = {"dldtool.exe", "-R1", "-C7", r, b};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  // The count is right but the list is null: it must be refused, not read.
  EXPECT_EQ(start(5, nullptr), -1);
  // A return of 0 says only that the list and its files were accepted. The absent port does not
  // show here, so a caller has to follow the states to learn how the download ends.
  EXPECT_EQ(start(5, argv.data()), 0) << "the well-formed list starts (its port is not there)";
  stop();
}

}  // namespace
