// What a simulated headset does on its own and what the simulator checks of
// its host, on a bus in process with a sink that records what it would send.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "platform/win32_error.h"
#include "tools/devsim/sim_bus.h"

namespace err = kwplat::err;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// Keeps the raw bytes of each report the bus would send and ignores its other events. The mutex
// guards the list because the bus, not the test, decides when onReport runs.
struct Sink : kwsim::IBusSink {
  std::mutex m;
  std::vector<std::vector<uint8_t>> reports;
  void onReport(uint64_t, const std::vector<uint8_t>& raw) override {
    std::lock_guard l(m);
    reports.push_back(raw);
  }
  void onReadError(uint64_t, uint32_t) override {}
  void onGone(uint64_t) override {}
  void onWritesReleased(uint64_t) override {}
  void onNotify(kwplat::usb::DeviceChange, const kwplat::Guid&, const std::string&) override {}
  // Returns the first byte of each report received since the last call, then empties the list, so
  // each expectation covers only what was sent after the one before it. An empty report counts as
  // 0.
  std::vector<uint8_t> firstBytes() {
    std::lock_guard l(m);
    std::vector<uint8_t> ids;
    for (const auto& r : reports) ids.push_back(r.empty() ? 0 : r[0]);
    reports.clear();
    return ids;
  }
};

struct Behaviour : ::testing::Test {
  kwsim::SimBus bus;
  Sink sink;
  uint64_t handle = 0;
  void SetUp() override { bus.setSink(&sink); }
  // The sink is declared after the bus and so destroyed first; detaching it here keeps the bus
  // from holding a pointer to a dead sink.
  void TearDown() override { bus.setSink(nullptr); }
  // Expects a bus with nothing plugged in yet, since it opens /dev/hidraw0 by name. The headset is
  // called "hs" in later commands, and the open file's number lands in `handle`.
  void plugAndOpen(const std::string& model) {
    std::string reply;
    ASSERT_EQ(bus.command("plug " + model + " 1-1 hs", reply), 0u) << reply;
    kwplat::sim::SimOpenInfo info;
    ASSERT_EQ(bus.openHid("/dev/hidraw0", true, info, handle), 0u);
  }
};

}  // namespace

TEST_F(Behaviour, IdleBusWantsNoWakeUps) {
  EXPECT_FALSE(bus.nextWake());
  std::string reply;
  ASSERT_EQ(bus.command("plug headset-1f47 1-1 hs", reply), 0u);
  EXPECT_FALSE(bus.nextWake());  // nobody has it open: nothing to send
  kwplat::sim::SimOpenInfo info;
  ASSERT_EQ(bus.openHid("/dev/hidraw0", true, info, handle), 0u);
  ASSERT_TRUE(bus.nextWake());  // its battery report, about once a minute
  EXPECT_GT(*bus.nextWake(), Clock::now() + 30s);
}

TEST_F(Behaviour, PeriodicReportsAndButtons) {
  plugAndOpen("headset-1f47");
  std::string reply;
  ASSERT_EQ(bus.command("every hs 08 20", reply), 0u) << reply;
  // Passing a time in the future makes the timer fall due without sleeping: 25 ms ahead covers the
  // first 20 ms period but not the second, so exactly one report is expected.
  bus.runTimers(Clock::now() + 25ms);
  EXPECT_EQ(sink.firstBytes(), std::vector<uint8_t>{0x08});
  ASSERT_EQ(bus.command("every hs 08 0", reply), 0u);
  // A period of 0 silences report 08 altogether. Two hours would otherwise cover many of the
  // battery reports that an open headset sends about once a minute.
  bus.runTimers(Clock::now() + 2h);
  EXPECT_EQ(sink.firstBytes(), std::vector<uint8_t>{});
  EXPECT_NE(bus.command("every hs 77 20", reply), 0u);  // no such input report

  bool micBefore = false, micAfter = false;
  ASSERT_EQ(bus.withHeadset("hs", [&](KW::SimulatedHeadset& h) { micBefore = h.state().micOn; }), 0u);
  // A press flips the microphone state and also sends one input report, 0x06, to the open handle.
  ASSERT_EQ(bus.command("press hs mic", reply), 0u);
  ASSERT_EQ(bus.withHeadset("hs", [&](KW::SimulatedHeadset& h) { micAfter = h.state().micOn; }), 0u);
  EXPECT_NE(micBefore, micAfter);
  EXPECT_EQ(sink.firstBytes(), std::vector<uint8_t>{0x06});
  EXPECT_EQ(bus.pressButton("hs", "volume"), err::InvalidParameter);
}

