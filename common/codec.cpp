/*
 * Converts strings, fixed records, commands and preset lists to and from flat byte buffers, with
 * length prefixes and plain integers in little-endian order. A typical writer stores the size it
 * needs first, then rejects a null buffer with InvalidParameter and a short one with
 * NotEnoughMemory, so a caller can ask for the size without a buffer, allocate and call again.
 * Readers compare the bytes left with what the next field takes before loading it. Composite forms
 * chain small helpers: the string writer returns the position behind its text, and the string
 * reader reports the bytes it used, which moves the offset to the next field. Nothing is kept
 * between calls.
 */
#include "common/codec.h"

#include <cstring>

#include "platform/ids.h"
#include "platform/win32_error.h"

namespace KW {

namespace err = kwplat::err;

namespace {

// Little-endian stores and loads, independent of the host's order and alignment.
void put16(char* p, uint16_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>(v >> 8);
}

// The lowest byte goes first: 0x01020304 is stored as 04 03 02 01.
void put32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void put64(char* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint16_t get16(const char* p) {
  // Bytes are read as unsigned because a plain char may be signed; a byte such as 0x80 would then
  // widen to a negative int and spill ones into the upper bits.
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(u[0] | (u[1] << 8));
}

uint32_t get32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  // Each byte is widened to 32 bits before its shift; a top byte of 0x80 or more shifted by 24 as
  // a signed int would not fit.
  return static_cast<uint32_t>(u[0]) | (static_cast<uint32_t>(u[1]) << 8) | (static_cast<uint32_t>(u[2]) << 16) |
         (static_cast<uint32_t>(u[3]) << 24);
}

// The low half comes from the first four bytes, matching the order in which put64 writes.
uint64_t get64(const char* p) { return static_cast<uint64_t>(get32(p)) | (static_cast<uint64_t>(get32(p + 4)) << 32); }

// Four bytes of length prefix plus two per UTF-16 unit, without a terminator: a text of 3 units
// takes 10 bytes.
size_t wideStringSize(std::u16string_view text) { return 4 + 2 * text.size(); }

// Writes a wide string at `p`; the caller has checked the space.
char* putWideString(char* p, std::u16string_view text) {
  // The prefix counts bytes, not units, so 3 units are announced as 6; readWideString halves it
  // again.
  put32(p, static_cast<uint32_t>(2 * text.size()));
  p += 4;
  for (char16_t unit : text) {
    put16(p, static_cast<uint16_t>(unit));
    p += 2;
  }
  // The position behind the last unit lets callers chain the next field without working out the
  // offset themselves.
  return p;
}

// The common shape of the raw-record writers.
template <typename Record>
uint32_t writeRaw(size_t& needed, char* buffer, size_t bufferSize, const Record& value) {
  // Set before the checks so that a call that fails for lack of a buffer still tells the caller
  // how much to allocate. The encoded size is sizeof(Record), so adding a field to a record
  // changes both what is written and what readRaw demands.
  needed = sizeof(Record);
  if (!buffer) return err::InvalidParameter;
  if (bufferSize < needed) return err::NotEnoughMemory;
  recordToBytes(value, buffer);
  return err::Success;
}

template <typename Record>
uint32_t readRaw(Record& value, const char* data, size_t size) {
  // Only a minimum is required; bytes behind the record are ignored. On failure `value` keeps its
  // old content.
  if (!data || size < sizeof(Record)) return err::InvalidParameter;
  value = recordFromBytes<Record>(data);
  return err::Success;
}

template <typename Record>
uint32_t writeRawAt(size_t& offsetInSizeOut, char* buffer, size_t bufferSize, const Record& value) {
  // The parameter carries the offset in and the record size out, so the offset has to be saved
  // before it is overwritten. What comes out is the size alone, not the end position: a caller
  // placing several records must add it up and set the offset again before each call.
  const size_t offset = offsetInSizeOut;
  offsetInSizeOut = sizeof(Record);
  if (!buffer) return err::InvalidParameter;
  // The offset is tested first so that the subtraction cannot wrap below zero, and comparing the
  // space left avoids a sum that could overflow for a huge offset.
  if (offset > bufferSize || bufferSize - offset < sizeof(Record)) return err::NotEnoughMemory;
  recordToBytes(value, buffer + offset);
  return err::Success;
}

// The encoded size of a preset, or false when it has more groups or keyframes
// than the count bytes can say.
bool lightingPresetSize(const LightingPreset& preset, size_t& size) {
  // The 15 fixed bytes are three 4-byte string prefixes and the three single bytes Preloaded,
  // SyncAllLights and group count. With texts of 2, 3 and 0 units this gives 15 + 2 * 5 = 25. The
  // texts are cut as in encodedFieldText; if the two differed, the writer would fill more or less
  // than the size it checked.
  size = 15 + 2 * (fittingLength(fieldText(preset.id), kIdCapacity) +
                   fittingLength(fieldText(preset.Name), kNameCapacity) +
                   fittingLength(fieldText(preset.ProductName), kProductNameCapacity));
  bool fits = preset.groups.size() <= kMaxLightingGroups;
  for (const LightingGroup& group : preset.groups) {
    // A group is three bytes (group, tempo, keyframe count) and each keyframe five, so one group
    // with 2 keyframes adds 13 and turns 25 into 38. The loop goes on after a limit is exceeded,
    // so the size covers the whole preset even when the result is false.
    size += 3 + 5 * group.keyframes.size();
    fits = fits && group.keyframes.size() <= kMaxLightingKeyframes;
  }
  return fits;
}

// The field's text as it is encoded: up to its terminator and never more than
// the field can hold, even when a caller wrote the array by hand.
template <size_t N>
std::u16string_view encodedFieldText(const char16_t (&field)[N]) {
  // The view points into the field itself and is valid only as long as the record lives.
  const std::u16string_view text = fieldText(field);
  return text.substr(0, fittingLength(text, N));
}

}  // namespace

// ---- strings ---------------------------------------------------------------

uint32_t writeString(size_t& needed, char* buffer, size_t bufferSize, std::string_view text) {
  // A 4-byte count followed by the raw bytes, with no terminator.
  needed = 4 + text.size();
  if (!buffer) return err::InvalidParameter;
  if (bufferSize < needed) return err::NotEnoughMemory;
  put32(buffer, static_cast<uint32_t>(text.size()));
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!text.empty()) std::memcpy(buffer + 4, text.data(), text.size());
  return err::Success;
}

