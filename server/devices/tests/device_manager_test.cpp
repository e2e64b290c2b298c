// The device manager over a scripted provider: attach and its failures, the
// reconnect series, device use, recognition through the audio endpoints,
// headset commands with their limits and pacing, input reports and head
// tracking.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "fake_provider.h"
#include "fakes.h"
#include "platform/text.h"

namespace {

using namespace std::chrono_literals;

struct Fixture : ::testing::Test {
  fake::Provider provider;
  fake::Dispatcher dispatcher;
  fake::DataProvider data;
  std::shared_ptr<fake::Listener> listener = std::make_shared<fake::Listener>();
  std::shared_ptr<fake::Launcher> launcher = std::make_shared<fake::Launcher>();
  bool runOnce = false;
  int restored = 0;
  std::vector<uint8_t> firmware;
  // Not Ok: how every firmware read fails instead of answering.
  srv::FirmwareRead firmwareFailure = srv::FirmwareRead::Ok;
  std::atomic<int> firmwareReads{0};
  // Runs first in every firmware read, on the reading thread, with the path.
  std::function<void(const std::string&)> onFirmwareRead;
  std::mutex readPathsLock;
  std::vector<std::string> readPaths;
  std::unique_ptr<srv::DeviceManager> dm;

  void SetUp() override { fake::gProvider = &provider; }
  void TearDown() override {
    if (dm) dm->stop();
    dm.reset();
    fake::gProvider = nullptr;
  }
  void make(srv::DeviceManagerTimings t = {}) {
    srv::DeviceManagerSetup s;
    s.timings = t;
    s.listener = listener;
    s.launcher = launcher;
    s.deviceProvider = fake::fakeDeviceProviderBinding();
    s.headTracker = fake::fakeHeadTrackerBinding();
    s.takeRunOnceFlag = [this] { return std::exchange(runOnce, false); };
    s.restoreRunOnceFlag = [this] { ++restored; };
    s.readFirmware = [this](const std::string& path, std::vector<uint8_t>& a) {
      if (onFirmwareRead) onFirmwareRead(path);
      {
        std::lock_guard l(readPathsLock);
        readPaths.push_back(path);
      }
      ++firmwareReads;
      a.clear();
      if (firmwareFailure != srv::FirmwareRead::Ok) return firmwareFailure;
      a = firmware;
      return a.empty() ? srv::FirmwareRead::ReadFailed : srv::FirmwareRead::Ok;
    };
    dm = std::make_unique<srv::DeviceManager>(std::move(s));
    dm->setDispatcher(&dispatcher);
    dm->setDataProvider(&data);
    ASSERT_EQ(dm->start(), 0u);
  }
  void plug(const KW::DeviceInfo& d) {
    {
      std::lock_guard l(provider.m);
      provider.devices.push_back(d);
    }
    dm->onDeviceConnected(&d, 0);
  }
  // The two render endpoints and the microphone of the attached headset.
  void bringEndpoints(const KW::DeviceInfo& d, uint32_t micError = 0) {
    const std::u16string a = kwplat::toUtf16(d.audioPath1), b = kwplat::toUtf16(d.audioPath2);
    dm->onAudioDeviceArrived({a, u"{0.0.0.00000000}.{B}", u"Speakers", 0, 0});
    dm->onAudioDeviceArrived({b, u"{0.0.0.00000000}.{A}", u"Chat", 0, 0});
    dm->onAudioDeviceArrived({b, u"{0.0.1.00000000}.{C}", u"Mic", 1, micError});
  }
  void recognize(uint16_t product) {
    const auto d = fake::headset(1, product);
    plug(d);
    bringEndpoints(d);
    ASSERT_TRUE(dm->isHeadsetAttached());
    dispatcher.clear();
  }
};

std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s += static_cast<char>(v);
  return s;
}

