// The application object against the real service on the device simulator:
// its properties show the simulated headset and follow what the simulator does.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <sstream>

#include <sndfile.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/audio/audio_clients.h"
#include "app/properties/calibration.h"
#include "app/models/lighting_model.h"
#include "app/program/startup.h"
#include "app/windows/qml_types.h"
#include "app/tests/app_fixture.h"
#include "app/tests/headset_lighting.h"
#include "app/tests/store_reader.h"
#include "app/tests/sweep_correlation.h"
#include "common/fixed_text.h"
#include "platform/audio/audio.h"
#include "platform/audio/pulse_audio.h"
#include "platform/audio/sim_audio.h"
#include "platform/process.h"
#include "protocol/report_codecs.h"
#include "protocol/simulated_headset.h"
#include "server/testing/maroven_process.h"
#include "tools/devsim/testing/devsim_process.h"

namespace fs = std::filesystem;

namespace {

using sorellatest::headsetLighting;
using sorellatest::lastLightingGroup;
using sorellatest::waitUntil;

std::string hex(const std::vector<uint8_t>& bytes) {
  std::ostringstream out;
  for (uint8_t b : bytes) out << std::hex << std::setw(2) << std::setfill('0') << int(b);
  return out.str();
}

// Waits until the store holds `profileId` as the current profile with its user
// preset `name` at `bands` and saved (no reference copy left): the sign that
// the program's save reached the service.
bool waitStored(const std::u16string& profileId, const QString& name, const QList<int>& bands) {
  sorellatest::StoreReader reader;
  const std::vector<int> wanted(bands.begin(), bands.end());
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 30000) {
    if (const auto store = reader.read()) {
      const KW::EqualizerPreset* preset = store->userPreset(name.toStdU16String());
      if (store->currentProfile == profileId && preset && sorellatest::StoreSnapshot::bands(*preset) == wanted &&
          !store->hasBackupOf(*preset))
        return true;
    }
    waitUntil([] { return false; }, 100);
  }
  return false;
}

class RealService : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(service_.root().empty());
    ASSERT_TRUE(devsim_.start()) << "the simulator did not come up";
    ASSERT_EQ(devsim_.cli({"plug", "headset-1f47", "1-1", "hs1"}), 0);

    ASSERT_NO_FATAL_FAILURE(startMaroven());
    connectProgram();
  }

  // A new program object with a service client of its own, as a user's start makes one.
  void connectProgram() {
    KW::DataDispatcherOptions options;
    options.reconnectPeriod = std::chrono::milliseconds(250);
    dispatcher_ = std::make_unique<KW::DataDispatcher>(std::make_unique<KW::MsgIpcClient>(), options);
    sorella::setServiceForTesting(dispatcher_.get());
    app_ = std::make_unique<Sorella>();
  }

  // Quits the program and the service and starts both again; what they show
  // afterwards can only come from what the service stored.
  void restartServiceAndProgram() {
    app_.reset();
    dispatcher_.reset();
    stopMaroven();
    ASSERT_NO_FATAL_FAILURE(startMaroven());
    connectProgram();
    app_->init();
  }

  void startMaroven() { ASSERT_EQ(service_.start(MAROVEN_PROGRAM, {"KW_DEVSIM_DIR=" + sim_}), ""); }

  void stopMaroven() { (void)service_.quit(); }

  void TearDown() override {
    app_.reset();
    dispatcher_.reset();
    sorella::setServiceForTesting(nullptr);
    stopMaroven();
    devsim_.stop();
  }

  kwsvc::testing::MarovenProcess service_{"sorella-e2e"};
  kwsim::testing::DevsimProcess devsim_{KW_DEVSIM_PATH, service_.root()};
  const std::string sim_ = devsim_.folder();
  std::unique_ptr<KW::DataDispatcher> dispatcher_;
  std::unique_ptr<Sorella> app_;
};

TEST_F(RealService, PropertiesShowTheSimulatedHeadsetAndFollowIt) {
  app_->init();
  auto model = app_->deviceModelProperty();
  auto battery = app_->batteryProperty();
  auto anc = app_->ancStateProperty();
  ASSERT_TRUE(waitUntil([&] { return model->devModel() == DeviceModelProperty::ModelVelmoraDask; }, 60000))
      << "the service never reported the headset";
  EXPECT_EQ(model->productId(), 0x1F47);
  // The headset's own answers: its battery, and its link (the Dask is wireless).
  const KW::SimulatedHeadset reference(0x1F47);
  const auto report = reference.inputReport(0x08);
  int defaultLevel = -1;
  ASSERT_EQ(KW::parseBatteryLevelReport(defaultLevel, reinterpret_cast<const char*>(report.data()), report.size()), 0u);
  EXPECT_TRUE(waitUntil([&] { return battery->level() == defaultLevel; }, 20000)) << battery->level();
  EXPECT_TRUE(waitUntil([&] { return !model->wirelessDisconnected(); }, 20000));

  // The simulator changes the headset: the properties follow.
  KW::SimulatedHeadsetState changed;
  changed.batteryLevel = 37;
  changed.anc = KW::AncState::NoiseCancelling;
  const KW::SimulatedHeadset now(0x1F47, changed);
  int level = -1;
  const auto batteryReport = now.inputReport(0x08);
  ASSERT_EQ(KW::parseBatteryLevelReport(level, reinterpret_cast<const char*>(batteryReport.data()),
                                        batteryReport.size()),
            0u);
  ASSERT_EQ(devsim_.cli({"push", "hs1", hex(batteryReport)}), 0);
  EXPECT_TRUE(waitUntil([&] { return battery->level() == level; }, 20000)) << battery->level() << " != " << level;
  ASSERT_EQ(devsim_.cli({"push", "hs1", hex(now.inputReport(0x02))}), 0);
  EXPECT_TRUE(waitUntil([&] { return anc->ancState() == AncStateProperty::AncAnc; }, 20000));

  ASSERT_EQ(devsim_.cli({"unplug", "hs1"}), 0);
  EXPECT_TRUE(waitUntil([&] { return model->devModel() == DeviceModelProperty::ModelVelmoraDisconnected; }, 30000));
}