uint32_t writeWideString(size_t& needed, char* buffer, size_t bufferSize, std::u16string_view text) {
  needed = wideStringSize(text);
  if (!buffer) return err::InvalidParameter;
  if (bufferSize < needed) return err::NotEnoughMemory;
  putWideString(buffer, text);
  return err::Success;
}

// Writes the strings back to back without a count in front, so the reading side has to know the
// number by other means: readWideStringList takes it as an argument and readWideStringPair expects
// two.
uint32_t writeWideStringList(size_t& needed, char* buffer, size_t bufferSize, const std::vector<std::u16string>& list) {
  needed = 0;
  // An empty list needs no bytes, so it succeeds even with a null buffer, unlike the other writers
  // here.
  if (list.empty()) return err::Success;
  for (const auto& text : list) needed += wideStringSize(text);
  if (!buffer) return err::InvalidParameter;
  if (bufferSize < needed) return err::NotEnoughMemory;
  char* p = buffer;
  for (const auto& text : list) p = putWideString(p, text);
  return err::Success;
}

uint32_t readString(std::string& text, const char* data, size_t size) {
  if (!data || size < 4) return err::InvalidParameter;
  // From here on a failure leaves the text empty; with null or too short data the old text stays.
  text.clear();
  const uint32_t count = get32(data);
  // `size` is at least 4 here, so the subtraction is exact, while adding 4 to a count near the
  // 32-bit limit could wrap where size_t is that narrow.
  if (count > size - 4) return err::InvalidParameter;
  text.assign(data + 4, count);
  return err::Success;
}

