// Screenshots of the program's windows against the real service on the device
// simulator: run by scripts/sorella-shots for each model. It starts the
// simulator with one headset of MODEL (a simulator model name) and the service
// through the tests' own fixtures, loads the program's scene, drives it through
// its shell functions and grabs each window into a PNG.
// With "wizard", every page of the firmware wizard is shown in the full window
// by a preview object that stands where the program's wizard stands and walks
// its dialogs (the real updater flows are the wizard's tests' business).
// With "muted", the full and tray windows with the headset's microphone
// muted, the sound muted and the battery low: the labels that show a picture.
// Usage: sorella_shots OUT_DIR NAME MODEL [wireless] [sections] [lighting] [recenter] [calibration] [reset]
//        [unplug] [wizard] [muted]
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QImage>
#include <QMetaEnum>
#include <QQmlContext>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QVariant>

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "app/properties/calibration.h"
#include "app/firmware/firmware_update_controller.h"
#include "app/service/meta_types.h"
#include "app/windows/qml_types.h"
#include "app/program/sorella.h"
#include "app/program/startup.h"
#include "app/windows/window_helpers.h"
#include "common/head_tracking_sample.h"
#include "protocol/report_codecs.h"
#include "protocol/simulated_headset.h"
#include "server/testing/maroven_process.h"
#include "tools/devsim/testing/devsim_process.h"

namespace {

QString gOut, gName;

// The headset's lighting reports (K, L, M) so far, from the simulator's log.
QStringList lightingWrites(const kwsim::testing::DevsimProcess& devsim) {
  std::string text;
  if (devsim.cli({"writes", "hs1"}, &text) != 0) return {};
  QStringList out;
  for (const QString& line : QString::fromLatin1(text.c_str()).split(QLatin1Char('\n')))
    if (line.startsWith(QLatin1String("4b")) || line.startsWith(QLatin1String("4c")) || line.startsWith(QLatin1String("4d")))
      out << line.left(16);
  return out;
}

std::string hex(const std::vector<uint8_t>& bytes) {
  std::ostringstream out;
  for (uint8_t b : bytes) out << std::hex << std::setw(2) << std::setfill('0') << int(b);
  return out.str();
}

bool waitUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QTest::qWait(50);
  }
  return true;
}

QQuickWindow* window(QObject* root, const char* name) {
  return qobject_cast<QQuickWindow*>(root->property(name).value<QObject*>());
}

void shot(QQuickWindow* w, const QString& what) {
  QTest::qWait(2500);  // animations, the 3D scene and the GIFs take their first frames
  const QString file = gOut + QLatin1Char('/') + gName + QLatin1Char('-') + what + QStringLiteral(".png");
  const QImage image = w->grabWindow();
  if (image.isNull() || !image.save(file))
    std::printf("could not grab %s\n", qPrintable(file));
  else
    std::printf("screenshot: %s (%dx%d)\n", qPrintable(file), image.width(), image.height());
}

void call(QObject* o, const char* method, QVariant arg = {}) {
  if (arg.isValid())
    QMetaObject::invokeMethod(o, method, Q_ARG(QVariant, arg));
  else
    QMetaObject::invokeMethod(o, method);
}

// The tray pop-up as a click on the tray icon opens it: placed by where the
// icon is. With a tray on the display, also the screen around the icon and
// the pop-up ("NAME-WHAT-icon.png"); without one the shell opens it alone.
void trayShot(SystemTrayIconProperty& trayIcon, QQuickWindow* tray, const QString& what) {
  QSystemTrayIcon& icon = trayIcon.icon();
  const bool inTray = QSystemTrayIcon::isSystemTrayAvailable() &&
                      waitUntil([&] { return icon.isVisible() && icon.geometry().isValid(); }, 20000);
  if (inTray) {
    trayIcon.iconActivated(QSystemTrayIcon::Trigger);
    if (!waitUntil([&] { return tray->isVisible(); }, 10000)) std::printf("the tray icon's click opened nothing\n");
  } else {
    std::printf("no tray on the display: the pop-up is opened without its icon\n");
    call(tray, "showWindow");
  }
  shot(tray, what);
  if (!inTray) return;
  const QRect area =
      icon.geometry().united(tray->geometry()).adjusted(-24, -24, 24, 24).intersected(tray->screen()->geometry());
  const QImage screen = tray->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
  const QString file = gOut + QLatin1Char('/') + gName + QLatin1Char('-') + what + QStringLiteral("-icon.png");
  if (screen.isNull() || !screen.save(file))
    std::printf("could not grab %s\n", qPrintable(file));
  else
    std::printf("screenshot: %s (%dx%d)\n", qPrintable(file), screen.width(), screen.height());
}

