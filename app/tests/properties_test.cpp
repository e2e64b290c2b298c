// The property objects' tables, the bridge's request sequences and the bytes
// of the records they send, with the requests checked at the fake service.
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QQmlComponent>
#include <QQmlContext>
#include <QThread>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <thread>

#include "app/program/constants.h"
#include "app/program/startup.h"
#include "app/tests/app_fixture.h"
#include "common/codec.h"
#include "platform/audio/sim_audio.h"
#include "tools/devsim/inprocess_backend.h"

namespace {

using sorellatest::AppFixture;
using sorellatest::SentMessage;
using sorellatest::waitUntil;

// ---- constant tables ------------------------------------------------------------

TEST(ConstantTables, LanguagesFirmwareNamesAndEffects) {
  ASSERT_EQ(sorella::kLanguages.size(), 20u);
  EXPECT_STREQ(sorella::kLanguages[5].code, "zh-tw");
  EXPECT_EQ(sorella::kLanguages[5].languageId, 0x7C04);
  EXPECT_STREQ(sorella::kLanguages[15].nativeName, "Norge");
  EXPECT_STREQ(sorella::kLanguages[17].nativeName, "T\u00fcrk");

  const auto& names = sorella::firmwareModelNames();
  EXPECT_EQ(names.size(), 7);
  EXPECT_FALSE(names.contains(0x1F45));
  EXPECT_FALSE(names.contains(0x1F52));
  EXPECT_EQ(names.value(0x1F4A), QStringLiteral("VelmoraDaskBES"));
  EXPECT_EQ(names.firstKey(), 0x1F46);
  EXPECT_EQ(names.lastKey(), 0x1F4C);

  EXPECT_EQ(sorella::lightingEffectName(4), QStringLiteral("Spin \u21BB"));
  EXPECT_EQ(sorella::lightingEffectName(5), QStringLiteral("Spin \u21BA"));
  EXPECT_TRUE(sorella::lightingEffectName(7).isEmpty());
}

// ---- start-up helpers -------------------------------------------------------------

TEST(StartUp, QtMessagesBecomeLogLines) {
  const std::pair<QtMsgType, uint32_t> levels[] = {
      {QtDebugMsg, 5}, {QtWarningMsg, 3}, {QtCriticalMsg, 2}, {QtSystemMsg, 2}, {QtFatalMsg, 1}, {QtInfoMsg, 4}};
  for (const auto& [type, level] : levels) EXPECT_EQ(sorella::qtMessageLevel(type), level) << type;
  QMessageLogContext none;
  EXPECT_EQ(sorella::formatQtMessage(none, QStringLiteral("x")), QStringLiteral("[;;0] x"));
  QMessageLogContext some("main.qml", 12, "onClicked", "default");
  EXPECT_EQ(sorella::formatQtMessage(some, QStringLiteral("y")), QStringLiteral("[main.qml;onClicked;12] y"));
  EXPECT_EQ(sorella::kApplicationVersion.toString(), QStringLiteral("1.4.7.861"));

  sorella::CrashHandlerParams p;
  ASSERT_TRUE(sorella::makeCrashHandlerParams(p));
  EXPECT_EQ(p.filePrefix, u"VelmoraExe_");
  EXPECT_EQ(p.fileSuffix, u"_1.4.7.861");
  EXPECT_TRUE(QString::fromStdU16String(p.dumpFolder).endsWith(QStringLiteral("_KAVVelmorine_/Dumps")));
}

TEST(StartUp, ArgumentsMatchExactly) {
  Sorella app;
  char a0[] = "Sorella", a1[] = "-tray", a2[] = "-FOREGROUND";
  char* argv[] = {a0, a1, a2};
  EXPECT_FALSE(sorella::hasTrayArgument(3, argv));
  app.parseArguments(3, argv);
  EXPECT_FALSE(app.isTraySrartup());
  EXPECT_TRUE(app.isForegroundSrartup());
  char t[] = "-TRAY";
  char* argv2[] = {t};  // index 0 counts too
  EXPECT_TRUE(sorella::hasTrayArgument(1, argv2));
}

// ---- property store and context ----------------------------------------------

TEST(PropertyStoreTest, ContextFollowsTheModelAndObjectsGoInReverseOrder) {
  std::vector<std::string> destroyed;
  PropertyStore::setDestructionHookForTesting([&](const char* name) { destroyed.emplace_back(name); });
  {
    PropertyStore store;
    EXPECT_FALSE(store.isDeviceConnected());
    EXPECT_EQ(store.currentProductId(), 0);
    EXPECT_NE(store.fullWindowProperty(), store.compactWindowProperty());
    EXPECT_NE(&store.fullWindowProperty()->timer(), &store.compactWindowProperty()->timer());
    EXPECT_EQ(store.fullWindowProperty()->timer().interval(), 50);
    EXPECT_EQ(qobject_cast<IVelmoraApplicationContext*>(&store), &store);
    // Initial sizes are in the record's unit: 15 cm and 170 cm, not 1.5 and 17.
    EXPECT_FLOAT_EQ(store.adv3dProperty()->headSize(), 15.0f);
    EXPECT_FLOAT_EQ(store.adv3dProperty()->bodyHeight(), 170.0f);
    EXPECT_TRUE(store.micVolumeProperty()->micVolMuted());
    EXPECT_EQ(store.gameChatBalanceProperty()->gcLevel(), 8);

    const std::pair<uint16_t, int> table[] = {{0x1F52, 0x1F52}, {0x1F45, 0x1F4C}, {0x1F46, 0x1F46},
                                              {0x1F47, 0x1F47}, {0x1F48, 0x1F48}, {0x1234, 0}};
    for (const auto& [pid, expected] : table) {
      KW::DeviceInfo d;
      d.productId = pid;
      store.deviceModelProperty()->updateDevModel(d);
      EXPECT_EQ(store.currentProductId(), expected) << std::hex << pid;
      EXPECT_EQ(store.isDeviceConnected(), expected != 0) << std::hex << pid;
      EXPECT_EQ(store.isArvoModel(), pid == 0x1F52);
    }
  }
  PropertyStore::setDestructionHookForTesting({});
  ASSERT_EQ(destroyed.size(), 22u);
  EXPECT_EQ(destroyed.front(), "DeviceStatusProperty");
  EXPECT_EQ(destroyed.back(), "HeadTrackingDataProperty");
}

// ---- device properties -----------------------------------------------------------

TEST(DeviceModel, ProductIdsGiveModelsAndSignalSequences) {
  struct Case {
    uint16_t pid;
    DeviceModelProperty::DeviceModel model;
    bool wireless;
    int modelSignals;
    int wirelessSignals;
  };
  const Case cases[] = {
      {8012, DeviceModelProperty::ModelVelmoraBelk, false, 1, 1},
      {8012, DeviceModelProperty::ModelVelmoraBelk, false, 0, 0},  // the same again: nothing
      {8006, DeviceModelProperty::ModelVelmoraCindra, true, 1, 2},
      {8010, DeviceModelProperty::ModelVelmoraDisconnected, false, 1, 2},
      {0x1F4A, DeviceModelProperty::ModelVelmoraDisconnected, false, 0, 0},
      {0x1234, DeviceModelProperty::LastModel, false, 1, 1},
      {0x1F45, DeviceModelProperty::ModelVelmoraBelk, false, 1, 1},
  };
  DeviceModelProperty p;
  for (const Case& c : cases) {
    QSignalSpy model(&p, &DeviceModelProperty::devModelChanged);
    QSignalSpy wireless(&p, &DeviceModelProperty::wirelessDisconnectedChanged);
    KW::DeviceInfo d;
    d.productId = c.pid;
    p.updateDevModel(d);
    EXPECT_EQ(p.devModel(), c.model) << c.pid;
    EXPECT_EQ(p.wirelessDisconnected(), c.wireless) << c.pid;
    EXPECT_EQ(model.count(), c.modelSignals) << c.pid;
    EXPECT_EQ(wireless.count(), c.wirelessSignals) << c.pid;
  }
  KW::DeviceInfo dask;
  dask.productId = 8007;
  p.updateDevModel(dask);
  EXPECT_TRUE(p.wirelessDisconnected());
  p.onWirelessConnectedChanged(true);
  EXPECT_FALSE(p.wirelessDisconnected());
}

TEST(DeviceStates, BluetoothAncAndBatteryMappings) {
  BluetoothStateProperty bt;
  bt.setPairedNameQueryDelay(60'000);  // the query itself is checked against the service
  const std::pair<uint8_t, BluetoothStateProperty::BluetoothStates> btTable[] = {
      {0, BluetoothStateProperty::BtDisconnected}, {1, BluetoothStateProperty::BtOn},
      {2, BluetoothStateProperty::BtPairing}, {7, BluetoothStateProperty::BtMaxstate}};
  for (const auto& [byte, state] : btTable) {
    QSignalSpy spy(&bt, &BluetoothStateProperty::bluetoothStateChanged);
    bt.updateBluetoothState(static_cast<KW::BlueToothState>(byte));
    EXPECT_EQ(bt.bluetoothState(), state) << int(byte);
    EXPECT_EQ(spy.count(), 1) << int(byte);
  }
  bt.setPairedDevName(QStringLiteral("Phone"));
  QSignalSpy again(&bt, &BluetoothStateProperty::bluetoothStateChanged);
  bt.updateBluetoothState(static_cast<KW::BlueToothState>(7));
  EXPECT_EQ(again.count(), 1);  // the same state still tells the views
  bt.updateBluetoothState(KW::BlueToothState::Disconnected);
  EXPECT_TRUE(bt.pairedDevName().isEmpty());

  AncStateProperty anc;
  QSignalSpy ancSpy(&anc, &AncStateProperty::ancStateChanged);
  anc.updateAncState(static_cast<KW::AncState>(5));
  EXPECT_EQ(anc.ancState(), AncStateProperty::AncMaxstate);
  anc.updateAncState(static_cast<KW::AncState>(6));
  EXPECT_EQ(ancSpy.count(), 1);

  BatteryProperty battery;
  QSignalSpy batterySpy(&battery, &BatteryProperty::batLevelChanged);
  battery.setBatLevel(50);
  battery.setBatLevel(50);
  EXPECT_EQ(batterySpy.count(), 1);
  EXPECT_FLOAT_EQ(battery.batLevel(), 50.0f);
  // A percentage, whatever the headset's report says.
  for (const auto& [in, shown] : {std::pair{120, 100}, {-5, 0}, {100, 100}, {0, 0}, {255, 100}}) {
    battery.setBatLevel(in);
    EXPECT_EQ(battery.level(), shown) << in;
  }
}

// A record with a size that is no number would reach the header's 3D scene
// and the service's store: it is refused whole and the views keep theirs.
TEST(Adv3d, ARecordWithANonFiniteSizeIsRefused) {
  Adv3dDataProperty adv;
  KW::Adv3dData good{};
  good.AdvBodyMode = 1;
  good.HeadSize = 160.0f;
  good.HeadSizeGroup = 1;
  good.BodyHeight = 1800.0f;
  adv.setAdv3dData(good);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (const auto& [head, body] : {std::pair{nan, 1700.0f}, {150.0f, nan}, {inf, 1700.0f}, {150.0f, -inf}}) {
    KW::Adv3dData bad = good;
    bad.AdvBodyMode = 0;
    bad.HeadSize = head;
    bad.BodyHeight = body;
    QSignalSpy changed(&adv, &Adv3dDataProperty::headSizeChanged);
    adv.setAdv3dData(bad);
    EXPECT_EQ(changed.count(), 0) << head << " " << body;
    EXPECT_FLOAT_EQ(adv.headSize(), 16.0f);
    EXPECT_FLOAT_EQ(adv.bodyHeight(), 180.0f);
    EXPECT_TRUE(adv.advMode());
  }
}

TEST(DeviceStatus, InstanceIdsOfTheChatEndpoint) {
  const std::pair<const char16_t*, bool> table[] = {
      {u"USB\\VID_0ECB&PID_1F48&MI_02\\7&1234", true},
      {u"USB\\VID_0ECB&PID_1F46&MI_02&XX", true},
      {u"USB\\VID_0ECB&PID_1F48&MI_00\\7&1234", false},  // another interface
      {u"USB\\VID_046D&PID_1F48&MI_02\\7&1234", false},  // another maker
      {u"USB\\VID_0ECB&PID_1F52&MI_02\\7&1234", false},  // the Arvo
      {u"USB\\VID_0ECB&PID_1F48&MI_02", false},          // nothing ends the interface number
      {u"", false},
  };
  for (const auto& [id, expected] : table)
    EXPECT_EQ(DeviceStatusProperty::isChatOfSuiteHeadset(id), expected) << QString::fromUtf16(id).toStdString();
  EXPECT_EQ(DeviceStatusProperty::parseInstanceIdNumber(u"USB\\VID_&PID", u"VID_"), -1);
  EXPECT_EQ(DeviceStatusProperty::parseInstanceIdNumber(u"USB\\VID_ZZ&", u"VID_"), -1);
}

namespace au = kwplat::audio;

// The answer for the endpoint the system makes the default communications
// output: from the endpoint's own instance id, whatever the other defaults are.
TEST(DeviceStatus, TheDefaultCommunicationsRenderEndpointDecides) {
  struct Case {
    const char* what;
    const char16_t* commsInstance;  // null: no endpoint chosen (the first one serves)
    bool expected;
  };
  const Case cases[] = {
      {"the chat endpoint of a suite headset", u"USB\\VID_0ECB&PID_1F46&MI_02\\1-1:1.2", true},
      {"its game endpoint", u"USB\\VID_0ECB&PID_1F46&MI_00\\1-1:1.0", false},
      {"the Arvo's chat endpoint", u"USB\\VID_0ECB&PID_1F52&MI_02\\1-1:1.2", false},
      {"another maker's endpoint", u"USB\\VID_046D&PID_0A44&MI_02\\1-2:1.2", false},
      {"an endpoint without topology", u"", false},
  };
  for (const auto& c : cases) {
    auto sys = au::SimAudioSystem::create(false);
    // Console and multimedia stay on another endpoint: only the communications role counts.
    au::SimEndpointSpec other;
    other.deviceName = "speakers";
    other.instanceId = u"PCI\\VEN_8086&DEV_A170\\3&11583659&0&FB";
    sys->addEndpoint(other);
    au::SimEndpointSpec comms;
    comms.deviceName = "comms";
    comms.instanceId = c.commsInstance;
    const auto id = sys->addEndpoint(comms);
    ASSERT_EQ(sys->setDefaultEndpoint(au::DataFlow::Render, au::Role::Communications, id), 0u);
    DeviceStatusProperty p(sys);
    EXPECT_EQ(p.chatIsDefaultKavOutput(), c.expected) << c.what;
  }
  // The other way round: the suite's chat endpoint is only the console default.
  auto sys = au::SimAudioSystem::create(false);
  au::SimEndpointSpec comms;
  comms.deviceName = "chat";
  comms.instanceId = u"USB\\VID_0ECB&PID_1F46&MI_02\\1-1:1.2";
  const auto chat = sys->addEndpoint(comms);
  au::SimEndpointSpec other;
  other.deviceName = "speakers";
  const auto speakers = sys->addEndpoint(other);
  ASSERT_EQ(sys->setDefaultEndpoint(au::DataFlow::Render, au::Role::Console, chat), 0u);
  ASSERT_EQ(sys->setDefaultEndpoint(au::DataFlow::Render, au::Role::Communications, speakers), 0u);
  EXPECT_FALSE(DeviceStatusProperty(sys).chatIsDefaultKavOutput());
}

TEST(DeviceStatus, NoEnumeratorOrNoDefaultEndpointAnswersFalse) {
  auto sys = au::SimAudioSystem::create(false);
  au::SimEndpointSpec chat;
  chat.deviceName = "chat";
  chat.instanceId = u"USB\\VID_0ECB&PID_1F46&MI_02\\1-1:1.2";
  const std::u16string chatId = sys->addEndpoint(chat);
  ASSERT_TRUE(DeviceStatusProperty(sys).chatIsDefaultKavOutput()) << "the only render endpoint is every default";
  const struct {
    std::u16string id;
    au::SimOp op;
    const char* message;
  } faults[] = {
      {u"", au::SimOp::CreateEnumerator, "DeviceStateProperty: failed to create device enumerator"},
      {u"", au::SimOp::GetDefault, "DeviceStateProperty: failed to get default device"},
      {chatId, au::SimOp::Topology, nullptr},  // no connected device: an empty instance id
  };
  static QStringList criticals;
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
    if (type == QtCriticalMsg) criticals << m;
  });
  for (const auto& [id, op, message] : faults) {
    criticals.clear();
    sys->setFault(id, op, au::E_Fail);
    EXPECT_FALSE(DeviceStatusProperty(sys).chatIsDefaultKavOutput()) << static_cast<int>(op);
    sys->clearFaults();
    EXPECT_EQ(criticals, message ? QStringList{QString::fromLatin1(message)} : QStringList{}) << static_cast<int>(op);
  }
  qInstallMessageHandler(previous);
  EXPECT_FALSE(DeviceStatusProperty(nullptr).chatIsDefaultKavOutput());
}

