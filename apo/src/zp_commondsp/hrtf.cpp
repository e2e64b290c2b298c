/*
 * Turns a direction into a pair of ear responses. A direction is multiplied by the matrices of the
 * mesh's triangles until one accepts it, and that triangle's three gains weight the stored
 * responses of its vertices into left and right. The ITD part then works in place on such buffers,
 * so it has to run after the interpolation, which overwrites them. Configuration callbacks change
 * the settings only through atomics, which are loaded when a call needs them.
 */
#include "hrtf.h"

#include <algorithm>
#include <cmath>

// atan2 gives (-pi, pi], so negative angles gain a full turn: (0, -1, 0), to the right, goes from
// -pi/2 to 3pi/2. The origin gives zero for all three fields.
Spherical cartesianToSpherical(float x, float y, float z) {
  Spherical s{};
  s.azimuth = std::atan2(y, x);
  if (s.azimuth < 0) s.azimuth += 2.0f * static_cast<float>(M_PI);
  s.elevation = std::atan2(z, std::sqrt(x * x + y * y));
  s.distance = std::sqrt(x * x + y * y + z * z);
  return s;
}

namespace {

// The matrix is stored row by row, and row j gives the gain of vertex j. Gains grow with the
// length of d; accept and findTriangle divide that out.
void gainsOf(const TriangleRecord& t, const float d[3], float g[3]) {
  for (int j = 0; j < 3; ++j) {
    g[j] = t.matrix[3 * j] * d[0] + t.matrix[3 * j + 1] * d[1] + t.matrix[3 * j + 2] * d[2];
  }
}

// Writes r only on success, so walk can pass the same result from triangle to triangle. The
// tolerance lets a direction on a shared edge pass despite rounding, and a gain such as -0.0005 is
// then kept slightly negative rather than clamped.
bool accept(const TriangleRecord& t, const float g[3], VbapResult& r) {
  if (std::min({g[0], g[1], g[2]}) <= ZPVbap::kInsideTolerance) return false;
  const float sum = g[0] + g[1] + g[2];
  if (!(sum > 0.0f)) return false;
  for (int j = 0; j < 3; ++j) {
    r.gains[j] = g[j] / sum;
    r.vertices[j] = t.indices[j];
  }
  r.found = true;
  return true;
}

}  // namespace

// Each step leaves through the neighbour stored at the index of the first gain at or below the
// tolerance. A closed loop of neighbours cannot hang the audio thread, because the step count is
// bounded by the number of triangles. Nodes and triangles must match in number, or nothing is
// searched.
VbapResult ZPVbap::walk(const SystemData& mesh, const float d[3]) {
  VbapResult r;
  const auto T = static_cast<uint32_t>(mesh.triangles.size());
  if (T == 0 || mesh.nodes.size() != T) return r;
  int32_t node = 0;
  for (uint32_t step = 0; step <= T; ++step) {
    r.steps = step + 1;
    const TriangleRecord& t = mesh.triangles[mesh.nodes[node].triangle];
    float g[3];
    gainsOf(t, d, g);
    if (accept(t, g, r)) return r;
    int k = 0;
    while (k < 3 && g[k] > kInsideTolerance) ++k;
    // k reaches 3 when no gain is too small but accept still refused because the sum was not
    // positive; there is no side to leave by, so the walk ends.
    const int32_t next = k < 3 ? mesh.nodes[node].neighbours[k] : -1;
    if (next < 0) return r;  // the mesh is open here
    node = next;
  }
  return r;
}

VbapResult ZPVbap::findTriangle(const SystemData& mesh, const float d[3]) {
  VbapResult r = walk(mesh, d);
  if (r.found || mesh.triangles.empty()) return r;
  float bestMin = -INFINITY;
  size_t best = 0;
  float bestG[3] = {0, 0, 0};
  for (size_t i = 0; i < mesh.triangles.size(); ++i) {
    float g[3];
    gainsOf(mesh.triangles[i], d, g);
    const float m = std::min({g[0], g[1], g[2]});
    // A triangle that faces away from d (no positive gain) is no candidate.
    const float positive = std::max(g[0], 0.0f) + std::max(g[1], 0.0f) + std::max(g[2], 0.0f);
    if (positive > 0.0f && m > bestMin) {
      bestMin = m;
      best = i;
      std::copy(g, g + 3, bestG);
    }
  }
  // Negative gains would subtract a response. With 0.8, 0.3 and -0.1 the last becomes 0 and the
  // sum 1.1, giving 0.727, 0.273 and 0.
  for (float& g : bestG) g = std::max(g, 0.0f);
  const float sum = bestG[0] + bestG[1] + bestG[2];
  // The sum is still zero when no triangle had a positive gain; r then goes back not found, with
  // the walk's step count.
  if (!(sum > 0.0f)) return r;
  for (int j = 0; j < 3; ++j) {
    r.gains[j] = bestG[j] / sum;
    r.vertices[j] = mesh.triangles[best].indices[j];
  }
  r.found = true;
  return r;
}

