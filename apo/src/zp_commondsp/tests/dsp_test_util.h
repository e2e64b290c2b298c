// Helpers shared by the DSP tests.
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

#include "apo/src/zp_commondsp/filters.h"

// Evaluates the transfer function on the unit circle at w = 2 pi hz / fs. Dividing by the full
// denominator, a0 included, means the coefficients need not be normalised.
inline double magnitudeDb(const ZPDSPBiquad& f, double hz, double fs) {
  const double w = 2.0 * M_PI * hz / fs;
  const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2 * w);
  const std::complex<double> h = (f.b0 + f.b1 * z1 + f.b2 * z2) / (f.a0 + f.a1 * z1 + f.a2 * z2);
  return 20.0 * std::log10(std::abs(h));
}

// The same seed repeats the same samples, so a test can rebuild its input; use different seeds for
// independent signals.
inline std::vector<float> randomSignal(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  std::vector<float> v(n);
  for (float& x : v) x = d(rng);
  return v;
}

// Fields not set here, such as DelaySecs, keep FilterConfig's defaults.
inline FilterConfig filterConfig(int32_t type, float f0, float q, float gainDb, float boostDb,
                                 float slope = 1.0f) {
  FilterConfig c;
  c.type = type;
  c.F0 = f0;
  c.QFactor = q;
  c.dBGain = gainDb;
  c.dBBoost = boostDb;
  c.Slope = slope;
  return c;
}
