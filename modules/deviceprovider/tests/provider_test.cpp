// The engine on the in-process device simulator: reports, unplug, pause, stale
// closes, hung writes and stops from callbacks, with every callback recorded
// with its thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "common/log.h"
#include "modules/deviceprovider/device_provider.h"
#include "platform/debug_output.h"
#include "platform/usb/snapshot_view.h"
#include "platform/win32_error.h"
#include "tools/devsim/inprocess_backend.h"

using namespace Tamsel;
namespace err = kwplat::err;
using namespace std::chrono_literals;

namespace {

struct Recorder : KW::IDeviceConnectionCallback, KW::IDeviceOpenCallback, KW::IDeviceDataCallback {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::string> log;
  std::vector<KW::DeviceInfo> connected;
  std::mutex hookLock;
  std::function<void(const std::string&)> hook_;  // runs on the callback's thread
  void setHook(std::function<void(const std::string&)> h) {
    std::lock_guard l(hookLock);
    hook_ = std::move(h);
  }
  void add(const std::string& s) {
    std::function<void(const std::string&)> h;
    {
      std::lock_guard l(m);
      log.push_back(s);
    }
    cv.notify_all();
    {
      std::lock_guard l(hookLock);
      h = hook_;
    }
    if (h) h(s);
  }
  void onDeviceConnected(const KW::DeviceInfo* i, uint32_t reason) override {
    {
      std::lock_guard l(m);
      connected.push_back(*i);
    }
    add("connected " + std::to_string(reason));
  }
  void onDeviceUpdated(const KW::DeviceInfo*, uint32_t) override { add("updated"); }
  void onDeviceDisconnected(const KW::DeviceInfo* i) override { add("disconnected " + std::to_string(i->changeReason)); }
  void onDeviceAttached(const KW::DeviceInfo*, uint32_t) override { add("attached"); }
  void onDeviceDetached(const KW::DeviceInfo*) override { add("detached"); }
  void onInputReport(const uint8_t* d, size_t n) override { add("input " + std::to_string(d[0]) + " " + std::to_string(n)); }
  void onReadError(uint32_t e, uint32_t x) override { add("readError " + std::to_string(e) + " " + std::to_string(x)); }
  void clear() {
    std::lock_guard l(m);
    log.clear();
  }
  size_t count(const std::string& s) {
    std::lock_guard l(m);
    return std::count(log.begin(), log.end(), s);
  }
  bool waitCount(const std::string& s, size_t n) {
    std::unique_lock l(m);
    return cv.wait_for(l, 10s, [&] { return (size_t)std::count(log.begin(), log.end(), s) >= n; });
  }
};

class Engine : public ::testing::Test {
 protected:
  kwsim::SimBus bus;
  kwsim::InProcessBackend sim{bus};
  Recorder rec;
  std::unique_ptr<DeviceProvider> engine;

  void SetUp() override {
    kwplat::setDeviceBackend(sim.backend());
    hidResetLibrary();
    engine = std::make_unique<DeviceProvider>(sim.backend());
  }
  void TearDown() override {
    engine->stop();
    engine.reset();
    hidResetLibrary();
    kwplat::setDeviceBackend(nullptr);
  }
  std::string plug(const std::string& model, const std::string& port) {
    std::string key;
    EXPECT_EQ(bus.plug(*kwsim::modelSpec(model), port, "", key), 0u);
    return key;
  }
  // Returns once a scan that began after the call has been dispatched. The
  // monitor runs one scan at a time and each new request is made after the
  // previous scan's walk: of the three walks seen, at most the first began
  // before the call, and the third begins only when the second's callbacks
  // are done.
  bool settleScans() {
    struct Seen {
      std::mutex m;
      std::condition_variable cv;
      int walks = 0;
    };
    auto seen = std::make_shared<Seen>();
    engine->monitorForTests().setScanHook([seen] {
      std::lock_guard l(seen->m);
      ++seen->walks;
      seen->cv.notify_all();
    });
    bool ok = true;
    for (int i = 1; i <= 3 && ok; ++i) {
      engine->rescan();
      std::unique_lock l(seen->m);
      ok = seen->cv.wait_for(l, 30s, [&] { return seen->walks >= i; });
    }
    engine->monitorForTests().setScanHook(nullptr);
    return ok;
  }
  // The first listed device once its HID path is known (notifications of the
  // plug may still be on their way when the engine starts).
  KW::DeviceInfo firstWithPath() {
    for (int i = 0; i < 2000; ++i) {
      for (const auto& d : engine->deviceInfos())
        if (d.devicePath1[0]) return d;
      std::this_thread::sleep_for(5ms);
    }
    ADD_FAILURE() << "no device with a HID path";
    return {};
  }
  KW::DeviceInfo startAndAttach() {
    EXPECT_EQ(engine->start(&rec, &rec, &rec), 0u);
    KW::DeviceInfo first = firstWithPath();
    EXPECT_EQ(engine->attachDevice(first.id, first.devicePath1), 0u);
    return first;
  }
  size_t connectedCount() {
    std::lock_guard l(rec.m);
    return rec.connected.size();
  }
};

}  // namespace

