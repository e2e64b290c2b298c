// The payload codec: the data bytes of service messages, written and read the
// same way by every program.
//
// Everything is little-endian and unaligned; nothing carries a tag or a count.
// Wide strings are a uint32_t byte count (2 x UTF-16 units) followed by the
// UTF-16LE units, no terminator.
//
// Writers: (needed, buffer, bufferSize, value) -> Win32 error. `needed` is set
// first to the exact size of the encoding; a null buffer gives 87 (so a call
// with a null buffer is the size query), a buffer smaller than `needed` gives 8,
// otherwise the bytes are written from the start of the buffer and the result is
// 0. Writers never allocate.
//
// Readers: (value out, data, size) -> 0, 87 (null or short data, a length past the
// end of the data, no element reader) or 13 (a lighting preset or an external
// command whose fixed part is cut short). Readers that can be followed by more
// data also report the bytes they used. No reader throws; what a failed reader
// leaves in its output is said with each one. Every text read from a peer is
// bounded and terminated before anyone can use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/data_types.h"
#include "common/device_info.h"
#include "common/records.h"

namespace KW {

// The command the desktop program asks the service to run.
struct ExternalCmd {
  std::u16string File;
  std::u16string Args;
  uint16_t Impersonate = 0;
  uint16_t Show = 0;  // 1 = show the program's window
  uint64_t Param = 0;

