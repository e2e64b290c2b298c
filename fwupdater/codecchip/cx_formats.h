// Byte layouts and constant tables of the codec-chip flashing library: the
// chip-type table that drives recognition, the memory-region tables, the
// per-chip layout parameters, the transfer status block, the patch file info
// record and the memory-access report. Everything that crosses the device or a
// caller's buffer is declared here once, packed and pinned by static_assert.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cxhid {

// The library's own result codes (0 success).
namespace rc {
inline constexpr int Ok = 0;
inline constexpr int Stopped = 1;
inline constexpr int SystemCall = 2;
inline constexpr int NotFound = 3;
inline constexpr int TunnelBusy = 4;
inline constexpr int NoMemory = 5;
inline constexpr int NotSupported = 6;
inline constexpr int NullOutput = 7;
inline constexpr int NoEnumerator = 8;
inline constexpr int NotImplemented = 9;
inline constexpr int UnknownChip = 10;
inline constexpr int InvalidArgument = 11;
inline constexpr int MissingName = 12;
inline constexpr int BridgeArgument = 13;
inline constexpr int RegionNumber = 14;
inline constexpr int AccessOrLength = 15;
inline constexpr int AddressRange = 16;
inline constexpr int NullBuffer = 17;
inline constexpr int ZeroBuffer = 18;
inline constexpr int BufferTooSmall = 19;
inline constexpr int BitFieldShape = 20;
inline constexpr int BitFieldValue = 21;
inline constexpr int BadDescriptorLength = 22;
inline constexpr int NotStringDescriptor = 23;
inline constexpr int NoInputReport = 24;
inline constexpr int OutputNotSent = 25;
inline constexpr int FileOpen = 26;
inline constexpr int FileRead = 27;
inline constexpr int FileWrite = 28;
inline constexpr int FileClose = 29;
inline constexpr int BadRecord = 30;
inline constexpr int DoesNotFit = 31;
inline constexpr int OtherChip = 32;
inline constexpr int LayoutMismatch = 33;
inline constexpr int Differences = 35;
inline constexpr int PrepareFailed = 36;
inline constexpr int NoLayout = 37;
inline constexpr int NoSerialAddress = 38;
inline constexpr int SerialLonger = 40;
inline constexpr int SerialShorter = 41;
inline constexpr int NoSerialString = 42;
inline constexpr int SerialText = 43;
inline constexpr int EepromInvalid = 44;
inline constexpr int StorageUnknown = 45;
inline constexpr int StorageEmpty = 46;
inline constexpr int NotWritable = 47;
inline constexpr int ChipError = 48;
inline constexpr int SfsInvalid = 49;
inline constexpr int SfsNoUpgrade = 50;
inline constexpr int SfsInvalidateFailed = 51;
inline constexpr int SfsOtherHeaderInvalid = 52;
inline constexpr int SfsValidateFailed = 53;
inline constexpr int SfsNoHeader = 54;
// The SFS file operations.
inline constexpr int SfsNoArea = 55;
inline constexpr int SfsZeroSize = 56;
inline constexpr int SfsBadHandle = 57;
inline constexpr int SfsZeroId = 58;
inline constexpr int SfsAlreadyOpen = 59;
inline constexpr int SfsNotFound = 60;
inline constexpr int SfsNoRoom = 61;
inline constexpr int SfsNoHandle = 62;
inline constexpr int SfsFileFull = 63;
// Every code the library gives.
inline constexpr int kLastCode = 63;
}  // namespace rc

inline constexpr int kChipTypeCount = 9;
inline constexpr int kAnyChip = -1;
inline constexpr int kEveryChipOnce = 9;
inline constexpr uint32_t kFlagForced2070x = 0x40;

// Protocol flags of a chip-type row.
inline constexpr uint32_t kProtoModeMask = 0x0F;
inline constexpr uint32_t kProtoEveryWriteAnswered = 0x10;
inline constexpr uint32_t kProtoChecksum = 0x20;

struct RegionDesc {
  uint32_t region;
  uint32_t access;  // bit 0 readable, bit 1 writable, bit 2 address in the options
  uint32_t lowest;
  uint32_t highest;
  uint32_t size;
  uint32_t endLimit;
  uint8_t outId;
  uint8_t inId;
  uint8_t unused;
  uint8_t payload;
  uint8_t outOffset;
  uint8_t inOffset;
  uint32_t writePauseMs;
  uint32_t readPauseMs;
};

using RegionTable = std::array<RegionDesc, 6>;

struct ChipRow {
  int index;
  const char* family;
  uint32_t protocol;
  const RegionTable* regions;  // null for the command chip
  uint8_t writeBit, region3Bit, region0Bit, region5Bit;
  uint16_t usagePage, usage;
  uint16_t featureLength, inputLength, outputLength;
  std::u16string_view signature;
  bool signatureRequired;
};

extern const RegionTable kRegionsA;
extern const RegionTable kRegionsB;
extern const RegionTable kRegionsC;
extern const std::array<ChipRow, kChipTypeCount> kChipTypes;

inline constexpr int kParameterCount = 43;
// Layout parameter `index` of chip type `chip` (hexadecimal table values), -1
// outside the table.
int32_t layoutParameter(int chip, int index);

