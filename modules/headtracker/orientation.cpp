/*
 * Turns one raw HID report into a head orientation. sampleFromReport decodes four Q14 words and
 * conjugates them; unless the state is Raw, it then combines the result with the captured
 * reference and the mount rotation computed once in the constructor. Asking for a recenter only
 * changes the state, and the capture itself happens in the next sampleFromReport call, under the
 * lock that guards the reference.
 */
#include "modules/headtracker/orientation.h"

#include <cmath>

namespace Wendrel {
namespace {

// Low byte first; the cast restores the sign, so bytes 00 C0 become 0xC000, which is -16384, or
// -1.0 after scaling.
int16_t readQ14(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

}  // namespace

Quaternion hamilton(const Quaternion& a, const Quaternion& b) {
  return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

Quaternion conjugate(const Quaternion& q) { return {q.w, -q.x, -q.y, -q.z}; }

Quaternion axisAngle(float ax, float ay, float az, float angleRad) {
  const float length = std::sqrt(ax * ax + ay * ay + az * az);
  if (length <= kSmallValue) return {};
  const float h = angleRad * 0.5f;
  const float s = std::sin(h);
  return {std::cos(h), ax / length * s, ay / length * s, az / length * s};
}

HeadOrientation::HeadOrientation() {
  const Quaternion aboutZ = axisAngle(0.0f, 0.0f, 1.0f, kQuarterTurn);
  const Quaternion aboutY = axisAngle(0.0f, 1.0f, 0.0f, kQuarterTurn);
  mount_ = hamilton(aboutY, aboutZ);
  // Rounding leaves the mount slightly off unit length, so its inverse is the conjugate divided by
  // the squared length.
  const float n = mount_.w * mount_.w + mount_.x * mount_.x + mount_.y * mount_.y + mount_.z * mount_.z;
  if (n > kSmallValue) mountInverse_ = {mount_.w / n, -mount_.x / n, -mount_.y / n, -mount_.z / n};
}

bool HeadOrientation::sampleFromReport(const uint8_t* report, size_t size, Quaternion& out) {
  if (!report || size != kOrientationReportSize || report[0] != kOrientationReportId) return false;
  const Quaternion t{readQ14(report + 10) * kQ14Scale, readQ14(report + 12) * kQ14Scale,
                     -(readQ14(report + 14) * kQ14Scale), -(readQ14(report + 16) * kQ14Scale)};
  const Quaternion c = conjugate(t);

  if (state_.load() == uint32_t(RecenterState::Raw)) {
    out = c;
    return true;
  }
  Quaternion reference;
  {
    // Read again under the lock: a recenter off may have come in meanwhile.
    std::lock_guard lock(referenceLock_);
    uint32_t pending = uint32_t(RecenterState::CapturePending);
    if (state_.load() == uint32_t(RecenterState::Raw)) {
      out = c;
      return true;
    }
    // The exchange succeeds only from CapturePending, so later reports keep the reference. It
    // stores t, not its conjugate, so the captured report itself yields t times conj(t), the
    // identity for a unit t.
    if (state_.compare_exchange_strong(pending, uint32_t(RecenterState::Relative))) reference_ = t;
    reference = reference_;
  }
  const Quaternion p = hamilton(mount_, reference);
  const Quaternion s = hamilton(p, c);
  out = hamilton(s, mountInverse_);
  return true;
}

void HeadOrientation::recenter(bool on) {
  if (on) {
    state_ = uint32_t(RecenterState::CapturePending);
    return;
  }
  std::lock_guard lock(referenceLock_);
  state_ = uint32_t(RecenterState::Raw);
  reference_ = {};
}

Quaternion HeadOrientation::reference() const {
  std::lock_guard lock(referenceLock_);
  return reference_;
}

}  // namespace Wendrel
