// The service from a console on a simulator process that behaves like the
// headsets: hung feature transfers, the pace of commands, the built-in head
// tracker's stream, input sent unprompted, an idle simulator and a simulator
// restarted under the running service.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "common/device_info.h"
#include "platform/process.h"
#include "protocol/headset_commands.h"
#include "protocol/vocabulary.h"
#include "server/tests/service_client.h"
#include "server/testing/maroven_process.h"
#include "tools/devsim/testing/devsim_process.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using svctest::Msg;

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

class MarovenHeadsets : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(service_.root().empty());
    ASSERT_TRUE(sim_.start());
  }
  void TearDown() override {
    client_.reset();
    if (service_.running()) {
      EXPECT_EQ(service_.quit(), 0);
    }
  }

  void startService() {
    ASSERT_EQ(service_.start(MAROVEN_PROGRAM, {"KW_DEVSIM_DIR=" + sim_.folder()}), "");
    client_ = std::make_unique<svctest::ServiceClient>();
    ASSERT_TRUE(client_->connect());
    client_->send(5, 100);
    Msg m;
    ASSERT_TRUE(connection(0, m)) << "no answer to the subscription";
  }

  // The next connection push with this state, dropping others before it.
  bool connection(char connected, Msg& out) {
    return client_->next([&](const Msg& m) { return m.type == 5 && !m.data.empty() && m.data[0] == connected; }, out,
                         std::chrono::seconds(30));
  }
  void cli(const std::string& line, std::string* output = nullptr) {
    ASSERT_EQ(sim_.cli(words(line), output), 0) << line;
  }
  // Plugs a headset and waits until the service announces it.
  void plugHeadset(const std::string& model, const std::string& name) {
    cli("plug " + model + " 1-1 " + name);
    Msg m;
    ASSERT_TRUE(connection(1, m)) << "no connected push for " << model;
  }
  void sendCommand(const KW::HeadsetCommand& c) {
    client_->send(KW::toByte(c.dataType), KW::toByte(c.wireOperation()),
                  std::string(reinterpret_cast<const char*>(c.report.data()), c.length));
  }

  kwsvc::testing::MarovenProcess service_{"kwhs"};
  kwsim::testing::DevsimProcess sim_{KW_DEVSIM_PATH, service_.root()};
  std::unique_ptr<svctest::ServiceClient> client_;
};

// Quaternion product (w, x, y, z), left to right.
std::array<double, 4> mul(const std::array<double, 4>& a, const std::array<double, 4>& b) {
  return {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3], a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
          a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1], a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
}

int16_t le16(const std::string& d, size_t at) {
  return static_cast<int16_t>(static_cast<uint8_t>(d[at]) | static_cast<uint8_t>(d[at + 1]) << 8);
}

}  // namespace

// A feature read that the headset never answers, then the headset is unplugged:
// the requester gets a status instead of silence, and the service goes on.
TEST_F(MarovenHeadsets, UnplugDuringAHungFeatureReadGivesAStatus) {
  startService();
  plugHeadset("headset-1f47", "hs");
  cli("fault hs featureHang 0");
  const KW::HeadsetCommand battery = KW::HeadsetCommands::requestBatteryLevel();
  sendCommand(battery);
  std::this_thread::sleep_for(300ms);  // the read is now held by the headset
  cli("unplug hs");
  Msg m;
  ASSERT_TRUE(client_->next(
      [&](const Msg& s) { return s.type == 7 && s.data.size() == 12 && uint8_t(s.data[8]) == KW::toByte(battery.dataType); },
      m, std::chrono::seconds(30)))
      << "no status for the hung read";
  const uint32_t error = uint8_t(m.data[0]) | uint8_t(m.data[1]) << 8;
  EXPECT_NE(error, 0u);
  // Plugged again, the headset is attached and answers.
  plugHeadset("headset-1f47", "hs2");
  sendCommand(battery);
  ASSERT_TRUE(client_->next(KW::toByte(KW::DataType::BatteryLevel), m));
}

