// The dispatcher over real pipes, with the device manager, the data provider and
// the settings store stood in by recording fakes.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/codec.h"
#include "common/msg_ipc.h"
#include "common/tests/pipe_test_support.h"
#include "platform/paths.h"
#include "platform/win32_error.h"
#include "protocol/current_equalizer_data.h"
#include "server/ipc_dispatcher.h"

namespace {

namespace err = kwplat::err;

struct Msg {
  uint8_t type, op;
  std::string data;
};

class ClientEnd : public KW::IMsgIpcCallback {
 public:
  ClientEnd() {
    client.connect(srv::kServiceServerId, this);
    std::unique_lock lock(m_);
    cv_.wait_for(lock, std::chrono::seconds(10), [&] { return connected_; });
  }
  ~ClientEnd() override {
    release();
    client.disconnect();
  }
  void onMessageReceived(uint32_t, uint8_t type, uint8_t op, const char* data, size_t size) override {
    std::unique_lock lock(m_);
    messages_.push_back({type, op, std::string(data, size)});
    cv_.notify_all();
    // A client that stops reading: its read thread waits here, and what the
    // service writes piles up in the pipe until the pipe is full.
    cv_.wait(lock, [&] { return !stalls_; });
  }
  void stallOnNextMessage() {
    std::lock_guard lock(m_);
    stalls_ = true;
  }
  void release() {
    std::lock_guard lock(m_);
    stalls_ = false;
    cv_.notify_all();
  }
  // Waits for a message of the type; true when one came.
  bool waitFor(uint8_t type) {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, std::chrono::seconds(10), [&] {
      for (const auto& m : messages_)
        if (m.type == type) return true;
      return false;
    });
  }
  std::vector<Msg> taken() {
    std::lock_guard lock(m_);
    std::vector<Msg> out(messages_.begin(), messages_.end());
    messages_.clear();
    return out;
  }
  void onClientConnected(uint32_t id) override {
    std::lock_guard lock(m_);
    id_ = id;
    connected_ = true;
    cv_.notify_all();
  }
  void onClientDisconnected(uint32_t, uint32_t, uint32_t) override {
    std::lock_guard lock(m_);
    disconnected_ = true;
    cv_.notify_all();
  }
  void onIpcError(uint32_t, uint32_t, uint32_t) override {}
  bool disconnected() {
    std::lock_guard lock(m_);
    return disconnected_;
  }
  // Waits until `n` messages of the type have come (or the client is gone).
  bool waitCount(uint8_t type, size_t n, std::chrono::seconds patience) {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, patience, [&] {
      return disconnected_ ||
             static_cast<size_t>(std::count_if(messages_.begin(), messages_.end(),
                                               [&](const Msg& m) { return m.type == type; })) >= n;
    }) && !disconnected_;
  }

  void send(uint8_t type, uint8_t op, const std::string& data = {}) { client.send(type, op, data.data(), data.size()); }
  // Everything the dispatcher sent this client before the answer to a marker Get
  // of the connection state, which every request stream can end with.
  std::vector<Msg> drain() {
    send(3, 1);
    std::unique_lock lock(m_);
    cv_.wait_for(lock, std::chrono::seconds(10), [&] { return !messages_.empty() && messages_.back().type == 3; });
    std::vector<Msg> out(messages_.begin(), messages_.end());
    messages_.clear();
    if (!out.empty() && out.back().type == 3) out.pop_back();
    return out;
  }
  uint32_t id() {
    std::lock_guard lock(m_);
    return id_;
  }

  KW::MsgIpcClient client;

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<Msg> messages_;
  bool connected_ = false;
  bool disconnected_ = false;
  bool stalls_ = false;
  uint32_t id_ = 0;
};

