// The pure parts of head tracking: the fixed axis rotations that turn the
// headset's built-in tracker into the suite's frame, the 21-byte orientation
// message, the firmware-recovery rule and the tracker's switching table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "protocol/head_tracking.h"

namespace srv {

// B, P and P^-1 in single precision (w, x, y, z).
struct OrientationCorrection {
  KW::Quaternion base;          // B: +90 degrees about y
  KW::Quaternion frame;         // P: Ry(-90) * Rz(+90)
  KW::Quaternion frameInverse;  // conj(P) / |P|^2
};
const OrientationCorrection& orientationCorrection();

// Hamilton product a * b, in single precision, left to right.
KW::Quaternion multiply(const KW::Quaternion& a, const KW::Quaternion& b);
KW::Quaternion conjugate(const KW::Quaternion& q);
// P * r * h * P^-1.
KW::Quaternion correctedOrientation(const KW::Quaternion& reference, const KW::Quaternion& h);

// One component as a signed Q14 value: times 16384, truncated toward zero.
// Values beyond the 16-bit range saturate and NaN gives 0, so a bad tracker
// sample cannot flip a sign or reach an undefined conversion.
int16_t encodeQ14(float value);
float decodeQ14(int16_t value);

inline constexpr size_t kHeadTrackingMessageSize = 21;
using HeadTrackingMessage = std::array<uint8_t, kHeadTrackingMessageSize>;
inline constexpr size_t kHeadTrackingTimeOffset = 3;
inline constexpr size_t kHeadTrackingXOffset = 11;
inline constexpr size_t kHeadTrackingYOffset = 13;
inline constexpr size_t kHeadTrackingZOffset = 15;
inline constexpr size_t kHeadTrackingWOffset = 17;
static_assert(kHeadTrackingWOffset + 2 + 2 == kHeadTrackingMessageSize);

// 0x05, the two header bytes, the time (LE), x, y, z, w in Q14 (LE), two zeros.
HeadTrackingMessage encodeHeadTrackingMessage(const KW::HeadTrackingSample& sample);
// The header bytes and the quaternion of a report of at least 21 bytes; the
// time is left for the caller.
KW::HeadTrackingSample decodeHeadTrackingReport(const uint8_t* report);

// The firmware versions of a recovery-capable headset (feature report 0x51):
// IC1..IC4, three bytes each, least significant first.
struct FirmwareVersions {
  uint8_t ic[4][3] = {};
  size_t bytesReceived = 0;
};
FirmwareVersions decodeFirmwareVersions(const uint8_t* answer, size_t length);
// Recovery may be needed when IC3 or IC4 is present and IC1 is not. A version is
// present when any of its bytes is non-zero (a sum of signed bytes would take
// 1.255.0 for absent).
bool mayNeedRecovery(const FirmwareVersions& versions);

// The separate tracker's switching rule. Nothing when the state stays as it is.
struct HeadTrackingState {
  bool enabled;
  bool running;
  bool operator==(const HeadTrackingState&) const = default;
};
std::optional<HeadTrackingState> decideHeadTracking(bool running, bool start, bool forced, bool enabled,
                                                    bool clients);

}  // namespace srv