// Profiles and an equalizer preset changed through the models, the program
// and the service stopped and started again: everything reads back from the
// service's store as it was left.
// The service stops (an update, a crash): the program shows no headset and
// that the service is not running, within the service client's reconnect
// period, instead of the last headset as if nothing had happened; the
// headset and its state come back with the service.
TEST_F(RealService, ServiceLossShowsNoHeadsetUntilTheServiceIsBack) {
  app_->init();
  auto model = app_->deviceModelProperty();
  auto battery = app_->batteryProperty();
  ASSERT_TRUE(waitUntil([&] { return model->devModel() == DeviceModelProperty::ModelVelmoraDask; }, 60000))
      << "the service never reported the headset";
  EXPECT_TRUE(model->serviceRunning());
  ASSERT_TRUE(waitUntil([&] { return battery->level() > 0; }, 20000));

  stopMaroven();
  // The product's reconnect period (8 s) bounds what a user waits for.
  EXPECT_TRUE(waitUntil([&] { return model->devModel() == DeviceModelProperty::ModelVelmoraDisconnected; }, 8000))
      << "the headset is still shown without the service";
  EXPECT_FALSE(model->serviceRunning());

  battery->setBatLevel(0);
  ASSERT_NO_FATAL_FAILURE(startMaroven());
  EXPECT_TRUE(waitUntil([&] { return model->devModel() == DeviceModelProperty::ModelVelmoraDask; }, 60000))
      << "the headset did not come back with the service";
  EXPECT_TRUE(model->serviceRunning());
  EXPECT_TRUE(waitUntil([&] { return battery->level() > 0; }, 20000)) << "the headset was not asked again";
}

// Started while the service is not running, the program says so (not that
// the headset is missing) until the service comes, and then shows the
// headset the service reports.
TEST_F(RealService, AStartWithoutTheServiceShowsItNotRunningUntilItComes) {
  app_.reset();
  dispatcher_.reset();
  stopMaroven();
  connectProgram();
  app_->init();
  auto model = app_->deviceModelProperty();
  EXPECT_TRUE(waitUntil([&] { return !model->serviceRunning(); }, 20000))
      << "the failed connection is not shown as a service that is not running";
  EXPECT_EQ(model->devModel(), DeviceModelProperty::ModelVelmoraDisconnected);

  ASSERT_NO_FATAL_FAILURE(startMaroven());
  EXPECT_TRUE(waitUntil([&] { return model->devModel() == DeviceModelProperty::ModelVelmoraDask; }, 60000))
      << "the headset did not come with the service";
  EXPECT_TRUE(model->serviceRunning());
}

// With a window open and no sound server (so no microphone endpoint to
// read), the program asks the headset for its microphone state once per
// connection, not with every tick of the level meter.
TEST_F(RealService, WithoutASoundServerTheMicrophoneStateIsAskedOncePerConnection) {
  kwplat::audio::setAudioSystem(kwplat::audio::makePulseAudioSystem("unix:" + service_.root() + "/no-pulse/native"));
  std::atomic<int> answers{0};
  QObject::connect(&app_->callbacks(), &VelmoraCallbacksImpl::signalMicStateReceived, [&] { ++answers; });
  app_->init();
  auto model = app_->deviceModelProperty();
  // On two cores shared with other cases and a loaded machine the headset
  // took over a minute to show; the wait ends with the state, so a generous
  // bound costs nothing when it comes sooner.
  ASSERT_TRUE(waitUntil([&] { return model->devModel() == DeviceModelProperty::ModelVelmoraDask; }, 180000));
  app_->systemTrayIconProperty()->setMenuActive(false);  // a window opens
  EXPECT_TRUE(waitUntil([&] { return answers.load() >= 1; }, 20000)) << "the microphone state was never asked";
  // The meter ticked ten times a second before: five seconds show a flood.
  waitUntil([] { return false; }, 5000);
  EXPECT_EQ(answers.load(), 1);
  EXPECT_FALSE(app_->micVolumeProperty()->meterRunning()) << "the meter runs without an endpoint";
  app_.reset();
  kwplat::audio::setAudioSystem(nullptr);
}

TEST_F(RealService, ProfilesAndPresetsReadBackAfterARestart) {
  app_->init();
  auto profiles = app_->userProfilesModel();
  auto eq = profiles->equalizerPresetsModel();
  auto ready = [&] { return profiles->valid() && eq->valid() && eq->profileId() == dispatcher_->currentUserProfileId(); };
  ASSERT_TRUE(waitUntil(ready, 60000)) << "no profiles from the service";
  const int start = profiles->count();
  auto rowOf = [&](const QString& name) {
    for (int i = 0; i < profiles->count(); ++i)
      if (profiles->get(i)->name() == name) return i;
    return -1;
  };

  profiles->cloneItem(QStringLiteral("ROAD"));
  ASSERT_TRUE(waitUntil([&] { return profiles->count() == start + 1 && profiles->name() == QStringLiteral("ROAD"); },
                        20000));
  profiles->setName(QStringLiteral("TRAVEL"));
  ASSERT_TRUE(waitUntil([&] { return rowOf(QStringLiteral("TRAVEL")) >= 0 && rowOf(QStringLiteral("ROAD")) < 0; },
                        20000));
  profiles->cloneItem(QStringLiteral("SPARE"));
  ASSERT_TRUE(waitUntil([&] { return profiles->name() == QStringLiteral("SPARE"); }, 20000));
  ASSERT_TRUE(profiles->setCurrentItemIndex(rowOf(QStringLiteral("TRAVEL"))));
  ASSERT_TRUE(waitUntil([&] { return profiles->name() == QStringLiteral("TRAVEL") && ready(); }, 20000));
  profiles->removeItem(rowOf(QStringLiteral("SPARE")));
  ASSERT_TRUE(waitUntil([&] { return rowOf(QStringLiteral("SPARE")) < 0; }, 20000));
  EXPECT_EQ(profiles->count(), start + 1);
  const std::u16string travel = dispatcher_->currentUserProfileId();

  // A copy of the current factory preset, edited and saved.
  ASSERT_TRUE(waitUntil([&] { return eq->readOnly() && eq->count() >= 1; }, 20000));
  eq->cloneItem(QStringLiteral("MY EQ"));
  ASSERT_TRUE(waitUntil([&] { return eq->name() == QStringLiteral("MY EQ") && !eq->readOnly(); }, 20000));
  sorellatest::waitUntil([] { return false; }, 300);  // the reloaded list settles
  // On a loaded machine the copy's list answer can still be on its way, with
  // the factory preset current until it comes.
  ASSERT_TRUE(waitUntil([&] { return eq->name() == QStringLiteral("MY EQ") && !eq->readOnly(); }, 20000))
      << eq->name().toStdString();
  eq->currentPreset()->setSliderValue(0, 7);
  eq->currentPreset()->setSliderValue(9, -5);
  ASSERT_TRUE(eq->modified());
  eq->setModified(false);
  eq->saveItem();
  const QList<int> saved = eq->currentValues();
  EXPECT_EQ(saved[0], 7);
  EXPECT_EQ(saved[9], -5);

  // Another program stores a band of the same preset: this one shows it, and
  // its next edit keeps it.
  std::u16string presetId;
  {
    KW::DataDispatcherOptions options;
    KW::DataDispatcher other(std::make_unique<KW::MsgIpcClient>(), options);
    struct Quiet : KW::IVelmoraCallbacks {
      std::atomic<int> presets{0};
      KW::EqualizerPresets list;
      std::mutex lock;
      void onEqualizerPresetsReceived(const std::u16string&, const KW::EqualizerPresets& l) override {
        std::lock_guard g(lock);
        list = l;
        ++presets;
      }
    } quiet;
    ASSERT_EQ(other.addCallbacks(&quiet), 0u);
    ASSERT_TRUE(waitUntil([&] { return other.connected(); }, 20000));
    other.setCurrentUserProfileId(travel);
    other.requestEqualizerPresets();
    ASSERT_TRUE(waitUntil([&] { return quiet.presets.load() > 0; }, 20000));
    KW::EqualizerPreset theirs;
    {
      std::lock_guard g(quiet.lock);
      for (const auto& r : quiet.list)
        if (KW::fieldText(r.Name) == u"MY EQ") theirs = r;
    }
    presetId = std::u16string(KW::fieldText(theirs.id));
    ASSERT_FALSE(presetId.empty());
    theirs.setBand(4, 3);
    other.updateEqualizerPreset(presetId, theirs);
    EXPECT_TRUE(waitUntil([&] { return eq->currentValues()[4] == 3; }, 20000)) << "the other program's band is not shown";
    other.detachCallbacks(&quiet);
  }
  EXPECT_EQ(eq->currentValues()[0], 7);
  eq->currentPreset()->setSliderValue(1, 1);
  eq->setModified(false);
  eq->saveItem();
  const QList<int> expected{7, 1, 0, 0, 3, 0, 0, 0, 0, -5};
  ASSERT_TRUE(waitStored(travel, QStringLiteral("MY EQ"), expected)) << "the save did not reach the service";

  // Quit, stop the service, start both again.
  ASSERT_NO_FATAL_FAILURE(restartServiceAndProgram());
  profiles = app_->userProfilesModel();
  eq = profiles->equalizerPresetsModel();
  ASSERT_TRUE(waitUntil([&] { return ready() && profiles->name() == QStringLiteral("TRAVEL"); }, 60000))
      << profiles->name().toStdString();
  EXPECT_EQ(profiles->count(), start + 1);
  EXPECT_LT(rowOf(QStringLiteral("SPARE")), 0);
  EXPECT_EQ(dispatcher_->currentUserProfileId(), travel);
  ASSERT_TRUE(waitUntil([&] { return eq->name() == QStringLiteral("MY EQ"); }, 20000)) << eq->name().toStdString();
  EXPECT_FALSE(eq->modified());
  EXPECT_FALSE(eq->readOnly());
  EXPECT_EQ(eq->currentValues(), expected);
}

