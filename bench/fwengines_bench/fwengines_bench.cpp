// fwengines_bench: each chip engine flashes one image into its simulated chip
// in real time; printed beside the floor of the transfer, which is the time
// the engine's own pacing waits add up to (and, for the codec chip, one
// report per 1 ms USB polling interval). The microcontroller and the codec
// chip run on an in-process bus; the wireless chip through the host library
// and a devsim process.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/fixed_text.h"
#include "fwupdater/codecchip/tests/patch_fixture.h"
#include "fwupdater/pellith/engines/avnera_framework.h"
#include "fwupdater/pellith/engines/mcu_framework.h"
#include "fwupdater/pellith/engines/synaptics_framework.h"
#include "platform/devices/device_backend.h"
#include "platform/process.h"
#include "platform/text.h"
#include "tools/devsim/inprocess_backend.h"
#include "tools/devsim/sim_bus.h"

namespace {

using Clock = std::chrono::steady_clock;

// Real time that also adds up how long the engine chose to wait.
class PacedClock final : public IUpdaterClock {
 public:
  uint64_t nowMs() override { return real_.nowMs(); }
  void sleepMs(uint32_t ms) override {
    slept_ += ms;
    real_.sleepMs(ms);
  }
  uint64_t slept() const { return slept_.load(); }

 private:
  SystemUpdaterClock real_;
  std::atomic<uint64_t> slept_{0};
};

void print(const char* engine, const char* what, double seconds, double floorSeconds, int error) {
  std::printf("%-16s %-34s %8.2f s   floor %8.2f s   %5.2fx%s\n", engine, what, seconds, floorSeconds,
              floorSeconds > 0 ? seconds / floorSeconds : 0.0, error ? "   (FAILED)" : "");
}

std::string writeFile(const std::string& dir, const std::string& name, const std::string& bytes) {
  const std::string path = dir + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string randomBytes(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  for (auto& c : s) {
    seed = seed * 1103515245u + 12345u;
    c = char(seed >> 16);
  }
  return s;
}

void microcontroller(const std::string& dir, size_t size) {
  kwsim::SimBus bus;
  kwsim::InProcessBackend backend(bus);
  std::string key;
  (void)bus.plug(*kwsim::modelSpec("headset-1f4a"), "1-1", "hs", key);
  auto clock = std::make_shared<PacedClock>();
  McuFramework engine(clock, backend.backend());
  KW::DeviceInfo d{};
  d.vendorId = 0x0ECB;
  d.productId = 0x1F4A;
  const std::string file = writeFile(dir, "mcu.bin", randomBytes(size, 1));
  const auto start = Clock::now();
  const ChipUpdateResult r = engine.update(800, 2, d, kwplat::toUtf16(file), nullptr, false);
  const double s = std::chrono::duration<double>(Clock::now() - start).count();
  char what[64];
  std::snprintf(what, sizeof what, "%zu-byte image, %zu chunks", size, (size + 53) / 54);
  print("microcontroller", what, s, double(clock->slept()) / 1000.0, r.error);
}

void codecChip(const std::string& dir) {
  auto bus = std::make_shared<kwsim::SimBus>();
  kwsim::InProcessBackend backend(*bus);
  std::string key;
  (void)bus->plug(*kwsim::modelSpec("headset-1f45+codec-2085x"), "1-1", "belk", key);
  std::vector<uint8_t> eeprom;
  (void)bus->withCodecChip("belk", [&](kwsim::CodecChip& c) { eeprom = c.eeprom(); });
  const auto fx = cxtest::makePatch(eeprom, '7', 0x400, 8192);
  const std::string file = writeFile(dir, "patch.s37", fx.text);
  auto clock = std::make_shared<PacedClock>();
  SynapticsFramework engine(clock, backend.backend());
  KW::DeviceInfo d{};
  d.vendorId = 0x0ECB;
  d.productId = 0x1F45;
  std::string list;
  (void)bus->command("list", list);
  const size_t at = list.rfind("/dev/hidraw");
  const std::string path = list.substr(at, list.find_first_of(" \n", at) - at);
  KW::setFieldText(d.devicePath1, path);
  uint64_t reportsBefore = 0, reportsAfter = 0;
  (void)bus->withCodecChip("belk", [&](kwsim::CodecChip& c) { reportsBefore = c.reports(); });
  const auto start = Clock::now();
  const ChipUpdateResult r = engine.update(400, 0, d, kwplat::toUtf16(file), nullptr, false);
  const double s = std::chrono::duration<double>(Clock::now() - start).count();
  (void)bus->withCodecChip("belk", [&](kwsim::CodecChip& c) { reportsAfter = c.reports(); });
  const uint64_t reports = reportsAfter - reportsBefore;
  char what[64];
  std::snprintf(what, sizeof what, "8 KiB patch, %llu reports", static_cast<unsigned long long>(reports));
  print("codec chip", what, s, double(reports) / 1000.0 + double(clock->slept()) / 1000.0, r.error);
}

void wirelessChip(const std::string& dir, size_t size) {
  const std::string sim = dir + "/sim";
  ::setenv("KW_DEVSIM_DIR", sim.c_str(), 1);
  kwplat::SpawnRequest s;
  s.program = KW_DEVSIM_PATH;
  s.args = {"--dir", sim, "serve"};
  s.stdoutFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  pid_t devsim = 0;
  if (kwplat::spawnProcess(s, &devsim) != 0) return;
  ::close(s.stdoutFd);
  for (int i = 0; i < 200 && !std::filesystem::exists(sim + "/devsim.sock"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  auto run = [&](std::vector<std::string> args) {
    kwplat::SpawnRequest c;
    c.program = KW_DEVSIM_PATH;
    c.args = {"--dir", sim};
    c.args.insert(c.args.end(), args.begin(), args.end());
    c.stdoutFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_t pid = 0;
    int code = -1;
    if (kwplat::spawnProcess(c, &pid) == 0) (void)kwplat::waitProcess(pid, code);
    ::close(c.stdoutFd);
  };
  run({"plug", "headset-1f46", "1-1", "dongle"});
  std::string text;
  const std::string bytes = randomBytes(size, 3);
  char line[16];
  for (unsigned char b : bytes) {
    std::snprintf(line, sizeof line, "%X b\n", unsigned(b));
    text += line;
  }
  const std::string file = writeFile(dir, "wireless.txt", text);
  auto clock = std::make_shared<PacedClock>();
  AvneraFramework engine(clock, KW_VENDOR_DIR);
  KW::DeviceInfo d{};
  d.vendorId = 0x0ECB;
  d.productId = 0x1F46;
  const auto start = Clock::now();
  const ChipUpdateResult r = engine.update(600, 1, d, kwplat::toUtf16(file), nullptr, false);
  const double secs = std::chrono::duration<double>(Clock::now() - start).count();
  char what[64];
  std::snprintf(what, sizeof what, "%zu-byte image, %zu blocks", size, (size + 1023) / 1024);
  print("wireless chip", what, secs, double(clock->slept()) / 1000.0, r.error);
  ::kill(devsim, SIGTERM);
  int code = 0;
  (void)kwplat::waitProcess(devsim, code);
}

}  // namespace

int main() {
  char templ[] = "/tmp/fwengines-XXXXXX";
  if (!::mkdtemp(templ)) return 1;
  const std::string dir = templ;
  std::printf("engine           run                                    time            floor            ratio\n");
  microcontroller(dir, 8192);
  codecChip(dir);
  wirelessChip(dir, 8192);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