// A headset of the device simulator brings its endpoints; with its chat output
// as the communications default the property says so.
TEST(DeviceStatus, ASimulatedHeadsetsChatOutputAsTheDefault) {
  kwsim::SimBus bus;
  kwsim::InProcessBackend devices(bus);
  auto sys = au::SimAudioSystem::create(false);
  ASSERT_EQ(sys->attachDevices(devices.backend()), 0u);
  std::string key;
  ASSERT_EQ(bus.plug(*kwsim::modelSpec("headset-1f46"), "1-1", "hs", key), 0u);
  std::vector<std::u16string> ids;
  for (int i = 0; i < 500 && ids.size() < 3; ++i) {
    QTest::qWait(10);
    ids = sys->endpointIds();
  }
  ASSERT_EQ(ids.size(), 3u);
  std::u16string chat;
  std::shared_ptr<au::IDeviceEnumerator> e;
  ASSERT_EQ(sys->createEnumerator(e), 0u);
  for (const auto& id : ids) {
    std::shared_ptr<au::IDevice> d;
    au::DataFlow flow;
    ASSERT_EQ(e->getDevice(id, d), 0u);
    ASSERT_EQ(d->getDataFlow(flow), 0u);
    if (flow == au::DataFlow::Render && au::connectedInstanceId(*sys, *d).find(u"&MI_02") != std::u16string::npos)
      chat = id;
  }
  ASSERT_FALSE(chat.empty());
  ASSERT_EQ(sys->setDefaultEndpoint(au::DataFlow::Render, au::Role::Communications, chat), 0u);
  EXPECT_TRUE(DeviceStatusProperty(sys).chatIsDefaultKavOutput());
  ASSERT_EQ(bus.unplug("hs"), 0u);
  for (int i = 0; i < 500 && !sys->endpointIds().empty(); ++i) QTest::qWait(10);
  EXPECT_FALSE(DeviceStatusProperty(sys).chatIsDefaultKavOutput()) << "no endpoint, no default";
  sys->detachDevices();
}