// The service keeps the pace the headset needs between commands.
TEST_F(MarovenHeadsets, HundredLightingWritesKeepThePace) {
  startService();
  plugHeadset("headset-1f47", "hs");
  std::string before;
  cli("pacing hs", &before);
  for (int i = 0; i < 100; ++i) sendCommand(KW::HeadsetCommands::setLightingState(i % 2 == 0));
  unsigned first = 0;
  ASSERT_EQ(std::sscanf(before.c_str(), "transfers %u", &first), 1) << before;
  std::string pacing;
  unsigned transfers = 0;
  // Every write reaches the headset, however long a busy machine makes the line.
  for (const auto until = std::chrono::steady_clock::now() + 180s; std::chrono::steady_clock::now() < until;) {
    cli("pacing hs", &pacing);
    unsigned violations = 0;
    ASSERT_EQ(std::sscanf(pacing.c_str(), "transfers %u violations %u", &transfers, &violations), 2) << pacing;
    if (transfers >= first + 100) break;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_GE(transfers, first + 100) << pacing;
  EXPECT_NE(pacing.find("violations 0\n"), std::string::npos) << pacing;
}

// The headset with the built-in tracker streams once its tracker is switched
// on; the service corrects each sample before a subscriber sees it.
TEST_F(MarovenHeadsets, BuiltInTrackerSamplesReachASubscriberCorrected) {
  startService();
  plugHeadset("headset-1f48", "hs");
  client_->send(KW::toByte(KW::DataType::HeadTrackingData), 100);
  client_->send(KW::toByte(KW::DataType::HeadTrackingState), 201, std::string("O\x01", 2));
  Msg m;
  ASSERT_TRUE(client_->next(KW::toByte(KW::DataType::HeadTrackingData), m)) << "no sample from the headset";
  ASSERT_EQ(m.data.size(), 21u);
  // The headset sends the identity; without a recenter the service puts out
  // P * B * inverse(P).
  const double h = std::sqrt(0.5);
  const std::array<double, 4> B{h, 0, h, 0}, P{0.5, -0.5, -0.5, 0.5}, Pinv{0.5, 0.5, 0.5, -0.5};
  const auto want = mul(mul(P, B), Pinv);
  const double got[4] = {le16(m.data, 17) / 16384.0, le16(m.data, 11) / 16384.0, le16(m.data, 13) / 16384.0,
                         le16(m.data, 15) / 16384.0};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 2e-3) << i;
  EXPECT_LT(std::abs(got[0]), 0.9);  // not the identity the headset sent
}

// Input the headset sends on its own reaches the subscribers: a periodic
// battery report and a button.
TEST_F(MarovenHeadsets, UnpromptedInputReachesSubscribers) {
  startService();
  plugHeadset("headset-1f47", "hs");
  client_->send(KW::toByte(KW::DataType::BatteryLevel), 100);
  client_->send(KW::toByte(KW::DataType::MicState), 100);
  cli("every hs 08 100");
  Msg m;
  ASSERT_TRUE(client_->next(KW::toByte(KW::DataType::BatteryLevel), m)) << "no battery report";
  EXPECT_EQ(uint8_t(m.data[0]), 0x08);
  cli("every hs 08 0");
  cli("press hs mic");
  ASSERT_TRUE(client_->next(KW::toByte(KW::DataType::MicState), m)) << "no button report";
  EXPECT_EQ(uint8_t(m.data[0]), 0x06);
}

