#include "filters.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <mutex>
#include <set>
#include <string>

#include "apo/src/zp_sysconfig/dsp_log.h"
#include "apo/src/zp_sysconfig/sysconfig.h"

namespace {

// Whether a refused record has not been reported since the last equaliser
// file was taken in. Every engine (the plug-in's, the one prepared for another
// block length) and every loudspeaker builds its own sections from the same
// lists: one bad record in a file would otherwise fill the log once per
// section. Runs where chains are built, never on the audio thread.
bool firstReportOfThisLoad(const FilterConfig& c, const char* why) {
  static std::mutex lock;
  static std::set<std::string> reported;
  static uint64_t load = ~uint64_t{0};
  std::lock_guard l(lock);
  const uint64_t now = ZPSysConfig::eqLoadCount();
  if (now != load) {
    reported.clear();
    load = now;
  }
  std::string key(reinterpret_cast<const char*>(&c), sizeof c);
  key += why;
  return reported.insert(std::move(key)).second;
}

}  // namespace

ZPDSPBiquad::ZPDSPBiquad(uint32_t rate, uint64_t block) : DSPObject(rate, block) {}

float* ZPDSPBiquad::process(const float* input, float* out) {
  if (out == nullptr) out = output.data();
  if (b0 == 1.0 && b1 == a1 && b2 == a2 && blockSize >= 2) {
    // Numerator equal to denominator (a flat section, such as a peak of 0 dB):
    // the output is the input, and the state is the one the recursion would
    // leave, so a later change of coefficients continues seamlessly.
    if (input != out) std::memmove(out, input, blockSize * sizeof(float));
    x1 = y1 = out[blockSize - 1];
    x2 = y2 = out[blockSize - 2];
    return out;
  }
  for (uint64_t i = 0; i < blockSize; ++i) {
    const double x = input[i];
    // Only the a1 term waits for the previous output; everything else is
    // summed first so the feedback chain is one multiply and one subtract.
    const double y = ((b1 * x1 + b0 * x) + b2 * x2 - a2 * y2) - a1 * y1;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    out[i] = static_cast<float>(y);
  }
  return out;
}

void ZPDSPBiquad::reset() { x1 = x2 = y1 = y2 = 0.0; }

float IIRFilterSecondOrder::cosW0() const { return std::cos(w0); }
float IIRFilterSecondOrder::sinW0() const { return std::sin(w0); }
float IIRFilterSecondOrder::boostA() const { return std::pow(10.0f, dBBoost * 0.025f); }
float IIRFilterSecondOrder::boostInvA() const { return std::pow(10.0f, -dBBoost * 0.025f); }

void IIRFilterSecondOrder::setCoefficients(float nb0, float nb1, float nb2, float na0, float na1,
                                           float na2) {
  b0 = nb0;
  b1 = nb1;
  b2 = nb2;
  a0 = na0;
  a1 = na1;
  a2 = na2;
}