// The same round trip through the views: the profile selector and the
// equalizer page do every step, and after a restart they show what was stored.
class RealServiceViews : public RealService {
 protected:
  void SetUp() override {
    RealService::SetUp();
    static bool registered = false;
    if (!registered) {
      sorella::registerQmlTypes();
      registered = true;
    }
  }
  void TearDown() override {
    closeViews();
    RealService::TearDown();
  }

  // The page over the application object's models, in a window.
  void openViews() {
    engine_ = std::make_unique<QQmlEngine>();
    QObject::connect(engine_.get(), &QQmlEngine::warnings, [](const QList<QQmlError>& list) {
      for (const auto& e : list) ADD_FAILURE() << e.toString().toStdString();
    });
    QQmlContext* c = engine_->rootContext();
    sorella::publishToQml(*engine_, *app_, qobject_cast<QApplication*>(QCoreApplication::instance()));
    window_ = std::make_unique<QQuickWindow>();
    window_->resize(820, 480);
    window_->setColor(QColor(0x10, 0x14, 0x18));
    window_->show();
    QQmlComponent component(engine_.get());
    // Inside the shell's root, whose colours, font and controls the views read.
    component.setData(R"(
        import QtQuick 2.12
        ShellRoot {
            visible: true
            width: 820; height: 480
            UserPresetSelector { objectName: "profiles"; x: 40; y: 4; width: 540; model: userProfilesModel }
            EqualizerView { objectName: "page"; y: 40 }
        })",
                      QUrl(QStringLiteral("qrc:/qml/E2ePage.qml")));
    page_ = qobject_cast<QQuickItem*>(component.create(c));
    ASSERT_TRUE(page_) << component.errorString().toStdString();
    page_->setParentItem(window_->contentItem());
  }
  void closeViews() {
    delete page_;
    page_ = nullptr;
    window_.reset();
    engine_.reset();
  }
  static QQuickItem* item(QQuickItem* root, const QString& name) {
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
      if (QQuickItem* found = item(child, name)) return found;
    return nullptr;
  }
  QQuickItem* profileSelector() { return item(page_, QStringLiteral("profiles")); }
  QQuickItem* presetSelector() { return item(page_, QStringLiteral("equalizerSelector")); }
  static QString shownName(QQuickItem* selector) {
    return item(selector, QStringLiteral("selectionText"))->property("text").toString();
  }
  // Types a name into the selector's field and confirms it (rename or copy).
  static void typeAndConfirm(QQuickItem* selector, const QString& text) {
    item(selector, QStringLiteral("nameField"))->setProperty("text", text);
    QMetaObject::invokeMethod(selector, "finishEditing", Q_ARG(QVariant, true));
  }
  int profileRow(const QString& name) {
    auto profiles = app_->userProfilesModel();
    for (int i = 0; i < profiles->count(); ++i)
      if (profiles->get(i)->name() == name) return i;
    return -1;
  }

  std::unique_ptr<QQmlEngine> engine_;
  std::unique_ptr<QQuickWindow> window_;
  QQuickItem* page_ = nullptr;
};

