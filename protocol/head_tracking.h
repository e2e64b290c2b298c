// Head orientation as the head tracker and the headset deliver it: the 32-byte
// sample record handed from the tracker provider to the service and on to the
// applications, and the quaternion arithmetic the codecs and the service share.
#pragma once

#include <cstddef>
#include <cstdint>

namespace KW {

// One orientation sample. Crosses library borders by pointer, so the layout is
// fixed: header at 0, time at 8, w/x/y/z at 16/20/24/28; the six bytes after the
// header are padding and stay zero.
struct HeadTrackingSample {
  uint8_t header[2] = {0, 0};
  uint8_t padding[6] = {0, 0, 0, 0, 0, 0};
  uint64_t time = 0;  // milliseconds of the system's tick count
  float w = 1.0f;     // unit quaternion
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};
static_assert(sizeof(HeadTrackingSample) == 32);
static_assert(offsetof(HeadTrackingSample, header) == 0);
static_assert(offsetof(HeadTrackingSample, time) == 8);
static_assert(offsetof(HeadTrackingSample, w) == 16);
static_assert(offsetof(HeadTrackingSample, x) == 20);
static_assert(offsetof(HeadTrackingSample, y) == 24);
static_assert(offsetof(HeadTrackingSample, z) == 28);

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
