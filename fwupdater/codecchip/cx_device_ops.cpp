// The EEPROM identity operations of the memory-access chips: serial number,
// device mark, the user storage area, firmware names and partitions, and the
// further HID interfaces of a chip.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "fwupdater/codecchip/cx_device.h"
#include "platform/audio/audio.h"
#include "platform/registry/registry.h"
#include "platform/text.h"

namespace cxhid {

namespace {

// Bit 0 of this byte is cleared while SetEepromSerialNumber rewrites the string and set again once
// the writes have succeeded.
constexpr uint32_t kAppStatus = 0x2B;
constexpr uint32_t kSerialPointer = 0x38;
// Read for chip type 6 alone. It is the serial pointer at 56 moved by the 144 bytes between the
// string table and its copy: 56 + 144 = 200.
constexpr uint32_t kSavedSerialPointer = 200;
constexpr uint32_t kDeviceMark = 188;

// The header buffer begins at EEPROM address 0x20, so the serial pointer at 0x38 is read from
// index 0x18, low byte first. Nothing checks the range: the address must be at least 0x20 and both
// bytes must lie inside the buffer.
uint16_t headerWord(const uint8_t* header, uint32_t eepromAddress) {
  const uint32_t at = eepromAddress - 0x20;
  return static_cast<uint16_t>(header[at] | header[at + 1] << 8);
}

// A layout counts as present when the byte at 0x29 is an s of either case and the byte at 0x2A is
// not zero. The pointers in the header mean something only after this test has passed.
bool hasLayout(const uint8_t* header) {
  const uint8_t sig = header[0x29 - 0x20];
  return (sig == 's' || sig == 'S') && header[0x2A - 0x20] != 0;
}

}  // namespace

// The name is compared without regard to case. On a match the caller gets this same object with
// one more reference, which it has to release; a name that is not answered leaves the count as it
// was.
CxAudioHidDevice* CxAudioHidDevice::QueryInterface(std::string_view name) {
  std::string lower(name);
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!answers(lower)) return nullptr;
  AddRef();
  return this;
}

// Expects a name already in lower case, as QueryInterface passes it. The I2C name is answered for
// chip types 1, 2 and 4 to 7, so 0 and 3 are left out.
bool CxAudioHidDevice::answers(std::string_view name) const {
  if (name == "icxaudiohiddev") return true;
  // The CX2070x family drives an I2C master of its own.
  const bool family2070x = chipType_ == 1 || chipType_ == 2 || chipType_ >= 4;
  return family2070x && chipType_ <= 7 && name == "icxaudiohiddevi2c";
}

// The link is taken by value, so it is closed with the argument when the call is refused. Accepted
// interfaces keep their order of arrival, which fixes the index GetInterfaceInfo knows them by.
int CxAudioHidDevice::AddInterface(CxHidInterface record, std::unique_ptr<HidLink> link) {
  if (interfaceCount() >= kMaxInterfaces) return rc::NoMemory;
  if (!link) return rc::NullBuffer;
  extra_.push_back({std::move(record), std::move(link)});
  return rc::Ok;
}

// Index 0 is the main interface and index n is extra_[n - 1]. The output is written only when the
// result is rc::Ok.
int CxAudioHidDevice::GetInterfaceInfo(int index, CxHidInterface* out) const {
  if (index < 0 || index >= interfaceCount()) return rc::InvalidArgument;
  if (!out) return rc::NullOutput;
  *out = index == 0 ? record_ : extra_[static_cast<size_t>(index - 1)].record;
  return rc::Ok;
}

// 126 characters give a descriptor of 2 + 2 * 126 = 254 bytes, the largest even length one byte
// can hold. Because the accepted characters end at 127, their high bytes are zero, and
// SetEepromSerialNumber relies on that when it stores low bytes only. An empty text passes.
int checkSerialText(std::u16string_view text) {
  if (text.size() > 126) return rc::SerialText;
  for (char16_t c : text)
    if (c < 32 || c > 127 || c == u',') return rc::SerialText;
  return rc::Ok;
}

