// One head orientation sample: the 32-byte record the head-tracker provider
// hands to its host by pointer, and that the service and the applications pass
// on. The host reads it by offset, so the layout is fixed: header at 0, time at
// 8, w/x/y/z at 16/20/24/28; the six bytes after the header carry nothing and
// stay zero.
#pragma once

#include <cstddef>
#include <cstdint>

namespace KW {

struct HeadTrackingSample {
  uint8_t header[2] = {0, 0};
  uint8_t padding[6] = {0, 0, 0, 0, 0, 0};
  uint64_t time = 0;  // milliseconds of the system's tick count; the head tracker's samples carry 0
  float w = 1.0f;     // unit quaternion, w the scalar part
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};
static_assert(sizeof(HeadTrackingSample) == 32);
static_assert(offsetof(HeadTrackingSample, header) == 0);
static_assert(offsetof(HeadTrackingSample, padding) == 2);
static_assert(offsetof(HeadTrackingSample, time) == 8);
static_assert(offsetof(HeadTrackingSample, w) == 16);
static_assert(offsetof(HeadTrackingSample, x) == 20);
static_assert(offsetof(HeadTrackingSample, y) == 24);
static_assert(offsetof(HeadTrackingSample, z) == 28);

}  // namespace KW