// `used` is set only on success, so a caller must test the result before moving its offset by it.
uint32_t readWideString(size_t& used, std::u16string& text, const char* data, size_t size) {
  if (!data || size < 4) return err::InvalidParameter;
  text.clear();
  const uint32_t count = get32(data);
  if (count > size - 4) return err::InvalidParameter;
  // An odd byte count gives half of it rounded down as units, but `used` still covers the whole
  // count: 5 bytes yield 2 units and 9 bytes used, so the next field is looked for behind the odd
  // byte.
  const size_t units = count / 2;
  text.resize(units);
  // Units are assembled byte by byte because the data may start at any address, and a direct
  // char16_t load would need alignment.
  for (size_t i = 0; i < units; ++i) text[i] = static_cast<char16_t>(get16(data + 4 + 2 * i));
  used = 4 + static_cast<size_t>(count);
  return err::Success;
}

// For callers that hold a single string and have no use for its encoded length; bytes behind it
// are ignored.
uint32_t readWideString(std::u16string& text, const char* data, size_t size) {
  size_t used = 0;
  return readWideString(used, text, data, size);
}

// Needs exactly two strings and ignores what follows them. If the second fails, the first remains
// in the list, so the result has to be tested before the list is used.
uint32_t readWideStringPair(std::vector<std::u16string>& list, const char* data, size_t size) {
  list.clear();
  if (!data) return err::InvalidParameter;
  size_t offset = 0;
  while (list.size() < 2) {
    std::u16string text;
    size_t used = 0;
    // Success is 0, so a nonzero code passes straight through. `offset` never exceeds `size`,
    // since each read consumed no more than it was given, and the remaining length cannot wrap.
    if (const uint32_t rc = readWideString(used, text, data + offset, size - offset)) return rc;
    list.push_back(std::move(text));
    offset += used;
  }
  return err::Success;
}

// ---- fixed records ---------------------------------------------------------

uint32_t writeRecord(size_t& needed, char* buffer, size_t bufferSize, uint8_t value) {
  needed = 1;
  if (!buffer) return err::InvalidParameter;
  if (bufferSize < needed) return err::NotEnoughMemory;
  buffer[0] = static_cast<char>(value);
  return err::Success;
}

uint32_t writeRecord(size_t& needed, char* buffer, size_t bufferSize, uint32_t value) {
  needed = 4;
  if (!buffer) return err::InvalidParameter;
  if (bufferSize < needed) return err::NotEnoughMemory;
  put32(buffer, value);
  return err::Success;
}

uint32_t writeRecord(size_t& needed, char* buffer, size_t bufferSize, float value) {
  uint32_t bits = 0;
  // Copies the bit pattern instead of converting the number, so 1.0f travels as 0x3F800000 and NaN
  // payloads are not rounded into something else. memcpy does this without the aliasing problem of
  // a pointer cast.
  std::memcpy(&bits, &value, sizeof bits);
  return writeRecord(needed, buffer, bufferSize, bits);
}

// The record overloads below all go through writeRaw and differ only in the type that sets the
// size. A new record type needs one here, and one of readRecord, before it can be used with
// writeOne and readOne.
uint32_t writeRecord(size_t& needed, char* buffer, size_t bufferSize, const WindowLayout& value) {
  return writeRaw(needed, buffer, bufferSize, value);
}
uint32_t writeRecord(size_t& needed, char* buffer, size_t bufferSize, const Adv3dData& value) {
  return writeRaw(needed, buffer, bufferSize, value);
}
uint32_t writeRecord(size_t& needed, char* buffer, size_t bufferSize, const EqualizerData& value) {
  return writeRaw(needed, buffer, bufferSize, value);
}
uint32_t writeRecord(size_t& needed, char* buffer, size_t bufferSize, const LiteUserProfile& value) {
  return writeRaw(needed, buffer, bufferSize, value);
}
uint32_t writeRecord(size_t& needed, char* buffer, size_t bufferSize, const EqualizerPreset& value) {
  return writeRaw(needed, buffer, bufferSize, value);
}
uint32_t writeRecord(size_t& needed, char* buffer, size_t bufferSize, const UserProfile& value) {
  return writeRaw(needed, buffer, bufferSize, value);
}
uint32_t writeRecord(size_t& needed, char* buffer, size_t bufferSize, const DeviceInfo& value) {
  return writeRaw(needed, buffer, bufferSize, value);
}

