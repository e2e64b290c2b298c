// The desktop program's objects (the application object over its service
// client, against the fake service in this process) while the service pushes
// head-tracking samples (113) at 1 kHz, printing:
//   samples pushed and shown, and the time from the service's push to the
//   head-tracking property's signal on the GUI thread (p50, p99, worst)
//   the depth of the GUI thread's queue of samples: delivered by the client's
//   read thread but not yet handled on the GUI thread (mean, p99, most)
//   the time from asking for the equalizer preset list on the GUI thread to
//   its answer there, first with no stream and then under it (p50, p99, worst)
//   aim: the queue stays a sample or two deep and the answer is not held up
//   behind the samples by more than a few milliseconds
//
//   model_push_bench [seconds]    (default 5)
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/service/callbacks_bridge.h"
#include "app/models/equalizer_model.h"
#include "app/models/profiles_model.h"
#include "app/service/service.h"
#include "app/program/sorella.h"
#include "app/properties/spatial_properties.h"
#include "platform/thread.h"
#include "protocol/data_dispatcher.h"
#include "protocol/testing/fake_service.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

double mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return v.empty() ? 0 : sum / double(v.size());
}

bool waitUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// A head-tracking report turning about the vertical axis by `step` thousandths.
std::string sample(uint32_t step) {
  std::string r(21, '\0');
  r[0] = 0x05;
  const double half = std::fmod(step * 0.001, 2 * M_PI) / 2;
  auto put = [&](size_t at, double v) {
    const auto q = static_cast<int16_t>(std::lround(v * 16384));
    r[at] = static_cast<char>(q & 0xFF);
    r[at + 1] = static_cast<char>((q >> 8) & 0xFF);
  };
  put(13, std::sin(half));  // y
  put(17, std::cos(half));  // w
  return r;
}

// Asks for the preset list every 50 ms on the GUI thread for `seconds`, the
// thread waiting in its event loop in between as the program's does; the
// times to each answer on the GUI thread.
std::vector<double> presetAnswers(Sorella& app, double seconds) {
  std::vector<double> out;
  QEventLoop loop;
  Clock::time_point asked{};
  bool waiting = false;
  QObject::connect(&app.callbacks(), &VelmoraCallbacksImpl::signalEqualizerPresetsReceived, &loop,
                   [&](const std::u16string&, const KW::EqualizerPresets&) {
                     if (!waiting) return;
                     out.push_back(us(Clock::now() - asked));
                     waiting = false;
                   });
  QTimer ask;
  QObject::connect(&ask, &QTimer::timeout, &loop, [&] {
    if (waiting) return;
    waiting = true;
    asked = Clock::now();
    sorella::service().requestEqualizerPresets();
  });
  ask.start(50);
  QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
  loop.exec();
  return out;
}

