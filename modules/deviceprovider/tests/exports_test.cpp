// The library as a host sees it: loaded with dlopen, every export bound by name,
// on a private device simulator process.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "modules/deviceprovider/provider_callbacks.h"
#include "platform/library.h"
#include "platform/win32_error.h"
#include "tools/devsim/testing/devsim_process.h"

namespace err = kwplat::err;
using namespace std::chrono_literals;

namespace {

// One object stands in for all three callback interfaces and turns each call into a short line of
// text, which the tests then count. Callbacks arrive on the engine's threads while the test thread
// reads, so `log` is touched only under `m`.
struct Recorder : KW::IDeviceConnectionCallback, KW::IDeviceOpenCallback, KW::IDeviceDataCallback {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::string> log;
  void add(const std::string& s) {
    {
      std::lock_guard l(m);
      log.push_back(s);
    }
    // Notified after the lock is released, so a woken waiter does not run straight into a mutex
    // that is still held.
    cv.notify_all();
  }
  // The number is the reason of the change: "connected 1" is kChangeByRequest, and "disconnected
  // 100" below is kChangeByPause, taken there from the record's changeReason.
  void onDeviceConnected(const KW::DeviceInfo*, uint32_t reason) override { add("connected " + std::to_string(reason)); }
  void onDeviceUpdated(const KW::DeviceInfo*, uint32_t) override { add("updated"); }
  void onDeviceDisconnected(const KW::DeviceInfo* i) override { add("disconnected " + std::to_string(i->changeReason)); }
  void onDeviceAttached(const KW::DeviceInfo*, uint32_t e) override { add("attached " + std::to_string(e)); }
  void onDeviceDetached(const KW::DeviceInfo*) override { add("detached"); }
  // Logs the first byte and the length: a 64-byte report that begins with 5 becomes "input 5 64".
  void onInputReport(const uint8_t* d, size_t n) override { add("input " + std::to_string(d[0]) + " " + std::to_string(n)); }
  void onReadError(uint32_t e, uint32_t x) override { add("readError " + std::to_string(e) + " " + std::to_string(x)); }
  size_t count(const std::string& s) {
    std::lock_guard l(m);
    return std::count(log.begin(), log.end(), s);
  }
  // Counts from the start of the log, not from the call, so `n` must include lines already
  // recorded; if they suffice it returns at once. It accepts more than `n`, so a test for "exactly
  // once" needs count() afterwards. False means 20 seconds went by.
  bool waitCount(const std::string& s, size_t n) {
    std::unique_lock l(m);
    return cv.wait_for(l, 20s, [&] { return (size_t)std::count(log.begin(), log.end(), s) >= n; });
  }
};

// Every export, bound by name as the service binds them.
struct Exports {
  // The _fn names are function types, not pointer types, hence the star on each member.
  kw_engineVersion_fn* engineVersion;
  kw_engineDescription_fn* engineDescription;
  kw_startEngine_fn* startEngine;
  kw_stopEngine_fn* stopEngine;
  kw_pauseEngine_fn* pauseEngine;
  kw_resumeEngine_fn* resumeEngine;
  kw_isEnginePaused_fn* isEnginePaused;
  kw_getEngineIntSetting_fn* getEngineIntSetting;
  kw_setEngineIntSetting_fn* setEngineIntSetting;
  kw_setEngineStrSetting_fn* setEngineStrSetting;
  kw_deviceCount_fn* deviceCount;
  kw_queryDeviceIdsList_fn* queryDeviceIdsList;
  kw_queryDevicesList_fn* queryDevicesList;
  kw_queryDeviceInfo_fn* queryDeviceInfo;
  kw_attachDevice_fn* attachDevice;
  kw_attachedDeviceCount_fn* attachedDeviceCount;
  kw_detachDevice_fn* detachDevice;
  kw_isDeviceAttached_fn* isDeviceAttached;
  kw_attachedDeviceId_fn* attachedDeviceId;
  kw_isEqualDevices_fn* isEqualDevices;
  kw_rescanDevices_fn* rescanDevices;
  kw_writeOutputReport_fn* writeOutputReport;
  kw_writeFeatureReport_fn* writeFeatureReport;
  kw_readFeatureReport_fn* readFeatureReport;
};

// The simulator and the loaded library are shared by the whole suite, so engine state such as the
// device ids carries over from one test to the next. `rec` is new for each test and its address is
// handed to the engine, so a test that starts the engine must stop it before it ends.
class TamselLibrary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sim_ = new kwsim::testing::DevsimProcess(KW_DEVSIM_PATH);
    ASSERT_TRUE(sim_->start());
    for (const char* line : {"plug headset-1f47 1-1 hs1", "plug headset-1f45 1-2 hs2", "plug bootloader-170d 1-3 bl"}) {
      std::vector<std::string> words;
      std::string w;
      // Splits the line at spaces. The terminating zero also ends a word, so the last one is
      // stored before the loop breaks: the first line gives four words, from "plug" to "hs1". Two
      // spaces in a row would give an empty word.
      for (const char* p = line;; ++p) {
        if (*p == ' ' || !*p) {
          words.push_back(w);
          w.clear();
          if (!*p) break;
        } else {
          w += *p;
        }
      }
      ASSERT_EQ(sim_->cli(words), 0) << line;
    }
    // The library takes the simulator from the environment when it is first used.
    ::setenv("KW_DEVSIM_DIR", sim_->folder().c_str(), 1);
    lib_ = new kwplat::SharedLibrary;
    ASSERT_EQ(lib_->open(KW_TAMSEL_PATH), 0u) << lib_->error();
    auto& x = exports_;
    // The chain stops at the first name that cannot be bound, and the pointers after it stay null.
    bool all = lib_->bind("kw_engineVersion", x.engineVersion) && lib_->bind("kw_engineDescription", x.engineDescription) &&
               lib_->bind("kw_startEngine", x.startEngine) && lib_->bind("kw_stopEngine", x.stopEngine) &&
               lib_->bind("kw_pauseEngine", x.pauseEngine) && lib_->bind("kw_resumeEngine", x.resumeEngine) &&
               lib_->bind("kw_isEnginePaused", x.isEnginePaused) &&
               lib_->bind("kw_getEngineIntSetting", x.getEngineIntSetting) &&
               lib_->bind("kw_setEngineIntSetting", x.setEngineIntSetting) &&
               lib_->bind("kw_setEngineStrSetting", x.setEngineStrSetting) &&
               lib_->bind("kw_deviceCount", x.deviceCount) && lib_->bind("kw_queryDeviceIdsList", x.queryDeviceIdsList) &&
               lib_->bind("kw_queryDevicesList", x.queryDevicesList) &&
               lib_->bind("kw_queryDeviceInfo", x.queryDeviceInfo) && lib_->bind("kw_attachDevice", x.attachDevice) &&
               lib_->bind("kw_attachedDeviceCount", x.attachedDeviceCount) &&
               lib_->bind("kw_detachDevice", x.detachDevice) && lib_->bind("kw_isDeviceAttached", x.isDeviceAttached) &&
               lib_->bind("kw_attachedDeviceId", x.attachedDeviceId) &&
               lib_->bind("kw_isEqualDevices", x.isEqualDevices) && lib_->bind("kw_rescanDevices", x.rescanDevices) &&
               lib_->bind("kw_writeOutputReport", x.writeOutputReport) &&
               lib_->bind("kw_writeFeatureReport", x.writeFeatureReport) &&
               lib_->bind("kw_readFeatureReport", x.readFeatureReport);
    ASSERT_TRUE(all);
  }
  static void TearDownTestSuite() {
    // Set-up may have failed halfway, so both the library and this one pointer are checked. The
    // engine is stopped while the simulator it talks to is still running.
    if (lib_ && exports_.stopEngine) exports_.stopEngine();
    // The library stays loaded: its exit-time stop runs with the process.
    (void)lib_->pin();
    delete lib_;
    lib_ = nullptr;
    delete sim_;
    sim_ = nullptr;
  }

  // Starts the engine and waits until the three devices are listed with their
  // HID paths.
  void startWithDevices() {
    ASSERT_EQ(x().startEngine(&rec, &rec, &rec), 0u);
    // 2000 tries with 5 ms between them allow about ten seconds.
    for (int i = 0; i < 2000; ++i) {
      // One list: the two ends of a range must come from the same vector.
      const auto now = listed();
      // A device can be listed before its HID path is known. The count alone would let a test go
      // on with an empty devicePath1, which it needs for attaching.
      if (now.size() == 3 &&
          std::all_of(now.begin(), now.end(), [](const KW::DeviceInfo& d) { return d.devicePath1[0] != 0; }))
        return;
      std::this_thread::sleep_for(5ms);
    }
    // FAIL ends only this helper, not the test that called it.
    FAIL() << "the three devices were not listed";
  }
  std::vector<KW::DeviceInfo> listed() {
    // Eight slots are more than the three devices plugged in, so nothing is cut. `n` goes in as
    // the room and comes back as the number filled.
    std::vector<KW::DeviceInfo> infos(8);
    size_t n = infos.size();
    if (x().queryDevicesList(infos.data(), &n)) return {};
    infos.resize(n);
    return infos;
  }
  KW::DeviceInfo headset(uint16_t productId) {
    for (const auto& d : listed())
      if (d.productId == productId) return d;
    // FAIL and the ASSERT macros return without a value, so they cannot be used in a function that
    // returns one; this records the failure and goes on to return an empty record.
    ADD_FAILURE() << "no headset " << productId;
    return {};
  }

  static const Exports& x() { return exports_; }
  Recorder rec;
  static kwsim::testing::DevsimProcess* sim_;
  static kwplat::SharedLibrary* lib_;
  static Exports exports_;
};

