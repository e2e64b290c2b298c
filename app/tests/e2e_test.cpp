// The application object against the real service on the device simulator:
// its properties show the simulated headset and follow what the simulator does.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iomanip>
#include <sstream>

#include "app/tests/app_fixture.h"
#include "platform/process.h"
#include "protocol/report_codecs.h"
#include "protocol/simulated_headset.h"

namespace fs = std::filesystem;

namespace {

using sorellatest::waitUntil;

int run(const std::vector<std::string>& argv) {
  kwplat::SpawnRequest r;
  r.program = argv[0];
  r.args.assign(argv.begin() + 1, argv.end());
  r.stdoutFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  pid_t pid = 0;
  const uint32_t rc = kwplat::spawnProcess(r, &pid);
  ::close(r.stdoutFd);
  if (rc != 0) return -1;
  int code = -1;
  return kwplat::waitProcess(pid, code) == 0 ? code : -1;
}

std::string hex(const std::vector<uint8_t>& bytes) {
  std::ostringstream out;
  for (uint8_t b : bytes) out << std::hex << std::setw(2) << std::setfill('0') << int(b);
  return out.str();
}

class RealService : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/sorella-e2e-XXXXXX";
    root_ = ::mkdtemp(templ);
    for (const char* d : {"/ipc", "/reg", "/state"}) fs::create_directory(root_ + d);
    fs::permissions(root_ + "/ipc", fs::perms(0711));
    sim_ = root_ + "/sim";
    savedIpc_ = std::getenv("KW_IPC_DIR");
    ::setenv("KW_IPC_DIR", (root_ + "/ipc").c_str(), 1);
    ::setenv("KW_SERVICE_UID", std::to_string(::geteuid()).c_str(), 1);

    kwplat::SpawnRequest s;
    s.program = KW_DEVSIM_PATH;
    s.args = {"--dir", sim_, "serve"};
    s.stdoutFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_EQ(kwplat::spawnProcess(s, &devsim_), 0u);
    ::close(s.stdoutFd);
    for (int i = 0; i < 400 && !fs::exists(sim_ + "/devsim.sock"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_EQ(run({KW_DEVSIM_PATH, "--dir", sim_, "plug", "headset-1f47", "1-1", "hs1"}), 0);

    int in[2];
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    const int out = ::open((root_ + "/maroven.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    kwplat::SpawnRequest r;
    r.program = MAROVEN_PROGRAM;
    r.environment = std::vector<std::string>{
        "KW_IPC_DIR=" + root_ + "/ipc", "KW_REGISTRY_ROOT=" + root_ + "/reg", "KW_SERVICE_DIR=" + root_ + "/state",
        "KW_TEMP_DIR=" + root_ + "/state", "KW_SERVICE_UID=" + std::to_string(::geteuid()),
        "KW_DEVSIM_DIR=" + sim_, "PATH=/usr/bin:/bin"};
    r.stdinFd = in[0];
    r.stdoutFd = out;
    r.stderrFd = out;
    ASSERT_EQ(kwplat::spawnProcess(r, &maroven_), 0u);
    ::close(in[0]);
    ::close(out);
    console_ = in[1];

    KW::DataDispatcherOptions options;
    options.reconnectPeriod = std::chrono::milliseconds(250);
    dispatcher_ = std::make_unique<KW::DataDispatcher>(std::make_unique<KW::MsgIpcClient>(), options);
    sorella::setServiceForTesting(dispatcher_.get());
    app_ = std::make_unique<Sorella>();
  }

  void TearDown() override {
    app_.reset();
    dispatcher_.reset();
    sorella::setServiceForTesting(nullptr);
    if (console_ >= 0) {
      (void)!::write(console_, "q\n", 2);
      ::close(console_);
    }
    int code = 0;
    if (maroven_ > 0) (void)kwplat::waitProcess(maroven_, code);
    if (devsim_ > 0) {
      ::kill(devsim_, SIGTERM);
      (void)kwplat::waitProcess(devsim_, code);
    }
    if (savedIpc_) ::setenv("KW_IPC_DIR", savedIpc_, 1);
    fs::remove_all(root_);
  }

  std::string root_, sim_;
  const char* savedIpc_ = nullptr;
  pid_t devsim_ = -1, maroven_ = -1;
  int console_ = -1;
  std::unique_ptr<KW::DataDispatcher> dispatcher_;
  std::unique_ptr<Sorella> app_;
};

TEST_F(RealService, PropertiesShowTheSimulatedHeadsetAndFollowIt) {
  app_->init();
  auto model = app_->deviceModelProperty();
  auto battery = app_->batteryProperty();
  auto anc = app_->ancStateProperty();
  ASSERT_TRUE(waitUntil([&] { return model->devModel() == DeviceModelProperty::ModelVelmoraDask; }, 60000))
      << "the service never reported the headset";
  EXPECT_EQ(model->productId(), 0x1F47);
  // The headset's own answers: its battery, and its link (the Dask is wireless).
  const KW::SimulatedHeadset reference(0x1F47);
  const auto report = reference.inputReport(0x08);
  int defaultLevel = -1;
  ASSERT_EQ(KW::parseBatteryLevelReport(defaultLevel, reinterpret_cast<const char*>(report.data()), report.size()), 0u);
  EXPECT_TRUE(waitUntil([&] { return battery->level() == defaultLevel; }, 20000)) << battery->level();
  EXPECT_TRUE(waitUntil([&] { return !model->wirelessDisconnected(); }, 20000));

  // The simulator changes the headset: the properties follow.
  KW::SimulatedHeadsetState changed;
  changed.batteryLevel = 37;
  changed.anc = KW::AncState::NoiseCancelling;
  const KW::SimulatedHeadset now(0x1F47, changed);
  int level = -1;
  const auto batteryReport = now.inputReport(0x08);
  ASSERT_EQ(KW::parseBatteryLevelReport(level, reinterpret_cast<const char*>(batteryReport.data()),
                                        batteryReport.size()),
            0u);
  ASSERT_EQ(run({KW_DEVSIM_PATH, "--dir", sim_, "push", "hs1", hex(batteryReport)}), 0);
  EXPECT_TRUE(waitUntil([&] { return battery->level() == level; }, 20000)) << battery->level() << " != " << level;
  ASSERT_EQ(run({KW_DEVSIM_PATH, "--dir", sim_, "push", "hs1", hex(now.inputReport(0x02))}), 0);
  EXPECT_TRUE(waitUntil([&] { return anc->ancState() == AncStateProperty::AncAnc; }, 20000));

  ASSERT_EQ(run({KW_DEVSIM_PATH, "--dir", sim_, "unplug", "hs1"}), 0);
  EXPECT_TRUE(waitUntil([&] { return model->devModel() == DeviceModelProperty::ModelVelmoraDisconnected; }, 30000));
}

}  // namespace