TEST_F(RealServiceViews, EveryStepThroughTheViewsAndTheyShowItAfterARestart) {
  app_->init();
  auto profiles = app_->userProfilesModel();
  auto eq = profiles->equalizerPresetsModel();
  auto ready = [&] { return profiles->valid() && eq->valid() && eq->profileId() == dispatcher_->currentUserProfileId(); };
  ASSERT_TRUE(waitUntil(ready, 60000)) << "no profiles from the service";
  ASSERT_NO_FATAL_FAILURE(openViews());
  QQuickItem* ps = profileSelector();
  QQuickItem* es = presetSelector();
  ASSERT_TRUE(ps && es);
  const int start = profiles->count();

  // Copy the current profile under a typed (lower-case) name, then rename it.
  QMetaObject::invokeMethod(ps, "duplicateItem", Q_ARG(QVariant, 0));
  typeAndConfirm(ps, QStringLiteral("stage"));
  // The selector shows the typed name at once; the copy is there when the
  // service has made it the current profile.
  EXPECT_EQ(shownName(ps), QStringLiteral("STAGE"));
  ASSERT_TRUE(waitUntil([&] { return profiles->count() == start + 1 && profiles->name() == QStringLiteral("STAGE") && ready(); },
                        20000));
  QMetaObject::invokeMethod(ps, "forceEditMode");
  typeAndConfirm(ps, QStringLiteral("LIVE"));
  ASSERT_TRUE(waitUntil([&] { return profileRow(QStringLiteral("LIVE")) >= 0; }, 20000));
  QMetaObject::invokeMethod(ps, "duplicateItem", Q_ARG(QVariant, 0));
  typeAndConfirm(ps, QStringLiteral("TEMP"));
  ASSERT_TRUE(waitUntil([&] { return profiles->count() == start + 2 && profiles->name() == QStringLiteral("TEMP") && ready(); },
                        20000));
  // Pick LIVE from the list, then remove TEMP through the selector.
  QMetaObject::invokeMethod(ps, "pickRow", Q_ARG(QVariant, profileRow(QStringLiteral("LIVE"))));
  ASSERT_TRUE(waitUntil([&] { return profiles->name() == QStringLiteral("LIVE") && ready(); }, 20000));
  QMetaObject::invokeMethod(ps, "removeItem", Q_ARG(QVariant, profileRow(QStringLiteral("TEMP"))));
  ASSERT_TRUE(waitUntil([&] { return profileRow(QStringLiteral("TEMP")) < 0; }, 20000));
  EXPECT_EQ(profiles->count(), start + 1);
  ASSERT_TRUE(waitUntil([&] { return shownName(ps) == QStringLiteral("LIVE"); }, 20000));

  // Copy the current preset, move two bands with their sliders, save.
  QMetaObject::invokeMethod(es, "duplicateItem", Q_ARG(QVariant, 0));
  typeAndConfirm(es, QStringLiteral("CLUB"));
  ASSERT_TRUE(waitUntil([&] { return eq->name() == QStringLiteral("CLUB") && !eq->readOnly(); }, 20000));
  // The selector shows the copy once the reloaded list has reached it.
  ASSERT_TRUE(waitUntil([&] { return shownName(es) == QStringLiteral("CLUB"); }, 20000)) << qPrintable(shownName(es));
  QQuickItem* band0 = item(page_, QStringLiteral("band0"));
  QQuickItem* band7 = item(page_, QStringLiteral("band7"));
  ASSERT_TRUE(band0 && band7);
  const QList<int> before = eq->currentValues();
  for (int i = 0; i < 4; ++i) QMetaObject::invokeMethod(band0, "increase");
  for (int i = 0; i < 2; ++i) QMetaObject::invokeMethod(band7, "decrease");
  ASSERT_TRUE(waitUntil([&] { return shownName(es) == QStringLiteral("CLUB *"); }, 20000));
  QQuickItem* save = item(es, QStringLiteral("saveButton"));
  ASSERT_TRUE(save && save->isVisible());
  QMetaObject::invokeMethod(save, "clicked");
  ASSERT_TRUE(waitUntil([&] { return shownName(es) == QStringLiteral("CLUB"); }, 20000));
  const QList<int> stored = eq->currentValues();
  EXPECT_EQ(stored[0], before[0] + 4);
  EXPECT_EQ(stored[7], before[7] - 2);
  ASSERT_TRUE(waitStored(dispatcher_->currentUserProfileId(), QStringLiteral("CLUB"), stored))
      << "the save did not reach the service";

  // Quit, stop the service, start both again: the views show the stored state.
  closeViews();
  ASSERT_NO_FATAL_FAILURE(restartServiceAndProgram());
  profiles = app_->userProfilesModel();
  eq = profiles->equalizerPresetsModel();
  ASSERT_NO_FATAL_FAILURE(openViews());
  ps = profileSelector();
  es = presetSelector();
  ASSERT_TRUE(waitUntil([&] { return ready() && shownName(ps) == QStringLiteral("LIVE"); }, 60000))
      << shownName(ps).toStdString();
  ASSERT_TRUE(waitUntil([&] { return shownName(es) == QStringLiteral("CLUB"); }, 20000)) << shownName(es).toStdString();
  EXPECT_EQ(profiles->count(), start + 1);
  EXPECT_LT(profileRow(QStringLiteral("TEMP")), 0);
  EXPECT_EQ(item(page_, QStringLiteral("band0"))->property("value").toInt(), stored[0]);
  EXPECT_EQ(item(page_, QStringLiteral("band7"))->property("value").toInt(), stored[7]);
  EXPECT_FALSE(eq->modified());
  if (const char* dir = std::getenv("KW_SCREENSHOT_DIR")) {
    waitUntil([] { return false; }, 400);
    window_->grabWindow().save(QString::fromUtf8(dir) + QStringLiteral("/after-restart.png"));
  }
}

}  // namespace

// The lighting list of the simulated headset's model, and a selection made in
// the model: the real service takes [profile, preset, model key], announces
// [profile, model key, preset], and keeps the choice over a restart.
TEST_F(RealService, LightingSelectionFollowsTheServiceAndSurvivesARestart) {
  app_->init();
  auto lighting = app_->userProfilesModel()->lightingPresetModel();
  QAbstractItemModelTester tester(lighting, QAbstractItemModelTester::FailureReportingMode::Fatal);
  auto selected = [&] { return lighting->valid() && lighting->currentItemIndex() >= 0 && lighting->readOnly(); };
  ASSERT_TRUE(waitUntil(selected, 60000)) << "no lighting presets from the service";
  EXPECT_EQ(lighting->modelKey(), u"VelmoraDask");
  const QString factoryName = lighting->name();
  const int factoryRows = lighting->count();

  // A user copy of the factory preset, made by the service.
  std::u16string newId;
  dispatcher_->cloneLightingPreset(newId, lighting->current()->id().toStdU16String() + u"~", u"MY LIGHTS");
  ASSERT_FALSE(newId.empty());
  dispatcher_->requestLightingPresets();
  auto rowOf = [&](const QString& name) {
    for (int i = 0; i < lighting->count(); ++i)
      if (lighting->data(lighting->index(i), LightingPresetModel::NameRole).toString() == name) return i;
    return -1;
  };
  ASSERT_TRUE(waitUntil([&] { return rowOf(QStringLiteral("MY LIGHTS")) >= 0; }, 20000));
  EXPECT_EQ(lighting->count(), factoryRows + 1);
  ASSERT_TRUE(lighting->setCurrentItemIndex(rowOf(QStringLiteral("MY LIGHTS"))));
  ASSERT_TRUE(waitUntil([&] { return lighting->name() == QStringLiteral("MY LIGHTS"); }, 20000))
      << "the service's announcement did not select the preset";
  EXPECT_FALSE(lighting->readOnly());
  EXPECT_EQ(lighting->current()->id(), QString::fromStdU16String(newId));

  ASSERT_NO_FATAL_FAILURE(restartServiceAndProgram());
  lighting = app_->userProfilesModel()->lightingPresetModel();
  ASSERT_TRUE(waitUntil([&] { return lighting->valid() && lighting->name() == QStringLiteral("MY LIGHTS"); }, 60000))
      << lighting->name().toStdString();
  EXPECT_EQ(lighting->count(), factoryRows + 1);
  EXPECT_GE(rowOf(factoryName), 0);
}

