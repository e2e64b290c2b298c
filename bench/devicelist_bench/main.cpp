// How much a device-list request (data type 38) costs the running service while
// a recovery-capable headset is plugged in, and what one read of that headset's
// firmware version costs, measured in the same run on the same simulator.
//
//   devicelist_bench [--requests N]
//
// The service runs from a console on a simulator process of its own; the
// requests go through its pipe as a client's would. Before the check was
// cached, every request opened the headset and read its firmware version; the
// anchor line shows what that read costs. The figures are printed; nothing is
// judged.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/devices/device_backend.h"
#include "platform/hid/hid_access.h"
#include "platform/process.h"
#include "server/testing/maroven_process.h"
#include "server/tests/service_client.h"
#include "tools/devsim/testing/devsim_process.h"

using Clock = std::chrono::steady_clock;

namespace {

constexpr uint8_t kDeviceList = 38;

double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void printStats(const char* what, std::vector<double> v) {
  if (v.empty()) {
    std::printf("%-44s no samples\n", what);
    return;
  }
  std::sort(v.begin(), v.end());
  double sum = 0;
  for (double x : v) sum += x;
  std::printf("%-44s n=%zu mean=%.3f ms p50=%.3f ms max=%.3f ms total=%.1f ms\n", what, v.size(),
              sum / static_cast<double>(v.size()), v[v.size() / 2], v.back(), sum);
}

}  // namespace

int main(int argc, char** argv) {
  int requests = 100;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--requests") == 0) requests = std::max(1, std::atoi(argv[++i]));

  kwsim::testing::DevsimProcess sim(KW_DEVSIM);
  if (!sim.start()) {
    std::fprintf(stderr, "devicelist_bench: the simulator did not start\n");
    return 1;
  }
  kwsvc::testing::MarovenProcess service("devicelist-bench", sim.root());
  if (sim.cli({"plug", "headset-1f4a", "1-1", "dongle"}) != 0) return 1;
  const std::string up = service.start(KW_MAROVEN, {"KW_DEVSIM_DIR=" + sim.folder()});

  int status = 0;
  {
    svctest::ServiceClient client;
    if (!up.empty() || !client.connect()) {
      std::fprintf(stderr, "devicelist_bench: the service did not come up: %s\n%s", up.c_str(),
                   service.consoleTail().c_str());
      status = 1;
    } else {
      // The arrival's own check comes after its settling second.
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      std::vector<double> times;
      svctest::Msg m;
      for (int i = 0; i < requests; ++i) {
        const auto t0 = Clock::now();
        client.send(kDeviceList, 1);
        if (!client.next(kDeviceList, m)) {
          std::fprintf(stderr, "devicelist_bench: request %d unanswered\n", i);
          status = 1;
          break;
        }
        times.push_back(millis(Clock::now() - t0));
      }
      std::printf("device-list requests with a recovery-capable headset plugged in:\n");
      printStats("  one request (service, pipe round trip)", times);

      // The anchor: one firmware-version read of the same headset, as the
      // service did it for every request before.
      std::shared_ptr<kwplat::DeviceBackend> backend;
      std::vector<double> reads;
      if (kwplat::makeSimulatedDeviceBackend(sim.folder(), backend) == 0) {
        kwplat::setDeviceBackend(backend);
        (void)hidLoadLibrary();
        for (int i = 0; i < 20; ++i) {
          const auto t0 = Clock::now();
          HidDeviceHandle* h = hidOpenPath("/dev/hidraw0");
          if (!h) break;
          uint8_t buffer[13] = {0x51};
          (void)hidGetFeatureReport(h, buffer, sizeof buffer);
          hidClose(h);
          reads.push_back(millis(Clock::now() - t0));
        }
      }
      printStats("  anchor: one firmware read (open, read, close)", reads);
    }
  }
  (void)service.quit();
  return status;
}
