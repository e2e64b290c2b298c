// fwengines_bench: each chip engine flashes one image into its simulated chip
// in real time; printed beside the floor of the transfer, which is the time
// the engine's own pacing waits add up to (and, for the codec chip, one
// report per 1 ms USB polling interval; for the Bluetooth chip, its fixed
// waits and both images at the simulated serial line's byte rate). The
// microcontroller and the codec chip run on an in-process bus; the wireless
// chip through the host library, the Bluetooth chip through the download
// library, each with a devsim process.
#include <fcntl.h>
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
#include "fwupdater/pellith/engines/bes_framework.h"
#include "fwupdater/pellith/engines/mcu_framework.h"
#include "fwupdater/pellith/engines/synaptics_framework.h"
#include "platform/devices/device_backend.h"
#include "platform/text.h"
#include "tools/devsim/inprocess_backend.h"
#include "tools/devsim/sim_bus.h"
#include "tools/devsim/testing/devsim_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// Real time that also adds up how long the engine chose to wait.
class PacedClock final : public IUpdaterClock {
 public:
  uint64_t nowMs() override { return real_.nowMs(); }
  void sleepMs(uint32_t ms) override {
    slept_ += ms;
    const auto start = Clock::now();
    real_.sleepMs(ms);
    asleepUs_ += uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
  }
  uint64_t slept() const { return slept_.load(); }
  // How much longer than asked the waits took, in seconds.
  double overrun() const { return double(asleepUs_.load()) / 1e6 - double(slept_.load()) / 1000.0; }

 private:
  SystemUpdaterClock real_;
  std::atomic<uint64_t> slept_{0};
  std::atomic<uint64_t> asleepUs_{0};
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

// A devsim process whose socket folder (and COM port registry) the engines'
// libraries find through the environment.
class Simulator {
 public:
  explicit Simulator(const std::string& dir) : sim_(KW_DEVSIM_PATH, dir) {
    ::setenv("KW_DEVSIM_DIR", sim_.folder().c_str(), 1);
    ::setenv("KW_REGISTRY_ROOT", dir.c_str(), 1);
    up_ = sim_.start();
  }
  bool up() const { return up_; }
  int cli(const std::vector<std::string>& args) const { return sim_.cli(args); }

 private:
  kwsim::testing::DevsimProcess sim_;
  bool up_ = false;
};

void wirelessChip(const std::string& dir, size_t size) {
  const std::string root = dir + "/wireless";
  std::filesystem::create_directories(root);
  Simulator sim(root);
  if (!sim.up() || sim.cli({"plug", "headset-1f46", "1-1", "dongle"}) != 0) return;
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
  // Where the time over the floor went: late wake-ups from the waits, and
  // the host library's calls (each one a feature report round trip).
  const double overrun = clock->overrun();
  std::printf("%-16s waits overran by %.2f s; host calls took %.2f s\n", "", overrun,
              secs - double(clock->slept()) / 1000.0 - overrun);
}

// What the Bluetooth engine waits by its own choice, apart from its polls of
// the library while the download runs: those only watch the transfer.
class BluetoothClock final : public IUpdaterClock {
 public:
  uint64_t nowMs() override { return real_.nowMs(); }
  void sleepMs(uint32_t ms) override {
    if (ms != kStatePollMs) fixed_ += ms;
    real_.sleepMs(ms);
  }
  uint64_t fixed() const { return fixed_.load(); }
  static constexpr uint32_t kStatePollMs = 300;

 private:
  SystemUpdaterClock real_;
  std::atomic<uint64_t> fixed_{0};
};

void bluetoothChip(const std::string& dir, size_t size) {
  const std::string root = dir + "/bluetooth";
  std::filesystem::create_directories(root);
  Simulator sim(root);
  if (!sim.up() || sim.cli({"plug", "loader-be57-0238@headset-1f48", "1-1", "evrin"}) != 0) return;
  const std::string file = writeFile(dir, "bluetooth.bin", randomBytes(size, 5));
  // devsim's serial line paces the loader at its baud rate.
  const double rate = kwsim::SimBus::kSerialBytesPerSecond;
  const uint64_t programmer = std::filesystem::file_size(std::string(KW_VENDOR_DIR) + "/factory/programmer2300.bin");
  auto clock = std::make_shared<BluetoothClock>();
  BesFramework engine(clock, kwplat::deviceBackend(), KW_VENDOR_DIR);
  KW::DeviceInfo d{};
  d.vendorId = 0xBE57;
  d.productId = 0x0238;
  const auto start = Clock::now();
  const ChipUpdateResult r = engine.update(1000, 0, d, kwplat::toUtf16(file), nullptr, false);
  const double secs = std::chrono::duration<double>(Clock::now() - start).count();
  char what[64];
  std::snprintf(what, sizeof what, "%zu-byte image, line %.0f kB/s", size, rate / 1e3);
  const double transfer = rate > 0 ? double(programmer + size) / rate : 0;
  print("bluetooth chip", what, secs, double(clock->fixed()) / 1000.0 + transfer, r.error);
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
  bluetoothChip(dir, 64 * 1024);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