namespace {

// The headset's lighting log once it has been quiet for a while (the last
// preview's reports are all in).
std::vector<std::string> settledLightingWrites(const kwsim::testing::DevsimProcess& devsim) {
  std::vector<std::string> now;
  QElapsedTimer quiet;
  quiet.start();
  waitUntil(
      [&] {
        auto next = headsetLighting(devsim, "hs1");
        if (next != now) quiet.restart();
        now = std::move(next);
        return !now.empty() && quiet.elapsed() > 700;
      },
      30000);
  return now;
}

}  // namespace

// An edit of the selected preset reaches the simulated headset as the changed
// zone's reports only, and the edit is what the service holds after the
// program and the service restart.
TEST_F(RealService, LightingEditPreviewsOnTheHeadsetAndSurvivesARestart) {
  app_->init();
  auto lighting = app_->userProfilesModel()->lightingPresetModel();
  auto selected = [&] { return lighting->valid() && lighting->currentItemIndex() >= 0 && lighting->readOnly(); };
  ASSERT_TRUE(waitUntil(selected, 60000)) << "no lighting presets from the service";
  lighting->cloneItem(QStringLiteral("MY LIGHTS"));
  ASSERT_TRUE(waitUntil([&] { return lighting->name() == QStringLiteral("MY LIGHTS") && !lighting->readOnly(); }, 20000));
  // The copy shows what the headset already has: give the selection's own
  // preview time to settle, then take the headset's log from there.
  const std::vector<std::string> before = settledLightingWrites(devsim_);
  ASSERT_FALSE(before.empty());

  LightingFramesModel* ring = lighting->current()->ringFramesModel();
  ASSERT_GT(ring->count(), 0);
  ASSERT_TRUE(ring->updateColor(0, QColor(0x12, 0x34, 0x56)));
  std::vector<std::string> expected;
  auto hex2 = [](int v) { return QString::asprintf("%02x", v).toStdString(); };
  expected.push_back("4c01" + hex2(lighting->current()->ringTempo() * 10) + hex2(ring->count()));
  int start = 0;
  for (int i = 0; i < ring->count(); ++i) {
    const LightingFrame& f = ring->frames()[static_cast<size_t>(i)];
    expected.push_back("4d01" + hex2(i) + hex2(f.color.red()) + hex2(f.color.green()) + hex2(f.color.blue()) +
                       hex2(f.effect) + hex2(start));
    start += static_cast<int>(f.length);
  }
  if (lighting->isLightingActivated()) expected.insert(expected.end(), {"4b01", "4b01"});
  std::vector<std::string> added;
  ASSERT_TRUE(waitUntil(
      [&] {
        const auto now = headsetLighting(devsim_, "hs1");
        added.assign(now.begin() + static_cast<long>(std::min(before.size(), now.size())), now.end());
        return added.size() >= expected.size();
      },
      20000))
      << "the headset got " << added.size() << " lighting reports";
  QTest::qWait(300);  // nothing more may follow
  added = headsetLighting(devsim_, "hs1");
  added.erase(added.begin(), added.begin() + static_cast<long>(before.size()));
  ASSERT_EQ(added.size(), expected.size()) << "only the ring goes out, once";
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(added[i].substr(0, expected[i].size()), expected[i]) << i;
  EXPECT_EQ(added[1].substr(0, 12), "4d0100123456");
  EXPECT_EQ(lighting->name(), QStringLiteral("MY LIGHTS"));
  EXPECT_TRUE(lighting->modified());

  ASSERT_NO_FATAL_FAILURE(restartServiceAndProgram());
  lighting = app_->userProfilesModel()->lightingPresetModel();
  ASSERT_TRUE(waitUntil([&] { return lighting->valid() && lighting->name() == QStringLiteral("MY LIGHTS"); }, 60000))
      << lighting->name().toStdString() << " of " << lighting->count();
  ASSERT_GT(lighting->current()->ringFramesModel()->count(), 0);
  EXPECT_EQ(lighting->current()->ringFramesModel()->frames()[0].color, QColor(0x12, 0x34, 0x56));
  EXPECT_TRUE(lighting->modified()) << "the saved content's backup is kept";
}

