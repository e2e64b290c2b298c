// The lighting preview of the desktop program against the real service with a
// simulated Velmora Evrin (paced like the real headset), printing:
//   edit to the zone's first report on the headset, median and worst of 40
//   (aim: under 50 ms), and to its last report
//   reports the headset gets per keyframe drag on a five-keyframe zone (one
//   L, five M and the two lighting-on commands: the other zones stay quiet)
//   and the program's own time per drag step
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/models/lighting_model.h"
#include "app/service/service.h"
#include "app/program/sorella.h"
#include "platform/devices/sim_protocol.h"
#include "platform/usb/wire.h"
#include "server/testing/maroven_process.h"
#include "tools/devsim/testing/devsim_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// The headset's lighting reports so far (K, L and M), asked of the simulator
// over its own socket: a poll costs far less than a millisecond.
struct HeadsetLog {
  std::string folder;
  std::vector<std::string> lighting() const {
    uint32_t rc = 0;
    const int fd = kwplat::sim::connectSimulator(folder, rc);
    if (fd < 0) return {};
    kwplat::wire::Writer w;
    w.u8(static_cast<uint8_t>(kwplat::sim::Op::Admin));
    w.str("writes hs1");
    std::vector<uint8_t> reply;
    rc = kwplat::sim::sendMessage(fd, w.data());
    if (!rc) rc = kwplat::sim::receiveMessage(fd, reply);
    ::close(fd);
    if (rc) return {};
    kwplat::wire::Reader r(reply);
    (void)r.u32();
    const std::string text = r.str();
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(at, end - at);
      if (line.rfind("4b", 0) == 0 || line.rfind("4c", 0) == 0 || line.rfind("4d", 0) == 0) out.push_back(line);
      at = end + 1;
    }
    return out;
  }
};

bool waitUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  return true;
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  kwsvc::testing::MarovenProcess service("lighting-bench");
  kwsim::testing::DevsimProcess devsim(KW_DEVSIM_PATH, service.root());
  if (service.root().empty() || !devsim.start()) return std::fprintf(stderr, "no simulator\n"), 1;
  if (devsim.cli({"plug", "headset-1f48", "1-1", "hs1"}) != 0) return std::fprintf(stderr, "no headset\n"), 1;
  if (const std::string e = service.start(MAROVEN_PROGRAM, {"KW_DEVSIM_DIR=" + devsim.folder()}); !e.empty())
    return std::fprintf(stderr, "no service: %s\n", e.c_str()), 1;
  QApplication app(argc, argv);
  KW::DataDispatcherOptions options;
  options.reconnectPeriod = std::chrono::milliseconds(250);
  auto dispatcher = std::make_unique<KW::DataDispatcher>(std::make_unique<KW::MsgIpcClient>(), options);
  sorella::setServiceForTesting(dispatcher.get());
  int rc = 0;
  {
    Sorella sorella;
    sorella.init();
    LightingPresetModel* lighting = sorella.userProfilesModel()->lightingPresetModel();
    if (!waitUntil([&] { return lighting->valid() && lighting->readOnly(); }, 60000))
      return std::fprintf(stderr, "no lighting presets\n"), 1;
    lighting->cloneItem(QStringLiteral("BENCH"));
    if (!waitUntil([&] { return lighting->name() == QStringLiteral("BENCH"); }, 20000))
      return std::fprintf(stderr, "no copy\n"), 1;
    const HeadsetLog log{devsim.folder()};
    auto quiet = [&] {
      std::vector<std::string> last = log.lighting();
      QElapsedTimer still;
      still.start();
      waitUntil([&] {
        auto now = log.lighting();
        if (now != last) still.restart(), last = std::move(now);
        return still.elapsed() > 500;
      }, 30000);
      return last.size();
    };
    LightingFramesModel* ring = lighting->current()->ringFramesModel();

    // Edit to headset: one colour change of the ring per round.
    std::vector<double> first, last;
    for (int i = 0; i < 40; ++i) {
      const size_t before = quiet();
      const auto t0 = Clock::now();
      ring->updateColor(0, QColor(i * 6, 255 - i * 6, 100));
      double firstMs = -1;
      size_t expected = 0;
      waitUntil([&] {
        const auto now = log.lighting();
        if (now.size() > before && firstMs < 0)
          firstMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        expected = 1 + static_cast<size_t>(ring->count()) + (lighting->isLightingActivated() ? 2 : 0);
        return now.size() >= before + expected;
      }, 10000);
      first.push_back(firstMs);
      last.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::printf("edit to first report on the headset: median %.1f ms, worst %.1f ms (aim: under 50 ms)\n",
                percentile(first, 0.5), percentile(first, 1.0));
    std::printf("edit to the zone's last report:      median %.1f ms, worst %.1f ms\n", percentile(last, 0.5),
                percentile(last, 1.0));

    // A ring of five keyframes of two units each; a border dragged one tenth
    // to the right and back, over and over (with ten keyframes every one
    // holds a single unit and no border can move).
    while (ring->count() > 1) ring->remove(ring->count() - 1);
    ring->setData(ring->index(0), 10.0f, LightingFramesModel::LengthRole);
    for (int i = 0; i < 4; ++i) ring->splitLengthByDisplayData(i, 40, 200);
    quiet();
    std::vector<double> stepMs;
    std::vector<double> reports;
    for (int i = 0; i < 20; ++i) {
      const size_t before = quiet();
      const int row = 1 + (i / 2) % 3;
      const auto t0 = Clock::now();
      const bool moved = ring->updateLengthsByDisplayData(row, row + 1, i % 2 ? -20 : 20, 200);
      stepMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      reports.push_back(static_cast<double>(quiet() - before));
      if (!moved) std::printf("  drag %d was refused\n", i);
    }
    std::printf("keyframes in the ring: %d\n", ring->count());
    std::printf("reports per drag on the headset: median %.0f, most %.0f (one zone: 1 L + %d M + 2 K = %d)\n",
                percentile(reports, 0.5), percentile(reports, 1.0), ring->count(), ring->count() + 3);
    std::printf("program time per drag step: median %.2f ms, worst %.2f ms\n", percentile(stepMs, 0.5),
                percentile(stepMs, 1.0));
    rc = first.empty() || percentile(first, 1.0) < 0 ? 1 : 0;
  }
  dispatcher.reset();
  sorella::setServiceForTesting(nullptr);
  (void)service.quit();
  devsim.stop();
  return rc;
}