// Same contract as writeRawAt: the offset goes in and the size, here 1, comes out, even on
// failure.
uint32_t writeRecordAt(size_t& offsetInSizeOut, char* buffer, size_t bufferSize, uint8_t value) {
  const size_t offset = offsetInSizeOut;
  offsetInSizeOut = 1;
  if (!buffer) return err::InvalidParameter;
  // With a one-byte record this is the whole space check: an offset equal to the buffer size
  // already has no room.
  if (offset >= bufferSize) return err::NotEnoughMemory;
  buffer[offset] = static_cast<char>(value);
  return err::Success;
}
uint32_t writeRecordAt(size_t& offsetInSizeOut, char* buffer, size_t bufferSize, const WindowLayout& value) {
  return writeRawAt(offsetInSizeOut, buffer, bufferSize, value);
}
uint32_t writeRecordAt(size_t& offsetInSizeOut, char* buffer, size_t bufferSize, const Adv3dData& value) {
  return writeRawAt(offsetInSizeOut, buffer, bufferSize, value);
}

uint32_t readRecord(uint8_t& value, const char* data, size_t size) {
  if (!data || size < 1) return err::InvalidParameter;
  value = static_cast<uint8_t>(data[0]);
  return err::Success;
}

uint32_t readRecord(uint32_t& value, const char* data, size_t size) {
  if (!data || size < 4) return err::InvalidParameter;
  value = get32(data);
  return err::Success;
}

// The inverse of the float writer: the little-endian bits are assembled first and then copied into
// the float.
uint32_t readRecord(float& value, const char* data, size_t size) {
  if (!data || size < 4) return err::InvalidParameter;
  const uint32_t bits = get32(data);
  std::memcpy(&value, &bits, sizeof value);
  return err::Success;
}

uint32_t readRecord(WindowLayout& value, const char* data, size_t size) { return readRaw(value, data, size); }
uint32_t readRecord(Adv3dData& value, const char* data, size_t size) { return readRaw(value, data, size); }
uint32_t readRecord(EqualizerData& value, const char* data, size_t size) { return readRaw(value, data, size); }
uint32_t readRecord(LiteUserProfile& value, const char* data, size_t size) { return readRaw(value, data, size); }
uint32_t readRecord(EqualizerPreset& value, const char* data, size_t size) { return readRaw(value, data, size); }
uint32_t readRecord(UserProfile& value, const char* data, size_t size) { return readRaw(value, data, size); }
uint32_t readRecord(DeviceInfo& value, const char* data, size_t size) { return readRaw(value, data, size); }

uint32_t writeByteAndDeviceInfo(size_t& needed, char* buffer, size_t bufferSize, uint8_t value,
                                const DeviceInfo& device) {
  // The device record follows the byte directly, with no padding, so it starts at an odd offset
  // and must be copied bytewise rather than accessed in place.
  needed = 1 + sizeof(DeviceInfo);
  if (!buffer) return err::InvalidParameter;
  if (bufferSize < needed) return err::NotEnoughMemory;
  buffer[0] = static_cast<char>(value);
  recordToBytes(device, buffer + 1);
  return err::Success;
}

uint32_t readByteAndDeviceInfo(uint8_t& value, DeviceInfo& device, const char* data, size_t size) {
  if (!data || size < 1 + sizeof(DeviceInfo)) return err::InvalidParameter;
  value = static_cast<uint8_t>(data[0]);
  device = recordFromBytes<DeviceInfo>(data + 1);
  return err::Success;
}