TEST_F(Engine, CallingOrder) {
  std::string hs = plug("headset-1f47", "1-1");
  uint8_t b[4] = {1};
  EXPECT_EQ(engine->attachDevice(1, "/dev/hidraw0"), err::NotFound);  // before the first start
  EXPECT_EQ(engine->writeOutputReport(b, 4), err::NotConnected);
  KW::DeviceInfo info = startAndAttach();
  EXPECT_EQ(engine->start(&rec, &rec, &rec), err::AlreadyExists);
  EXPECT_EQ(engine->attachDevice(info.id, info.devicePath1), err::AlreadyExists);
  EXPECT_EQ(engine->attachDevice(info.id, "/dev/other"), err::InvalidParameter);
  EXPECT_EQ(rec.count("attached"), 1u);
  engine->detachFromHost();
  engine->detachFromHost();  // nothing open: no callback
  EXPECT_EQ(rec.count("detached"), 1u);
  engine->stop();
  EXPECT_EQ(engine->attachDevice(info.id, info.devicePath1), err::Cancelled);
  EXPECT_EQ(engine->writeOutputReport(b, 4), err::Cancelled);
  EXPECT_EQ(engine->deviceCount(), 0u);
  // Started again: the present device is reported again with a new id.
  EXPECT_EQ(engine->start(&rec, &rec, &rec), 0u);
  EXPECT_GT(firstWithPath().id, info.id);
}

TEST_F(Engine, ReportPaddingAndFeatureRules) {
  std::string hs = plug("headset-1f47", "1-1");  // output 64, feature 64
  KW::DeviceInfo info = startAndAttach();
  std::vector<uint8_t> data(600, 0xAB);
  data[0] = 0x01;
  struct Row {
    bool feature;
    size_t length;
    uint32_t result;
    size_t sent;  // 0: nothing reaches the device
  } rows[] = {
      {false, 10, 0, 64}, {false, 64, 0, 64}, {false, 65, err::WriteFault, 0 /* the device takes whole reports */},
      {false, 600, err::InvalidParameter, 0}, {true, 10, 0, 64}, {true, 64, 0, 64},
      {true, 65, err::InvalidParameter, 0},  // would be cut: refused, not reported as done
      {true, 0, err::InvalidParameter, 0},
  };
  for (const auto& r : rows) {
    size_t before = bus.writeLog(hs).size();
    uint32_t rc = r.feature ? engine->writeFeatureReport(data.data(), r.length)
                            : engine->writeOutputReport(data.data(), r.length);
    EXPECT_EQ(rc, r.result) << r.feature << " " << r.length;
    auto log = bus.writeLog(hs);
    if (r.sent && rc == 0) {
      ASSERT_EQ(log.size(), before + 1);
      EXPECT_EQ(log.back().size(), r.sent);
      if (r.length < r.sent) {
        EXPECT_EQ(log.back()[r.length], 0);  // zero padding
      }
    } else if (r.result == err::InvalidParameter) {
      EXPECT_EQ(log.size(), before);
    }
  }
  // A feature read copies back at most what the caller asked for.
  ASSERT_EQ(bus.setFeatureAnswer(hs, {'P', 9, 8, 7, 6}), 0u);
  uint8_t small[4] = {'P', 0, 0, 0xEE};  // the last byte is not the caller's to fill
  EXPECT_EQ(engine->readFeatureReport(small, 3), 0u);
  EXPECT_EQ(small[1], 9);
  EXPECT_EQ(small[2], 8);
  EXPECT_EQ(small[3], 0xEE);
  (void)info;
}