// The wizard's view reads these of its controller.
class WizardPreview : public QObject {
  Q_OBJECT
  Q_PROPERTY(int fwUpdateDialog READ fwUpdateDialog NOTIFY fwUpdateDialogChanged)
  Q_PROPERTY(int fwPercent READ fwPercent NOTIFY fwPercentChanged)
  Q_PROPERTY(bool regularUpdate READ regularUpdate CONSTANT)
  Q_PROPERTY(bool forceUpdate READ forceUpdate CONSTANT)
  Q_PROPERTY(QString newFwVersionString READ newFwVersionString NOTIFY newFwVersionStringChanged)
 public:
  int fwUpdateDialog() const { return dialog_; }
  int fwPercent() const { return 42; }
  bool regularUpdate() const { return false; }
  bool forceUpdate() const { return false; }
  QString newFwVersionString() const { return QStringLiteral("IC #1"); }
  Q_INVOKABLE bool demoUpdate() const { return false; }
  Q_INVOKABLE QString errorText() const { return QStringLiteral("1201"); }
  Q_INVOKABLE void onDialogButtonClicked(bool) {}
  Q_INVOKABLE void updateRecommended() {}
  void show(int dialog) {
    dialog_ = dialog;
    emit fwUpdateDialogChanged();
  }
 signals:
  void fwUpdateDialogChanged();
  void fwPercentChanged();
  void newFwVersionStringChanged();

