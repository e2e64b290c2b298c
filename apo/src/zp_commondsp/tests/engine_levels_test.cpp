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
      std::printf("%s %s: %.2f LUFS, peak %.3f, limiter cutting (more than 0.01 dB) on %.2f %% of samples\n", level.what,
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

namespace {

// Share of a signal's energy above `hz` in a Blackman-Harris window of
// `length` samples centred on `centre` (sidelobes near -92 dB, so a pure tone
// leaves nothing up there).
double energyAbove(const std::vector<float>& v, size_t centre, size_t length, double hz) {
  std::vector<double> x(length);
  for (size_t i = 0; i < length; ++i) {
    const double a = 2 * M_PI * double(i) / double(length - 1);
    const double w = 0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) - 0.01168 * std::cos(3 * a);
    x[i] = w * v[centre - length / 2 + i];
  }
  std::vector<fftw_complex> X(length / 2 + 1);
  fftw_plan p = fftw_plan_dft_r2c_1d(int(length), x.data(), X.data(), FFTW_ESTIMATE);
  fftw_execute(p);
  fftw_destroy_plan(p);
  double above = 0, all = 0;
  for (size_t k = 0; k < X.size(); ++k) {
    const double e = X[k][0] * X[k][0] + X[k][1] * X[k][1];
    all += e;
    if (double(k) * 48000.0 / double(length) >= hz) above += e;
  }
  return all > 0 ? above / all : 0;
}

double db(double ratio) { return 10 * std::log10(std::max(ratio, 1e-30)); }

// The real set with the head turning (a full turn every second, pitched a
// little, so the loudspeakers cross many triangles and meet each other's
// directions): the pairs the engine sums from its stored spectra render what
// pairs interpolated and transformed in the time domain render, up to float
// rounding, over block lengths and layouts (while the store fills, a few
// entries a block, pairs it cannot build yet come from the time domain).
TEST_F(RealDataTest, PairsFromStoredSpectraRenderAsTimeDomainPairs) {
  for (const uint32_t frames : {480u, 256u}) {
    for (const uint32_t layout : {uint32_t(kLayoutStereo), uint32_t(kLayout71)}) {
      const uint32_t channels = layout == kLayoutStereo ? 2 : 8;
      SCOPED_TRACE(std::to_string(frames) + " frames, " + std::to_string(channels) + " channels");
      const size_t blocks = 2 * 48000 / frames;
      std::vector<float> in = testmix::programme71(blocks * frames, 0.5f);
      if (channels == 2) {
        std::vector<float> stereo(blocks * frames * 2);
        for (size_t k = 0; k < blocks * frames; ++k) {
          stereo[2 * k] = in[8 * k];
          stereo[2 * k + 1] = in[8 * k + 1];
        }
        in.swap(stereo);
      }
      std::vector<float> out[2];
      uint64_t fills = 0, hits = 0;
      for (const bool stored : {true, false}) {
        ZP3DMagic engine;
        engine.setHrirSpectraEnabled(stored);
        ASSERT_TRUE(engine.init(48000, frames, 2, layout));
        ASSERT_TRUE(engine.rendering3d());
        ASSERT_EQ(engine.hrirSpectra() != nullptr, stored);
        out[stored].assign(blocks * frames * 2, 0.0f);
        for (size_t b = 0; b < blocks; ++b) {
          const double t = double(b * frames) / 48000.0;
          const double yaw = M_PI * t, pitch = 0.1 * std::sin(2 * M_PI * t);
          // yaw about z, then pitch about y
          const double w = std::cos(yaw) * std::cos(pitch), x = -std::sin(yaw) * std::sin(pitch),
                       y = std::cos(yaw) * std::sin(pitch), z = std::sin(yaw) * std::cos(pitch);
          engine.setHeadOrientation(float(w), float(x), float(y), float(z));
          engine.process(&in[b * frames * channels], &out[stored][b * frames * 2]);
        }
        if (stored) {
          fills = engine.hrirSpectra()->fills();
          hits = engine.hrirSpectra()->hits();
        }
      }
      float error = 0;
      for (size_t k = 0; k < out[0].size(); ++k) error = std::max(error, std::fabs(out[1][k] - out[0][k]));
      const float peak = peakOf(out[0]);
      std::printf("%u frames, %u channels: peak %.3f, largest difference %.3g; %llu entries transformed, %llu reused\n",
                  frames, channels, double(peak), double(error), (unsigned long long)fills, (unsigned long long)hits);
      EXPECT_GT(peak, 0.1f);
      EXPECT_LE(error, 2e-6f * peak);
      EXPECT_GT(hits, 0u) << "the turning head reused no stored entry";
      EXPECT_LE(fills, blocks * HrirSpectra::kFillsPerBlock);
    }
  }
}

}  // namespace

// Switching 3D on or off, with a 1 kHz tone on every loudspeaker: the border
// fades over one block (nothing above 3 kHz, where a pure tone has nothing,
// comes within 60 dB of the tone), and the first whole 3D block after a
// bypass is what an engine that never left 3D renders (the loudspeakers were
// fed all along).
TEST_F(RealDataTest, RouteChangesFadeAndThe3dPathStaysInStep) {
  constexpr size_t kSwitchBlock = 20, kBlocks = 30;
  for (const uint32_t layout : {uint32_t(kLayoutStereo), uint32_t(kLayout71)}) {
    const uint32_t channels = layout == kLayoutStereo ? 2 : 8;
    std::vector<float> in(kBlocks * kFrames * channels, 0.0f);
    for (size_t k = 0; k < kBlocks * kFrames; ++k)
      for (uint32_t c = 0; c < channels; ++c)
        if (c != 3 || channels == 2) in[k * channels + c] = float(0.1 * std::sin(2 * M_PI * 1000.0 * double(k) / 48000.0));
    for (const bool toBypass : {true, false}) {
      SCOPED_TRACE(std::to_string(channels) + (toBypass ? " channels, 3D off" : " channels, 3D on"));
      ZP3DMagic switched, steady3d;
      ASSERT_TRUE(switched.init(48000, kFrames, 2, layout));
      ASSERT_TRUE(steady3d.init(48000, kFrames, 2, layout));
      switched.setBypass(!toBypass);
      std::vector<float> out(kBlocks * kFrames * 2), reference(kBlocks * kFrames * 2);
      for (size_t b = 0; b < kBlocks; ++b) {
        if (b == kSwitchBlock) switched.setBypass(toBypass);
        switched.process(&in[b * kFrames * channels], &out[b * kFrames * 2]);
        steady3d.process(&in[b * kFrames * channels], &reference[b * kFrames * 2]);
      }
      for (uint32_t ear = 0; ear < 2; ++ear) {
        const auto v = channel(out, 2, ear);
        const double residual = energyAbove(v, kSwitchBlock * kFrames, 4096, 3000.0);
        std::printf("%u channels, %s, ear %u: above 3 kHz at the border %.1f dB\n", channels,
                    toBypass ? "off" : "on", ear, db(residual));
        EXPECT_LT(db(residual), -60.0) << "ear " << ear;
        if (!toBypass) {
          const auto r = channel(reference, 2, ear);
          double error = 0, signal = 0;
          for (size_t k = (kSwitchBlock + 1) * kFrames; k < (kSwitchBlock + 2) * kFrames; ++k) {
            error += double(v[k] - r[k]) * double(v[k] - r[k]);
            signal += double(r[k]) * double(r[k]);
          }
          std::printf("  first 3D block against a continuous render: %.1f dB\n", db(error / signal));
          EXPECT_LT(db(error / signal), -60.0) << "ear " << ear;
        }
      }
    }
  }
}