kwsim::testing::DevsimProcess* TamselLibrary::sim_ = nullptr;
kwplat::SharedLibrary* TamselLibrary::lib_ = nullptr;
// Starts with null pointers, which is what the tear-down tests for when binding never took place.
Exports TamselLibrary::exports_{};

}  // namespace

// Runs first: the list is empty before the first start.
TEST_F(TamselLibrary, ArgumentTable) {
  uint8_t report[8] = {0x50};
  // No device is listed yet, so the id is unknown. After a stop the same call answers Cancelled
  // instead, as the end of this test shows.
  EXPECT_EQ(x().attachDevice(1, "/dev/hidraw0"), err::NotFound);
  EXPECT_EQ(x().writeOutputReport(report, sizeof report), err::NotConnected);

  // Neither start value is a possible answer, so each call must have written its half.
  uint32_t major = 7, minor = 7;
  x().engineVersion(&major, nullptr);
  x().engineVersion(nullptr, &minor);
  EXPECT_EQ(major, 1u);
  EXPECT_EQ(minor, 0u);

  char16_t text[40];
  // Room for the 26 characters but not for the ending zero: one short. The call stores 27 here,
  // and the next one uses it.
  size_t length = 26;
  EXPECT_EQ(x().engineDescription(text, &length), err::NotEnoughMemory);
  EXPECT_EQ(length, 27u);
  // Fills the array with a visible mark. With a length of 27 the call may write indexes 0 to 26,
  // so the mark at 27 must survive.
  std::fill(std::begin(text), std::end(text), u'#');
  EXPECT_EQ(x().engineDescription(text, &length), 0u);
  EXPECT_EQ(length, 27u);
  EXPECT_EQ(std::u16string(text), u"KAV USB HID Sensor Library");
  EXPECT_EQ(text[27], u'#');  // nothing beyond the given length is touched
  size_t zero = 0;
  EXPECT_EQ(x().engineDescription(text, &zero), err::InvalidParameter);
  EXPECT_EQ(x().engineDescription(nullptr, &length), err::InvalidParameter);
  EXPECT_EQ(x().engineDescription(text, nullptr), err::InvalidParameter);

  struct Setting {
    const char16_t* name;
    uint32_t result;
  } settings[] = {{u"read_input_data", 0}, {u"READ_INPUT_DATA", 0}, {u"Read_Input_Data", 0},
                  {u"read_input", err::NotSupported}, {u"", err::NotSupported}};
  int value = -1;
  EXPECT_EQ(x().getEngineIntSetting(&value, u"read_input_data"), 0u);
  EXPECT_EQ(value, 1);  // on from the start
  for (const auto& s : settings) {
    // The names are plain ASCII, so narrowing each char16_t to a char loses nothing.
    SCOPED_TRACE(std::string(s.name, s.name + std::char_traits<char16_t>::length(s.name)));
    EXPECT_EQ(x().setEngineIntSetting(s.name, 0), s.result);
    value = -1;
    EXPECT_EQ(x().getEngineIntSetting(&value, s.name), s.result);
    if (s.result == 0) {
      EXPECT_EQ(value, 0);
    }
    // 5 shows that a non-zero value is stored as on, not as a number. It also leaves the switch on
    // after each accepted name, so the rest of the suite runs with reading enabled.
    EXPECT_EQ(x().setEngineIntSetting(s.name, 5), s.result);
    if (s.result == 0) {
      EXPECT_EQ(x().getEngineIntSetting(&value, s.name), 0u);
      EXPECT_EQ(value, 1);
    }
  }
  EXPECT_EQ(x().getEngineIntSetting(nullptr, u"read_input_data"), err::InvalidParameter);
  EXPECT_EQ(x().getEngineIntSetting(&value, nullptr), err::InvalidParameter);
  EXPECT_EQ(x().setEngineIntSetting(nullptr, 1), err::InvalidParameter);
  EXPECT_EQ(x().setEngineStrSetting(nullptr, u"x"), err::InvalidParameter);
  // The name is valid for the int calls, yet the string call refuses it.
  EXPECT_EQ(x().setEngineStrSetting(u"read_input_data", u"1"), err::CallNotImplemented);

  startWithDevices();
  EXPECT_EQ(x().startEngine(&rec, &rec, &rec), err::AlreadyExists);
  EXPECT_EQ(x().deviceCount(), 3u);

  uint64_t ids[4] = {};
  size_t count = 0;
  EXPECT_EQ(x().queryDeviceIdsList(ids, &count), err::InvalidParameter);
  EXPECT_EQ(x().queryDeviceIdsList(nullptr, &count), err::InvalidParameter);
  EXPECT_EQ(x().queryDeviceIdsList(ids, nullptr), err::InvalidParameter);
  // Room for one of three ids: the call succeeds and the list is cut.
  count = 1;
  EXPECT_EQ(x().queryDeviceIdsList(ids, &count), 0u);
  EXPECT_EQ(count, 1u);
  const auto all = listed();
  EXPECT_EQ(ids[0], all[0].id);  // the first in list order
  KW::DeviceInfo one;
  size_t zeroCount = 0;
  EXPECT_EQ(x().queryDevicesList(&one, &zeroCount), err::InvalidParameter);
  // `count` is still 1 here, so the null buffer alone causes the refusal.
  EXPECT_EQ(x().queryDevicesList(nullptr, &count), err::InvalidParameter);

  EXPECT_EQ(x().queryDeviceInfo(nullptr, all[1].id), 0u);  // presence only
  EXPECT_EQ(x().queryDeviceInfo(&one, all[1].id), 0u);
  // `one` and all[1] are separate copies of one record: the comparison goes by content, not by
  // address or id.
  EXPECT_TRUE(x().isEqualDevices(&one, &all[1]));
  EXPECT_FALSE(x().isEqualDevices(&one, &all[0]));
  // Ids begin at 1, so 0 never names a device.
  EXPECT_EQ(x().queryDeviceInfo(&one, 0), err::NotFound);
  // Ids only grow, and 1000 past the last one listed is far beyond those given out so far.
  EXPECT_EQ(x().queryDeviceInfo(&one, all.back().id + 1000), err::NotFound);

  const KW::DeviceInfo hs = headset(0x1F47);
  EXPECT_EQ(x().attachDevice(hs.id, nullptr), err::InvalidParameter);
  EXPECT_EQ(x().attachDevice(hs.id, "/dev/not-its-path"), err::InvalidParameter);
  // The path is a real one, but it does not help when the id is unknown.
  EXPECT_EQ(x().attachDevice(hs.id + 1000, hs.devicePath1), err::NotFound);
  EXPECT_EQ(x().detachDevice(), 0u);  // nothing open: no callback
  EXPECT_EQ(rec.count("detached"), 0u);
  EXPECT_EQ(x().readFeatureReport(report, sizeof report), err::NotConnected);

  ASSERT_EQ(x().attachDevice(hs.id, hs.devicePath1), 0u);
  // count() instead of waitCount(): the callback must already have run when attachDevice returns.
  EXPECT_EQ(rec.count("attached 0"), 1u);  // before the call returned
  EXPECT_EQ(x().attachDevice(hs.id, hs.devicePath1), err::AlreadyExists);
  EXPECT_EQ(rec.count("attached 0"), 1u);
  EXPECT_EQ(x().attachedDeviceCount(), 1u);
  EXPECT_TRUE(x().isDeviceAttached(hs.id));
  EXPECT_FALSE(x().isDeviceAttached(hs.id + 1));
  // These argument checks run with a device open, so a refusal comes from the argument and not
  // from a missing device.
  std::vector<uint8_t> big(600, 0);
  EXPECT_EQ(x().writeOutputReport(big.data(), big.size()), err::InvalidParameter);
  EXPECT_EQ(x().writeOutputReport(report, 0), err::InvalidParameter);
  EXPECT_EQ(x().writeOutputReport(nullptr, 4), err::InvalidParameter);
  EXPECT_EQ(x().writeFeatureReport(nullptr, 4), err::InvalidParameter);
  EXPECT_EQ(x().readFeatureReport(report, 0), err::InvalidParameter);
  // A report shorter than the device's own length is accepted.
  EXPECT_EQ(x().writeOutputReport(report, 3), 0u);
  EXPECT_EQ(x().detachDevice(), 0u);
  // The read thread may close first and report it from its own thread.
  EXPECT_TRUE(rec.waitCount("detached", 1));
  // Leaves time for a second "detached" to show up; without the pause the exact count below could
  // pass too early.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(rec.count("detached"), 1u);
  EXPECT_EQ(x().attachedDeviceId(), 0u);

  x().pauseEngine();
  EXPECT_TRUE(x().isEnginePaused());
  EXPECT_EQ(x().deviceCount(), 0u);
  // Read without waiting: pauseEngine has emptied the list and reported all three devices by the
  // time it returns.
  EXPECT_EQ(rec.count("disconnected 100"), 3u);
  x().resumeEngine();
  EXPECT_FALSE(x().isEnginePaused());
  // Three lines come from the start and three from the resume. The devices are reported again from
  // another thread, so this one has to wait.
  EXPECT_TRUE(rec.waitCount("connected 1", 6));
  x().stopEngine();
  x().stopEngine();  // a second stop finds nothing to do
  // A stopped engine answers Cancelled before the id matters, unlike the NotFound at the top of
  // this test.
  EXPECT_EQ(x().attachDevice(hs.id, hs.devicePath1), err::Cancelled);
  EXPECT_EQ(x().writeFeatureReport(report, sizeof report), err::Cancelled);
}

