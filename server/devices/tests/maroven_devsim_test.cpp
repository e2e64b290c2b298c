// The service program from a console on a private device simulator: a pipe
// client subscribed to the connection state sees a plugged headset announced
// once its audio endpoints are recognized, and its unplugging.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "common/device_info.h"
#include "common/msg_ipc.h"
#include "platform/process.h"
#include "protocol/headset_commands.h"
#include "protocol/vocabulary.h"
#include "server/testing/maroven_process.h"
#include "server/tests/service_client.h"
#include "tools/devsim/testing/devsim_process.h"

namespace fs = std::filesystem;

namespace {

using svctest::Msg;

// The next connection push with this state, dropping others before it.
bool nextConnection(svctest::ServiceClient& client, char connected, Msg& out) {
  return client.next([&](const Msg& m) { return m.type == 5 && !m.data.empty() && m.data[0] == connected; }, out,
                     std::chrono::seconds(20));
}

int run(const std::vector<std::string>& argv) {
  kwplat::SpawnRequest r;
  r.program = argv[0];
  r.args.assign(argv.begin() + 1, argv.end());
  r.stdoutFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  pid_t pid = 0;
  if (kwplat::spawnProcess(r, &pid) != 0) return -1;
  ::close(r.stdoutFd);
  int code = -1;
  return kwplat::waitProcess(pid, code) == 0 ? code : -1;
}

TEST(MarovenOnDevsim, HeadsetPluggedAndUnpluggedReachesSubscriber) {
  kwsvc::testing::MarovenProcess service("kwdm");
  ASSERT_FALSE(service.root().empty());
  kwsim::testing::DevsimProcess devsim(KW_DEVSIM_PATH, service.root());
  ASSERT_TRUE(devsim.start()) << "the simulator did not come up";
  const std::string sim = devsim.folder();
  ASSERT_EQ(service.start(MAROVEN_PROGRAM, {"KW_DEVSIM_DIR=" + sim}), "");

  {
    svctest::ServiceClient c;
    ASSERT_TRUE(c.connect());
    c.send(5, 100);
    Msg m;
    ASSERT_TRUE(nextConnection(c, 0, m)) << "no answer to the subscription";
    ASSERT_EQ(run({KW_DEVSIM_PATH, "--dir", sim, "plug", "headset-1f47", "1-1", "hs1"}), 0);
    ASSERT_TRUE(nextConnection(c, 1, m)) << "no connected push";
    ASSERT_EQ(m.data.size(), 2841u);
    KW::DeviceInfo rec;
    std::memcpy(static_cast<void*>(&rec), m.data.data() + 1, sizeof rec);
    EXPECT_EQ(rec.productId, 0x1F47);
    EXPECT_NE(rec.audioPath1[0], 0);
    EXPECT_NE(rec.audioPath3[0], 0);

    // A headset command through the service is answered by the headset.
    const KW::HeadsetCommand battery = KW::HeadsetCommands::requestBatteryLevel();
    c.send(KW::toByte(battery.dataType), KW::toByte(battery.wireOperation()),
           std::string(reinterpret_cast<const char*>(battery.report.data()), battery.length));
    ASSERT_TRUE(c.next(KW::toByte(KW::DataType::BatteryLevel), m)) << "no answer to the battery request";
    ASSERT_FALSE(m.data.empty());
    EXPECT_EQ(uint8_t(m.data[0]), battery.commandByte());

    // An input report the headset sends on its own reaches the subscriber.
    c.send(KW::toByte(KW::DataType::NoiseCancellationState), 100);
    ASSERT_EQ(run({KW_DEVSIM_PATH, "--dir", sim, "emit", "hs1", "02"}), 0);
    ASSERT_TRUE(c.next(KW::toByte(KW::DataType::NoiseCancellationState), m)) << "no input report pushed";
    ASSERT_FALSE(m.data.empty());
    EXPECT_EQ(uint8_t(m.data[0]), 0x02);

    // With the head tracker plugged in, a subscriber of the orientation gets samples.
    ASSERT_EQ(run({KW_DEVSIM_PATH, "--dir", sim, "plug", "tracker", "1-2", "t1"}), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    c.send(KW::toByte(KW::DataType::HeadTrackingData), 100);
    ASSERT_TRUE(c.next(KW::toByte(KW::DataType::HeadTrackingData), m)) << "no head-tracking sample";
    EXPECT_EQ(m.data.size(), 21u);
    ASSERT_EQ(run({KW_DEVSIM_PATH, "--dir", sim, "unplug", "t1"}), 0);

    ASSERT_EQ(run({KW_DEVSIM_PATH, "--dir", sim, "unplug", "hs1"}), 0);
    ASSERT_TRUE(nextConnection(c, 0, m)) << "no disconnected push";
  }
  EXPECT_EQ(service.quit(), 0);
  devsim.stop();
  std::ifstream log(service.consolePath());
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_NE(text.str().find("Audio interfaces were recognized"), std::string::npos);
  EXPECT_NE(text.str().find("Device was attached via HID"), std::string::npos);
  // The noise-cancelling report's data type, as a number.
  EXPECT_NE(text.str().find("Input report. Data type: 105. Data size: "), std::string::npos) << text.str();
}

// Every thread of the process has stopped (SIGSTOP took effect).
bool allThreadsStopped(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code ec;
  bool any = false;
  for (const auto& t : fs::directory_iterator(tasks, ec)) {
    std::ifstream f(t.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const size_t end = stat.rfind(')');
    if (end == std::string::npos || end + 2 >= stat.size()) continue;  // the thread ended meanwhile
    if (stat[end + 2] != 'T' && stat[end + 2] != 't') return false;
    any = true;
  }
  return any && !ec;
}

// The service reads the simulator's device notifications late (held still
// while the headset leaves its wireless chip's loader and comes back as itself),
// so it meets the headset before its HID interface. The firmware check still
// reads the headset, and a list request shows it with the check in the log.
TEST(MarovenOnDevsim, RecoveryCheckOfAHeadsetMetBeforeItsHidInterface) {
  kwsvc::testing::MarovenProcess service("kwdm");
  ASSERT_FALSE(service.root().empty());
  kwsim::testing::DevsimProcess devsim(KW_DEVSIM_PATH, service.root());
  ASSERT_TRUE(devsim.start()) << "the simulator did not come up";
  ASSERT_EQ(service.start(MAROVEN_PROGRAM, {"KW_DEVSIM_DIR=" + devsim.folder()}), "");
  // A raw device's record in a connection push (35) or an update (36).
  auto rawRecord = [](const Msg& m, KW::DeviceInfo& rec) {
    const size_t at = m.type == 35 ? 1 : 0;
    if ((m.type != 35 && m.type != 36) || m.data.size() != at + sizeof rec) return false;
    std::memcpy(static_cast<void*>(&rec), m.data.data() + at, sizeof rec);
    return true;
  };
  {
    svctest::ServiceClient c;
    ASSERT_TRUE(c.connect());
    c.send(35, 100);
    c.send(36, 100);
    svctest::Inbox before;
    ASSERT_TRUE(c.drain(before));
    Msg m;
    KW::DeviceInfo rec;
    ASSERT_EQ(devsim.cli({"plug", "loader-170d-0101@headset-1f4a", "1-2", "dev"}), 0);
    ASSERT_TRUE(
        c.next([&](const Msg& x) { return rawRecord(x, rec) && x.type == 35 && rec.vendorId == 0x170D; }, m))
        << "the loader was not pushed";

    ASSERT_EQ(::kill(service.pid(), SIGSTOP), 0);
    bool stopped = false;
    for (int i = 0; i < 2000 && !(stopped = allThreadsStopped(service.pid())); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(stopped);
    const int unplugged = devsim.cli({"unplug", "dev"});
    const int plugged = devsim.cli({"plug", "headset-1f4a", "1-2", "dev"});
    ASSERT_EQ(::kill(service.pid(), SIGCONT), 0);
    ASSERT_EQ(unplugged, 0);
    ASSERT_EQ(plugged, 0);

    // The headset is pushed once its arrival's check is done; its HID path
    // comes with that push or with an update of its record.
    bool pushed = false, hidKnown = false;
    while (!pushed || !hidKnown) {
      ASSERT_TRUE(c.next([&](const Msg& x) { return rawRecord(x, rec) && rec.productId == 0x1F4A; }, m))
          << "pushed " << pushed << ", HID path known " << hidKnown << "\n"
          << service.consoleTail();
      pushed = pushed || (m.type == 35 && m.data[0] == 1);
      hidKnown = hidKnown || rec.devicePath1[0] != 0;
    }
    c.send(38, 1);
    ASSERT_TRUE(c.next(38, m)) << "no device list";
    ASSERT_EQ(m.data.size(), sizeof(KW::DeviceInfo)) << "one device listed";
    KW::DeviceInfo listed;
    std::memcpy(static_cast<void*>(&listed), m.data.data(), sizeof listed);
    EXPECT_EQ(listed.productId, 0x1F4A);
    EXPECT_NE(listed.devicePath1[0], 0);
  }
  // The check's log lines are written before the list is answered.
  const std::string console = service.consoleTail(1 << 20);
  EXPECT_NE(console.find("The firmware version was received."), std::string::npos) << console;
  EXPECT_NE(console.find("May need recovery: 0"), std::string::npos);
  EXPECT_EQ(service.quit(), 0);
  devsim.stop();
}

// A simulator folder that others may enter is refused, and the service says so
// in its log and ends instead of running on without devices.
TEST(MarovenOnDevsim, ASimulatorFolderOpenToOthersEndsTheStartWithAClearLine) {
  kwsvc::testing::MarovenProcess service("kwdm");
  ASSERT_FALSE(service.root().empty());
  kwsim::testing::DevsimProcess devsim(KW_DEVSIM_PATH, service.root());
  ASSERT_TRUE(devsim.start()) << "the simulator did not come up";
  ASSERT_EQ(::chmod(devsim.folder().c_str(), 0755), 0);
  EXPECT_EQ(service.start(MAROVEN_PROGRAM, {"KW_DEVSIM_DIR=" + devsim.folder()}),
            "the service ended before it opened its pipe");
  std::ifstream in(service.stateDir() + "/_KAVVelmorine_/Logs/VelmoraServer.log", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string log;  // the log's UTF-16LE, kept to its ASCII
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    log.push_back(bytes[i + 1] == 0 ? bytes[i] : '?');
  EXPECT_NE(log.find("Failed to use the device simulator: simulator unavailable " + devsim.folder() + ". Error: 5."),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("mode 0700"), std::string::npos) << log;
  devsim.stop();
}

}  // namespace
