#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "apo/src/zp_commondsp/convolver.h"
#include "dsp_test_util.h"

namespace {

std::vector<double> directConvolution(const std::vector<float>& x, const std::vector<float>& h) {
  std::vector<double> y(x.size(), 0.0);
  for (size_t n = 0; n < x.size(); ++n) {
    for (size_t k = 0; k < h.size() && k <= n; ++k) y[n] += double(h[k]) * x[n - k];
  }
  return y;
}

std::vector<float> runBlocks(PartitionedConvolver& c, const std::vector<float>& x, uint64_t B) {
  std::vector<float> y(x.size());
  for (size_t pos = 0; pos + B <= x.size(); pos += B) c.process(&x[pos], &y[pos]);
  return y;
}

TEST(Convolver, MatchesDirectConvolutionForBlockAndResponseLengths) {
  for (uint64_t B : {64u, 441u, 480u, 512u}) {
    for (uint64_t L : {1u, 10u, 480u, 4096u, 5000u}) {
      const uint64_t blocks = std::max<uint64_t>(12, (L + B - 1) / B + 3);
      const auto x = randomSignal(B * blocks, static_cast<uint32_t>(B * 7 + L));
      const auto h = randomSignal(L, static_cast<uint32_t>(L + 1));
      PartitionedConvolver c(B);
      c.setImpulseResponse(h);
      const auto y = runBlocks(c, x, B);
      const auto ref = directConvolution(x, h);
      double peak = 0, err = 0;
      for (size_t n = 0; n < ref.size(); ++n) {
        peak = std::max(peak, std::abs(ref[n]));
        err = std::max(err, std::abs(ref[n] - y[n]));
      }
      EXPECT_LT(err / peak, 1e-5) << "B " << B << " L " << L;
    }
  }
}

TEST(Convolver, PartitionCountsAndPadding) {
  struct Case {
    uint64_t B, L, P, padded;
  };
  const Case cases[] = {{512, 4096, 8, 4096}, {480, 4096, 9, 4320}, {480, 10, 1, 480},
                        {480, 480, 1, 480},   {480, 481, 2, 960}};
  for (const Case& c : cases) {
    PartitionedConvolver conv(c.B);
    conv.setImpulseResponse(std::vector<float>(c.L, 0.5f));
    EXPECT_EQ(conv.P, c.P) << c.B << "/" << c.L;
    EXPECT_EQ(conv.paddedLength, c.padded);
    EXPECT_EQ(conv.N, 2 * c.B);
    if (c.B == 480 && c.L == 4096) {
      // The last partition: 256 taps then 224 zeros.
      EXPECT_EQ(conv.padded[8 * 480 + 255], 0.5f);
      EXPECT_EQ(conv.padded[8 * 480 + 256], 0.0f);
    }
  }
}

TEST(Convolver, UnitAndDelayedImpulsesAcrossBlockBordersInPlace) {
  const uint64_t B = 16;
  for (int tap : {0, 10}) {
    std::vector<float> h(40, 0.0f);
    h[tap] = 1.0f;
    PartitionedConvolver c(B);
    c.setImpulseResponse(h);
    auto x = randomSignal(B * 6, 5);
    auto io = x;
    for (size_t pos = 0; pos < io.size(); pos += B) c.process(&io[pos], &io[pos]);
    for (size_t n = 0; n < io.size(); ++n) {
      const float expected = n >= size_t(tap) ? x[n - tap] : 0.0f;
      EXPECT_NEAR(io[n], expected, 1e-6) << "tap " << tap << " n " << n;
    }
  }
}

TEST(Convolver, NewResponseKeepsTheDelayLine) {
  const uint64_t B = 32;
  const auto h1 = randomSignal(100, 1), h2 = randomSignal(100, 2);
  const auto x = randomSignal(B * 10, 3);
  PartitionedConvolver c(B);
  c.setImpulseResponse(h1);
  std::vector<float> y(x.size());
  for (size_t blk = 0; blk < 10; ++blk) {
    if (blk == 5) c.setImpulseResponse(h2);
    c.process(&x[blk * B], &y[blk * B]);
  }
  // From block 5 on the output is the whole past input convolved with h2: no gap.
  const auto ref = directConvolution(x, h2);
  for (size_t n = 5 * B; n < x.size(); ++n) EXPECT_NEAR(y[n], ref[n], 1e-5) << n;
}

TEST(Convolver, ProcessingBeforeAnyResponseGivesSilence) {
  PartitionedConvolver c(480);
  const auto x = randomSignal(480, 4);
  std::vector<float> y(480, 1.0f);
  c.process(x.data(), y.data());
  EXPECT_EQ(y, std::vector<float>(480, 0.0f));
  c.reset();
}

TEST(Convolver, ShorterResponseAfterLongerStartsItsDelayLineOver) {
  const uint64_t B = 64;
  PartitionedConvolver c(B);
  c.setImpulseResponse(randomSignal(64 * 9, 7));
  auto x = randomSignal(B * 20, 8);
  std::vector<float> y(x.size());
  for (size_t blk = 0; blk < 7; ++blk) c.process(&x[blk * B], &y[blk * B]);  // slots near the end
  const auto h = randomSignal(70, 9);  // P = 2
  c.setImpulseResponse(h);
  EXPECT_EQ(c.P, 2u);
  EXPECT_EQ(c.writeSlot, 0u);
  for (size_t blk = 7; blk < 20; ++blk) c.process(&x[blk * B], &y[blk * B]);
  // Two blocks after the change the delay line is full again and the output exact.
  const auto ref = directConvolution(x, h);
  for (size_t n = 9 * B; n < x.size(); ++n) EXPECT_NEAR(y[n], ref[n], 1e-5) << n;
}

double relativeError(const std::vector<double>& ref, const std::vector<float>& y, size_t from = 0) {
  double peak = 0, err = 0;
  for (size_t n = from; n < ref.size(); ++n) {
    peak = std::max(peak, std::abs(ref[n]));
    err = std::max(err, std::abs(ref[n] - y[n]));
  }
  return err / peak;
}

// Responses that end in zeros (a short HRIR in a long frame) multiply only the
// partitions up to their last non-zero tap; the delay line still keeps every
// slot, so a longer response set later sees the whole past input.
TEST(Convolver, TrailingZeroPartitionsAreSkippedWithoutLosingHistory) {
  const uint64_t B = 64, L = 640;  // P = 10
  struct Case {
    uint64_t lastTap;  // response is non-zero up to here
    uint32_t activeP;
  };
  for (const Case& c : {Case{0, 1}, Case{63, 1}, Case{64, 2}, Case{200, 4}, Case{639, 10}}) {
    std::vector<float> h = randomSignal(L, 30);
    std::fill(h.begin() + static_cast<std::ptrdiff_t>(c.lastTap) + 1, h.end(), 0.0f);
    h[c.lastTap] = 0.75f;
    PartitionedConvolver conv(B);
    conv.setImpulseResponse(h);
    EXPECT_EQ(conv.P, 10u);
    EXPECT_EQ(conv.activeP, c.activeP) << c.lastTap;
    const auto x = randomSignal(B * 14, 31);
    EXPECT_LT(relativeError(directConvolution(x, h), runBlocks(conv, x, B)), 1e-5) << c.lastTap;
  }
  // An all-zero response: silence, and its delay line still fills.
  PartitionedConvolver conv(B);
  conv.setImpulseResponse(std::vector<float>(L, 0.0f));
  EXPECT_EQ(conv.activeP, 0u);
  const auto x = randomSignal(B * 14, 32);
  std::vector<float> y(x.size(), 1.0f);
  for (size_t blk = 0; blk < 12; ++blk) conv.process(&x[blk * B], &y[blk * B]);
  for (size_t n = 0; n < 12 * B; ++n) ASSERT_EQ(y[n], 0.0f) << n;
  const auto full = randomSignal(L, 33);
  conv.setImpulseResponse(full);
  EXPECT_EQ(conv.activeP, 10u);
  for (size_t blk = 12; blk < 14; ++blk) conv.process(&x[blk * B], &y[blk * B]);
  EXPECT_LT(relativeError(directConvolution(x, full), y, 12 * B), 1e-5);
}

// Two ears filter one signal: the right convolver reads the spectra the left
// one computed, and both outputs are that signal convolved with their own
// response, across a response change of either.
TEST(Convolver, SharedInputServesBothResponses) {
  const uint64_t B = 48;
  const auto hl = randomSignal(300, 40), hr = randomSignal(300, 41), hr2 = randomSignal(300, 42);
  const auto x = randomSignal(B * 16, 43);
  PartitionedConvolver left(B), right(B);
  left.setImpulseResponse(hl);
  right.setImpulseResponse(hr);
  std::vector<float> yl(x.size()), yr(x.size());
  for (size_t blk = 0; blk < 16; ++blk) {
    if (blk == 9) right.setImpulseResponse(hr2);
    left.pushInput(&x[blk * B]);
    left.processShared(left, &yl[blk * B]);
    right.processShared(left, &yr[blk * B]);
  }
  EXPECT_LT(relativeError(directConvolution(x, hl), yl), 1e-5);
  const std::vector<float> firstPart(yr.begin(), yr.begin() + 9 * B);
  auto refR = directConvolution(x, hr);
  refR.resize(9 * B);
  EXPECT_LT(relativeError(refR, firstPart), 1e-5);
  EXPECT_LT(relativeError(directConvolution(x, hr2), yr, 9 * B), 1e-5);
}

// Several convolvers add into one spectrum sum; one inverse transform gives the
// sum of their outputs, added to what the output buffer held.
TEST(Convolver, BusSumsConvolutionsOfSeveralInputs) {
  const uint64_t B = 80;
  const auto ha = randomSignal(500, 50), hb = randomSignal(90, 51);
  const auto xa = randomSignal(B * 12, 52), xb = randomSignal(B * 12, 53);
  PartitionedConvolver a(B), b(B), silent(B);
  a.setImpulseResponse(ha);
  b.setImpulseResponse(hb);
  silent.setImpulseResponse(std::vector<float>(500, 0.0f));
  SpectrumBus bus(B);
  std::vector<float> y(xa.size());
  for (size_t blk = 0; blk < 12; ++blk) {
    bus.clear();
    silent.pushInput(&xa[blk * B]);  // adds nothing, whatever its input
    silent.accumulate(silent, bus);
    a.pushInput(&xa[blk * B]);
    a.accumulate(a, bus);
    b.pushInput(&xb[blk * B]);
    b.accumulate(b, bus);
    std::fill(y.begin() + static_cast<std::ptrdiff_t>(blk * B),
              y.begin() + static_cast<std::ptrdiff_t>((blk + 1) * B), 0.25f);
    bus.addTo(&y[blk * B]);
  }
  auto ref = directConvolution(xa, ha);
  const auto refB = directConvolution(xb, hb);
  for (size_t n = 0; n < ref.size(); ++n) ref[n] += refB[n] + 0.25;
  EXPECT_LT(relativeError(ref, y), 1e-5);
  // Nothing added: the output keeps what it held.
  bus.clear();
  silent.accumulate(silent, bus);
  std::vector<float> keep(B, 0.5f);
  bus.addTo(keep.data());
  EXPECT_EQ(keep, std::vector<float>(B, 0.5f));
}

// A fading response's two sums in one pass give what accumulateChange then
// accumulate give, to the bit: for a response longer, shorter and as long as
// the one before, for a first and a later term of each sum, and without a fade.
TEST(Convolver, BothSumsOfAFadeInOnePassEqualThemOneAfterTheOther) {
  const uint64_t B = 33;  // odd bins: the vector tail is exercised
  struct Case {
    const char* what;
    uint64_t before, after;  // non-zero taps of the old and the new response
    bool fade, busesHoldTerms;
  } cases[] = {{"longer", 40, 150, true, false}, {"shorter", 150, 40, true, true},
               {"as long", 90, 90, true, false}, {"as long, later terms", 90, 90, true, true},
               {"no fade", 90, 120, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> old = randomSignal(c.before, 60), now = randomSignal(c.after, 61);
    old.resize(200, 0.0f);
    now.resize(200, 0.0f);
    PartitionedConvolver one(B), two(B);
    one.setImpulseResponse(old);
    two.setImpulseResponse(old);
    const auto x = randomSignal(B * 8, 62);
    for (size_t blk = 0; blk < 6; ++blk) {
      one.pushInput(&x[blk * B]);
      two.pushInput(&x[blk * B]);
    }
    one.setImpulseResponse(now);
    two.setImpulseResponse(now);
    if (!c.fade) {
      one.cancelFade();
      two.cancelFade();
    }
    SpectrumBus busOne(B), changeOne(B), busTwo(B), changeTwo(B);
    for (SpectrumBus* bus : {&busOne, &changeOne, &busTwo, &changeTwo}) {
      // What a bus holds from the block before: the first term must replace it.
      std::fill_n(&bus->inverse->input[0][0], 2 * bus->bins, 7.0);
      bus->clear();
    }
    if (c.busesHoldTerms) {
      // Another source's terms first: the fade's are added, not assigned.
      PartitionedConvolver other(B);
      other.setImpulseResponse(randomSignal(70, 63));
      other.pushInput(&x[0]);
      for (SpectrumBus* bus : {&busOne, &changeOne, &busTwo, &changeTwo}) other.accumulate(other, *bus);
    }
    one.accumulateChange(one, changeOne);
    one.accumulate(one, busOne);
    two.accumulateWithChange(two, busTwo, changeTwo);
    EXPECT_FALSE(two.fading());
    EXPECT_EQ(busOne.empty, busTwo.empty);
    EXPECT_EQ(changeOne.empty, changeTwo.empty);
    EXPECT_EQ(std::memcmp(busOne.inverse->input, busTwo.inverse->input, sizeof(fftw_complex) * busOne.bins), 0);
    EXPECT_EQ(std::memcmp(changeOne.inverse->input, changeTwo.inverse->input, sizeof(fftw_complex) * changeOne.bins), 0);
  }
}

}  // namespace