TEST_F(Fixture, RecognitionAnnouncesOnceTheThirdEndpointArrivesAndStartsTheDesktopProgram) {
  make();
  const auto d = fake::headset(7, 0x1F47);
  plug(d);
  EXPECT_EQ(listener->watchedNow().size(), 2u);
  EXPECT_TRUE(dispatcher.ofType(5).empty());
  // An endpoint of an interface that is no group key changes nothing.
  dm->onAudioDeviceArrived({u"USB\\VID_0ECB&PID_1F47&MI_04\\x", u"{0.0.0.00000000}.{Z}", u"Other", 0, 0});
  bringEndpoints(d);
  auto pushes = dispatcher.ofType(5);
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].data.size(), 2841u);
  EXPECT_EQ(pushes[0].data[0], 1);
  KW::DeviceInfo rec;
  std::memcpy(static_cast<void*>(&rec), pushes[0].data.data() + 1, sizeof rec);
  EXPECT_EQ(rec.id, 7u);
  EXPECT_STREQ(rec.audioPath1, "{0.0.0.00000000}.{A}");
  EXPECT_STREQ(rec.audioPath2, "{0.0.0.00000000}.{B}");
  EXPECT_STREQ(rec.audioPath3, "{0.0.1.00000000}.{C}");
  ASSERT_EQ(launcher->starts().size(), 1u);
  EXPECT_EQ(launcher->starts()[0], std::vector<std::string>{"-TRAY"});
  // After recognition a removal changes nothing.
  dm->onAudioDeviceRemoved(u"{0.0.1.00000000}.{C}");
  EXPECT_STREQ(dm->currentDeviceInfo().audioPath3, "{0.0.1.00000000}.{C}");
  // Unplugging: the detach announces connected 0.
  {
    std::lock_guard l(provider.m);
    provider.devices.clear();
  }
  dm->onDeviceDetached(&d);
  pushes = dispatcher.ofType(5);
  ASSERT_EQ(pushes.size(), 2u);
  EXPECT_EQ(pushes[1].data[0], 0);
  EXPECT_FALSE(dm->isHeadsetAttached());
}

// A microphone in error holds the recognition back while a second one waits;
// its removal lets the second count, and the headset is announced like any other.
TEST_F(Fixture, RecognitionByARemovalIsAnnouncedAndStartsTheDesktopProgram) {
  make();
  const auto d = fake::headset(3, 0x1F47);
  plug(d);
  bringEndpoints(d, 5);
  dm->onAudioDeviceArrived({kwplat::toUtf16(d.audioPath2), u"{0.0.1.00000000}.{D}", u"Mic 2", 1, 0});
  ASSERT_FALSE(dm->isHeadsetAttached());
  EXPECT_TRUE(dispatcher.ofType(5).empty());
  EXPECT_TRUE(launcher->starts().empty());
  dm->onAudioDeviceRemoved(u"{0.0.1.00000000}.{C}");
  EXPECT_TRUE(dm->isHeadsetAttached());
  const auto pushes = dispatcher.ofType(5);
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].data[0], 1);
  KW::DeviceInfo rec;
  std::memcpy(static_cast<void*>(&rec), pushes[0].data.data() + 1, sizeof rec);
  EXPECT_EQ(rec.id, 3u);
  EXPECT_STREQ(rec.audioPath3, "{0.0.1.00000000}.{D}");
  ASSERT_EQ(launcher->starts().size(), 1u);
  EXPECT_EQ(launcher->starts()[0], std::vector<std::string>{"-TRAY"});
}

TEST_F(Fixture, SelectionRules) {
  struct Case {
    uint16_t product;
    uint32_t micError;
    bool secondMic;
    bool recognized;
    bool fullRescan;
  } cases[] = {{0x1F47, 0, false, true, false},
               {0x1F47, 5, false, false, true},  // a microphone in error does not count
               {0x1F52, 5, false, true, true}};  // two endpoints are enough for this model
  for (const auto& c : cases) {
    SCOPED_TRACE(c.product);
    fake::Provider p;
    fake::gProvider = &p;
    srv::DeviceManager::AudioGroups groups;
    groups[u"a"] = {u"A", {{u"{0.0.0.00000000}.{B}", u"", false, 0}}};
    groups[u"B"] = {u"B", {{u"{0.0.0.00000000}.{A}", u"x", false, 0}, {u"{0.0.1.00000000}.{C}", u"m", true, c.micError}}};
    if (c.secondMic) groups[u"B"].endpoints.push_back({u"{0.0.1.00000000}.{D}", u"m2", true, 0});
    KW::DeviceInfo rec;
    bool periodic = false;
    const bool ok = srv::DeviceManager::selectAudioEndpoints(groups, rec, c.product == 0x1F52 ? 2 : 3, periodic);
    EXPECT_EQ(ok, c.recognized);
    EXPECT_EQ(periodic, c.fullRescan);
    EXPECT_EQ(std::u16string(rec.audioName2), u"A");  // an entry without a name takes its group's
    fake::gProvider = &provider;
  }
  // A second microphone never counts.
  srv::DeviceManager::AudioGroups groups;
  groups[u"a"] = {u"A", {{u"{0.0.0.00000000}.{B}", u"", false, 0}, {u"{0.0.1.00000000}.{C}", u"", true, 0},
                         {u"{0.0.1.00000000}.{D}", u"", true, 0}}};
  KW::DeviceInfo rec;
  bool periodic = false;
  EXPECT_FALSE(srv::DeviceManager::selectAudioEndpoints(groups, rec, 3, periodic));
}

