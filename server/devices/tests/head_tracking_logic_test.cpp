// The pure head-tracking pieces: the fixed rotations, the message bytes, the
// tracker's switching table and the firmware-recovery rule.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "server/devices/head_tracking_logic.h"

namespace {

// Checks pure functions against fixed inputs and expected results, with no device involved. The
// two orientation tests cover the path from a quaternion through the correction and the Q14
// numbers to the 21 message bytes. The other two feed flags to the switching decision, and raw
// version reports to the decoder whose result the recovery rule judges.
TEST(OrientationCorrection, ConstantsAndIdentityMessage) {
  const auto& c = srv::orientationCorrection();
  EXPECT_FLOAT_EQ(c.base.w, 0.70710677f);
  EXPECT_FLOAT_EQ(c.base.y, 0.70710677f);
  EXPECT_FLOAT_EQ(c.frame.w, 0.49999997f);
  EXPECT_FLOAT_EQ(c.frame.x, -0.49999997f);
  EXPECT_FLOAT_EQ(c.frameInverse.w, 0.50000006f);
  EXPECT_FLOAT_EQ(c.frameInverse.z, -0.50000006f);
  KW::HeadTrackingSample s;
  s.time = 0x0102030405060708ull;
  s.header[0] = 0xA1;
  s.header[1] = 0xB2;
  const KW::Quaternion q = srv::correctedOrientation(c.base, KW::Quaternion{});
  s.w = q.w, s.x = q.x, s.y = q.y, s.z = q.z;
  const auto m = srv::encodeHeadTrackingMessage(s);
  // The time goes out low byte first, hence 8 down to 1. 0.70710677 * 16384 is 11585.24, cut to
  // 11585: 0x2D41 is sent as 41 2D, and its negative 0xD2BF as BF D2.
  const uint8_t expected[21] = {0x05, 0xA1, 0xB2, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0xBF, 0xD2, 0x41, 0x2D, 0, 0};
  for (int i = 0; i < 21; ++i) EXPECT_EQ(m[i], expected[i]) << i;
}

// The scale is 16384 and the fraction is cut, not rounded: 0.99999 gives 16383.8 and becomes
// 16383. Results outside int16_t saturate, so 2.5 (40960) becomes 32767. NaN needs its own case,
// since converting it to an integer is undefined.
TEST(OrientationCorrection, Q14Encoding) {
  struct Case {
    float in;
    int16_t out;
  } cases[] = {{1.0f, 16384},  {-1.0f, -16384}, {0.99999f, 16383}, {-0.00001f, 0},
               {2.5f, 32767},  {-3.0f, -32768}, {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const auto& c : cases) EXPECT_EQ(srv::encodeQ14(c.in), c.out) << c.in;
}

TEST(HeadTrackingDecision, TwelveRowTable) {
  using S = srv::HeadTrackingState;
  // An empty expectation means no state to apply, which differs from S{false, false}. A stop while
  // running, enabled and with clients gives S{false, false} when forced, but nothing when not
  // forced.
  struct Row {
    bool running, start, forced, enabled, clients;
    std::optional<S> expected;
  } rows[] = {
      {true, true, false, true, false, S{true, false}},  {true, true, true, true, true, std::nullopt},
      {true, true, true, false, true, S{true, true}},    {true, true, true, false, false, S{true, false}},
      {true, true, false, false, true, std::nullopt},    {true, false, true, true, true, S{false, false}},
      {true, false, false, true, false, S{true, false}}, {true, false, false, true, true, std::nullopt},
      {true, false, false, false, false, std::nullopt},  {false, true, true, false, true, S{true, true}},
      {false, true, true, true, false, S{true, false}},  {false, true, false, true, true, S{true, true}},
      {false, true, false, true, false, std::nullopt},   {false, true, false, false, true, std::nullopt},
      {false, false, true, true, true, S{false, false}}, {false, false, true, false, true, std::nullopt},
      {false, false, false, true, true, std::nullopt},
  };
  for (const auto& r : rows) {
    // Names the failing row by its five flags; the first row prints as 11010.
    SCOPED_TRACE(::testing::Message() << r.running << r.start << r.forced << r.enabled << r.clients);
    EXPECT_EQ(srv::decideHeadTracking(r.running, r.start, r.forced, r.enabled, r.clients), r.expected);
  }
}

// Recovery needs bytes 1 to 3 all zero and a nonzero byte among 7 to 12; bytes 4 to 6 do not
// count, as the row of nines shows. Presence must not be tested by a signed sum, because 0xFF is
// -1 and cancels a 1.
TEST(FirmwareCheck, RecoveryRule) {
  struct Case {
    uint8_t answer[13];
    bool recovery;
  } cases[] = {
      {{0x51, 0, 0, 0, 0, 0, 0, 3, 2, 1, 0, 0, 0}, true},
      {{0x51, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}, true},
      {{0x51, 0, 0, 1, 0, 0, 0, 3, 2, 1, 0, 0, 0}, false},
      {{0x51, 0, 0xFF, 1, 0, 0, 0, 3, 2, 1, 0, 0, 0}, false},  // 1.255.0 sums to 0 as signed bytes
      {{0x51, 0, 0, 0, 0, 0, 0, 0, 0xFF, 1, 0, 0, 0}, true},   // so does a present IC3 of 1.255.0
      {{0x51, 0, 0, 0, 9, 9, 9, 0, 0, 0, 0, 0, 0}, false},
      {{0x50, 0, 0, 0, 0, 0, 0, 3, 2, 1, 0, 0, 0}, false},  // not the version report
  };
  for (const auto& c : cases)
    EXPECT_EQ(srv::mayNeedRecovery(srv::decodeFirmwareVersions(c.answer, 13)), c.recovery);
}

}  // namespace