// ---- levels ------------------------------------------------------------------------

class FakeContext : public IVelmoraApplicationContext {
 public:
  bool connected = true;
  bool arvo = false;
  bool isDeviceConnected() override { return connected; }
  int currentProductId() override { return arvo ? 0x1F52 : 0x1F48; }
  bool isArvoModel() override { return arvo; }
};

class FakeLibrary : public CallbackStore {
 public:
  float volume = 0.5f;
  bool muted = false;
  bool busy = false;  // reports success without reading, like a busy controller
  float peak = 0.25f;
  std::vector<double> setVolumes;
  bool getVolume(ControllerType, float& level, bool& m) override {
    if (busy) return true;
    level = volume;
    m = muted;
    return true;
  }
  bool setMicVolume(double level) override {
    setVolumes.push_back(level);
    return false;
  }
  bool getPeakLevel(ControllerType, float& level) override {
    level = peak;
    return true;
  }
  void deactivateCallbacks() override {}
  void activateCallbacks() override {}
  int ProcessCalibration() override { return 0; }
  void startCalibration() override {}
  void stopCalibration() override {}
};

// The application object hands the four audio receivers a null library as it
// drops the library: none may keep calling the one that goes.
TEST(Levels, ANullAudioLibraryLeavesNoReceiverHoldingTheOldOne) {
  FakeContext context;
  FakeLibrary library;
  SoundVolumeProperty sound;
  MicVolumeProperty mic(&context);
  CalibrationProperty calibration;
  SpectrumAnalizerDataSource spectrum;
  struct Row {
    const char* receiver;
    std::function<void(CallbackStore*)> hand;
    std::function<CallbackStore*()> held;
    IVAudioDeviceVolumeCallbacks* CallbackStore::*slot;
  };
  const Row rows[] = {
      {"output volume", [&](CallbackStore* l) { sound.slotSetAudioLibrary(l); }, [&] { return sound.audioLibrary(); },
       &CallbackStore::volumeCallbacks},
      {"microphone", [&](CallbackStore* l) { mic.slotSetAudioLibrary(l); }, [&] { return mic.audioLibrary(); },
       &CallbackStore::micCallbacks},
      {"calibration", [&](CallbackStore* l) { calibration.slotSetAudioLibrary(l); },
       [&] { return calibration.audioLibrary(); }, &CallbackStore::calibrationCallbacks},
      {"spectrum", [&](CallbackStore* l) { spectrum.slotSetAudioLibrary(l); }, [&] { return spectrum.audioLibrary(); },
       &CallbackStore::spectrumCallbacks},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.receiver);
    row.hand(&library);
    EXPECT_EQ(row.held(), &library);
    EXPECT_NE(library.*row.slot, nullptr);
    row.hand(nullptr);
    EXPECT_EQ(row.held(), nullptr);
  }
  // What the views still do reaches no library.
  mic.setMicSensLevel(0.5f);
  EXPECT_TRUE(library.setVolumes.empty());
}