// One byte followed by the id of the calling process, widened to 8 bytes: 9 in total. The id is
// taken at the time of the call, so this has to run in the process that is to be named.
uint32_t writeByteAndProcessId(size_t& needed, char* buffer, size_t bufferSize, uint8_t value) {
  needed = 9;
  if (!buffer) return err::InvalidParameter;
  if (bufferSize < needed) return err::NotEnoughMemory;
  buffer[0] = static_cast<char>(value);
  put64(buffer + 1, kwplat::currentProcessId());
  return err::Success;
}

uint32_t readByteAndProcessId(uint8_t& value, uint32_t& processId, const char* data, size_t size) {
  if (!data || size < 9) return err::InvalidParameter;
  value = static_cast<uint8_t>(data[0]);
  // Eight bytes are on the wire but only the low 32 bits are kept; a Windows process id fits in
  // them.
  processId = static_cast<uint32_t>(get64(data + 1) & 0xFFFFFFFFu);
  return err::Success;
}

// ---- external command ------------------------------------------------------

uint32_t writeExternalCmd(size_t& needed, char* buffer, size_t bufferSize, const ExternalCmd& command) {
  // The 20 covers two 4-byte string prefixes and the 12-byte tail of Impersonate (2), Show (2) and
  // Param (8). A File of 5 units and Args of 3 give 2 * 8 + 20 = 36.
  needed = 2 * (command.File.size() + command.Args.size()) + 20;
  if (!buffer) return err::InvalidParameter;
  if (bufferSize < needed) return err::NotEnoughMemory;
  char* p = putWideString(buffer, command.File);
  p = putWideString(p, command.Args);
  // These offsets within the tail must stay in step with readExternalCmd and with the 20 above.
  put16(p, command.Impersonate);
  put16(p + 2, command.Show);
  put64(p + 4, command.Param);
  return err::Success;
}

uint32_t readExternalCmd(ExternalCmd& command, const char* data, size_t size) {
  if (!data || size < 4) return err::InvalidParameter;
  // Reset first so that nothing of an earlier command survives; after a later failure the fields
  // read so far are filled and the rest hold their defaults.
  command = ExternalCmd{};
  size_t used = 0;
  if (const uint32_t rc = readWideString(used, command.File, data, size)) return rc;
  size_t offset = used;
  // Data that ends right after File is reported as InvalidData, whereas a cut inside a string
  // comes back as InvalidParameter from readWideString.
  if (offset == size) return err::InvalidData;
  if (const uint32_t rc = readWideString(used, command.Args, data + offset, size - offset)) return rc;
  offset += used;
  // The fixed tail is checked once as a whole, so the three loads below need no checks of their
  // own.
  if (size - offset < 12) return err::InvalidData;
  command.Impersonate = get16(data + offset);
  command.Show = get16(data + offset + 2);
  command.Param = get64(data + offset + 4);
  return err::Success;
}

// ---- lighting presets --------------------------------------------------------

uint32_t writeLightingPreset(size_t& needed, char* buffer, size_t bufferSize, const LightingPreset& preset) {
  // Two different failures give InvalidParameter: too many groups or keyframes, and a null buffer.
  // `needed` is filled in for both, so a size alone does not prove that the preset can be written.
  const bool encodable = lightingPresetSize(preset, needed);
  if (!encodable) return err::InvalidParameter;
  if (!buffer) return err::InvalidParameter;
  if (bufferSize < needed) return err::NotEnoughMemory;
  // From here nothing is checked against the buffer end; the writes rely on lightingPresetSize
  // having counted exactly these fields. A field added here must be added there and in
  // readLightingPreset too.
  char* p = putWideString(buffer, encodedFieldText(preset.id));
  p = putWideString(p, encodedFieldText(preset.Name));
  p = putWideString(p, encodedFieldText(preset.ProductName));
  *p++ = static_cast<char>(preset.Preloaded);
  *p++ = static_cast<char>(preset.SyncAllLights);
  *p++ = static_cast<char>(preset.groups.size());
  for (const LightingGroup& group : preset.groups) {
    *p++ = static_cast<char>(group.group);
    *p++ = static_cast<char>(group.tempo);
    *p++ = static_cast<char>(group.keyframes.size());
    // Five bytes per keyframe in this fixed order, which the reader repeats. The count bytes above
    // cannot be truncated because the limits were tested before anything was written.
    for (const LightingPresetKeyframe& k : group.keyframes) {
      *p++ = static_cast<char>(k.red);
      *p++ = static_cast<char>(k.green);
      *p++ = static_cast<char>(k.blue);
      *p++ = static_cast<char>(k.length);
      *p++ = static_cast<char>(k.effect);
    }
  }
  return err::Success;
}