TEST_F(Fixture, RunOnceGivesForegroundOnceAndIsPutBackWhenTheStartFails) {
  make();
  runOnce = true;
  launcher->result = 2;
  recognize(0x1F47);
  ASSERT_EQ(launcher->starts().size(), 1u);
  EXPECT_EQ(launcher->starts()[0], std::vector<std::string>{"-FOREGROUND"});
  EXPECT_EQ(restored, 1);
}

TEST_F(Fixture, UnrecognizedHeadsetUnpluggedSendsNoConnectionPush) {
  make();
  const auto d = fake::headset(1, 0x1F47);
  plug(d);
  dm->onDeviceDetached(&d);
  EXPECT_TRUE(dispatcher.ofType(5).empty());
}

// The headset is closed from another thread (an unplug seen by the provider)
// while the attach is finishing: the attach must not record it as open.
TEST_F(Fixture, ADetachThatOvertakesTheAttachLeavesNoStaleState) {
  make();
  provider.insideEnableRead = [] {
    std::thread unplugged([] { (void)fake::fakeDeviceProviderBinding().detachDevice(); });
    unplugged.join();
  };
  const auto d = fake::headset(1, 0x1F47);
  plug(d);
  EXPECT_EQ(provider.callsNamed("detach").size(), 1u);
  EXPECT_EQ(dm->currentDeviceInfo().id, 0u);
  // Its endpoints arriving now must not announce a headset that is not open.
  bringEndpoints(d);
  EXPECT_FALSE(dm->isHeadsetAttached());
  EXPECT_TRUE(dispatcher.ofType(5).empty());
  // Opened again, it is recorded as usual.
  EXPECT_TRUE(dm->attachHeadset(d));
  EXPECT_EQ(dm->currentDeviceInfo().id, d.id);
}

TEST_F(Fixture, FailedEnableOfInputReadingClosesTheDeviceBeforeTheNextPath) {
  make();
  provider.enableReadResult = 31;
  const auto d = fake::headset(1, 0x1F47);
  plug(d);
  // Both paths were tried: the first one was closed again, so the second could open.
  EXPECT_EQ(provider.callsNamed(std::string("attach ") + d.devicePath1).size(), 1u);
  EXPECT_EQ(provider.callsNamed(std::string("attach ") + d.devicePath2).size(), 1u);
  EXPECT_EQ(provider.callsNamed("detach").size(), 2u);
  // Nothing stays open, so a later attach is possible.
  provider.enableReadResult = 0;
  EXPECT_TRUE(dm->attachHeadset(d));
}

TEST_F(Fixture, FailingProbeIsRetriedInSeriesUntilItSucceeds) {
  srv::DeviceManagerTimings t;
  t.reconnectInterval = 5ms;
  t.reconnectAttempts = 3;
  make(t);
  for (int i = 0; i < 8; ++i) provider.probeResults.push_back(31);  // two paths per attempt
  const auto d = fake::headset(1, 0x1F47);
  plug(d);
  for (int i = 0; i < 500 && provider.callsNamed("set read1").empty(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(provider.callsNamed("set read1").size(), 1u);
  EXPECT_GE(provider.callsNamed("rescan").size(), 4u);  // more than one series of three
  EXPECT_EQ(provider.callsNamed("detach").size(), 8u);
  EXPECT_EQ(dm->deviceProvider().attachedDeviceCount(), 1u);
}

TEST_F(Fixture, DeviceUseStopClosesAndResumeAttachesAgain) {
  make();
  recognize(0x1F47);
  dm->setDeviceUse(9, true, 100);
  dm->setDeviceUse(9, true, 100);  // the same entry once
  EXPECT_TRUE(dm->isDeviceUseStopped());
  EXPECT_EQ(provider.callsNamed("pause").size(), 1u);
  auto pushes = dispatcher.ofType(5);
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].data[0], 0);
  // A headset plugged in now is only reported as raw.
  const auto second = fake::headset(2, 0x1F46);
  plug(second);
  EXPECT_EQ(dispatcher.ofType(35).size(), 1u);
  EXPECT_EQ(dm->deviceProvider().attachedDeviceCount(), 0u);
  dm->setDeviceUse(9, false, 101);  // another process of the client: still stopped
  EXPECT_TRUE(dm->isDeviceUseStopped());
  dm->removeDeviceUseClient(9);
  EXPECT_FALSE(dm->isDeviceUseStopped());
  EXPECT_EQ(provider.callsNamed("resume").size(), 1u);
  EXPECT_EQ(dm->deviceProvider().attachedDeviceId(), 1u);
}