TEST(Levels, BalanceAndSideToneAndMicSources) {
  GameChatBalanceProperty balance;
  QSignalSpy gc(&balance, &GameChatBalanceProperty::gcLevelChanged);
  balance.devDisconnected();
  EXPECT_EQ(gc.count(), 1);  // already at 8: still told once
  balance.setGcLevel(3);
  balance.devDisconnected();
  EXPECT_EQ(balance.gcLevel(), 8);
  EXPECT_EQ(gc.count(), 4);
  for (const auto& [in, out] : {std::pair{250, 16}, {-3, 0}, {16, 16}, {0, 0}}) {
    balance.setGcLevel(in);
    EXPECT_EQ(balance.gcLevel(), out) << in;
  }

  FakeContext context;
  MicVolumeProperty mic(&context);
  for (const auto& [in, out] : {std::pair{5, 3}, {-1, 0}, {2, 2}}) {
    mic.onSideToneLevelReceived(in);
    EXPECT_EQ(mic.sideToneLevel(), out) << in;
  }
  // Another model: the headset's microphone state decides, the endpoint's mute not.
  mic.setMicState(true);
  EXPECT_FALSE(mic.micVolMuted());
  mic.applyVolumeChange(0.3f, true);
  EXPECT_FALSE(mic.micVolMuted());
  EXPECT_FLOAT_EQ(mic.micSensLevel(), 0.3f);
  // The Arvo: the other way round.
  context.arvo = true;
  mic.setMicState(false);
  EXPECT_FALSE(mic.micVolMuted());
  mic.applyVolumeChange(0.3f, true);
  EXPECT_TRUE(mic.micVolMuted());
  QSignalSpy sens(&mic, &MicVolumeProperty::micSensLevelChanged);
  mic.applyVolumeChange(0.3f + 1e-8f, true);
  EXPECT_EQ(sens.count(), 0);
}