// Overwrites the serial string where it already stands: it checks everything first, clears bit 0
// of the status byte, writes the characters, the copy on type 6 and if needed the pointer, then
// sets the bit again and reloads the header. The order matters, because the bit may come back only
// after the whole string is in place.
int CxAudioHidDevice::SetEepromSerialNumber(std::u16string_view text, const uint8_t* header) {
  if (int r = checkSerialText(text)) return r;
  if (params_[param::EepromPresent] != 1 || params_[param::EepromValid] != 1) return rc::EepromInvalid;
  // A caller's header stands for the layout of a patch file; without one the device's own header
  // copy is used.
  const uint8_t* layout = header ? header : header_.data();
  if (!hasLayout(layout)) return rc::NoLayout;
  // A pointer of 0 or 0xFFFF leads to no string, so there is no place to write to.
  const uint16_t at = headerWord(layout, kSerialPointer);
  if (at == 0 || at == 0xFFFF) return rc::NoSerialString;
  // The old descriptor's length: from the patch image for a file's layout,
  // else from the EEPROM.
  uint8_t oldLength = 0;
  if (header) {
    if (at >= image_.size()) return rc::NoSerialString;
    oldLength = image_[at];
  } else if (int r = EepromRead(at, 1, &oldLength, 1)) {
    return r;
  }
  // The length byte counts itself, the type byte and two bytes for each character, so a real
  // descriptor is even and at least 2. The body size computed further down depends on this.
  if (oldLength < 2 || (oldLength & 1)) return rc::NoSerialString;
  const auto newLength = static_cast<uint32_t>(2 + 2 * text.size());
  // A longer text would run over whatever follows the string. With an old length of 34 there is
  // room for 16 characters; 17 need 36 bytes and are refused.
  if (newLength > oldLength) return rc::SerialLonger;
  // A shorter text is accepted on chip type 7 alone; on the other types the new text must have as
  // many characters as the old.
  if (newLength < oldLength && chipType_ != 7) return rc::SerialShorter;

  // A write counts as done only when the call succeeds and its status reports no errors, since the
  // two are returned separately. The empty case occurs when the old descriptor has length 2 and so
  // no body.
  auto writeChecked = [&](uint32_t address, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return rc::Ok;
    TransferStatus st{};
    st.size = sizeof st;
    const auto n = static_cast<uint32_t>(bytes.size());
    if (int r = RegionWrite(0, 0x10, address, n, bytes.data(), n, &st)) return r;
    return st.errorCount ? rc::Differences : rc::Ok;
  };
  uint8_t status = 0;
  // The whole byte is read so that the other seven bits go back unchanged.
  if (int r = EepromRead(kAppStatus, 1, &status, 1)) return r;
  if (status & 1)
    if (int r = writeChecked(kAppStatus, {static_cast<uint8_t>(status & ~1u)})) return r;

  // The new characters go into the old place, the rest of it zero; a shorter
  // text also gets its own length, so that it reads back as written.
  auto place = [&](uint32_t address) {
    // The body starts after the length and type bytes, and the type byte is never rewritten. With
    // an old length of 8 and the text AB it becomes 41 00 42 00 00 00 in hex, and the new length
    // is 6.
    std::vector<uint8_t> body(oldLength - 2u, 0);
    for (size_t i = 0; i < text.size(); ++i) body[2 * i] = static_cast<uint8_t>(text[i]);
    if (int r = writeChecked(address + 2, body)) return r;
    // The length goes in last, after the characters it covers.
    if (newLength != oldLength) return writeChecked(address, {static_cast<uint8_t>(newLength)});
    return rc::Ok;
  };
  if (int r = place(at)) return r;
  if (chipType_ == 6) {
    uint8_t w[2] = {0, 0};
    // The copy is optional: a failed read or an unset pointer skips it. Once a copy is found,
    // though, a failed write to it ends the call before bit 0 is set.
    if (EepromRead(kSavedSerialPointer, 2, w, 2) == rc::Ok) {
      const uint16_t copy = static_cast<uint16_t>(w[0] | w[1] << 8);
      if (copy != 0 && copy != 0xFFFF)
        if (int r = place(copy)) return r;
    }
  }
  if (headerWord(header_.data(), kSerialPointer) != at)
    if (int r = writeChecked(kSerialPointer, {static_cast<uint8_t>(at), static_cast<uint8_t>(at >> 8)})) return r;
  // The status is read afresh here, and bit 0 ends up set even if it was clear at the start.
  if (int r = EepromRead(kAppStatus, 1, &status, 1)) return r;
  if (int r = writeChecked(kAppStatus, {static_cast<uint8_t>(status | 1)})) return r;
  // The cached header must match the chip again, because later calls take the serial pointer from
  // it.
  return ReadHeader();
}

// The word is stored low byte first, and the output stays 0 when the read fails.
int CxAudioHidDevice::MemoryReadWord(uint32_t address, uint16_t& out) {
  uint8_t w[2] = {0, 0};
  out = 0;
  if (int r = RegionRead(1, 0, address, 2, w, 2)) return r;
  out = static_cast<uint16_t>(w[0] | w[1] << 8);
  return rc::Ok;
}