// The host may spell a device path in another letter case; the device is opened
// through the record's own path, and that is the path it stays open under.
TEST_F(TamselLibrary, AttachThroughAPathInAnotherLetterCase) {
  startWithDevices();
  // Looked up afresh, since a device gets a new id each time the engine is started again.
  const KW::DeviceInfo hs = headset(0x1F45);
  std::string upper = hs.devicePath1;
  // The lambda takes an unsigned char because toupper is undefined for negative values. A path
  // such as /dev/hidraw0 becomes /DEV/HIDRAW0.
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  // Without a lower-case letter in the path both spellings would be the same, and the test would
  // prove nothing.
  ASSERT_NE(upper, hs.devicePath1);
  ASSERT_EQ(x().attachDevice(hs.id, upper.c_str()), 0u);
  EXPECT_TRUE(x().isDeviceAttached(hs.id));
  uint8_t battery[3] = {0x50, 0, 0};
  // A successful read shows that the device was really opened, not just marked as attached.
  EXPECT_EQ(x().readFeatureReport(battery, sizeof battery), 0u);
  KW::DeviceInfo listedNow;
  ASSERT_EQ(x().queryDeviceInfo(&listedNow, hs.id), 0u);
  // The record has two path slots and the test does not depend on which one holds the path, only
  // on its original spelling being kept.
  EXPECT_TRUE(std::strcmp(listedNow.devicePath1, hs.devicePath1) == 0 ||
              std::strcmp(listedNow.devicePath2, hs.devicePath1) == 0);
  // Unplugged, the device opened under the other spelling is closed and reported once.
  ASSERT_EQ(sim_->cli({"unplug", "hs2"}), 0);
  EXPECT_TRUE(rec.waitCount("detached", 1));
  // Reason 0 is a change by notification, so the removal was noticed without a rescan request.
  EXPECT_TRUE(rec.waitCount("disconnected 0", 1));
  EXPECT_EQ(x().attachedDeviceCount(), 0u);
  x().stopEngine();
}