TEST(Levels, ABusyReadNeverSetsTheMuteFromNothing) {
  FakeContext context;
  context.arvo = true;
  FakeLibrary library;
  library.busy = true;
  MicVolumeProperty mic(&context);
  mic.slotSetAudioLibrary(&library);
  EXPECT_EQ(library.micCallbacks, &mic);
  QSignalSpy muted(&mic, &MicVolumeProperty::micMutedChanged);
  mic.slotTimerAlarm();
  EXPECT_TRUE(mic.micVolMuted());
  EXPECT_EQ(muted.count(), 0);
  // A real read then sets it, and the meter starts reading the peak.
  library.busy = false;
  mic.applyDeviceDisconnected();
  mic.slotTimerAlarm();
  EXPECT_FALSE(mic.micVolMuted());
  EXPECT_FLOAT_EQ(mic.micVolLevel(), 0.25f);
}

// The meter ticks only while a headset is there and a window shows the level:
// a headset plugged in while the program sits in the tray wakes nothing.
TEST(Levels, MeterRunsOnlyWhileShownWithAHeadset) {
  FakeContext context;
  MicVolumeProperty mic(&context);
  struct Step {
    const char* what;
    std::function<void()> act;
    bool running;
  };
  const Step steps[] = {
      {"a window opens, no capture endpoint reported", [&] { mic.setMeterShown(true); }, false},
      {"the endpoint reported", [&] { mic.applyDeviceConnected(); }, true},
      {"back to the tray", [&] { mic.setMeterShown(false); }, false},
      {"the endpoint goes in the tray", [&] { mic.applyDeviceDisconnected(); }, false},
      {"a window opens, the endpoint not back", [&] { mic.setMeterShown(true); }, false},
      {"back to the tray again", [&] { mic.setMeterShown(false); }, false},
      {"headset arrives, tray only", [&] { mic.applyDeviceConnected(); }, false},
      {"a window opens", [&] { mic.setMeterShown(true); }, true},
      {"headset leaves", [&] { mic.applyDeviceDisconnected(); }, false},
      {"headset back, window open", [&] { mic.applyDeviceConnected(); }, true},
      {"back to the tray", [&] { mic.setMeterShown(false); }, false},
      {"headset leaves and returns in the tray",
       [&] {
         mic.applyDeviceDisconnected();
         mic.applyDeviceConnected();
       },
       false},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(mic.meterRunning(), step.running) << step.what;
  }
}

// The audio library calls from its own threads; every change reaches the GUI
// thread in order and no member is written elsewhere.
TEST(Levels, EndpointCallbacksFromAnotherThreadArriveQueuedInOrder) {
  SoundVolumeProperty volume;
  FakeLibrary library;
  volume.slotSetAudioLibrary(&library);
  std::vector<float> seen;
  QObject::connect(&volume, &SoundVolumeProperty::volLevelChanged, [&] {
    EXPECT_EQ(QThread::currentThread(), qApp->thread());
    seen.push_back(volume.volLevel());
  });
  std::thread audio([&] {
    for (int i = 1; i <= 200; ++i) library.volumeCallbacks->onVolumeChanged(i / 200.0f, false);
  });
  audio.join();
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 200; }));
  for (size_t i = 0; i < seen.size(); ++i) ASSERT_FLOAT_EQ(seen[i], (i + 1) / 200.0f);
}

// ---- bridge ----------------------------------------------------------------------

TEST(Bridge, PairedNamesAreCleaned) {
  const std::pair<std::string, QString> table[] = {
      {"ABCDE\xFF", QStringLiteral("ABCD\u2026")},
      {"\xFF", QStringLiteral("\u2026")},
      {"AB D\xFF", QStringLiteral("AB\u2026")},
      {"AB D!", QStringLiteral("AB D!")},
      {"Caf\xC3\xA9X\xFF", QStringLiteral("Caf\u00e9\u2026")},
      {"\xE2\x82\xAC\xFF", QStringLiteral("\u2026")},  // a cut 3-byte character leaves nothing valid
  };
  for (const auto& [in, out] : table) EXPECT_EQ(VelmoraCallbacksImpl::cleanPairedDevName(in), out);
}

class BridgeRequests : public AppFixture {
 protected:
  BridgeRequests() : AppFixture(0x1F48, false) {}
  std::vector<uint8_t> typesAfter(size_t from) {
    std::vector<uint8_t> out;
    const auto got = received();
    for (size_t i = from; i < got.size(); ++i) out.push_back(got[i].dataType);
    return out;
  }
};

TEST_F(BridgeRequests, DeviceConnectionQueriesPerProduct) {
  startApp();
  auto& cb = app_->callbacks();
  const std::vector<uint8_t> tray = {104, 104, 107, 105, 106, 108, 118, 6, 111, 115};
  const std::vector<uint8_t> window = {113, 104, 104, 107, 105, 106, 108, 118, 6, 111, 115};
  // The microphone state (121) once per connection, for every headset but
  // the Arvo, whose microphone is the endpoint's.
  const std::pair<uint16_t, std::vector<uint8_t>> table[] = {
      {8005, {121}}, {8006, {121, 123}}, {8007, {121, 123, 117}}, {8008, {121, 31}}, {8018, {}}};
  // Head-tracking samples (113) lead the queries only while a window shows them.
  for (const bool windowOpen : {true, false}) {
    cb.setHeadTrackingWanted(windowOpen);
    for (const auto& [pid, extra] : table) {
      const size_t from = received().size();
      KW::DeviceInfo d;
      d.productId = pid;
      // On a worker thread, as the service client's read thread calls it.
      std::thread([&] { cb.onDeviceConnected(d); }).join();
      std::vector<uint8_t> expected = windowOpen ? window : tray;
      for (uint8_t type : extra) expected.push_back(type);
      // The start's equalizer data (8) may still be on its way on a busy
      // machine: it is a Set, not one of the connection's queries.
      const auto queries = [&] {
        auto types = typesAfter(from);
        std::erase(types, uint8_t{8});
        return types;
      };
      ASSERT_TRUE(waitUntil([&] { return queries().size() >= expected.size(); })) << pid;
      settle();
      auto got = queries();
      EXPECT_EQ(std::count(got.begin(), got.end(), uint8_t{121}), extra.empty() ? 0 : 1) << pid;
      got.resize(expected.size());
      EXPECT_EQ(got, expected) << pid << (windowOpen ? " with a window" : " in the tray");
    }
  }
}

