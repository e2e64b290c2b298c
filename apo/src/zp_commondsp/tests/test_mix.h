// An ordinary 7.1 programme for level and switching tests: speech on the
// centre, music on the fronts, ambience (noise) on the surrounds and sides,
// low drums on the LFE, at 48 kHz, interleaved in the Windows channel order.
// Deterministic: the same seed gives the same samples.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace testmix {

// A two-pole resonator (a vowel's formant).
struct Resonator {
  double a1 = 0, a2 = 0, g = 0, y1 = 0, y2 = 0;
  Resonator(double hz, double bandwidthHz) {
    const double r = std::exp(-M_PI * bandwidthHz / 48000.0);
    a1 = 2 * r * std::cos(2 * M_PI * hz / 48000.0);
    a2 = -r * r;
    g = 1 - r;
  }
  double run(double x) {
    const double y = g * x + a1 * y1 + a2 * y2;
    y2 = y1;
    y1 = y;
    return y;
  }
};

inline void normalisePeak(std::vector<float>& v, float peak) {
  float m = 0.0f;
  for (float x : v) m = std::max(m, std::fabs(x));
  if (m > 0.0f)
    for (float& x : v) x *= peak / m;
}

// Speech-like: a voiced buzz at a wandering pitch through three formants that
// change every syllable (about 4 a second), with pauses between phrases.
inline std::vector<float> speech(size_t frames, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<float> v(frames);
  const size_t syllable = 48000 / 4;
  double phase = 0;
  for (size_t start = 0; start < frames; start += syllable) {
    const bool pause = u(rng) < 0.15;
    Resonator f1(300 + 500 * u(rng), 80), f2(900 + 1400 * u(rng), 120), f3(2400 + 600 * u(rng), 200);
    const double pitch = 100 + 80 * u(rng);
    for (size_t k = start; k < std::min(frames, start + syllable); ++k) {
      const double t = double(k - start) / double(syllable);
      phase += pitch / 48000.0;
      const double buzz = (phase - std::floor(phase)) * 2 - 1 + 0.1 * (u(rng) - 0.5);
      const double env = pause ? 0.0 : std::pow(std::sin(M_PI * t), 0.6);
      v[k] = static_cast<float>(env * (f1.run(buzz) + 0.7 * f2.run(buzz) + 0.4 * f3.run(buzz)));
    }
  }
  return v;
}

// Music-like: chords of harmonic notes, a new chord every half second, each
// note decaying; the right channel plays the same notes with another balance.
inline void music(std::vector<float>& left, std::vector<float>& right, size_t frames, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> note(-12, 12);
  left.assign(frames, 0.0f);
  right.assign(frames, 0.0f);
  const size_t chord = 48000 / 2;
  for (size_t start = 0; start < frames; start += chord) {
    for (int n = 0; n < 3; ++n) {
      const double f0 = 220.0 * std::pow(2.0, note(rng) / 12.0);
      const double pan = 0.3 + 0.4 * n / 2.0;
      for (size_t k = start; k < std::min(frames, start + chord); ++k) {
        const double t = double(k - start) / 48000.0;
        double s = 0;
        for (int h = 1; h <= 6; ++h) s += std::sin(2 * M_PI * f0 * h * t) / h;
        s *= std::exp(-3.0 * t);
        left[k] += static_cast<float>(s * (1 - pan));
        right[k] += static_cast<float>(s * pan);
      }
    }
  }
}

// Pinkish noise (a leaky sum of white noise and white noise).
inline std::vector<float> ambience(size_t frames, uint32_t seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> n(0.0, 1.0);
  std::vector<float> v(frames);
  double b = 0;
  for (size_t k = 0; k < frames; ++k) {
    const double w = n(rng);
    b = 0.98 * b + 0.1 * w;
    v[k] = static_cast<float>(b + 0.3 * w);
  }
  return v;
}

// Kick drums twice a second: a falling 60 Hz tone.
inline std::vector<float> drums(size_t frames) {
  std::vector<float> v(frames);
  for (size_t k = 0; k < frames; ++k) {
    const double t = double(k % 24000) / 48000.0;
    v[k] = static_cast<float>(std::sin(2 * M_PI * (60 - 20 * t) * t) * std::exp(-8 * t));
  }
  return v;
}

// The 7.1 programme: speech peaks at `peak`, music 3 dB and ambience 12 dB
// below it, drums 6 dB below it.
inline std::vector<float> programme71(size_t frames, float peak, uint32_t seed = 1) {
  std::vector<float> c = speech(frames, seed), fl, fr;
  music(fl, fr, frames, seed + 1);
  std::vector<float> amb[4] = {ambience(frames, seed + 2), ambience(frames, seed + 3), ambience(frames, seed + 4),
                               ambience(frames, seed + 5)};
  std::vector<float> lfe = drums(frames);
  normalisePeak(c, peak);
  normalisePeak(fl, peak * 0.708f);
  normalisePeak(fr, peak * 0.708f);
  for (auto& a : amb) normalisePeak(a, peak * 0.251f);
  normalisePeak(lfe, peak * 0.5f);
  std::vector<float> out(frames * 8);
  for (size_t k = 0; k < frames; ++k) {
    float* f = &out[k * 8];
    f[0] = fl[k];
    f[1] = fr[k];
    f[2] = c[k];
    f[3] = lfe[k];
    f[4] = amb[0][k];
    f[5] = amb[1][k];
    f[6] = amb[2][k];
    f[7] = amb[3][k];
  }
  return out;
}

}  // namespace testmix