TEST_F(Behaviour, BuiltInTrackerStreamsOnlyWhileSwitchedOn) {
  plugAndOpen("headset-1f48");
  bus.runTimers(Clock::now() + 50ms);
  EXPECT_EQ(sink.firstBytes(), std::vector<uint8_t>{});
  // The switch is a full 64-byte feature report: the first byte selects the command and the second
  // is 1 for on, 0 for off.
  std::vector<uint8_t> on(64, 0);
  on[0] = 'O';
  on[1] = 1;
  ASSERT_EQ(bus.setFeature(handle, on), 0u);
  ASSERT_TRUE(bus.nextWake());
  bus.runTimers(Clock::now() + 50ms);
  EXPECT_EQ(sink.firstBytes(), std::vector<uint8_t>{0x05});
  on[1] = 0;
  ASSERT_EQ(bus.setFeature(handle, on), 0u);
  bus.runTimers(Clock::now() + 100ms);
  EXPECT_EQ(sink.firstBytes(), std::vector<uint8_t>{});
}

TEST_F(Behaviour, PacingViolationsAreCounted) {
  plugAndOpen("headset-1f47");
  std::vector<uint8_t> lighting(64, 0);
  lighting[0] = 0x62;
  kwsim::SimBus::Pacing p;
  (void)bus.setFeature(handle, lighting);
  (void)bus.setFeature(handle, lighting);  // at once: too soon
  // This wait is real because setFeature takes no time argument; the extra 5 ms keeps the third
  // transfer clear of the limit.
  std::this_thread::sleep_for(kwsim::SimBus::kPacingGap + 5ms);
  (void)bus.setFeature(handle, lighting);
  ASSERT_EQ(bus.pacing("hs", p), 0u);
  EXPECT_EQ(p.transfers, 3u);
  // The first transfer has no predecessor and the third waited out the gap, so only the second
  // counts as too soon.
  EXPECT_EQ(p.violations, 1u);
  std::string reply;
  ASSERT_EQ(bus.command("pacing hs", reply), 0u);
  EXPECT_EQ(reply, "transfers 3 violations 1");
}

TEST_F(Behaviour, FeatureHangIsPerDevice) {
  plugAndOpen("headset-1f47");
  EXPECT_FALSE(bus.featureHangs(handle));
  std::string reply;
  ASSERT_EQ(bus.command("fault hs featureHang 0", reply), 0u) << reply;
  EXPECT_TRUE(bus.featureHangs(handle));
  ASSERT_EQ(bus.command("release hs", reply), 0u);
  EXPECT_FALSE(bus.featureHangs(handle));
}

TEST_F(Behaviour, AWirelessChipThatBrownsOutComesBackOutOfFlashModeWithItsFlashUntouched) {
  plugAndOpen("headset-1f46");
  std::string before, reply;
  ASSERT_EQ(bus.command("avnera hs dump 8", before), 0u);
  ASSERT_NE(before, "ffffffffffffffff") << "a chip from the factory has an image";
  // Reads back the chip's answer to the last command: 0 for done, 1 for refused, or -1 when the
  // reply is too short to hold one.
  auto answerOf = [&](uint64_t h) {
    std::vector<uint8_t> a;
    EXPECT_EQ(bus.getFeature(h, std::vector<uint8_t>(64, 0xA1), a), 0u);
    return a.size() > 1 ? int(a[1]) : -1;
  };
  const std::vector<uint8_t> flashMode = {0xA1, 0x02}, erase = {0xA1, 0x03, 0x00, 0x04, 0x00, 0x00};
  ASSERT_EQ(bus.setFeature(handle, flashMode), 0u);
  // Arms a power dip for one erase, so the next erase fails and takes the device off the bus.
  ASSERT_EQ(bus.command("avnera hs glitch 1", reply), 0u) << reply;
  EXPECT_EQ(bus.setFeature(handle, erase), err::DeviceNotConnected) << "the power dipped at this erase";
  EXPECT_EQ(bus.setFeature(handle, flashMode), err::DeviceNotConnected) << "the open handle went with it";
  std::string after;
  ASSERT_EQ(bus.command("avnera hs dump 8", after), 0u);
  EXPECT_EQ(after, before) << "the erase was not carried out";

  // Back on the bus at once, on its port; opened again it must be put into
  // flash mode again before it erases.
  ASSERT_EQ(bus.command("list", reply), 0u);
  // The node's path is read from the list rather than assumed, as the returned device need not
  // have its old number.
  const size_t at = reply.find("/dev/hidraw");
  ASSERT_NE(at, std::string::npos) << reply;
  kwplat::sim::SimOpenInfo info;
  uint64_t again = 0;
  // The path ends at a space or newline. If it ends the reply instead, the count is larger than
  // what is left and substr stops at the end.
  ASSERT_EQ(bus.openHid(reply.substr(at, reply.find_first_of(" \n", at) - at), true, info, again), 0u);
  // The transfer itself succeeds even though the chip refuses the erase, so the refusal shows only
  // in the answer read next.
  ASSERT_EQ(bus.setFeature(again, erase), 0u);
  EXPECT_EQ(answerOf(again), 1) << "refused outside flash mode";
  ASSERT_EQ(bus.setFeature(again, flashMode), 0u);
  ASSERT_EQ(bus.setFeature(again, erase), 0u);
  EXPECT_EQ(answerOf(again), 0);
  ASSERT_EQ(bus.command("avnera hs dump 8", after), 0u);
  EXPECT_EQ(after, "ffffffffffffffff");
}
