/*
 * Computes a quaternion's length and scales it in place; the early return for near-zero lengths
 * keeps normalize() from dividing by zero.
 */
#include "protocol/head_tracking.h"

#include <cmath>

namespace KW {

float Quaternion::length() const { return std::sqrt(w * w + x * x + y * y + z * z); }

float Quaternion::normalize() {
  constexpr float kEpsilon = 1.1920929e-7f;  // 2^-23
  const float len = length();
  if (len <= kEpsilon || std::fabs(len - 1.0f) <= kEpsilon) return len;
  w /= len;
  x /= len;
  y /= len;
  z /= len;
  return len;
}

}  // namespace KW
