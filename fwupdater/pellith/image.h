// The firmware upgrade image: one file holding every firmware part of a
// headset product, a 40-byte header, a table of 20-byte descriptors and one
// region of bytes per descriptor. Every field is a little-endian u32, decoded
// byte by byte; nothing here reads a struct from the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace KW {

struct FirmwareUpgradeImageHeader {
  uint8_t name[4] = {};  // text, not terminated
  uint32_t version = 0;
  uint32_t firmwareCount = 0;
  uint32_t tableOffset = 0;
  uint32_t size = 0;
  uint32_t checksum = 0;
  uint8_t productName[16] = {};  // NUL-padded; may fill all 16 bytes
};
inline constexpr size_t kImageHeaderSize = 40;
static_assert(sizeof(FirmwareUpgradeImageHeader) == kImageHeaderSize);

struct FirmwareUpgradeImageDescriptor {
  uint32_t type = 0;  // the chip id of the part
  uint32_t location = 0;
  uint32_t size = 0;
  uint8_t version[4] = {};   // shown as bytes 2.1.0 of this field
  uint8_t checksum[4] = {};  // CRC digest, little-endian (type 2: CRC-16 in bytes 0-1)
};
inline constexpr size_t kImageDescriptorSize = 20;
static_assert(sizeof(FirmwareUpgradeImageDescriptor) == kImageDescriptorSize);

FirmwareUpgradeImageHeader decodeImageHeader(const uint8_t* bytes);
FirmwareUpgradeImageDescriptor decodeImageDescriptor(const uint8_t* bytes);
void encodeImageHeader(const FirmwareUpgradeImageHeader& h, uint8_t* out);
void encodeImageDescriptor(const FirmwareUpgradeImageDescriptor& d, uint8_t* out);

// The product name up to its first NUL (at most 16 bytes).
std::string imageProductName(const FirmwareUpgradeImageHeader& h);
// "14.13.12": the descriptor's version bytes 2, 1 and 0.
std::string imageDescriptorVersion(const FirmwareUpgradeImageDescriptor& d);

class IFirmwareUpgradeImageParserCallback {
 public:
  virtual void onHeader(const FirmwareUpgradeImageHeader& header) = 0;
  virtual void onDescriptor(uint32_t index, const FirmwareUpgradeImageDescriptor& descriptor) = 0;
  virtual void onRegion(uint32_t index, const FirmwareUpgradeImageDescriptor& descriptor, uint32_t location,
                        uint32_t size) = 0;

 protected:
  ~IFirmwareUpgradeImageParserCallback() = default;
};

// Keeps the header and every descriptor in table order.
class FirmwareUpgradeImageInfo final : public IFirmwareUpgradeImageParserCallback {
 public:
  void onHeader(const FirmwareUpgradeImageHeader& h) override { header = h; }
  void onDescriptor(uint32_t, const FirmwareUpgradeImageDescriptor& d) override { descriptors.push_back(d); }
  void onRegion(uint32_t, const FirmwareUpgradeImageDescriptor&, uint32_t, uint32_t) override {}

  FirmwareUpgradeImageHeader header;
  std::vector<FirmwareUpgradeImageDescriptor> descriptors;
};

// Checks the file and reports what it holds: 0, or 87 (empty path), 2 (no such
// file), 11 (too short, a table or a region past the end of the file), 110
// (cannot be opened), 30 (header or table unreadable). Every region must lie
// within the file; regions are also measured one after the other from the end
// of the table. `callback` may be null.
[[nodiscard]] uint32_t parseFirmwareUpgradeImage(const std::u16string& path,
                                                 IFirmwareUpgradeImageParserCallback* callback);
// The same over bytes in memory (the fuzz target and the tests use it).
[[nodiscard]] uint32_t parseFirmwareUpgradeImageBytes(const uint8_t* data, size_t size,
                                                      IFirmwareUpgradeImageParserCallback* callback);

}  // namespace KW

// The last region of one wanted type (single-part products want type 0).
class UpgradeImageParserCallback final : public KW::IFirmwareUpgradeImageParserCallback {
 public:
  explicit UpgradeImageParserCallback(uint32_t wantedType) : wantedType(wantedType) {}
  void onHeader(const KW::FirmwareUpgradeImageHeader&) override {}
  void onDescriptor(uint32_t, const KW::FirmwareUpgradeImageDescriptor&) override {}
  void onRegion(uint32_t, const KW::FirmwareUpgradeImageDescriptor& d, uint32_t loc, uint32_t sz) override {
    if (d.type == wantedType) {
      location = loc;
      size = sz;
    }
  }

  uint32_t wantedType = 0;
  uint32_t location = 0;
  uint32_t size = 0;
};