// The address of vbap serves as a second subscriber key beside this, so the destructor has two
// subscriptions to remove and two references to release.
HRTFInterpolator::HRTFInterpolator()
    : left(kLength, 0.0f), right(kLength, 0.0f), config_(ZPSysConfig::acquire()) {
  ZPSysConfig::acquire();  // one reference for the vbap, as for the interpolator
  config_->subscribe(ConfigEvent::SystemDataLoaded, &vbap,
                     [this](const ConfigEvent&) { vbap.current.store(0); });
  config_->subscribe(ConfigEvent::SystemDataLoaded, this,
                     [this](const ConfigEvent&) { wantedLength.store(kLength); });
}

HRTFInterpolator::~HRTFInterpolator() {
  // The callbacks capture this, so they are removed before the members go, and before the
  // references that keep config_ usable are released.
  config_->unsubscribe(this);
  config_->unsubscribe(&vbap);
  ZPSysConfig::release();
  ZPSysConfig::release();
}

bool HRTFInterpolator::interpolate(float x, float y, float z) {
  const float d[3] = {x, y, z};
  return interpolate(ZPVbap::findTriangle(config_->systemData(), d));
}

// All three vertices are looked up before anything is written, so a failed call leaves the
// buffers, used, written_ and last as they were.
bool HRTFInterpolator::interpolate(const VbapResult& r) {
  if (length != wantedLength.load()) {
    // Only ever the fixed length: the buffers were made at construction.
    length = kLength;
  }
  const SystemData& data = config_->systemData();
  const float* L[3];
  const float* R[3];
  if (!r.found) return false;
  for (int j = 0; j < 3; ++j) {
    config_->getHrir(r.vertices[j], L[j], R[j]);
    if (L[j] == nullptr) return false;
  }
  // Past the set's used length every response is zeros: those taps are only
  // cleared where an earlier call (or a caller's shift) left something.
  const uint64_t n = data.usedLength > 0 ? std::min<uint64_t>(data.usedLength, kLength) : kLength;
  // One ear at a time through unaliased pointers and gains in registers: the
  // compiler then vectorises the sums (each element as before, to the bit).
  const float g0 = r.gains[0], g1 = r.gains[1], g2 = r.gains[2];
  for (int ear = 0; ear < 2; ++ear) {
    const float* const* from = ear == 0 ? L : R;
    const float* __restrict a = from[0];
    const float* __restrict b = from[1];
    const float* __restrict c = from[2];
    float* __restrict to = ear == 0 ? left.data() : right.data();
    for (uint64_t i = 0; i < n; ++i) to[i] = g0 * a[i] + g1 * b[i] + g2 * c[i];
  }
  // If a shift left taps up to 328 and this set uses 200, taps 200 to 327 are cleared here;
  // otherwise the old tail would sound behind the new response.
  if (written_ > n) {
    std::fill(left.begin() + std::ptrdiff_t(n), left.begin() + std::ptrdiff_t(written_), 0.0f);
    std::fill(right.begin() + std::ptrdiff_t(n), right.begin() + std::ptrdiff_t(written_), 0.0f);
  }
  written_ = used = n;
  last = r;
  return true;
}

// The negated comparison is true for NaN, which a plain r < kMinRadius would let through.
float ITDModel::clampRadius(float r) {
  if (!(r >= kMinRadius)) return kMinRadius;  // also NaN
  return std::min(r, kMaxRadius);
}

ITDModel::ITDModel(uint32_t rate) : sampleRate(rate), config_(ZPSysConfig::acquire()) {
  {
    std::shared_lock lock(config_->dataLock());
    enabled.store(config_->eq().EnableITD);
  }
  radius.store(clampRadius(config_->headSize() * 0.5f));
  config_->subscribe(ConfigEvent::HeadSizeChanged, this, [this](const ConfigEvent&) {
    radius.store(clampRadius(config_->headSize() * 0.5f));
  });
  config_->subscribe(ConfigEvent::ItdEnableChanged, this, [this](const ConfigEvent&) {
    enabled.store(config_->eq().EnableITD);
  });
}

