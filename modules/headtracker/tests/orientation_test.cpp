/*
 * Checks the orientation arithmetic from its constants up to recentering across two threads.
 * Hand-built reports go through sampleFromReport, as HID reads would. Raw samples are compared
 * exactly, because dividing a 16-bit integer by 16384 loses nothing in a float, while recentered
 * ones are compared within a tolerance against Eigen's double-precision result.
 */
#include <Eigen/Geometry>

#include <array>
#include <bit>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "modules/headtracker/orientation.h"

namespace {

using Wendrel::HeadOrientation;
using Wendrel::Quaternion;

// Puts the four words at offsets 10, 12, 14 and 16, low byte first, so 11585 (0x2D41) is stored as
// 41 2D. The other bytes after the id stay zero, and the decoder does not read them.
std::array<uint8_t, 54> report(int16_t qw, int16_t qx, int16_t qy, int16_t qz) {
  std::array<uint8_t, 54> r{};
  r[0] = 0x26;
  const int16_t q[] = {qw, qx, qy, qz};
  for (int i = 0; i < 4; ++i) {
    r[10 + 2 * i] = static_cast<uint8_t>(q[i] & 0xFF);
    r[11 + 2 * i] = static_cast<uint8_t>((q[i] >> 8) & 0xFF);
  }
  return r;
}

// The step-1 quaternion of a report: the y and z signs flipped, in double.
Eigen::Quaterniond reportQuat(int16_t qw, int16_t qx, int16_t qy, int16_t qz) {
  return {qw / 16384.0, qx / 16384.0, -qy / 16384.0, -qz / 16384.0};
}

// Compares component by component, so q and -q count as different although they describe the same
// rotation.
void expectNear(const Quaternion& got, const Eigen::Quaterniond& want, double tol = 2e-6) {
  EXPECT_NEAR(got.w, want.w(), tol);
  EXPECT_NEAR(got.x, want.x(), tol);
  EXPECT_NEAR(got.y, want.y(), tol);
  EXPECT_NEAR(got.z, want.z(), tol);
}

TEST(HeadOrientation, ConstantsAreBitExact) {
  EXPECT_EQ(std::bit_cast<uint32_t>(Wendrel::kQuarterTurn), 0x3FC90FDBu);
  EXPECT_EQ(Wendrel::kQ14Scale, std::ldexp(1.0f, -14));
  EXPECT_EQ(Wendrel::kSmallValue, std::ldexp(1.0f, -23));

  const HeadOrientation o;
  const Quaternion m = o.mount(), mi = o.mountInverse();
  // These are one float step below and above 0.5. Rounding in the sines, cosines and products
  // pulls the mount down, and dividing by its squared length pushes the inverse up. Exact equality
  // makes a changed order of operations show.
  for (float c : {m.w, m.x, m.y, m.z}) EXPECT_EQ(c, 0.49999997f);
  EXPECT_EQ(mi.w, 0.50000006f);
  for (float c : {mi.x, mi.y, mi.z}) EXPECT_EQ(c, -0.50000006f);
}

TEST(HeadOrientation, OnlyExactOrientationReportsGiveSamples) {
  HeadOrientation o;
  Quaternion q;
  auto r = report(16384, 0, 0, 0);
  EXPECT_TRUE(o.sampleFromReport(r.data(), 54, q));
  // The buffer still holds 54 bytes; only the stated size is short, so this tests the size check
  // alone.
  EXPECT_FALSE(o.sampleFromReport(r.data(), 53, q));
  std::array<uint8_t, 55> longer{};
  std::copy(r.begin(), r.end(), longer.begin());
  EXPECT_FALSE(o.sampleFromReport(longer.data(), 55, q));
  r[0] = 0x25;
  EXPECT_FALSE(o.sampleFromReport(r.data(), 54, q));
  EXPECT_FALSE(o.sampleFromReport(nullptr, 54, q));
}

TEST(HeadOrientation, RawSamplesAreTheConjugate) {
  HeadOrientation o;
  const struct {
    // The last case is far from unit length, as -32768 decodes to -2.0, so any normalising or
    // clamping on the raw path would show.
    int16_t w, x, y, z;
  } cases[] = {{16384, 0, 0, 0}, {11585, 11585, 0, 0}, {8192, -8192, 8192, 8192}, {0, 0, -16384, 0}, {-32768, 32767, 1, -1}};
  for (const auto& c : cases) {
    Quaternion q;
    const auto r = report(c.w, c.x, c.y, c.z);
    ASSERT_TRUE(o.sampleFromReport(r.data(), r.size(), q));
    // (qw, -qx, qy, qz) scaled by 2^-14, exactly.
    EXPECT_EQ(q.w, c.w / 16384.0f);
    EXPECT_EQ(q.x, -(c.x / 16384.0f));
    EXPECT_EQ(q.y, c.y / 16384.0f);
    EXPECT_EQ(q.z, c.z / 16384.0f);
  }
}

TEST(HeadOrientation, RecenterCapturesTheNextReport) {
  HeadOrientation o;
  o.recenter(true);
  EXPECT_EQ(o.state(), Wendrel::RecenterState::CapturePending);
  Quaternion q;
  // Each component is 0.5 in magnitude and the squares sum to 1, so the report times its own
  // conjugate is the identity. Sending it twice shows that the second report does not spoil the
  // reference.
  const auto r1 = report(8192, -8192, 8192, 8192);  // exactly a unit quaternion
  ASSERT_TRUE(o.sampleFromReport(r1.data(), 54, q));
  EXPECT_EQ(o.state(), Wendrel::RecenterState::Relative);
  expectNear(q, Eigen::Quaterniond::Identity());
  ASSERT_TRUE(o.sampleFromReport(r1.data(), 54, q));
  expectNear(q, Eigen::Quaterniond::Identity());

  // A later report: M (x) T1 (x) conj(T2) (x) M^-1, with Eigen as the oracle.
  const auto r2 = report(15137, 6270, -1000, 2000);
  ASSERT_TRUE(o.sampleFromReport(r2.data(), 54, q));
  const Eigen::Quaterniond m(0.5, 0.5, 0.5, 0.5);
  const Eigen::Quaterniond want =
      m * reportQuat(8192, -8192, 8192, 8192) * reportQuat(15137, 6270, -1000, 2000).conjugate() * m.inverse();
  // r2 has a squared length of about 1.019, and neither side normalises it. The expected value
  // therefore uses conjugate() for it, as the code does; inverse() would differ by that factor.
  expectNear(q, want, 2e-4);
}

TEST(HeadOrientation, MountTurnsTheVectorPart) {
  // M (x) G (x) M^-1 keeps the scalar part and maps (x, y, z) to (z, x, y).
  const HeadOrientation o;
  const Quaternion g{0.5f, 0.1f, 0.2f, 0.3f};
  const Quaternion turned = Wendrel::hamilton(Wendrel::hamilton(o.mount(), g), o.mountInverse());
  EXPECT_NEAR(turned.w, 0.5f, 1e-6);
  EXPECT_NEAR(turned.x, 0.3f, 1e-6);
  EXPECT_NEAR(turned.y, 0.1f, 1e-6);
  EXPECT_NEAR(turned.z, 0.2f, 1e-6);
}

TEST(HeadOrientation, RecenterOffReturnsToRawAndForgetsTheReference) {
  HeadOrientation o;
  Quaternion q;
  o.recenter(true);
  const auto r = report(8192, 8192, 8192, 8192);
  ASSERT_TRUE(o.sampleFromReport(r.data(), 54, q));
  o.recenter(false);
  EXPECT_EQ(o.state(), Wendrel::RecenterState::Raw);
  const Quaternion ref = o.reference();
  EXPECT_EQ(ref.w, 1.0f);
  EXPECT_EQ(ref.x, 0.0f);
  ASSERT_TRUE(o.sampleFromReport(r.data(), 54, q));
  // With y sent as 8192, decoding gives -0.5 and the conjugate flips it back to 0.5; x is flipped
  // only once and ends at -0.5.
  EXPECT_EQ(q.w, 0.5f);
  EXPECT_EQ(q.x, -0.5f);
  EXPECT_EQ(q.y, 0.5f);
  EXPECT_EQ(q.z, 0.5f);
}

TEST(HeadOrientation, RecenterFromAnotherThreadNeverTearsTheReference) {
  HeadOrientation o;
  std::atomic<bool> done{false};
  std::thread host([&] {
    while (!done) {
      o.recenter(true);
      o.recenter(false);
    }
  });
  // It differs from the identity in both w and x, so a reference mixed from the two would read (1,
  // 1) or (0, 0) and match neither check below.
  const auto r = report(0, 16384, 0, 0);  // T = (0, 1, 0, 0): a reference unlike the identity
  for (int i = 0; i < 20000; ++i) {
    Quaternion q;
    ASSERT_TRUE(o.sampleFromReport(r.data(), 54, q));
    const Quaternion ref = o.reference();
    const bool identity = ref.w == 1.0f && ref.x == 0.0f;
    const bool captured = ref.w == 0.0f && ref.x == 1.0f;
    ASSERT_TRUE(identity || captured) << ref.w << " " << ref.x;
  }
  done = true;
  host.join();
}

}  // namespace
