// The application object against the scripted fake service: the greeting
// reaches the service byte for byte in its order, and every pushed headset
// event changes its property once, on the GUI thread.
#include <QSignalSpy>
#include <QThread>

#include "app/tests/app_fixture.h"
#include "protocol/report_codecs.h"

namespace {

using sorellatest::AppFixture;
using sorellatest::SentMessage;
using sorellatest::waitUntil;

constexpr uint8_t kGet = 1;
constexpr uint8_t kSet = 2;
constexpr uint8_t kSub = 100;

class Greeting : public AppFixture {
 protected:
  // No headset: the device path stays silent while the greeting goes out.
  Greeting() : AppFixture(0x1F48, false) {}
};

TEST_F(Greeting, ReachesTheServiceInOrderThenTheApplicationsOwnRequests) {
  startApp();
  const std::vector<SentMessage> expected = {
      // the service client's own subscriptions
      {5, kSub, ""}, {30, kSub, ""},
      {4, kGet, ""},
      // (no head-tracking samples, 113: no window shows them yet)
      {111, kSub, ""}, {104, kSub, ""}, {108, kSub, ""}, {107, kSub, ""}, {123, kSub, ""},
      {105, kSub, ""}, {106, kSub, ""},
      {13, kGet, ""}, {14, kGet, ""},
      {24, kSub, ""}, {12, kSub, ""}, {13, kSub, ""}, {16, kSub, ""}, {17, kSub, ""}, {20, kSub, ""},
      {21, kSub, ""},
      {121, kSub, ""}, {119, kSub, ""}, {120, kSub, ""},
      {9, kGet, ""}, {23, kGet, ""}, {29, kGet, ""}, {28, kGet, ""}, {38, kGet, ""},
      {35, kSub, ""}, {31, kSub, ""},
      // from the GUI thread once the greeting is out
      {27, kGet, ""},
  };
  const auto got = received();
  ASSERT_GE(got.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(got[i], expected[i]) << "message " << i << ": got " << int(got[i].dataType) << "/" << int(got[i].op);
}

// Head-tracking samples keep the service's tracker streaming and wake the
// program for each one: they are asked for only while a window shows them,
// also when the service or a headset comes back.
TEST_F(Greeting, HeadTrackingSamplesOnlyWhileAWindowShowsThem) {
  startApp();
  auto subscriptions = [&] { return countReceived(113, kSub); };
  auto model = app_->deviceModelProperty();
  EXPECT_EQ(subscriptions(), 0u) << "started in the tray";
  service_.setDeviceConnected(true);
  ASSERT_TRUE(waitUntil([&] { return model->devModel() == DeviceModelProperty::ModelVelmoraEvrin; }));
  settle();
  EXPECT_EQ(subscriptions(), 0u) << "a headset arrives while only the tray is there";

  app_->systemTrayIconProperty()->setMenuActive(false);  // a window opens
  ASSERT_TRUE(waitUntil([&] { return subscriptions() == 1u; }));
  service_.setDeviceConnected(false);
  ASSERT_TRUE(waitUntil([&] { return model->devModel() == DeviceModelProperty::ModelVelmoraDisconnected; }));
  service_.setDeviceConnected(true);
  EXPECT_TRUE(waitUntil([&] { return subscriptions() == 2u; })) << "the headset back with the window open";

  app_->systemTrayIconProperty()->setMenuActive(true);  // back to the tray
  ASSERT_TRUE(waitUntil([&] { return countReceived(113, 101) >= 1u; }));
  service_.setDeviceConnected(false);
  ASSERT_TRUE(waitUntil([&] { return model->devModel() == DeviceModelProperty::ModelVelmoraDisconnected; }));
  service_.setDeviceConnected(true);
  ASSERT_TRUE(waitUntil([&] { return model->devModel() == DeviceModelProperty::ModelVelmoraEvrin; }));
  settle();
  EXPECT_EQ(subscriptions(), 2u) << "the headset back while only the tray is there";
}

TEST_F(Greeting, AnswersSettleTheSpatialStateAndSendItBack) {
  startApp();
  // The fake stores the suite's own engine (2) for both questions.
  ASSERT_TRUE(waitUntil([&] { return app_->audio3dProperty()->spatialState(); }));
  EXPECT_EQ(app_->audio3dProperty()->apoState(), Audio3dProperty::MODE_KAV3D);
  // Written back as the answers arrive, then head tracking told to follow.
  settle();
  std::vector<SentMessage> sets;
  for (const auto& m : received())
    if ((m.dataType == 9 || m.dataType == 23) && m.op == kSet) sets.push_back(m);
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0], (SentMessage{9, kSet, std::string(1, '\x02')}));
  EXPECT_EQ(sets[1], (SentMessage{23, kSet, std::string(1, '\x02')}));
}