TEST_F(Fixture, RecoveryHeadsetAndBootLoadersBringTheDesktopProgramForward) {
  srv::DeviceManagerTimings t;
  t.firmwareCheckDelay = 0ms;
  make(t);
  struct Case {
    uint16_t vendor, product;
    std::vector<uint8_t> answer;
    uint16_t pushedProduct;
    bool started;
  } cases[] = {
      {0x0ECB, 0x1F4A, {0x51, 0, 0, 0, 0, 0, 0, 3, 2, 1, 0, 0, 0}, 0xDEAD, true},
      {0x0ECB, 0x1F4A, {0x51, 0, 0, 1, 0, 0, 0, 3, 2, 1, 0, 0, 0}, 0x1F4A, false},
      // 1.255.0 is a present version, whatever a signed sum says.
      {0x0ECB, 0x1F4A, {0x51, 0, 0xFF, 1, 0, 0, 0, 3, 2, 1, 0, 0, 0}, 0x1F4A, false},
      {0x0ECB, 0x1F4A, {}, 0x1F4A, false},  // a failed read needs no recovery
      {0x170D, 0x0001, {}, 0x0001, true},
      {0xBE57, 0x0001, {}, 0x0001, true},
  };
  uint64_t id = 50;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.product);
    dispatcher.clear();
    const size_t before = launcher->starts().size();
    firmware = c.answer;
    KW::DeviceInfo d;
    d.id = ++id;  // the provider never gives an id twice
    d.vendorId = c.vendor;
    d.productId = c.product;
    dm->onDeviceConnected(&d, 0);
    ASSERT_TRUE(dispatcher.waitFor(35, 1));
    for (int i = 0; i < 500 && c.started && launcher->starts().size() == before; ++i) std::this_thread::sleep_for(10ms);
    auto raw = dispatcher.ofType(35);
    ASSERT_EQ(raw.size(), 1u);
    KW::DeviceInfo rec;
    std::memcpy(static_cast<void*>(&rec), raw[0].data.data() + 1, sizeof rec);
    EXPECT_EQ(rec.productId, c.pushedProduct);
    EXPECT_EQ(launcher->starts().size(), before + (c.started ? 1 : 0));
    if (c.started) {
      EXPECT_EQ(launcher->starts().back(), std::vector<std::string>{"-FOREGROUND"});
    }
  }
}

// The arrival's firmware check waits and reads off the provider's enumeration
// thread, and its answer serves every later list request of the same device.
TEST_F(Fixture, FirmwareCheckLeavesTheEnumerationThreadAndIsReadOncePerDevice) {
  srv::DeviceManagerTimings t;
  t.firmwareCheckDelay = std::chrono::hours(1);
  make(t);
  firmware = {0x51, 0, 0, 0, 0, 0, 0, 3, 2, 1, 0, 0, 0};  // needs recovery
  KW::DeviceInfo d;
  d.id = 60;
  d.vendorId = 0x0ECB;
  d.productId = 0x1F4A;
  {
    std::lock_guard l(provider.m);
    provider.devices.push_back(d);
  }
  auto arrival = std::async(std::launch::async, [&] { dm->onDeviceConnected(&d, 0); });
  ASSERT_EQ(arrival.wait_for(10s), std::future_status::ready) << "the arrival waited for the firmware check";
  EXPECT_TRUE(dispatcher.ofType(35).empty());  // pushed once the check is done

  for (int i = 0; i < 100; ++i) {
    const auto list = dm->presentDevices();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].productId, 0xDEAD);
  }
  EXPECT_EQ(firmwareReads.load(), 1);

  // Unplugged before its check came due: only the removal is announced.
  dm->onDeviceDisconnected(&d);
  auto raw = dispatcher.ofType(35);
  ASSERT_EQ(raw.size(), 1u);
  EXPECT_EQ(raw[0].data[0], 0);
  auto stopped = std::async(std::launch::async, [&] { dm->stop(); });
  EXPECT_EQ(stopped.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(dispatcher.ofType(35).size(), 1u);
}

KW::DeviceInfo daskOnItsCable(uint64_t id, const char* path) {
  KW::DeviceInfo d;
  d.id = id;
  d.vendorId = 0x0ECB;
  d.productId = 0x1F4A;
  d.setDevicePath1(path);
  return d;
}

// The raw connection pushes (data type 35) of one device: connected byte and record.
std::vector<std::pair<char, KW::DeviceInfo>> rawPushesOf(fake::Dispatcher& dispatcher, uint64_t id) {
  std::vector<std::pair<char, KW::DeviceInfo>> out;
  for (const auto& m : dispatcher.ofType(35)) {
    KW::DeviceInfo rec;
    std::memcpy(static_cast<void*>(&rec), m.data.data() + 1, sizeof rec);
    if (rec.id == id) out.push_back({m.data[0], rec});
  }
  return out;
}