  friend bool operator==(const ExternalCmd&, const ExternalCmd&) = default;
};

using DeviceInfos = std::vector<DeviceInfo>;

// Limits of the lighting preset encoding (one count byte each).
inline constexpr size_t kMaxLightingGroups = 255;
inline constexpr size_t kMaxLightingKeyframes = 255;

// ---- strings ---------------------------------------------------------------

[[nodiscard]] uint32_t writeString(size_t& needed, char* buffer, size_t bufferSize, std::string_view text);
[[nodiscard]] uint32_t writeWideString(size_t& needed, char* buffer, size_t bufferSize,
                                       std::u16string_view text);
// needed = the sum of (4 + 2 x units); an empty list gives needed 0 and 0, even
// with a null buffer.
[[nodiscard]] uint32_t writeWideStringList(size_t& needed, char* buffer, size_t bufferSize,
                                           const std::vector<std::u16string>& list);

// Fewer than 4 bytes (or null data) gives 87 and leaves `text` as it was; then
// `text` is emptied; a count larger than the rest gives 87 with `text` empty.
[[nodiscard]] uint32_t readString(std::string& text, const char* data, size_t size);
// As readString; an odd count drops its last byte (the byte still counts as used).
[[nodiscard]] uint32_t readWideString(std::u16string& text, const char* data, size_t size);
// The same, reporting the bytes used (4 + count) on success.
[[nodiscard]] uint32_t readWideString(size_t& used, std::u16string& text, const char* data, size_t size);
// Empties the list, then reads `count` strings one after another: 0 once `count`
// are read (bytes behind them are ignored), 87 when the data ends first; the
// strings read so far stay in the list.
[[nodiscard]] uint32_t readWideStringList(std::vector<std::u16string>& list, uint64_t count, const char* data,
                                          uint64_t size);
// Empties the list, then reads exactly two strings; on 87 the list holds the
// strings read before the failure. Bytes behind the second string are ignored.
[[nodiscard]] uint32_t readWideStringPair(std::vector<std::u16string>& list, const char* data, size_t size);

// ---- fixed records ---------------------------------------------------------

[[nodiscard]] uint32_t writeRecord(size_t& needed, char* buffer, size_t bufferSize, uint8_t value);
[[nodiscard]] uint32_t writeRecord(size_t& needed, char* buffer, size_t bufferSize, uint32_t value);
[[nodiscard]] uint32_t writeRecord(size_t& needed, char* buffer, size_t bufferSize, float value);
[[nodiscard]] uint32_t writeRecord(size_t& needed, char* buffer, size_t bufferSize, const WindowLayout& value);
[[nodiscard]] uint32_t writeRecord(size_t& needed, char* buffer, size_t bufferSize, const Adv3dData& value);
[[nodiscard]] uint32_t writeRecord(size_t& needed, char* buffer, size_t bufferSize, const EqualizerData& value);
[[nodiscard]] uint32_t writeRecord(size_t& needed, char* buffer, size_t bufferSize,
                                   const LiteUserProfile& value);
[[nodiscard]] uint32_t writeRecord(size_t& needed, char* buffer, size_t bufferSize,
                                   const EqualizerPreset& value);
[[nodiscard]] uint32_t writeRecord(size_t& needed, char* buffer, size_t bufferSize, const UserProfile& value);
[[nodiscard]] uint32_t writeRecord(size_t& needed, char* buffer, size_t bufferSize, const DeviceInfo& value);

// Offset forms: `offsetInSizeOut` holds the write offset on the way in and the
// record size on the way out; 8 when the space behind the offset is too small.
[[nodiscard]] uint32_t writeRecordAt(size_t& offsetInSizeOut, char* buffer, size_t bufferSize, uint8_t value);
[[nodiscard]] uint32_t writeRecordAt(size_t& offsetInSizeOut, char* buffer, size_t bufferSize,
                                     const WindowLayout& value);
[[nodiscard]] uint32_t writeRecordAt(size_t& offsetInSizeOut, char* buffer, size_t bufferSize,
                                     const Adv3dData& value);

// Null data or fewer bytes than the record gives 87 and leaves the output as it
// was; extra bytes are ignored. Text fields come out bounded and terminated.
[[nodiscard]] uint32_t readRecord(uint8_t& value, const char* data, size_t size);
[[nodiscard]] uint32_t readRecord(uint32_t& value, const char* data, size_t size);
[[nodiscard]] uint32_t readRecord(float& value, const char* data, size_t size);
[[nodiscard]] uint32_t readRecord(WindowLayout& value, const char* data, size_t size);
[[nodiscard]] uint32_t readRecord(Adv3dData& value, const char* data, size_t size);
[[nodiscard]] uint32_t readRecord(EqualizerData& value, const char* data, size_t size);
[[nodiscard]] uint32_t readRecord(LiteUserProfile& value, const char* data, size_t size);
[[nodiscard]] uint32_t readRecord(EqualizerPreset& value, const char* data, size_t size);
[[nodiscard]] uint32_t readRecord(UserProfile& value, const char* data, size_t size);
[[nodiscard]] uint32_t readRecord(DeviceInfo& value, const char* data, size_t size);

// A byte (the connected flag) and a device record: 2841 bytes.
[[nodiscard]] uint32_t writeByteAndDeviceInfo(size_t& needed, char* buffer, size_t bufferSize, uint8_t value,
                                              const DeviceInfo& device);
[[nodiscard]] uint32_t readByteAndDeviceInfo(uint8_t& value, DeviceInfo& device, const char* data, size_t size);

// A byte and the writer's own process id as uint64_t: 9 bytes. The reader keeps
// the low 32 bits of the id.
[[nodiscard]] uint32_t writeByteAndProcessId(size_t& needed, char* buffer, size_t bufferSize, uint8_t value);
[[nodiscard]] uint32_t readByteAndProcessId(uint8_t& value, uint32_t& processId, const char* data, size_t size);

// ---- external command ------------------------------------------------------

// File, Args, Impersonate u16, Show u16, Param u64: 2 x (units of File and Args) + 20.
[[nodiscard]] uint32_t writeExternalCmd(size_t& needed, char* buffer, size_t bufferSize,
                                        const ExternalCmd& command);
// Null or fewer than 4 bytes: 87, command untouched. Otherwise the command is
// reset and read; no byte after File gives 13, a cut Args count 87, fewer than 12
// bytes after Args 13.
[[nodiscard]] uint32_t readExternalCmd(ExternalCmd& command, const char* data, size_t size);

// ---- lighting presets --------------------------------------------------------

// id, Name, ProductName (each the field's text up to its terminator), Preloaded,
// SyncAllLights, the group count, then per group: group, tempo, keyframe count
// and the keyframes' 5 bytes. A preset with more than 255 groups, or a group with
// more than 255 keyframes, cannot be encoded: 87 (needed is still the size it
// would take), rather than sending a cut preset as if it were whole.
[[nodiscard]] uint32_t writeLightingPreset(size_t& needed, char* buffer, size_t bufferSize,
                                           const LightingPreset& preset);
// Null data or size 0 gives 87 with the preset untouched; then the preset is
// reset. A cut string gives 87, a cut fixed part, group or keyframe 13; groups
// completed before a 13 stay in the preset, and `used` is the offset where
// reading stopped. Strings longer than their field are cut.
[[nodiscard]] uint32_t readLightingPreset(size_t& used, LightingPreset& preset, const char* data, size_t size);

// ---- record lists --------------------------------------------------------------

template <typename T>
using ElementWriter = uint32_t (*)(size_t& needed, char* buffer, size_t bufferSize, const T& value);
template <typename T>
using RecordReader = uint32_t (*)(T& value, const char* data, size_t size);
template <typename T>
using SizedElementReader = uint32_t (*)(size_t& used, T& value, const char* data, size_t size);

// The elements back to back, no count. No writer gives 87; the first element
// error stops the writing and is returned.
template <typename T>
[[nodiscard]] uint32_t writeArray(size_t& needed, char* buffer, size_t bufferSize, const std::vector<T>& records,
                                  ElementWriter<T> writer);

// Fixed records of sizeof(T) bytes back to back to the end of the data. Null data
// or size 0: an empty list and 0. Fewer bytes than one record: 87 with the list
// as it was. Otherwise the list is emptied and filled; a record cut short at the
// end gives 87 and keeps the records before it. Every record is appended through
// its copy, which bounds and terminates its texts.
template <typename T>
[[nodiscard]] uint32_t readArray(std::vector<T>& records, const char* data, size_t size, RecordReader<T> reader);

// Variable-size elements read one after another until the data ends. Null data
// or size 0: an empty list and 0. The first error stops the reading and is
// returned; the element it was reading is not appended.
template <typename T>
[[nodiscard]] uint32_t readArray(std::vector<T>& records, const char* data, size_t size,
                                 SizedElementReader<T> reader);

[[nodiscard]] uint32_t writeLiteUserProfiles(size_t& needed, char* buffer, size_t bufferSize,
                                             const LiteUserProfiles& list);
[[nodiscard]] uint32_t writeEqualizerPresets(size_t& needed, char* buffer, size_t bufferSize,
                                             const EqualizerPresets& list);
[[nodiscard]] uint32_t writeDeviceInfos(size_t& needed, char* buffer, size_t bufferSize, const DeviceInfos& list);
[[nodiscard]] uint32_t writeLightingPresets(size_t& needed, char* buffer, size_t bufferSize,
                                            const LightingPresets& list);

[[nodiscard]] uint32_t readLiteUserProfiles(LiteUserProfiles& list, const char* data, size_t size);
[[nodiscard]] uint32_t readEqualizerPresets(EqualizerPresets& list, const char* data, size_t size);
[[nodiscard]] uint32_t readDeviceInfos(DeviceInfos& list, const char* data, size_t size);
[[nodiscard]] uint32_t readLightingPresets(LightingPresets& list, const char* data, size_t size);

// ---- profile-prefixed forms --------------------------------------------------
// A wide string (the profile id) followed by one record or a list.

[[nodiscard]] uint32_t writeProfileLightingPreset(size_t& needed, char* buffer, size_t bufferSize,
                                                  std::u16string_view profileId, const LightingPreset& preset);
[[nodiscard]] uint32_t writeProfileEqualizerPreset(size_t& needed, char* buffer, size_t bufferSize,
                                                   std::u16string_view profileId, const EqualizerPreset& preset);
[[nodiscard]] uint32_t writeProfileLightingPresets(size_t& needed, char* buffer, size_t bufferSize,
                                                   std::u16string_view profileId, const LightingPresets& list);
[[nodiscard]] uint32_t writeProfileEqualizerPresets(size_t& needed, char* buffer, size_t bufferSize,
                                                    std::u16string_view profileId, const EqualizerPresets& list);

// Null data or fewer than 4 bytes gives 87; then the id is emptied and read. The
// single-record readers refuse an id with nothing behind it (87). The list readers
// take it as an empty list: that is how the service answers for a profile without
// presets of its own.
[[nodiscard]] uint32_t readProfileLightingPreset(std::u16string& profileId, LightingPreset& preset,
                                                 const char* data, size_t size);
[[nodiscard]] uint32_t readProfileEqualizerPreset(std::u16string& profileId, EqualizerPreset& preset,
                                                  const char* data, size_t size);
[[nodiscard]] uint32_t readProfileLightingPresets(std::u16string& profileId, LightingPresets& list,
                                                  const char* data, size_t size);
[[nodiscard]] uint32_t readProfileEqualizerPresets(std::u16string& profileId, EqualizerPresets& list,
                                                   const char* data, size_t size);

// Whether an encoding of `needed` bytes fits one message behind its header; a
// sender checks this before it sends a list that may have grown too long.
constexpr bool fitsInMessage(size_t needed) { return needed <= kMaxMessageData; }

}  // namespace KW

// The service's own name for the command record.
using ExternalCmd = KW::ExternalCmd;

#include "common/codec_impl.h"