void quietDebug(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type != QtDebugMsg && type != QtInfoMsg) std::fprintf(stderr, "%s\n", qPrintable(text));
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  char templ[] = "/tmp/model-push-bench-XXXXXX";
  const std::string root = ::mkdtemp(templ);
  fs::create_directory(root + "/ipc");
  fs::create_directory(root + "/tmp");
  ::setenv("KW_IPC_DIR", (root + "/ipc").c_str(), 1);
  ::setenv("KW_TEMP_DIR", (root + "/tmp").c_str(), 1);
  ::setenv("KW_SERVICE_DIR", (root + "/tmp").c_str(), 1);

  KW::testing::FakeService fake;
  if (fake.start() != 0) return std::fprintf(stderr, "the fake service did not start\n"), 1;
  int rc = 0;
  {
    qInstallMessageHandler(quietDebug);
    QApplication qapp(argc, argv);
    KW::DataDispatcherOptions options;
    options.reconnectPeriod = std::chrono::milliseconds(250);
    auto dispatcher = std::make_unique<KW::DataDispatcher>(std::make_unique<KW::MsgIpcClient>(), options);
    sorella::setServiceForTesting(dispatcher.get());
    {
      Sorella app;
      app.init();
      EqualizerPresetsModel* presets = app.userProfilesModel()->equalizerPresetsModel();
      if (!waitUntil([&] { return presets->valid() && presets->count() > 0; }, 30000)) {
        std::fprintf(stderr, "no equalizer presets\n");
        rc = 1;
      } else {
        QObject context;
        waitUntil([] { return false; }, 1000);  // the start-up's own requests answered
        const std::vector<double> quiet = presetAnswers(app, 2.0);

        // The stream: pushed from a thread of its own at 1 kHz; the k-th
        // sample the GUI thread sees is the k-th pushed (one connection keeps
        // the order and drops nothing).
        const size_t capacity = static_cast<size_t>(seconds * 1000) + 1000;
        std::vector<Clock::time_point> pushedAt(capacity), shownAt(capacity);
        std::atomic<size_t> pushed{0}, delivered{0}, shown{0};
        std::vector<double> depth;
        depth.reserve(capacity);
        QObject::connect(
            &app.callbacks(), &VelmoraCallbacksImpl::signalHeadTrackingDataReceived, &app.callbacks(),
            [&](QQuaternion) { delivered.fetch_add(1); }, Qt::DirectConnection);
        QObject::connect(app.headTrackingDataProperty().get(), &HeadTrackingDataProperty::headTrackingDataChanged,
                         &context, [&] {
                           const size_t k = shown.fetch_add(1);
                           if (k < capacity) shownAt[k] = Clock::now();
                         });
        std::atomic<bool> streaming{true};
        std::thread pusher = kwplat::startThread([&] {
          auto next = Clock::now();
          for (uint32_t i = 0; streaming && i < capacity; ++i) {
            pushedAt[i] = Clock::now();
            pushed.store(i + 1);
            fake.pushToAll(113, 2, sample(i));
            depth.push_back(double(delivered.load() - std::min(delivered.load(), shown.load())));
            next += std::chrono::milliseconds(1);
            std::this_thread::sleep_until(next);
          }
        });
        waitUntil([] { return false; }, 300);  // the stream under way
        const std::vector<double> loaded = presetAnswers(app, seconds);
        streaming = false;
        pusher.join();
        waitUntil([&] { return shown.load() >= pushed.load(); }, 5000);

        std::vector<double> latency;
        for (size_t k = 0; k < std::min(shown.load(), pushed.load()); ++k) latency.push_back(us(shownAt[k] - pushedAt[k]));
        std::printf("1 kHz head-tracking stream, %zu pushed, %zu shown on the GUI thread\n", pushed.load(),
                    shown.load());
        std::printf("  push to property signal:   p50 %8.1f us  p99 %8.1f us  worst %8.1f us\n",
                    percentile(latency, 0.5), percentile(latency, 0.99), percentile(latency, 1.0));
        std::printf("  samples queued for the GUI thread: mean %.2f  p99 %.0f  most %.0f\n", mean(depth),
                    percentile(depth, 0.99), percentile(depth, 1.0));
        std::printf("preset list (22) asked on the GUI thread, to its answer there:\n");
        std::printf("  no stream:                 p50 %8.1f us  p99 %8.1f us  worst %8.1f us  (%zu answers)\n",
                    percentile(quiet, 0.5), percentile(quiet, 0.99), percentile(quiet, 1.0), quiet.size());
        std::printf("  under the 1 kHz stream:    p50 %8.1f us  p99 %8.1f us  worst %8.1f us  (%zu answers)\n",
                    percentile(loaded, 0.5), percentile(loaded, 0.99), percentile(loaded, 1.0), loaded.size());
      }
      app.stopBackgroundWork();
    }
    dispatcher.reset();
    sorella::setServiceForTesting(nullptr);
  }
  fake.stop();
  fs::remove_all(root);
  return rc;
}
