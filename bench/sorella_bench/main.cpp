// Sorella's start-up and idle figures against the real service on the device
// simulator (a headset plugged in), on the display of the environment (run it
// under xvfb-run when there is none), and the latency from a service event to
// the QML binding that shows it:
//   time from start to the first frame of the main window (aim: under 1 s)
//   time a second start takes to leave (aim: under 2 s)
//   resident memory after start
//   CPU over 10 s with the window shown, and idle in the tray (aim: 0 %)
//   idle CPU of the full window, the full window minimized, the compact
//   window and the tray alone, with the threads that used it (aim: 0 % where
//   nothing moves)
//   calm CPU and frames of the full window with the header headset held still
//   by the head tracker (aim: under 2 %), the CPU of each of its flicker
//   frames, of the compact window and of the tray alone (aim: 0 %), with
//   what woke each (threads' context switches, timer events by receiver),
//   then frames per second and CPU per frame of the full window while the
//   headset swings; run alone (--calm), it starts its own service
//   event to binding, median and worst of 1000 (aim: under 5 ms)
//   frame time of the full window while the header scene and the spectrum bars
//   animate, a tone playing on the headset (aim: 60 fps), and its CPU per
//   frame; then the same with the headset held still by the head tracker, and
//   without the header scene
//   the header scene's passes one by one, each in a window of its own: CPU
//   per frame of the 3D scene alone, copied into a texture, with the edge pass
//   (the calm header) and with the glitch's pass kept (also on its own with
//   --header-parts, no service needed)
// and, with --startup [ROUNDS], the time to the splash's first frame beside a
// minimal Qt Quick window's, taken in turns in one run, and their ratio
// (aim: 1.3 or less).
// The render loop of every figure is named: QSG_RENDER_LOOP chooses it.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickWindow>
#include <QQuaternion>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <sstream>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/service/meta_types.h"
#include "app/windows/qml_types.h"
#include "app/program/sorella.h"
#include "app/program/startup.h"
#include "app/tests/timer_wakes.h"
#include "platform/audio/sim_audio.h"
#include "platform/process.h"
#include "platform/text.h"
#include "server/testing/maroven_process.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

pid_t spawn(const std::string& program, std::vector<std::string> args, const std::vector<std::string>& env,
            int stdinFd = -1) {
  kwplat::SpawnRequest r;
  r.program = program;
  r.args = std::move(args);
  r.environment = env;
  r.stdinFd = stdinFd;
  r.stdoutFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  r.stderrFd = r.stdoutFd;
  pid_t pid = 0;
  const uint32_t rc = kwplat::spawnProcess(r, &pid);
  ::close(r.stdoutFd);
  return rc == 0 ? pid : -1;
}

std::string readUtf16File(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::u16string u;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) u.push_back(char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
  return kwplat::toUtf8(u);
}

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// utime + stime of a /proc stat file.
uint64_t cpuTicksOf(const std::string& statPath) {
  std::ifstream in(statPath);
  std::string s((std::istreambuf_iterator<char>(in)), {});
  const size_t close = s.rfind(')');
  if (close == std::string::npos) return 0;  // the thread has ended
  std::istringstream rest(s.substr(close + 2));
  std::string field;
  uint64_t utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return utime + stime;
}

uint64_t cpuTicks(pid_t pid) { return cpuTicksOf("/proc/" + std::to_string(pid) + "/stat"); }

// A count of each thread of `pid` (read by `count` from the thread's /proc
// folder), by thread id, with the thread's name.
using ThreadSample = std::map<std::string, std::pair<std::string, uint64_t>>;
ThreadSample perThread(pid_t pid, const std::function<uint64_t(const fs::path&)>& count) {
  ThreadSample out;
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    std::getline(comm, name);
    out[entry.path().filename().string()] = {name, count(entry.path())};
  }
  return out;
}

// CPU ticks of each thread of `pid`, to show where idle time goes.
ThreadSample threadTicks(pid_t pid) {
  return perThread(pid, [](const fs::path& task) { return cpuTicksOf((task / "stat").string()); });
}

// Times each thread of `pid` was switched in (voluntary and involuntary
// context switches): how often each woke.
ThreadSample threadSwitches(pid_t pid) {
  return perThread(pid, [](const fs::path& task) {
    std::ifstream status(task / "status");
    std::string line;
    uint64_t switches = 0;
    while (std::getline(status, line))
      if (line.find("ctxt_switches:") != std::string::npos) switches += std::stoull(line.substr(line.find(':') + 1));
    return switches;
  });
}

