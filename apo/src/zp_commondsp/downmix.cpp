#include "downmix.h"

#include <algorithm>

namespace zpdownmix {

namespace {

// Ear masks per channel count: bit c set when channel c joins that ear.
struct Masks {
  uint32_t left, right;
};

Masks masksFor(uint32_t n) {
  switch (n) {
    case 1: return {0b1, 0b1};
    case 2: return {0b01, 0b10};
    case 6: return {0b011101, 0b101110};
    case 8: return {0b01011101, 0b10101110};
    default: return {0, 0};
  }
}

inline void frame(const float* x, uint32_t n, Masks m, float& l, float& r) {
  // From the first channel that joins, not from 0.0f + x: the sum is then
  // bit for bit what a hand-written x0 + x2 + ... gives.
  bool haveL = false, haveR = false;
  l = 0.0f;
  r = 0.0f;
  for (uint32_t c = 0; c < n; ++c) {
    if (m.left >> c & 1u) l = haveL ? l + x[c] : x[c], haveL = true;
    if (m.right >> c & 1u) r = haveR ? r + x[c] : x[c], haveR = true;
  }
}

}  // namespace

bool joins(uint32_t n, uint32_t c, int ear) {
  const Masks m = masksFor(n);
  return c < kMaxChannels && ((ear == 0 ? m.left : m.right) >> c & 1u) != 0;
}

void interleaved(const float* in, uint32_t n, float* out, uint32_t outChannels, uint32_t frames) {
  const Masks m = masksFor(n);
  auto one = [&](uint32_t i) {
    float l, r;
    frame(in + size_t{i} * n, n, m, l, r);
    float* o = out + size_t{i} * outChannels;
    o[0] = l;
    o[1] = r;
    for (uint32_t c = 2; c < outChannels; ++c) o[c] = 0.0f;
  };
  // A frame read whole before it is written: forwards when an output frame is
  // no wider than an input frame, else backwards.
  if (outChannels <= n) {
    for (uint32_t i = 0; i < frames; ++i) one(i);
  } else {
    for (uint32_t i = frames; i-- > 0;) one(i);
  }
}

void planar(const float* const* channels, uint32_t n, float* left, float* right, uint32_t frames) {
  const Masks m = masksFor(n > kMaxChannels ? 0 : n);
  // Channel by channel over the block, which the compiler vectorises; the
  // same sums in the same order as the interleaved form. Channels 0 and 1
  // are read before left and right, which may be them, are written.
  for (float* ear : {left, right}) {
    const uint32_t mask = ear == left ? m.left : m.right;
    int first = -1;
    for (uint32_t c = 0; c < n && first < 0; ++c)
      if (mask >> c & 1u) first = static_cast<int>(c);
    if (first < 0) {
      std::fill(ear, ear + frames, 0.0f);
      continue;
    }
    if (ear != channels[first]) std::copy(channels[first], channels[first] + frames, ear);
    for (uint32_t c = static_cast<uint32_t>(first) + 1; c < n; ++c) {
      if (!(mask >> c & 1u)) continue;
      const float* x = channels[c];
      for (uint32_t k = 0; k < frames; ++k) ear[k] += x[k];
    }
  }
}

}  // namespace zpdownmix
