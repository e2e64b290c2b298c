// How long the HID device provider takes for one full scan of the USB tree with
// 1, 4 and 16 headsets present, and how long an input report takes from the
// simulated device to the host's input-report callback.
//
//   tamsel_bench [--scans N] [--reports N] [--devsim PATH | --no-devsim]
//
// Two simulators are measured: the device models in this process (the cost of
// the provider's own code) and a simulator process in a private folder, where
// every topology read and every report crosses a socket as it would cross the
// kernel on a real machine. A third run walks a fake sysfs tree of the same
// devices through the Linux backend, the path a real machine takes (scans only:
// a fake tree has no hidraw nodes to read reports from). The figures are
// printed; nothing is judged.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "modules/deviceprovider/device_provider.h"
#include "platform/devices/device_backend.h"
#include "platform/devices/sim_protocol.h"
#include "platform/hid/hid_access.h"
#include "platform/process.h"
#include "platform/usb/sysfs_tree.h"
#include "platform/usb/wire.h"
#include "tools/devsim/inprocess_backend.h"
#include "tools/devsim/sim_bus.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint8_t kReportId = 0x05;
constexpr auto kWait = std::chrono::seconds(10);

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

struct Stats {
  double p50 = 0, p99 = 0, min = 0, max = 0;
  size_t count = 0;
};

Stats statsOf(std::vector<double> v) {
  Stats s;
  s.count = v.size();
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))]; };
  s.p50 = at(0.50);
  s.p99 = at(0.99);
  s.min = v.front();
  s.max = v.back();
  return s;
}

// Where the devices come from: the commands of the simulator's language, and
// one input report sent as fast as the simulator allows.
class Simulator {
 public:
  virtual ~Simulator() = default;
  virtual std::shared_ptr<kwplat::DeviceBackend> backend() = 0;
  virtual bool command(const std::string& line) = 0;
  virtual bool push(const std::string& key, const std::vector<uint8_t>& report) = 0;
};

class InProcessSimulator final : public Simulator {
 public:
  std::shared_ptr<kwplat::DeviceBackend> backend() override { return sim_.backend(); }
  bool command(const std::string& line) override {
    std::string reply;
    return bus_.command(line, reply) == 0;
  }
  bool push(const std::string& key, const std::vector<uint8_t>& report) override {
    return bus_.pushInput(key, report) == 0;
  }

 private:
  kwsim::SimBus bus_;
  kwsim::InProcessBackend sim_{bus_};
};

// A simulator process of its own in a private folder, removed afterwards.
class ProcessSimulator final : public Simulator {
 public:
  explicit ProcessSimulator(const std::string& program) {
    char base[] = "/tmp/tamsel-bench-XXXXXX";
    if (!::mkdtemp(base)) return;
    base_ = base;
    folder_ = base_ + "/rt";
    kwplat::SpawnRequest r;
    r.program = program;
    r.args = {"--dir", folder_, "serve"};
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    r.stdoutFd = null;
    if (kwplat::spawnProcess(r, &pid_) != 0) pid_ = -1;
    if (null >= 0) ::close(null);
    for (int i = 0; pid_ > 0 && i < 500 && !fs::exists(folder_ + "/" + kwplat::sim::kSocketName); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    uint32_t rc = 0;
    if (pid_ > 0) admin_ = kwplat::sim::connectSimulator(folder_, rc);
    if (admin_ >= 0 && kwplat::makeSimulatedDeviceBackend(folder_, backend_) != 0) backend_.reset();
  }
  ~ProcessSimulator() override {
    if (admin_ >= 0) ::close(admin_);
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int code = 0;
      (void)kwplat::waitProcess(pid_, code);
    }
    std::error_code ec;
    if (!base_.empty()) fs::remove_all(base_, ec);
  }
  bool ready() const { return backend_ != nullptr; }
  std::shared_ptr<kwplat::DeviceBackend> backend() override { return backend_; }
  bool command(const std::string& line) override {
    kwplat::wire::Writer w;
    w.u8(static_cast<uint8_t>(kwplat::sim::Op::Admin));
    w.str(line);
    std::vector<uint8_t> reply;
    if (kwplat::sim::sendMessage(admin_, w.data()) != 0 || kwplat::sim::receiveMessage(admin_, reply) != 0)
      return false;
    kwplat::wire::Reader r(reply);
    return r.u32() == 0 && r.ok();
  }
  bool push(const std::string& key, const std::vector<uint8_t>& report) override {
    static const char* digits = "0123456789abcdef";
    std::string line = "push " + key + " ";
    for (uint8_t b : report) {
      line += digits[b >> 4];
      line += digits[b & 15];
    }
    return command(line);
  }

 private:
  std::string base_, folder_;
  pid_t pid_ = -1;
  int admin_ = -1;
  std::shared_ptr<kwplat::DeviceBackend> backend_;
};

