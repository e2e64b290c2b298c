// Entry point of the desktop program: logging, the single-instance check, the
// crash handler, the Qt application and the application object, the QML scene,
// and the shutdown in the reverse order.
#include <QApplication>
#include <QGuiApplication>
#include <QDebug>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QColor>
#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickView>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include <memory>
#include <vector>

#include "app/windows/qml_types.h"
#include "app/program/quit_signals.h"
#include "app/program/sorella.h"
#include "app/program/startup.h"
#include "common/crash_handler_loader.h"
#include "common/log.h"
#include "platform/audio/audio.h"

namespace {

// Logging and the crash handler are released by scope clean-up, so they also
// go when a constructor throws.
struct LoggingScope {
  LoggingScope() {
    KW::setLogLevel(6);
    KW::startLogging(u"Sorella");
    KW::enableDebuggerLog();
  }
  ~LoggingScope() { KW::stopLogging(); }
};

// The splash picture before anything else is made: the application object
// and the scene take most of a start, and a foreground start shows the
// picture meanwhile (the scene's own splash takes over from it). Returns
// once it has drawn, or after 5 s on a display that does not draw.
std::unique_ptr<QQuickView> showEarlySplash() {
  auto view = std::make_unique<QQuickView>();
  view->setFlags(Qt::Window | Qt::FramelessWindowHint);
  view->setTitle(QString::fromLatin1(sorella::kApplicationName));
  view->setColor(QColor(0x13, 0x13, 0x1B));
  QQmlComponent picture(view->engine());
  picture.setData("import QtQuick 2.12\nImage { width: 700; height: 350 }", QUrl());
  QObject* image = picture.create();
  if (image) image->setProperty("source", QUrl(QStringLiteral("qrc:/res/splash.png")));
  view->setContent(QUrl(), &picture, image);
  view->resize(700, 350);
  // Where the scene's splash goes: the middle of the screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect g = screen->geometry();
    view->setPosition(g.x() + (g.width() - 700) / 2, g.y() + (g.height() - 350) / 2);
  }
  QEventLoop drawn;
  QObject::connect(view.get(), &QQuickWindow::frameSwapped, &drawn, &QEventLoop::quit);
  QTimer::singleShot(5000, &drawn, &QEventLoop::quit);
  view->show();
  drawn.exec();
  if (KW::isDebugLogEnabled()) KW::LogD() << "First frame shown";
  return view;
}

}  // namespace

int main(int argc, char** argv) {
  LoggingScope logging;
  qInstallMessageHandler(sorella::qtMessageHandler);
  if (KW::isDebugLogEnabled()) KW::LogD() << "The application is running...";
  QCoreApplication::setApplicationName(QString::fromLatin1(sorella::kApplicationName));

  auto lock = std::make_unique<kwplat::NamedMutex>();
  uint32_t lockError = 0;
  switch (sorella::checkSingleInstance(!sorella::hasTrayArgument(argc, argv), *lock, lockError)) {
    case sorella::InstanceCheck::First:
      break;
    case sorella::InstanceCheck::OtherRunning:
      return sorella::kExitOtherInstance;
    case sorella::InstanceCheck::Failed:
      // Not "another instance runs": the user must learn why nothing started.
      KW::LogE() << "Failed to take the single-instance lock. Error: " << lockError;
      return sorella::kExitLockFailed;
  }

  QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);

  CrashHandlerLoader crashHandler;
  sorella::CrashHandlerParams params;
  if (sorella::makeCrashHandlerParams(params))
    (void)crashHandler.load(params.dumpFolder, params.filePrefix, params.fileSuffix, sorella::kCrashHandlerFlags,
                            sorella::kMinidumpType);

  sorella::selectProgramAudio();

  int exitCode = 0;
  {
    QApplication app(argc, argv);
    std::unique_ptr<QQuickView> earlySplash;
    if (!sorella::hasTrayArgument(argc, argv)) {
      (void)sorella::setProgramLogFile();  // the splash's line goes to the file too
      earlySplash = showEarlySplash();
    }
    {
      Sorella application;
      application.adoptInstanceLock(std::move(lock));
      application.parseArguments(argc, argv);
      application.init();
      QObject::connect(&app, &QCoreApplication::aboutToQuit, &application, &Sorella::onQuit, Qt::QueuedConnection);
      QApplication::setWindowIcon(QIcon(QStringLiteral(":/res/velmora-app-icon.ico")));

      sorella::registerMetaTypes();
      sorella::registerQmlTypes();
      auto engine = std::make_unique<QQmlApplicationEngine>();
      sorella::publishToQml(*engine, application, &app);

      if (KW::isDebugLogEnabled()) KW::LogD() << "Loading QML engine...";
      engine->load(QUrl(sorella::mainQmlUrl()));
      if (engine->rootObjects().isEmpty()) {
        if (KW::isFatalLogEnabled()) KW::LogF() << "QML engine loading failure!";
        exitCode = sorella::kExitNoQmlRoot;
      } else {
        if (KW::isDebugLogEnabled()) KW::LogD() << "QML engine loaded successfully";
        application.localizationModel()->setEngine(engine.get());
        QObject* root = engine->rootObjects().front();
        if (earlySplash) {
          // The scene's splash takes over once it has drawn (or when it goes).
          auto* sceneSplash = root->findChild<QQuickWindow*>(QStringLiteral("splashWindow"));
          QQuickView* early = earlySplash.get();
          // Released from the event loop: its engine is of no further use.
          const auto takeOver = [early, &earlySplash] {
            early->hide();
            QTimer::singleShot(0, [&earlySplash] { earlySplash.reset(); });
          };
          if (sceneSplash && sceneSplash->isVisible()) {
            QObject::connect(sceneSplash, &QQuickWindow::frameSwapped, early, takeOver);
            QObject::connect(sceneSplash, &QWindow::visibleChanged, early, takeOver);
          } else {
            takeOver();
          }
        } else {
          // One line when the first of the shell's windows has shown its first picture.
          auto windows = root->findChildren<QQuickWindow*>();
          if (auto* window = qobject_cast<QQuickWindow*>(root)) windows.prepend(window);
          auto connections = std::make_shared<std::vector<QMetaObject::Connection>>();
          for (QQuickWindow* window : windows)
            connections->push_back(QObject::connect(window, &QQuickWindow::frameSwapped, [connections] {
              for (const auto& c : *connections) QObject::disconnect(c);
              if (KW::isDebugLogEnabled()) KW::LogD() << "First frame shown";
            }));
        }
        QObject::connect(engine.get(), &QQmlEngine::quit, &QCoreApplication::quit);
        // A stop signal (the session ending, `kill`, Ctrl+C) quits as the tray
        // menu's quit does. Input the display already holds for us (the click
        // right before) is handled first, so what it changed is stored too.
        sorella::QuitSignals quitSignals;
        QObject::connect(&quitSignals, &sorella::QuitSignals::quitRequested, root, [root](int) {
          QGuiApplication::sync();
          if (!QMetaObject::invokeMethod(root, "quitFromTray")) QCoreApplication::quit();
        });
        (void)quitSignals.install();
        if (KW::isDebugLogEnabled()) KW::LogD() << "Starting QApplication...";
        exitCode = QApplication::exec();
        sorella::closeScene(*engine);
      }
      engine.reset();
    }
  }
  kwplat::audio::setAudioSystem(nullptr);  // its threads end before logging does
  crashHandler.close();
  return exitCode;
}
