// The head tracker's scripted motion: each report takes the next pose.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/win32_error.h"
#include "tools/devsim/inprocess_backend.h"

namespace {

// Component i of the pose, in the order w, x, y, z, low byte first from byte 10. The cast restores
// the sign: 0xE000 becomes -8192, which is -0.5 where 16384 is 1.
int16_t q14At(const std::vector<uint8_t>& r, int i) { return static_cast<int16_t>(r[10 + 2 * i] | r[11 + 2 * i] << 8); }

// Runs the bus inside the test process, where reports come from explicit ticks, so each test
// decides exactly how many poses are sent.
class TrackerMotion : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reply;
    ASSERT_EQ(bus_.command("plug tracker 1-1 tr", reply), 0u) << reply;
    ASSERT_EQ(sim_.backend()->hid->open("/dev/hidraw0", true, dev_), 0u);
    const std::vector<uint8_t> on = {0x07, 0x09, 0x04, 0x00, 0x14, 0x08, 0x08, 0x00, 0x40, 0x00, 0x00, 0x00};
    size_t written = 0;
    ASSERT_EQ(dev_->write(on, written), 0u);
  }
  std::vector<uint8_t> next() {
    // The tick has to come before the read, since it is what makes the tracker send its next
    // report.
    EXPECT_TRUE(bus_.tick());
    std::vector<uint8_t> out(512);
    size_t n = 0;
    EXPECT_EQ(dev_->read(out, n), 0u);
    out.resize(n);
    return out;
  }

  // sim_ is built on bus_, so bus_ is declared first; dev_ comes last and is therefore closed
  // before both.
  kwsim::SimBus bus_;
  kwsim::InProcessBackend sim_{bus_};
  std::unique_ptr<kwplat::hid::IHidDevice> dev_;
};

TEST_F(TrackerMotion, PosesFollowEachOtherAndCycle) {
  std::string reply;
  ASSERT_EQ(bus_.command("motion tr 1,0,0,0 0.5,0.5,0.5,0.5", reply), 0u) << reply;
  // Two poses but three reports: the third shows that the script starts again at its first pose.
  const int16_t expected[3][4] = {{16384, 0, 0, 0}, {8192, 8192, 8192, 8192}, {16384, 0, 0, 0}};
  for (const auto& e : expected) {
    auto r = next();
    ASSERT_EQ(r.size(), 54u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(q14At(r, i), e[i]);
  }
  // An empty motion holds the pose last sent.
  ASSERT_EQ(bus_.command("motion tr", reply), 0u);
  // The last report sent was the first pose again, so w is still 16384.
  auto r = next();
  EXPECT_EQ(q14At(r, 0), 16384);
}

TEST_F(TrackerMotion, TurnGoesOutAndBackAboutItsAxis) {
  // A quaternion holds half the angle, so 30 degrees appear as cos 15 and sin 15. Of the eight
  // poses, 0 is at rest, 2 is the full turn one way and 6 the full turn the other way, with z
  // negative.
  const auto poses = kwsim::SimBus::turnPoses('z', 30.0f, 8);
  ASSERT_EQ(poses.size(), 8u);
  EXPECT_FLOAT_EQ(poses[0][0], 1.0f);
  // A quarter of the way: the full turn about z.
  EXPECT_NEAR(poses[2][0], std::cos(15.0 * M_PI / 180.0), 1e-6);
  EXPECT_NEAR(poses[2][3], std::sin(15.0 * M_PI / 180.0), 1e-6);
  EXPECT_EQ(poses[2][1], 0.0f);
  EXPECT_NEAR(poses[6][3], -std::sin(15.0 * M_PI / 180.0), 1e-6);

  std::string reply;
  ASSERT_EQ(bus_.command("motion tr turn z 30 8", reply), 0u) << reply;
  // Uses up poses 0 to 2, so the next report must carry pose 3.
  for (int i = 0; i < 3; ++i) (void)next();
  EXPECT_EQ(q14At(next(), 3), static_cast<int16_t>(std::lround(poses[3][3] * 16384.0f)));
}

// An unknown axis, zero steps, a missing component and a component that is too large are bad
// parameters; an unknown device name has its own error. A 3 in Q14 would be 49152, beyond the
// 32767 an int16_t holds.
TEST_F(TrackerMotion, BadScriptsAreRefused) {
  std::string reply;
  EXPECT_EQ(bus_.command("motion tr turn q 30 8", reply), kwplat::err::InvalidParameter);
  EXPECT_EQ(bus_.command("motion tr turn z 30 0", reply), kwplat::err::InvalidParameter);
  EXPECT_EQ(bus_.command("motion tr 1,0,0", reply), kwplat::err::InvalidParameter);
  EXPECT_EQ(bus_.command("motion tr 3,0,0,0", reply), kwplat::err::InvalidParameter);
  EXPECT_EQ(bus_.command("motion nobody 1,0,0,0", reply), kwplat::err::FileNotFound);
}

}  // namespace