TEST_F(BridgeRequests, OnlyServiceErrorsOfTheTwoQueriesBecomeSignals) {
  startApp();
  auto& cb = app_->callbacks();
  QSignalSpy language(&cb, &VelmoraCallbacksImpl::signalGetLanguageRegistryError);
  QSignalSpy cue(&cb, &VelmoraCallbacksImpl::signalSpeechAudioCueStateSupported);
  struct Case {
    uint8_t type, op;
    uint32_t detail;
    int languageSignals, cueSignals;
  };
  const Case cases[] = {{27, 1, 20, 1, 0}, {27, 2, 20, 0, 0}, {31, 1, 20, 0, 1}, {31, 2, 20, 0, 0},
                        // the service refuses the speech-cue read under its wire operation
                        {31, 200, 0, 0, 1}, {31, 201, 0, 0, 0}, {27, 200, 0, 0, 0},
                        // sends that never reached the service say nothing about the settings
                        {27, 1, 3, 0, 0}, {27, 1, 400, 0, 0}, {31, 1, 301, 0, 0}, {31, 200, 401, 0, 0}};
  for (const Case& c : cases) {
    language.clear();
    cue.clear();
    cb.onErrorReceived(c.type, c.op, 5, c.detail);
    EXPECT_EQ(language.count(), c.languageSignals) << int(c.type) << "/" << int(c.op) << "/" << c.detail;
    EXPECT_EQ(cue.count(), c.cueSignals) << int(c.type) << "/" << int(c.op) << "/" << c.detail;
  }
  QSignalSpy devices(&cb, &VelmoraCallbacksImpl::signalRawDeviceConnected);
  cb.onDeviceListReceived({});
  cb.onDeviceListReceived({KW::DeviceInfo(), KW::DeviceInfo()});
  EXPECT_EQ(devices.count(), 0);
  cb.onDeviceListReceived({KW::DeviceInfo()});
  EXPECT_EQ(devices.count(), 1);
}

// ---- 3D, head tracking, window layout: requests and their bytes ------------------

// The next instance may start while this one ends: it takes the instance
// lock the moment this one lets go and makes its activation socket, which this
// one's end must not remove (later starts could no longer bring its window
// forward). The socket goes first, then the lock.
class InstanceEnd : public AppFixture {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    oldRuntime_ = old ? old : "";
    std::string templ = QDir::tempPath().toStdString() + "/sorella-run-XXXXXX";
    runtime_ = ::mkdtemp(templ.data());
    ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    AppFixture::SetUp();
  }
  void TearDown() override {
    AppFixture::TearDown();
    if (oldRuntime_.empty())
      ::unsetenv("XDG_RUNTIME_DIR");
    else
      ::setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
    std::filesystem::remove_all(runtime_);
  }
  std::string oldRuntime_, runtime_;
};

TEST_F(InstanceEnd, TheActivationSocketGoesBeforeTheInstanceLock) {
  std::string folder;
  ASSERT_EQ(sorella::instanceFolder(folder), 0u);
  ASSERT_EQ(folder, runtime_);
  auto lock = std::make_unique<kwplat::NamedMutex>();
  ASSERT_EQ(lock->create(folder, sorella::kSingleInstanceMutexName), 0u);
  app_->adoptInstanceLock(std::move(lock));
  startApp();
  const std::string socket = folder + "/" + sorella::kActivationEventName + ".sock";
  ASSERT_TRUE(std::filesystem::exists(socket));

  // The next instance, as quick as it gets: what it finds the moment it holds
  // the lock.
  std::atomic<bool> stop{false}, staleSocket{false}, took{false};
  std::thread next([&] {
    kwplat::NamedMutex m;
    while (!stop.load()) {
      if (m.create(folder, sorella::kSingleInstanceMutexName) == 0) {
        staleSocket = std::filesystem::exists(socket);
        took = true;
        return;
      }
    }
  });
  app_.reset();
  EXPECT_TRUE(waitUntil([&] { return took.load(); }, 10000)) << "the lock was never released";
  stop = true;
  next.join();
  EXPECT_FALSE(staleSocket.load()) << "the lock was free while the socket was still there";
}

class SpatialRequests : public AppFixture {
 protected:
  SpatialRequests() : AppFixture(0x1F48, false) {}
  std::vector<SentMessage> since(size_t from) {
    const auto got = received();
    return {got.begin() + static_cast<long>(std::min(from, got.size())), got.end()};
  }
};

TEST_F(SpatialRequests, HeadSizeRecordBytes) {
  startApp();
  // The start asks for the record at the greeting and again for each profile
  // it applies; an answer that comes after a case's change would undo it.
  waitUntilQuiet();
  auto adv = app_->adv3dProperty();
  adv->setBodyHeight(170.0f);
  struct Case {
    bool advanced;
    float cm;
    float storedMm;
    uint16_t group;
  };
  const Case cases[] = {{false, 13.0f, 152.4f, 1}, {false, 12.4f, 114.3f, 0}, {false, 20.0f, 177.8f, 2},
                        {true, 13.0f, 130.0f, 1}};
  for (const Case& c : cases) {
    adv->setAdvMode(c.advanced);
    const size_t before = countReceived(29, 2);
    adv->setHeadSize(1.0f);  // away from the case's value
    // Its own Set, if it sends one, must not be taken for the case's.
    (void)waitUntil([&] { return countReceived(29, 2) > before; }, 2000);
    settle(50);
    const size_t from = received().size();
    adv->setHeadSize(c.cm);
    EXPECT_FLOAT_EQ(adv->headSize(), c.storedMm / 10.0f);
    // Other requests of the start may still arrive on a busy machine: the
    // case's record is the first head-size Set after the change.
    const auto headSizeSet = [&] {
      for (const auto& m : since(from))
        if (m.dataType == 29) return std::optional<SentMessage>(m);
      return std::optional<SentMessage>();
    };
    ASSERT_TRUE(waitUntil([&] { return headSizeSet().has_value(); }));
    const auto m = *headSizeSet();
    ASSERT_EQ(m.dataType, 29);
    ASSERT_EQ(m.op, 2);
    ASSERT_EQ(m.payload.size(), 12u);
    EXPECT_EQ(uint8_t(m.payload[0]), c.advanced ? 1 : 0);
    EXPECT_EQ(uint8_t(m.payload[1]), 0);
    EXPECT_EQ(uint8_t(m.payload[2]) | (uint8_t(m.payload[3]) << 8), c.group);
    float head = 0, body = 0;
    std::memcpy(&head, m.payload.data() + 4, 4);
    std::memcpy(&body, m.payload.data() + 8, 4);
    EXPECT_FLOAT_EQ(head, c.storedMm);
    EXPECT_FLOAT_EQ(body, 1700.0f);
  }
  const size_t from = received().size();
  adv->setHeadSize(adv->headSize());
  settle(100);
  EXPECT_EQ(received().size(), from);  // the same size sends nothing
}

