// Head orientation as the head tracker and the headset deliver it: the 32-byte
// sample record (common/head_tracking_sample.h, shared with the tracker
// provider) and the quaternion arithmetic the codecs and the service share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/head_tracking_sample.h"

namespace KW {

struct Quaternion {
  float w = 1.0f;
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  // Square root of the sum of the four squares, in single precision.
  float length() const;

  // Scales to unit length and returns the length it had. A length within 2^-23
  // of 0 (nothing to scale) or of 1 (already unit) leaves the values unchanged.
  float normalize();
};
static_assert(sizeof(Quaternion) == 16);

}  // namespace KW