// One pushed event: what to change on the headset, and which property must
// follow with exactly one change signal.
class PushedEvents : public AppFixture {
 protected:
  PushedEvents() : AppFixture(0x1F47 /* Dask: wireless and Bluetooth */, false) {}
};

TEST_F(PushedEvents, ConnectWithAChosenProductIdSetsTheModel) {
  startApp();
  auto model = app_->deviceModelProperty();
  QSignalSpy modelSpy(model.get(), &DeviceModelProperty::devModelChanged);
  service_.setDeviceConnected(true);
  ASSERT_TRUE(waitUntil([&] { return model->devModel() == DeviceModelProperty::ModelVelmoraDask; }));
  settle();
  EXPECT_EQ(modelSpy.count(), 1);
  EXPECT_EQ(model->productId(), 0x1F47);
  EXPECT_TRUE(app_->isDeviceConnected());
  EXPECT_EQ(app_->currentProductId(), 0x1F47);
  // The Dask's link is reported up by the headset, so it ends connected.
  EXPECT_TRUE(waitUntil([&] { return !model->wirelessDisconnected(); }));
  // The device queries went out, the Dask's wireless and paired-name ones included.
  const auto got = received();
  auto sent = [&](uint8_t type) {
    for (const auto& m : got)
      if (m.dataType == type && m.op != kSub) return true;
    return false;
  };
  for (uint8_t type : {104, 107, 105, 106, 108, 118, 6, 111, 115, 123, 117}) EXPECT_TRUE(sent(type)) << int(type);

  service_.setDeviceConnected(false);
  ASSERT_TRUE(waitUntil([&] { return model->devModel() == DeviceModelProperty::ModelVelmoraDisconnected; }));
  EXPECT_EQ(app_->gameChatBalanceProperty()->gcLevel(), 8);
}

TEST_F(PushedEvents, EachHeadsetReportChangesItsPropertyOnce) {
  service_.setDeviceConnected(true);
  startApp();
  ASSERT_TRUE(waitUntil([&] { return app_->deviceModelProperty()->devModel() == DeviceModelProperty::ModelVelmoraDask; }));
  settle(300);

  auto battery = app_->batteryProperty();
  auto bt = app_->bluetoothStateProperty();
  auto anc = app_->ancStateProperty();
  auto balance = app_->gameChatBalanceProperty();
  auto mic = app_->micVolumeProperty();
  auto model = app_->deviceModelProperty();
  QSignalSpy batterySpy(battery.get(), &BatteryProperty::batLevelChanged);
  QSignalSpy btSpy(bt.get(), &BluetoothStateProperty::bluetoothStateChanged);
  QSignalSpy ancSpy(anc.get(), &AncStateProperty::ancStateChanged);
  QSignalSpy balanceSpy(balance.get(), &GameChatBalanceProperty::gcLevelChanged);
  QSignalSpy micSpy(mic.get(), &MicVolumeProperty::micMutedChanged);
  QSignalSpy wirelessSpy(model.get(), &DeviceModelProperty::wirelessDisconnectedChanged);
  auto counts = [&] {
    return std::vector<int>{int(batterySpy.count()), int(btSpy.count()), int(ancSpy.count()),
                            int(balanceSpy.count()), int(micSpy.count()), int(wirelessSpy.count())};
  };

  struct Case {
    const char* name;
    std::function<void(KW::SimulatedHeadsetState&)> change;
    uint8_t report;
    std::function<bool()> arrived;
    size_t spy;  // index into counts()
  };
  int expectedBalance = -1;
  const Case cases[] = {
      {"battery", [](auto& s) { s.batteryLevel = 42; }, 0x08, [&] { return battery->level() == 42; }, 0},
      {"bluetooth on", [](auto& s) { s.bluetooth = KW::BlueToothState::On; }, 0x03,
       [&] { return bt->bluetoothState() == BluetoothStateProperty::BtOn; }, 1},
      {"noise cancelling", [](auto& s) { s.anc = KW::AncState::TalkThrough; }, 0x02,
       [&] { return anc->ancState() == AncStateProperty::AncCv; }, 2},
      {"chat balance", [](auto& s) { s.gameChatBalance = 13; }, 0x10,
       [&] { return balance->gcLevel() == expectedBalance; }, 3},
      {"microphone", [&](auto& s) { s.micOn = mic->micVolMuted(); }, 0x06, [&] { return micSpy.count() > 0; }, 4},
      {"wireless down", [](auto& s) { s.wirelessConnected = false; }, 0x09,
       [&] { return model->wirelessDisconnected(); }, 5},
  };
  for (const Case& c : cases) {
    const auto before = counts();
    service_.withHeadset([&](KW::SimulatedHeadset& h) {
      c.change(h.state());
      if (c.report == 0x10) {
        const auto r = h.inputReport(0x10);
        ASSERT_EQ(KW::parseGameChatBalanceReport(expectedBalance, reinterpret_cast<const char*>(r.data()), r.size()),
                  0u);
      }
    });
    service_.emitInputReport(c.report);
    ASSERT_TRUE(waitUntil(c.arrived)) << c.name;
    settle();
    const auto after = counts();
    for (size_t i = 0; i < after.size(); ++i)
      EXPECT_EQ(after[i] - before[i], i == c.spy ? 1 : 0) << c.name << ": spy " << i;
  }
  // "On" asks the headset for the paired device's name a moment later.
  auto pairedNameQueries = [&] {
    size_t n = 0;
    for (const auto& m : received()) n += m.dataType == 117;
    return n;
  };
  EXPECT_TRUE(waitUntil([&] { return pairedNameQueries() >= 2; })) << pairedNameQueries();
}

