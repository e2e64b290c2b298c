// The vocabulary of the service protocol: the two header bytes of every message
// (data type, operation), the message layout and the small records that every
// side reads the same way. The service, the desktop program and the audio
// plug-in all include this one header.
//
// A message is one frame's payload: [data type][operation][payload]. The payload
// encodings are little-endian integers, wide strings as a u32 byte count followed
// by UTF-16LE code units (no terminator), narrow strings as a u32 byte count
// followed by the bytes, fixed records as their raw bytes, record vectors back to
// back with no count, and headset data as the raw bytes of one HID report whose
// first byte is the command byte or input-report id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/data_types.h"
#include "common/records.h"

namespace KW {

// DataType and OperationType are shared with the payload codec. Values 32, 33,
// 39, 101 and 103 have no name; a client drops 100 to 103 alike. 0 is never
// sent: it marks a headset command byte that has no data type of its own.
inline constexpr DataType kNoDataType = DataType{0};

// For headset data the operation on the wire follows the command byte's report
// kind, not the caller's Get or Set.

constexpr uint8_t toByte(DataType t) { return static_cast<uint8_t>(t); }
constexpr uint8_t toByte(OperationType op) { return static_cast<uint8_t>(op); }

// Message layout: two header bytes, then at most 65533 payload bytes so that the
// message fits the 65535-byte frame payload.
inline constexpr size_t kMessageHeaderSize = 2;
inline constexpr size_t kMaxFramePayload = 65535;
inline constexpr size_t kMaxMessagePayload = kMaxFramePayload - kMessageHeaderSize;
static_assert(kMaxMessagePayload == kMaxMessageData);

// Every headset report fits one 64-byte buffer.
inline constexpr size_t kMaxHeadsetReportSize = 64;

// Sizes of the fixed records that travel raw.
inline constexpr size_t kDeviceInfoWireSize = 2840;
inline constexpr size_t kUserProfileWireSize = 560;
inline constexpr size_t kEqualizerPresetWireSize = 150;
inline constexpr size_t kLiteUserProfileWireSize = 130;
inline constexpr size_t kEqualizerDataWireSize = 20;
inline constexpr size_t kWindowLayoutWireSize = 12;
inline constexpr size_t kAdv3dDataWireSize = 12;

// Payload of data type 7: the service's answer to a request it refused.
struct RequestError {
  uint32_t code;        // Win32 number
  uint32_t detail;      // which step failed
  uint8_t dataType;     // of the failed request
  uint8_t operation;    // of the failed request
  uint8_t reserved[2];  // zero
};
static_assert(sizeof(RequestError) == 12);
static_assert(offsetof(RequestError, code) == 0);
static_assert(offsetof(RequestError, detail) == 4);
static_assert(offsetof(RequestError, dataType) == 8);
static_assert(offsetof(RequestError, operation) == 9);

// Reads a RequestError from a payload: false when fewer than 12 bytes. Bytes
// after the record are ignored.
[[nodiscard]] bool readRequestError(RequestError& out, const char* data, size_t size);
// Writes the 12 bytes of a RequestError (little-endian, padding zero).
void writeRequestError(const RequestError& in, char (&out)[12]);

// Payload of data type 8 (EqualizerData, shared with the settings records): ten
// band gains in whole decibels, 31 Hz band first (31, 62, 125, 250, 500 Hz, 1, 2,
// 4, 8, 16 kHz), little-endian.
static_assert(sizeof(EqualizerData) == kEqualizerDataWireSize);

// Reads the first 20 bytes of a payload: false when fewer.
[[nodiscard]] bool readEqualizerData(EqualizerData& out, const char* data, size_t size);
void writeEqualizerData(const EqualizerData& in, char (&out)[20]);

// Data types whose payload is one raw headset report (31 and 100 to 123).
constexpr bool isHeadsetDataType(DataType t) {
  const uint8_t v = toByte(t);
  return v == toByte(DataType::SpeechAudioCueState) || (v >= 100 && v <= 123);
}

// True for the values that have a name above.
bool isNamedDataType(uint8_t value);
bool isNamedOperation(uint8_t value);

// The operation with which the service answers a Get of this data type: 2 for
// 3, 4, 6, 9, 29, 34 and 38; 1 for the data types kept in the settings store
// (11 to 24, 27, 28, 41) and for 37 and 40; 0 for a data type that has no Get.
OperationType getAnswerOperation(DataType t);

// The name without the enumeration, for logs and tools ("BatteryLevel"); empty
// for an unnamed value.
std::string_view dataTypeName(uint8_t value);
std::string_view operationName(uint8_t value);

}  // namespace KW
