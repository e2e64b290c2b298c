// Built with -ffp-contract=off: the correction's results are pinned bit for bit.
#include "server/devices/head_tracking_logic.h"

#include <cmath>
#include <cstring>

namespace srv {

const OrientationCorrection& orientationCorrection() {
  static const OrientationCorrection c = [] {
    const float angle = 0.7853982f;
    const float s = std::sin(angle);
    const float co = std::cos(angle);
    OrientationCorrection r;
    r.base = {co, 0.0f, s, 0.0f};
    const KW::Quaternion ryMinus{co, 0.0f, -s, 0.0f};
    const KW::Quaternion rz{co, 0.0f, 0.0f, s};
    r.frame = multiply(ryMinus, rz);
    const KW::Quaternion pc = conjugate(r.frame);
    const float n = r.frame.w * r.frame.w + r.frame.x * r.frame.x + r.frame.y * r.frame.y + r.frame.z * r.frame.z;
    r.frameInverse = {pc.w / n, pc.x / n, pc.y / n, pc.z / n};
    return r;
  }();
  return c;
}

KW::Quaternion multiply(const KW::Quaternion& a, const KW::Quaternion& b) {
  KW::Quaternion r;
  r.w = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
  r.x = a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y;
  r.y = a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x;
  r.z = a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w;
  return r;
}

KW::Quaternion conjugate(const KW::Quaternion& q) { return {q.w, -q.x, -q.y, -q.z}; }

KW::Quaternion correctedOrientation(const KW::Quaternion& reference, const KW::Quaternion& h) {
  const OrientationCorrection& c = orientationCorrection();
  return multiply(multiply(multiply(c.frame, reference), h), c.frameInverse);
}

int16_t encodeQ14(float value) {
  if (std::isnan(value)) return 0;
  const float scaled = value * 16384.0f;
  if (scaled >= 32767.0f) return 32767;
  if (scaled <= -32768.0f) return -32768;
  return static_cast<int16_t>(static_cast<int32_t>(scaled));
}

float decodeQ14(int16_t value) { return static_cast<float>(value) * 6.1035156e-5f; }

namespace {

void putU16(uint8_t* p, int16_t v) {
  const auto u = static_cast<uint16_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
}

int16_t getS16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }

}  // namespace

HeadTrackingMessage encodeHeadTrackingMessage(const KW::HeadTrackingSample& sample) {
  HeadTrackingMessage m{};
  m[0] = 0x05;
  m[1] = sample.header[0];
  m[2] = sample.header[1];
  for (int i = 0; i < 8; ++i) m[kHeadTrackingTimeOffset + i] = static_cast<uint8_t>(sample.time >> (8 * i));
  putU16(&m[kHeadTrackingXOffset], encodeQ14(sample.x));
  putU16(&m[kHeadTrackingYOffset], encodeQ14(sample.y));
  putU16(&m[kHeadTrackingZOffset], encodeQ14(sample.z));
  putU16(&m[kHeadTrackingWOffset], encodeQ14(sample.w));
  return m;
}

KW::HeadTrackingSample decodeHeadTrackingReport(const uint8_t* report) {
  KW::HeadTrackingSample s;
  s.header[0] = report[1];
  s.header[1] = report[2];
  s.x = decodeQ14(getS16(report + kHeadTrackingXOffset));
  s.y = decodeQ14(getS16(report + kHeadTrackingYOffset));
  s.z = decodeQ14(getS16(report + kHeadTrackingZOffset));
  s.w = decodeQ14(getS16(report + kHeadTrackingWOffset));
  return s;
}

FirmwareVersions decodeFirmwareVersions(const uint8_t* answer, size_t length) {
  FirmwareVersions v;
  v.bytesReceived = length;
  if (!answer || length < 13 || answer[0] != 0x51) return v;
  std::memcpy(v.ic, answer + 1, 12);
  return v;
}

bool mayNeedRecovery(const FirmwareVersions& v) {
  auto present = [&](int i) { return (v.ic[i][0] | v.ic[i][1] | v.ic[i][2]) != 0; };
  return (present(2) || present(3)) && !present(0);
}

std::optional<HeadTrackingState> decideHeadTracking(bool running, bool start, bool forced, bool enabled,
                                                    bool clients) {
  using R = std::optional<HeadTrackingState>;
  if (running) {
    if (start) {
      if (enabled) return clients ? R{} : R{{true, false}};
      return forced ? R{{true, clients}} : R{};
    }
    if (forced) return R{{false, false}};
    if (enabled) return clients ? R{} : R{{true, false}};
    return R{};
  }
  if (start) {
    if (forced) return R{{true, clients}};
    if (enabled && clients) return R{{true, true}};
    return R{};
  }
  if (forced && enabled) return R{{false, false}};
  return R{};
}

}  // namespace srv
