#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <random>
#include <vector>

#include "apo/src/zp_commondsp/zp3d_magic.h"
#include "engine_fixture.h"
#include "platform/debug_output.h"
#include "platform/text.h"

namespace {

constexpr uint32_t kFrames = 480;

std::vector<float> noise(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-0.5f, 0.5f);
  std::vector<float> v(n);
  for (float& x : v) x = d(rng);
  return v;
}

// The model's per-ear shift for a loudspeaker at this azimuth and 1.2 m.
int32_t modelShift(int ear, float degrees, float headSize = 0.152f) {
  ITDModel itd(48000);
  itd.radius.store(ITDModel::clampRadius(headSize * 0.5f));
  const float a = degrees * static_cast<float>(M_PI) / 180.0f;
  return itd.shiftFor(ear, 1.2f * std::cos(a), 1.2f * std::sin(a), 0.0f);
}

Quaternion turnAboutZ(double degrees) {
  const double h = degrees * M_PI / 360.0;
  return {std::cos(h), 0, 0, std::sin(h)};
}

TEST_F(EngineTest, ClickFromFrontLeftReachesTheLeftEarFirstByTheModelsDelay) {
  writeData(impulseSet());
  ZP3DMagic engine;
  ASSERT_TRUE(engine.init(48000, kFrames, 2, kLayoutStereo));
  ASSERT_TRUE(engine.rendering3d());
  std::vector<float> in(2 * kFrames * 4, 0.0f);
  in[2 * 100] = 1.0f;  // a click on front left (30 degrees), frame 100
  const auto out = render(engine, in, 2, 2, kFrames);
  const auto L = channel(out, 2, 0), R = channel(out, 2, 1);
  const int32_t nL = modelShift(0, 30.0f), nR = modelShift(1, 30.0f);
  ASSERT_LT(nL, nR);
  EXPECT_EQ(peakIndex(L), size_t(100 + kDataOnset + nL));
  EXPECT_EQ(peakIndex(R), size_t(100 + kDataOnset + nR));
  // Both ears hear the click at full level: the data carry no level difference.
  EXPECT_NEAR(L[peakIndex(L)], R[peakIndex(R)], 0.02f);
}

TEST_F(EngineTest, HeadTurnedLeftMovesAFrontSourceToTheRightEar) {
  writeData(impulseSet());
  ZP3DMagic engine;
  ASSERT_TRUE(engine.init(48000, kFrames, 2, kLayout51));
  // The engine turns the loudspeakers; a head turned 90 degrees left turns
  // them 90 degrees right.
  const Quaternion q = quaternionInverse(turnAboutZ(90));
  engine.setHeadOrientation(float(q.w), float(q.x), float(q.y), float(q.z));
  std::vector<float> in(6 * kFrames * 3, 0.0f);
  in[6 * 50 + 2] = 1.0f;  // centre channel
  const auto out = render(engine, in, 6, 2, kFrames);
  const auto L = channel(out, 2, 0), R = channel(out, 2, 1);
  EXPECT_EQ(peakIndex(R), size_t(50 + kDataOnset + modelShift(1, 270.0f)));
  EXPECT_EQ(peakIndex(L), size_t(50 + kDataOnset + modelShift(0, 270.0f)));
  EXPECT_LT(peakIndex(R), peakIndex(L));
}

