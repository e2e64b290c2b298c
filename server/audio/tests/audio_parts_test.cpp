/*
 * Exercises the listener, the audio manager, the effects monitor and the format tuner against a
 * simulated audio system and a private registry. The fixtures add endpoints with chosen instance
 * ids, inject faults into single operations and then check callbacks, registry values, formats and
 * log lines. Much of the work under test runs on other threads, so the tests wait on condition
 * variables, drain the simulated notifications or poll the log before they check. Where nothing is
 * supposed to happen, they pause briefly or force a further scan first, so that an unwanted effect
 * has time to show.
 */
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "platform/process.h"

#include "platform/audio/sim_audio.h"
#include "platform/audio/tests/audio_test_support.h"
#include "platform/audio/wave_format.h"
#include "platform/registry/registry.h"
#include "platform/text.h"
#include "server/audio/audio_device_tuner.h"
#include "server/audio/audio_log.h"
#include "server/audio/audio_manager.h"
#include "server/audio/audio_registry.h"
#include "server/audio/endpoint_fx_monitor.h"
#include "server/audio/sys_audio_device_listener.h"

namespace {

namespace au = kwplat::audio;
namespace reg = kwplat::reg;

// Every audio log line, as emitted.
class LogCapture {
 public:
  // The sink captures this object, so the destructor has to remove it before the members go away.
  LogCapture() {
    srv::audiolog::setSink([this](const srv::audiolog::Line& l) {
      std::lock_guard lock(m_);
      lines_.push_back(l);
      cv_.notify_all();
    });
  }
  ~LogCapture() { srv::audiolog::setSink(nullptr); }
  std::vector<srv::audiolog::Line> lines() {
    std::lock_guard lock(m_);
    return lines_;
  }
  // An empty tag selects the lines written without one, as the listener writes them. An empty
  // textPart is found in every text, so leaving it out counts by tag alone.
  size_t count(std::u16string_view tag, std::u16string_view textPart = {}) {
    size_t n = 0;
    for (const auto& l : lines())
      if (l.tag == tag && l.text.find(textPart) != std::u16string::npos) ++n;
    return n;
  }
  bool waitCount(std::u16string_view tag, size_t n, int seconds = 10) {
    std::unique_lock lock(m_);
    // The condition runs with m_ held, so it walks lines_ directly; calling count() here would
    // lock the same mutex twice.
    return cv_.wait_for(lock, std::chrono::seconds(seconds), [&] {
      size_t c = 0;
      for (const auto& l : lines_)
        if (l.tag == tag) ++c;
      return c >= n;
    });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<srv::audiolog::Line> lines_;
};

au::SimEndpointSpec endpoint(const std::string& name, au::DataFlow flow, std::u16string instance,
                             std::u16string friendly = u"Speakers") {
  au::SimEndpointSpec s;
  s.deviceName = name;
  s.flow = flow;
  s.instanceId = std::move(instance);
  // The association repeats the instance id, so an endpoint can be matched through either
  // property.
  s.association = s.instanceId;
  s.friendlyName = std::move(friendly);
  return s;
}

// --- Listener -------------------------------------------------------------------

class RecordingCallback : public srv::ISysAudioDevicesCallback {
 public:
  void onAudioDeviceArrived(const srv::SysAudioEndpoint&) override {}
  void onAudioDeviceRemoved(const std::u16string& id) override {
    std::lock_guard l(m);
    removed.push_back(id);
    cv.notify_all();
  }
  void onAudioDeviceChanged(const std::vector<srv::SysAudioEndpoint>& e) override {
    std::lock_guard l(m);
    changes.push_back(e);
    cv.notify_all();
  }
  void onAudioDeviceError(uint32_t code, uint32_t stage) override {
    std::lock_guard l(m);
    errors.emplace_back(code, stage);
    cv.notify_all();
  }
  template <typename P>
  bool waitUntil(P pred, int ms = 5000) {
    std::unique_lock l(m);
    // The condition is evaluated with m held. It may read the vectors directly but must not lock m
    // again.
    return cv.wait_for(l, std::chrono::milliseconds(ms), pred);
  }
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::u16string> removed;
  std::vector<std::vector<srv::SysAudioEndpoint>> changes;
  std::vector<std::pair<uint32_t, uint32_t>> errors;
};

class ListenerTest : public ::testing::Test {
 protected:
  kwtest::PrivateRegistry registry;
  std::shared_ptr<au::SimAudioSystem> sys = au::SimAudioSystem::create(false);
  RecordingCallback cb;
  // Declared after sys and cb, so it is destroyed before the objects it uses. TearDown stops its
  // thread earlier still, also when an assertion has ended the test body.
  srv::SysAudioDeviceListener listener{sys};
  // A headset of two functions: render on MI_00, render and capture on MI_02.
  std::u16string spk0 = sys->addEndpoint(endpoint("f0", au::DataFlow::Render, u"USB\\VID_0ECB&PID_1F45&MI_00\\1-1:1.0"));
  std::u16string spk2 = sys->addEndpoint(endpoint("f2", au::DataFlow::Render, u"USB\\VID_0ECB&PID_1F45&MI_02\\1-1:1.2"));
  std::u16string mic2 = sys->addEndpoint(endpoint("f2", au::DataFlow::Capture, u"USB\\VID_0ECB&PID_1F45&MI_02\\1-1:1.2", u"Mic"));
  std::u16string other = sys->addEndpoint(endpoint("x", au::DataFlow::Render, u"USB\\VID_1234&PID_0001&MI_00\\2-1:1.0"));
  void TearDown() override { listener.stop(); }
};

TEST_F(ListenerTest, MatchesTheHeadsetsInterfacesAndOnlyThose) {
  LogCapture log;
  ASSERT_EQ(listener.start(&cb), 0u);
  EXPECT_EQ(listener.start(&cb), 183u) << "the thread of the first start still runs";
  listener.requestRescan();  // nothing watched yet: nothing happens
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(cb.changes.empty());
  // No further rescan is requested here. The request made above is still pending and runs as soon
  // as there are paths to watch; the empty path is dropped.
  listener.setWatchedDevices({u"USB\\VID_0ECB&PID_1F45&MI_00\\1-1:1.0", u"USB\\VID_0ECB&PID_1F45&MI_02\\1-1:1.2", u""});
  ASSERT_TRUE(cb.waitUntil([&] { return !cb.changes.empty(); }));
  std::lock_guard l(cb.m);
  const auto& got = cb.changes[0];
  // Three of the four endpoints match: the render one on MI_00 and the render and capture ones on
  // MI_02. The fourth has another vendor id and stays out.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].audioId, spk0);
  EXPECT_EQ(got[0].usbId, u"USB\\VID_0ECB&PID_1F45&MI_00\\1-1:1.0");
  EXPECT_EQ(got[0].capture, 0);
  EXPECT_EQ(got[2].audioId, mic2);
  EXPECT_EQ(got[2].capture, 1);
  EXPECT_EQ(got[2].name, u"Mic");
  EXPECT_EQ(log.count({}, u"Audio device information."), 0u) << "a USB-part match logs no block";
}

TEST_F(ListenerTest, AnEndpointIdInThePathMatchesWithTheBlockAndAFailedReadBlocksOtherPaths) {
  LogCapture log;
  ASSERT_EQ(listener.start(&cb), 0u);
  // A volume fault does not fail the read as a whole, so the endpoint is still reported and
  // carries the error with it.
  sys->setFault(spk0, au::SimOp::Volume, au::E_Fail);
  // This path has no USB prefix, so it can match only by containing the endpoint id.
  listener.setWatchedDevices({u"SWD\\MMDEVAPI\\" + spk0});
  listener.requestRescan();
  ASSERT_TRUE(cb.waitUntil([&] { return !cb.changes.empty(); }));
  {
    std::lock_guard l(cb.m);
    ASSERT_EQ(cb.changes[0].size(), 1u);
    EXPECT_EQ(cb.changes[0][0].error, 0x4005u) << "the volume read's low 16 bits";
  }
  // Setting the watched devices and the rescan may each scan once.
  EXPECT_GE(log.count({}, u"Audio device information.\r\n    Name       : Speakers\r\n    ID         : " + spk0), 1u);

  // The first path holds the id but the endpoint cannot be opened: the second,
  // matching path is not tried.
  sys->setFault(spk2, au::SimOp::DataFlow, au::E_Fail);
  // The watched set is sorted by text, so the leading A and B decide the order in which the paths
  // are tried.
  listener.setWatchedDevices({u"A " + spk2, u"B USB\\VID_0ECB&PID_1F45&MI_02\\1-1:1.2"});
  const size_t before = cb.changes.size();
  listener.requestRescan();
  // The capture endpoint on MI_02 still matches the second path by its USB part, so there is a
  // report to wait for although spk2 is left out.
  ASSERT_TRUE(cb.waitUntil([&] { return cb.changes.size() > before; }));
  std::lock_guard l(cb.m);
  for (const auto& e : cb.changes.back()) EXPECT_NE(e.audioId, spk2);
}

TEST_F(ListenerTest, NotificationsAndErrors) {
  LogCapture log;
  ASSERT_EQ(listener.start(&cb), 0u);
  // A first match shows the thread has registered for notifications.
  listener.setWatchedDevices({u"USB\\VID_0ECB&PID_1F45&MI_00\\1-1:1.0"});
  listener.requestRescan();
  ASSERT_TRUE(cb.waitUntil([&] { return cb.changes.size() >= 1; }));
  // One more scan asked for and reported; false when none reports in time.
  auto scanned = [&] {
    // The listener writes its result line after rescan() has returned. Once a newer line is seen,
    // the change report of that scan, if there was one, is already in cb. The loop gives up after
    // 3000 polls of 10 ms, about 30 seconds.
    const size_t before = log.count({}, u"Rescan devices result: 0");
    listener.requestRescan();
    for (int i = 0; i < 3000; ++i) {
      if (log.count({}, u"Rescan devices result: 0") > before) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  // The endpoints' arrival notices may reach the thread after it registered
  // and ask for scans of their own, under the first set of paths. Only the
  // scan under way when the paths change can still use that set, and scans
  // run one at a time: once a line newer than the change is written, it has
  // reported.
  listener.setWatchedDevices({u"USB\\VID_9999&PID_0001&MI_00\\z"});
  // Delivers the arrival notices still queued, so that they do not ask for scans later while the
  // counts are compared.
  sys->drainNotifications();
  ASSERT_TRUE(scanned());
  size_t matched;
  {
    std::lock_guard l(cb.m);
    // The number of reports made under the first paths. It must not grow from here on, because no
    // endpoint matches the new path.
    matched = cb.changes.size();
  }
  const size_t results = log.count({}, u"Rescan devices result: 0");
  ASSERT_TRUE(scanned());
  // The value 6 equals none of the states the listener compares with, so it leads to neither a
  // removal nor a scan.
  sys->notifyStateChanged(spk0, 6);
  sys->notifyStateChanged(other, au::StateUnplugged);  // any endpoint: the device manager filters
  // The listener checks its ignore flag when a notice is delivered. Draining first lets the
  // unplugged notice through, and draining again before the flag is reset makes sure the removal
  // is dropped.
  sys->drainNotifications();
  listener.setIgnoreEvents(true);
  sys->notifyRemoved(spk0);
  sys->drainNotifications();
  listener.setIgnoreEvents(false);
  {
    std::lock_guard l(cb.m);
    ASSERT_EQ(cb.removed.size(), 1u);
    EXPECT_EQ(cb.removed[0], other);
    EXPECT_EQ(cb.changes.size(), matched) << "a rescan that finds nothing calls nothing";
    EXPECT_GT(log.count({}, u"Rescan devices result: 0"), results);
  }
  // The thread registered long before, so this fault hits the scan alone and is reported with the
  // rescan stage. The low 16 bits of the error, 0x490, are 1168.
  sys->setFault({}, au::SimOp::Enumerate, au::E_NotFound);
  listener.requestRescan();
  ASSERT_TRUE(cb.waitUntil([&] { return !cb.errors.empty(); }));
  std::lock_guard l(cb.m);
  EXPECT_EQ(cb.errors[0], std::make_pair(1168u, srv::kAudioStageRescan));
}

TEST_F(ListenerTest, EnumeratorFailureEndsTheThreadWithStageSixAndStopEndsNotifications) {
  // The enumerator itself can be created, but registering on it fails. start() still returns 0,
  // because the failure happens later on the thread and arrives through the callback.
  sys->setFault({}, au::SimOp::Register, au::E_AccessDenied);
  ASSERT_EQ(listener.start(&cb), 0u);
  ASSERT_TRUE(cb.waitUntil([&] { return !cb.errors.empty(); }));
  EXPECT_EQ(cb.errors[0], std::make_pair(5u, srv::kAudioStageEnumerator));
  sys->clearFaults();
  // The error is reported shortly before the thread ends. Waiting for the end here keeps the next
  // start from returning 183.
  listener.stop();
  ASSERT_EQ(listener.start(&cb), 0u) << "the ended thread allows a new start";
  listener.stop();
  sys->notifyRemoved(spk0);
  sys->drainNotifications();
  std::lock_guard l(cb.m);
  EXPECT_TRUE(cb.removed.empty()) << "no callback after stop";
}

TEST_F(ListenerTest, FullRescanRepeatsUntilCleared) {
  // Set before the start, since the rescan thread reads this plain field without a lock.
  listener.fullRescanPeriod = std::chrono::milliseconds(20);
  ASSERT_EQ(listener.start(&cb), 0u);
  listener.setWatchedDevices({u"USB\\VID_0ECB&PID_1F45&MI_00\\1-1:1.0"});
  listener.requestFullRescan();
  // One request has to produce three reports, which shows that the scan repeats by itself.
  ASSERT_TRUE(cb.waitUntil([&] { return cb.changes.size() >= 3; }));
  listener.clearFullRescan();
  // A scan under way when the repeat is cleared still reports; after that the
  // count must hold still for five periods. Scans that go on repeating never
  // let it.
  auto changes = [&] {
    std::lock_guard l(cb.m);
    return cb.changes.size();
  };
  bool stood = false;
  // Compares the count across pauses of 100 ms, which is five periods of 20 ms, and allows up to
  // 50 attempts, about 5 seconds, for it to settle.
  for (int i = 0; i < 50 && !stood; ++i) {
    const size_t settled = changes();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stood = changes() == settled;
  }
  EXPECT_TRUE(stood) << "the full rescans went on after they were cleared";
}

// --- Audio manager --------------------------------------------------------------

TEST(InstanceIds, UsbIdentityTable) {
  // 0xFFFF stands for a part that could not be read. The table expects VID_12345 to keep its low
  // 16 bits, 0x2345, while 100000000, which does not fit into 32 bits, gives 0xFFFF rather than 0.
  // Missing digits and a digit that is not hexadecimal, as in MI_0G, give 0xFFFF as well, and so
  // does an id without the USB prefix for all three parts.
  struct Case {
    std::u16string id;
    srv::UsbIdentity want;
  } cases[] = {
      {u"USB\\VID_0ECB&PID_1F4C&MI_00\\6&1F&0&0000", {0x0ECB, 0x1F4C, 0}},
      {u"USB\\VID_0ECB&PID_1F4C&MI_03\\6&1F&0&0000", {0x0ECB, 0x1F4C, 3}},
      {u"USB\\VID_0ECB&PID_1F4C", {0x0ECB, 0xFFFF, 0xFFFF}},  // nothing after the product digits
      {u"VID_0ECB&MI_00", {0xFFFF, 0xFFFF, 0xFFFF}},
      {u"USB\\VID_FFFFFFFF&PID_1F45&MI_00\\x", {0xFFFF, 0x1F45, 0}},
      {u"USB\\VID_100000000&PID_1F45&MI_00\\x", {0xFFFF, 0x1F45, 0}},
      {u"USB\\VID_12345&PID_&MI_0G\\x", {0x2345, 0xFFFF, 0xFFFF}},
  };
  for (const auto& c : cases) EXPECT_EQ(srv::parseInstanceIdUsbIds(c.id), c.want) << kwplat::toUtf8(c.id);
}

class ManagerTest : public ::testing::Test {
 protected:
  kwtest::PrivateRegistry registry;
  std::shared_ptr<au::SimAudioSystem> sys = au::SimAudioSystem::create();
  // Passes a chosen system version, administrator rights and service folder to the manager, so the
  // results do not depend on the machine that runs the tests.
  srv::AudioHost host(uint32_t major, uint32_t minor) {
    srv::AudioHost h;
    h.osMajor = major;
    h.osMinor = minor;
    h.isUserAnAdmin = [] { return true; };
    h.serviceFolder = u"/opt/velmorine";
    return h;
  }
  std::u16string readSz(const std::u16string& keyPath, std::u16string_view name) {
    try {
      return srv::audioreg::regReadString(keyPath, name);
    } catch (const srv::audioreg::RegException& e) {
      // A failed read becomes text in angle brackets. A comparison then shows the reason, and a
      // test can check for a missing value by the leading bracket.
      return u"<" + e.message + u">";
    }
  }
};

TEST_F(ManagerTest, FamilyOneInstallsOnceAtStartIntoTheFirstHeadsetEndpoint) {
  LogCapture log;
  // The foreign endpoint is added first, so taking simply the first render endpoint would fail the
  // path check below.
  sys->addEndpoint(endpoint("foreign", au::DataFlow::Render, u"USB\\VID_1234&PID_0001&MI_00\\a"));
  const auto a = sys->addEndpoint(endpoint("a", au::DataFlow::Render, u"USB\\VID_0ECB&PID_1F45&MI_00\\a"));
  sys->addEndpoint(endpoint("b", au::DataFlow::Render, u"USB\\VID_0ECB&PID_1F46&MI_00\\b"));
  srv::AudioManager m(sys, host(6, 1));
  m.start();
  EXPECT_EQ(m.osFamily, 1);
  EXPECT_EQ(log.count(u"Audio Manager", u"Info: OS is Windows 7-8"), 1u);
  const auto p = m.endpointPaths();
  // An endpoint id starts with 17 characters, the 16 of {0.0.0.00000000} and a dot, that are not
  // part of the key name in the store. The rest names the endpoint's key.
  EXPECT_EQ(p.endpointKeyPath, std::u16string(srv::kRenderStorePath) + u"\\" + a.substr(17));
  EXPECT_EQ(p.propertiesPath, p.endpointKeyPath + u"\\Properties");
  EXPECT_EQ(readSz(p.propertiesPath, u"{7A8B74C8-FA66-4460-8542-D6119C59E9D4},0"), u"Software\\SRS Labs\\APO\\");
  EXPECT_EQ(readSz(p.propertiesPath, u"{7A8B74C8-FA66-4460-8542-D6119C59E9D4},1"), u"/opt/velmorine\\apo\\dts-win7\\");
  EXPECT_EQ(readSz(p.propertiesPath, u"{7A8B74C8-FA66-4460-8542-D6119C59E9D4},2"),
            u"/opt/velmorine\\apo\\dts-win7\\slconfig_WIN7.xml");
}

TEST_F(ManagerTest, FamilyThreeNeverInstallsAndPathsFollowEndpoints) {
  srv::AudioManager m(sys, host(10, 0));
  m.start();
  EXPECT_EQ(m.osFamily, 3);
  EXPECT_TRUE(m.endpointPaths().endpointKeyPath.empty());
  // A capture endpoint of the headset changes nothing.
  sys->addEndpoint(endpoint("c", au::DataFlow::Capture, u"USB\\VID_0ECB&PID_1F45&MI_00\\a"));
  sys->drainNotifications();
  EXPECT_TRUE(m.endpointPaths().endpointKeyPath.empty());
  const auto a = sys->addEndpoint(endpoint("a", au::DataFlow::Render, u"USB\\VID_0ECB&PID_1F45&MI_00\\a"));
  // The manager learns of the endpoint through a notification, so its paths can be checked only
  // after the queue is empty.
  sys->drainNotifications();
  EXPECT_EQ(m.endpointPaths().fxPropertiesPath,
            std::u16string(srv::kRenderStorePath) + u"\\" + a.substr(17) + u"\\FxProperties");
  EXPECT_FALSE(srv::audioreg::regKeyExists(m.endpointPaths().propertiesPath + u"\\x"));
  // The paths are known by now, but the value is missing, which shows that nothing was installed.
  EXPECT_TRUE(readSz(m.endpointPaths().propertiesPath, u"{7A8B74C8-FA66-4460-8542-D6119C59E9D4},0").starts_with(u"<"));
  // The last headset endpoint leaves: the paths are forgotten and an installation
  // writes nothing.
  LogCapture log;
  ASSERT_EQ(sys->removeEndpoint(a), 0u);
  sys->drainNotifications();
  EXPECT_TRUE(m.endpointPaths().endpointKeyPath.empty());
  m.installApo();
  EXPECT_EQ(log.count(u"Audio Manager", u"Error: no available device to install APO"), 1u);
  m.setEndpointPaths(u"{0.0.0.00000000}");  // 16 characters: nothing changes
  EXPECT_TRUE(m.endpointPaths().endpointKeyPath.empty());
}

TEST_F(ManagerTest, ProtectedEndpointKeyIsTakenOverOnlyToAddTheEffectsKey) {
  const auto a = sys->addEndpoint(endpoint("a", au::DataFlow::Render, u"USB\\VID_0ECB&PID_1F45&MI_00\\a"));
  const std::u16string sub = std::u16string(au::RenderStoreSubKey) + u"\\" + a.substr(17);
  // Without the effects key the installation has to create it, and for that it needs write access
  // to the protected parent.
  ASSERT_EQ(reg::deleteTree(reg::LocalMachine, sub + u"\\FxProperties"), 0u);
  {
    reg::UniqueKey k;
    // Opened with the rights to change the access list and the owner, as protecting the key alters
    // its security.
    ASSERT_EQ(reg::openKey(reg::LocalMachine, sub, reg::WriteDac | reg::WriteOwner, k.put()), 0u);
    ASSERT_EQ(reg::protectKey(k.get()), 0u);
  }
  LogCapture log;
  srv::AudioManager m(sys, host(6, 1));
  m.start();
  // The message is evaluated only when the check fails, and then shows the last log line as a hint
  // to the cause.
  EXPECT_TRUE(srv::audioreg::regKeyExists(m.endpointPaths().fxPropertiesPath)) << kwplat::toUtf8(log.lines().back().text);
  reg::UniqueKey k;
  ASSERT_EQ(reg::openKey(reg::LocalMachine, sub, reg::ReadControl, k.put()), 0u);
  reg::KeySecurity sec;
  ASSERT_EQ(reg::getKeySecurity(k.get(), &sec), 0u);
  EXPECT_TRUE(sec.isProtected);
  EXPECT_FALSE(sec.administratorsFullControl) << "the system's key is given back as it was";
  // The well-known identifier of the local system account. The installation must hand the
  // ownership back after adding its key.
  EXPECT_EQ(sec.owner, u"S-1-5-18");
  EXPECT_EQ(log.count(u"Audio Manager", u"Error"), 0u);
}

// --- Effects monitor ------------------------------------------------------------

class MonitorTest : public ::testing::Test {
 protected:
  kwtest::PrivateRegistry registry;
  std::u16string fxKey(const std::u16string& guid) {
    return std::u16string(au::RenderStoreSubKey) + u"\\" + guid + u"\\FxProperties";
  }
  // The type is a parameter so that a test can store a switch that is not a DWORD. The display
  // name is written only when one is given, so a later call without it leaves the earlier name in
  // place. A failing assertion in here leaves this helper, not the calling test.
  void setFx(const std::u16string& guid, uint32_t type, std::vector<uint8_t> data, std::u16string name = {}) {
    reg::UniqueKey k;
    ASSERT_EQ(reg::createKey(reg::LocalMachine, fxKey(guid), reg::KeyAllAccess, k.put()), 0u);
    if (!name.empty()) {
      auto b = reg::stringBytes(name);
      ASSERT_EQ(reg::setValue(k.get(), au::pkey::FxDisplayName, reg::RegSz, b.data(), static_cast<uint32_t>(b.size())), 0u);
    }
    ASSERT_EQ(reg::setValue(k.get(), au::pkey::DisableSysFx, type, data.data(), static_cast<uint32_t>(data.size())), 0u);
  }
};

TEST_F(MonitorTest, LogsWhenTheCountChangesAndSkipsUnreadableSwitches) {
  setFx(u"{A}", reg::RegDword, reg::dwordBytes(0), u"Speakers A");
  setFx(u"{B}", reg::RegDword, reg::dwordBytes(1), u"Speakers B");
  setFx(u"{C}", reg::RegBinary, {1, 0, 0, 0});  // not a DWORD: skipped
  {
    reg::UniqueKey k;
    // An endpoint without an effects key, which must not produce a line either.
    ASSERT_EQ(reg::createKey(reg::LocalMachine, std::u16string(au::RenderStoreSubKey) + u"\\{D}", reg::KeyAllAccess, k.put()), 0u);
  }
  LogCapture log;
  srv::EndpointFxMonitor mon;
  mon.startFxMonitoring(std::u16string(srv::kRenderStorePath));
  ASSERT_TRUE(log.waitCount(u"disableSysFx: ", 2));
  // Two lines have arrived; the pause gives a wrong third one, for {C} or {D}, time to appear
  // before the exact counts are checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(log.count(u"disableSysFx values changed", u"-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+"), 1u);
  EXPECT_EQ(log.count(u"disableSysFx: ", u" value = 0 {A} Speakers A"), 1u);
  EXPECT_EQ(log.count(u"disableSysFx: ", u" value = 1 {B} Speakers B"), 1u);
  EXPECT_EQ(log.count(u"disableSysFx: "), 2u);

  // A swap keeps the count: nothing is written. Then a change from another
  // process through the store is seen.
  {
    // One commit, so the monitor never sees the count change half way.
    reg::TransactionScope swap(reg::LocalMachine);
    ASSERT_EQ(swap.status(), 0u);
    // Before the swap {A} is 0 and {B} is 1, afterwards it is the other way round, so one switch
    // is set in both cases.
    setFx(u"{A}", reg::RegDword, reg::dwordBytes(1));
    setFx(u"{B}", reg::RegDword, reg::dwordBytes(0));
    ASSERT_EQ(swap.commit(), 0u);
  }
  // There is no event to wait for when nothing is to be written, so the test gives the monitor 300
  // ms to react wrongly.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(log.count(u"disableSysFx values changed"), 1u);
  // The system's registry tool, as an administrator would use it.
  kwplat::SpawnRequest cli;
  cli.program = KWREG_PROGRAM;
  cli.args = {"add", "HKLM\\" + kwplat::toUtf8(fxKey(u"{B}")), "/v", kwplat::toUtf8(au::pkey::DisableSysFx), "/t",
              "REG_DWORD", "/d", "1", "/f"};
  // Keeps the tool's output out of the test's own. The parent closes its copy once the child has
  // been started.
  const int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  cli.stdoutFd = devnull;
  pid_t child = 0;
  ASSERT_EQ(kwplat::spawnProcess(cli, &child), 0u);
  ::close(devnull);
  int code = -1;
  ASSERT_EQ(kwplat::waitProcess(child, code), 0u);
  ASSERT_EQ(code, 0);
  // Setting {B} back to 1 raises the number of set switches from one to two, so a second heading
  // and two more value lines are due. They are separate log lines and are waited for separately.
  ASSERT_TRUE(log.waitCount(u"disableSysFx values changed", 2));
  ASSERT_TRUE(log.waitCount(u"disableSysFx: ", 4));
  // One line comes from the first listing and one from this change; in the swap between them
  // nothing was logged.
  EXPECT_EQ(log.count(u"disableSysFx: ", u" value = 1 {B}"), 2u);
  mon.stopFxMonitoring();
  EXPECT_FALSE(mon.running());
  EXPECT_EQ(log.count(u"Audio Manager", u"Info: stopping monitoring of endpoint FX store ..."), 1u);
}

TEST_F(MonitorTest, ImmediateStopEndsTheThreadAndAListingFailureKeepsItAlive) {
  LogCapture log;
  {
    srv::EndpointFxMonitor mon;
    mon.startFxMonitoring(std::u16string(srv::kRenderStorePath));  // the store does not exist
    // Stopping at once must still let the thread report the failed open, which is counted below.
    mon.stopFxMonitoring();
  }
  EXPECT_EQ(log.count(u"Endpoint Effects Monitor: ", u"Error in RegOpenKeyEx()"), 1u);
  setFx(u"{A}", reg::RegDword, reg::dwordBytes(1));
  // Repeated because the stop can reach the thread at a different point of its start each time; a
  // lost stop would leave the loop hanging.
  for (int i = 0; i < 20; ++i) {  // start then stop at once, repeatedly
    srv::EndpointFxMonitor mon;
    mon.startFxMonitoring(std::u16string(srv::kRenderStorePath));
    mon.stopFxMonitoring();
  }
  // Listing the store fails once: logged, and the monitor goes on.
  srv::EndpointFxMonitor mon;
  {
    reg::ScopedFaultHook hook(reg::failNthCall(1, 5, reg::Call::EnumKey));
    mon.startFxMonitoring(std::u16string(srv::kRenderStorePath));
    // The first line under this tag is the open error from above, so the second is the failed
    // listing. The hook stays in place until that line is written.
    ASSERT_TRUE(log.waitCount(u"Endpoint Effects Monitor: ", 2));
  }
  setFx(u"{A}", reg::RegDword, reg::dwordBytes(1));
  ASSERT_TRUE(log.waitCount(u"disableSysFx: ", 1 + 0));
  EXPECT_EQ(log.count(u"Endpoint Effects Monitor: ", u"Error while enumerating sub keys"), 1u);
}

// --- Tuner ----------------------------------------------------------------------

class TunerTest : public ::testing::Test {
 protected:
  kwtest::PrivateRegistry registry;
  std::shared_ptr<au::SimAudioSystem> sys = au::SimAudioSystem::create();
  // The format is set after the endpoint has been added, because setFormat needs the id that
  // adding returns.
  std::u16string add(const std::string& name, std::u16string instance, std::vector<uint8_t> format) {
    auto s = endpoint(name, au::DataFlow::Render, std::move(instance));
    auto id = sys->addEndpoint(s);
    EXPECT_EQ(sys->setFormat(id, format), 0u);
    return id;
  }
};

TEST(TunerMatch, VendorAndProductTags) {
  // A product id of 0 accepts any product of the vendor, but a vendor id of 0 matches nothing. The
  // digits must end where the tag ends, so PID_1F480 does not match 0x1F48 and VID_0ECBA does not
  // match 0x0ECB. Upper and lower case are treated alike.
  struct Case {
    std::u16string instance;
    uint32_t vid, pid;
    bool want;
  } cases[] = {
      {u"USB\\VID_0ECB&PID_1F48&MI_00\\x", 0x0ECB, 0, true},
      {u"USB\\VID_0ECB&PID_1F48&MI_00\\x", 0x0ECB, 0x1F48, true},
      {u"USB\\VID_0ECB&PID_1F48\\x", 0x0ECB, 0x1F48, true},
      {u"USB\\VID_0ECB&PID_1F480&MI_00\\x", 0x0ECB, 0x1F48, false},
      {u"USB\\VID_0ECBA&PID_1F48&MI_00\\x", 0x0ECB, 0, false},
      {u"usb\\vid_0ecb&pid_1f48&mi_00\\x", 0x0ECB, 0x1F48, true},
      {u"", 0x0ECB, 0, false},
      {u"USB\\VID_0ECB&PID_1F48&MI_00\\x", 0, 0, false},
  };
  for (const auto& c : cases) {
    srv::AudioEndpointInfo info;
    info.instance = c.instance;
    EXPECT_EQ(srv::AudioDeviceTuner::matchesVidPid(info, c.vid, c.pid), c.want) << kwplat::toUtf8(c.instance);
  }
}

TEST_F(TunerTest, FormatsBecomeConsistentSixteenBitPcmAndShortRecordsAreRefused) {
  auto shortExt = au::makeWaveFormat(2, 48000, 24, false, true);
  // The extensible form takes 40 bytes, so a record of 30 breaks off inside the part that its
  // header announces.
  shortExt.resize(30);  // claims the extensible form but ends inside it
  // The expected records keep the channels, the rate, the channel mask and the plain or extensible
  // form; the sample size becomes 16 bits and float becomes PCM. Refused records must come back
  // unchanged with result 13.
  struct Case {
    const char* what;
    std::vector<uint8_t> before, after;
    uint32_t result;
  } cases[] = {
      {"pcm 16", au::makeWaveFormat(2, 48000, 16, false, false), au::makeWaveFormat(2, 48000, 16, false, false), 0},
      {"pcm 24", au::makeWaveFormat(2, 48000, 24, false, false), au::makeWaveFormat(2, 48000, 16, false, false), 0},
      {"ext 24-in-32", au::makeWaveFormat(2, 44100, 32, false, true), au::makeWaveFormat(2, 44100, 16, false, true), 0},
      {"ext float", au::makeWaveFormat(8, 48000, 32, true, true, 0x63F), au::makeWaveFormat(8, 48000, 16, false, true, 0x63F), 0},
      {"float", au::makeWaveFormat(2, 48000, 32, true, false), au::makeWaveFormat(2, 48000, 16, false, false), 0},
      {"8 bytes", {1, 0, 2, 0, 0x80, 0xBB, 0, 0}, {1, 0, 2, 0, 0x80, 0xBB, 0, 0}, 13},
      {"short ext", shortExt, shortExt, 13},
  };
  for (const auto& c : cases) {
    const auto id = add("t", u"USB\\VID_0ECB&PID_1F48&MI_00\\x", c.before);
    LogCapture log;
    const auto r = srv::AudioDeviceTuner::updateBitrate(*sys, 0x0ECB, 0x1F48);
    EXPECT_EQ(r.result, c.result) << c.what;
    EXPECT_EQ(r.found, 1u) << c.what;
    // A format that has 16 bits already counts as updated too, as the first case shows.
    EXPECT_EQ(r.updated, c.result == 0 ? 1u : 0u) << c.what;
    EXPECT_EQ(sys->format(id), c.after) << c.what;
    if (c.result == 13) {
      EXPECT_EQ(log.count(u"AudioDeviceTuner", u"Failed to get format options! Error: 0.\r\n"), 1u) << c.what;
    }
    // Removed so that the next case finds exactly one endpoint again.
    ASSERT_EQ(sys->removeEndpoint(id), 0u);
  }
}

TEST_F(TunerTest, FailuresOfOneEndpointDoNotStopTheOthers) {
  const auto a = add("a", u"USB\\VID_0ECB&PID_1F45&MI_00\\a", au::makeWaveFormat(2, 48000, 24, false, false));
  const auto b = add("b", u"USB\\VID_0ECB&PID_1F45&MI_02\\a", au::makeWaveFormat(2, 48000, 24, false, false));
  const auto c = add("c", u"USB\\VID_0ECB&PID_1F46&MI_00\\c", au::makeWaveFormat(2, 48000, 24, false, false));
  sys->addEndpoint(endpoint("cap", au::DataFlow::Capture, u"USB\\VID_0ECB&PID_1F45&MI_02\\a"));
  // The fault hits the commit for the first endpoint alone. Its error becomes the overall result,
  // while the second endpoint must still be converted.
  sys->setFault(a, au::SimOp::Commit, au::hresultFromWin32(5));
  LogCapture log;
  const auto r = srv::AudioDeviceTuner::updateBitrate(*sys, 0x0ECB, 0x1F45);
  EXPECT_EQ(r.result, 5u);
  // Two of the four endpoints qualify: the third render endpoint has another product id, and the
  // fourth is a capture endpoint.
  EXPECT_EQ(r.found, 2u) << "capture endpoints are never candidates";
  EXPECT_EQ(r.updated, 1u);
  EXPECT_EQ(sys->format(b), au::makeWaveFormat(2, 48000, 16, false, false));
  EXPECT_EQ(sys->format(c), au::makeWaveFormat(2, 48000, 24, false, false));
  EXPECT_EQ(log.count(u"AudioDeviceTuner", u"Failed to commit new bitrate! Error: 5. BitsPerSample: 16.\r\n    Device ID  : " + a), 1u);
  EXPECT_EQ(log.count(u"AudioDeviceTuner", u"BitsPerSample was changed from '24' to '16'."), 1u);
  // Without a vendor id the call is refused with 87 instead of matching every device.
  EXPECT_EQ(srv::AudioDeviceTuner::updateBitrate(*sys, 0, 0).result, 87u);
  // When the endpoints cannot be listed at all, the result is the low 16 bits of the failure,
  // 0x4005.
  sys->setFault({}, au::SimOp::Enumerate, au::E_Fail);
  EXPECT_EQ(srv::AudioDeviceTuner::updateBitrate(*sys, 0x0ECB, 0).result, 0x4005u);
}

}  // namespace