// What each thread's count grew by between two samples, by thread name,
// largest first.
std::vector<std::pair<uint64_t, std::string>> growth(const ThreadSample& before, const ThreadSample& after) {
  std::vector<std::pair<uint64_t, std::string>> grown;
  for (const auto& [tid, nameCount] : after) {
    const auto it = before.find(tid);
    const uint64_t from = it == before.end() ? 0 : it->second.second;
    if (nameCount.second > from) grown.emplace_back(nameCount.second - from, nameCount.first);
  }
  std::sort(grown.rbegin(), grown.rend());
  return grown;
}

// "name count, ..." of the first three of `sorted`.
template <typename Count>
std::string firstThree(const std::vector<std::pair<Count, std::string>>& sorted) {
  std::string text;
  for (size_t i = 0; i < sorted.size() && i < 3; ++i)
    text += (i ? ", " : "") + sorted[i].second + " " + std::to_string(sorted[i].first);
  return text;
}

// The total of what grew between two samples.
uint64_t totalGrowth(const ThreadSample& before, const ThreadSample& after) {
  uint64_t total = 0;
  for (const auto& [grown, name] : growth(before, after)) total += grown;
  return total;
}

// "name count, ..." of the threads whose count grew most between two samples.
std::string busiestThreads(const ThreadSample& before, const ThreadSample& after) {
  const std::string text = firstThree(growth(before, after));
  return text.empty() ? "none" : text;
}

long rssKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A service event as the read thread delivers it, to the text of a binding.
void bindingLatency(int argc, char** argv) {
  ::setenv("KW_IPC_DIR", "/nonexistent", 1);  // no service needed: the bridge is driven directly
  QApplication app(argc, argv);
  Sorella application;
  application.init();
  QQmlApplicationEngine engine;
  engine.rootContext()->setContextProperty(QStringLiteral("batteryProperty"), application.batteryProperty().get());
  QQmlComponent c(&engine);
  c.setData("import QtQuick 2.12\nText { text: batteryProperty.batLevel + ' %' }", QUrl());
  std::unique_ptr<QObject> text(c.create());
  std::vector<double> samples;
  Clock::time_point sent;
  int expected = 0;
  QObject::connect(text.get(), SIGNAL(textChanged(QString)), &app, SLOT(quit()));
  for (int i = 1; i <= 1000; ++i) {
    expected = 40 + i % 2;  // alternate between two levels, so every event changes the text
    std::thread reader([&] {
      sent = Clock::now();
      application.callbacks().onBatteryLevelReceived(expected);
    });
    reader.join();
    app.exec();
    samples.push_back(ms(Clock::now() - sent));
  }
  std::sort(samples.begin(), samples.end());
  std::printf("event to binding:       median %.3f ms, worst %.3f ms (aim under 5 ms)\n", samples[samples.size() / 2],
              samples.back());
  application.stopBackgroundWork();
}

// The application object started and published to QML as the program does it.
void publishAsTheProgramDoes(QQmlApplicationEngine& engine, Sorella& application, QApplication& app) {
  application.init();
  sorella::registerMetaTypes();
  sorella::registerQmlTypes();
  sorella::publishToQml(engine, application, &app);
}

// The render loop Qt Quick chose, from its own log line when the first window
// shows; call before the application object is made.
std::string& renderLoopName() {
  static std::string name = "not reported";
  return name;
}
void watchRenderLoop() {
  QLoggingCategory::setFilterRules(QStringLiteral("qt.scenegraph.general.debug=true"));
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message.contains(QLatin1String("render loop"))) renderLoopName() = message.trimmed().toStdString();
  });
}

void printRenderLoop(const char* what) {
  const char* asked = std::getenv("QSG_RENDER_LOOP");
  std::printf("%s, render loop: %s (QSG_RENDER_LOOP %s)\n", what, renderLoopName().c_str(), asked ? asked : "unset");
}

// Frames a window draws and the CPU the whole process spends (every thread,
// software GL's included) over `measureMs`, after `settleMs`.
struct FrameCost {
  size_t frames = 0;
  double cpuMs = 0;
};
FrameCost frameCost(QQuickWindow& window, int settleMs, int measureMs) {
  QEventLoop loop;
  QTimer::singleShot(settleMs, &loop, &QEventLoop::quit);
  loop.exec();
  std::atomic<size_t> frames{0};
  // frameSwapped comes on the render thread when there is one.
  const auto counting =
      QObject::connect(&window, &QQuickWindow::frameSwapped, [&frames] { frames.fetch_add(1); });
  const uint64_t before = cpuTicks(::getpid());
  QTimer::singleShot(measureMs, &loop, &QEventLoop::quit);
  loop.exec();
  const uint64_t used = cpuTicks(::getpid()) - before;
  QObject::disconnect(counting);
  return {frames.load(), double(used) * 1000.0 / double(::sysconf(_SC_CLK_TCK))};
}