class FakeDevices : public srv::IDeviceManagerCallback, public srv::IDeviceDataProvider {
 public:
  std::mutex m;
  std::vector<std::string> calls;
  void record(std::string c) {
    std::lock_guard lock(m);
    calls.push_back(std::move(c));
  }
  std::vector<std::string> taken() {
    std::lock_guard lock(m);
    return std::exchange(calls, {});
  }
  size_t count() {
    std::lock_guard lock(m);
    return calls.size();
  }
  bool seen(const std::string& c) {
    std::lock_guard lock(m);
    return std::find(calls.begin(), calls.end(), c) != calls.end();
  }
  void addHeadTrackingClient(uint32_t id) override { record("addHT " + std::to_string(id)); }
  void removeHeadTrackingClient(uint32_t id) override { record("removeHT " + std::to_string(id)); }
  void recenterHeadTracker(uint32_t id, uint8_t on) override {
    record("recenter " + std::to_string(id) + " " + std::to_string(on));
  }
  void handleHidCommand(uint32_t, uint8_t type, uint8_t op, const char*, uint64_t size) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(hidMillis.load()));
    record("hid " + std::to_string(type) + " " + std::to_string(op) + " " + std::to_string(size));
  }
  // How long the headset takes over each command.
  std::atomic<int> hidMillis{0};
  void injectVirtualHidData(uint32_t, uint8_t type, uint8_t, const char*, uint64_t) override {
    record("virtual " + std::to_string(type));
  }
  void setDeviceUse(uint32_t id, bool stop, uint32_t pid) override {
    record("use " + std::to_string(id) + " " + std::to_string(stop) + " " + std::to_string(pid));
  }
  void removeDeviceUseClient(uint32_t id) override { record("removeUse " + std::to_string(id)); }

  uint8_t deviceState() override { return 1; }
  KW::DeviceInfo currentDeviceInfo() override {
    KW::DeviceInfo d;
    d.id = 9;
    d.vendorId = 0x0ECB;
    d.productId = 0x1F45;
    return d;
  }
  uint32_t unsupportedDeviceCount() override { return 2; }
  std::vector<KW::DeviceInfo> presentDevices() override { return {currentDeviceInfo(), currentDeviceInfo()}; }
  bool isDeviceUseStopped() override { return true; }
};

class FakeStore : public srv::ISettingsStore, public srv::ISettingsRequestHandler {
 public:
  std::mutex m;
  KW::UserProfile profile;
  int32_t apoClass = 0;
  std::vector<std::string> requests;
  FakeStore() { KW::initUserProfile(profile); }
  uint32_t createSystemProfiles() override { return 0; }
  void syncEqualizerData() override {}
  bool takeRunOnceFlag() override { return false; }
  uint32_t restoreRunOnceFlag() override { return 0; }
  uint32_t getCurrentUserProfile(std::u16string& id) override {
    id.assign(1, u'P');  // (assigning a literal trips a false -Wrestrict in g++ 12 at -O2)
    return 0;
  }
  uint32_t readUserProfile(const std::u16string&, KW::UserProfile& p) override {
    std::lock_guard lock(m);
    p = profile;
    return 0;
  }
  uint32_t writeUserProfile(const KW::UserProfile& p) override {
    std::lock_guard lock(m);
    profile = p;
    return 0;
  }
  uint32_t setBypass3dSound(uint8_t b) override {
    std::lock_guard lock(m);
    profile.Bypass3dSound = b;
    return 0;
  }
  uint32_t getInstalledApoClass(int32_t& c) override {
    std::lock_guard lock(m);
    c = apoClass;
    return 0;
  }
  uint32_t setInstalledApoClass(int32_t c) override {
    std::lock_guard lock(m);
    apoClass = c;
    return 0;
  }
  KW::UserProfile current() {
    std::lock_guard lock(m);
    return profile;
  }
  void setApoClass(int32_t c) {
    std::lock_guard lock(m);
    apoClass = c;
  }
  std::vector<std::string> takenRequests() {
    std::lock_guard lock(m);
    return requests;
  }
  uint32_t handleRequest(uint32_t, uint8_t type, uint8_t op, const char*, uint64_t) override {
    std::lock_guard lock(m);
    requests.push_back(std::to_string(type) + "/" + std::to_string(op));
    return 0;
  }
};

class FakeTuner : public srv::IAudioDeviceTuner, public srv::ISystemRestart {
 public:
  std::vector<std::string> calls;
  uint32_t found = 1;
  uint32_t updateBitrate(uint16_t vid, uint16_t pid, uint32_t& f, uint32_t& u) override {
    calls.push_back("bitrate " + std::to_string(vid) + ":" + std::to_string(pid));
    f = u = found;
    return 0;
  }
  uint32_t restart(uint32_t delay) override {
    calls.push_back("restart " + std::to_string(delay));
    return 0;
  }
};

