/*
 * Tests the equaliser chain that ZPDriverEq builds from a list of FilterConfig entries. Two tests
 * feed seeded noise block by block and compare the result with standalone filter objects run by
 * hand. Entries without delay act as plain gain stages that turn a constant input into a known
 * level; the last test uses this to spot a block rendered by two different chains while another
 * thread swaps the list.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "apo/src/zp_commondsp/driver_eq.h"
#include "dsp_test_util.h"

namespace {

// With secs at 0 the entry delays nothing and is just a gain with an optional sign flip.
FilterConfig delayConfig(float secs, float gainDb, bool invert) {
  FilterConfig c;
  c.type = static_cast<int32_t>(DSPUnitType::ZPDelay);
  c.DelaySecs = secs;
  c.dBGain = gainDb;
  c.InvPhase = invert ? 1 : 0;
  return c;
}

TEST(DriverEq, EmptyListPassesThrough) {
  ZPDriverEq eq(48000, 64);
  const auto in = randomSignal(64, 1);
  std::vector<float> out(64);
  eq.process(in.data(), out.data());  // before any list
  EXPECT_EQ(out, in);
  eq.setFilters({});
  auto io = in;
  eq.process(io.data(), io.data());
  EXPECT_EQ(io, in);
  // Muting must win over the passthrough of an empty list.
  eq.muted = true;
  eq.process(in.data(), out.data());
  EXPECT_EQ(out, std::vector<float>(64, 0.0f));
}

TEST(DriverEq, ChainEqualsTheCompositionOfItsUnits) {
  const std::vector<FilterConfig> list = {filterConfig(1, 1000, 1.4f, 0, 5),
                                          delayConfig(0.0002f, 0, false),
                                          filterConfig(3, 200, 0, -2, 4, 1)};
  ZPDriverEq eq(48000, 64);
  eq.setFilters(list);
  EXPECT_EQ(eq.unitCount(), 3u);

  // The reference units live outside the loop because they carry state between blocks: 0.0002 s at
  // 48 kHz is 9.6 samples, so a block needs the end of the one before.
  PeakingFilter p(48000, 64);
  p.setParameters(list[0]);
  ZPDelay d(48000, 64);
  d.delaySecs = 0.0002f;
  d.configure();
  LowShelfFilter s(48000, 64);
  s.setParameters(list[2]);

  for (uint32_t block = 0; block < 5; ++block) {
    const auto in = randomSignal(64, block);
    auto io = in;
    eq.process(io.data(), io.data());
    std::vector<float> ref(64);
    p.process(in.data(), ref.data());
    d.process(ref.data(), ref.data());
    s.process(ref.data(), ref.data());
    for (int i = 0; i < 64; ++i) EXPECT_FLOAT_EQ(io[i], ref[i]);
  }
}

TEST(DriverEq, SingleSectionAndInvertedGainStage) {
  ZPDriverEq eq(48000, 32);
  eq.setFilters({delayConfig(0.0f, -6.0f, true)});
  std::vector<float> io(32, 1.0f);
  eq.process(io.data(), io.data());
  // -6 dB is 10^(-6/20) = 0.501187, negated by the phase flip.
  EXPECT_NEAR(io[0], -0.501187f, 1e-5);
  EXPECT_NEAR(io[31], -0.501187f, 1e-5);
}

// An equaliser file with a shelf steeper than its boost allows: that section
// passes the signal through, and the rest of the chain still works on it.
TEST(DriverEq, UnusableShelfLeavesTheOutputFinite) {
  const std::vector<FilterConfig> list = {filterConfig(4, 4000, 1, 0, 12, 10),
                                          filterConfig(1, 1000, 1.4f, 0, 5)};
  ZPDriverEq eq(48000, 64);
  eq.setFilters(list);
  // The reference leaves the shelf out, so the outputs match only if that section changes nothing.
  PeakingFilter p(48000, 64);
  p.setParameters(list[1]);
  for (uint32_t block = 0; block < 20; ++block) {
    const auto in = randomSignal(64, 40 + block);
    auto io = in;
    eq.process(io.data(), io.data());
    std::vector<float> ref(64);
    p.process(in.data(), ref.data());
    for (int i = 0; i < 64; ++i) {
      ASSERT_TRUE(std::isfinite(io[i])) << block << " " << i;
      EXPECT_FLOAT_EQ(io[i], ref[i]);
    }
  }
}

TEST(DriverEqConcurrency, RebuildWhileProcessing) {
  ZPDriverEq eq(48000, 64);
  eq.setFilters({delayConfig(0.0f, 0.0f, false)});
  std::atomic<bool> stop{false};
  std::atomic<int> badBlocks{0};
  std::thread audio([&] {
    std::vector<float> io(64);
    while (!stop.load()) {
      std::fill(io.begin(), io.end(), 1.0f);
      eq.process(io.data(), io.data());
      // Every block is the whole of one chain: unity or inverted, never a mix.
      const float first = io[0];
      // Exact comparison is possible because 0 dB applied to 1.0 gives exactly 1 or -1.
      if (first != 1.0f && first != -1.0f) ++badBlocks;
      for (float v : io) {
        if (v != first) {
          ++badBlocks;
          break;
        }
      }
    }
  });
  // Even rounds install the inverted chain and odd rounds the plain one, so every swap flips the
  // output's sign.
  for (int i = 0; i < 300; ++i) eq.setFilters({delayConfig(0.0f, 0.0f, (i % 2) == 0)});
  stop = true;
  audio.join();
  EXPECT_EQ(badBlocks.load(), 0);
}

}  // namespace