TEST_F(EngineTest, BypassIsTheExactDownmix) {
  writeData(impulseSet());
  struct Case {
    uint32_t layout, channels;
  };
  for (const Case c : {Case{kLayoutMono, 1}, Case{kLayoutStereo, 2}, Case{kLayout51, 6},
                       Case{kLayout71, 8}}) {
    ZP3DMagic engine;
    ASSERT_TRUE(engine.init(48000, kFrames, 2, c.layout));
    engine.setBypass(true);
    // Five channels per ear that cannot reach the limiter's ceiling together.
    auto in = noise(size_t{c.channels} * kFrames * 3, c.channels);
    for (float& x : in) x *= 0.38f;
    const auto out = render(engine, in, c.channels, 2, kFrames);
    for (size_t k = 0; k < out.size() / 2; ++k) {
      const float* x = &in[k * c.channels];
      float l = x[0], r = x[0];
      if (c.channels == 2) r = x[1];
      if (c.channels == 6) {
        l = x[0] + x[2] + x[3] + x[4];
        r = x[1] + x[2] + x[3] + x[5];
      }
      if (c.channels == 8) {
        l = x[0] + x[2] + x[3] + x[4] + x[6];
        r = x[1] + x[2] + x[3] + x[5] + x[7];
      }
      ASSERT_EQ(out[2 * k], l) << c.channels << " frame " << k;
      ASSERT_EQ(out[2 * k + 1], r) << c.channels << " frame " << k;
    }
  }
}

TEST_F(EngineTest, WithoutHrirDataTheEngineFallsBackToTheDownmix) {
  // No data file in the folder: the 3D path has nothing to render with.
  ZP3DMagic engine;
  ASSERT_TRUE(engine.init(48000, kFrames, 2, kLayout51));
  EXPECT_FALSE(engine.rendering3d());
  auto in = noise(6 * kFrames * 2, 7);
  for (float& x : in) x *= 0.48f;  // below the limiter's ceiling
  const auto out = render(engine, in, 6, 2, kFrames);
  for (size_t k = 0; k < out.size() / 2; ++k) {
    const float* x = &in[k * 6];
    ASSERT_EQ(out[2 * k], x[0] + x[2] + x[3] + x[4]);
    ASSERT_EQ(out[2 * k + 1], x[1] + x[2] + x[3] + x[5]);
  }
}

// Then both ears take the 3D path's fixed trim.
TEST_F(EngineTest, LfeReachesBothEarsAtHalfLevelAndExtraOutputsAreSilent) {
  writeData(impulseSet());
  ZP3DMagic engine;
  ASSERT_TRUE(engine.init(48000, kFrames, 4, kLayout51));
  EXPECT_EQ(engine.sources().size(), 6u);
  EXPECT_EQ(engine.sources()[3].first, nullptr);
  std::vector<float> in(6 * kFrames * 2, 0.0f);
  const auto lfe = noise(kFrames * 2, 3);
  for (size_t k = 0; k < lfe.size(); ++k) {
    in[6 * k + 3] = lfe[k];
    in[6 * k + 2] = 0.0f;
  }
  const auto out = render(engine, in, 6, 4, kFrames);
  for (size_t k = 0; k < lfe.size(); ++k) {
    ASSERT_EQ(out[4 * k], 0.5f * lfe[k] * ZP3DMagic::k3dTrim);
    ASSERT_EQ(out[4 * k + 1], 0.5f * lfe[k] * ZP3DMagic::k3dTrim);
    ASSERT_EQ(out[4 * k + 2], 0.0f);
    ASSERT_EQ(out[4 * k + 3], 0.0f);
  }
}

TEST_F(EngineTest, UnknownLayoutIsRefusedButProcessingGoesOn) {
  writeData(impulseSet());
  ZP3DMagic fresh;
  EXPECT_FALSE(fresh.init(48000, kFrames, 2, 5));
  std::vector<float> in(8 * kFrames, 1.0f), out(2 * kFrames, 7.0f);
  fresh.process(in.data(), out.data());
  EXPECT_EQ(out, std::vector<float>(2 * kFrames, 0.0f));  // no channel known: silence

  ZP3DMagic engine;
  ASSERT_TRUE(engine.init(48000, kFrames, 2, kLayout71));
  // A new block size with an unknown layout keeps the loudspeakers, rebuilt
  // for the new size (ASan watches the buffers).
  EXPECT_FALSE(engine.init(48000, 256, 2, 5));
  EXPECT_EQ(engine.sources().size(), 8u);
  EXPECT_EQ(engine.sources()[0].first->blockSize, 256u);
  std::vector<float> in8(8 * 256 * 2, 0.1f), out2(2 * 256 * 2);
  for (int b = 0; b < 2; ++b) engine.process(&in8[b * 8 * 256], &out2[b * 2 * 256]);
  EXPECT_NE(out2[2 * 256 + 10], 0.0f);

  EXPECT_FALSE(engine.init(48000, 0, 2, kLayout71));  // no block at all
  EXPECT_EQ(engine.layout(), uint32_t(kLayoutNone));
  engine.process(nullptr, nullptr);  // does nothing
}

