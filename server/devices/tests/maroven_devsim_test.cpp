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
#include "server/tests/service_client.h"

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
  char templ[] = "/tmp/kwdm-XXXXXX";
  const std::string root = ::mkdtemp(templ);
  for (const char* d : {"/ipc", "/reg", "/state"}) fs::create_directory(root + d);
  fs::permissions(root + "/ipc", fs::perms(0711));
  const std::string sim = root + "/sim";
  ::setenv("KW_IPC_DIR", (root + "/ipc").c_str(), 1);
  ::setenv("KW_SERVICE_UID", std::to_string(::geteuid()).c_str(), 1);

  kwplat::SpawnRequest s;
  s.program = KW_DEVSIM_PATH;
  s.args = {"--dir", sim, "serve"};
  s.stdoutFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  pid_t devsim = 0;
  ASSERT_EQ(kwplat::spawnProcess(s, &devsim), 0u);
  ::close(s.stdoutFd);
  for (int i = 0; i < 200 && !fs::exists(sim + "/devsim.sock"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));

  int in[2];
  ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
  const std::string console = root + "/console.txt";
  const int out = ::open(console.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  kwplat::SpawnRequest r;
  r.program = MAROVEN_PROGRAM;
  r.environment = std::vector<std::string>{
      "KW_IPC_DIR=" + root + "/ipc", "KW_REGISTRY_ROOT=" + root + "/reg", "KW_SERVICE_DIR=" + root + "/state",
      "KW_TEMP_DIR=" + root + "/state", "KW_SERVICE_UID=" + std::to_string(::geteuid()), "KW_DEVSIM_DIR=" + sim,
      "PATH=/usr/bin:/bin"};
  r.stdinFd = in[0];
  r.stdoutFd = out;
  r.stderrFd = out;
  pid_t pid = 0;
  ASSERT_EQ(kwplat::spawnProcess(r, &pid), 0u);
  ::close(in[0]);
  ::close(out);

  {
    svctest::ServiceClient c;
    bool up = false;
    for (int i = 0; i < 400 && !up; ++i) {
      up = fs::exists(root + "/ipc/IPC_A29E63DC-3E4E-4422-A302-41943DD9339F_1");
      if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(up) << "the service did not open its pipe";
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
  const ssize_t w = ::write(in[1], "q\n", 2);
  EXPECT_EQ(w, 2);
  ::close(in[1]);
  int code = -1;
  EXPECT_EQ(kwplat::waitProcess(pid, code), 0u);
  EXPECT_EQ(code, 0);
  ::kill(devsim, SIGTERM);
  (void)kwplat::waitProcess(devsim, code);
  std::ifstream log(console);
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_NE(text.str().find("Audio interfaces were recognized"), std::string::npos);
  EXPECT_NE(text.str().find("Device was attached via HID"), std::string::npos);
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