// The header scene built up one pass at a time, each stage in a window of its
// own with only that in it: what each pass adds to a frame, after what a
// frame of the bare window costs. The headset swings as in the full window.
int headerParts(int argc, char** argv) {
  watchRenderLoop();
  QApplication app(argc, argv);
  Sorella application;
  QQmlApplicationEngine engine;
  publishAsTheProgramDoes(engine, application, app);
  application.deviceModelProperty()->setDevModel(DeviceModelProperty::ModelVelmoraEvrin);
  struct Stage {
    const char* name;
    const char* content;
  };
  static const char* const scene3d =
      "Scene3D { id: s; width: 500; height: 500; aspects: ['input', 'logic']; multisample: false; "
      "HeadsetEntity { motion: HeadsetMotion {} } }\n";
  static const Stage stages[] = {
      {"the window, a dot moving", nullptr},
      {"3D scene alone", ""},
      {"+ copied into a texture",
       "ShaderEffectSource { id: t; sourceItem: s; hideSource: true; visible: false; smooth: false }\n"
       "ShaderEffect { width: 500; height: 500; property variant source: t }\n"},
      {"+ edge pass (calm header)", nullptr},
      {"+ glitch pass (while glitching)", nullptr},
  };
  // Rounds of every stage in turn, each stage's median: the load of a shared
  // machine drifts over a minute and would otherwise fall on one stage.
  constexpr int kRounds = 3;
  constexpr int kMeasureMs = 5000;
  std::vector<std::vector<double>> perFrame(std::size(stages)), fps(std::size(stages));
  for (int round = 0; round < kRounds; ++round) {
    for (size_t i = 0; i < std::size(stages); ++i) {
      std::string qml =
          "import QtQuick 2.12\nimport QtQuick.Window 2.12\nimport QtQuick.Scene3D 2.0\n"
          "Window { width: 500; height: 500; visible: true; color: '#13131B'\n";
      if (i == 0)
        qml += "Rectangle { width: 2; height: 2; NumberAnimation on x { from: 0; to: 100; duration: 1000; "
               "loops: Animation.Infinite } }\n";
      else if (stages[i].content)
        qml += std::string(scene3d) + stages[i].content;
      else
        qml += std::string("HeaderScene { keepGlitchPass: ") + (i == 4 ? "true" : "false") + " }\n";
      qml += "}\n";
      QQmlComponent component(&engine);
      component.setData(QByteArray::fromStdString(qml), QUrl(QStringLiteral("qrc:/qml/header-parts.qml")));
      std::unique_ptr<QObject> made(component.create());
      auto* window = qobject_cast<QQuickWindow*>(made.get());
      if (!window) {
        std::printf("header parts, %s: not made: %s\n", stages[i].name, qPrintable(component.errorString()));
        return 1;
      }
      application.doActivateBackTasks(true);
      const FrameCost cost = frameCost(*window, 1500, kMeasureMs);
      if (cost.frames < 2) {
        std::printf("header parts, %s: no frames drawn in %d ms\n", stages[i].name, kMeasureMs);
        return 1;
      }
      perFrame[i].push_back(cost.cpuMs / double(cost.frames));
      fps[i].push_back(double(cost.frames) * 1000.0 / kMeasureMs);
    }
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  for (size_t i = 0; i < std::size(stages); ++i) {
    std::printf("header parts, %-32s %5.1f fps, %5.1f ms CPU per frame", (std::string(stages[i].name) + ":").c_str(),
                median(fps[i]), median(perFrame[i]));
    if (i > 0) std::printf(" (the pass: %+.1f ms)", median(perFrame[i]) - median(perFrame[i - 1]));
    std::printf("\n");
  }
  printRenderLoop("header parts");
  application.stopBackgroundWork();
  return 0;
}

// The main window of an in-process Sorella, the same objects the program
// makes, against the service of the parent; a tone plays on every render
// endpoint of the simulated headset so the spectrum bars move, and the header
// scene turns as it does on its own. Prints frame intervals and CPU.
int frames(int argc, char** argv) {
  namespace au = kwplat::audio;
  auto system = std::dynamic_pointer_cast<au::SimAudioSystem>(au::makeDeviceSimAudioSystem());
  if (!system) {
    std::printf("frame time:             no simulated audio system\n");
    return 1;
  }
  au::setAudioSystem(system);
  watchRenderLoop();
  int exitCode = 0;
  {
    QApplication app(argc, argv);
    Sorella application;
    QQmlApplicationEngine engine;
    publishAsTheProgramDoes(engine, application, app);
    engine.load(QUrl(sorella::mainQmlUrl()));
    if (engine.rootObjects().isEmpty()) return 1;
    QObject* root = engine.rootObjects().front();
    auto windows = root->findChildren<QQuickWindow*>();
    if (auto* window = qobject_cast<QQuickWindow*>(root)) windows.prepend(window);
    std::map<QQuickWindow*, std::vector<Clock::time_point>> swaps;
    bool measuring = false;
    for (QQuickWindow* window : windows)
      QObject::connect(window, &QQuickWindow::frameSwapped, [&, window] {
        if (measuring) swaps[window].push_back(Clock::now());
      });

    std::atomic<bool> playing{true};
    std::thread player([&] {
      // 10 ms blocks of a tone that glides, so the bars keep changing.
      double phase = 0, freq = 200;
      auto next = Clock::now();
      while (playing) {
        std::vector<float> block(2 * 480);
        for (size_t i = 0; i < 480; ++i) {
          phase += 2 * M_PI * freq / 48000.0;
          block[2 * i] = block[2 * i + 1] = 0.3f * static_cast<float>(std::sin(phase));
        }
        freq = freq > 8000 ? 200 : freq * 1.01;
        for (const auto& id : system->endpointIds()) (void)system->play(id, block, 2);
        next += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(next);
      }
    });

    // Ten seconds of frames: their rate and intervals, and the CPU the whole
    // process spent per frame (rendering, the scene's animation, the tone and
    // its spectrum), which a loaded machine does not inflate as it does the
    // intervals. 60 fps on one core needs under 16.7 ms per frame.
    auto measure = [&](const char* what, std::function<void()> then) {
      swaps.clear();
      measuring = true;
      const uint64_t before = cpuTicks(::getpid());
      QTimer::singleShot(10000, [&, what, before, then] {
        measuring = false;
        const uint64_t used = cpuTicks(::getpid()) - before;
        const long hz = ::sysconf(_SC_CLK_TCK);
        const std::vector<Clock::time_point>* most = nullptr;
        for (const auto& [window, times] : swaps)
          if (!most || times.size() > most->size()) most = &times;
        if (!most || most->size() < 2) {
          std::printf("%s: no frames drawn in 10 s\n", what);
          exitCode = 1;
        } else {
          std::vector<double> intervals;
          for (size_t i = 1; i < most->size(); ++i) intervals.push_back(ms((*most)[i] - (*most)[i - 1]));
          std::sort(intervals.begin(), intervals.end());
          const double cpuMs = double(used) * 1000.0 / double(hz);
          std::printf("%s, 10 s: %zu frames, %.1f fps, frame interval median %.2f ms, p99 %.2f ms, worst %.2f ms "
                      "(aim 60 fps)\n",
                      what, most->size(), double(most->size()) / 10.0, intervals[intervals.size() / 2],
                      intervals[intervals.size() * 99 / 100], intervals.back());
          std::printf("%s, CPU: %.1f %% of one core, %.1f ms per frame (60 fps on one core: under 16.7 ms)\n", what,
                      cpuMs / 100.0, cpuMs / double(most->size()));
        }
        then();
      });
    };
    // The service remembers the last window: an earlier run that ended in the
    // compact window would start there, so the full window is asked for.
    QTimer::singleShot(4000, [&] {
      if (QObject* full = root->findChild<QObject*>(QStringLiteral("fullWindow")))
        QMetaObject::invokeMethod(full, "showWindow");
    });
    // A head tracker on a still head: the same orientation every 20 ms stops
    // the idle swing and leaves the headset where it is.
    QTimer stillHead;
    stillHead.setInterval(20);
    QObject::connect(&stillHead, &QTimer::timeout, [&] {
      application.headTrackingDataProperty()->setHeadTrackingData(
          QQuaternion::fromAxisAndAngle(QVector3D(0, 1, 0), 120));
    });
    // Let the window connect, show the headset and start its animations;
    // then with the headset held still by the tracker, then without the
    // header scene, to show its share.
    QTimer::singleShot(8000, [&] {
      measure("animating", [&] {
        stillHead.start();
        QTimer::singleShot(2000, [&] {
          measure("head held still", [&] {
            stillHead.stop();
            QObject* header = root->findChild<QObject*>(QStringLiteral("headerScene"));
            if (header) header->setProperty("active", false);
            QTimer::singleShot(2000, [&] { measure("without the header scene", [] { QCoreApplication::quit(); }); });
          });
        });
      });
    });
    QApplication::exec();
    playing = false;
    player.join();
    application.stopBackgroundWork();
    printRenderLoop("frames");
  }
  au::setAudioSystem(nullptr);
  return exitCode;
}

// The idle cost of each way the program shows itself, in a process of our own
// with the objects the program makes, against the service of the parent: the
// full window, the full window minimized, the compact window and the tray
// alone, nothing playing and nothing touched. The full window is never still
// (the header's headset swings); minimized, as the compact window and the
// tray, it should cost nothing.
int idle(int argc, char** argv) {
  namespace au = kwplat::audio;
  auto system = std::dynamic_pointer_cast<au::SimAudioSystem>(au::makeDeviceSimAudioSystem());
  if (system) au::setAudioSystem(system);
  int exitCode = 0;
  {
    QApplication app(argc, argv);
    Sorella application;
    QQmlApplicationEngine engine;
    publishAsTheProgramDoes(engine, application, app);
    engine.load(QUrl(sorella::mainQmlUrl()));
    if (engine.rootObjects().isEmpty()) return 1;
    QObject* shell = engine.rootObjects().front();
    const long hz = ::sysconf(_SC_CLK_TCK);
    struct Phase {
      const char* name;
      const char* action;  // the shell function that leads into it, or none
    };
    static const Phase phases[] = {{"full window", nullptr},
                                   {"minimized", "minimizeWindow"},
                                   {"compact window", "switchWindow"},
                                   {"tray only", "closeWindow"}};
    size_t index = 0;
    std::function<void()> next = [&] {
      if (index == std::size(phases)) {
        QCoreApplication::quit();
        return;
      }
      const Phase& phase = phases[index++];
      if (phase.action) QMetaObject::invokeMethod(shell, phase.action);
      // Let the window settle (the first one connects and shows the headset).
      QTimer::singleShot(index == 1 ? 8000 : 3000, [&, phase] {
        const uint64_t before = cpuTicks(::getpid());
        const auto threadsBefore = threadTicks(::getpid());
        QTimer::singleShot(10000, [&, phase, before, threadsBefore] {
          const uint64_t used = cpuTicks(::getpid()) - before;
          std::printf("idle CPU, %-15s %.2f %% over 10 s (%llu ticks of 1/%ld s; busiest threads: %s)\n",
                      (std::string(phase.name) + ":").c_str(), 100.0 * double(used) / double(hz) / 10.0,
                      static_cast<unsigned long long>(used), hz,
                      busiestThreads(threadsBefore, threadTicks(::getpid())).c_str());
          next();
        });
      });
    };
    QTimer::singleShot(0, next);
    QApplication::exec();
    application.stopBackgroundWork();
  }
  au::setAudioSystem(nullptr);
  return exitCode;
}

// Timer events the GUI thread handles, by receiver: what wakes a program that
// shows nothing moving.
class WakeUps : public sorellatest::TimerWakes {
 public:
  void reset() { timers.clear(); }
  // "total (receiver count, ...)" of the three that woke most.
  std::string summary() const {
    std::vector<std::pair<size_t, std::string>> sorted;
    size_t total = 0;
    for (auto it = timers.cbegin(); it != timers.cend(); ++it) {
      sorted.emplace_back(size_t(it.value()), it.key().toStdString());
      total += size_t(it.value());
    }
    std::sort(sorted.rbegin(), sorted.rend());
    return std::to_string(total) + (sorted.empty() ? "" : " (" + firstThree(sorted) + ")");
  }
};

// What the windows cost when nothing in them moves, and what the header costs
// while it moves, in a process of our own against the service of the parent:
// the full window with the header headset held still by a head tracker that
// reports the same orientation every 20 ms (aim: under 2 % of a core), then
// with the flicker's steps taken every 100 ms (the CPU of each calm frame), the
// compact window and the tray alone (aim: 0 %), each with the frames it drew
// and what woke the program; then the full window while the headset swings,
// with its frames per second and the CPU each frame costs.
int calm(int argc, char** argv) {
  namespace au = kwplat::audio;
  auto system = std::dynamic_pointer_cast<au::SimAudioSystem>(au::makeDeviceSimAudioSystem());
  if (system) au::setAudioSystem(system);
  watchRenderLoop();
  {
    QApplication app(argc, argv);
    Sorella application;
    QQmlApplicationEngine engine;
    publishAsTheProgramDoes(engine, application, app);
    engine.load(QUrl(sorella::mainQmlUrl()));
    if (engine.rootObjects().isEmpty()) return 1;
    QObject* shell = engine.rootObjects().front();
    auto* full = shell->findChild<QQuickWindow*>(QStringLiteral("fullWindow"));
    auto* compact = shell->findChild<QQuickWindow*>(QStringLiteral("compactWindow"));
    if (!full || !compact) return 1;
    std::atomic<size_t> frames{0};
    for (QQuickWindow* window : {full, compact})
      QObject::connect(window, &QQuickWindow::frameSwapped, [&frames] { frames.fetch_add(1); });
    QTimer stillHead;
    stillHead.setInterval(20);
    QObject::connect(&stillHead, &QTimer::timeout, [&] {
      application.headTrackingDataProperty()->setHeadTrackingData(
          QQuaternion::fromAxisAndAngle(QVector3D(0, 1, 0), 120));
    });
    WakeUps wakeUps;
    const long hz = ::sysconf(_SC_CLK_TCK);
    struct Phase {
      const char* name;
      std::function<void()> enter;
      bool animating;
    };
    // The flicker's steps, one every 100 ms as the header's own timer takes
    // them, without waiting 8 to 15 s for it: what each calm frame costs.
    QTimer flicker;
    flicker.setInterval(100);
    int flickerVal = 5;
    QObject::connect(&flicker, &QTimer::timeout, [&] {
      QObject* loader = full->findChild<QObject*>(QStringLiteral("headerScene"));
      QObject* header = loader ? loader->property("item").value<QObject*>() : nullptr;
      flickerVal = flickerVal >= 20 ? 5 : flickerVal + 1;
      if (header) header->setProperty("flickerVal", flickerVal);
    });
    const std::vector<Phase> phases = {
        {"full, head still", [&] { QMetaObject::invokeMethod(full, "showWindow"); stillHead.start(); }, false},
        {"full, flickering", [&] { flicker.start(); }, true},
        {"compact window",
         [&] {
           flicker.stop();
           stillHead.stop();
           QMetaObject::invokeMethod(shell, "switchWindow");
         },
         false},
        {"tray only", [&] { QMetaObject::invokeMethod(shell, "closeWindow"); }, false},
        {"full, swinging", [&] { QMetaObject::invokeMethod(full, "showWindow"); }, true},
    };
    size_t index = 0;
    std::function<void()> next = [&] {
      if (index == phases.size()) {
        QCoreApplication::quit();
        return;
      }
      const Phase& phase = phases[index++];
      phase.enter();
      // Let the window settle (the first one connects and shows the headset).
      QTimer::singleShot(index == 1 ? 8000 : 3000, [&, &phase = phase] {
        // The thread samples before the process's and after it, so that
        // reading them falls outside what is measured.
        const auto threadsBefore = threadTicks(::getpid());
        const auto switchesBefore = threadSwitches(::getpid());
        const uint64_t before = cpuTicks(::getpid());
        const size_t framesBefore = frames.load();
        wakeUps.reset();
        QTimer::singleShot(10000, [&, before, framesBefore, threadsBefore, switchesBefore] {
          const double cpuMs = double(cpuTicks(::getpid()) - before) * 1000.0 / double(hz);
          const size_t drawn = frames.load() - framesBefore;
          const auto switchesAfter = threadSwitches(::getpid());
          // The measuring timer's own event is among them.
          const std::string woken = wakeUps.summary();
          std::printf("calm CPU, %-18s %5.2f %% of one core over 10 s, %5.1f frames per second",
                      (std::string(phase.name) + ":").c_str(), cpuMs / 100.0, double(drawn) / 10.0);
          if (phase.animating && drawn > 0) std::printf(", %.1f ms CPU per frame", cpuMs / double(drawn));
          std::printf("\n          busiest threads (ticks): %s\n",
                      busiestThreads(threadsBefore, threadTicks(::getpid())).c_str());
          std::printf("          wake-ups: %.1f per second, most by %s; timer events on the GUI thread: %s\n",
                      double(totalGrowth(switchesBefore, switchesAfter)) / 10.0,
                      busiestThreads(switchesBefore, switchesAfter).c_str(), woken.c_str());
          next();
        });
      });
    };
    QTimer::singleShot(0, next);
    QApplication::exec();
    stillHead.stop();
    application.stopBackgroundWork();
    printRenderLoop("calm");
  }
  au::setAudioSystem(nullptr);
  return 0;
}

}  // namespace

