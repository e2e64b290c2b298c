// How well a recording holds a known signal: the best normalised
// cross-correlation of `a` against `b` over the lags 0 to maxLag (a[i + lag]
// with b[i]), summed directly; for short lag ranges that is quick enough.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace sorellatest {

inline double bestCorrelation(const std::vector<float>& a, const std::vector<float>& b, size_t maxLag) {
  double best = 0;
  for (size_t lag = 0; lag <= maxLag; ++lag) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i + lag < a.size() && i < b.size(); ++i) {
      ab += static_cast<double>(a[i + lag]) * b[i];
      aa += static_cast<double>(a[i + lag]) * a[i + lag];
      bb += static_cast<double>(b[i]) * b[i];
    }
    if (aa > 0 && bb > 0) best = std::max(best, ab / std::sqrt(aa * bb));
  }
  return best;
}

}  // namespace sorellatest
