/*
 * Checks how a head orientation, given as a quaternion, turns the source positions held by a
 * shared pool. The pool is created and destroyed around each test, so no reference orientation
 * carries over. A thread sets the orientation, the pool rotates each position's base direction
 * relative to the reference, and readers fetch the current and previous vectors as a pair. The
 * last two tests cover the threads: a try that must give up when the lock is taken, and reads
 * during constant rotation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "apo/src/zp_commondsp/hrtf.h"
#include "apo/src/zp_commondsp/orientation.h"

namespace {

constexpr float kDeg = static_cast<float>(M_PI / 180.0);

// Azimuth in degrees, counted from 0 to 360, so a direction 60 degrees to the right reads as 300.
float azimuthDeg(const Vec3f& v) {
  return cartesianToSpherical(v.x, v.y, v.z).azimuth / kDeg;
}

class OrientationTest : public ::testing::Test {
 protected:
  void SetUp() override { pool = SourcePositionPool::create(); }
  void TearDown() override { SourcePositionPool::destroy(); }
  SourcePositionPool* pool;
};

TEST_F(OrientationTest, RotationTable) {
  SourcePosition* p = pool->createPosition({30 * kDeg, 0, 1.2f, 1});
  Vec3f cur, prev;
  const float c45 = std::cos(45 * kDeg), s45 = std::sin(45 * kDeg);
  struct Step {
    bool recenter;
    float q[4];
    float expectedAz;
  };
  // The order of the steps matters, because the reference set by the fourth one stays for the
  // rest. Identity then means a turn of -90 degrees relative to it, and 30 - 90 is -60, read as
  // 300.
  const Step steps[] = {
      {false, {1, 0, 0, 0}, 30},           // identity with identity reference
      {false, {c45, 0, 0, s45}, 120},      // 90 degrees about z
      {false, {2 * c45, 0, 0, 2 * s45}, 120},  // not normalised: same turn
      {true, {c45, 0, 0, s45}, 30},        // recentred on this orientation
      {false, {1, 0, 0, 0}, 300},          // identity now turns by -90
      {false, {0, 0, 0, 0}, 30},           // zero quaternion: base direction
  };
  for (const Step& s : steps) {
    // The request takes effect at the next setOrientation, which makes that very orientation the
    // reference and so brings the source back to its base angle.
    if (s.recenter) pool->requestRecenter();
    pool->setOrientation(s.q[0], s.q[1], s.q[2], s.q[3]);
    p->read(cur, prev);
    EXPECT_NEAR(azimuthDeg(cur), s.expectedAz, 1e-3) << s.expectedAz;
    EXPECT_NEAR(std::sqrt(cur.x * cur.x + cur.y * cur.y + cur.z * cur.z), 1.2f, 1e-5);
  }
  pool->setOrientation(1, 0, 0, 0);
  // Setting the same orientation twice moves the current vector into the previous one, so both
  // must be equal.
  pool->setOrientation(1, 0, 0, 0);
  p->read(cur, prev);
  EXPECT_EQ(cur.x, prev.x);
  EXPECT_EQ(cur.y, prev.y);
  EXPECT_NEAR(angleBetween(cur, p->base), 90 * kDeg, 1e-5);
  pool->removePosition(p);
  // removePosition clears the caller's pointer, so the position cannot be used by accident
  // afterwards.
  EXPECT_EQ(p, nullptr);
}

TEST_F(OrientationTest, ElevationAndPitch) {
  SourcePosition* p = pool->createPosition({0, 0, 1.0f, 1});
  // Nose up by 90 degrees about y (towards -z for the x axis in a right-handed frame).
  const float c = std::cos(45 * kDeg), s = std::sin(45 * kDeg);
  // A quaternion holds half the angle, so the cosine and sine of 45 degrees make a turn of 90.
  pool->setOrientation(c, 0, s, 0);
  Vec3f cur, prev;
  p->read(cur, prev);
  EXPECT_NEAR(cur.x, 0.0f, 1e-6);
  EXPECT_NEAR(cur.z, -1.0f, 1e-6);
  EXPECT_NEAR(prev.x, 1.0f, 1e-6);
}

// The recenter request must be used up even when the pool has no position to rotate. A position
// added later is then turned relative to that stored reference.
TEST_F(OrientationTest, OrientationWithoutPositionsConsumesRecenter) {
  pool->requestRecenter();
  pool->setOrientation(0.5f, 0.5f, 0.5f, 0.5f);
  EXPECT_FALSE(pool->stage.recenter.load());
  EXPECT_DOUBLE_EQ(pool->stage.reference.w, 0.5);
  SourcePosition* p = pool->createPosition({90 * kDeg, 0, 1.0f, 1});
  pool->setOrientation(0.5f, 0.5f, 0.5f, 0.5f);  // equals the reference
  Vec3f cur, prev;
  p->read(cur, prev);
  EXPECT_NEAR(azimuthDeg(cur), 90.0f, 1e-3);
  // The inverse of a zero quaternion must be zero and not the result of a division by zero; NaN
  // would fail even this comparison.
  EXPECT_NEAR(quaternionInverse({0, 0, 0, 0}).w, 0.0, 0.0);
}

TEST_F(OrientationTest, TryFromTheAudioThreadNeverWaits) {
  SourcePosition* p = pool->createPosition({0, 0, 1.0f, 1});
  {
    std::lock_guard held(pool->lock);
    // Starts as true so that the refusal has to come from the call. If the call waited for the
    // lock, the join below would never return, as the lock is held until the end of this block.
    bool done = true;
    std::thread audio([&] { done = pool->trySetOrientation(0, 0, 0, 1); });
    audio.join();
    EXPECT_FALSE(done);
  }
  EXPECT_TRUE(pool->trySetOrientation(0, 0, 0, 1));  // 180 degrees about z
  Vec3f cur, prev;
  p->read(cur, prev);
  EXPECT_NEAR(cur.x, -1.0f, 1e-6);
}

// Renderers read while another engine's thread rotates: never a torn vector.
TEST_F(OrientationTest, ConcurrentReadsSeeWholeRotations) {
  SourcePosition* p = pool->createPosition({0, 0, 1.0f, 1});
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    Vec3f cur, prev;
    while (!stop.load()) {
      p->read(cur, prev);
      const float len = std::sqrt(cur.x * cur.x + cur.y * cur.y + cur.z * cur.z);
      // A rotation keeps the length at 1. Successive steps are 0.002 rad apart, so a vector mixed
      // from two of them can be off by about 0.001, ten times the tolerance.
      if (std::abs(len - 1.0f) > 1e-4f) ++torn;
    }
  });
  for (int i = 0; i < 20000; ++i) {
    const float a = 0.001f * float(i);
    pool->setOrientation(std::cos(a), 0, 0, std::sin(a));
  }
  // Must come before the join, as the reader loops until it sees the flag.
  stop = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
}

}  // namespace