// --minimal-window FILE: the anchor of the start-up figure, a Qt Quick window
// of the splash's size with one rectangle; writes FILE at its first frame and
// ends.
int minimalWindow(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string file = argv[2];
  QGuiApplication app(argc, argv);
  QQmlApplicationEngine engine;
  engine.loadData("import QtQuick 2.12\nimport QtQuick.Window 2.12\n"
                  "Window { width: 700; height: 350; visible: true; color: \"#13131B\"\n"
                  "  Rectangle { anchors.fill: parent; anchors.margins: 40; color: \"#F2285B\" } }");
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
  if (!window) return 1;
  QObject::connect(window, &QQuickWindow::frameSwapped, [&] {
    std::ofstream(file) << "framed\n";
    QCoreApplication::exit(0);
  });
  return QGuiApplication::exec();
}

// --startup [ROUNDS]: the time from start to the first frame of Sorella (its
// splash, a foreground start) and of a minimal Qt Quick window, taken in
// turns in the same run so that both see the same load; the medians and their
// ratio (aim: within 1.3 times the minimal window). No service: the first
// frame comes before the program hears from one.
int startupFigures(int argc, char** argv) {
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
  char templ[] = "/tmp/sorella-startup-XXXXXX";
  const std::string root = ::mkdtemp(templ);
  for (const char* d : {"/ipc", "/state", "/run", "/user"}) fs::create_directory(root + d);
  fs::permissions(root + "/ipc", fs::perms(0711));
  fs::permissions(root + "/run", fs::perms(0700));
  std::vector<std::string> env = {"KW_IPC_DIR=" + root + "/ipc", "KW_SERVICE_DIR=" + root + "/state",
                                  "KW_TEMP_DIR=" + root + "/state", "PATH=/usr/bin:/bin",
                                  "XDG_RUNTIME_DIR=" + root + "/run", "HOME=" + root + "/user"};
  for (const char* pass : {"DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM", "QT_QUICK_BACKEND", "QSG_RENDER_LOOP",
                           "LIBGL_ALWAYS_SOFTWARE", "LP_NUM_THREADS", "ASAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* v = std::getenv(pass)) env.push_back(std::string(pass) + "=" + v);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string marker = root + "/minimal.txt";
  const std::string log = root + "/state/_KAVVelmorine_/Logs/Sorella.log";
  std::vector<double> minimal, sorella;
  const auto timeFirstFrame = [&](const std::string& program, const std::vector<std::string>& args,
                                  const std::function<bool()>& framed) {
    const auto start = Clock::now();
    const pid_t pid = spawn(program, args, env);
    const bool ok = pid > 0 && waitFor(framed, std::chrono::seconds(60));
    const double took = ms(Clock::now() - start);
    int code = -1;
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      (void)kwplat::waitProcess(pid, code);
    }
    return ok ? took : -1.0;
  };
  for (int i = 0; i < rounds; ++i) {
    fs::remove(marker);
    minimal.push_back(timeFirstFrame(self, {"--minimal-window", marker}, [&] { return fs::exists(marker); }));
    fs::remove(log);
    sorella.push_back(timeFirstFrame(SORELLA_PROGRAM, {"-FOREGROUND"}, [&] {
      return readUtf16File(log).find("First frame shown") != std::string::npos;
    }));
  }
  fs::remove_all(root);
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const auto row = [&](const char* what, const std::vector<double>& v) {
    std::printf("%-28s median %.1f ms, min %.1f, max %.1f (%d rounds)\n", what, median(v),
                *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()), rounds);
  };
  std::printf("== first frame from start, in turns in one run\n");
  row("minimal Qt Quick window:", minimal);
  row("Sorella (splash):", sorella);
  if (std::count(sorella.begin(), sorella.end(), -1.0) > 0 || std::count(minimal.begin(), minimal.end(), -1.0) > 0)
    std::printf("some starts showed no frame within 60 s (no display?)\n");
  std::printf("ratio Sorella / minimal:     %.2f (aim 1.3 or less)\n", median(sorella) / median(minimal));
  return 0;
}

