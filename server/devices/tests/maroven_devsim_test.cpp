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
}

}  // namespace