// `used` is the encoded length on success, which lets presets be read one behind the other. On
// failure it is the offset of the string, header or keyframe that could not be read, or 0 if that
// was the id. The preset then holds what was decoded up to there.
uint32_t readLightingPreset(size_t& used, LightingPreset& preset, const char* data, size_t size) {
  used = 0;
  if (!data || size == 0) return err::InvalidParameter;
  preset = LightingPreset{};
  if (size < 4) return err::InvalidParameter;

  size_t offset = 0;
  std::u16string text;
  size_t n = 0;
  if (const uint32_t rc = readWideString(n, text, data, size)) return rc;
  // The setters put the text into the preset's fields; `text` and `n` are reused for the next
  // string, so each must be consumed before the next read.
  preset.setId(text);
  offset += n;
  if (const uint32_t rc = readWideString(n, text, data + offset, size - offset)) {
    used = offset;
    return rc;
  }
  preset.setName(text);
  offset += n;
  if (const uint32_t rc = readWideString(n, text, data + offset, size - offset)) {
    used = offset;
    return rc;
  }
  preset.setProductName(text);
  offset += n;

  auto byteAt = [data](size_t at) { return static_cast<uint8_t>(data[at]); };
  // Preloaded, SyncAllLights and the group count are checked together. A cut here or later is
  // InvalidData, while one inside the strings above keeps the code of readWideString.
  if (size - offset < 3) {
    used = offset;
    return err::InvalidData;
  }
  preset.Preloaded = byteAt(offset);
  preset.SyncAllLights = byteAt(offset + 1);
  const size_t groupCount = byteAt(offset + 2);
  offset += 3;

  // The count comes from one byte, so bad data can ask for at most 255 entries; the same holds for
  // the keyframes.
  preset.groups.reserve(groupCount);
  for (size_t g = 0; g < groupCount; ++g) {
    if (size - offset < 3) {
      used = offset;
      return err::InvalidData;
    }
    LightingGroup group;
    group.group = byteAt(offset);
    group.tempo = byteAt(offset + 1);
    const size_t keyframeCount = byteAt(offset + 2);
    offset += 3;
    group.keyframes.reserve(keyframeCount);
    for (size_t k = 0; k < keyframeCount; ++k) {
      // Checked for each keyframe, since the count is only a claim of the data. With 7 bytes left
      // and a count of 2, the first frame is read and the second fails with 2 bytes left.
      if (size - offset < 5) {
        used = offset;
        return err::InvalidData;
      }
      LightingPresetKeyframe frame;
      frame.red = byteAt(offset);
      frame.green = byteAt(offset + 1);
      frame.blue = byteAt(offset + 2);
      frame.length = byteAt(offset + 3);
      frame.effect = byteAt(offset + 4);
      group.keyframes.push_back(frame);
      offset += 5;
    }
    // A group joins the preset only when all its keyframes were read; a group cut short is
    // dropped, but the complete ones before it stay.
    preset.groups.push_back(std::move(group));
  }
  used = offset;
  return err::Success;
}

// ---- record lists --------------------------------------------------------------

namespace {

// Gives each record type a function of its own with a single signature, whose address can be
// handed to writeArray; writeRecord itself is an overload set. readOne does the same for reading.
template <typename Record>
uint32_t writeOne(size_t& needed, char* buffer, size_t bufferSize, const Record& value) {
  return writeRecord(needed, buffer, bufferSize, value);
}

template <typename Record>
uint32_t readOne(Record& value, const char* data, size_t size) {
  return readRecord(value, data, size);
}

}  // namespace