// Layout parameter indices the library reads.
namespace param {
inline constexpr int Partition1Marker = 0;
inline constexpr int FirmwareName1 = 1;
inline constexpr int PatchVersion1 = 2;
inline constexpr int ChipCodeDigits = 19;
inline constexpr int Partition2Marker = 20;
inline constexpr int FirmwareName2 = 21;
inline constexpr int PatchVersion2 = 22;
inline constexpr int Partition3Marker = 23;
inline constexpr int FirmwareName3 = 24;
inline constexpr int PatchVersion3 = 25;
inline constexpr int FirmwareSizeCode = 26;
inline constexpr int ChipSpecific = 27;
inline constexpr int FirmwareVersion = 28;
inline constexpr int ConfigurationByte = 29;
inline constexpr int OldGeneration = 38;
inline constexpr int EepromPresent = 39;
inline constexpr int EepromValid = 40;
inline constexpr int Eeprom32Bytes = 41;
inline constexpr int PatchVersionNonZero = 42;
}  // namespace param

#pragma pack(push, 1)

struct VerifyEntry {
  uint32_t differs;
  uint32_t address;
  uint8_t written;
  uint8_t readBack;
  uint8_t zero[2];
};
static_assert(sizeof(VerifyEntry) == 12);

// One differing byte of a patch verification, kept in the status block's tail.
struct PatchDifference {
  uint32_t address;
  uint8_t expected;
  uint8_t read;
  uint8_t padding[2];
};
static_assert(sizeof(PatchDifference) == 8);

// The transfer status block: what a memory access or a patch pass hands back.
struct TransferStatus {
  uint32_t size;
  uint32_t direction;
  uint32_t region;
  uint32_t requested;
  uint32_t done;
  uint32_t remaining;
  uint32_t errorCount;
  uint32_t reserved1;  // ApplyPatch: ignored bytes
  uint32_t lastReportBytes;
  uint32_t mismatchCount;
  uint32_t reserved2;  // ApplyPatch: ignored bytes
  uint32_t firstAddress;
  uint32_t lastAddress;
  uint32_t verified;
  uint8_t data[60];
  VerifyEntry entries[60];
  PatchDifference differences[60];
};
#pragma pack(pop)
static_assert(sizeof(TransferStatus) == 1316);
static_assert(offsetof(TransferStatus, errorCount) == 24);
static_assert(offsetof(TransferStatus, lastReportBytes) == 32);
static_assert(offsetof(TransferStatus, mismatchCount) == 36);
static_assert(offsetof(TransferStatus, data) == 56);
static_assert(offsetof(TransferStatus, entries) == 116);
static_assert(offsetof(TransferStatus, differences) == 1316 - 480);

#pragma pack(push, 1)
// What an analysis pass learns of a patch file.
struct PatchFileInfo {
  uint32_t size;
  uint32_t s3Records;
  uint32_t s7Records;
  uint32_t dataBytes;
  uint32_t highestAddress;
  uint32_t reserved1;
  uint32_t reserved2;
  uint32_t magicBytes;
  uint32_t chipType;
  uint8_t layoutVersion;
  uint8_t layoutSignature;
  uint16_t vendorId;
  uint16_t productId;
  uint16_t revision;
  uint16_t serialAddress;
  uint8_t serialLength;
  uint8_t padding;
  uint32_t fileType;
  uint32_t reserved3;
};
#pragma pack(pop)
static_assert(sizeof(PatchFileInfo) == 56);
static_assert(offsetof(PatchFileInfo, layoutVersion) == 36);
static_assert(offsetof(PatchFileInfo, serialLength) == 46);
static_assert(offsetof(PatchFileInfo, fileType) == 48);

// The output report of one memory access (62-byte work buffer): the command
// byte, the address, the payload and, on checksum chips, the checksum.
struct MemoryReportRequest {
  uint32_t protocol = 0;
  const RegionDesc* region = nullptr;
  uint8_t writeBit = 0, region3Bit = 0, region0Bit = 0, region5Bit = 0;
  bool write = false;
  uint32_t options = 0;
  uint32_t address = 0;
  uint8_t payload = 0;                     // data bytes in this report
  std::span<const uint8_t> data;           // write: the payload bytes
};
inline constexpr size_t kReportBuffer = 62;
std::array<uint8_t, kReportBuffer> buildMemoryReport(const MemoryReportRequest& r);
// Sum modulo 256 of (0xFF - b) over `bytes`.
uint8_t reportChecksum(std::span<const uint8_t> bytes);

// "CX%05d"-style text helpers shared by the device and the CLI.
std::u16string toU16(std::string_view ascii);

// The largest files the library reads: an SFS image fills at most a 16 MiB
// flash, and a patch file of S3 records for the largest EEPROM (128 KiB, even
// one byte per record) stays far below 16 MiB of text.
inline constexpr uint64_t kMaxImageFileBytes = uint64_t{4096} * 4096;
inline constexpr uint64_t kMaxPatchFileBytes = uint64_t{16} << 20;

// Reads a whole file that is measured first, so that a file larger than
// `limit` is refused before any of it is read (a hostile file must not cost
// its size in memory). rc::Ok; rc::FileOpen when it cannot be opened or is
// not a regular file; `tooLarge` above the limit; rc::FileRead when reading
// fails. `size` receives the measured size whenever the file was opened.
[[nodiscard]] int readFileWithin(const std::string& path, uint64_t limit, int tooLarge, std::string& out,
                                 uint64_t* size = nullptr);
[[nodiscard]] int readFileWithin(const std::string& path, uint64_t limit, int tooLarge, std::vector<uint8_t>& out,
                                 uint64_t* size = nullptr);

}  // namespace cxhid