TEST_F(EngineTest, SetterResults) {
  writeEq("EqConfig-Belk.xml", eqFile());
  ZP3DMagic engine;
  ZPSysConfig* config = ZPSysConfig::acquire();
  struct Preset {
    uint32_t preset;
    bool result;
    float metres;
  };
  for (const Preset p : {Preset{0, true, 0.1143f}, Preset{1, true, 0.1524f}, Preset{2, true, 0.1778f},
                         Preset{3, false, 0.1778f}}) {
    EXPECT_EQ(engine.setHeadSizePreset(p.preset), p.result) << p.preset;
    EXPECT_FLOAT_EQ(config->headSize(), p.metres) << p.preset;
  }
  EXPECT_TRUE(engine.setHeadphoneType(kModelBelk));
  EXPECT_FALSE(engine.setHeadphoneType(kModelBelk));  // the same model again loads nothing
  EXPECT_FALSE(engine.setHeadphoneType(kModelEvrin));  // no file for it
  EXPECT_FALSE(engine.setHeadphoneType(9));
  EXPECT_EQ(engine.reserved(), 0);
  ZPSysConfig::release();
}

class RefreshTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    writeData(impulseSet());
    engine = std::make_unique<ZP3DMagic>();
    ASSERT_TRUE(engine->init(48000, kFrames, 2, kLayoutStereo));
    in.assign(2 * kFrames, 0.1f);
    out.assign(2 * kFrames, 0.0f);
  }
  void TearDown() override {
    engine.reset();
    EngineTest::TearDown();
  }
  void block() { engine->process(in.data(), out.data()); }
  uint64_t refreshes() const { return engine->sources()[0].first->virtualizer->refreshCount; }
  void turn(double degrees) {
    const Quaternion q = turnAboutZ(degrees);
    engine->setHeadOrientation(float(q.w), float(q.x), float(q.y), float(q.z));
  }

  std::unique_ptr<ZP3DMagic> engine;
  std::vector<float> in, out;
};

TEST_F(RefreshTest, AStillHeadRefreshesOnceAndAMoveRefreshesOnce) {
  for (int i = 0; i < 10; ++i) block();
  EXPECT_EQ(refreshes(), 1u);
  turn(10);
  for (int i = 0; i < 10; ++i) block();
  EXPECT_EQ(refreshes(), 2u);  // one move, then still: no refresh per block
  turn(10);                    // the same orientation again
  for (int i = 0; i < 3; ++i) block();
  EXPECT_EQ(refreshes(), 2u);
}

TEST_F(RefreshTest, SmallStepsAddUpUntilTheyCrossHalfADegree) {
  block();
  ASSERT_EQ(refreshes(), 1u);
  turn(0.4);
  block();
  EXPECT_EQ(refreshes(), 1u);
  turn(0.8);  // 0.8 degrees from the rendered direction
  block();
  EXPECT_EQ(refreshes(), 2u);
  turn(0.6);  // 0.2 back
  block();
  EXPECT_EQ(refreshes(), 2u);
}