// A read the device did not answer (its path not openable yet, or the read
// failing) tells nothing about its firmware: the device is pushed as it came,
// and the next list request reads it again. An answer, once read, serves the
// requests after it.
TEST_F(Fixture, AnUnansweredFirmwareReadIsTriedAgainByTheNextListRequest) {
  srv::DeviceManagerTimings t;
  t.firmwareCheckDelay = 0ms;
  make(t);
  const std::vector<uint8_t> needsRecovery = {0x51, 0, 0, 0, 0, 0, 0, 3, 2, 1, 0, 0, 0};
  uint64_t id = 80;
  for (const srv::FirmwareRead failure : {srv::FirmwareRead::OpenFailed, srv::FirmwareRead::ReadFailed}) {
    SCOPED_TRACE(static_cast<int>(failure));
    const KW::DeviceInfo d = daskOnItsCable(++id, "/dev/hidraw4");
    {
      std::lock_guard l(provider.m);
      provider.devices = {d};
    }
    firmware = needsRecovery;
    firmwareFailure = failure;
    const int readsBefore = firmwareReads.load();
    dm->onDeviceConnected(&d, 0);
    ASSERT_TRUE(dispatcher.waitFor(35, 1));
    const auto pushes = rawPushesOf(dispatcher, d.id);
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].second.productId, 0x1F4A);  // fails closed
    EXPECT_TRUE(launcher->starts().empty());

    firmwareFailure = srv::FirmwareRead::Ok;  // the device answers now
    for (int i = 0; i < 3; ++i) {
      const auto list = dm->presentDevices();
      ASSERT_EQ(list.size(), 1u);
      EXPECT_EQ(list[0].productId, 0xDEAD) << "request " << i;
    }
    EXPECT_EQ(firmwareReads.load() - readsBefore, 2) << "the failed read and one answered read";
    dispatcher.clear();
  }
}

// A device can be reported before its HID interface is (a notification of
// another of its interfaces comes first) and updated with its HID path a
// moment later. A check still waiting reads the path the update brought, and
// the device is pushed with it.
TEST_F(Fixture, AQueuedFirmwareCheckReadsThePathAnUpdateBrought) {
  srv::DeviceManagerTimings t;
  t.firmwareCheckDelay = 0ms;
  // The first check holds the worker until released, so that the second
  // device's check is queued behind it while its update comes in.
  std::promise<void> firstReading, release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> first{true};
  onFirmwareRead = [&](const std::string&) {
    if (!first.exchange(false)) return;
    firstReading.set_value();
    released.wait();
  };
  make(t);
  firmware = {0x51, 0, 0, 0, 0, 0, 0, 3, 2, 1, 0, 0, 0};  // needs recovery
  const KW::DeviceInfo busy = daskOnItsCable(90, "/dev/hidraw2");
  dm->onDeviceConnected(&busy, 0);
  ASSERT_EQ(firstReading.get_future().wait_for(10s), std::future_status::ready);

  KW::DeviceInfo d = daskOnItsCable(91, "");
  dm->onDeviceConnected(&d, 0);
  d.setDevicePath1("/dev/hidraw3");
  dm->onDeviceUpdated(&d, 0);
  release.set_value();
  ASSERT_TRUE(dispatcher.waitFor(35, 2));

  const auto pushes = rawPushesOf(dispatcher, d.id);
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].first, 1);
  EXPECT_STREQ(pushes[0].second.devicePath1, "/dev/hidraw3");
  EXPECT_EQ(pushes[0].second.productId, 0xDEAD);
  std::lock_guard l(readPathsLock);
  EXPECT_EQ(readPaths, (std::vector<std::string>{"/dev/hidraw2", "/dev/hidraw3"}));
}

TEST_F(Fixture, CommandsWithoutHeadsetAndWithBadOperationsGetStatus) {
  make();
  dm->handleHidCommand(3, 119, 201, "x", 1);
  auto st = dispatcher.ofType(7);
  ASSERT_EQ(st.size(), 1u);
  EXPECT_EQ(st[0].data, bytes({0xCA, 0x08, 0, 0, 0x66, 0, 0, 0, 119, 201, 0, 0}));
  EXPECT_EQ(st[0].client, 3u);
  recognize(0x1F4C);
  dm->handleHidCommand(3, 119, 202, "x", 1);
  dm->handleHidCommand(3, 119, 200, "", 0);  // empty: no answer at all
  std::string big(129, 'Q'), huge(65533, 'Q');
  dm->handleHidCommand(3, 119, 200, big.data(), big.size());
  dm->handleHidCommand(3, 119, 200, huge.data(), huge.size());
  st = dispatcher.ofType(7);
  ASSERT_EQ(st.size(), 3u);
  EXPECT_EQ(st[0].data, bytes({13, 0, 0, 0, 0, 0, 0, 0, 119, 202, 0, 0}));
  EXPECT_EQ(st[1].data, bytes({87, 0, 0, 0, 0, 0, 0, 0, 119, 200, 0, 0}));
  EXPECT_EQ(st[2].data, bytes({87, 0, 0, 0, 0, 0, 0, 0, 119, 200, 0, 0}));
  EXPECT_TRUE(provider.callsNamed("getFeature").size() == 1u);  // the probe only
  provider.writeResult = 31;
  dm->handleHidCommand(3, 119, 203, "x", 1);
  st = dispatcher.ofType(7);
  ASSERT_EQ(st.size(), 4u);
  EXPECT_EQ(st[3].data, bytes({31, 0, 0, 0, 0, 0, 0, 0, 119, 203, 0, 0}));
}