// The devices written out as a sysfs tree in a private folder, read by the
// Linux backend as it reads /sys; the tree is written again after every command.
class SysfsSimulator final : public Simulator {
 public:
  SysfsSimulator() {
    char base[] = "/tmp/tamsel-bench-sysfs-XXXXXX";
    if (!::mkdtemp(base)) return;
    base_ = base;
    // The backend names serial ports in the registry: a private one.
    fs::create_directories(base_ + "/registry");
    ::setenv("KW_REGISTRY_ROOT", (base_ + "/registry").c_str(), 1);
    if (write()) backend_ = kwplat::makeLinuxDeviceBackend(base_ + "/sys", base_ + "/sys");
  }
  ~SysfsSimulator() override {
    std::error_code ec;
    if (!base_.empty()) fs::remove_all(base_, ec);
  }
  std::shared_ptr<kwplat::DeviceBackend> backend() override { return backend_; }
  bool command(const std::string& line) override {
    std::string reply;
    return bus_.command(line, reply) == 0 && write();
  }
  bool push(const std::string&, const std::vector<uint8_t>&) override { return false; }

 private:
  bool write() {
    std::error_code ec;
    fs::remove_all(base_ + "/sys", ec);
    return kwplat::usb::writeSysfsTree(base_ + "/sys", bus_.snapshot()) == 0;
  }
  std::string base_;
  kwsim::SimBus bus_;
  std::shared_ptr<kwplat::DeviceBackend> backend_;
};

// The host side: counts arrivals and stamps the input report it waits for.
struct Host : KW::IDeviceConnectionCallback, KW::IDeviceOpenCallback, KW::IDeviceDataCallback {
  std::mutex m;
  std::condition_variable cv;
  size_t connected = 0;
  size_t scans = 0;
  Clock::time_point scanEnd;
  int expected = -1;
  Clock::time_point arrival;
  bool arrived = false;

  void onDeviceConnected(const KW::DeviceInfo*, uint32_t) override {
    std::lock_guard l(m);
    ++connected;
    cv.notify_all();
  }
  void onDeviceUpdated(const KW::DeviceInfo*, uint32_t) override {}
  void onDeviceDisconnected(const KW::DeviceInfo*) override {}
  void onDeviceAttached(const KW::DeviceInfo*, uint32_t) override {}
  void onDeviceDetached(const KW::DeviceInfo*) override {}
  void onInputReport(const uint8_t* data, size_t length) override {
    const auto now = Clock::now();
    // The report id leads when the device numbers its reports; a zero byte
    // stands in for it when it does not.
    size_t at = length > 0 && data[0] == kReportId ? 1 : 2;
    if (at + 2 > length || data[at - 1] != kReportId) return;
    const int seq = data[at] | (data[at + 1] << 8);
    std::lock_guard l(m);
    if (seq != expected) return;  // a late one from a report given up on
    arrival = now;
    arrived = true;
    cv.notify_all();
  }
  void onReadError(uint32_t, uint32_t) override {}
  void scanned() {
    const auto now = Clock::now();
    std::lock_guard l(m);
    scanEnd = now;
    ++scans;
    cv.notify_all();
  }
};

struct Options {
  int scans = 30;
  int reports = 2000;
  int processReports = 500;
  std::string devsim = KW_DEFAULT_DEVSIM;
};

// `count` headsets, four behind each hub on the root hub's ports.
bool plugHeadsets(Simulator& sim, int count) {
  for (int hub = 1; hub <= (count + 3) / 4; ++hub)
    if (!sim.command("hub 1-" + std::to_string(hub) + " 4")) return false;
  for (int i = 0; i < count; ++i) {
    const std::string port = "1-" + std::to_string(i / 4 + 1) + "." + std::to_string(i % 4 + 1);
    if (!sim.command("plug headset-1f47 " + port + " hs" + std::to_string(i + 1))) return false;
  }
  return true;
}

// One engine over the simulator for as long as the object lives.
class Session {
 public:
  explicit Session(Simulator& sim) : sim_(sim) {
    kwplat::setDeviceBackend(sim.backend());
    ::hidResetLibrary();
    engine_ = std::make_unique<Tamsel::DeviceProvider>(sim.backend());
    engine_->monitorForTests().setScanHook([this] { host_.scanned(); });
  }
  ~Session() {
    engine_->stop();
    engine_.reset();
    ::hidResetLibrary();
    kwplat::setDeviceBackend(nullptr);
  }

  // Start to the last device reported: the first scan, with the threads' start.
  bool start(size_t devices, double& us) {
    const auto t0 = Clock::now();
    if (engine_->start(&host_, &host_, &host_) != 0) return false;
    std::unique_lock l(host_.m);
    if (!host_.cv.wait_for(l, kWait, [&] { return host_.connected >= devices; })) return false;
    us = micros(Clock::now() - t0);
    return true;
  }

  // A requested rescan of an unchanged tree, from the request to the end of the
  // walk and the record passes (the diff that follows finds nothing to report).
  bool rescan(double& us) {
    size_t before;
    {
      std::lock_guard l(host_.m);
      before = host_.scans;
    }
    const auto t0 = Clock::now();
    engine_->rescan();
    std::unique_lock l(host_.m);
    if (!host_.cv.wait_for(l, kWait, [&] { return host_.scans > before; })) return false;
    us = micros(host_.scanEnd - t0);
    return true;
  }