void IIRFilterSecondOrder::setParameters(const FilterConfig& c) {
  if (!resetMark) {
    reset();
    resetMark = true;
  }
  F0 = c.F0;
  QFactor = c.QFactor;
  dBGain = c.dBGain;
  dBBoost = c.dBBoost;
  Slope = c.Slope;
  w0 = F0 / static_cast<float>(sampleRate) * 6.2831855f;
  gain = std::pow(10.0f, dBGain * 0.05f);

  const float nyquist = static_cast<float>(sampleRate) * 0.5f;
  const bool valid = F0 > 0.0f && F0 < nyquist && std::isfinite(gain) &&
                     std::isfinite(dBBoost) && (!usesQFactor() || QFactor > 0.0f) &&
                     (!usesSlope() || Slope > 0.0f) &&
                     (!usesQFactor() || std::isfinite(QFactor)) &&
                     (!usesSlope() || std::isfinite(Slope));
  const auto refuse = [&](const char* why) {
    if (!passThrough && firstReportOfThisLoad(c, why)) {
      DspLog::log(DspLog::Wrn, "zp_filters", __LINE__,
                  "filter section refused (%s): F0 %g, QFactor %g, Slope %g, dBGain %g, dBBoost "
                  "%g; passing through",
                  why, F0, QFactor, Slope, dBGain, dBBoost);
    }
    passThrough = true;
    alpha = 0.0f;
    setCoefficients(1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    configured = true;
  };
  if (!valid) {
    refuse("parameters");
    return;
  }
  computeCoefficients();
  if (!usableCoefficients()) {
    // Parameters in range can still give coefficients no section can run: a
    // shelf steeper than its boost allows takes the root of a negative number,
    // and a pole on or outside the unit circle grows without bound. Either
    // would turn the chain's output, and its state, into NaN for good.
    refuse("coefficients");
    return;
  }
  passThrough = false;
  if (b0 == a0 && b1 == a1 && b2 == a2) {
    // A flat section: normalised the same way on both sides, it stays exactly
    // flat, which lets process() pass the block through.
    a1 /= a0;
    a2 /= a0;
    b0 = a0 = 1.0;
    b1 = a1;
    b2 = a2;
  } else if (a0 != 1.0) {
    const double inv = 1.0 / a0;
    b0 *= inv;
    b1 *= inv;
    b2 *= inv;
    a1 /= a0;
    a2 /= a0;
    a0 = 1.0;
  }
  configured = true;
}

bool IIRFilterSecondOrder::usableCoefficients() const {
  for (double v : {b0, b1, b2, a0, a1, a2}) {
    if (!std::isfinite(v)) return false;
  }
  if (a0 == 0.0) return false;
  // Stable exactly when both poles lie inside the unit circle (the stability
  // triangle of the normalised denominator 1 + a1 z^-1 + a2 z^-2).
  const double n1 = a1 / a0, n2 = a2 / a0;
  return std::isfinite(n1) && std::isfinite(n2) && std::fabs(n2) < 1.0 && std::fabs(n1) < 1.0 + n2;
}

void AllPassFilter::computeCoefficients() {
  const float c = cosW0(), s = sinW0(), g = gain;
  alpha = s * (0.5f / QFactor);
  setCoefficients((1 - alpha) * g, -2 * c * g, (1 + alpha) * g, 1 + alpha, -2 * c, 1 - alpha);
  reset();
}

void PeakingFilter::computeCoefficients() {
  const float c = cosW0(), s = sinW0(), g = gain, A = boostA(), invA = boostInvA();
  alpha = s * (0.5f / QFactor);
  setCoefficients((1 + alpha * A) * g, -2 * c * g, (1 - alpha * A) * g, 1 + alpha * invA, -2 * c,
                  1 - alpha * invA);
}

void NotchFilter::computeCoefficients() {
  const float c = cosW0(), s = sinW0(), g = gain;
  alpha = s * (0.5f / QFactor);
  setCoefficients(g, -2 * c * g, g, 1 + alpha, -2 * c, 1 - alpha);
}

void BandStopFilter::computeCoefficients() {
  const float c = cosW0(), s = sinW0(), g = gain;
  alpha = s * (0.5f / QFactor);
  setCoefficients(g, -2 * c * g, g, 1 + alpha, -2 * c, 1 - alpha);
}

void LowShelfFilter::computeCoefficients() {
  const float c = cosW0(), s = sinW0(), g = gain, A = boostA(), B = A + boostInvA();
  alpha = 0.5f * s * std::sqrt(B / Slope - B + 2);
  const float r = 2 * std::sqrt(A) * alpha;
  setCoefficients(A * ((A + 1) - (A - 1) * c + r) * g, 2 * A * ((A - 1) - (A + 1) * c) * g,
                  A * ((A + 1) - (A - 1) * c - r) * g, (A + 1) + (A - 1) * c + r,
                  -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - r);
}

void HighShelfFilter::computeCoefficients() {
  const float c = cosW0(), s = sinW0(), g = gain, A = boostA(), B = A + boostInvA();
  alpha = 0.5f * s * std::sqrt(B / Slope - B + 2);
  const float r = 2 * std::sqrt(A) * alpha;
  setCoefficients(A * ((A + 1) + (A - 1) * c + r) * g, -2 * A * ((A - 1) + (A + 1) * c) * g,
                  A * ((A + 1) + (A - 1) * c - r) * g, (A + 1) - (A - 1) * c + r,
                  2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - r);
}

namespace {
void lowpass(float c, float alpha, float g, float* k) {
  const float v[6] = {(1 - c) / 2 * g, (1 - c) * g, (1 - c) / 2 * g, 1 + alpha, -2 * c, 1 - alpha};
  std::copy(v, v + 6, k);
}
void highpass(float c, float alpha, float g, float* k) {
  const float v[6] = {(1 + c) / 2 * g, -(1 + c) * g, (1 + c) / 2 * g, 1 + alpha, -2 * c, 1 - alpha};
  std::copy(v, v + 6, k);
}
}  // namespace

void LowpassFilter::computeCoefficients() {
  float k[6];
  alpha = sinW0() * (0.5f / QFactor);
  lowpass(cosW0(), alpha, gain, k);
  setCoefficients(k[0], k[1], k[2], k[3], k[4], k[5]);
}

void HighpassFilter::computeCoefficients() {
  float k[6];
  alpha = sinW0() * (0.5f / QFactor);
  highpass(cosW0(), alpha, gain, k);
  setCoefficients(k[0], k[1], k[2], k[3], k[4], k[5]);
}

void BandpassFilter::computeCoefficients() {
  const float c = cosW0(), s = sinW0(), g = gain;
  alpha = s * (0.5f / QFactor);
  setCoefficients(alpha * g, 0.0f, -alpha * g, 1 + alpha, -2 * c, 1 - alpha);
}

void ButterworthLPFilter::computeCoefficients() {
  float k[6];
  alpha = sinW0() * 0.70710677f;
  lowpass(cosW0(), alpha, gain, k);
  setCoefficients(k[0], k[1], k[2], k[3], k[4], k[5]);
}

void ButterworthHPFilter::computeCoefficients() {
  float k[6];
  alpha = sinW0() * 0.70710677f;
  highpass(cosW0(), alpha, gain, k);
  setCoefficients(k[0], k[1], k[2], k[3], k[4], k[5]);
}

ZPDelay::ZPDelay(uint32_t rate, uint64_t block) : DSPObject(rate, block), ring(10, 0.0f) {}

void ZPDelay::configure() {
  if (delaySecs == 0.0f) {
    noDelay = true;
  } else {
    const float minimum = 1.0f / static_cast<float>(sampleRate);
    if (!(delaySecs <= kMaxDelaySecs)) delaySecs = kMaxDelaySecs;  // also NaN
    if (delaySecs < minimum) delaySecs = minimum;
    noDelay = false;
  }
  if (!noDelay) {
    const float product = static_cast<float>(sampleRate) * delaySecs;
    delaySamples = static_cast<uint64_t>(std::ceil(product));
    const uint64_t size = blockSize + delaySamples;
    if (ring.size() != size) {
      ring.assign(size, 0.0f);
    } else {
      std::fill(ring.begin(), ring.end(), 0.0f);
    }
    ringSize = size;
    readIndex = 0;
    writeIndex = static_cast<int32_t>(delaySamples);
  }
  if (invertPhase) gain = -gain;
}

float* ZPDelay::process(const float* input, float* out) {
  if (out == nullptr) out = output.data();
  if (noDelay) {
    if (gain == 1.0f) {
      if (input != out) std::memmove(out, input, blockSize * sizeof(float));
    } else {
      for (uint64_t i = 0; i < blockSize; ++i) out[i] = input[i] * gain;
    }
    return out;
  }
  const auto size = static_cast<int32_t>(ringSize);
  for (uint64_t i = 0; i < blockSize; ++i) {
    ring[writeIndex] = input[i];
    if (++writeIndex >= size) writeIndex = 0;
    const float y = ring[readIndex];
    if (++readIndex >= size) readIndex = 0;
    out[i] = y * gain;
  }
  return out;
}

void ZPDelay::reset() {
  if (noDelay) return;
  std::fill(ring.begin(), ring.end(), 0.0f);
  readIndex = 0;
  writeIndex = static_cast<int32_t>(delaySamples);
}

LinkwitzReileyLR4::LinkwitzReileyLR4(uint32_t rate, uint64_t block)
    : DSPObject(rate, block),
      lowBand(block, 0.0f),
      highBand(block, 0.0f),
      low1(rate, block),
      low2(rate, block),
      high1(rate, block),
      high2(rate, block) {
  FilterConfig c;
  c.F0 = crossover;
  c.QFactor = 0.7071f;
  for (IIRFilterSecondOrder* f : {static_cast<IIRFilterSecondOrder*>(&low1), static_cast<IIRFilterSecondOrder*>(&low2),
                                  static_cast<IIRFilterSecondOrder*>(&high1), static_cast<IIRFilterSecondOrder*>(&high2)}) {
    f->setParameters(c);
  }
}

namespace {

// Two sections side by side in the two lanes of one vector: the low and the
// high band's first sections share the input, and their second sections take
// the first sections' outputs. Each lane does exactly the arithmetic of
// ZPDSPBiquad::process (no fused multiply-add on this target), so the bands
// are the ones the sections would give one at a time, at half the
// instructions.
typedef double Lanes __attribute__((vector_size(16)));
typedef float FloatLanes __attribute__((vector_size(8)));

struct SectionPair {
  SectionPair(const ZPDSPBiquad& lo, const ZPDSPBiquad& hi)
      : b0{lo.b0, hi.b0}, b1{lo.b1, hi.b1}, b2{lo.b2, hi.b2}, a1{lo.a1, hi.a1}, a2{lo.a2, hi.a2},
        x1{lo.x1, hi.x1}, x2{lo.x2, hi.x2}, y1{lo.y1, hi.y1}, y2{lo.y2, hi.y2} {}
  void storeTo(ZPDSPBiquad& lo, ZPDSPBiquad& hi) const {
    lo.x1 = x1[0];
    lo.x2 = x2[0];
    lo.y1 = y1[0];
    lo.y2 = y2[0];
    hi.x1 = x1[1];
    hi.x2 = x2[1];
    hi.y1 = y1[1];
    hi.y2 = y2[1];
  }
  // Samples in and out are single precision, as between separate sections.
  FloatLanes step(FloatLanes in) {
    const Lanes x = __builtin_convertvector(in, Lanes);
    const Lanes y = ((b1 * x1 + b0 * x) + b2 * x2 - a2 * y2) - a1 * y1;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return __builtin_convertvector(y, FloatLanes);
  }
  Lanes b0, b1, b2, a1, a2, x1, x2, y1, y2;
};

}  // namespace

float* LinkwitzReileyLR4::process(const float* input, float* /*out*/) {
  SectionPair first(low1, high1), second(low2, high2);
  float* low = lowBand.data();
  float* high = highBand.data();
  for (uint64_t i = 0; i < blockSize; ++i) {
    const FloatLanes x = {input[i], input[i]};
    const FloatLanes y = second.step(first.step(x));
    low[i] = y[0];
    high[i] = y[1];
  }
  first.storeTo(low1, high1);
  second.storeTo(low2, high2);
  if (highOutput != nullptr) highOutput->run(highBand.data(), nullptr);
  if (lowOutput != nullptr) lowOutput->run(lowBand.data(), nullptr);
  return lowBand.data();
}

namespace {

#if defined(__x86_64__) || defined(__i386__)
// The pass of process() for two crossovers, their four first sections (low
// and high of each) in the four lanes of one vector and their four second
// sections in another. Each lane does SectionPair's arithmetic, so each band
// is the one process() gives.
__attribute__((target("avx"))) void runCrossoverPairAvx(LinkwitzReileyLR4& a, const float* inA,
                                                       LinkwitzReileyLR4& b, const float* inB) {
  typedef double Quad __attribute__((vector_size(32)));
  typedef float FloatQuad __attribute__((vector_size(16)));
  ZPDSPBiquad* first[4] = {&a.low1, &a.high1, &b.low1, &b.high1};
  ZPDSPBiquad* second[4] = {&a.low2, &a.high2, &b.low2, &b.high2};
#define KW_QUAD(s, field) Quad{s[0]->field, s[1]->field, s[2]->field, s[3]->field}
  const Quad b0 = KW_QUAD(first, b0), b1 = KW_QUAD(first, b1), b2 = KW_QUAD(first, b2),
             a1 = KW_QUAD(first, a1), a2 = KW_QUAD(first, a2);
  Quad x1 = KW_QUAD(first, x1), x2 = KW_QUAD(first, x2), y1 = KW_QUAD(first, y1),
       y2 = KW_QUAD(first, y2);
  const Quad c0 = KW_QUAD(second, b0), c1 = KW_QUAD(second, b1), c2 = KW_QUAD(second, b2),
             d1 = KW_QUAD(second, a1), d2 = KW_QUAD(second, a2);
  Quad u1 = KW_QUAD(second, x1), u2 = KW_QUAD(second, x2), v1 = KW_QUAD(second, y1),
       v2 = KW_QUAD(second, y2);
#undef KW_QUAD
  float* aLow = a.lowBand.data();
  float* aHigh = a.highBand.data();
  float* bLow = b.lowBand.data();
  float* bHigh = b.highBand.data();
  for (uint64_t i = 0; i < a.blockSize; ++i) {
    const FloatQuad in = {inA[i], inA[i], inB[i], inB[i]};
    const Quad x = __builtin_convertvector(in, Quad);
    const Quad y = ((b1 * x1 + b0 * x) + b2 * x2 - a2 * y2) - a1 * y1;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    // Single precision between the sections, as between separate ones.
    const Quad u = __builtin_convertvector(__builtin_convertvector(y, FloatQuad), Quad);
    const Quad v = ((c1 * u1 + c0 * u) + c2 * u2 - d2 * v2) - d1 * v1;
    u2 = u1;
    u1 = u;
    v2 = v1;
    v1 = v;
    const FloatQuad out = __builtin_convertvector(v, FloatQuad);
    aLow[i] = out[0];
    aHigh[i] = out[1];
    bLow[i] = out[2];
    bHigh[i] = out[3];
  }
  for (int lane = 0; lane < 4; ++lane) {
    first[lane]->x1 = x1[lane];
    first[lane]->x2 = x2[lane];
    first[lane]->y1 = y1[lane];
    first[lane]->y2 = y2[lane];
    second[lane]->x1 = u1[lane];
    second[lane]->x2 = u2[lane];
    second[lane]->y1 = v1[lane];
    second[lane]->y2 = v2[lane];
  }
}

bool haveAvx() {
  static const bool yes = __builtin_cpu_supports("avx");
  return yes;
}
#else
bool haveAvx() { return false; }
void runCrossoverPairAvx(LinkwitzReileyLR4&, const float*, LinkwitzReileyLR4&, const float*) {}
#endif

}  // namespace

void LinkwitzReileyLR4::runPair(LinkwitzReileyLR4& a, const float* inputA, LinkwitzReileyLR4& b,
                                const float* inputB) {
  if (!haveAvx() || a.blockSize != b.blockSize) {
    a.run(inputA, nullptr);
    b.run(inputB, nullptr);
    return;
  }
  runCrossoverPairAvx(a, inputA, b, inputB);
  // What run() and process() do around the pass.
  for (LinkwitzReileyLR4* x : {&a, &b}) {
    x->resetMark = false;
    if (x->highOutput != nullptr) x->highOutput->run(x->highBand.data(), nullptr);
    if (x->lowOutput != nullptr) x->lowOutput->run(x->lowBand.data(), nullptr);
    if (x->runChildren) {
      for (DSPObject* child : x->children) child->run(x->lowBand.data(), nullptr);
    }
  }
}

void LinkwitzReileyLR4::reset() {
  for (DSPObject* f : {static_cast<DSPObject*>(&low1), static_cast<DSPObject*>(&low2),
                       static_cast<DSPObject*>(&high1), static_cast<DSPObject*>(&high2)}) {
    if (!f->resetMark) {
      f->reset();
      f->resetMark = true;
    }
  }
}

void LinkwitzReileyLR4::setCrossoverFrequency(float hz) {
  crossover = hz;
  reset();
  FilterConfig c;
  c.F0 = crossover;
  c.QFactor = 0.7071f;
  for (IIRFilterSecondOrder* f : {static_cast<IIRFilterSecondOrder*>(&low1), static_cast<IIRFilterSecondOrder*>(&low2),
                                  static_cast<IIRFilterSecondOrder*>(&high1), static_cast<IIRFilterSecondOrder*>(&high2)}) {
    f->setParameters(c);
  }
}
