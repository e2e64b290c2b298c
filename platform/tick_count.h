// The system's millisecond tick count: time since boot that never jumps with
// the wall clock, as the suite's time stamps of head-tracking samples use it.
#pragma once

#include <time.h>

#include <cstdint>

namespace kwplat {

inline uint64_t tickCount64() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

}  // namespace kwplat