class DispatcherTest : public testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/kwinst-XXXXXX";
    install = ::mkdtemp(templ);
    dispatcher.setDeviceManager(&devices);
    dispatcher.setDataProvider(&devices);
    dispatcher.setSettings(&store, &store);
    dispatcher.setAudio(nullptr, &tuner);
    dispatcher.setSystemRestart(&tuner);
    // The test program plays the desktop program.
    std::string self(4096, '\0');
    self.resize(static_cast<size_t>(::readlink("/proc/self/exe", self.data(), self.size())));
    dispatcher.setInstallation(install, self);
    ASSERT_EQ(dispatcher.start(), 0u);
  }
  void TearDown() override {
    dispatcher.stop();
    std::filesystem::remove_all(install);
  }

  pipetest::IpcDir dir;
  std::string install;
  FakeDevices devices;
  FakeStore store;
  FakeTuner tuner;
  srv::IpcDispatcher dispatcher;
};

std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

std::string adv3d(float headSize, float bodyHeight) {
  KW::Adv3dData a;
  a.AdvBodyMode = 1;
  a.HeadSizeGroup = 3;
  a.HeadSize = headSize;
  a.BodyHeight = bodyHeight;
  std::string out(12, '\0');
  size_t needed = 0;
  EXPECT_EQ(KW::writeRecord(needed, out.data(), out.size(), a), 0u);
  return out;
}

TEST_F(DispatcherTest, SubscribeAnswersAtOnceForConnectionStateAndEqualizer) {
  ClientEnd a;
  KW::EqualizerData bands;
  bands.bands[0] = -4;
  KW::currentEqualizerData().store(bands);
  a.send(5, 100);
  a.send(8, 100);
  a.send(29, 100);
  const auto got = a.drain();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].type, 5);
  EXPECT_EQ(got[0].op, 2);
  EXPECT_EQ(got[0].data.size(), 2841u);
  EXPECT_EQ(got[0].data[0], 1);
  EXPECT_EQ(got[1].type, 8);
  EXPECT_EQ(got[1].data.size(), 20u);
  EXPECT_EQ(got[1].data.substr(0, 2), bytes({0xFC, 0xFF}));
}

TEST_F(DispatcherTest, SetsAreRelayedToTheOtherSubscribersOnly) {
  ClientEnd a, b, c;
  a.send(31, 100);
  b.send(31, 100);
  a.drain();
  b.drain();
  a.send(31, 2, "any payload");
  EXPECT_TRUE(a.drain().empty()) << "the sender is not answered";
  const auto atB = b.drain();
  ASSERT_EQ(atB.size(), 1u);
  EXPECT_EQ(atB[0].type, 31);
  EXPECT_EQ(atB[0].data, "any payload");
  EXPECT_TRUE(c.drain().empty());
}

TEST_F(DispatcherTest, SetsOfWhatOnlyTheServicePushesAreRefusedAndNotRelayed) {
  ClientEnd a, b;
  for (uint8_t type : {3, 5, 7, 30, 105, 113}) b.send(type, 100);
  b.drain();
  a.drain();
  for (uint8_t type : {3, 5, 7, 30, 105, 113}) {
    SCOPED_TRACE(int(type));
    a.send(type, 2, std::string(2841, '\1'));
    const auto got = a.drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, 7);
    std::string want(12, '\0');
    want[0] = 5;
    want[4] = char(203);
    want[8] = char(type);
    want[9] = 2;
    EXPECT_EQ(got[0].data, want);
  }
  EXPECT_TRUE(b.drain().empty());
}

TEST_F(DispatcherTest, InstalledApoStateDrivesTheBypassFlag) {
  ClientEnd a, b;
  b.send(34, 100);
  b.send(9, 100);
  b.drain();
  store.setApoClass(2);
  a.send(9, 2, bytes({2}));
  a.drain();
  auto atB = b.drain();
  ASSERT_EQ(atB.size(), 2u);
  EXPECT_EQ(atB[0].type, 34);
  EXPECT_EQ(atB[0].data, bytes({0}));
  EXPECT_EQ(atB[1].type, 9);
  EXPECT_EQ(store.current().Bypass3dSound, 0);

  store.setApoClass(0);
  a.send(9, 2, bytes({0}));
  a.drain();
  atB = b.drain();
  ASSERT_EQ(atB.size(), 1u) << "no bypass message for class 0";
  EXPECT_EQ(atB[0].type, 9);
  EXPECT_EQ(store.current().Bypass3dSound, 1);
}