// While the head turns every block, the seven loudspeakers of 7.1 share the
// movement refreshes: at most kMovementRefreshesPerBlock per block, each
// loudspeaker in turn, none left behind.
TEST_F(EngineTest, TurningHeadSharesRefreshesAmongTheLoudspeakers) {
  writeData(impulseSet());
  ZP3DMagic engine;
  ASSERT_TRUE(engine.init(48000, kFrames, 2, kLayout71));
  std::vector<float> in(8 * kFrames, 0.1f), out(2 * kFrames);
  engine.process(in.data(), out.data());  // every first pair at once
  const auto counts = [&] {
    std::vector<uint64_t> c;
    for (const auto& [source, position] : engine.sources()) {
      if (source != nullptr) c.push_back(source->virtualizer->refreshCount);
    }
    return c;
  };
  ASSERT_EQ(counts(), std::vector<uint64_t>(7, 1));
  constexpr int kBlocks = 70;
  uint64_t before = 7;
  for (int b = 1; b <= kBlocks; ++b) {
    const Quaternion q = turnAboutZ(0.9 * b);
    engine.setHeadOrientation(float(q.w), float(q.x), float(q.y), float(q.z));
    engine.process(in.data(), out.data());
    uint64_t total = 0;
    for (uint64_t c : counts()) total += c;
    EXPECT_LE(total - before, ZP3DMagic::kMovementRefreshesPerBlock) << b;
    before = total;
  }
  for (uint64_t c : counts()) {
    // 70 blocks, 2 refreshes a block over 7 loudspeakers: 20 each.
    EXPECT_GE(c, 1u + kBlocks * ZP3DMagic::kMovementRefreshesPerBlock / 7 - 1);
  }
  // A single move of a still head is taken at once by as many as may.
  const Quaternion q = turnAboutZ(0.9 * kBlocks + 10.0);
  engine.setHeadOrientation(float(q.w), float(q.x), float(q.y), float(q.z));
  for (int b = 0; b < 4; ++b) engine.process(in.data(), out.data());
  for (const auto& [source, position] : engine.sources()) {
    if (source != nullptr) {
      EXPECT_FALSE(source->virtualizer->turnedSinceRefresh());
    }
  }
}

TEST_F(RefreshTest, ConfigurationEventsForceARefresh) {
  block();
  ZPSysConfig* config = ZPSysConfig::acquire();
  config->raise(ConfigEvent::SystemDataLoaded);
  block();
  EXPECT_EQ(refreshes(), 2u);
  config->raise(ConfigEvent::ItdEnableChanged);
  block();
  EXPECT_EQ(refreshes(), 3u);
  engine->setHeadSize(0.1778f);
  block();
  EXPECT_EQ(refreshes(), 4u);
  EXPECT_FLOAT_EQ(engine->sources()[0].first->virtualizer->itd.radius.load(), 0.0889f);
  block();
  EXPECT_EQ(refreshes(), 4u);
  ZPSysConfig::release();
}

TEST_F(EngineTest, TheHeadSizeReachesTheDelayOfEveryLaterEngine) {
  writeData(impulseSet());
  {
    ZP3DMagic first;
    first.setHeadSize(0.1778f);
  }
  // The configuration went with the last engine; a head size given to this
  // engine before its init still shapes the very first pair.
  ZP3DMagic engine;
  engine.setHeadSize(0.1778f);
  ASSERT_TRUE(engine.init(48000, kFrames, 2, kLayout71));
  std::vector<float> in(8 * kFrames * 2, 0.0f);
  in[8 * 10 + 6] = 1.0f;  // side left, 90 degrees
  const auto out = render(engine, in, 8, 2, kFrames);
  EXPECT_EQ(peakIndex(channel(out, 2, 1)), size_t(10 + kDataOnset + modelShift(1, 90.0f, 0.1778f)));
  EXPECT_EQ(modelShift(1, 90.0f, 0.1778f), 60);
}

