// The wave format record an endpoint's device format is stored as: the 18-byte
// base form and the 40-byte extensible form, little-endian and packed, exactly as
// the audio engine and the registry store hold them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kwplat::audio {

inline constexpr uint16_t WaveFormatPcm = 0x0001;
inline constexpr uint16_t WaveFormatIeeeFloat = 0x0003;
inline constexpr uint16_t WaveFormatExtensible = 0xFFFE;

#pragma pack(push, 1)
struct WaveFormatEx {
  uint16_t formatTag;
  uint16_t channels;
  uint32_t samplesPerSec;
  uint32_t avgBytesPerSec;
  uint16_t blockAlign;
  uint16_t bitsPerSample;
  uint16_t extraSize;  // bytes that follow: 22 for the extensible form
};
struct WaveFormatExtensibleRecord {
  WaveFormatEx format;
  uint16_t validBitsPerSample;
  uint32_t channelMask;
  uint8_t subFormat[16];  // a GUID in its little-endian byte form
};
#pragma pack(pop)
static_assert(sizeof(WaveFormatEx) == 18);
static_assert(offsetof(WaveFormatEx, avgBytesPerSec) == 8);
static_assert(offsetof(WaveFormatEx, blockAlign) == 12);
static_assert(offsetof(WaveFormatEx, bitsPerSample) == 14);
static_assert(offsetof(WaveFormatEx, extraSize) == 16);
static_assert(sizeof(WaveFormatExtensibleRecord) == 40);
static_assert(offsetof(WaveFormatExtensibleRecord, validBitsPerSample) == 18);
static_assert(offsetof(WaveFormatExtensibleRecord, channelMask) == 20);
static_assert(offsetof(WaveFormatExtensibleRecord, subFormat) == 24);

// KSDATAFORMAT_SUBTYPE_PCM and _IEEE_FLOAT as bytes.
inline constexpr uint8_t SubFormatPcm[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                             0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
inline constexpr uint8_t SubFormatIeeeFloat[16] = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                   0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The bytes of a PCM or float format: the base form, or the extensible form
// when `extensible` (valid bits = bits, the given channel mask).
std::vector<uint8_t> makeWaveFormat(uint16_t channels, uint32_t rate, uint16_t bits, bool isFloat, bool extensible,
                                    uint32_t channelMask = 0x3);

// The facts of a format record that streams need; false for a record too short
// for its own extra size, or one that is neither PCM nor float (directly or as
// the extensible sub-format), or has no channels or rate.
struct StreamFormat {
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t bits = 0;  // container bits per sample
  bool isFloat = false;
  uint16_t blockAlign = 0;
};
[[nodiscard]] bool parseWaveFormat(const std::vector<uint8_t>& record, StreamFormat& out);

}  // namespace kwplat::audio