uint32_t writeLiteUserProfiles(size_t& needed, char* buffer, size_t bufferSize, const LiteUserProfiles& list) {
  return writeArray<LiteUserProfile>(needed, buffer, bufferSize, list, &writeOne<LiteUserProfile>);
}
uint32_t writeEqualizerPresets(size_t& needed, char* buffer, size_t bufferSize, const EqualizerPresets& list) {
  return writeArray<EqualizerPreset>(needed, buffer, bufferSize, list, &writeOne<EqualizerPreset>);
}
uint32_t writeDeviceInfos(size_t& needed, char* buffer, size_t bufferSize, const DeviceInfos& list) {
  return writeArray<DeviceInfo>(needed, buffer, bufferSize, list, &writeOne<DeviceInfo>);
}
// Presets vary in length, so their own writer is passed directly; it already has the signature
// that writeOne provides for fixed records.
uint32_t writeLightingPresets(size_t& needed, char* buffer, size_t bufferSize, const LightingPresets& list) {
  return writeArray<LightingPreset>(needed, buffer, bufferSize, list, &writeLightingPreset);
}

uint32_t readLiteUserProfiles(LiteUserProfiles& list, const char* data, size_t size) {
  return readArray<LiteUserProfile>(list, data, size, &readOne<LiteUserProfile>);
}
uint32_t readEqualizerPresets(EqualizerPresets& list, const char* data, size_t size) {
  return readArray<EqualizerPreset>(list, data, size, &readOne<EqualizerPreset>);
}
uint32_t readDeviceInfos(DeviceInfos& list, const char* data, size_t size) {
  return readArray<DeviceInfo>(list, data, size, &readOne<DeviceInfo>);
}
uint32_t readLightingPresets(LightingPresets& list, const char* data, size_t size) {
  return readArray<LightingPreset>(list, data, size, &readLightingPreset);
}

// ---- profile-prefixed forms --------------------------------------------------

namespace {

// needed = the id's encoding + `rest`; checks the buffer once and writes the id.
// Returns the error, or 0 with `tail` pointing behind the id.
uint32_t beginProfileForm(size_t& needed, char* buffer, size_t bufferSize, std::u16string_view profileId,
                          size_t rest, char*& tail) {
  // Counts the whole form, id and rest, so the one check below also covers what the caller will
  // write at `tail`. A `rest` that is too small would let the id through and leave the remainder
  // short of space.
  needed = wideStringSize(profileId) + rest;
  if (!buffer) return err::InvalidParameter;
  if (bufferSize < needed) return err::NotEnoughMemory;
  tail = putWideString(buffer, profileId);
  return err::Success;
}

// Reads the id; `offset` is where the rest begins.
uint32_t readProfileId(std::u16string& profileId, size_t& offset, const char* data, size_t size) {
  if (!data || size < 4) return err::InvalidParameter;
  profileId.clear();
  // `offset` receives the bytes used by the id and is set only on success; callers start it at 0
  // and leave on an error.
  return readWideString(offset, profileId, data, size);
}

}  // namespace

uint32_t writeProfileLightingPreset(size_t& needed, char* buffer, size_t bufferSize, std::u16string_view profileId,
                                    const LightingPreset& preset) {
  size_t rest = 0;
  const bool encodable = lightingPresetSize(preset, rest);
  // Set here as well, because an unencodable preset returns before beginProfileForm would do it.
  needed = wideStringSize(profileId) + rest;
  if (!encodable) return err::InvalidParameter;
  char* tail = nullptr;
  if (const uint32_t rc = beginProfileForm(needed, buffer, bufferSize, profileId, rest, tail)) return rc;
  // The space passed on is what remains behind the id. For a 100-byte buffer and an id of 3 units,
  // `tail` is 10 bytes in and 90 are left. `rest` only serves as the size output now; `needed`
  // keeps the total.
  return writeLightingPreset(rest, tail, bufferSize - static_cast<size_t>(tail - buffer), preset);
}

