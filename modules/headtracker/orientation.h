// The head tracker's orientation, turned into the head's frame.
//
// Every orientation report carries a unit quaternion in Q14; a sample is its
// conjugate (with the y and z signs of the report flipped), and, once a recenter
// has been asked for, that orientation relative to the one captured at the next
// report, turned into the head's axes by a fixed mount rotation. All arithmetic
// is single precision in a fixed order of operations, so that every build gives
// the same bits; this file is compiled without floating-point contraction.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace Wendrel {

// w is the scalar part.
struct Quaternion {
  float w = 1.0f;
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

inline constexpr uint8_t kOrientationReportId = 0x26;
inline constexpr size_t kOrientationReportSize = 54;
inline constexpr float kQ14Scale = 1.0f / 16384.0f;
inline constexpr float kQuarterTurn = 1.5707964f;
inline constexpr float kSmallValue = 1.1920929e-7f;

Quaternion hamilton(const Quaternion& a, const Quaternion& b);
Quaternion conjugate(const Quaternion& q);
// rot(axis, angle); the identity for an axis shorter than kSmallValue.
Quaternion axisAngle(float ax, float ay, float az, float angleRad);

enum class RecenterState : uint32_t { Raw = 0, CapturePending = 1, Relative = 2 };

class HeadOrientation {
 public:
  HeadOrientation();

  // A sample from one HID read (report id first). False, and no sample, unless the
  // read gave exactly 54 bytes of report 0x26. Called on the read thread.
  bool sampleFromReport(const uint8_t* report, size_t size, Quaternion& out);

  // On: the next report becomes the reference. Off: back to raw samples. Any thread.
  void recenter(bool on);

  RecenterState state() const { return static_cast<RecenterState>(state_.load()); }
  Quaternion reference() const;
  const Quaternion& mount() const { return mount_; }
  const Quaternion& mountInverse() const { return mountInverse_; }

 private:
  std::atomic<uint32_t> state_{0};
  // The reference is written by the read thread (capture) and by recenter(off) on
  // a host thread; the lock keeps its four components from tearing.
  mutable std::mutex referenceLock_;
  Quaternion reference_;
  Quaternion mount_;
  Quaternion mountInverse_;
};

}  // namespace Wendrel