int CxAudioHidDevice::MemoryWriteWord(uint32_t address, uint16_t value) {
  const uint8_t w[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  return RegionWrite(1, 0, address, 2, w, 2);
}

int CxAudioHidDevice::EepromReadWord(uint32_t address, uint16_t* out) {
  if (!out) return rc::NullBuffer;
  return eepromWord(address, *out);
}

// Reads (operation 0) or writes (operation 1) bits low to high, both included, of a little-endian
// value of 1, 2 or 4 bytes. A write reads the bytes first and puts the other bits back. For
// example, writing 5 to bits 2 to 4 of 0xFF uses mask 7: 0xFF without 0x1C is 0xE3, and with 5 <<
// 2 = 0x14 it becomes 0xF7.
int CxAudioHidDevice::MemoryBitField(int operation, uint32_t address, uint32_t width, uint32_t low, uint32_t high,
                                     uint32_t* value) {
  if (operation != 0 && operation != 1) return rc::InvalidArgument;
  if ((width != 1 && width != 2 && width != 4) || low > high || high >= 8 * width) return rc::BitFieldShape;
  if (!value) return rc::NullBuffer;
  const uint32_t bits = high - low + 1;
  // A full 32-bit field needs its own case, because shifting a 32-bit value by 32 is undefined in
  // C++.
  const uint32_t mask = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  // A value too wide for the field is refused, not cut, so it can never spill into the
  // neighbouring bits.
  if (operation == 1 && (*value & ~mask)) return rc::BitFieldValue;
  // Bytes beyond the width stay zero, which lets the same 32-bit assembly serve all three widths.
  uint8_t b[4] = {0, 0, 0, 0};
  if (int r = RegionRead(1, 0, address, width, b, width)) return r;
  uint32_t field = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
  if (operation == 0) {
    *value = (field >> low) & mask;
    return rc::Ok;
  }
  field = (field & ~(mask << low)) | (*value << low);
  // All four bytes are split out again, but the write below sends just the first width of them.
  for (uint32_t i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(field >> (8 * i));
  return RegionWrite(1, 0, address, width, b, width);
}

// Width is fixed at one byte, so high can be at most 7 and the result fits the 8-bit output, which
// is 0 on failure.
int CxAudioHidDevice::MemoryReadBits(uint32_t address, uint32_t low, uint32_t high, uint8_t& out) {
  uint32_t v = 0;
  out = 0;
  if (int r = MemoryBitField(0, address, 1, low, high, &v)) return r;
  out = static_cast<uint8_t>(v);
  return rc::Ok;
}

// A value that does not fit the bit range gives rc::BitFieldValue before the chip is touched.
int CxAudioHidDevice::MemoryWriteBits(uint32_t address, uint32_t low, uint32_t high, uint8_t value) {
  uint32_t v = value;
  return MemoryBitField(1, address, 1, low, high, &v);
}

// Bit 1 of a region's access byte marks it writable. Regions above 5, and chips whose row has no
// regions, answer 0.
int CxAudioHidDevice::IsRegionWritable(uint32_t region) const {
  return row_.regions && region <= 5 && (regions_[region].access & 2) ? 1 : 0;
}

// Builds a complete string descriptor from a zero-terminated text, writes it, then points
// pointerAddress at it. AB becomes 06 03 41 00 42 00 in hex. The string address must fit in 16
// bits, as the pointer has two bytes.
int CxAudioHidDevice::EepromWriteUsbString(uint32_t pointerAddress, uint32_t stringAddress, const char16_t* text) {
  if (pointerAddress == 0) return rc::AddressRange;
  if (!text) return rc::NullBuffer;
  const std::u16string_view chars(text);
  if (chars.size() > 126) return rc::BufferTooSmall;  // the length byte holds at most 254
  std::vector<uint8_t> descriptor = {static_cast<uint8_t>(2 + 2 * chars.size()), 3};
  for (char16_t c : chars) {
    descriptor.push_back(static_cast<uint8_t>(c));
    descriptor.push_back(static_cast<uint8_t>(c >> 8));
  }
  auto writeChecked = [&](uint32_t address, const uint8_t* bytes, uint32_t n) {
    TransferStatus st{};
    st.size = sizeof st;
    if (int r = RegionWrite(0, 0x10, address, n, bytes, n, &st)) return r;
    return st.errorCount ? rc::Differences : rc::Ok;
  };
  // The string goes first: if this write fails, the pointer still leads to the previous string.
  if (int r = writeChecked(stringAddress, descriptor.data(), static_cast<uint32_t>(descriptor.size()))) return r;
  const uint8_t pointer[2] = {static_cast<uint8_t>(stringAddress), static_cast<uint8_t>(stringAddress >> 8)};
  if (int r = writeChecked(pointerAddress, pointer, 2)) return r;
  // The header copy follows a pointer that lies inside it.
  if (params_[param::EepromValid] && pointerAddress + 1 >= 0x20 && pointerAddress < 0x20 + header_.size())
    return ReadHeader();
  return rc::Ok;
}

// Shared little-endian word read of the EEPROM; the output is 0 whenever the result is an error.
int CxAudioHidDevice::eepromWord(uint32_t address, uint16_t& out) {
  uint8_t w[2] = {0, 0};
  out = 0;
  if (int r = EepromRead(address, 2, w, 2)) return r;
  out = static_cast<uint16_t>(w[0] | w[1] << 8);
  return rc::Ok;
}

// Partition 1 wins when its marker is on, then 2, then 3, and 1 again when no marker is on. The
// predicate receives a parameter index and not an address, so the same rule serves the chip's
// EEPROM and a patch image. The address returned is negative where the layout has none, so callers
// test it.
int32_t CxAudioHidDevice::activePatchVersionAddress(const std::function<bool(int)>& isMarker) const {
  const bool p1 = isMarker(param::Partition1Marker);
  if (!p1 && isMarker(param::Partition2Marker)) return params_[param::PatchVersion2];
  if (!p1 && isMarker(param::Partition3Marker)) return params_[param::PatchVersion3];
  return params_[param::PatchVersion1];
}

namespace {
// Partition 1, 2 or 3 and the layout parameters of its marker, patch version
// and firmware-name pointer.
struct PartitionParams {
  // These are indexes into params_, not EEPROM addresses; the address is the parameter found
  // there.
  int marker, patchVersion, name;
};
constexpr PartitionParams kPartitions[3] = {{param::Partition1Marker, param::PatchVersion1, param::FirmwareName1},
                                            {param::Partition2Marker, param::PatchVersion2, param::FirmwareName2},
                                            {param::Partition3Marker, param::PatchVersion3, param::FirmwareName3}};
// The limit counts a terminator that is not stored, so a name has at most 99 characters.
constexpr uint32_t kTextLimit = 100;
}  // namespace

// The mark is read only from an EEPROM of known size with a layout and a serial pointer other than
// 0. These tests use the cached header, so they cost no transfer.
int CxAudioHidDevice::ReadDeviceMark(uint8_t* buffer, uint32_t count) {
  if (eepromSize_ < 0 || !hasLayout(header_.data())) return rc::NoLayout;
  if (headerWord(header_.data(), kSerialPointer) == 0) return rc::NoSerialAddress;
  return EepromRead(kDeviceMark, count, buffer, count);
}

// Needs a present and valid EEPROM and at least one byte. rc::Differences means that the transfer
// ran but its status counted errors.
int CxAudioHidDevice::WriteDeviceMark(const uint8_t* bytes, uint32_t count) {
  if (params_[param::EepromPresent] != 1 || params_[param::EepromValid] != 1) return rc::EepromInvalid;
  if (!bytes) return rc::NullBuffer;
  if (!count) return rc::ZeroBuffer;
  TransferStatus st{};
  st.size = sizeof st;
  if (int r = RegionWrite(0, 0x10, kDeviceMark, count, bytes, count, &st)) return r;
  return st.errorCount ? rc::Differences : rc::Ok;
}

namespace {
// Negative values mean that the storage area is not known, a size of 0 that the chip has none.
// With size 16, offset 12 and length 4 just fit, length 5 gives rc::AccessOrLength, and offset 16
// gives rc::AddressRange. The sum is made in 64 bits so that a large length cannot wrap round and
// pass.
int storageCheck(int64_t size, int64_t address, uint32_t offset, uint32_t length) {
  if (size < 0 || address < 0) return rc::StorageUnknown;
  if (size == 0) return rc::StorageEmpty;
  if (offset >= size) return rc::AddressRange;
  if (uint64_t{offset} + length > static_cast<uint64_t>(size)) return rc::AccessOrLength;
  return rc::Ok;
}
}  // namespace

// Offsets count from the start of the user storage area. The cast of storageAddress_ is sound only
// after the check, which has ruled out negative values.
int CxAudioHidDevice::StorageRead(uint32_t offset, uint32_t length, uint8_t* buffer, uint32_t bufferLength,
                                  TransferStatus* status) {
  if (int r = storageCheck(storageSize_, storageAddress_, offset, length)) return r;
  return EepromRead(static_cast<uint32_t>(storageAddress_) + offset, length, buffer, bufferLength, status);
}

// Uses the same check and shift as StorageRead, so an offset names the same byte in both
// directions and a write cannot start or end outside the area.
int CxAudioHidDevice::StorageWrite(uint32_t offset, uint32_t length, const uint8_t* buffer, uint32_t bufferLength,
                                   TransferStatus* status) {
  if (int r = storageCheck(storageSize_, storageAddress_, offset, length)) return r;
  return EepromWrite(static_cast<uint32_t>(storageAddress_) + offset, length, buffer, bufferLength, status);
}

// Reads one byte at a time and stops at the terminator, so nothing behind a short text is touched.
// The count includes the terminator: 100 yields at most 99 characters and 1 yields none. If a read
// fails midway, the characters before it remain in the output.
int CxAudioHidDevice::EepromReadText(uint32_t address, uint32_t count, std::string& out) {
  out.clear();
  if (count == 0) return rc::ZeroBuffer;
  if (eepromSize_ < 0) return rc::StorageUnknown;
  // Addresses that stand for an unset pointer give an empty text and rc::Ok, so a missing name is
  // no error.
  if (address == 0 || address == 0xFF || address == 0xFFFF) return rc::Ok;
  for (uint32_t i = 0; i + 1 < count; ++i) {
    uint8_t c = 0;
    if (int r = EepromRead(address + i, 1, &c, 1)) return r;
    if (c == 0) break;
    out += static_cast<char>(c);
  }
  return rc::Ok;
}

// Compares the patch version and revision of the file with those of the device. The image is
// examined only after GetPatchFileInfo has accepted the file, and newer stays false on an error.
int CxAudioHidDevice::IsPatchNewer(const std::string& path, bool& newer) {
  newer = false;
  PatchFileInfo info{};
  if (int r = GetPatchFileInfo(path, info, 0, nullptr)) return r;
  // The file's version sits where its own partition markers say.
  auto fileMarker = [&](int index) {
    // The address comes from the layout parameters but is looked up in the image, so it has to be
    // checked against the size of the image as well as for being negative.
    const int32_t at = params_[static_cast<size_t>(index)];
    return at >= 0 && static_cast<size_t>(at) < image_.size() && image_[static_cast<size_t>(at)] == 'P';
  };
  const int32_t at = activePatchVersionAddress(fileMarker);
  if (at < 0 || static_cast<size_t>(at) + 3 > image_.size()) return rc::InvalidArgument;
  FirmwareVersion device;
  if (int r = GetPatchVersion(device)) return r;
  // The revision decides between equal patch versions.
  const std::array<uint32_t, 4> mine = {device.v[0], device.v[1], device.v[2], header_[0x30 - 0x20]};
  // The image is indexed by the EEPROM address itself while header_ starts at 0x20, so
  // image_[0x30] and header_[0x10] are the same revision byte.
  const std::array<uint32_t, 4> theirs = {image_[static_cast<size_t>(at)], image_[static_cast<size_t>(at) + 1],
                                          image_[static_cast<size_t>(at) + 2], image_[0x30]};
  // Arrays compare from the first element on: 1, 2, 3, 0 is newer than 1, 2, 2, 9 because the
  // third number decides. Equal arrays are not newer.
  newer = theirs > mine;
  return rc::Ok;
}

namespace {
// A partition is on when its marker byte is P. A missing address or a failed read counts as off,
// so callers cannot tell these from an absent partition.
bool isMarkerOn(CxAudioHidDevice& d, int32_t at) {
  uint8_t b = 0;
  return at >= 0 && d.EepromRead(static_cast<uint32_t>(at), 1, &b, 1) == rc::Ok && b == 'P';
}
}  // namespace

// A partition 2 or 3 whose marker is off does not fail; it answers with the version of partition
// 1. The bytes are shown in hex, so 1, 10 and 32 become 01-0A-20.
int CxAudioHidDevice::DeviceGetPartitionPatchVersionString(int partition, std::string& out) {
  out.clear();
  if (partition < 1 || partition > 3) return rc::InvalidArgument;
  const PartitionParams& p = kPartitions[partition - 1];
  int32_t at = params_[param::PatchVersion1];
  if (partition > 1 && isMarkerOn(*this, params_[static_cast<size_t>(p.marker)]))
    at = params_[static_cast<size_t>(p.patchVersion)];
  if (at < 0) return rc::InvalidArgument;
  uint8_t b[3] = {};
  if (int r = EepromRead(static_cast<uint32_t>(at), 3, b, 3)) return r;
  char t[16];
  std::snprintf(t, sizeof t, "%02X-%02X-%02X", b[0], b[1], b[2]);
  out = t;
  return rc::Ok;
}

// Falls back to partition 1 as the version string does. The parameter leads to a two-byte pointer
// and that pointer to the text, hence two reads; an unset pointer ends as an empty name.
int CxAudioHidDevice::DeviceGetPartitionFirmwareName(int partition, std::string& out) {
  out.clear();
  if (partition < 1 || partition > 3) return rc::InvalidArgument;
  const PartitionParams& p = kPartitions[partition - 1];
  int32_t pointer = params_[param::FirmwareName1];
  if (partition > 1 && isMarkerOn(*this, params_[static_cast<size_t>(p.marker)]))
    pointer = params_[static_cast<size_t>(p.name)];
  if (pointer < 0) return rc::InvalidArgument;
  uint16_t at = 0;
  if (int r = eepromWord(static_cast<uint32_t>(pointer), at)) return r;
  return EepromReadText(at, kTextLimit, out);
}

// Selector 0 asks for the name of the active partition through the EEPROM; every other value takes
// the path through region 5. Both need a patch version that is not zero.
int CxAudioHidDevice::DeviceGetFirmwareNameEx(uint32_t selector, std::string& out) {
  out.clear();
  if (params_[param::PatchVersionNonZero] != 1) return rc::InvalidArgument;
  if (selector == 0) {
    auto marker = [&](int index) { return isMarkerOn(*this, params_[static_cast<size_t>(index)]); };
    const int32_t at = activePatchVersionAddress(marker);
    // The address is turned back into a partition number. Should two partitions share an address,
    // the lower number wins.
    const int partition = at == params_[param::PatchVersion1] ? 1 : at == params_[param::PatchVersion2] ? 2 : 3;
    return DeviceGetPartitionFirmwareName(partition, out);
  }
  // The name through the pointers region 5 keeps: the first place that is
  // not blank.
  uint32_t pointer = static_cast<uint32_t>(params_[param::FirmwareName1]);
  // Only the first byte at each place is tested, with 0xFF as blank. If all three are blank, the
  // pointer keeps its first value and is read from there.
  for (uint32_t candidate : {pointer, 372u, 387u}) {
    uint8_t b = 0xFF;
    if (int r = RegionRead(5, 0, candidate, 1, &b, 1)) return r;
    if (b != 0xFF) {
      pointer = candidate;
      break;
    }
  }
  uint8_t w[2] = {0, 0};
  if (int r = RegionRead(5, 0, pointer, 2, w, 2)) return r;
  const uint32_t at = static_cast<uint32_t>(w[0] | w[1] << 8);
  // Stops at the terminator or after 99 characters; a failed read leaves the part already read in
  // the output.
  for (uint32_t i = 0; i + 1 < kTextLimit; ++i) {
    uint8_t c = 0;
    if (int r = RegionRead(5, 0, at + i, 1, &c, 1)) return r;
    if (c == 0) break;
    out += static_cast<char>(c);
  }
  return rc::Ok;
}

// Gives 0 to 3, with one marker read for each partition that has an address. A failed read lowers
// the count and is not reported.
int CxAudioHidDevice::CountPatchPartitions() {
  int n = 0;
  for (const auto& p : kPartitions) n += isMarkerOn(*this, params_[static_cast<size_t>(p.marker)]) ? 1 : 0;
  return n;
}

// A negative parameter means that this layout has no such byte. The address is one in memory, not
// in the EEPROM.
int CxAudioHidDevice::GetConfigurationByte(uint8_t& out) {
  out = 0;
  const int32_t at = params_[param::ConfigurationByte];
  if (at < 0) return rc::InvalidArgument;
  return MemoryReadByte(static_cast<uint32_t>(at), out);
}

// Fetches the serial descriptor from the table copy of chip type 6, its first two bytes before the
// rest because they give the length. The result has the form planSerialRestore demands, with its
// first byte equal to its size. If the last read fails, the vector is already sized, so go by the
// return code.
int CxAudioHidDevice::ReadSavedSerialNumber(std::vector<uint8_t>& descriptor) {
  descriptor.clear();
  if (chipType_ != 6) return rc::InvalidArgument;
  uint16_t at = 0;
  if (int r = eepromWord(kSavedSerialPointer, at)) return r;
  if (at == 0 || at == 0xFFFF) return rc::NoSerialString;
  uint8_t head[2] = {0, 0};
  if (int r = EepromRead(at, 2, head, 2)) return r;
  if (head[1] != 3) return rc::NotStringDescriptor;
  if (head[0] < 2 || (head[0] & 1)) return rc::BadDescriptorLength;
  descriptor.resize(head[0]);
  return EepromRead(at, head[0], descriptor.data(), head[0]);
}

namespace {
// The string table runs from 48 (revision, the three string pointers at 52,
// 54 and 56, then the strings) to the end of the product string; its copy
// starts at 192, with the pointers moved along. A layout without pointers
// keeps the serial number, manufacturer and product at 66, 100 and 122.
constexpr uint32_t kStringTable = 48, kStringTableCopy = 192, kCopyShift = kStringTableCopy - kStringTable;
}  // namespace

// Works out where the serial belongs and how far the table runs, through the reader alone and
// without writing, so that a refusal leaves the chip as it was. The plan is complete only when the
// result is rc::Ok.
int CxAudioHidDevice::planSerialRestore(std::span<const uint8_t> descriptor, const EepromReader& read,
                                        SerialRestorePlan& plan) {
  if (chipType_ != 6) return rc::InvalidArgument;
  if (descriptor.size() < 2 || descriptor[1] != 3 || descriptor[0] != descriptor.size() || (descriptor[0] & 1))
    return rc::BadDescriptorLength;
  constexpr uint16_t kFixed[3] = {100, 122, 66};
  auto valid = [](uint16_t w) { return w != 0 && w != 0xFFFF; };
  // The three turns read the pointers at 52, 54 and 56: manufacturer, product, serial. kFixed has
  // the same order, which is why 66 stands last in it.
  for (uint32_t k = 0; k < 3; ++k) {
    uint8_t w[2] = {0, 0};
    if (int r = read(0x34 + 2 * k, 2, w)) return r;
    plan.pointers[k] = static_cast<uint16_t>(w[0] | w[1] << 8);
    if (!valid(plan.pointers[k])) plan.pointers[k] = kFixed[k];
  }
  // The saved serial goes back into the table itself, where the copy is
  // made from; it must fit the place of the one there.
  uint8_t old[2] = {0, 0};
  if (int r = read(plan.pointers[2], 2, old)) return r;
  // Erased or zeroed bytes at the serial's place have no old length to respect; the room is then
  // bounded by the start of the copy.
  const bool blank = (old[0] == 0xFF && old[1] == 0xFF) || (old[0] == 0 && old[1] == 0);
  if (!blank && old[0] < descriptor.size()) return rc::SerialLonger;
  uint8_t product[2] = {0, 0};
  if (int r = read(plan.pointers[1], 2, product)) return r;
  // The product string marks the end of the table, so its length byte must be credible before the
  // end is computed.
  if (product[1] != 3 || product[0] < 2 || (product[0] & 1)) return rc::NotStringDescriptor;
  // The end is exclusive. A product string at 122 with length 40 ends at 162, so the table has 162
  // - 48 = 114 bytes.
  plan.end = uint32_t{plan.pointers[1]} + product[0];
  // A table that reaches into the place of its copy cannot be copied.
  if (plan.end <= kStringTable || plan.end > kStringTableCopy ||
      plan.pointers[2] + descriptor.size() > kStringTableCopy)
    return rc::LayoutMismatch;
  return rc::Ok;
}

// Writes the saved serial into the table at 48, then renews the copy at 192 from it. The plan
// comes first, so a descriptor that does not fit is refused before any write.
int CxAudioHidDevice::RestoreSavedSerialNumber(std::span<const uint8_t> descriptor) {
  SerialRestorePlan plan;
  const EepromReader chipBytes = [this](uint32_t address, uint32_t length, uint8_t* out) {
    return EepromRead(address, length, out, length);
  };
  if (int r = planSerialRestore(descriptor, chipBytes, plan)) return r;
  auto writeChecked = [&](uint32_t address, std::span<const uint8_t> bytes) {
    TransferStatus st{};
    st.size = sizeof st;
    const auto n = static_cast<uint32_t>(bytes.size());
    if (int r = RegionWrite(0, 0x10, address, n, bytes.data(), n, &st)) return r;
    return st.errorCount ? rc::Differences : rc::Ok;
  };
  if (int r = writeChecked(plan.pointers[2], descriptor)) return r;
  // The plan guarantees an end above 48, so this subtraction cannot wrap.
  std::vector<uint8_t> table(plan.end - kStringTable);
  const auto n = static_cast<uint32_t>(table.size());
  // The table must be read after the serial was written, or the copy would receive the old one.
  if (int r = EepromRead(kStringTable, n, table.data(), n)) return r;
  for (uint32_t k = 0; k < 3; ++k) {
    // Only the copy gets moved pointers; the table at 48 keeps its own. A serial at 66 becomes 66
    // + 144 = 210, stored at table[8] and [9], which land at 200 where ReadSavedSerialNumber
    // looks.
    const uint16_t moved = static_cast<uint16_t>(plan.pointers[k] + kCopyShift);
    table[4 + 2 * k] = static_cast<uint8_t>(moved);
    table[5 + 2 * k] = static_cast<uint8_t>(moved >> 8);
  }
  return writeChecked(kStringTableCopy, table);
}

// Operation 0 makes the system ignore the serial number of this device and 1 undoes that. The key
// name joins vendor, product and version as four hex digits each, so 0x0572, 0x1410 and 0x0100
// give 057214100100.
int CxAudioHidDevice::SetIgnoreSerialNumber(int operation) {
  namespace reg = kwplat::reg;
  if (operation != 0 && operation != 1) return rc::InvalidArgument;
  char sub[80];
  std::snprintf(sub, sizeof sub, "SYSTEM\\CurrentControlSet\\Control\\usbflags\\%04X%04X%04X", record_.vendorId,
                record_.productId, record_.versionNumber);
  reg::Key key = reg::NullKey;
  // The system makes the key for a device it has seen; without it there is
  // nothing to switch.
  if (reg::openKey(reg::LocalMachine, kwplat::toUtf16(sub), reg::KeyAllAccess, &key) != 0) return rc::Ok;
  uint8_t value[4] = {0, 0, 0, 0};
  uint32_t type = 0, size = sizeof value;
  const bool present = reg::queryValue(key, u"IgnoreHWSerNum", &type, value, &size) == 0 && size > 0;
  // The value is written only when it is absent or its first byte is 0, and removed only when that
  // byte is 1; other contents stay. The outcome of either change is not reported.
  if (operation == 0 && (!present || value[0] == 0)) {
    const uint8_t one = 1;
    (void)reg::setValue(key, u"IgnoreHWSerNum", reg::RegBinary, &one, 1);
  } else if (operation == 1 && present && value[0] == 1) {
    (void)reg::deleteValue(key, u"IgnoreHWSerNum");
  }
  reg::closeKey(key);
  return rc::Ok;
}

// Finds the first playback endpoint that belongs to this device and names its form factor.
// Endpoints in every state are listed, so an unplugged one can match too. One that cannot be read
// is passed over.
int CxAudioHidDevice::GetAudioEndpointKind(std::string& out) {
  namespace au = kwplat::audio;
  out.clear();
  auto system = au::audioSystem();
  std::shared_ptr<au::IDeviceEnumerator> enumerator;
  if (!system || system->createEnumerator(enumerator) != au::S_Ok || !enumerator) return rc::NoEnumerator;
  std::vector<std::shared_ptr<au::IDevice>> endpoints;
  if (enumerator->enumAudioEndpoints(au::DataFlow::Render, au::StateMaskAll, endpoints) != au::S_Ok) return rc::NotFound;
  char needle[32];
  // The hex digits are lower case because the association text is lowered before the search; upper
  // case digits here would miss ids such as 0x0ABC.
  std::snprintf(needle, sizeof needle, "vid_%04x&pid_%04x", record_.vendorId, record_.productId);
  for (const auto& endpoint : endpoints) {
    std::unique_ptr<au::IPropertyStore> store;
    if (!endpoint || endpoint->openPropertyStore(false, store) != au::S_Ok || !store) continue;
    au::PropVariant association;
    if (store->getValue(au::pkey::EndpointAssociation, association) != au::S_Ok ||
        association.type != au::PropVariant::Type::String)
      continue;
    std::string text = kwplat::toUtf8(association.text);
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text.find(needle) == std::string::npos) continue;
    au::PropVariant form;
    // A form factor that is missing or of another type becomes 10, which lies past the seven names
    // and so ends as Unknown.
    const uint32_t kind =
        store->getValue(au::pkey::FormFactor, form) == au::S_Ok && form.type == au::PropVariant::Type::UInt32
            ? form.number
            : 10;
    static constexpr const char* kNames[] = {"Unknown", "Speakers", "Line",    "Headphones",
                                             "Microphone", "Headset", "Handset"};
    out = kind < 7 ? kNames[kind] : "Unknown";
    return rc::Ok;
  }
  return rc::NotFound;
}

// True only if the text read back equals the one written, so a write that reports success but did
// not take is caught.
bool CxAudioHidDevice::WriteSerialNumberChecked(std::u16string_view text) {
  if (SetEepromSerialNumber(text) != rc::Ok) return false;
  std::u16string back;
  return GetEepromSerialNumber(back) == rc::Ok && back == text;
}

// False covers both an absent string and a failed read.
bool CxAudioHidDevice::HasEepromSerialNumber(std::u16string& out) {
  out.clear();
  return GetEepromSerialNumber(out) == rc::Ok;
}

}  // namespace cxhid
