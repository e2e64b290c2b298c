// Qt Quick Test over the program's views: the application object and its
// property objects talk to the scripted fake service, and the views are the
// ones of the program's resources. Runs on a real display (Xvfb with Mesa):
// the header scene and the shader effects need OpenGL.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>
#include <QVariantList>
#include <QtQuickTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/service/meta_types.h"
#include "app/windows/qml_types.h"
#include "app/service/service.h"
#include "app/program/sorella.h"
#include "app/windows/window_helpers.h"
#include "common/msg_ipc.h"
#include "platform/audio/tests/pulse_daemon.h"
#include "protocol/testing/fake_service.h"

namespace {

// What the views' tests may ask of the fake service.
class ServiceProbe : public QObject {
  Q_OBJECT
 public:
  explicit ServiceProbe(KW::testing::FakeService& service) : service_(service) {}

  // The payloads (hex) the service received for (dataType, op), in order.
  Q_INVOKABLE QStringList received(int dataType, int op) const {
    QStringList out;
    for (const auto& m : service_.received())
      if (m.dataType == dataType && m.op == op)
        out << QString::fromLatin1(QByteArray(m.payload.data(), int(m.payload.size())).toHex());
    return out;
  }
  Q_INVOKABLE int count(int dataType, int op) const { return received(dataType, op).size(); }
  // Sends every connected client a message as the service would push it.
  Q_INVOKABLE void push(int dataType, int op, const QString& payloadHex) {
    const QByteArray payload = QByteArray::fromHex(payloadHex.toLatin1());
    service_.pushToAll(static_cast<uint8_t>(dataType), static_cast<uint8_t>(op),
                       std::string(payload.constData(), static_cast<size_t>(payload.size())));
  }

 private:
  KW::testing::FakeService& service_;
};

// What the views' tests may ask of the desktop around the program: the pages
// the program asked the system's browser to open (no browser opens while the
// tests run), the application's override cursor, the tray icon and its menu,
// and whether the audio library keeps the levels on.
class DesktopProbe : public QObject {
  Q_OBJECT
 public:
  explicit DesktopProbe(Sorella& app) : app_(app) {
    for (const char* scheme : {"http", "https", "mailto", "file"})
      QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
  }
  ~DesktopProbe() override {
    for (const char* scheme : {"http", "https", "mailto", "file"})
      QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
  }

  // Every address handed to the browser since the last clear, in order.
  Q_INVOKABLE QStringList opened() const { return opened_; }
  Q_INVOKABLE void clearOpened() { opened_.clear(); }

  // The override cursor by the name of the controller's slot that set it:
  // "none", "default", "cross", "resize", "add", "active", "pointingHand",
  // or "other".
  Q_INVOKABLE QString overrideCursor() const {
    const QCursor* c = QGuiApplication::overrideCursor();
    if (!c) return QStringLiteral("none");
    if (c->shape() == Qt::PointingHandCursor) return QStringLiteral("pointingHand");
    if (c->shape() != Qt::BitmapCursor) return QStringLiteral("other");
    static const std::pair<const char*, const char*> pictures[] = {{"default", ":/res/Mouse_Normal.png"},
                                                                   {"cross", ":/res/Mouse_Cross.png"},
                                                                   {"resize", ":/res/mouse_resize.png"},
                                                                   {"add", ":/res/mouse_add.png"},
                                                                   {"active", ":/res/mouse_active.png"}};
    // Both through a pixmap, as the controller makes them: the same pixels.
    const auto pixels = [](const QPixmap& p) { return p.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); };
    const QImage shown = pixels(c->pixmap());
    for (const auto& [name, path] : pictures)
      if (pixels(QPixmap(QString::fromLatin1(path))) == shown) return QString::fromLatin1(name);
    return QStringLiteral("other");
  }

  Q_INVOKABLE bool trayIconVisible() const { return app_.systemTrayIconProperty()->icon().isVisible(); }
  Q_INVOKABLE bool trayMenuActive() const { return app_.systemTrayIconProperty()->menuActive(); }
  // Whether the audio library is told that a window shows the levels.
  Q_INVOKABLE bool audioUiActive() const { return app_.audioLibrary() && app_.audioLibrary()->audioUiActive(); }

 public slots:
  void open(const QUrl& url) { opened_ << url.toString(); }

 private:
  Sorella& app_;
  QStringList opened_;
};

// With KW_QML_PULSE set, the views play to a private sound server (a null
// sink as its default output) and a test may record what it played: the
// bursts of sound in the output's monitor, counted.
class PulseProbe : public QObject {
  Q_OBJECT
 public:
  explicit PulseProbe(const kwtest::PulseDaemon& daemon) : daemon_(daemon) {}
  ~PulseProbe() override { stop(); }