TEST_F(EngineTest, ANewEqualiserFileReachesTheRunningEngine) {
  writeData(impulseSet());
  ZP3DMagic engine;
  ASSERT_TRUE(engine.init(48000, kFrames, 2, kLayout51));
  std::vector<float> in(6 * kFrames, 0.0f);
  for (size_t k = 0; k < kFrames; ++k) in[6 * k + 3] = 1.0f;  // LFE only
  std::vector<float> out(2 * kFrames);
  engine.process(in.data(), out.data());
  EXPECT_EQ(out[100], 0.5f * ZP3DMagic::k3dTrim);

  const std::string halfGain =
      "<Filter type=\"Delay\"><DelaySecs>0</DelaySecs><dBGain>-6.0206</dBGain></Filter>";
  writeEq("EqConfig-Arvo.xml", eqFile(halfGain, 300.0f));
  ASSERT_TRUE(engine.setHeadphoneType(kModelArvo));
  engine.process(in.data(), out.data());
  EXPECT_NEAR(out[100], 0.25f * ZP3DMagic::k3dTrim, 1e-4);
  EXPECT_NEAR(out[101], 0.25f * ZP3DMagic::k3dTrim, 1e-4);
  for (const auto& [source, position] : engine.sources()) {
    if (source != nullptr) {
      EXPECT_FLOAT_EQ(source->virtualizer->crossover->crossover, 300.0f);
    }
  }
}

// A shelf steeper than its boost allows: refused for its coefficients.
TEST_F(EngineTest, ARefusedEqualiserRecordIsLoggedOncePerFileLoad) {
  writeData(impulseSet());
  const std::string bad =
      "<Filter type=\"LowShelf\"><F0>300</F0><QFactor>1</QFactor><dBGain>0</dBGain><dBBoost>12</dBBoost>"
      "<Slope>10</Slope></Filter>";
  writeEq("EqConfig.xml", eqFile(bad));
  writeEq("EqConfig-Dask.xml", eqFile(bad));
  std::vector<std::string> lines;
  std::mutex linesLock;
  kwplat::setDebugOutputHook([&](std::u16string_view l) {
    std::lock_guard g(linesLock);
    lines.push_back(kwplat::toUtf8(l));
  });
  auto refusals = [&] {
    std::lock_guard g(linesLock);
    return std::count_if(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.find("refused (coefficients)") != std::string::npos; });
  };
  {
    // Two engines (the plug-in's and one prepared for another block length),
    // each with a left and a right post equaliser built from the file.
    ZP3DMagic first, second;
    ASSERT_TRUE(first.init(48000, kFrames, 2, kLayout71));
    ASSERT_TRUE(second.init(48000, 256, 2, kLayout71));
    EXPECT_EQ(refusals(), 1) << "once for the file, not once per section";
    // The file taken in again (another model's copy): reported again.
    ASSERT_TRUE(first.setHeadphoneType(kModelDask));
    EXPECT_EQ(refusals(), 2);
  }
  kwplat::setDebugOutputHook({});
}

TEST_F(EngineTest, CalibrationSurvivesANewBlockSize) {
  writeData(impulseSet());
  ZP3DMagic engine;
  ASSERT_TRUE(engine.init(48000, kFrames, 2, kLayoutStereo));
  std::vector<float> fir(2 * kHrirLength, 0.0f);
  fir[0] = 1.0f;                 // left: as it is
  fir[kHrirLength + 0] = -1.0f;  // right: inverted
  engine.setCalibration(fir.data());
  engine.setCalibrationEnabled(true);
  EXPECT_TRUE(engine.calibrationOn());
  engine.uninit();
  ASSERT_TRUE(engine.init(48000, 256, 2, kLayoutStereo));
  EXPECT_TRUE(engine.calibrationOn());
  EXPECT_EQ(engine.calibrationConvolver(0)->B, 256u);
  std::vector<float> in(2 * 256 * 2, 0.0f);
  in[2 * 20] = 1.0f;
  in[2 * 20 + 1] = 1.0f;  // the same click on both fronts: symmetric ears
  const auto out = render(engine, in, 2, 2, 256);
  const auto L = channel(out, 2, 0), R = channel(out, 2, 1);
  const size_t p = peakIndex(L);
  EXPECT_GT(L[p], 0.5f);
  EXPECT_NEAR(R[p], -L[p], 1e-4);
}

