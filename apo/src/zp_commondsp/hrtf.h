// Direction to HRIR pair: the VBAP walk over the data file's triangle mesh, the
// interpolation of the three vertices' pairs and the spherical-head ITD model.
// Angles in radians; axes x ahead, y left, z up.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "apo/src/zp_sysconfig/sysconfig.h"

struct Spherical {
  float azimuth;    // [0, 2pi), anticlockwise from straight ahead
  float elevation;  // up positive
  float distance;
};
Spherical cartesianToSpherical(float x, float y, float z);

struct VbapResult {
  bool found = false;
  float gains[3] = {0, 0, 0};
  int32_t vertices[3] = {0, 0, 0};  // 1-based pair numbers
  uint32_t steps = 0;               // triangles visited by the walk
};

class ZPVbap {
 public:
  static constexpr float kInsideTolerance = -0.001f;

  // The walk from the first triangle to the one holding d, at most T + 1 steps.
  // A walk that fails (an open mesh, a missing neighbour) falls back to a search
  // over every triangle: the one whose smallest gain is largest, with negative
  // gains dropped. Not found only without a mesh.
  static VbapResult findTriangle(const SystemData& mesh, const float d[3]);
  // The walk alone, as the data checker needs it.
  static VbapResult walk(const SystemData& mesh, const float d[3]);

  std::atomic<int32_t> current{0};  // node the next search starts from
};

class HRTFInterpolator {
 public:
  static constexpr uint64_t kLength = kHrirLength;

  HRTFInterpolator();
  ~HRTFInterpolator();
  HRTFInterpolator(const HRTFInterpolator&) = delete;
  HRTFInterpolator& operator=(const HRTFInterpolator&) = delete;

  // Fills left and right for direction (x, y, z); call under the shared data
  // lock. Without HRIR data, or for a direction nothing covers, the previous pair
  // is kept (zeros at first) and false is returned. Allocates nothing.
  bool interpolate(float x, float y, float z);
  // The same for the triangle ZPVbap::findTriangle found for a direction.
  bool interpolate(const VbapResult& r);
  // After the caller changed left or right in place: they may now be non-zero
  // up to `taps` (the next interpolation clears what it does not write).
  void noteWritten(uint64_t taps) { written_ = std::max(written_, std::min(taps, length)); }
  // How far left and right may be non-zero.
  uint64_t written() const { return written_; }
  // Taps of left and right that the last interpolation wrote; zeros after.
  uint64_t used = 0;

  uint64_t length = kLength;
  std::atomic<uint64_t> wantedLength{kLength};
  std::vector<float> left;
  std::vector<float> right;
  ZPVbap vbap;
  VbapResult last;

 private:
  ZPSysConfig* config_;
  uint64_t written_ = 0;  // left and right are zeros from here on
};

class ITDModel {
 public:
  // Head radii outside this range are no human head; they are clamped so that a
  // wild head size cannot shift a response past its buffer.
  static constexpr float kMinRadius = 0.04f;
  static constexpr float kMaxRadius = 0.125f;
  static constexpr int32_t kTailFade = 100;
  static constexpr int32_t kHeadFade = 10;

  // The radius starts from the configuration's head size, so a rebuilt model
  // keeps the user's head size.
  explicit ITDModel(uint32_t sampleRate);
  ~ITDModel();
  ITDModel(const ITDModel&) = delete;
  ITDModel& operator=(const ITDModel&) = delete;

  // Delays each ear's response by its path length; nothing when disabled.
  // Returns how far the responses may now be non-zero (see shiftAndFade).
  uint64_t apply(float* left, float* right, uint64_t length, float x, float y, float z,
                 uint64_t used = UINT64_MAX);
  // The shift for one ear (0 left at 90 degrees, 1 right at 270 degrees).
  int32_t shiftFor(int ear, float x, float y, float z) const;
  // Shifts h by n samples later with fades at both ends; n is clamped to
  // [1, length - 110] so the fades never overlap or leave the buffer. With
  // `used`, h is known to be zeros from there on: only the taps that can
  // change are touched, with the same result. Returns how far h may now be
  // non-zero.
  static uint64_t shiftAndFade(int32_t n, float* h, uint64_t length, uint64_t used = UINT64_MAX);

  static float clampRadius(float r);
  // The shift shiftAndFade applies for n; 0 when the buffer is too short for
  // both fades (it then leaves the response alone).
  static int32_t clampShift(int32_t n, uint64_t length);

  std::atomic<bool> enabled;
  uint32_t sampleRate;
  float lastDirection[3] = {0, 0, 0};
  std::atomic<float> radius;

 private:
  ZPSysConfig* config_;
};