uint32_t writeProfileEqualizerPreset(size_t& needed, char* buffer, size_t bufferSize, std::u16string_view profileId,
                                     const EqualizerPreset& preset) {
  char* tail = nullptr;
  if (const uint32_t rc =
          beginProfileForm(needed, buffer, bufferSize, profileId, sizeof(EqualizerPreset), tail)) {
    return rc;
  }
  // No further check is needed: beginProfileForm was given sizeof(EqualizerPreset) as the rest and
  // has verified the room for it.
  recordToBytes(preset, tail);
  return err::Success;
}

uint32_t writeProfileLightingPresets(size_t& needed, char* buffer, size_t bufferSize, std::u16string_view profileId,
                                     const LightingPresets& list) {
  // The list is passed twice: first without a buffer, just to learn its size, which is why that
  // result is dropped, and then for real behind the id. The second result is the one returned, and
  // by then the id is already in the buffer.
  size_t rest = 0;
  (void)writeLightingPresets(rest, nullptr, 0, list);
  char* tail = nullptr;
  if (const uint32_t rc = beginProfileForm(needed, buffer, bufferSize, profileId, rest, tail)) return rc;
  return writeLightingPresets(rest, tail, bufferSize - static_cast<size_t>(tail - buffer), list);
}

uint32_t writeProfileEqualizerPresets(size_t& needed, char* buffer, size_t bufferSize, std::u16string_view profileId,
                                      const EqualizerPresets& list) {
  size_t rest = 0;
  (void)writeEqualizerPresets(rest, nullptr, 0, list);
  char* tail = nullptr;
  if (const uint32_t rc = beginProfileForm(needed, buffer, bufferSize, profileId, rest, tail)) return rc;
  return writeEqualizerPresets(rest, tail, bufferSize - static_cast<size_t>(tail - buffer), list);
}

uint32_t readProfileLightingPreset(std::u16string& profileId, LightingPreset& preset, const char* data,
                                   size_t size) {
  size_t offset = 0;
  if (const uint32_t rc = readProfileId(profileId, offset, data, size)) return rc;
  // An id with nothing behind it is refused here. The list readers below have no such test and
  // hand the empty remainder to the array reader, which decides.
  if (offset == size) return err::InvalidParameter;
  size_t used = 0;
  return readLightingPreset(used, preset, data + offset, size - offset);
}

uint32_t readProfileEqualizerPreset(std::u16string& profileId, EqualizerPreset& preset, const char* data,
                                    size_t size) {
  size_t offset = 0;
  if (const uint32_t rc = readProfileId(profileId, offset, data, size)) return rc;
  if (offset == size) return err::InvalidParameter;
  return readRecord(preset, data + offset, size - offset);
}

uint32_t readProfileLightingPresets(std::u16string& profileId, LightingPresets& list, const char* data,
                                    size_t size) {
  size_t offset = 0;
  if (const uint32_t rc = readProfileId(profileId, offset, data, size)) return rc;
  return readLightingPresets(list, data + offset, size - offset);
}

uint32_t readProfileEqualizerPresets(std::u16string& profileId, EqualizerPresets& list, const char* data,
                                     size_t size) {
  size_t offset = 0;
  if (const uint32_t rc = readProfileId(profileId, offset, data, size)) return rc;
  return readEqualizerPresets(list, data + offset, size - offset);
}

// The counterpart of writeWideStringList, with the count supplied by the caller. A count of 0
// succeeds even without data, and bytes behind the last string are ignored.
uint32_t readWideStringList(std::vector<std::u16string>& list, uint64_t count, const char* data, uint64_t size) {
  list.clear();
  if (count == 0) return err::Success;
  uint64_t offset = 0;
  while (list.size() < count) {
    // Each string takes at least 4 bytes, so a count far beyond the data ends here when the bytes
    // run out. No memory is reserved from the count for the same reason. Strings read before a
    // failure stay in the list.
    if (!data || size - offset < 4) return err::InvalidParameter;
    size_t used = 0;
    std::u16string text;
    if (readWideString(used, text, data + offset, size - offset) != err::Success)
      return err::InvalidParameter;
    list.push_back(std::move(text));
    offset += used;
  }
  return err::Success;
}

}  // namespace KW