TEST_F(DispatcherTest, ThreeDValuesAreTruncatedAndAnsweredBack) {
  ClientEnd a, b;
  b.send(29, 100);
  b.drain();
  const int16_t before = store.current().HeadSize;
  a.send(29, 2, adv3d(15.9f, 171.7f).substr(0, 11));
  a.drain();
  EXPECT_TRUE(b.drain().empty()) << "a Set that does not parse is not relayed";
  EXPECT_EQ(store.current().HeadSize, before) << "a short Set stores nothing";

  a.send(29, 2, adv3d(15.9f, 171.7f));
  a.send(29, 1);
  const auto got = a.drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].op, 2);
  EXPECT_EQ(got[0].data, adv3d(15.0f, 171.0f));

  a.send(29, 2, adv3d(std::nanf(""), 1e9f));
  a.drain();
  EXPECT_EQ(store.current().HeadSize, 0);
  EXPECT_EQ(store.current().BodyHeight, 32767);
}

TEST_F(DispatcherTest, GetsAnswerWithTheirOperations) {
  ClientEnd a;
  const struct {
    uint8_t type;
    int op;  // -1: no answer
    size_t size;
  } table[] = {{4, 2, 2841}, {5, 2, 2841}, {6, 2, 2840}, {9, 2, 1},  {29, 2, 12}, {34, 2, 1},
               {37, 1, 4},   {38, 2, 5680}, {40, 1, 9},  {7, -1, 0}, {31, -1, 0}};
  for (const auto& row : table) {
    a.send(row.type, 1);
    const auto got = a.drain();
    if (row.op < 0) {
      EXPECT_TRUE(got.empty()) << int(row.type);
      continue;
    }
    ASSERT_EQ(got.size(), 1u) << int(row.type);
    EXPECT_EQ(got[0].type, row.type);
    EXPECT_EQ(got[0].op, row.op) << int(row.type);
    EXPECT_EQ(got[0].data.size(), row.size) << int(row.type);
  }
}