// A feature read that the headset never answers holds up nobody else: another
// client's request is answered meanwhile, and the hung request gets a time-out
// status. Once the headset lets go, commands are answered again.
TEST_F(MarovenHeadsets, AHungHeadsetRequestHoldsUpNoOtherClient) {
  startService();
  plugHeadset("headset-1f47", "hs");
  svctest::ServiceClient other;
  ASSERT_TRUE(other.connect());
  cli("fault hs featureHang 0");
  const KW::HeadsetCommand battery = KW::HeadsetCommands::requestBatteryLevel();
  const uint8_t batteryType = KW::toByte(battery.dataType);
  const auto sent = std::chrono::steady_clock::now();
  sendCommand(battery);
  // The read is on its way to the headset before the other client asks.
  for (int i = 0; i < 2000 && service_.consoleTail().find("Trying to 'get feature report'") == std::string::npos; ++i)
    std::this_thread::sleep_for(5ms);
  const auto asked = std::chrono::steady_clock::now();
  other.send(KW::toByte(KW::DataType::ConnectionState), 1);
  Msg m;
  ASSERT_TRUE(other.next(KW::toByte(KW::DataType::ConnectionState), m)) << "no answer while the headset hangs";
  const auto answered = std::chrono::steady_clock::now();
  EXPECT_EQ(m.data, std::string(1, '\1'));
  ASSERT_TRUE(client_->next(
      [&](const Msg& s) { return s.type == 7 && s.data.size() == 12 && uint8_t(s.data[8]) == batteryType; }, m,
      std::chrono::seconds(60)))
      << "no status for the hung read";
  const auto status = std::chrono::steady_clock::now();
  uint32_t error = 0;
  std::memcpy(&error, m.data.data(), 4);
  EXPECT_EQ(error, 1460u);
  EXPECT_EQ(uint8_t(m.data[9]), KW::toByte(battery.wireOperation()));
  EXPECT_LT(answered, status) << "the other client waited for the hung read";
  const auto ms = [](auto d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
  std::printf("Get 3 answered in %lld ms while the headset held a read; its status came after %lld ms\n",
              static_cast<long long>(ms(answered - asked)), static_cast<long long>(ms(status - sent)));

  // The headset lets go: its late answer is dropped, and the next request is answered.
  cli("release hs");
  sendCommand(battery);
  ASSERT_TRUE(client_->next(
      [&](const Msg& x) { return x.type == batteryType || (x.type == 7 && uint8_t(x.data[8]) == batteryType); }, m))
      << "no answer after the headset let go";
  EXPECT_EQ(m.type, batteryType);
  EXPECT_EQ(uint8_t(m.data[0]), battery.commandByte());
  svctest::Inbox rest;
  ASSERT_TRUE(client_->drain(rest));
  for (const auto& x : rest) EXPECT_NE(x.type, batteryType) << "a second answer to one request";
}

// The simulator restarted under the running service: a device plugged at once,
// before the service's notifications are renewed, is still seen, and the
// service's own log says why it rescanned.
TEST_F(MarovenHeadsets, SimulatorRestartedUnderTheServiceIsFollowed) {
  startService();
  sim_.stop();
  ASSERT_TRUE(sim_.start());
  plugHeadset("headset-1f47", "hs");
  const std::string line = "Device notifications were interrupted and renewed; rescanning devices";
  // The log's writer thread may not have written the line yet.
  std::string log = service_.logText();
  for (int i = 0; i < 300 && log.find(line) == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    log = service_.logText();
  }
  const size_t at = log.find(line);
  ASSERT_NE(at, std::string::npos) << log;
  // Written by the service itself, under its device manager's tag.
  const size_t lineStart = log.rfind('\n', at);
  EXPECT_NE(log.substr(lineStart == std::string::npos ? 0 : lineStart, at - lineStart).find("Device Manager"),
            std::string::npos)
      << log.substr(lineStart == std::string::npos ? 0 : lineStart, at - lineStart + line.size());
}

// With nothing to do the simulator sleeps.
TEST(DevsimIdle, UsesNoProcessorWhileIdle) {
  kwsim::testing::DevsimProcess sim(KW_DEVSIM_PATH);
  ASSERT_TRUE(sim.start());
  auto cpuTicks = [&] {
    std::ifstream stat("/proc/" + std::to_string(sim.pid()) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream in(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && in >> field; ++i) {
      if (i == 14) utime = std::stol(field);
      if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
  };
  std::this_thread::sleep_for(200ms);  // past its start
  const long before = cpuTicks();
  std::this_thread::sleep_for(2s);
  const long used = cpuTicks() - before;
  // 1 % of two seconds is two clock ticks.
  EXPECT_LE(used * 100, 2 * ::sysconf(_SC_CLK_TCK) * 1) << used << " ticks in 2 s";
}