// After an impulse the filter states decay towards zero; without flushing they
// pass into the subnormal range (or stay there), where every block costs more.
// Two seconds later every state is zero or a normal number, and the caller's
// floating-point mode is as it was.
TEST_F(EngineTest, StatesAfterSilenceAreZeroOrNormal) {
  writeData(impulseSet());
  writeEq("EqConfig.xml",
          eqFile("<Filter type=\"Peaking\"><F0>60</F0><QFactor>4</QFactor><dBBoost>6</dBBoost></Filter>"
                 "<Filter type=\"LowPass\"><F0>40</F0><QFactor>0.7</QFactor></Filter>",
                 150.0f));
  ZP3DMagic engine;
  ASSERT_TRUE(engine.init(48000, kFrames, 2, kLayout71));
  // The control bits; the low six are sticky status flags.
  const auto control = [] { return _mm_getcsr() & ~0x3Fu; };
  const unsigned mode = control();
  std::vector<float> in(8 * kFrames, 0.0f), out(2 * kFrames);
  for (int c = 0; c < 8; ++c) in[c] = 1.0f;
  engine.process(in.data(), out.data());
  EXPECT_EQ(control(), mode);
  std::fill(in.begin(), in.end(), 0.0f);
  for (uint32_t b = 0; b < 2 * 48000 / kFrames; ++b) engine.process(in.data(), out.data());
  EXPECT_EQ(control(), mode);

  const auto usable = [](double v) {
    const int c = std::fpclassify(v);
    return c == FP_ZERO || c == FP_NORMAL;
  };
  std::vector<const ZPDSPBiquad*> sections;
  for (int ear = 0; ear < 2; ++ear) {
    for (const DSPObject* u : engine.postEqualiser(ear)->units()) {
      if (const auto* b = dynamic_cast<const ZPDSPBiquad*>(u)) sections.push_back(b);
    }
  }
  ASSERT_EQ(sections.size(), 4u);
  for (const auto& [source, position] : engine.sources()) {
    if (source == nullptr) continue;
    const LinkwitzReileyLR4& x = *source->virtualizer->crossover;
    for (const ZPDSPBiquad* b : {static_cast<const ZPDSPBiquad*>(&x.low1), static_cast<const ZPDSPBiquad*>(&x.low2),
                                 static_cast<const ZPDSPBiquad*>(&x.high1), static_cast<const ZPDSPBiquad*>(&x.high2)}) {
      sections.push_back(b);
    }
  }
  for (const ZPDSPBiquad* b : sections) {
    for (double v : {b->x1, b->x2, b->y1, b->y2}) EXPECT_TRUE(usable(v)) << b->name << " " << v;
  }
  for (float v : out) EXPECT_TRUE(usable(v)) << v;
}

TEST(DistanceAttenuation, ModelsAndRamps) {
  struct Case {
    int32_t model;
    float d, expected;
  };
  const Case cases[] = {{0, 0.5f, 1.0f},  {0, 1.5f, 0.5f},        {0, 2.5f, 0.0f},
                        {1, 1.5f, 0.25f}, {1, 3.0f, 0.0f},        {2, 1.0f, 1.0f},
                        {2, 1.5f, 2.0f / 3.0f}, {2, 4.0f, 0.5f},  {3, 1.5f, 2.0f / 3.0f},
                        {3, 2.2f, 0.5f * 0.04f / 0.16f}, {3, 2.4f, 0.0f}, {4, 9.0f, 1.0f}};
  for (const Case& c : cases) {
    DistanceAttenuation a;
    a.model = c.model;
    std::vector<float> buffer(100, 1.0f);
    a.apply(c.d, buffer.data(), buffer.size());
    EXPECT_NEAR(a.gain, c.expected, 1e-5) << c.model << " at " << c.d;
    // The block ramps from the old gain (1) towards the new one.
    EXPECT_FLOAT_EQ(buffer[0], 1.0f);
    EXPECT_NEAR(buffer[50], 1.0f + 0.5f * (c.expected - 1.0f), 1e-5);
  }
  DistanceAttenuation unknown;
  unknown.model = 17;
  unknown.gain = 0.3f;
  std::vector<float> buffer(10, 1.0f);
  unknown.apply(1.5f, buffer.data(), buffer.size());
  EXPECT_FLOAT_EQ(unknown.gain, 0.3f);
  EXPECT_FLOAT_EQ(buffer[9], 0.3f);  // steady gain other than 1 scales the block
}