  Q_INVOKABLE void startRecording() {
    stop();
    file_ = daemon_.dir() + "/monitor.raw";
    std::filesystem::remove(file_);
    daemon_.run({"parec", "--device=kw_out.monitor", "--raw", "--format=s16le", "--channels=2", "--rate=8000",
                 "--latency-msec=20", file_},
                &recorder_);
  }
  // Stops the recording; the runs of sound in it (at least 50 ms above 2 %
  // of full scale, apart by 150 ms or more of quiet), and their starts in ms.
  Q_INVOKABLE QVariantList bursts() {
    stop();
    std::ifstream in(file_, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    constexpr int kWindow = 80;  // 10 ms at 8000 Hz
    QVariantList starts;
    int quiet = 1000, loud = 0, at = 0;
    for (size_t i = 0; i + 4 * kWindow <= bytes.size(); i += 4 * kWindow, at += 10) {
      int peak = 0;
      for (int f = 0; f < 2 * kWindow; ++f) {
        const int16_t v = int16_t(uint8_t(bytes[i + 2 * f]) | (uint8_t(bytes[i + 2 * f + 1]) << 8));
        peak = std::max(peak, std::abs(int(v)));
      }
      if (peak > 655) {
        if (quiet >= 150 && ++loud == 5) starts << (at - 40);
        if (loud >= 5) quiet = 0;
      } else {
        loud = 0;
        quiet += 10;
      }
    }
    return starts;
  }

 private:
  void stop() {
    if (recorder_ <= 0) return;
    ::kill(recorder_, SIGINT);
    int status = 0;
    ::waitpid(recorder_, &status, 0);
    recorder_ = -1;
  }
  const kwtest::PulseDaemon& daemon_;
  std::string file_;
  pid_t recorder_ = -1;
};

kwtest::PulseDaemon* gPulse = nullptr;

class Setup : public QObject {
  Q_OBJECT
 public:
  Setup() : service_(7, 0x1F48) {}

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    if (!app_) {
      service_.setDeviceConnected(true);
      // A headset that reports its firmware, so that firmware checks run.
      service_.withHeadset([](KW::SimulatedHeadset& h) {
        for (auto& chip : h.state().firmware.versions) chip = {1, 2, 0};
      });
      if (service_.start() != 0) qFatal("the fake service did not start");
      KW::DataDispatcherOptions options;
      options.serverId = 7;
      options.reconnectPeriod = std::chrono::milliseconds(200);
      dispatcher_ = std::make_unique<KW::DataDispatcher>(std::make_unique<KW::MsgIpcClient>(), options);
      sorella::setServiceForTesting(dispatcher_.get());
      app_ = std::make_unique<Sorella>();
      app_->init();
      // The greeting ends with the language query; wait until it was answered.
      QElapsedTimer t;
      t.start();
      while (t.elapsed() < 5000) {
        bool asked = false;
        for (const auto& m : service_.received()) asked |= m.dataType == 27 && m.op == 1;
        if (asked) break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      }
      sorella::registerMetaTypes();
      sorella::registerQmlTypes();
      probe_ = std::make_unique<ServiceProbe>(service_);
      desktop_ = std::make_unique<DesktopProbe>(*app_);
    }
    sorella::publishToQml(*engine, *app_, qApp);
    engine->rootContext()->setContextProperty(QStringLiteral("serviceProbe"), probe_.get());
    engine->rootContext()->setContextProperty(QStringLiteral("desktopProbe"), desktop_.get());
    if (gPulse) {
      pulse_ = std::make_unique<PulseProbe>(*gPulse);
      engine->rootContext()->setContextProperty(QStringLiteral("pulseProbe"), pulse_.get());
    } else {
      engine->rootContext()->setContextProperty(QStringLiteral("pulseProbe"), nullptr);
    }
    engine->rootContext()->setContextProperty(
        QStringLiteral("presetsCodePath"), QSettings().value(QStringLiteral("Debug/LightingPresetsCodePath")).toString());
    app_->localizationModel()->setEngine(engine);
  }

  void cleanupTestCase() {
    pulse_.reset();
    desktop_.reset();
    app_.reset();
    dispatcher_.reset();
    sorella::setServiceForTesting(nullptr);
    service_.stop();
  }

 private:
  KW::testing::FakeService service_;
  std::unique_ptr<KW::DataDispatcher> dispatcher_;
  std::unique_ptr<Sorella> app_;
  std::unique_ptr<ServiceProbe> probe_;
  std::unique_ptr<DesktopProbe> desktop_;
  std::unique_ptr<PulseProbe> pulse_;
};


}  // namespace

int main(int argc, char** argv) {
  ::setenv("KW_UI_LANGUAGE", "en-US", 1);
  ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  std::string dir = (std::filesystem::temp_directory_path() / "sorella-qml-XXXXXX").string();
  const std::string tmp = ::mkdtemp(dir.data());
  ::setenv("KW_IPC_DIR", tmp.c_str(), 1);
  ::setenv("KW_TEMP_DIR", tmp.c_str(), 1);
  ::setenv("KW_SERVICE_DIR", tmp.c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", tmp.c_str(), 1);
  // The program's settings (the developer export's path among them) stay in the test's folder.
  ::setenv("XDG_CONFIG_HOME", tmp.c_str(), 1);
  // The update manager is pointed at no servers: a check it starts ends in
  // "cannot check" at once, and nothing leaves the machine.
  ::setenv("KW_UPDATE_SETTINGS", (tmp + "/update.conf").c_str(), 1);
  // The lighting test reads the preset code it has written.
  qputenv("QML_XHR_ALLOW_FILE_READ", "1");
  std::unique_ptr<kwtest::PulseDaemon> pulse;
  if (std::getenv("KW_QML_PULSE")) {
    pulse = std::make_unique<kwtest::PulseDaemon>();
    std::string why;
    if (pulse->start({"module-null-sink sink_name=kw_out rate=48000"}, why)) {
      (void)pulse->run({"pactl", "set-default-sink", "kw_out"});
      ::setenv("PULSE_SERVER", pulse->server().c_str(), 1);
      gPulse = pulse.get();
    } else {
      std::fprintf(stderr, "no private PulseAudio daemon could start here: %s\n", why.c_str());
    }
  }
  int rc = 0;
  {
    QApplication app(argc, argv);
    Setup setup;
    QSettings().setValue(QStringLiteral("Debug/LightingPresetsCodePath"),
                         QString::fromStdString(tmp + "/lighting_presets.txt"));
    rc = quick_test_main_with_setup(argc, argv, "sorella_qml", SORELLA_QML_TESTS, &setup);
  }
  std::filesystem::remove_all(tmp);
  return rc;
}

#include "qml_test_main.moc"
