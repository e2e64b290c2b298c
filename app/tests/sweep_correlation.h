// How well a recording holds a known signal: the best normalised
// cross-correlation of `a` against `b` over the lags -maxLag to maxLag
// (a[i + lag] with b[i]), each lag normalised over the samples that overlap.
// The sums for all lags come from one transform, so a second-long recording
// is checked over half a second of lags in a moment even in a sanitiser build.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

#include "app/audio/audio_clients.h"

namespace sorellatest {

inline double bestCorrelation(const std::vector<float>& a, const std::vector<float>& b, long maxLag) {
  int n = 1;
  while (n < static_cast<int>(a.size() + b.size())) n *= 2;
  FftPlanR2C forward(n);
  FftPlanC2R inverse(n);
  std::vector<float> pa(static_cast<size_t>(n)), pb(static_cast<size_t>(n));
  std::copy(a.begin(), a.end(), pa.begin());
  std::copy(b.begin(), b.end(), pb.begin());
  std::vector<std::complex<double>> fa(static_cast<size_t>(n / 2 + 1)), fb(fa.size());
  size_t count = 0;
  forward.execute(pa.data(), fa.data(), count);
  forward.execute(pb.data(), fb.data(), count);
  for (size_t i = 0; i < fa.size(); ++i) fa[i] *= std::conj(fb[i]);
  std::vector<float> cross(static_cast<size_t>(n));
  inverse.execute(fa.data(), cross.data(), count);  // scaled by 1/n
  std::vector<double> ea(a.size() + 1, 0.0), eb(b.size() + 1, 0.0);
  for (size_t i = 0; i < a.size(); ++i) ea[i + 1] = ea[i] + static_cast<double>(a[i]) * a[i];
  for (size_t i = 0; i < b.size(); ++i) eb[i + 1] = eb[i] + static_cast<double>(b[i]) * b[i];
  double best = 0;
  for (long lag = -maxLag; lag <= maxLag; ++lag) {
    const long bFrom = std::max<long>(0, -lag);
    const long bTo = std::min<long>(static_cast<long>(b.size()), static_cast<long>(a.size()) - lag);
    if (bTo <= bFrom) continue;
    const double energyA = ea[static_cast<size_t>(bTo + lag)] - ea[static_cast<size_t>(bFrom + lag)];
    const double energyB = eb[static_cast<size_t>(bTo)] - eb[static_cast<size_t>(bFrom)];
    if (energyA <= 0 || energyB <= 0) continue;
    const double ab = cross[static_cast<size_t>((lag + n) % n)];
    best = std::max(best, ab / std::sqrt(energyA * energyB));
  }
  return best;
}

}  // namespace sorellatest
