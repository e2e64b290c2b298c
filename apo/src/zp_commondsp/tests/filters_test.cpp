/*
 * Holds the second-order filter sections, the delay and the two-band crossover to values worked
 * out by hand and to plain reference runs. Sections take their coefficients from setParameters,
 * after which a test evaluates the response or sends noise through process; the delay has its
 * settings in fields that configure turns into a sample count. History left by one process call
 * feeds the next, so several tests run two objects over the same blocks in step. Crossover
 * comparisons of that kind are bit for bit, while those against the filter recursion allow 1e-6
 * for rounding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <algorithm>
#include <memory>
#include <string>

#include "apo/src/zp_sysconfig/dsp_log.h"
#include "dsp_test_util.h"
#include "platform/debug_output.h"
#include "platform/text.h"

namespace {

constexpr double kFs = 48000.0;

// Builds a section for 48 kHz and blocks of 64 samples with its parameters already applied. The
// concrete type is kept so that tests can read and alter the coefficient fields.
template <typename T>
std::unique_ptr<T> makeFilter(const FilterConfig& c) {
  auto f = std::make_unique<T>(48000, 64);
  f->setParameters(c);
  return f;
}

// Each row computes the gain of a newly built filter at one frequency and compares it in dB with
// the value that theory gives there.
TEST(Filters, ResponsesMatchTheAnalyticTargets) {
  struct Case {
    const char* what;
    // Deferred in a lambda, so the filter is built when its row is checked and no state passes
    // from row to row.
    std::function<double()> measuredDb;
    double expectedDb;
    double toleranceDb;
  };
  // The arguments of filterConfig are type, F0, Q, output gain in dB, curve gain in dB and shelf
  // slope. The two gains add in dB, so 3 and -9 give -6 at the peak. A shelf reaches half its dB
  // gain at F0, hence 3 for +6. A lowpass or highpass has a gain of Q at F0: 0.7071 is -3.01 dB
  // and 2 is +6.02 dB. The high shelf's top is probed at 23990 Hz, just below half the sample
  // rate.
  const std::vector<Case> cases = {
      {"peaking +6 at F0", [] { return magnitudeDb(*makeFilter<PeakingFilter>(filterConfig(1, 1000, 1.0f, 0, 6)), 1000, kFs); }, 6.0, 0.01},
      {"peaking -9 at F0 plus 3 dB gain", [] { return magnitudeDb(*makeFilter<PeakingFilter>(filterConfig(1, 2000, 2.0f, 3, -9)), 2000, kFs); }, -6.0, 0.01},
      {"peaking far away", [] { return magnitudeDb(*makeFilter<PeakingFilter>(filterConfig(1, 1000, 4.0f, 0, 6)), 20, kFs); }, 0.0, 0.05},
      {"low shelf +6 at DC", [] { return magnitudeDb(*makeFilter<LowShelfFilter>(filterConfig(3, 300, 0, 0, 6, 1)), 1, kFs); }, 6.0, 0.01},
      {"low shelf +6 top", [] { return magnitudeDb(*makeFilter<LowShelfFilter>(filterConfig(3, 300, 0, 0, 6, 1)), 20000, kFs); }, 0.0, 0.05},
      {"low shelf midpoint", [] { return magnitudeDb(*makeFilter<LowShelfFilter>(filterConfig(3, 300, 0, 0, 6, 1)), 300, kFs); }, 3.0, 0.05},
      {"high shelf -8 at top", [] { return magnitudeDb(*makeFilter<HighShelfFilter>(filterConfig(4, 3000, 0, 0, -8, 0.5f)), 23990, kFs); }, -8.0, 0.05},
      {"high shelf -8 at DC", [] { return magnitudeDb(*makeFilter<HighShelfFilter>(filterConfig(4, 3000, 0, 0, -8, 0.5f)), 1, kFs); }, 0.0, 0.01},
      {"lowpass Q .7071 at F0", [] { return magnitudeDb(*makeFilter<LowpassFilter>(filterConfig(5, 1000, 0.70710677f, 0, 0)), 1000, kFs); }, -3.0103, 0.01},
      {"lowpass Q 2 at F0", [] { return magnitudeDb(*makeFilter<LowpassFilter>(filterConfig(5, 1000, 2, 0, 0)), 1000, kFs); }, 20 * std::log10(2.0), 0.01},
      {"highpass at F0", [] { return magnitudeDb(*makeFilter<HighpassFilter>(filterConfig(6, 500, 0.70710677f, 0, 0)), 500, kFs); }, -3.0103, 0.01},
      {"highpass at DC", [] { return magnitudeDb(*makeFilter<HighpassFilter>(filterConfig(6, 500, 0.70710677f, 0, 0)), 0.5, kFs); }, -120.0, 60.0},
      {"bandpass peak", [] { return magnitudeDb(*makeFilter<BandpassFilter>(filterConfig(7, 4000, 3, 0, 0)), 4000, kFs); }, 0.0, 0.01},
      {"notch null", [] { return magnitudeDb(*makeFilter<NotchFilter>(filterConfig(2, 1000, 5, 0, 0)), 1000, kFs); }, -100.0, 40.0},
      {"band stop far", [] { return magnitudeDb(*makeFilter<BandStopFilter>(filterConfig(8, 1000, 5, 0, 0)), 100, kFs); }, 0.0, 0.05},
      {"all-pass is flat", [] { return magnitudeDb(*makeFilter<AllPassFilter>(filterConfig(0, 1000, 1, 0, 0)), 3333, kFs); }, 0.0, 0.001},
      {"butterworth LP at F0", [] { return magnitudeDb(*makeFilter<ButterworthLPFilter>(filterConfig(9, 150, 9, 0, 0)), 150, kFs); }, -3.0103, 0.01},
      {"butterworth HP at F0", [] { return magnitudeDb(*makeFilter<ButterworthHPFilter>(filterConfig(10, 150, 0, 0, 0)), 150, kFs); }, -3.0103, 0.01},
      {"output gain 6 dB on all-pass", [] { return magnitudeDb(*makeFilter<AllPassFilter>(filterConfig(0, 1000, 1, 6, 0)), 100, kFs); }, 20 * std::log10(std::pow(10.0, 0.3)), 0.001},
  };
  for (const Case& c : cases) {
    const double got = c.measuredDb();
    // Close to a zero of the response the measured depth depends on rounding, so these rows must
    // merely lie below -60 dB and their tolerance is not read. The highpass with F0 500 probed at
    // 0.5 Hz is near (0.5/500)^2, or -120 dB.
    if (c.expectedDb <= -100.0) {
      EXPECT_LT(got, -60.0) << c.what;
    } else {
      EXPECT_NEAR(got, c.expectedDb, c.toleranceDb) << c.what;
    }
  }
}

// Exact equality between Q 5 and Q 0.7071 shows that Q does not enter the Butterworth
// coefficients. With 0 dB of curve gain the peaking numerator equals its denominator, so the two
// cancel and the section returns its input.
TEST(Filters, ButterworthIgnoresQAndNeutralPeakingIsIdentity) {
  const auto q5 = makeFilter<ButterworthLPFilter>(filterConfig(9, 800, 5, 0, 0));
  const auto q07 = makeFilter<ButterworthLPFilter>(filterConfig(9, 800, 0.7071f, 0, 0));
  EXPECT_EQ(q5->b0, q07->b0);
  EXPECT_EQ(q5->a1, q07->a1);
  EXPECT_EQ(q5->a2, q07->a2);

  auto peq = makeFilter<PeakingFilter>(filterConfig(1, 1000, 0.7f, 0, 0));
  EXPECT_DOUBLE_EQ(peq->b0, 1.0);
  EXPECT_DOUBLE_EQ(peq->b1, peq->a1);
  EXPECT_DOUBLE_EQ(peq->b2, peq->a2);
  const auto in = randomSignal(64, 3);
  std::vector<float> out(64);
  peq->process(in.data(), out.data());
  for (size_t i = 0; i < in.size(); ++i) EXPECT_NEAR(out[i], in[i], 1e-6);
}

// A flat section passes blocks through without running the recursion; when it
// is given a real curve, it must continue from the state the recursion would
// have left, exactly like a section that ran the recursion all along.
TEST(Filters, FlatSectionHandsOverItsStateWhenTheCurveChanges) {
  auto shortcut = makeFilter<PeakingFilter>(filterConfig(1, 1000, 0.7f, 0, 0));
  // The same flat curve with coefficients that are not exactly flat: it runs
  // the recursion.
  auto recursive = makeFilter<PeakingFilter>(filterConfig(1, 1000, 0.7f, 0, 0));
  // One floating-point step away from a1 is enough to stop the section from being exactly flat,
  // yet changes the output by far less than the 1e-6 allowed below.
  recursive->b1 = std::nextafter(recursive->a1, 0.0);
  const auto first = randomSignal(64, 5);
  std::vector<float> a(64), b(64);
  shortcut->process(first.data(), a.data());
  recursive->process(first.data(), b.data());
  // The shortcut copies samples and so must match to the bit; the recursion may round, which is
  // why the next line has a tolerance.
  EXPECT_EQ(a, first);
  for (size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], 1e-6);

  // Applying this curve also overwrites the nudged b1, so from here on both sections have the same
  // coefficients and a difference can come from their history alone.
  const FilterConfig boost = filterConfig(1, 1000, 0.7f, 0, 6.0f);
  // A curve change of a running section keeps its history.
  for (auto* f : {shortcut.get(), recursive.get()}) f->setParameters(boost);
  const auto second = randomSignal(64, 6);
  shortcut->process(second.data(), a.data());
  recursive->process(second.data(), b.data());
  // Largest distance between output and input in the second block. If both sections had stayed
  // flat they would still agree with each other, and this is what would reveal it.
  double changed = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_NEAR(a[i], b[i], 1e-6) << i;
    changed = std::max(changed, std::fabs(static_cast<double>(a[i]) - second[i]));
  }
  EXPECT_GT(changed, 1e-3);  // the new curve is in effect
}

// A refused setting must leave finite coefficients, a block copied through to the bit and one
// warning, however often the same setting is sent. The rows cover values outside their range as
// well as values within range whose computed coefficients cannot be used.
TEST(Filters, UnusableParametersGiveAPassThroughSection) {
  struct Case {
    int32_t type;
    FilterConfig c;
  };
  const Case cases[] = {
      {1, filterConfig(1, 1000, 0, 0, 6)},          // empty QFactor
      {3, filterConfig(3, 300, 1, 0, 6, 0)},        // shelf slope 0
      {5, filterConfig(5, 30000, 0.7f, 0, 0)},      // above Nyquist
      {6, filterConfig(6, -5, 0.7f, 0, 0)},         // negative frequency
      {2, filterConfig(2, NAN, 1, 0, 0)},
      // In range, yet the shelf's alpha is the root of a negative number: NaN.
      {3, filterConfig(3, 300, 1, 0, 12, 10)},
      {4, filterConfig(4, 4000, 1, 0, 12, 10)},
      // In range, yet the denominator's poles reach the unit circle.
      {5, filterConfig(5, 1000, 1e-30f, 0, 0)},
  };
  std::vector<std::string> lines;
  // The hook refers to the local vector, so it has to be replaced before this function returns; it
  // is installed ahead of the log so that the log's lines are caught.
  kwplat::setDebugOutputHook([&](std::u16string_view l) { lines.push_back(kwplat::toUtf8(l)); });
  DspLog::acquire();
  for (const Case& k : cases) {
    // A new context for each row gives a section that has refused nothing yet, so the expected
    // count starts from zero.
    ZPAudioContext ctx(48000, 32);
    // The unit is created by its type number, and the cast gives null if that type is not a
    // second-order section.
    auto* f = dynamic_cast<IIRFilterSecondOrder*>(ctx.createUnit(static_cast<DSPUnitType>(k.type)));
    ASSERT_NE(f, nullptr);
    lines.clear();
    f->setParameters(k.c);
    f->setParameters(k.c);  // refused again: still one warning
    EXPECT_TRUE(f->passThrough) << k.type << " F0 " << k.c.F0;
    // A NaN or infinity that got into a recursion's history would feed back into the samples after
    // it, so the stored coefficients are checked as well as the output.
    for (double v : {f->b0, f->b1, f->b2, f->a0, f->a1, f->a2}) EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("refused") != std::string::npos; }),
              1)
        << k.type << " F0 " << k.c.F0;
    const auto in = randomSignal(32, 9);
    std::vector<float> out(32);
    f->process(in.data(), out.data());
    EXPECT_EQ(out, in) << k.type;
  }
  DspLog::release();
  kwplat::setDebugOutputHook({});
}

// Unlike the peaking section above, which keeps its history over a curve change, the all-pass
// starts again from zero history when its coefficients are recomputed.
TEST(Filters, AllPassClearsHistoryWhenRecomputed) {
  AllPassFilter f(48000, 8);
  f.setParameters(filterConfig(0, 1000, 1, 0, 0));
  // A constant input leaves a non-zero y1 behind, without which the zeros checked at the end would
  // prove nothing.
  std::vector<float> in(8, 1.0f), out(8);
  f.process(in.data(), out.data());
  EXPECT_NE(f.y1, 0.0);
  f.resetMark = false;
  f.setParameters(filterConfig(0, 2000, 1, 0, 0));
  EXPECT_EQ(f.x1, 0.0);
  EXPECT_EQ(f.y1, 0.0);
}

// Sends one impulse through the delay and looks for it at the expected sample with the expected
// gain. With zero seconds the unit acts as a plain gain stage, so the impulse comes out where it
// went in.
TEST(Filters, DelayTable) {
  struct Case {
    float secs;
    bool invert;
    float gainDb;
    int64_t expectedDelay;  // -1: gain stage
    float expectedGain;
  };
  // Seconds times 48000 is rounded up and held between 1 and 96000 samples: 1e-5 s is 0.48 and
  // gives 1, while 3 s would be 144000 and gives 96000. The float nearest 0.0005 lies slightly
  // above it, so the product is just over 24 and gives 25.
  const Case cases[] = {
      {0.5f, false, 0, 24000, 1.0f},  {3.0f, false, 0, 96000, 1.0f}, {1e-5f, false, 0, 1, 1.0f},
      {0.0005f, false, 0, 25, 1.0f},  {0.0f, false, 0, -1, 1.0f},    {0.0f, true, 0, -1, -1.0f},
      {0.0f, true, -6, -1, -0.501187f},
  };
  const uint64_t block = 480;
  for (const Case& c : cases) {
    ZPDelay d(48000, block);
    d.delaySecs = c.secs;
    d.invertPhase = c.invert;
    // The field holds a linear factor: -6 dB becomes 10^(-0.3), or 0.501187, and the inverted
    // phase adds the minus sign.
    d.gain = std::pow(10.0f, c.gainDb * 0.05f);
    // The fields are set first because configure derives the sample count from them.
    d.configure();
    // The loop below runs whole blocks and can leave up to 479 samples at the end unprocessed.
    // Three spare blocks keep the delayed impulse well inside the processed part.
    const size_t total = (c.expectedDelay < 0 ? 0 : c.expectedDelay) + 3 * block;
    std::vector<float> in(total, 0.0f), out(total, 0.0f);
    // Placed past sample 0 so that a sample exists before the echo even for short delays; that
    // sample must be silent, which rules out an echo that is early by one.
    in[7] = 1.0f;
    for (size_t pos = 0; pos + block <= total; pos += block) d.process(&in[pos], &out[pos]);
    const size_t at = 7 + (c.expectedDelay < 0 ? 0 : c.expectedDelay);
    ASSERT_LT(at, total);
    EXPECT_NEAR(out[at], c.expectedGain, 1e-5) << c.secs;
    if (c.expectedDelay >= 0) {
      EXPECT_EQ(d.delaySamples, static_cast<uint64_t>(c.expectedDelay)) << c.secs;
      EXPECT_EQ(out[at - 1], 0.0f);
    }
  }
}

// After a block of ones fills the line, reset must drop them but keep the 10-sample delay. A
// leftover one would show in the first ten outputs, and a lost delay would move the impulse away
// from index 10.
TEST(Filters, DelayResetKeepsTheDelay) {
  ZPDelay d(48000, 16);
  d.delaySecs = 0.0002f;  // 9.6 -> 10 samples
  d.configure();
  std::vector<float> in(16, 1.0f), out(16);
  d.process(in.data(), out.data());
  d.reset();
  std::vector<float> impulse(16, 0.0f);
  impulse[0] = 1.0f;
  d.process(impulse.data(), out.data());
  for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], i == 10 ? 1.0f : 0.0f) << i;
}

// Squared Butterworth halves add up to an all-pass, so low plus high must have a level of 0 dB at
// each frequency, though the phase turns.
TEST(Filters, CrossoverBandsSumFlat) {
  LinkwitzReileyLR4 lr(48000, 64);
  lr.setCrossoverFrequency(150.0f);
  // The summed response from the two cascades, evaluated analytically.
  for (double hz : {20.0, 100.0, 150.0, 151.0, 300.0, 1000.0, 10000.0}) {
    const double w = 2.0 * M_PI * hz / 48000.0;
    const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2 * w);
    // Response of one biquad at this frequency. The leading 1.0 in the denominator assumes
    // coefficients already divided by a0.
    auto h = [&](const ZPDSPBiquad& f) {
      return (f.b0 + f.b1 * z1 + f.b2 * z2) / (1.0 + f.a1 * z1 + f.a2 * z2);
    };
    // Cascaded sections multiply and parallel bands add. The sum is taken on complex values
    // because the phases decide whether the bands reinforce or cancel.
    const std::complex<double> total = h(lr.low1) * h(lr.low2) + h(lr.high1) * h(lr.high2);
    EXPECT_NEAR(20 * std::log10(std::abs(total)), 0.0, 0.01) << hz;
  }
  // And in the time domain: the bands of a sine at the crossover add up to its level.
  std::vector<float> in(64);
  double peak = 0;
  for (int block = 0; block < 200; ++block) {
    for (int i = 0; i < 64; ++i) in[i] = static_cast<float>(std::sin(2 * M_PI * 150.0 * (block * 64 + i) / 48000.0));
    lr.process(in.data(), nullptr);
    // The first 151 blocks, about 0.2 s, let the filters settle. A 150 Hz cycle lasts 320 samples,
    // so the 49 blocks that remain hold more than nine cycles, sampled finely enough to find the
    // peak within 0.02 dB.
    if (block > 150) {
      for (int i = 0; i < 64; ++i) peak = std::max(peak, std::abs(double(lr.lowBand[i]) + lr.highBand[i]));
    }
  }
  EXPECT_NEAR(20 * std::log10(peak), 0.0, 0.02);
}

// The crossover runs its four sections in one pass; every band sample must be
// exactly what the sections give when each runs over the block on its own,
// state carried across blocks included.
TEST(Filters, CrossoverBandsEqualTheSectionsRunOneByOne) {
  const uint64_t B = 96;
  LinkwitzReileyLR4 lr(48000, B);
  lr.setCrossoverFrequency(150.0f);
  ButterworthLPFilter l1(48000, B), l2(48000, B);
  ButterworthHPFilter h1(48000, B), h2(48000, B);
  FilterConfig c;
  c.F0 = 150.0f;
  // The Butterworth sections ignore this value, as tested above, so it has no part in the match.
  c.QFactor = 0.7071f;
  for (IIRFilterSecondOrder* f : {static_cast<IIRFilterSecondOrder*>(&l1), static_cast<IIRFilterSecondOrder*>(&l2),
                                  static_cast<IIRFilterSecondOrder*>(&h1), static_cast<IIRFilterSecondOrder*>(&h2)}) {
    f->setParameters(c);
  }
  const auto x = randomSignal(B * 5, 21);
  std::vector<float> low(B), high(B);
  for (size_t blk = 0; blk < 5; ++blk) {
    const float* in = &x[blk * B];
    lr.process(in, nullptr);
    l1.process(in, low.data());
    // The second section runs in place, reading and writing the same buffer, so each input sample
    // must be read before its slot is overwritten.
    l2.process(low.data(), low.data());
    h1.process(in, high.data());
    h2.process(high.data(), high.data());
    ASSERT_EQ(lr.lowBand, low) << "block " << blk;
    ASSERT_EQ(lr.highBand, high) << "block " << blk;
  }
}

// The engine runs its loudspeakers' crossovers two at a time: each of the two
// must give the bands it gives on its own, to the bit, with its own frequency
// and input, state carried across blocks included.
TEST(Filters, CrossoversRunInPairsEqualThemRunAlone) {
  const uint64_t B = 97;  // odd: no lane or vector tail is assumed
  LinkwitzReileyLR4 a(48000, B), b(48000, B), soloA(48000, B), soloB(48000, B);
  a.setCrossoverFrequency(150.0f);
  soloA.setCrossoverFrequency(150.0f);
  // The pair gets different frequencies and different noise, so coefficients, inputs or history
  // swapped between the two would show up as a mismatch.
  b.setCrossoverFrequency(420.0f);
  soloB.setCrossoverFrequency(420.0f);
  const auto xa = randomSignal(B * 4, 5);
  const auto xb = randomSignal(B * 4, 6);
  for (size_t blk = 0; blk < 4; ++blk) {
    // Both crossovers advance one block here, and each solo one advances the same block below,
    // which keeps their histories comparable.
    LinkwitzReileyLR4::runPair(a, &xa[blk * B], b, &xb[blk * B]);
    soloA.run(&xa[blk * B], nullptr);
    soloB.run(&xb[blk * B], nullptr);
    ASSERT_EQ(a.lowBand, soloA.lowBand) << "block " << blk;
    ASSERT_EQ(a.highBand, soloA.highBand) << "block " << blk;
    ASSERT_EQ(b.lowBand, soloB.lowBand) << "block " << blk;
    ASSERT_EQ(b.highBand, soloB.highBand) << "block " << blk;
  }
}

}  // namespace