// Keyframe edits as the lighting view makes them (a click that splits a
// segment, a border dragged and released, an effect picked in the editor) on a
// copy of the Dask's factory preset "SNIPER": each reaches the simulated
// headset as exactly one upload of the ring (L, its M reports, K K) and
// nothing of the logo; the edits are what the service holds after the program
// and the service restart, and what the headset is sent again on start.
TEST_F(RealService, LightingKeyframeEditsUploadTheRingOnlyAndSurviveARestart) {
  app_->init();
  auto lighting = app_->userProfilesModel()->lightingPresetModel();
  // The service's current preset (a factory one) has been applied.
  ASSERT_TRUE(waitUntil(
      [&] { return lighting->valid() && lighting->currentItemIndex() >= 0 && lighting->readOnly(); }, 60000))
      << "no lighting presets from the service";
  auto rowOf = [&](const QString& name) {
    for (int i = 0; i < lighting->count(); ++i)
      if (lighting->data(lighting->index(i), LightingPresetModel::NameRole).toString() == name) return i;
    return -1;
  };
  ASSERT_GE(rowOf(QStringLiteral("SNIPER")), 0);
  ASSERT_TRUE(lighting->setCurrentItemIndex(rowOf(QStringLiteral("SNIPER"))));
  ASSERT_TRUE(
      waitUntil([&] { return lighting->name() == QStringLiteral("SNIPER") && lighting->readOnly(); }, 20000))
      << lighting->name().toStdString() << " row " << lighting->currentItemIndex();
  lighting->activateLighting();
  ASSERT_TRUE(lighting->isLightingActivated());
  lighting->cloneItem(QStringLiteral("MY SNIPER"));
  ASSERT_TRUE(waitUntil(
      [&] { return lighting->name() == QStringLiteral("MY SNIPER") && !lighting->readOnly(); }, 20000));

  // The headset shows SNIPER's ring: tempo 4, black Solid for 8 tenths, then
  // yellow spinning anticlockwise from 8.
  std::vector<std::string> log = settledLightingWrites(devsim_);
  ASSERT_EQ(lastLightingGroup(log, 1),
            (std::vector<std::string>{"4c012802", "4d01000000000100", "4d0101fffe000508"}));

  LightingFramesModel* ring = lighting->current()->ringFramesModel();
  constexpr int kBar = 200;  // the bar's width in pixels: a tenth is 20 px
  struct Step {
    const char* what;
    std::function<bool()> edit;
    std::vector<std::string> reports;
  };
  const Step steps[] = {
      // A click 47 px into the 160-px black segment splits it at two tenths.
      {"split",
       [&] { return ring->splitLengthByDisplayData(0, 47, kBar); },
       {"4c012803", "4d01000000000100", "4d01010000000102", "4d0102fffe000508", "4b01", "4b01"}},
      // The border between the two 6/10 and 2/10 segments dragged 30 px right:
      // snapped to two tenths, which would leave the yellow one empty, so it
      // backs off to one: 2, 7, 1. The drag's two changed rows go out once.
      {"drag",
       [&] { return ring->updateLengthsByDisplayData(1, 2, 30, kBar); },
       {"4c012803", "4d01000000000100", "4d01010000000102", "4d0102fffe000509", "4b01", "4b01"}},
      // The yellow keyframe's effect picked in the editor by its name.
      {"effect",
       [&] { return ring->updateEffectByName(2, QStringLiteral("glitch")); },
       {"4c012803", "4d01000000000100", "4d01010000000102", "4d0102fffe000309", "4b01", "4b01"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const size_t from = log.size();
    ASSERT_TRUE(step.edit());
    std::vector<std::string> added;
    ASSERT_TRUE(waitUntil(
        [&] {
          const auto now = headsetLighting(devsim_, "hs1");
          added.assign(now.begin() + long(std::min(from, now.size())), now.end());
          return added.size() >= step.reports.size();
        },
        20000))
        << "the headset got " << added.size() << " lighting reports";
    log = settledLightingWrites(devsim_);
    EXPECT_EQ(std::vector<std::string>(log.begin() + long(std::min(from, log.size())), log.end()),
              step.reports)
        << "only the ring goes out, once";
  }
  EXPECT_TRUE(lighting->modified());

  ASSERT_NO_FATAL_FAILURE(restartServiceAndProgram());
  const size_t beforeStart = log.size();
  lighting = app_->userProfilesModel()->lightingPresetModel();
  ASSERT_TRUE(
      waitUntil([&] { return lighting->valid() && lighting->name() == QStringLiteral("MY SNIPER"); }, 60000))
      << lighting->name().toStdString() << " of " << lighting->count();
  ring = lighting->current()->ringFramesModel();
  ASSERT_EQ(ring->count(), 3);
  const float lengths[] = {2, 7, 1};
  const int effects[] = {1, 1, 3};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(ring->frames()[size_t(i)].length, lengths[i]) << i;
    EXPECT_EQ(ring->frames()[size_t(i)].effect, effects[i]) << i;
  }
  EXPECT_EQ(ring->frames()[2].color, QColor(0xff, 0xfe, 0x00));
  // The restarted program puts the stored ring back on the headset.
  ASSERT_TRUE(waitUntil(
      [&] {
        const auto now = headsetLighting(devsim_, "hs1");
        return now.size() > beforeStart &&
               lastLightingGroup(std::vector<std::string>(now.begin() + long(beforeStart), now.end()), 1) ==
                   std::vector<std::string>{"4c012803", "4d01000000000100", "4d01010000000102",
                                            "4d0102fffe000309"};
      },
      30000))
      << "the headset was not sent the stored ring";
}

namespace {

// The ring of a stored lighting preset: the colour of each keyframe as hex.
std::vector<std::string> ringColours(const KW::LightingPreset& preset) {
  std::vector<std::string> out;
  for (const auto& g : preset.groups)
    if (g.group == 1)
      for (const auto& k : g.keyframes) out.push_back(hex({k.red, k.green, k.blue}));
  return out;
}

}  // namespace

// A user preset edited while the headset is away: the service keeps the saved
// content in the preset's backup, which a revert brings back.
TEST_F(RealService, ALightingEditWithoutTheHeadsetKeepsTheSavedContentForARevert) {
  app_->init();
  auto lighting = app_->userProfilesModel()->lightingPresetModel();
  ASSERT_TRUE(waitUntil(
      [&] { return lighting->valid() && lighting->currentItemIndex() >= 0 && lighting->readOnly(); }, 60000))
      << "no lighting presets from the service";
  lighting->cloneItem(QStringLiteral("MY LIGHTS"));
  ASSERT_TRUE(waitUntil(
      [&] { return lighting->name() == QStringLiteral("MY LIGHTS") && !lighting->readOnly(); }, 20000));
  ASSERT_FALSE(lighting->modified());
  sorellatest::StoreReader reader;
  // Reads the store until `done` holds for MY LIGHTS and its backup (null
  // when there is none), processing the program's events meanwhile.
  auto stored = [&](const std::function<bool(const KW::LightingPreset&, const KW::LightingPreset*)>& done) {
    return waitUntil(
        [&] {
          const auto s = reader.readLighting(u"VelmoraDask");
          const KW::LightingPreset* mine = s ? s->userLighting(u"MY LIGHTS") : nullptr;
          if (!mine) return false;
          const std::u16string backup = std::u16string(KW::fieldText(mine->id)) + u"~";
          const KW::LightingPreset* saved = nullptr;
          for (const auto& p : s->lighting)
            if (KW::fieldText(p.id) == backup) saved = &p;
          return done(*mine, saved);
        },
        30000);
  };
  std::vector<std::string> savedRing;
  ASSERT_TRUE(stored([&](const KW::LightingPreset& mine, const KW::LightingPreset* backup) {
    savedRing = ringColours(mine);
    return !backup && !savedRing.empty();
  })) << "the copy is not in the store";
  ASSERT_NE(savedRing[0], "123456");

  ASSERT_EQ(devsim_.cli({"unplug", "hs1"}), 0);
  ASSERT_TRUE(waitUntil(
      [&] { return lighting->effects()->devModel() == DeviceModelProperty::ModelVelmoraDisconnected; },
      30000));
  ASSERT_TRUE(lighting->current()->ringFramesModel()->updateColor(0, QColor(0x12, 0x34, 0x56)));
  EXPECT_TRUE(stored([&](const KW::LightingPreset& mine, const KW::LightingPreset* backup) {
    return ringColours(mine)[0] == "123456" && backup && ringColours(*backup) == savedRing;
  })) << "the edit overwrote the saved content without a backup";
  EXPECT_TRUE(lighting->modified());

  lighting->revertItem();
  EXPECT_TRUE(stored([&](const KW::LightingPreset& mine, const KW::LightingPreset* backup) {
    return ringColours(mine) == savedRing && !backup;
  })) << "the revert did not bring the saved content back";
  EXPECT_TRUE(waitUntil([&] { return !lighting->modified(); }, 20000));
  EXPECT_EQ(hex({uint8_t(lighting->current()->ringFramesModel()->frames()[0].color.red()),
                 uint8_t(lighting->current()->ringFramesModel()->frames()[0].color.green()),
                 uint8_t(lighting->current()->ringFramesModel()->frames()[0].color.blue())}),
            savedRing[0]);
}

namespace {

// A stored lighting preset as text: id, name, flag and every keyframe.
std::string lightingText(const KW::LightingPreset& p) {
  std::string out = QString::fromStdU16String(std::u16string(KW::fieldText(p.id))).toStdString() + " " +
                    QString::fromStdU16String(std::u16string(KW::fieldText(p.Name))).toStdString() +
                    (p.Preloaded ? " factory" : " user");
  for (const auto& g : p.groups) {
    out += " |" + std::to_string(g.group) + ":" + std::to_string(g.tempo);
    for (const auto& k : g.keyframes) out += " " + hex({k.red, k.green, k.blue, k.length, k.effect});
  }
  return out;
}

std::vector<std::string> lightingTexts(const sorellatest::StoreSnapshot& s) {
  std::vector<std::string> out;
  for (const auto& p : s.lighting)
    if (KW::fieldText(p.ProductName) == u"VelmoraDask") out.push_back(lightingText(p));
  std::sort(out.begin(), out.end());
  return out;
}

// A second program on the real service, in the program's current profile.
struct SecondClient : KW::IVelmoraCallbacks {
  KW::DataDispatcher service{std::make_unique<KW::MsgIpcClient>(), KW::DataDispatcherOptions{}};
  std::mutex lock;
  KW::LightingPresets lighting;
  std::atomic<int> lists{0};
  explicit SecondClient(const std::u16string& profile) {
    if (service.addCallbacks(this) == 0u && waitUntil([&] { return service.connected(); }, 20000))
      service.setCurrentUserProfileId(profile);
  }
  ~SecondClient() override { service.detachCallbacks(this); }
  void onLightingPresetsReceived(const std::u16string&, const KW::LightingPresets& l) override {
    std::lock_guard g(lock);
    lighting = l;
    ++lists;
  }
  // The stored user preset of that name, as the service has it now.
  std::optional<KW::LightingPreset> userPreset(const std::u16string& name) {
    const int before = lists.load();
    service.requestLightingPresets();
    if (!waitUntil([&] { return lists.load() > before; }, 20000)) return std::nullopt;
    std::lock_guard g(lock);
    for (const auto& p : lighting)
      if (KW::fieldText(p.Name) == name && !p.Preloaded) return p;
    return std::nullopt;
  }
};

}  // namespace

// The presets shown are one profile's while the service client has already
// made another profile current (the push still on its way): no lighting edit,
// copy, rename, removal, save or revert is stored then, and the other
// profile's presets read back unchanged.
TEST_F(RealService, LightingEditsLandOnlyInTheProfileShown) {
  app_->init();
  auto profiles = app_->userProfilesModel();
  auto lighting = profiles->lightingPresetModel();
  ASSERT_TRUE(waitUntil(
      [&] { return lighting->valid() && lighting->currentItemIndex() >= 0 && lighting->readOnly(); }, 60000))
      << "no lighting presets from the service";
  const std::u16string first = dispatcher_->currentUserProfileId();
  const QString firstName = profiles->name();
  sorellatest::StoreReader reader;
  const auto before = reader.readLighting(u"VelmoraDask");
  ASSERT_TRUE(before);
  ASSERT_EQ(before->currentProfile, first);

  profiles->cloneItem(QStringLiteral("SECOND"));
  ASSERT_TRUE(waitUntil([&] { return profiles->name() == QStringLiteral("SECOND"); }, 20000));
  // A user preset of the second profile: made only once its list is shown.
  ASSERT_TRUE(waitUntil([&] { return lighting->valid() && dispatcher_->currentUserProfileId() != first; }, 20000));
  ASSERT_TRUE(waitUntil(
      [&] {
        if (lighting->name() != QStringLiteral("MINE")) lighting->cloneItem(QStringLiteral("MINE"));
        return waitUntil([&] { return lighting->name() == QStringLiteral("MINE") && !lighting->readOnly(); }, 2000);
      },
      30000));
  ASSERT_TRUE(lighting->current()->ringFramesModel()->updateColor(0, QColor(0x21, 0x22, 0x23)));
  ASSERT_TRUE(waitUntil([&] { return lighting->modified(); }, 20000));
  waitUntil([] { return false; }, 500);  // its store and notices are through

  dispatcher_->setCurrentUserProfileId(first);
  LightingFramesModel* ring = lighting->current()->ringFramesModel();
  ASSERT_TRUE(ring->updateColor(1, QColor(0xa1, 0xa2, 0xa3)));
  lighting->current()->logo().setTempo(3);
  lighting->setName(QStringLiteral("Y"));
  lighting->setModified(false);
  lighting->saveItem();
  lighting->revertItem();
  lighting->cloneItem(QStringLiteral("X"));
  lighting->remove(lighting->currentItemIndex());

  ASSERT_TRUE(waitUntil([&] { return profiles->name() == firstName && lighting->readOnly(); }, 20000))
      << profiles->name().toStdString();
  waitUntil([] { return false; }, 500);
  const auto after = reader.readLighting(u"VelmoraDask");
  ASSERT_TRUE(after);
  ASSERT_EQ(after->currentProfile, first);
  EXPECT_EQ(lightingTexts(*after), lightingTexts(*before)) << "the hidden profile's presets changed";
  EXPECT_EQ(after->currentLighting, before->currentLighting);
}

// A second client of the real service changes the logo of the preset shown:
// the view and the headset show it, and the next ring edit here keeps it. It
// then removes the preset: another one is selected through the service and no
// later edit brings the removed one back.
TEST_F(RealService, ASecondClientsLightingChangesAreShownAndKept) {
  app_->init();
  auto lighting = app_->userProfilesModel()->lightingPresetModel();
  ASSERT_TRUE(waitUntil(
      [&] { return lighting->valid() && lighting->currentItemIndex() >= 0 && lighting->readOnly(); }, 60000))
      << "no lighting presets from the service";
  const int factoryRows = lighting->count();
  lighting->cloneItem(QStringLiteral("MY LIGHTS"));
  ASSERT_TRUE(waitUntil([&] { return lighting->name() == QStringLiteral("MY LIGHTS") && !lighting->readOnly(); }, 20000));
  const QString mine = lighting->current()->id();
  settledLightingWrites(devsim_);

  SecondClient other(dispatcher_->currentUserProfileId());
  ASSERT_TRUE(other.service.connected());
  auto theirs = other.userPreset(u"MY LIGHTS");
  ASSERT_TRUE(theirs);
  ASSERT_FALSE(theirs->groups.empty());
  for (auto& g : theirs->groups)
    if (g.group == 0) g.keyframes.at(0) = {0x77, 0x66, 0x55, g.keyframes.at(0).length, g.keyframes.at(0).effect};
  other.service.updateLightingPreset(mine.toStdU16String(), *theirs);
  LightingFramesModel* logo = lighting->current()->logoFramesModel();
  ASSERT_TRUE(waitUntil([&] { return logo->frames()[0].color == QColor(0x77, 0x66, 0x55); }, 20000))
      << "the second client's colour is not shown";
  EXPECT_TRUE(waitUntil(
      [&] {
        const auto log = headsetLighting(devsim_, "hs1");
        return std::any_of(log.begin(), log.end(), [](const std::string& r) { return r.rfind("4d0000776655", 0) == 0; });
      },
      20000))
      << "the headset was not sent the second client's colour";

  // The next ring edit here keeps their logo.
  ASSERT_TRUE(lighting->current()->ringFramesModel()->updateColor(0, QColor(0x12, 0x34, 0x56)));
  sorellatest::StoreReader reader;
  EXPECT_TRUE(waitUntil(
      [&] {
        const auto s = reader.readLighting(u"VelmoraDask");
        const KW::LightingPreset* p = s ? s->userLighting(u"MY LIGHTS") : nullptr;
        if (!p) return false;
        const std::string text = lightingText(*p);
        return text.find("|0:") != std::string::npos && text.find(" 776655") != std::string::npos &&
               text.find(" 123456") != std::string::npos;
      },
      30000))
      << "the ring edit overwrote the second client's logo";

  // The second client removes the preset, its backup first.
  other.service.removeLightingPreset(mine.toStdU16String() + u"~");
  other.service.removeLightingPreset(mine.toStdU16String());
  ASSERT_TRUE(waitUntil([&] { return lighting->count() == factoryRows && lighting->readOnly(); }, 20000))
      << "the removed preset is still shown";
  const QString picked = lighting->current()->id();
  EXPECT_TRUE(waitUntil(
      [&] {
        const auto s = reader.readLighting(u"VelmoraDask");
        return s && QString::fromStdU16String(s->currentLighting).compare(picked, Qt::CaseInsensitive) == 0;
      },
      30000))
      << "the service's current lighting preset is not the one shown";
  ASSERT_TRUE(lighting->current()->ringFramesModel()->updateColor(0, QColor(0x65, 0x43, 0x21)));
  EXPECT_TRUE(waitUntil(
      [&] {
        const auto s = reader.readLighting(u"VelmoraDask");
        if (!s) return false;
        const auto texts = lightingTexts(*s);
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
          return t.rfind(picked.toStdString() + " ", 0) == 0 && t.find(" 654321") != std::string::npos;
        });
      },
      30000))
      << "the edit of the selected preset was not stored";
  const auto s = reader.readLighting(u"VelmoraDask");
  ASSERT_TRUE(s);
  for (const auto& t : lightingTexts(*s))
    EXPECT_EQ(t.rfind(mine.toStdString(), 0), std::string::npos) << "the removed preset came back: " << t;
}