TEST_F(Engine, OddFeatureLengths) {
  // A device with feature reports longer than the 256-byte staging area gets a
  // short report padded to its full length.
  kwsim::DeviceSpec spec = *kwsim::modelSpec("bootloader-170d");
  spec.hid[0].reportDescriptor = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00,
                                  0x75, 0x08, 0x96, 0x2C, 0x01, 0x09, 0x01, 0xB1, 0x02, 0x95, 0x40,
                                  0x09, 0x01, 0x81, 0x02, 0xC0};
  std::string key;
  ASSERT_EQ(bus.plug(spec, "1-1", "odd", key), 0u);
  startAndAttach();
  uint8_t data[10] = {0, 1, 2};
  EXPECT_EQ(engine->writeFeatureReport(data, sizeof data), 0u);
  auto log = bus.writeLog(key);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].size(), 301u);  // the report id byte counts, as on Windows
}

TEST_F(Engine, UnplugOfTheOpenDeviceReportsOnce) {
  std::string hs = plug("headset-1f47", "1-1");
  startAndAttach();
  ASSERT_EQ(bus.pushInput(hs, {0x05, 1, 2}), 0u);
  ASSERT_TRUE(rec.waitCount("input 5 64", 1));
  ASSERT_EQ(bus.unplug(hs), 0u);
  ASSERT_TRUE(rec.waitCount("disconnected 0", 1));
  ASSERT_TRUE(rec.waitCount("detached", 1));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(rec.count("detached"), 1u);
  EXPECT_EQ(rec.count("disconnected 0"), 1u);
  EXPECT_EQ(engine->attachedDeviceCount(), 0u);
}

TEST_F(Engine, PauseDropsEverythingAndAScanInFlightCannotBringItBack) {
  plug("headset-1f47", "1-1");
  KW::DeviceInfo info = startAndAttach();
  // Hold the next scan after its walk, pause meanwhile, then let it finish.
  std::mutex gate;
  std::condition_variable gateCv;
  bool inScan = false, release = false;
  engine->monitorForTests().setScanHook([&] {
    std::unique_lock l(gate);
    inScan = true;
    gateCv.notify_all();
    gateCv.wait(l, [&] { return release; });
  });
  // The list is filled before its callbacks run: wait for the arrival's own.
  for (int i = 0; i < 2000 && connectedCount() == 0; ++i) std::this_thread::sleep_for(5ms);
  ASSERT_EQ(connectedCount(), 1u);
  const size_t connectedBefore = connectedCount();
  engine->rescan();
  {
    std::unique_lock l(gate);
    ASSERT_TRUE(gateCv.wait_for(l, 10s, [&] { return inScan; }));
  }
  engine->pause();
  {
    std::lock_guard l(rec.m);
    auto detached = std::find(rec.log.begin(), rec.log.end(), "detached");
    auto dropped = std::find(rec.log.begin(), rec.log.end(), "disconnected 100");
    ASSERT_NE(dropped, rec.log.end());
    EXPECT_LT(detached, dropped);
  }
  {
    std::lock_guard l(gate);
    release = true;
  }
  gateCv.notify_all();
  std::this_thread::sleep_for(200ms);
  engine->monitorForTests().setScanHook(nullptr);
  EXPECT_EQ(engine->deviceCount(), 0u);
  EXPECT_EQ(connectedCount(), connectedBefore);
  EXPECT_TRUE(engine->isPaused());
  engine->resume();
  ASSERT_TRUE(rec.waitCount("connected 1", 1));
  EXPECT_GT(firstWithPath().id, info.id);
}