TEST_F(SpatialRequests, SpatialSwitchAndHeadTrackingMatrix) {
  startApp();
  auto a = app_->audio3dProperty();
  auto ht = app_->headTrackingDataProperty();
  ASSERT_TRUE(waitUntil([&] { return a->spatialState(); }));
  settle();
  ht->onUserProfileHeadTrackingStateReceived(true);
  EXPECT_TRUE(ht->headTrackingAvailable());
  EXPECT_TRUE(ht->headTrackingState());
  settle();

  // DTS: head tracking unavailable and off, and the headset told so.
  size_t from = received().size();
  a->setApoState(Audio3dProperty::MODE_DTS);
  EXPECT_FALSE(ht->headTrackingAvailable());
  EXPECT_FALSE(ht->headTrackingState());
  ASSERT_TRUE(waitUntil([&] { return received().size() >= from + 3; }));
  auto got = since(from);
  EXPECT_EQ(got[0], (SentMessage{9, 2, std::string(1, '\x01')}));
  EXPECT_EQ(got[1], (SentMessage{23, 2, std::string(1, '\x01')}));
  EXPECT_EQ(got[2].dataType, 111);

  // Off keeps the engine; on again sends the engine's values.
  from = received().size();
  a->setApoState(Audio3dProperty::MODE_OFF);
  EXPECT_EQ(a->apoState(), Audio3dProperty::MODE_DTS);
  EXPECT_FALSE(a->spatialState());
  ASSERT_TRUE(waitUntil([&] { return received().size() >= from + 3; }));
  EXPECT_EQ(since(from)[0], (SentMessage{9, 2, std::string(1, '\x00')}));
  from = received().size();
  a->setSpatialState(true);
  ASSERT_TRUE(waitUntil([&] { return received().size() >= from + 3; }));  // both values, then head tracking
  got = since(from);
  EXPECT_EQ(got[0], (SentMessage{9, 2, std::string(1, '\x01')}));

  // Spatial sound on while no engine was chosen: the suite's own, and the
  // views hear that the engine changed.
  Audio3dProperty fresh;
  QSignalSpy apo(&fresh, &Audio3dProperty::apoStateChanged);
  from = received().size();
  fresh.setSpatialState(true);
  EXPECT_EQ(fresh.apoState(), Audio3dProperty::MODE_KAV3D);
  EXPECT_EQ(apo.count(), 1);
  ASSERT_TRUE(waitUntil([&] { return received().size() >= from + 2; }));
  EXPECT_EQ(since(from)[0], (SentMessage{9, 2, std::string(1, '\x02')}));
  settle(100);

  // Unchanged mode while on: nothing at all.
  QSignalSpy quiet(a.get(), &Audio3dProperty::apoStateChanged);
  from = received().size();
  a->setApoState(Audio3dProperty::MODE_DTS);
  settle(100);
  EXPECT_EQ(quiet.count(), 0);
  EXPECT_EQ(received().size(), from);

  // Recenter only while tracking runs.
  from = received().size();
  ht->recenter();
  settle(100);
  EXPECT_EQ(received().size(), from);
}

TEST_F(SpatialRequests, WindowLayoutBytesAndLocalValuesWaitForTheAnswer) {
  startApp();
  auto layout = app_->windowLayoutProperty();
  ASSERT_TRUE(waitUntil([&] { return countReceived(28, 1) == 1; }));
  settle();
  const size_t from = received().size();
  QSignalSpy changed(layout.get(), &WindowLayout::windowLayoutChanged);
  layout->setWindowLayout(1, QPoint(-20, 300));
  ASSERT_TRUE(waitUntil([&] { return received().size() > from; }));
  EXPECT_EQ(layout->windowType(), 0);
  EXPECT_EQ(changed.count(), 0);
  const auto sent = since(from).front();
  ASSERT_EQ(sent.dataType, 28);
  ASSERT_EQ(sent.op, 2);
  const std::string expected("\xEC\xFF\xFF\xFF\x2C\x01\x00\x00\x01\x00\x00\x00", 12);
  EXPECT_EQ(sent.payload, expected);
  // The next connection's question brings the stored layout back.
  sorella::service().requestWindowLayout();
  ASSERT_TRUE(waitUntil([&] { return changed.count() == 1; }));
  EXPECT_EQ(layout->windowPosition(), QPoint(-20, 300));
  EXPECT_EQ(layout->windowType(), 1);
}

// ---- tray ------------------------------------------------------------------------

class TrayClicks : public ::testing::Test {
 protected:
  void SetUp() override {
    tray.setClock([this] { return now; });
  }
  void at(int ms) { now = std::chrono::steady_clock::time_point(std::chrono::milliseconds(ms)); }
  void tick(int ms) {
    at(ms);
    if (tray.clickPending()) tray.updateTime();
  }
  std::chrono::steady_clock::time_point now{std::chrono::milliseconds(0)};
  SystemTrayIconProperty tray;
};