ITDModel::~ITDModel() {
  config_->unsubscribe(this);
  ZPSysConfig::release();
}

// The path is the source distance plus a detour p around the head: r(1 - c) for an ear on the
// source's side, and an arc along the head beyond 90 degrees. Both give p = r at 90 degrees, so
// the shift does not jump there. At 48000 Hz, distance 1.2 and radius 0.125, a source straight at
// one ear gives it p = 0 and 168 - 140 = 28; the other has p = 0.321 and 213 - 140 = 73. Near
// sources can give negative values, which clampShift raises to 1.
int32_t ITDModel::shiftFor(int ear, float x, float y, float z) const {
  const Spherical s = cartesianToSpherical(x, y, z);
  const float r = radius.load();
  const float pi = static_cast<float>(M_PI);
  const float earAz = ear == 0 ? pi * 0.5f : pi * 1.5f;
  const float ex = r * std::cos(earAz), ey = r * std::sin(earAz);
  const float dot = ex * x + ey * y;
  const float norm = std::sqrt((x * x + y * y + z * z) * r * r);
  // Rounding can push the quotient just past 1, where acos returns NaN. A source at the head's
  // centre has no angle and counts as 90 degrees.
  const float phi = norm > 0 ? std::acos(std::clamp(dot / norm, -1.0f, 1.0f)) : pi * 0.5f;
  const float c = std::cos(s.elevation) * std::cos(earAz - s.azimuth);
  float p;
  if (phi > pi * 0.5f) {
    const float psi = std::acos(std::clamp(c, -1.0f, 1.0f));
    p = r * (psi + 1.0f) - r * pi * 0.5f;
  } else {
    p = r * (1.0f - c);
  }
  return static_cast<int32_t>(std::lround((p + s.distance) * 0.002915452f *
                                          static_cast<float>(sampleRate))) -
         140;
}

uint64_t ITDModel::apply(float* left, float* right, uint64_t length, float x, float y, float z,
                         uint64_t used) {
  if (!enabled.load()) return std::min(used, length);
  lastDirection[0] = x;
  lastDirection[1] = y;
  lastDirection[2] = z;
  const uint64_t l = shiftAndFade(shiftFor(0, x, y, z), left, length, used);
  const uint64_t r = shiftAndFade(shiftFor(1, x, y, z), right, length, used);
  return std::max(l, r);
}

int32_t ITDModel::clampShift(int32_t n, uint64_t length) {
  const auto full = static_cast<int64_t>(length);
  // With at least 112 taps the upper bound below is 2 or more, so the clamp's range is never
  // inverted.
  if (full < kTailFade + kHeadFade + 2) return 0;
  return static_cast<int32_t>(std::clamp<int64_t>(n, 1, full - (kTailFade + kHeadFade)));
}

uint64_t ITDModel::shiftAndFade(int32_t n, float* h, uint64_t length, uint64_t used) {
  const auto full = static_cast<int64_t>(length);
  const int64_t shift = clampShift(n, length);
  if (shift == 0) return length;
  // Beyond used + shift the shifted response is zeros, and so is the tail the
  // fade-out would scale: a window that ends a fade's length after that gives
  // the whole buffer's result.
  const int64_t zerosFrom = used >= length ? full : static_cast<int64_t>(used);
  // With 200 used taps, a shift of 28 and a long enough buffer, a is 328: the tail fade covers
  // taps 228 to 327, which are zeros already.
  const int64_t a = std::min(full, zerosFrom + shift + kTailFade);
  // Runs from the top down because source and target overlap; going upwards would read taps
  // already overwritten.
  for (int64_t j = a - 1; j >= shift; --j) h[j] = h[j - shift];
  // Tap shift - 1 still holds an old value after this loop. The head fade starts there with factor
  // 0 and clears it, so the first real tap gets 0.1.
  for (int64_t j = 0; j <= shift - 2; ++j) h[j] = 0.0f;
  float f = 0.0f;
  for (int64_t m = 0; m < kTailFade; ++m, f += 0.01f) h[a - 1 - m] *= f;
  f = 0.0f;
  for (int64_t m = 0; m < kHeadFade; ++m, f += 0.1f) h[shift - 1 + m] *= f;
  return static_cast<uint64_t>(a);
}