TEST_F(Engine, ReadThreadNeverClosesAFreshlyReattachedDevice) {
  plug("headset-1f47", "1-1");
  KW::DeviceInfo info = startAndAttach();
  // Hold the read thread in its error callback while the host detaches and
  // attaches again. The detach must meet a read in progress; on a loaded machine
  // the read thread may not have begun one yet, so try again until it does.
  std::mutex m;
  std::condition_variable cv;
  bool inError = false, go = false;
  rec.setHook([&](const std::string& s) {
    if (s.rfind("readError", 0) != 0) return;
    std::unique_lock l(m);
    inError = true;
    cv.notify_all();
    cv.wait(l, [&] { return go; });
  });
  std::thread host;
  for (int attempt = 0; attempt < 20; ++attempt) {
    std::this_thread::sleep_for(50ms);  // let the read thread reach its read
    host = std::thread([&] { engine->detachFromHost(); });
    std::unique_lock l(m);
    if (cv.wait_for(l, 2s, [&] { return inError; })) break;
    l.unlock();
    host.join();
    rec.clear();
    ASSERT_EQ(engine->attachDevice(info.id, info.devicePath1), 0u);
  }
  ASSERT_TRUE(host.joinable());
  {
    std::unique_lock l(m);
    ASSERT_TRUE(inError);
  }
  host.join();
  ASSERT_EQ(engine->attachDevice(info.id, info.devicePath1), 0u);
  {
    std::lock_guard l(m);
    go = true;
  }
  cv.notify_all();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(engine->attachedDeviceCount(), 1u);
  EXPECT_EQ(rec.count("detached"), 1u);
  EXPECT_EQ(rec.count("readError 1223 501"), 1u);
  rec.setHook(nullptr);
}

TEST_F(Engine, AHungWriteDoesNotHoldDetachOrStop) {
  std::string hs = plug("headset-1f47", "1-1");
  startAndAttach();
  ASSERT_EQ(bus.setFault(hs, "writeHang", 1), 0u);
  uint8_t b[4] = {1, 2, 3, 4};
  uint32_t result = 0;
  std::thread writer([&] { result = engine->writeOutputReport(b, sizeof b); });
  while (bus.writeLog(hs).empty()) std::this_thread::sleep_for(1ms);
  engine->detachFromHost();  // returns: the close cancels the write
  writer.join();
  EXPECT_EQ(result, err::WriteFault);
  EXPECT_EQ(engine->attachedDeviceCount(), 0u);
}