TEST_F(Fixture, FeatureWriteReachesOtherSubscribersAndReadAnswersTheRequester) {
  make();
  recognize(0x1F4C);
  dm->handleHidCommand(4, 119, 201, "\x50\x01", 2);
  auto relays = dispatcher.ofType(119);
  ASSERT_EQ(relays.size(), 1u);
  EXPECT_TRUE(relays[0].notify);
  EXPECT_EQ(relays[0].client, 4u);  // the sender, which the dispatcher skips
  EXPECT_EQ(relays[0].op, 2);
  provider.featureAnswer = {'Q', 9, 8, 7};
  dm->handleHidCommand(4, 104, 200, "Q\0\0\0", 4);
  auto answers = dispatcher.ofType(104);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].notify);
  EXPECT_EQ(answers[0].data, bytes({'Q', 9, 8, 7}));
}

TEST_F(Fixture, PacedModelsGetTheGapAndOthersDoNot) {
  srv::DeviceManagerTimings t;
  t.reportGap = 30ms;
  make(t);
  recognize(0x1F47);
  for (int i = 0; i < 3; ++i) dm->handleHidCommand(4, 119, 203, "\x01\x02", 2);
  auto writes = provider.callsNamed("output");
  ASSERT_EQ(writes.size(), 3u);
  for (size_t i = 1; i < writes.size(); ++i) EXPECT_GE(writes[i].start - writes[i - 1].end, 30ms);
}

TEST_F(Fixture, UnpacedModelNeverWaits) {
  srv::DeviceManagerTimings t;
  t.reportGap = std::chrono::hours(1);
  make(t);
  recognize(0x1F4C);
  auto done = std::async(std::launch::async, [&] {
    for (int i = 0; i < 3; ++i) dm->handleHidCommand(4, 119, 203, "\x01\x02", 2);
  });
  ASSERT_EQ(done.wait_for(30s), std::future_status::ready) << "a write waited for the gap";
  EXPECT_EQ(provider.callsNamed("output").size(), 3u);
}

TEST_F(Fixture, InputReportsFollowTheCommandTable) {
  make();
  const uint8_t battery[] = {0x10, 0x55};
  dm->onInputReport(battery, sizeof battery);  // nothing recognized yet
  EXPECT_TRUE(dispatcher.all().empty());
  recognize(0x1F47);
  const uint8_t noType[] = {0x52, 1}, noRow[] = {0x01, 1};
  dm->onInputReport(noType, sizeof noType);
  dm->onInputReport(noRow, sizeof noRow);
  EXPECT_TRUE(dispatcher.all().empty());
  dm->injectVirtualHidData(5, 25, 2, reinterpret_cast<const char*>(battery), sizeof battery);
  auto got = dispatcher.ofType(104);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].data, bytes({0x10, 0x55}));
  EXPECT_EQ(got[0].client, 0u);
}

std::vector<uint8_t> orientationReport(int16_t x, int16_t y, int16_t z, int16_t w) {
  std::vector<uint8_t> r(21, 0);
  r[0] = 0x05;
  const int16_t v[4] = {x, y, z, w};
  for (int i = 0; i < 4; ++i) {
    r[11 + 2 * i] = static_cast<uint8_t>(v[i]);
    r[12 + 2 * i] = static_cast<uint8_t>(static_cast<uint16_t>(v[i]) >> 8);
  }
  return r;
}

int16_t q14At(const std::string& m, size_t off) {
  return static_cast<int16_t>(static_cast<uint8_t>(m[off]) | (static_cast<uint8_t>(m[off + 1]) << 8));
}