TEST_F(DispatcherTest, RequestsReachTheirOwners) {
  ClientEnd a;
  a.send(11, 1);
  a.send(41, 2, "x");
  a.send(25, 2, "r");
  a.send(104, 200, std::string(3, '\0'));
  a.send(104, 203, std::string(5, '\0'));
  a.send(112, 2, bytes({1}));
  a.send(112, 2);
  std::string stop = bytes({1});
  const uint64_t pid = 0x1234567800000042ull;
  stop.append(reinterpret_cast<const char*>(&pid), 8);
  a.send(40, 2, stop);
  a.send(113, 100);
  a.send(113, 101);
  a.send(50, 101);  // unsubscribe of a never subscribed type: only the 113 rule acts
  a.drain();
  const std::string id = std::to_string(a.id());
  // Headset commands run on a thread of their own, in their own order.
  for (int i = 0; i < 2000 && devices.count() < 7; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::vector<std::string> calls = devices.taken(), hid;
  std::erase_if(calls, [&](const std::string& c) {
    if (c.rfind("hid ", 0) != 0) return false;
    hid.push_back(c);
    return true;
  });
  EXPECT_EQ(hid, (std::vector<std::string>{"hid 104 200 3", "hid 104 203 5"}));
  EXPECT_EQ(calls, (std::vector<std::string>{"virtual 25", "recenter " + id + " 1", "use " + id + " 1 66",
                                             "addHT " + id, "removeHT " + id}));
  EXPECT_EQ(store.takenRequests(), (std::vector<std::string>{"11/1", "41/2"}));
}

TEST_F(DispatcherTest, DisconnectDropsTheClientEverywhere) {
  uint32_t id;
  {
    ClientEnd a;
    id = a.id();
    a.send(5, 100);
    a.send(113, 100);
    a.drain();
    devices.taken();
  }
  for (int i = 0; i < 500 && devices.count() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(devices.taken(),
            (std::vector<std::string>{"removeHT " + std::to_string(id), "removeUse " + std::to_string(id)}));
  EXPECT_FALSE(dispatcher.subscriptions().hasEntry(5));
  EXPECT_FALSE(dispatcher.subscriptions().hasEntry(113));
}

uint32_t sampleNumber(const Msg& m) {
  uint32_t n = 0;
  if (m.data.size() >= 4) std::memcpy(&n, m.data.data(), 4);
  return n;
}

// Keeps pushing until the dispatcher has let the client go (its departure
// reaches the device manager); false when that never happens.
template <class Push>
bool pushUntilDropped(FakeDevices& devices, uint32_t clientId, Push push) {
  const std::string gone = "removeUse " + std::to_string(clientId);
  for (int i = 0; i < 1000; ++i) {
    if (devices.seen(gone)) return true;
    push();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return devices.seen(gone);
}

// One client stops reading while another reads: the reader gets every sample
// in order up to the newest, only the newest sample ever waits for the stalled
// one, and the stalled one is disconnected after its sends keep timing out.
TEST_F(DispatcherTest, AClientThatStopsReadingHoldsUpNobodyAndIsDropped) {
  ClientEnd reader, stalled;
  reader.send(113, 100);
  stalled.send(113, 100);
  reader.drain();
  stalled.drain();
  const uint32_t stalledId = stalled.id();
  stalled.stallOnNextMessage();
  // A few fill the stalled client's pipe; small enough to go out whole, so
  // the sends time out rather than cut the stream.
  std::string sample(16000, 's');
  uint32_t n = 0;
  size_t mostWaiting = 0;
  const auto push = [&] {
    ++n;
    std::memcpy(sample.data(), &n, 4);
    dispatcher.notify(0, 113, 2, sample.data(), sample.size());
    mostWaiting = std::max(mostWaiting, dispatcher.queuedMessages(stalledId));
  };
  for (int i = 0; i < 50; ++i) push();
  auto got = reader.drain();
  ASSERT_FALSE(got.empty());
  for (size_t i = 1; i < got.size(); ++i) EXPECT_LT(sampleNumber(got[i - 1]), sampleNumber(got[i]));
  EXPECT_EQ(sampleNumber(got.back()), n) << "the newest sample reaches the reader";
  EXPECT_TRUE(stalled.waitFor(113));

  ASSERT_TRUE(pushUntilDropped(devices, stalledId, push));
  EXPECT_EQ(mostWaiting, 1u) << "a stalled client gets the newest sample, not a backlog";
  EXPECT_EQ(dispatcher.subscriptions().snapshot(113), std::vector<uint32_t>{reader.id()});
  EXPECT_EQ(dispatcher.queuedMessages(stalledId), 0u);
  push();
  got = reader.drain();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(sampleNumber(got.back()), n);
  stalled.release();
}

// One client's Sets reach the others only up to a size and a rate: a flood is
// cut to the burst and the steady rate, and an oversized Set goes no further.
TEST_F(DispatcherTest, RelayedSetsAreLimitedInSizeAndRatePerSender) {
  ClientEnd sender, other, listener;
  listener.send(31, 100);
  listener.send(1, 100);
  listener.drain();
  const auto began = std::chrono::steady_clock::now();
  for (int i = 0; i < 400; ++i) sender.send(31, 2, bytes({1}));
  sender.drain();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  other.send(31, 2, bytes({0}));  // another sender has its own budget
  other.drain();
  auto got = listener.drain();
  const size_t fromSender = std::count_if(got.begin(), got.end(), [](const Msg& m) { return m.data == bytes({1}); });
  EXPECT_GE(fromSender, size_t(srv::kRelayBurst));
  EXPECT_LE(fromSender, size_t(srv::kRelayBurst + seconds * srv::kRelayedSetsPerSecond) + 1) << seconds << " s";
  EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const Msg& m) { return m.data == bytes({0}); }), 1);

  // Sizes: a text message at the bound goes on, one byte more does not.
  const auto text = [](size_t total) {
    std::string t(4, '\0');
    const uint32_t n = uint32_t(total - 4);
    std::memcpy(t.data(), &n, 4);
    return t + std::string(n, 'a');
  };
  other.send(1, 2, text(srv::kMaxRelayedSetBytes));
  other.send(1, 2, text(srv::kMaxRelayedSetBytes + 1));
  other.drain();
  got = listener.drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].data.size(), srv::kMaxRelayedSetBytes);
}