// The program as a person starts it, against the service: its first frame,
// memory, a second start, and its CPU shown and in the tray.
void programFigures(const std::vector<std::string>& env, const std::string& root) {
  const std::string log = root + "/state/_KAVVelmorine_/Logs/Sorella.log";
  const auto start = Clock::now();
  const pid_t sorella = spawn(SORELLA_PROGRAM, {}, env);
  const bool framed = waitFor([&] { return readUtf16File(log).find("First frame shown") != std::string::npos; },
                              std::chrono::seconds(60));
  const auto firstFrame = Clock::now() - start;
  std::printf("== Sorella on %s, service on the device simulator (Velmora Evrin plugged)\n",
              std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "no display");
  if (framed)
    std::printf("first frame:            %.1f ms (aim under 1000 ms)\n", ms(firstFrame));
  else
    std::printf("first frame:            none within 60 s (no display?)\n");

  std::this_thread::sleep_for(std::chrono::seconds(1));
  std::printf("resident memory:        %.1f MiB\n", rssKiB(sorella) / 1024.0);

  const auto secondStart = Clock::now();
  const pid_t second = spawn(SORELLA_PROGRAM, {"-TRAY"}, env);
  int code = -1;
  (void)kwplat::waitProcess(second, code);
  std::printf("second start leaves:    %.1f ms, exit code %d (aim under 2000 ms)\n", ms(Clock::now() - secondStart),
              code);

  std::this_thread::sleep_for(std::chrono::seconds(2));
  const long hz = ::sysconf(_SC_CLK_TCK);
  const uint64_t before = cpuTicks(sorella);
  std::this_thread::sleep_for(std::chrono::seconds(10));
  const uint64_t used = cpuTicks(sorella) - before;
  // Shown, the window is never still: the header's headset turns in its idle
  // swing. In the tray nothing moves.
  std::printf("CPU over 10 s, shown:   %.2f %% (%llu ticks of 1/%ld s; the headset swings)\n",
              100.0 * double(used) / double(hz) / 10.0, static_cast<unsigned long long>(used), hz);

  ::kill(sorella, SIGKILL);
  (void)kwplat::waitProcess(sorella, code);
  {
    const pid_t tray = spawn(SORELLA_PROGRAM, {"-TRAY"}, env);
    std::this_thread::sleep_for(std::chrono::seconds(8));
    const uint64_t at = cpuTicks(tray);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const uint64_t trayUsed = cpuTicks(tray) - at;
    std::printf("idle CPU in the tray:   %.2f %% over 10 s (%llu ticks; aim 0 %%)\n",
                100.0 * double(trayUsed) / double(hz) / 10.0, static_cast<unsigned long long>(trayUsed));
    ::kill(tray, SIGKILL);
    (void)kwplat::waitProcess(tray, code);
  }

}