namespace {

// The process runs against the simulator's audio for one test, as the
// program does when the simulator is named; put back afterwards.
class SimulatorAudio {
 public:
  explicit SimulatorAudio(const std::string& folder) : previous_(kwplat::audio::audioSystem()) {
    ::setenv("KW_DEVSIM_DIR", folder.c_str(), 1);
    selected_ = sorella::selectSimulatorAudio();
  }
  ~SimulatorAudio() {
    kwplat::audio::setAudioSystem(previous_);
    ::unsetenv("KW_DEVSIM_DIR");
  }
  bool selected() const { return selected_; }

 private:
  std::shared_ptr<kwplat::audio::IAudioSystem> previous_;
  bool selected_ = false;
};

}  // namespace

// The ear calibration on a simulated Evrin, with the endpoints the program
// finds for it (the headset's game output and its microphone, which the
// simulator lets hear the game output, as in the ear): the left ear's measurement moves the wizard to
// the right ear and its file holds the sweep. Without the simulator's audio
// the program looked for the headset's endpoints on a sound server and the
// measurement failed.
TEST_F(RealService, AnEarMeasurementOnTheSimulatedHeadsetRecordsTheSweep) {
  namespace au = kwplat::audio;
  ASSERT_EQ(devsim_.cli({"unplug", "hs1"}), 0);
  ASSERT_EQ(devsim_.cli({"plug", "headset-1f48", "1-2", "hs2"}), 0);
  SimulatorAudio audio(sim_);
  ASSERT_TRUE(audio.selected());
  app_.reset();  // made again, with the process's audio system
  app_ = std::make_unique<Sorella>();
  app_->init();
  auto model = app_->deviceModelProperty();
  ASSERT_TRUE(waitUntil([&] { return model->devModel() == DeviceModelProperty::ModelVelmoraEvrin; }, 60000));
  app_->activateAudioUI(true);
  ASSERT_TRUE(waitUntil([&] { return app_->audioLibrary()->controllerCount() == 3; }, 30000))
      << "the headset's endpoints were not found: " << app_->audioLibrary()->controllerCount();

  // Nothing set up for it: the simulated headset's microphone hears its own
  // game output, as a calibration microphone in the ear does.
  ASSERT_TRUE(std::dynamic_pointer_cast<au::SimAudioSystem>(au::audioSystem()));

  auto calibration = app_->calibrationProperty();
  calibration->setNextCalibratitionState();
  ASSERT_EQ(calibration->calibratitionState(), CalibrationProperty::STATE_CHECK_LEFT_EAR);
  calibration->setNextCalibratitionState();
  ASSERT_TRUE(waitUntil([&] { return calibration->calibratitionState() != CalibrationProperty::STATE_ANALYZE_LEFT; },
                        30000));
  EXPECT_EQ(calibration->calibratitionState(), CalibrationProperty::STATE_CHECK_RIGHT_EAR);
  EXPECT_FALSE(calibration->measurementFailed());

  const std::string path = calibration->recordFileName().toStdString();
  ASSERT_TRUE(waitUntil([&] { return fs::exists(path) && fs::file_size(path) > 48000 * 4; }, 10000)) << path;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr) << path;
  EXPECT_EQ(info.samplerate, 48000);
  EXPECT_EQ(info.channels, 1);
  EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
  ASSERT_EQ(info.frames, 48000);
  std::vector<float> wav(48000);
  EXPECT_EQ(sf_readf_float(f, wav.data(), 48000), 48000);
  sf_close(f);
  EXPECT_GT(sorellatest::bestCorrelation(wav, generateSineSweep(48000, 10, 5000, 1.0), 1000), 0.9);

  calibration->setCalibratitionState(CalibrationProperty::STATE_FINISH_CALIBRATION);
  calibration->setNextCalibratitionState();  // ends the calibration worker
  app_.reset();  // its audio threads end before the audio system is put back
}