// Clients that stop reading starve nobody: with 1, 4 and 8 of them (as many as
// and more than the send threads), readers of a kind of message that is never
// merged get every message, in order, at a steady rate, and none of them is
// dropped; the stalled ones are closed once their sockets stay full.
TEST_F(DispatcherTest, StalledClientsStarveNoReader) {
  for (size_t stalledCount : {size_t{1}, size_t{4}, size_t{8}}) {
    SCOPED_TRACE(std::to_string(stalledCount) + " stalled");
    std::vector<std::unique_ptr<ClientEnd>> readers, stalled;
    for (int i = 0; i < 4; ++i) readers.push_back(std::make_unique<ClientEnd>());
    for (size_t i = 0; i < stalledCount; ++i) stalled.push_back(std::make_unique<ClientEnd>());
    for (auto* group : {&readers, &stalled})
      for (auto& c : *group) {
        c->send(118, 100);
        c->drain();
      }
    for (auto& c : stalled) c->stallOnNextMessage();
    // About 1000 messages of 1 KiB a second for three seconds: past the time a
    // stalled client's full socket is given.
    constexpr uint32_t kMessages = 3000;
    std::string notice(1024, 'n');
    for (uint32_t n = 1; n <= kMessages; ++n) {
      std::memcpy(notice.data(), &n, 4);
      dispatcher.notify(0, 118, 2, notice.data(), notice.size());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (auto& r : readers) {
      ASSERT_TRUE(r->waitCount(118, kMessages, std::chrono::seconds(60))) << "reader " << r->id();
      const auto got = r->taken();
      ASSERT_EQ(got.size(), kMessages);
      for (uint32_t i = 0; i < kMessages; ++i) ASSERT_EQ(sampleNumber(got[i]), i + 1) << "reader " << r->id();
    }
    for (auto& s : stalled) EXPECT_TRUE(pushUntilDropped(devices, s->id(), [] {})) << "stalled " << s->id();
    for (auto& r : readers) {
      EXPECT_FALSE(r->disconnected()) << "reader " << r->id();
      EXPECT_FALSE(devices.seen("removeUse " + std::to_string(r->id()))) << "reader " << r->id();
    }
    for (auto& s : stalled) s->release();
  }
}

// Messages that must not be merged pile up for a client that does not read:
// past the bound the client is disconnected rather than the service growing.
TEST_F(DispatcherTest, AClientWhoseQueueOverflowsIsDropped) {
  ClientEnd stalled;
  stalled.send(31, 100);
  stalled.drain();
  const uint32_t id = stalled.id();
  stalled.stallOnNextMessage();
  const std::string notice(1000, 'n');
  size_t mostWaiting = 0;
  ASSERT_TRUE(pushUntilDropped(devices, id, [&] {
    for (int i = 0; i < 200; ++i) {
      dispatcher.notify(0, 31, 2, notice.data(), notice.size());
      mostWaiting = std::max(mostWaiting, dispatcher.queuedMessages(id));
    }
  }));
  EXPECT_LE(mostWaiting, srv::kMaxQueuedMessages);
  EXPECT_TRUE(dispatcher.subscriptions().snapshot(31).empty());
  EXPECT_EQ(dispatcher.queuedMessages(id), 0u);
  stalled.release();
}

// The real server, with its client ids given out as eagerly as they may be: the
// lowest free one, free again as soon as its departure has been told. (The
// real server gives an id again only in a narrow window, which a test cannot
// hit on purpose.)
class ReusedIdsServer : public KW::IMsgIpcServer, public KW::IMsgIpcCallback {
 public:
  uint32_t id() override { return real_.id(); }
  uint32_t start(uint32_t serverId, KW::IMsgIpcCallback* callback) override {
    owner_ = callback;
    return real_.start(serverId, this);
  }
  bool isStarted() override { return real_.isStarted(); }
  void stop() override { real_.stop(); }
  uint32_t send(uint32_t clientId, uint8_t type, uint8_t op, const char* data, size_t size,
                uint32_t timeoutMs) override {
    return real_.send(realId(clientId), type, op, data, size, timeoutMs);
  }
  uint32_t send(uint32_t clientId, uint8_t type, uint8_t op, const char* data, size_t size) override {
    return real_.send(realId(clientId), type, op, data, size);
  }
  uint32_t clientCount() override { return real_.clientCount(); }
  uint32_t clientIdAt(uint32_t*, uint32_t) override { return err::NotSupported; }
  bool isClientConnected(uint32_t clientId) override { return real_.isClientConnected(realId(clientId)); }
  uint32_t disconnectClient(uint32_t clientId) override { return real_.disconnectClient(realId(clientId)); }
  uint32_t disconnectAllClients() override { return real_.disconnectAllClients(); }
  uint32_t clientCredentials(uint32_t clientId, kwplat::PeerCredentials& out) override {
    return real_.clientCredentials(realId(clientId), out);
  }

  void onMessageReceived(uint32_t clientId, uint8_t type, uint8_t op, const char* data, size_t size) override {
    owner_->onMessageReceived(givenId(clientId), type, op, data, size);
  }
  void onClientConnected(uint32_t clientId) override { owner_->onClientConnected(givenId(clientId)); }
  void onClientDisconnected(uint32_t clientId, uint32_t error, uint32_t extendedError) override {
    const uint32_t given = givenId(clientId);
    owner_->onClientDisconnected(given, error, extendedError);
    std::lock_guard lock(m_);
    realOf_.erase(given);
  }
  void onIpcError(uint32_t clientId, uint32_t error, uint32_t extendedError) override {
    owner_->onIpcError(clientId, error, extendedError);
  }

 private:
  uint32_t givenId(uint32_t real) {
    std::lock_guard lock(m_);
    for (const auto& [given, r] : realOf_)
      if (r == real) return given;
    uint32_t given = 1;
    while (realOf_.count(given)) ++given;
    realOf_[given] = real;
    return given;
  }
  uint32_t realId(uint32_t given) {
    std::lock_guard lock(m_);
    const auto it = realOf_.find(given);
    return it == realOf_.end() ? 0 : it->second;
  }

  KW::MsgIpcServer real_;
  KW::IMsgIpcCallback* owner_ = nullptr;
  std::mutex m_;
  std::map<uint32_t, uint32_t> realOf_;  // given id -> the real server's id
};

// A queues a large answer it never reads and leaves; B is given A's id and
// receives nothing that was meant for A.
TEST(DispatcherIds, AReusedIdGetsNothingOfTheClientThatLeft) {
  pipetest::IpcDir dir;
  FakeDevices devices;
  auto server = std::make_unique<ReusedIdsServer>();
  srv::IpcDispatcher dispatcher(std::move(server));
  dispatcher.setDeviceManager(&devices);
  dispatcher.setDataProvider(&devices);
  ASSERT_EQ(dispatcher.start(), 0u);
  // The first client is given id 1.
  {
    ClientEnd a;
    a.send(31, 100);
    a.drain();
    a.stallOnNextMessage();
    // Parts that go out whole: a cut stream would end A before the check below.
    const std::string part(16000, 'A');
    for (int i = 0; i < 100; ++i) dispatcher.notify(0, 31, 2, part.data(), part.size());
    ASSERT_TRUE(a.waitFor(31));
    ASSERT_GT(dispatcher.queuedMessages(1), 0u) << "part of the answer is still waiting";
  }
  for (int i = 0; i < 500 && !devices.seen("removeUse 1"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(devices.seen("removeUse 1"));
  ClientEnd b;
  b.send(5, 100);  // B's own traffic under the same id
  const auto got = b.drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, 5);
  EXPECT_EQ(dispatcher.queuedMessages(1), 0u);
  // The id is B's: the answers above went to it.
  kwplat::PeerCredentials who;
  EXPECT_EQ(dispatcher.clientCredentials(1, who), 0u);
  dispatcher.stop();
}

// A headset that answers every command, only slowly, keeps a long line moving:
// no command in it is given up, however long the whole line takes. A headset
// that stops answering still gets its sender, and those waiting behind, a
// status within the time-out.
TEST(DispatcherHeadsetCommands, ALongLineToAnAnsweringHeadsetIsAllSentAndAHungOneTimesOut) {
  pipetest::IpcDir dir;
  FakeDevices devices;
  srv::IpcDispatcher dispatcher;
  dispatcher.setDeviceManager(&devices);
  dispatcher.setDataProvider(&devices);
  dispatcher.setHeadsetCommandTimeout(std::chrono::milliseconds(300));
  ASSERT_EQ(dispatcher.start(), 0u);
  const uint8_t requestError = KW::toByte(KW::DataType::RequestError);
  ClientEnd a;
  devices.hidMillis = 40;
  constexpr size_t kLine = 20;  // 800 ms of headset work, past the time-out
  for (size_t i = 0; i < kLine; ++i) a.send(104, 200, std::string(3, '\0'));
  for (int i = 0; i < 1000 && devices.count() < kLine; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(devices.count(), kLine) << "commands of the line were given up";
  for (const Msg& m : a.drain()) EXPECT_NE(m.type, requestError) << "a status for a command the headset answered";

  devices.taken();
  devices.hidMillis = 2000;
  for (int i = 0; i < 3; ++i) a.send(104, 200, std::string(3, '\0'));
  ASSERT_TRUE(a.waitCount(requestError, 3, std::chrono::seconds(10)));
  for (const Msg& m : a.taken())
    if (m.type == requestError) {
      uint32_t code = 0;
      ASSERT_GE(m.data.size(), 4u);
      std::memcpy(&code, m.data.data(), 4);
      EXPECT_EQ(code, err::Timeout);
    }
  dispatcher.stop();
  EXPECT_EQ(devices.count(), 1u) << "commands behind the hung one went out after their time-out";
}

std::string externalCmd(const std::u16string& file, const std::u16string& args, uint64_t param) {
  KW::ExternalCmd cmd;
  cmd.File = file;
  cmd.Args = args;
  cmd.Param = param;
  size_t needed = 0;
  (void)KW::writeExternalCmd(needed, nullptr, 0, cmd);
  std::string out(needed, '\0');
  EXPECT_EQ(KW::writeExternalCmd(needed, out.data(), out.size(), cmd), 0u);
  return out;
}

std::string status(uint32_t error, uint32_t code) {
  std::string s(12, '\0');
  std::memcpy(s.data(), &error, 4);
  std::memcpy(s.data() + 4, &code, 4);
  s[8] = 7;
  s[9] = 2;
  return s;
}

TEST_F(DispatcherTest, ExternalCommandRunsOnlyListedProgramsOfTheInstallationWithoutArguments) {
  const std::string marker = install + "/ran";
  const std::string script = install + "/post-fw-update.bat";
  const std::string other = install + "/other.sh";
  for (const std::string& f : {script, other}) {
    std::ofstream(f) << "#!/bin/sh\necho \"ran $#\" >> " << marker << "\n";
    std::filesystem::permissions(f, std::filesystem::perms::owner_all);
  }
  ClientEnd a;
  const std::u16string file(script.begin(), script.end());
  const std::u16string otherFile(other.begin(), other.end());
  std::u16string windowsForm = file;
  windowsForm[windowsForm.rfind(u'/')] = u'\\';

  const struct {
    std::string payload;
    std::string want;  // empty: no status message
  } table[] = {
      {std::string(3, '\0'), status(87, 302)},
      {std::string(4, '\0'), status(13, 302)},
      {externalCmd(u"", u"", 0), status(87, 20)},
      {externalCmd(u"/bin/true", u"", 0), status(5, 20)},
      {externalCmd(file + u"/../../etc/passwd", u"", 0), status(5, 20)},
      // A program of the installation that is not a listed command.
      {externalCmd(otherFile, u"", 0), status(5, 20)},
      // A listed command with arguments of the client's.
      {externalCmd(file, u"-a \"b c\"", 0), status(87, 20)},
      {externalCmd(file, u"", 0), ""},
      {externalCmd(u"\"" + windowsForm + u"\"", u"", 0), ""},
  };
  for (const auto& row : table) {
    a.send(50, 2, row.payload);
    const auto got = a.drain();
    if (row.want.empty()) {
      EXPECT_TRUE(got.empty());
    } else {
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].type, 7);
      EXPECT_EQ(got[0].data, row.want);
    }
  }
  std::string text;
  for (int i = 0; i < 500; ++i) {
    std::ifstream in(marker);
    text.assign(std::istreambuf_iterator<char>(in), {});
    if (text.size() >= 12) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(text, "ran 0\nran 0\n") << "the listed script twice, without arguments, and nothing else";

  // A listed program that others may change is not run.
  std::filesystem::permissions(script, std::filesystem::perms::group_write, std::filesystem::perm_options::add);
  a.send(50, 2, externalCmd(file, u"", 0));
  const auto got = a.drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].data, status(5, 20));
}