int main(int argc, char** argv) {
  // Each figure written as it is made: a child's output is a file, and a
  // sanitizer's report at exit ends the process without flushing it.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc > 1 && std::string(argv[1]) == "--minimal-window") return minimalWindow(argc, argv);
  if (argc > 1 && std::string(argv[1]) == "--startup") return startupFigures(argc, argv);
  // The runs against a service are children of the full run, which starts the
  // service and hands them its folders; asked for alone, one of them starts
  // the service first and runs only itself.
  const bool serviceHere = std::getenv("KW_DEVSIM_DIR") != nullptr;
  const std::string mode = argc > 1 ? argv[1] : "";
  if (serviceHere && mode == "--frames") return frames(argc, argv);
  if (serviceHere && mode == "--idle") return idle(argc, argv);
  if (mode == "--header-parts") return headerParts(argc, argv);
  if (serviceHere && mode == "--calm") return calm(argc, argv);
  const bool oneRun = mode == "--frames" || mode == "--idle" || mode == "--calm";
  // Every program here runs in the service's folders and environment, on the
  // display and in a session folder of its own.
  auto service = std::make_unique<kwsvc::testing::MarovenProcess>("sorella-bench");
  const std::string root = service->root();
  if (root.empty()) return 1;
  for (const char* d : {"/run", "/user"}) fs::create_directory(root + d);
  fs::permissions(root + "/run", fs::perms(0700));
  const std::string sim = root + "/sim";
  std::vector<std::string> session = {"KW_DEVSIM_DIR=" + sim, "XDG_RUNTIME_DIR=" + root + "/run",
                                      "HOME=" + root + "/user"};
  for (const char* pass : {"DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM", "QT_QUICK_BACKEND", "QSG_RENDER_LOOP",
                           "LIBGL_ALWAYS_SOFTWARE", "LP_NUM_THREADS"})
    if (const char* v = std::getenv(pass)) session.push_back(std::string(pass) + "=" + v);
  const std::vector<std::string> env = service->environment(session);

  const pid_t devsim = spawn(KW_DEVSIM_PATH, {"--dir", sim, "serve", "--plug", "headset-1f48"}, env);
  waitFor([&] { return fs::exists(sim + "/devsim.sock"); }, std::chrono::seconds(10));
  if (const std::string e = service->start(MAROVEN_PROGRAM, session); !e.empty()) {
    std::fprintf(stderr, "sorella_bench: %s\n%s", e.c_str(), service->consoleTail().c_str());
    int code = -1;
    ::kill(devsim, SIGTERM);
    (void)kwplat::waitProcess(devsim, code);
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));  // the headset recognized

  int code = -1;
  if (!oneRun) programFigures(env, root);

  // The idle figures of each window, then the frame time, each in a process of
  // our own that prints what it measured.
  std::vector<std::string> childModes = {"--idle", "--calm", "--frames", "--header-parts"};
  if (oneRun) childModes = {mode};
  for (const std::string& childMode : childModes) {
    const std::string out = root + "/child.txt";
    kwplat::SpawnRequest r;
    r.program = fs::read_symlink("/proc/self/exe").string();
    r.args = {childMode};
    r.environment = env;
    r.stdoutFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    r.stderrFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_t child = 0;
    if (kwplat::spawnProcess(r, &child) == 0) (void)kwplat::waitProcess(child, code);
    ::close(r.stdoutFd);
    ::close(r.stderrFd);
    std::ifstream in(out);
    std::printf("%s", std::string((std::istreambuf_iterator<char>(in)), {}).c_str());
  }
  (void)service->quit();
  ::kill(devsim, SIGTERM);
  (void)kwplat::waitProcess(devsim, code);
  service.reset();

  if (!oneRun) bindingLatency(argc, argv);
  return 0;
}
