// Flush-to-zero for the audio thread. Filter states that decay after the
// signal stops pass through the subnormal numbers, where every operation costs
// the processor many times its usual time; blocks of silence would then take
// longer than blocks of sound. While a guard lives, the thread's SSE unit
// flushes subnormal results to zero and reads subnormal inputs as zero; the
// host's own setting comes back when it ends.
#pragma once

#include <xmmintrin.h>

class ScopedFlushDenormals {
 public:
  static constexpr unsigned kFlushToZero = 0x8000;     // MXCSR FTZ
  static constexpr unsigned kDenormalsAreZero = 0x0040;  // MXCSR DAZ

  ScopedFlushDenormals() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | kFlushToZero | kDenormalsAreZero); }
  ~ScopedFlushDenormals() { _mm_setcsr(saved_); }
  ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
  ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

 private:
  unsigned saved_;
};