TEST_F(DispatcherTest, RestartPathTunesThenRestartsOnlyWhenEndpointsWereFound) {
  ClientEnd a;
  a.send(50, 2, externalCmd(u"", u"-vid 3787 -pid 8012", srv::kRebootGuard));
  a.drain();
  EXPECT_EQ(tuner.calls, (std::vector<std::string>{"bitrate 3787:8012", "restart 300"}));
  tuner.calls.clear();
  tuner.found = 0;
  a.send(50, 2, externalCmd(u"", u"", srv::kRebootGuard));
  a.drain();
  EXPECT_EQ(tuner.calls, (std::vector<std::string>{"bitrate 3787:8012", "bitrate 3787:8008"}));
}

TEST(ReadWideStringList, CountsAndShortData) {
  std::string data;
  for (std::u16string s : {u"ab", u"", u"c"}) {
    size_t n = 0;
    (void)KW::writeWideString(n, nullptr, 0, s);
    std::string part(n, '\0');
    ASSERT_EQ(KW::writeWideString(n, part.data(), n, s), 0u);
    data += part;
  }
  std::vector<std::u16string> list = {u"stale"};
  EXPECT_EQ(KW::readWideStringList(list, 2, data.data(), data.size()), 0u);
  EXPECT_EQ(list, (std::vector<std::u16string>{u"ab", u""}));
  EXPECT_EQ(KW::readWideStringList(list, 4, data.data(), data.size()), 87u);
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(KW::readWideStringList(list, 0, nullptr, 0), 0u);
  EXPECT_TRUE(list.empty());
}

}  // namespace
