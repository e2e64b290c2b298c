/*
 * Keeps the source positions turned against the head. An orientation set on the pool is made
 * relative to a reference, and each registered position is recomputed from its fixed base by that
 * one rotation. The pool lock serialises writers and guards the lists, while readers take no lock
 * and rely on each position's sequence count.
 */
#include "orientation.h"

#include <algorithm>
#include <cmath>

// Divides the conjugate by the squared length, so it also inverts quaternions that are not of unit
// length. A zero quaternion gives zero, which rotate turns into no rotation at all.
Quaternion quaternionInverse(const Quaternion& p) {
  const double n = p.w * p.w + p.x * p.x + p.y * p.y + p.z * p.z;
  if (!(n > 0.0)) return {0, 0, 0, 0};
  return {p.w / n, -p.x / n, -p.y / n, -p.z / n};
}

// The order matters: in the product a x b, used as a rotation, b acts first and a second.
Quaternion quaternionMultiply(const Quaternion& a, const Quaternion& b) {
  return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
          a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

float angleBetween(const Vec3f& a, const Vec3f& b) {
  const double dot = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
  const double na = double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z;
  const double nb = double(b.x) * b.x + double(b.y) * b.y + double(b.z) * b.z;
  const double denom = std::sqrt(na * nb);
  if (!(denom > 0.0)) return 0.0f;
  // For parallel vectors rounding can give slightly more than 1, and acos would return NaN without
  // the clamp.
  return static_cast<float>(std::acos(std::clamp(dot / denom, -1.0, 1.0)));
}

SourcePosition::SourcePosition(const SourcePositionParams& p) {
  base.x = p.distance * std::cos(p.elevation) * std::cos(p.azimuth);
  base.y = p.distance * std::cos(p.elevation) * std::sin(p.azimuth);
  base.z = p.distance * std::sin(p.elevation);
  // Current and previous both start at base, so the first read shows no movement.
  const float v[6] = {base.x, base.y, base.z, base.x, base.y, base.z};
  for (int i = 0; i < 6; ++i) values_[i].store(v[i]);
}

// Starts from base rather than the last result, so rounding errors do not build up over many
// updates. The formula needs a unit quaternion or zero. A quarter turn about z, w = z = 0.7071,
// takes (1, 0, 0) through t = (0, 1.414, 0) to (0, 1, 0).
void SourcePosition::rotate(const Quaternion& p) {
  const double bx = base.x, by = base.y, bz = base.z;
  // t = 2 (u x base); current = base + w t + u x t
  const double tx = 2 * (p.y * bz - p.z * by);
  const double ty = 2 * (p.z * bx - p.x * bz);
  const double tz = 2 * (p.x * by - p.y * bx);
  const float cx = static_cast<float>(bx + p.w * tx + (p.y * tz - p.z * ty));
  const float cy = static_cast<float>(by + p.w * ty + (p.z * tx - p.x * tz));
  const float cz = static_cast<float>(bz + p.w * tz + (p.x * ty - p.y * tx));
  // Sequentially consistent throughout: an odd count or a changed count tells a
  // reader it may have seen part of this update.
  const uint32_t s = sequence_.load();
  // A plain load and store suffices only because the pool lock allows one writer at a time; two
  // writers could leave the count even in the middle of an update.
  sequence_.store(s + 1);
  for (int i = 0; i < 3; ++i) values_[3 + i].store(values_[i].load());
  values_[0].store(cx);
  values_[1].store(cy);
  values_[2].store(cz);
  sequence_.store(s + 2);
}

void SourcePosition::read(Vec3f& current, Vec3f& previous) const {
  for (;;) {
    const uint32_t before = sequence_.load();
    // An odd count means a rotation is being written, so the reader spins until it is finished.
    if (before & 1u) continue;
    current = {values_[0].load(), values_[1].load(), values_[2].load()};
    previous = {values_[3].load(), values_[4].load(), values_[5].load()};
    if (sequence_.load() == before) return;
  }
}

namespace {
std::mutex& poolMutex() {
  static std::mutex m;
  return m;
}
SourcePositionPool* g_pool = nullptr;
}  // namespace

SourcePositionPool* SourcePositionPool::instance() {
  std::lock_guard guard(poolMutex());
  return g_pool;
}

SourcePositionPool* SourcePositionPool::create() {
  std::lock_guard guard(poolMutex());
  // A second call returns the existing pool and counts nothing, so a single destroy ends it for
  // all callers, together with the positions it owns.
  if (g_pool == nullptr) g_pool = new SourcePositionPool();
  return g_pool;
}

void SourcePositionPool::destroy() {
  std::lock_guard guard(poolMutex());
  delete g_pool;
  g_pool = nullptr;
}

SourcePosition* SourcePositionPool::createPosition(const SourcePositionParams& p) {
  // Allocated before the lock is taken, which keeps the time short in which trySetOrientation
  // would fail.
  auto position = std::make_unique<SourcePosition>(p);
  SourcePosition* raw = position.get();
  std::lock_guard guard(lock);
  positions.push_back(std::move(position));
  stage.positions.push_back(raw);
  return raw;
}

void SourcePositionPool::removePosition(SourcePosition*& position) {
  // Declared outside the locked block so that the position is freed after the lock is released. A
  // pointer the pool does not know is only set to null.
  std::unique_ptr<SourcePosition> owned;
  {
    std::lock_guard guard(lock);
    auto s = std::find(stage.positions.begin(), stage.positions.end(), position);
    if (s != stage.positions.end()) stage.positions.erase(s);
    auto p = std::find_if(positions.begin(), positions.end(),
                          [&](const auto& q) { return q.get() == position; });
    if (p != positions.end()) {
      owned = std::move(*p);
      positions.erase(p);
    }
  }
  position = nullptr;
}

void SourcePositionPool::setOrientation(float w, float x, float y, float z) {
  std::lock_guard guard(lock);
  setOrientationLocked(w, x, y, z);
}

bool SourcePositionPool::trySetOrientation(float w, float x, float y, float z) {
  std::unique_lock guard(lock, std::try_to_lock);
  if (!guard.owns_lock()) return false;
  setOrientationLocked(w, x, y, z);
  return true;
}

void SourcePositionPool::setOrientationLocked(float w, float x, float y, float z) {
  // The request is consumed before the check for positions, so recentring also works while none
  // are registered. If trySetOrientation fails to get the lock, the request stays pending for the
  // next orientation.
  if (stage.recenter.exchange(false)) stage.reference = {w, x, y, z};
  if (stage.positions.empty()) return;
  auto normalised = [](Quaternion q) {
    const double n = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
    if (n > 0.0) {
      const double s = 1.0 / std::sqrt(n);
      q = {q.w * s, q.x * s, q.y * s, q.z * s};
    }
    return q;
  };
  const Quaternion ref = normalised(stage.reference);
  const Quaternion now = normalised({w, x, y, z});
  // Right after recentring, now equals ref, the product is the identity and each position returns
  // to its base. Both are normalised first because rotate would distort positions with other
  // lengths.
  const Quaternion relative = quaternionMultiply(now, quaternionInverse(ref));
  for (SourcePosition* p : stage.positions) p->rotate(relative);
}