TEST_F(Fixture, BuiltInTrackerIsCorrectedAndRecentered) {
  make();
  recognize(0x1F48);
  const auto identity = orientationReport(0, 0, 0, 16384);
  dm->onInputReport(identity.data(), identity.size());
  auto got = dispatcher.ofType(113);
  ASSERT_EQ(got.size(), 1u);
  ASSERT_EQ(got[0].data.size(), 21u);
  EXPECT_EQ(got[0].data.substr(11, 8), bytes({0, 0, 0, 0, 0xBF, 0xD2, 0x41, 0x2D}));
  // Recenter: the capturing sample is P h P^-1, the next one the identity.
  const uint8_t recenter[] = {0x04, 1};
  dm->onInputReport(recenter, sizeof recenter);
  const auto turned = orientationReport(6270, 0, 0, 15137);
  dm->onInputReport(turned.data(), turned.size());
  dm->onInputReport(turned.data(), turned.size());
  got = dispatcher.ofType(113);
  ASSERT_EQ(got.size(), 3u);
  const int expectCapture[4] = {0, 6269, 0, 15136}, expectNext[4] = {0, 0, 0, 16384};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(q14At(got[1].data, 11 + 2 * i), expectCapture[i], 1) << i;
    EXPECT_NEAR(q14At(got[2].data, 11 + 2 * i), expectNext[i], 1) << i;
  }
  // The same report from another model passes unchanged.
  dm->onDeviceDetached(&provider.devices[0]);
  dispatcher.clear();
  {
    std::lock_guard l(provider.m);
    provider.devices.clear();
    provider.attachedId = 0;
  }
  recognize(0x1F47);
  dm->onInputReport(identity.data(), identity.size());
  got = dispatcher.ofType(113);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].data, std::string(identity.begin(), identity.end()));
}

TEST_F(Fixture, SwitchingTheBuiltInTrackerOffSendsFiveIdentityMessages) {
  make();
  recognize(0x1F48);
  dm->handleHidCommand(4, 111, 201, "O\0", 2);
  auto got = dispatcher.ofType(113);
  ASSERT_EQ(got.size(), 5u);
  for (auto& m : got) EXPECT_EQ(m.data.substr(11, 10), bytes({0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0}));
}

TEST_F(Fixture, SeparateTrackerRunsOnlyWhileEnabledAndWatched) {
  make();
  provider.trackerIds = {77};
  dm->addHeadTrackingClient(1);  // no tracker yet: nothing
  EXPECT_TRUE(provider.trackerSets.empty());
  KW::DeviceInfo tracker;
  tracker.id = 77;
  dm->onFreespaceDeviceConnected(&tracker, false);  // attach enables and, with a client, starts
  EXPECT_EQ(provider.trackerSets, std::vector<bool>{true});
  auto state = dispatcher.ofType(111);
  ASSERT_EQ(state.size(), 1u);
  EXPECT_EQ(state[0].data, bytes({'N', 1}));
  dm->removeHeadTrackingClient(1);
  EXPECT_EQ(provider.trackerSets, (std::vector<bool>{true, false}));
  dm->handleHidCommand(2, 111, 201, "O\0", 2);  // switched off by a client
  state = dispatcher.ofType(111);
  ASSERT_EQ(state.size(), 2u);
  EXPECT_EQ(state[1].data, bytes({'N', 0}));
  dm->handleHidCommand(2, 111, 201, "X\1", 2);
  dm->handleHidCommand(2, 111, 201, "O", 1);
  auto st = dispatcher.ofType(7);
  ASSERT_EQ(st.size(), 2u);
  EXPECT_EQ(st[0].data, bytes({13, 0, 0, 0, 0x2E, 1, 0, 0, 111, 1, 0, 0}));
  EXPECT_EQ(st[1].data, bytes({87, 0, 0, 0, 0x2E, 1, 0, 0, 111, 1, 0, 0}));
  dm->handleHidCommand(2, 111, 200, "N", 1);
  auto answer = dispatcher.ofType(111);
  EXPECT_EQ(answer.back().data, bytes({'N', 0}));
  EXPECT_FALSE(answer.back().notify);
}

// Two known headsets: the second is neither attached nor announced while the
// first is open, and takes over when the first goes.
TEST_F(Fixture, SecondHeadsetTakesOverWhenTheFirstGoes) {
  make();
  const auto first = fake::headset(1, 0x1F47), second = fake::headset(2, 0x1F46);
  plug(first);
  plug(second);
  EXPECT_EQ(provider.callsNamed(std::string("attach ") + second.devicePath1).size(), 0u);
  EXPECT_EQ(dm->currentDeviceInfo().id, 1u);
  bringEndpoints(first);
  ASSERT_TRUE(dm->isHeadsetAttached());
  dispatcher.clear();
  {
    std::lock_guard l(provider.m);
    provider.devices.erase(provider.devices.begin());
  }
  (void)fake::fakeDeviceProviderBinding().detachDevice();  // the provider closes the unplugged headset
  dm->onDeviceDisconnected(&first);
  EXPECT_EQ(provider.attachedId, 2u);
  EXPECT_EQ(dm->currentDeviceInfo().id, 2u);
  auto pushes = dispatcher.ofType(5);
  ASSERT_EQ(pushes.size(), 1u);  // the first one's disconnection only, until the second is recognized
  EXPECT_EQ(pushes[0].data[0], 0);
}