  bool attachFirst() {
    for (int i = 0; i < 2000; ++i) {
      for (const auto& d : engine_->deviceInfos())
        if (d.devicePath1[0]) return engine_->attachDevice(d.id, d.devicePath1) == 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // From handing the report to the simulator to the host's callback; false
  // when it never came (the kernel's queue may drop reports).
  bool reportLatency(const std::string& key, int seq, double& us) {
    {
      std::lock_guard l(host_.m);
      host_.expected = seq;
      host_.arrived = false;
    }
    const std::vector<uint8_t> report{kReportId, static_cast<uint8_t>(seq & 0xFF), static_cast<uint8_t>(seq >> 8)};
    const auto t0 = Clock::now();
    if (!sim_.push(key, report)) return false;
    std::unique_lock l(host_.m);
    if (!host_.cv.wait_for(l, std::chrono::seconds(2), [&] { return host_.arrived; })) return false;
    us = micros(host_.arrival - t0);
    return true;
  }

 private:
  Simulator& sim_;
  Host host_;
  std::unique_ptr<Tamsel::DeviceProvider> engine_;
};

void runScans(const char* title, const std::function<std::unique_ptr<Simulator>()>& make, const Options& o) {
  std::printf("\nFull scan, %s (%d rescans each)\n", title, o.scans);
  std::printf("  devices   first scan us   rescan p50 us   min us   max us\n");
  for (int devices : {1, 4, 16}) {
    auto sim = make();
    if (!sim || !plugHeadsets(*sim, devices)) {
      std::printf("  %7d   (the simulator could not be set up)\n", devices);
      continue;
    }
    Session s(*sim);
    double first = 0;
    if (!s.start(static_cast<size_t>(devices), first)) {
      std::printf("  %7d   (not every device was reported)\n", devices);
      continue;
    }
    std::vector<double> times;
    for (int i = 0; i < o.scans; ++i) {
      double us = 0;
      if (s.rescan(us)) times.push_back(us);
    }
    const Stats st = statsOf(times);
    std::printf("  %7d   %13.0f   %13.0f   %6.0f   %6.0f\n", devices, first, st.p50, st.min, st.max);
  }
}

void runLatency(const char* title, const std::function<std::unique_ptr<Simulator>()>& make, int reports) {
  auto sim = make();
  Session* sp = nullptr;
  std::unique_ptr<Session> s;
  if (sim && plugHeadsets(*sim, 1)) {
    s = std::make_unique<Session>(*sim);
    double ignored;
    if (s->start(1, ignored) && s->attachFirst()) sp = s.get();
  }
  if (!sp) {
    std::printf("\nInput-report latency, %s: (no headset could be attached)\n", title);
    return;
  }
  std::vector<double> times;
  int lost = 0;
  // The first reports warm the read path up; they are not counted.
  for (int i = 0; i < reports + 20; ++i) {
    double us = 0;
    if (!sp->reportLatency("hs1", i & 0xFFFF, us)) ++lost;
    else if (i >= 20) times.push_back(us);
  }
  const Stats st = statsOf(times);
  std::printf("\nInput-report latency, %s, simulator to onInputReport (%zu reports, %d lost)\n", title, st.count, lost);
  std::printf("  p50 %.1f us   p99 %.1f us   min %.1f us   max %.1f us\n", st.p50, st.p99, st.min, st.max);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  bool useProcess = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--no-devsim") useProcess = false;
    else if (i + 1 < argc && a == "--devsim") o.devsim = argv[++i];
    else if (i + 1 < argc && a == "--scans") o.scans = std::max(1, std::atoi(argv[++i]));
    else if (i + 1 < argc && a == "--reports") o.reports = o.processReports = std::max(1, std::atoi(argv[++i]));
    else {
      std::fprintf(stderr, "usage: tamsel_bench [--scans N] [--reports N] [--devsim PATH | --no-devsim]\n");
      return 2;
    }
  }
  // The provider's own log lines go to standard error; keep them in order with the figures.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("HID device provider: scan time and input-report latency\n");
  const auto inProcess = []() -> std::unique_ptr<Simulator> { return std::make_unique<InProcessSimulator>(); };
  const auto process = [&]() -> std::unique_ptr<Simulator> {
    auto p = std::make_unique<ProcessSimulator>(o.devsim);
    if (!p->ready()) return nullptr;
    return p;
  };
  runScans("device models in this process", inProcess, o);
  runScans("fake sysfs tree through the Linux backend",
           []() -> std::unique_ptr<Simulator> {
             auto s = std::make_unique<SysfsSimulator>();
             if (!s->backend()) return nullptr;
             return s;
           },
           o);
  runLatency("device models in this process", inProcess, o.reports);
  if (useProcess) {
    runScans("simulator process", process, o);
    runLatency("simulator process", process, o.processReports);
  }
  return 0;
}