TEST(PeakLimiter, AtRestCatchesAPeakAnywhereInTheBlock) {
  // A limiter at rest skips blocks that stay below its ceiling: a single peak
  // in either ear, in a vector's lane or in the odd frames after the last
  // whole vector, must still be cut and counted; a NaN is no peak.
  struct Case {
    uint32_t frames;
    size_t at;
    bool rightEar;
    float value;
    bool cut;
  };
  const Case cases[] = {
      {480, 0, false, 1.5f, true},   {480, 3, true, -1.5f, true},  {483, 482, true, 1.2f, true},
      {483, 481, false, -2.0f, true}, {3, 2, true, 1.1f, true},     {480, 17, false, 0.98f, false},
      {483, 482, true, std::nanf(""), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames, at " << c.at << (c.rightEar ? " right" : " left"));
    PeakLimiter limiter;
    limiter.prepare(48000);
    std::vector<float> left(c.frames, 0.25f), right(c.frames, -0.25f);
    (c.rightEar ? right : left)[c.at] = c.value;
    const std::vector<float> l0 = left, r0 = right;
    limiter.process(left.data(), right.data(), c.frames);
    EXPECT_EQ(limiter.samples(), c.frames);
    if (c.cut) {
      EXPECT_LE(std::fabs((c.rightEar ? right : left)[c.at]), PeakLimiter::kCeiling);
      EXPECT_GE(limiter.limitedSamples(), 1u);  // and the release after it
      EXPECT_LT(limiter.gain(), 1.0f);
    } else {
      EXPECT_EQ(limiter.limitedSamples(), 0u);
      EXPECT_EQ(limiter.gain(), 1.0f);
      for (uint32_t k = 0; k < c.frames; ++k) {
        if (k == c.at) continue;
        EXPECT_EQ(left[k], l0[k]) << k;
        EXPECT_EQ(right[k], r0[k]) << k;
      }
    }
  }
}

TEST(PeakLimiter, ComesBackToUnityGainAfterItActed) {
  // However deep it cut, two seconds below the ceiling (twenty release times)
  // bring the gain back to exactly one: quiet sound after it passes untouched,
  // as it does through a limiter that never acted.
  for (const float peak : {1.0f, 1.2f, 2.0f, 8.0f}) {
    SCOPED_TRACE(peak);
    PeakLimiter limiter;
    limiter.prepare(48000);
    std::vector<float> left(480, 0.0f), right(480, 0.0f);
    left[100] = peak;
    limiter.process(left.data(), right.data(), 480);
    EXPECT_LE(left[100], PeakLimiter::kCeiling);
    EXPECT_LT(limiter.gain(), 1.0f);
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    for (int block = 0; block < 200; ++block) {
      for (size_t i = 0; i < 480; ++i) left[i] = right[i] = d(gen);
      limiter.process(left.data(), right.data(), 480);
    }
    EXPECT_EQ(limiter.gain(), 1.0f);
    std::vector<float> quiet(480), l(480), r(480);
    for (float& v : quiet) v = d(gen);
    l = r = quiet;
    limiter.process(l.data(), r.data(), 480);
    EXPECT_EQ(l, quiet);
    EXPECT_EQ(r, quiet);
  }
}

}  // namespace