// A read failure: the provider closes the headset and the reconnect task
// attaches it again.
TEST_F(Fixture, ReadErrorReattachesTheHeadset) {
  srv::DeviceManagerTimings t;
  t.reconnectInterval = 5ms;
  make(t);
  const auto d = fake::headset(1, 0x1F47);
  plug(d);
  ASSERT_EQ(provider.callsNamed("set read1").size(), 1u);
  dm->onReadError(31, 501);
  (void)fake::fakeDeviceProviderBinding().detachDevice();
  for (int i = 0; i < 500 && provider.callsNamed("set read1").size() < 2; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(provider.callsNamed("set read1").size(), 2u);
  EXPECT_EQ(provider.attachedId, 1u);
  EXPECT_EQ(dm->currentDeviceInfo().id, 1u);
}

// Whether the attach probes the headset, and how, by model.
TEST_F(Fixture, ProbeByModel) {
  struct Row {
    uint16_t product;
    size_t probes;
  } rows[] = {{0x1F47, 1}, {0x1F48, 1}, {0x1F45, 1}, {0x1F52, 0}};
  uint64_t id = 0;
  make();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.product);
    const auto d = fake::headset(++id, r.product);
    const size_t before = provider.callsNamed("getFeature").size();
    plug(d);
    const auto reads = provider.callsNamed("getFeature");
    ASSERT_EQ(reads.size(), before + r.probes);
    if (r.probes) {
      EXPECT_EQ(reads.back().data, (std::vector<uint8_t>{'P', 0, 0}));
    }
    EXPECT_EQ(provider.attachedId, d.id);
    (void)fake::fakeDeviceProviderBinding().detachDevice();
  }
}

// Attaches from several threads at once open the headset once.
TEST_F(Fixture, ConcurrentAttachesOpenOnce) {
  make();
  const auto d = fake::headset(1, 0x1F47);
  {
    std::lock_guard l(provider.m);
    provider.devices.push_back(d);
  }
  provider.callTime = 0ms;
  std::atomic<int> attached{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([&] { attached += dm->attachHeadset(d) ? 1 : 0; });
  for (auto& t : threads) t.join();
  EXPECT_EQ(attached.load(), 1);
  EXPECT_EQ(provider.callsNamed(std::string("attach ") + d.devicePath1).size(), 1u);
  EXPECT_EQ(provider.callsNamed(std::string("attach ") + d.devicePath2).size(), 0u);
}

// A tracker that goes while another is plugged in: the other is attached and
// started again for the subscribed client.
TEST_F(Fixture, SecondTrackerIsAttachedWhenTheFirstGoes) {
  make();
  provider.trackerIds = {77, 78};
  KW::DeviceInfo t1, t2;
  t1.id = 77;
  t2.id = 78;
  dm->onFreespaceDeviceConnected(&t1, true);
  dm->addHeadTrackingClient(1);
  EXPECT_EQ(provider.trackerAttaches, std::vector<uint64_t>{77});
  {
    std::lock_guard l(provider.m);
    provider.trackerCount = 0;  // the library closed it
    provider.trackerRunning = false;
    provider.trackerIds = {78};
  }
  dm->onFreespaceDeviceDisconnected(&t1);
  EXPECT_EQ(provider.trackerAttaches, (std::vector<uint64_t>{77, 78}));
  ASSERT_FALSE(provider.trackerSets.empty());
  EXPECT_TRUE(provider.trackerSets.back());
  auto state = dispatcher.ofType(111);
  ASSERT_GE(state.size(), 2u);
  EXPECT_EQ(state.back().data, bytes({'N', 1}));
}

// Without the head-tracker library the manager starts all the same.
TEST(ProviderBindingAlone, MissingHeadTrackerLibraryGivesACleanStart) {
  fake::Provider provider;
  fake::gProvider = &provider;
  fake::Dispatcher dispatcher;
  fake::DataProvider data;
  srv::DeviceManagerSetup s;
  s.libraryFolder = "/nonexistent/kw-providers";
  s.listener = std::make_shared<fake::Listener>();
  s.deviceProvider = fake::fakeDeviceProviderBinding();
  {
    srv::DeviceManager dm(std::move(s));
    dm.setDispatcher(&dispatcher);
    dm.setDataProvider(&data);
    ASSERT_EQ(dm.start(), 0u);
    EXPECT_FALSE(dm.headTracker().bound());
    dm.addHeadTrackingClient(1);
    dm.recenterHeadTracker(1, true);
    KW::DeviceInfo tracker;
    tracker.id = 5;
    dm.onFreespaceDeviceConnected(&tracker, false);
    const auto d = fake::headset(1, 0x1F47);
    {
      std::lock_guard l(provider.m);
      provider.devices.push_back(d);
    }
    dm.onDeviceConnected(&d, 0);
    EXPECT_EQ(provider.attachedId, 1u);
    dm.stop();
  }
  fake::gProvider = nullptr;
}

}  // namespace
