// WAV files and measurements for the renderer's end-to-end tests.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

// Holds interleaved audio in memory, moves it to and from WAV files through libsndfile, and
// measures single channels of it. A test can write a generated click, run a command on the file,
// read the result back, then pull channels out for the onset, level and lag functions, which take
// plain mono vectors.
struct Wav {
  int rate = 48000;
  int channels = 0;
  std::vector<float> samples;  // interleaved
  size_t frames() const { return channels == 0 ? 0 : samples.size() / size_t(channels); }
  std::vector<float> channel(int c) const {
    std::vector<float> v(frames());
    for (size_t k = 0; k < v.size(); ++k) v[k] = samples[k * size_t(channels) + size_t(c)];
    return v;
  }
};

inline bool writeWav(const std::string& path, const Wav& w) {
  SF_INFO info{};
  info.samplerate = w.rate;
  info.channels = w.channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (f == nullptr) return false;
  const auto n = static_cast<sf_count_t>(w.frames());
  // libsndfile counts frames here, not floats: 96000 stereo samples are 48000 frames.
  const bool ok = sf_writef_float(f, w.samples.data(), n) == n;
  sf_close(f);
  return ok;
}

inline bool readWav(const std::string& path, Wav& w) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (f == nullptr) return false;
  w.rate = info.samplerate;
  w.channels = info.channels;
  w.samples.assign(size_t(info.frames) * size_t(info.channels), 0.0f);
  const bool ok = sf_readf_float(f, w.samples.data(), info.frames) == info.frames;
  sf_close(f);
  return ok;
}

// A click of height 1 at `at` on one channel of an otherwise silent file.
inline Wav clickFile(int channels, int channel, size_t at, size_t frames) {
  Wav w;
  w.channels = channels;
  w.samples.assign(frames * size_t(channels), 0.0f);
  // Frame 3, channel 1 of a stereo file lands at index 3 * 2 + 1 = 7; `at` must be below `frames`.
  w.samples[at * size_t(channels) + size_t(channel)] = 1.0f;
  return w;
}

// The first sample that reaches `fraction` of the signal's peak.
inline size_t onset(const std::vector<float>& v, float fraction = 0.2f) {
  float peak = 0.0f;
  for (float x : v) peak = std::max(peak, std::fabs(x));
  for (size_t i = 0; i < v.size(); ++i) {
    // In an all-zero signal the threshold is 0, so this returns 0, not the size.
    if (std::fabs(v[i]) >= fraction * peak) return i;
  }
  return v.size();
}

// Total energy, not a mean, so longer signals read higher. A lone unit click gives 0 dB; the tiny
// offset holds silence at -300 dB.
inline double levelDb(const std::vector<float>& v) {
  double e = 0.0;
  for (float x : v) e += double(x) * x;
  return 10.0 * std::log10(e + 1e-30);
}

// The lag (samples, positive when b comes after a) of the largest cross-correlation.
inline int lagOf(const std::vector<float>& a, const std::vector<float>& b, int maxLag) {
  int best = 0;
  double bestValue = -1e300;
  for (int lag = -maxLag; lag <= maxLag; ++lag) {
    double s = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
      const long j = long(i) + lag;
      if (j >= 0 && j < long(b.size())) s += double(a[i]) * b[size_t(j)];
    }
    // Strict comparison keeps the lowest lag on ties, so silence yields -maxLag.
    if (s > bestValue) {
      bestValue = s;
      best = lag;
    }
  }
  return best;
}

// Returns the raw std::system status; on POSIX, exit code 1 arrives as 256.
inline int run(const std::string& command) { return std::system(command.c_str()); }