TEST_F(Engine, StopFromCallbacksDoesNotWaitForItself) {
  std::string hs = plug("headset-1f47", "1-1");
  std::atomic<int> stops{0};
  rec.setHook([&](const std::string& s) {
    if (s.rfind("input", 0) == 0 && stops++ == 0) engine->stop();
  });
  startAndAttach();
  ASSERT_EQ(bus.pushInput(hs, {0x05}), 0u);
  ASSERT_TRUE(rec.waitCount("input 5 64", 1));
  for (int i = 0; i < 200 && engine->attachedDeviceCount(); ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(engine->attachedDeviceCount(), 0u);
  EXPECT_EQ(rec.count("detached"), 0u);  // nothing is reported while stopping

  // And from the enumeration thread.
  rec.setHook([&](const std::string& s) {
    if (s.rfind("connected", 0) == 0) engine->stop();
  });
  const size_t before = connectedCount();
  // The read thread that stopped the engine ends once its callback has returned;
  // until then a start answers 183.
  uint32_t started = kwplat::err::AlreadyExists;
  for (int i = 0; i < 400 && started == kwplat::err::AlreadyExists; ++i) {
    started = engine->start(&rec, &rec, &rec);
    if (started == kwplat::err::AlreadyExists) std::this_thread::sleep_for(5ms);
  }
  ASSERT_EQ(started, 0u);
  for (int i = 0; i < 2000 && connectedCount() == before; ++i) std::this_thread::sleep_for(5ms);
  ASSERT_GT(connectedCount(), before);
  for (int i = 0; i < 200 && engine->deviceCount(); ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(engine->deviceCount(), 0u);
  rec.setHook(nullptr);
}

TEST_F(Engine, StressAttachDetachWritesAndReads) {
  std::string hs = plug("headset-1f47", "1-1");
  KW::DeviceInfo info = startAndAttach();
  std::atomic<bool> done{false};
  std::thread writer([&] {
    uint8_t b[8] = {1};
    while (!done) (void)engine->writeOutputReport(b, sizeof b);
  });
  std::thread pusher([&] {
    while (!done) {
      (void)bus.pushInput(hs, {0x05, 1});
      std::this_thread::sleep_for(100us);
    }
  });
  for (int i = 0; i < 100; ++i) {
    engine->detachFromHost();
    (void)engine->attachDevice(info.id, info.devicePath1);
  }
  done = true;
  writer.join();
  pusher.join();
  engine->stop();
  // Every open was closed exactly once: attaches and detaches pair up.
  EXPECT_LE(rec.count("detached"), rec.count("attached"));
  EXPECT_GE(rec.count("detached") + 1, rec.count("attached"));
}

// A part of the tree that cannot be read keeps only the devices below it
// listed; an unplug elsewhere is still reported.
TEST_F(Engine, UnreadablePartsHoldOnlyTheirOwnDevices) {
  std::string hs = plug("headset-1f47", "1-1");
  std::string loader = plug("bootloader-170d", "1-2");
  std::string other = plug("headset-1f45", "1-3");
  std::string hubKey;
  ASSERT_EQ(bus.addHub("1-4", 4, "", hubKey), 0u);
  std::string deep = plug("headset-1f46", "1-4.1");
  ASSERT_EQ(engine->start(&rec, &rec, &rec), 0u);
  auto listed = [&] {
    std::vector<std::u16string> names;
    for (const auto& d : engine->deviceInfos()) names.push_back(d.name);
    return names.size();
  };
  for (int i = 0; i < 2000 && listed() < 4; ++i) std::this_thread::sleep_for(5ms);
  ASSERT_EQ(listed(), 4u);

  struct Row {
    const char* what;
    std::string faulty, op;
  } rows[] = {
      {"descriptor of a boot loader", loader, "descriptor"},
      {"the headset's own port", other, "descriptor"},
      {"ports of a hub", hubKey, "hubPortCount"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_EQ(bus.setFault(row.faulty, row.op, err::GenFailure), 0u);
    rec.clear();
    ASSERT_TRUE(settleScans());
    EXPECT_EQ(rec.count("disconnected 0") + rec.count("disconnected 1"), 0u);  // a gap is no removal
    EXPECT_EQ(listed(), 4u);
    ASSERT_EQ(bus.clearFaults(row.faulty), 0u);
  }

  // The boot loader's descriptor fails while a headset elsewhere is unplugged.
  ASSERT_EQ(bus.setFault(loader, "descriptor", err::GenFailure), 0u);
  rec.clear();
  ASSERT_EQ(bus.unplug(hs), 0u);
  ASSERT_TRUE(rec.waitCount("disconnected 0", 1));
  ASSERT_TRUE(settleScans());
  EXPECT_EQ(rec.count("disconnected 0") + rec.count("disconnected 1"), 1u);
  EXPECT_EQ(listed(), 3u);
}

// One scan of the monitor takes every notification queued meanwhile and a
// requested rescan, one pass each. An unreadable hub is hit by every pass of
// it: the line that says so comes once per scan.
TEST_F(Engine, AnUnreadablePartIsLoggedOncePerScan) {
  plug("headset-1f47", "1-1");
  std::string hubKey;
  ASSERT_EQ(bus.addHub("1-4", 4, "", hubKey), 0u);
  plug("headset-1f46", "1-4.1");
  ASSERT_EQ(bus.setFault(hubKey, "hubPortCount", err::GenFailure), 0u);

  struct Lines {
    std::mutex m;
    std::vector<std::u16string> all;
  };
  auto lines = std::make_shared<Lines>();
  kwplat::setDebugOutputHook([lines](std::u16string_view line) {
    std::lock_guard l(lines->m);
    lines->all.emplace_back(line);
  });
  KW::disableFileLog();
  KW::enableDebuggerLog();
  KW::setLogLevel(KW::LogLevelError);
  ASSERT_EQ(KW::startLogging(), 0u);

  struct Gate {
    std::mutex m;
    std::condition_variable cv;
    int passes = 0;
    bool open = false;
  };
  auto gate = std::make_shared<Gate>();
  struct Sink : ISysDeviceConnectionCallback {
    void onDeviceConnected(const UsbDeviceRecord&, uint32_t) override {}
    void onDeviceUpdated(const UsbDeviceRecord&, uint32_t) override {}
    void onDeviceDisconnected(const UsbDeviceRecord&, uint32_t) override {}
  } sink;
  UsbConnectionManager monitor(sim.backend());
  // The first scan holds the monitor until three notifications and a rescan
  // request wait: the next scan takes them all.
  monitor.setScanHook([gate] {
    std::unique_lock l(gate->m);
    ++gate->passes;
    gate->cv.notify_all();
    gate->cv.wait(l, [&] { return gate->open; });
  });
  ASSERT_EQ(monitor.start({kwplat::devclass::Hid, kwplat::devclass::UsbDevice}, &sink), 0u);
  {
    std::unique_lock l(gate->m);
    ASSERT_TRUE(gate->cv.wait_for(l, 30s, [&] { return gate->passes >= 1; }));
  }
  for (const char16_t* path : {u"/dev/hidraw90", u"/dev/hidraw91", u"/dev/hidraw92"})
    monitor.onConnectionEvent(KW::ConnectTypeArrival, kwplat::devclass::Hid, path);
  monitor.requestRescan();
  {
    std::lock_guard l(gate->m);
    gate->open = true;
  }
  gate->cv.notify_all();
  {
    std::unique_lock l(gate->m);
    ASSERT_TRUE(gate->cv.wait_for(l, 30s, [&] { return gate->passes >= 5; }));
  }
  monitor.stop();
  KW::stopLogging();  // writes what is queued
  kwplat::setDebugOutputHook(nullptr);

  std::lock_guard l(lines->m);
  size_t gapLines = 0;
  for (const auto& line : lines->all)
    if (line.find(u"Part of the USB tree could not be read") != std::u16string::npos) ++gapLines;
  // Two scans: the first alone, the second with its four passes.
  EXPECT_EQ(gate->passes, 5);
  EXPECT_EQ(gapLines, 2u);
}

// "read_input_data" off: a report already awaited may still come, then none
// until it is on again.
TEST_F(Engine, InputReportSwitch) {
  std::string hs = plug("headset-1f47", "1-1");
  startAndAttach();
  ASSERT_EQ(bus.pushInput(hs, {0x05, 1}), 0u);
  ASSERT_TRUE(rec.waitCount("input 5 64", 1));
  engine->setReadInputData(false);
  EXPECT_FALSE(engine->readInputData());
  ASSERT_EQ(bus.pushInput(hs, {0x06, 1}), 0u);  // may end the read in progress
  std::this_thread::sleep_for(100ms);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(bus.pushInput(hs, {0x07, 1}), 0u);
  std::this_thread::sleep_for(200ms);
  EXPECT_LE(rec.count("input 6 64"), 1u);
  EXPECT_EQ(rec.count("input 7 64"), 0u);
  engine->setReadInputData(true);
  ASSERT_EQ(bus.pushInput(hs, {0x08, 1}), 0u);
  EXPECT_TRUE(rec.waitCount("input 8 64", 1));
}

namespace {
// A notifier that refuses every subscription with one error.
struct RefusingNotifier : kwplat::usb::IDeviceNotifier {
  uint32_t error;
  explicit RefusingNotifier(uint32_t e) : error(e) {}
  uint32_t subscribe(std::optional<kwplat::Guid>, kwplat::usb::DeviceChangeCallback,
                     std::unique_ptr<kwplat::usb::ISubscription>&) override {
    return error;
  }
};
struct NoCallbacks : ISysDeviceConnectionCallback {
  void onDeviceConnected(const UsbDeviceRecord&, uint32_t) override {}
  void onDeviceUpdated(const UsbDeviceRecord&, uint32_t) override {}
  void onDeviceDisconnected(const UsbDeviceRecord&, uint32_t) override {}
};
}  // namespace

TEST_F(Engine, ListenerAndMonitorStartCodes) {
  const std::vector<kwplat::Guid> classes{kwplat::devclass::Hid};
  DeviceConnectionListener listener(sim.backend()->notifier);
  auto ignore = [](KW::ConnectType, const kwplat::Guid&, const char16_t*) {};
  EXPECT_EQ(listener.start({}, ignore), err::InvalidParameter);
  ASSERT_EQ(listener.start(classes, ignore), 0u);
  EXPECT_EQ(listener.start(classes, ignore), err::AlreadyExists);
  listener.stop();
  listener.stop();
  EXPECT_EQ(listener.start(classes, ignore), 0u);  // a stopped listener starts again
  listener.stop();
  DeviceConnectionListener refused(std::make_shared<RefusingNotifier>(err::AccessDenied));
  EXPECT_EQ(refused.start(classes, ignore), err::AccessDenied);

  NoCallbacks cb;
  UsbConnectionManager monitor(sim.backend());
  EXPECT_EQ(monitor.start({}, &cb), err::InvalidParameter);
  ASSERT_EQ(monitor.start(classes, &cb), 0u);
  EXPECT_EQ(monitor.start(classes, &cb), err::AlreadyExists);
  monitor.stop();
  EXPECT_EQ(monitor.start(classes, &cb), 0u);
  monitor.stop();
  auto backend = std::make_shared<kwplat::DeviceBackend>(*sim.backend());
  backend->notifier = std::make_shared<RefusingNotifier>(err::ServiceNotActive);
  UsbConnectionManager refusedMonitor(backend);
  EXPECT_EQ(refusedMonitor.start(classes, &cb), err::ServiceNotActive);
  // The engine passes the monitor's code on.
  DeviceProvider refusedEngine(backend);
  EXPECT_EQ(refusedEngine.start(&rec, &rec, &rec), err::ServiceNotActive);
}

// The walk and every interface pass of a scan answer from one reading of the
// tree: a device plugged in the middle of a scan cannot be half seen, and a
// scan costs one trip to the source.
TEST_F(Engine, AScanReadsTheTreeOnce) {
  plug("headset-1f47", "1-1");
  plug("headset-1f52", "1-2");
  // Shared with the engine's threads, which may still scan after the body ends.
  struct Counts {
    std::atomic<int> reads{0};
    std::mutex m;
    std::condition_variable cv;
    std::vector<int> readsAtScanEnd;
  };
  auto c = std::make_shared<Counts>();
  auto view = std::make_shared<kwplat::usb::SnapshotView>([c, &bus = bus](kwplat::usb::Snapshot& s) {
    ++c->reads;
    s = bus.snapshot();
    return err::Success;
  });
  auto counted = std::make_shared<kwplat::DeviceBackend>(*sim.backend());
  counted->topology = view;
  counted->nodes = view;
  engine->stop();
  engine = std::make_unique<DeviceProvider>(counted);
  engine->monitorForTests().setScanHook([c] {
    std::lock_guard l(c->m);
    c->readsAtScanEnd.push_back(c->reads.load());
    c->cv.notify_all();
  });
  ASSERT_EQ(engine->start(&rec, &rec, &rec), 0u);
  for (int i = 0; i < 2000 && connectedCount() < 2; ++i) std::this_thread::sleep_for(5ms);
  ASSERT_EQ(connectedCount(), 2u);
  for (int i = 0; i < 3; ++i) {
    std::unique_lock l(c->m);
    const size_t before = c->readsAtScanEnd.size();
    l.unlock();
    engine->rescan();
    l.lock();
    ASSERT_TRUE(c->cv.wait_for(l, 10s, [&] { return c->readsAtScanEnd.size() > before; }));
  }
  std::lock_guard l(c->m);
  const auto& ends = c->readsAtScanEnd;
  ASSERT_GE(ends.size(), 4u);
  // Between the ends of two scans in a row, with no other reader of this view
  // but the engine, the tree was read exactly once.
  const size_t n = ends.size();
  EXPECT_EQ(ends[n - 1] - ends[n - 2], 1);
  EXPECT_EQ(ends[n - 2] - ends[n - 3], 1);
}