TEST_F(PushedEvents, SpatialSoundAndHeadDataAndLanguageFromTheService) {
  startApp();
  QQmlEngine engine;
  app_->localizationModel()->setEngine(&engine);
  auto audio3d = app_->audio3dProperty();
  auto adv3d = app_->adv3dProperty();
  auto loc = app_->localizationModel();
  ASSERT_TRUE(waitUntil([&] { return audio3d->spatialState(); }));
  settle();

  QSignalSpy apoSpy(audio3d.get(), &Audio3dProperty::apoStateChanged);
  QSignalSpy spatialSpy(audio3d.get(), &Audio3dProperty::spatialStateChanged);
  // DTS chosen elsewhere: announced to this client.
  service_.pushToAll(23, kSet, std::string(1, '\x01'));
  ASSERT_TRUE(waitUntil([&] { return audio3d->apoState() == Audio3dProperty::MODE_DTS; }));
  settle();
  EXPECT_EQ(apoSpy.count(), 1);
  EXPECT_EQ(spatialSpy.count(), 1);
  EXPECT_TRUE(audio3d->spatialState());

  QSignalSpy headSpy(adv3d.get(), &Adv3dDataProperty::headSizeChanged);
  KW::Adv3dData record;
  record.AdvBodyMode = 1;
  record.HeadSizeGroup = 2;
  record.HeadSize = 181.0f;
  record.BodyHeight = 1820.0f;
  std::string bytes(sizeof record, '\0');
  KW::recordToBytes(record, bytes.data());
  service_.pushToAll(29, kSet, bytes);
  ASSERT_TRUE(waitUntil([&] { return adv3d->headSize() > 18.0f; }));
  settle();
  EXPECT_EQ(headSpy.count(), 1);
  EXPECT_FLOAT_EQ(adv3d->bodyHeight(), 182.0f);
  EXPECT_TRUE(adv3d->advMode());

  QSignalSpy langSpy(loc.get(), &LocalizationModel::profileReceived);
  QSignalSpy nameSpy(loc.get(), &LocalizationModel::nameChanged);
  std::u16string de = u"de";
  std::string payload(4, '\0');
  const uint32_t n = 4;
  std::memcpy(payload.data(), &n, 4);
  payload.append(reinterpret_cast<const char*>(de.data()), 4);
  service_.pushToAll(27, kGet, payload);
  ASSERT_TRUE(waitUntil([&] { return langSpy.count() == 1; }));
  EXPECT_EQ(loc->name(), QStringLiteral("Deutsch"));
  EXPECT_EQ(nameSpy.count(), 1);
}

}  // namespace

namespace {

// Which errors of the service client mean that the service is not there: a
// failed connection attempt only. A transport error of a live connection
// ends in the disconnection, which says so itself; a request the service
// refused, or a send that failed locally, says nothing about the service.
TEST(BridgeErrors, OnlyAFailedConnectionMarksTheServiceAbsent) {
  struct Row {
    uint8_t dataType, op;
    uint32_t detail;
    bool absent;
  } rows[] = {
      {7, 0, 101, true},   // the connection attempt failed
      {7, 0, 100, false},  // a read fault of a live connection
      {7, 0, 200, false},
      {7, 0, 2, false},    // not connected: a local send failure
      {13, 2, 101, false},  // a refused request whose detail happens to read 101
      {7, 2, 101, false},
  };
  for (const Row& row : rows) {
    VelmoraCallbacksImpl bridge;
    QSignalSpy absent(&bridge, &VelmoraCallbacksImpl::signalServiceDisconnected);
    bridge.onErrorReceived(row.dataType, row.op, 0, row.detail);
    EXPECT_EQ(absent.count(), row.absent ? 1 : 0)
        << int(row.dataType) << "/" << int(row.op) << " detail " << row.detail;
  }
}

}  // namespace
