// Gain staging and route changes of the 3D engine with the real HRIR set (the
// KEMAR data file the build makes): a loud ordinary 7.1 mix must come out of
// both paths below full scale, the 3D path's limiter must only catch the rare
// peak, 3D must sound about as loud as the downmix (EBU R128), and switching
// between the paths must neither click nor leave the 3D path out of step.
#include <ebur128.h>
#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apo/src/zp_commondsp/downmix.h"
#include "apo/src/zp_commondsp/zp3d_magic.h"
#include "engine_fixture.h"
#include "test_mix.h"

namespace {

constexpr uint32_t kFrames = 480;

class RealDataTest : public EngineTest {
 protected:
  void SetUp() override {
    const std::string data = std::string(KW_DATA_DIR) + "/" + kSystemDataFileName;
    if (!std::filesystem::exists(data)) GTEST_SKIP() << "no KEMAR data file was built";
    EngineTest::SetUp();  // neutral equalisers (empty lists)
    std::filesystem::create_symlink(data, folder + "/" + kSystemDataFileName);
  }
};

double integratedLoudness(const std::vector<float>& stereo) {
  std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> st(ebur128_init(2, 48000, EBUR128_MODE_I),
                                                               [](ebur128_state* s) { ebur128_destroy(&s); });
  EXPECT_EQ(ebur128_add_frames_float(st.get(), stereo.data(), stereo.size() / 2), EBUR128_SUCCESS);
  double lufs = 0;
  EXPECT_EQ(ebur128_loudness_global(st.get(), &lufs), EBUR128_SUCCESS);
  return lufs;
}

std::vector<float> downmix(const std::vector<float>& in, uint32_t channels) {
  std::vector<float> out(in.size() / channels * 2);
  zpdownmix::interleaved(in.data(), channels, out.data(), 2, uint32_t(in.size() / channels));
  return out;
}

float peakOf(const std::vector<float>& v) {
  float m = 0;
  for (float x : v) m = std::max(m, std::fabs(x));
  return m;
}

TEST_F(RealDataTest, GainStagingOfBothPathsAtThreeLevels) {
  // Speech peaking at full scale, 10 dB and 20 dB below, each scaled by the
  // 0.9 the plug-in frame gives a 7.1 stream before the engine.
  struct Level {
    const char* what;
    float peak;
  } levels[] = {{"full scale", 1.0f}, {"-10 dB", 0.316f}, {"-20 dB", 0.1f}};
  const size_t frames = 48000 * 8;
  for (const Level& level : levels) {
    SCOPED_TRACE(level.what);
    std::vector<float> in = testmix::programme71(frames, level.peak);
    for (float& x : in) x *= 0.9f;
    double loudness[2] = {0, 0};
    for (const bool bypass : {false, true}) {
      SCOPED_TRACE(bypass ? "bypass" : "3D");
      ZP3DMagic engine;
      ASSERT_TRUE(engine.init(48000, kFrames, 2, kLayout71));
      ASSERT_TRUE(engine.rendering3d());
      engine.setBypass(bypass);
      const auto out = render(engine, in, 8, 2, kFrames);
      EXPECT_LT(peakOf(out), 1.0f) << "a sample at or above full scale";
      loudness[bypass] = integratedLoudness(out);
      const PeakLimiter& limiter = bypass ? engine.bypassLimiter() : engine.limiter();
      const double limited = double(limiter.limitedSamples()) / double(limiter.samples());
      std::printf("%s %s: %.2f LUFS, peak %.3f, limiter below unity on %.2f %% of samples\n", level.what,
                  bypass ? "bypass" : "3D", loudness[bypass], peakOf(out), 100 * limited);
      if (!bypass) {
        EXPECT_LT(limited, 0.05) << "the limiter is no safety net but a second gain stage";
      }
      if (bypass) {
        const auto plain = downmix(in, 8);
        if (peakOf(plain) < PeakLimiter::kCeiling) {
          EXPECT_EQ(out, plain) << "a downmix that fits is not exact";
        } else {
          EXPECT_GT(limiter.limitedSamples(), 0u);
        }
      }
    }
    EXPECT_NEAR(loudness[0], loudness[1], 3.0) << "3D and bypass differ in loudness";
  }
}

}  // namespace