TEST_F(TrayClicks, SingleDoubleAndDeDuplication) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, QSystemTrayIcon::ActivationReason>> clicks;
    int singles;
    int doubles;
  };
  const Case cases[] = {
      {"one click", {{1000, QSystemTrayIcon::Trigger}}, 1, 0},
      {"two clicks 0.2 s apart", {{1000, QSystemTrayIcon::Trigger}, {1200, QSystemTrayIcon::DoubleClick}}, 0, 1},
      {"click then double", {{1000, QSystemTrayIcon::Trigger}, {1100, QSystemTrayIcon::DoubleClick}}, 0, 1},
      {"middle click", {{1000, QSystemTrayIcon::MiddleClick}}, 0, 0},
  };
  int base = 0;
  for (const Case& c : cases) {
    QSignalSpy single(&tray, &SystemTrayIconProperty::signalIconSingleActivated);
    QSignalSpy dbl(&tray, &SystemTrayIconProperty::signalIconDoubleActivated);
    int last = 0;
    for (const auto& [t, reason] : c.clicks) {
      // The timer's ticks before this click deliver nothing yet.
      for (int ms = last ? last + 100 : base + t; ms < base + t; ms += 100) tick(ms);
      at(base + t);
      tray.iconActivated(reason);
      last = base + t;
    }
    // Ticks every 100 ms: nothing before 0.3 s, the result by 0.4 s.
    tick(last + 100);
    tick(last + 200);
    EXPECT_EQ(single.count() + dbl.count(), 0) << c.name;
    tick(last + 300);
    tick(last + 400);
    EXPECT_EQ(single.count(), c.singles) << c.name;
    EXPECT_EQ(dbl.count(), c.doubles) << c.name;
    EXPECT_FALSE(tray.clickPending()) << c.name;
    base += 10'000;
  }
}

TEST_F(TrayClicks, MenuOnlyWhileNoWindowAndBalloonsWaitForTheIcon) {
  int menus = 0;
  tray.setMenuRunner([&](QMenu& menu) {
    ++menus;
    ASSERT_EQ(menu.actions().size(), 1);
    menu.actions().front()->trigger();
  });
  QSignalSpy quit(&tray, &SystemTrayIconProperty::signalQuit);
  tray.iconActivated(QSystemTrayIcon::Context);
  // The menu waits for the event loop: the icon's own handler has returned
  // by the time "Quit" can take the icon away.
  EXPECT_EQ(menus, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(quit.count(), 1);
  EXPECT_FALSE(tray.clickPending());
  tray.setMenuActive(false);
  tray.iconActivated(QSystemTrayIcon::Context);
  QCoreApplication::processEvents();
  EXPECT_EQ(menus, 1);

  std::vector<QString> balloons;
  tray.setBalloonSink([&](const QString& title, const QString& text) {
    EXPECT_EQ(title, QStringLiteral("KAV Velmorine"));
    balloons.push_back(text);
  });
  tray.onSwUpdateAvailable();  // icon hidden: kept
  tray.onFwUpdateAvailable();  // shown at once, never kept
  ASSERT_EQ(balloons.size(), 1u);
  EXPECT_TRUE(balloons[0].startsWith(QStringLiteral("A new software for your device")));
  tray.show();
  ASSERT_EQ(balloons.size(), 2u);
  EXPECT_TRUE(balloons[1].startsWith(QStringLiteral("A new version of the app")));
  tray.hide();
  tray.show();
  EXPECT_EQ(balloons.size(), 2u);
}

// The pop-up hides when it loses the focus; where it never had it (a window
// manager refused it), another window of the program taking the focus is
// that loss, reported once either way.
TEST(TrayView, AnotherWindowTakingTheFocusHidesThePopUp) {
  struct Case {
    const char* name;
    bool popUpShown;
    bool popUpFocused;
    int hides;
  };
  const Case cases[] = {
      {"shown, never focused", true, false, 1},
      {"shown and focused", true, true, 1},
      {"hidden", false, false, 0},
  };
  for (const Case& c : cases) {
    SystemTrayViewProperty view;
    QWindow popUp, main, other;
    view.setHwndProcedure(&popUp);
    QSignalSpy hides(&view, &SystemTrayViewProperty::signalHideTrayView);
    // Start from a third window's focus, as when the person was elsewhere.
    other.show();
    other.requestActivate();
    ASSERT_TRUE(sorellatest::waitUntil([&] { return QGuiApplication::focusWindow() == &other; })) << c.name;
    if (c.popUpShown) popUp.show();
    if (c.popUpFocused) {
      popUp.requestActivate();
      ASSERT_TRUE(sorellatest::waitUntil([&] { return popUp.isActive(); })) << c.name;
    }
    const int before = hides.count();
    main.show();
    main.requestActivate();
    ASSERT_TRUE(sorellatest::waitUntil([&] { return QGuiApplication::focusWindow() == &main; })) << c.name;
    QCoreApplication::processEvents();
    EXPECT_EQ(hides.count() - before, c.hides) << c.name;
  }
}

TEST_F(SpatialRequests, TrayMenuSwitchesHeadTrackingDataAndTheMeter) {
  startApp();
  // The audio library has reported the microphone: the meter follows the window.
  app_->micVolumeProperty()->applyDeviceConnected();
  auto tray = app_->systemTrayIconProperty();
  size_t from = received().size();
  tray->setMenuActive(true);
  EXPECT_FALSE(app_->micVolumeProperty()->meterRunning());
  ASSERT_TRUE(waitUntil([&] { return received().size() > from; }));
  EXPECT_EQ(received()[from], (SentMessage{113, 101, ""}));
  from = received().size();
  tray->setMenuActive(false);
  EXPECT_TRUE(app_->micVolumeProperty()->meterRunning());
  ASSERT_TRUE(waitUntil([&] { return received().size() > from; }));
  EXPECT_EQ(received()[from], (SentMessage{113, 100, ""}));
}

// ---- drag zone -------------------------------------------------------------------

TEST(DragZone, HeaderAndControlsCorner) {
  const int w = 1000;
  EXPECT_TRUE(DragWindowProperty::inDragZone(10, 79, w));
  EXPECT_FALSE(DragWindowProperty::inDragZone(10, 80, w));
  EXPECT_FALSE(DragWindowProperty::inDragZone(w - 100, 30, w));
  EXPECT_TRUE(DragWindowProperty::inDragZone(w - 100, 24, w));
  EXPECT_TRUE(DragWindowProperty::inDragZone(w - 220, 79, w));  // exactly at the edge: the header's limit
}

}  // namespace