 private:
  int dialog_ = FirmwareUpdateController::NO_DIALOG;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: sorella_shots OUT_DIR NAME MODEL [wireless] [sections] [lighting] [recenter] [calibration]\n"
                 "       [reset] [unplug] [wizard] [muted]\n");
    return 2;
  }
  // The service and the simulator, as the end-to-end tests start them.
  kwsvc::testing::MarovenProcess service("sorella-shots");
  kwsim::testing::DevsimProcess devsim(KW_DEVSIM_PATH, service.root());
  if (!devsim.start() || devsim.cli({"plug", argv[3], "1-1", "hs1"}) != 0) {
    std::fprintf(stderr, "sorella_shots: the simulator did not come up with a %s\n", argv[3]);
    return 4;
  }
  if (const std::string error = service.start(MAROVEN_PROGRAM, {"KW_DEVSIM_DIR=" + devsim.folder()}); !error.empty()) {
    std::fprintf(stderr, "sorella_shots: %s\n", error.c_str());
    return 4;
  }
  // The program's audio endpoints are the simulated headset's, as when the
  // program runs against the simulator: without them the calibration found no
  // headset endpoints on a sound server that is not there, and failed.
  ::setenv("KW_DEVSIM_DIR", devsim.folder().c_str(), 1);
  if (!sorella::selectSimulatorAudio()) std::printf("the simulator's audio endpoints are not used\n");
  QApplication app(argc, argv);
  gOut = QString::fromLocal8Bit(argv[1]);
  gName = QString::fromLocal8Bit(argv[2]);
  const QStringList extra = app.arguments().mid(4);

  Sorella application;
  application.init();
  sorella::registerMetaTypes();
  sorella::registerQmlTypes();
  QQmlApplicationEngine engine;
  sorella::publishToQml(engine, application, &app);
  engine.load(QUrl(QStringLiteral("qrc:/qml/main.qml")));
  if (engine.rootObjects().isEmpty()) return 3;
  application.localizationModel()->setEngine(&engine);
  QObject* root = engine.rootObjects().front();
  root->setProperty("quitProgram", QVariant());  // the shots end the program themselves

  auto model = application.deviceModelProperty();
  QQuickWindow* full = window(root, "fullWindow");
  QQuickWindow* compact = window(root, "compactWindow");
  QQuickWindow* tray = window(root, "trayWindow");
  if (!waitUntil([&] { return model->devModel() < DeviceModelProperty::ModelVelmoraDisconnected; }, 60000))
    std::printf("the service reported no headset\n");
  if (!waitUntil([&] { return full->isVisible() || compact->isVisible(); }, 30000)) std::printf("no window shown\n");
  call(root, "showCurrentWindow");
  if (compact->isVisible()) call(root, "switchWindow");
  shot(full, QStringLiteral("full"));
  call(root, "switchWindow");
  shot(compact, QStringLiteral("compact"));
  call(root, "switchWindow");
  call(root, "closeWindow");
  trayShot(*application.systemTrayIconProperty(), tray, QStringLiteral("tray"));
  tray->hide();
  call(full, "showWindow");

  const uint16_t pid = uint16_t(model->productId());
  if (extra.contains(QStringLiteral("wireless"))) {
    KW::SimulatedHeadsetState down;
    down.wirelessConnected = false;
    devsim.cli({"push", "hs1", hex(KW::SimulatedHeadset(pid, down).inputReport(0x09))});
    waitUntil([&] { return model->wirelessDisconnected(); }, 10000);
    shot(full, QStringLiteral("wireless-down-full"));
    call(root, "closeWindow");
    trayShot(*application.systemTrayIconProperty(), tray, QStringLiteral("wireless-down-tray"));
    tray->hide();
    devsim.cli({"push", "hs1", hex(KW::SimulatedHeadset(pid).inputReport(0x09))});
    waitUntil([&] { return !model->wirelessDisconnected(); }, 10000);
    call(full, "showWindow");
  }
  if (extra.contains(QStringLiteral("muted"))) {
    KW::SimulatedHeadsetState low;
    low.micOn = false;
    low.batteryLevel = 10;
    const KW::SimulatedHeadset headset(pid, low);
    devsim.cli({"push", "hs1", hex(headset.inputReport(0x06))});
    devsim.cli({"push", "hs1", hex(headset.inputReport(0x08))});
    application.soundVolumeProperty()->setMuted(true);
    waitUntil([&] { return application.micVolumeProperty()->micVolMuted(); }, 10000);
    shot(full, QStringLiteral("muted-full"));
    call(root, "closeWindow");
    trayShot(*application.systemTrayIconProperty(), tray, QStringLiteral("muted-tray"));
    tray->hide();
    const KW::SimulatedHeadset back(pid);
    devsim.cli({"push", "hs1", hex(back.inputReport(0x06))});
    devsim.cli({"push", "hs1", hex(back.inputReport(0x08))});
    application.soundVolumeProperty()->setMuted(false);
    call(full, "showWindow");
  }
  if (extra.contains(QStringLiteral("sections"))) {
    QObject* menu = full->property("menu").value<QObject*>();
    const char* names[] = {"equalizer", "lighting", "surround", "microphone", "system", "help"};
    for (int i : {0, 2, 3, 4, 5}) {
      QMetaObject::invokeMethod(menu, "switchToButton", Q_ARG(QVariant, i));
      shot(full, QString::fromLatin1(names[i]));
    }
    QMetaObject::invokeMethod(menu, "switchToButton", Q_ARG(QVariant, 0));
  }
  if (extra.contains(QStringLiteral("lighting"))) {
    // The lighting page in advanced mode, its keyframe editor, and one edit
    // made through the view with what the headset got for it.
    QObject* menu = full->property("menu").value<QObject*>();
    QObject* profiles = application.userProfilesModel().get();
    profiles->setProperty("lightingOn", true);
    root->setProperty("lightingAdvancedModeOn", true);
    QMetaObject::invokeMethod(menu, "switchToButton", Q_ARG(QVariant, 1));
    waitUntil([&] { return application.userProfilesModel()->lightingPresetModel()->valid(); }, 20000);
    QTest::qWait(500);
    shot(full, QStringLiteral("lighting"));
    QObject* view = full->findChild<QObject*>(QStringLiteral("lightingView"));
    QObject* ring = view ? view->findChild<QObject*>(QStringLiteral("ringRow")) : nullptr;
    if (view && ring) {
      QMetaObject::invokeMethod(view, "openEditor", Q_ARG(QVariant, 1), Q_ARG(QVariant, 0), Q_ARG(QVariant, 120),
                                Q_ARG(QVariant, 24), Q_ARG(QVariant, 32));
      QTest::qWait(300);
      shot(full, QStringLiteral("lighting-editor"));
      const QStringList before = lightingWrites(devsim);
      QMetaObject::invokeMethod(ring, "setKeyframeColor", Q_ARG(QVariant, 0), Q_ARG(QVariant, QColor(0, 255, 64)));
      QMetaObject::invokeMethod(ring, "setKeyframeEffect", Q_ARG(QVariant, 0), Q_ARG(QVariant, QStringLiteral("glitch")));
      QTest::qWait(1500);
      const QStringList after = lightingWrites(devsim);
      std::printf("headset lighting reports for the edit:\n");
      for (int i = int(before.size()); i < after.size(); ++i) std::printf("  %s\n", qPrintable(after[i]));
      QMetaObject::invokeMethod(view, "closeEditor");
      QObject* current = application.userProfilesModel()->currentLightingPreset();
      current->setProperty("syncAllLights", true);
      QMetaObject::invokeMethod(current, "copySettingsFromLogo", Q_ARG(int, int(model->devModel())));
      QTest::qWait(300);
      shot(full, QStringLiteral("lighting-sync"));
      current->setProperty("syncAllLights", false);
    }
    profiles->setProperty("lightingOn", false);
    QTest::qWait(800);
    shot(full, QStringLiteral("lighting-off"));
    profiles->setProperty("lightingOn", true);
    QMetaObject::invokeMethod(menu, "switchToButton", Q_ARG(QVariant, 0));
  }
  if (extra.contains(QStringLiteral("recenter"))) {
    // A head tilted 30 degrees toward the shoulder, as the headset reports it:
    // the tracker lies turned on its mount, so the tilt is a turn about the
    // sensor's y axis, which the service's correction shows as roll (moving
    // it from the mount's -90 to -60, pitch and yaw staying 0).
    KW::HeadTrackingSample sample;
    sample.w = float(std::cos(-M_PI / 12));
    sample.y = float(std::sin(-M_PI / 12));
    std::vector<uint8_t> report(64);
    size_t needed = 0;
    if (KW::buildHeadTrackingReport(needed, reinterpret_cast<char*>(report.data()), report.size(), sample) == 0) {
      report.resize(needed);
      call(root, "startRecenterMode");
      for (int i = 0; i < 20; ++i) {
        devsim.cli({"push", "hs1", hex(report)});
        QTest::qWait(20);
      }
      shot(window(root, "recenterModeWindow"), QStringLiteral("recenter"));
      call(root, "finishRecenterMode");
    }
  }
  if (extra.contains(QStringLiteral("calibration"))) {
    // The ear calibration: its first step, the left ear with the level meter,
    // what the left measurement ends in on the simulator, and the result step.
    auto calibration = application.calibrationProperty();
    QMetaObject::invokeMethod(full, "showCalibrationView", Q_ARG(QVariant, true), Q_ARG(QVariant, false));
    // Each step fades in over the one before, slowly on a software-drawn display.
    auto faded = [&] {
      QObject* view = full->contentItem()->findChild<QObject*>(QStringLiteral("calibrationViewRoot"));
      if (view) QMetaObject::invokeMethod(view, "restartFade");
      waitUntil([&] { return view && view->property("currentOpacity").toDouble() >= 1.0; }, 20000);
    };
    faded();
    shot(full, QStringLiteral("calibration-start"));
    calibration->setNextCalibratitionState();
    faded();
    shot(full, QStringLiteral("calibration-left"));
    calibration->setNextCalibratitionState();
    waitUntil([&] { return calibration->calibratitionState() != CalibrationProperty::STATE_ANALYZE_LEFT; }, 10000);
    std::printf("the left measurement ended in state %d, failed: %d\n", int(calibration->calibratitionState()),
                int(calibration->measurementFailed()));
    faded();
    shot(full, QStringLiteral("calibration-measured"));
    calibration->setCalibratitionState(CalibrationProperty::STATE_TEST_CALIBRATION);
    faded();
    shot(full, QStringLiteral("calibration-result"));
    QMetaObject::invokeMethod(full, "showCalibrationView", Q_ARG(QVariant, false), Q_ARG(QVariant, false));
  }
  if (extra.contains(QStringLiteral("reset"))) {
    call(root, "setFactoryResetting");
    QMetaObject::invokeMethod(full, "showFactoryResettingDialog", Q_ARG(QVariant, true));
    shot(full, QStringLiteral("factory-reset"));
    call(root, "setReconnecting", false);
  }
  if (extra.contains(QStringLiteral("unplug"))) {
    devsim.cli({"unplug", "hs1"});
    waitUntil([&] { return model->devModel() == DeviceModelProperty::ModelVelmoraDisconnected; }, 20000);
    shot(full, QStringLiteral("disconnected"));
  }
  if (extra.contains(QStringLiteral("wizard"))) {
    WizardPreview preview;
    engine.rootContext()->setContextProperty(QStringLiteral("firmwareUpdateController"), &preview);
    call(full, "showWindow");
    const QMetaEnum dialogs = QMetaEnum::fromType<FirmwareUpdateController::FwUpdateDialogs>();
    for (int d = 0; d < FirmwareUpdateController::NO_DIALOG; ++d) {
      preview.show(d);
      shot(full, QStringLiteral("wizard-") + QString::fromLatin1(dialogs.valueToKey(d)).toLower());
    }
    preview.show(FirmwareUpdateController::NO_DIALOG);
    engine.rootContext()->setContextProperty(QStringLiteral("firmwareUpdateController"),
                                             application.firmwareUpdateController().get());
  }
  full->hide();
  compact->hide();
  return 0;
}

#include "sorella_shots.moc"
