// S37 patch files: Motorola S-records of the S3 (data, 32-bit address) and S7
// (end) kinds only. The parser reads the whole text before anything touches a
// chip, so a file with one bad record is refused whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fwupdater/codecchip/cx_formats.h"

namespace cxhid {

struct S37Record {
  uint32_t address = 0;
  std::vector<uint8_t> data;
  uint32_t line = 0;  // 1-based line number in the file
};

// Why a record was refused, by the record check that refused it.
enum class S37Fault : uint8_t { None, NotS3OrS7, Size, SizeTooSmall, Address, Payload, Checksum, BadChecksum, Tail };

struct S37File {
  std::vector<S37Record> records;  // S3 records in file order
  uint32_t s7Records = 0;
  uint32_t dataBytes = 0;
  uint32_t highestAddress = 0;
  uint32_t magicBytes = 0;
  // After a refused parse: the failed check, and for a bad checksum the byte
  // read and the byte the record needs.
  S37Fault fault = S37Fault::None;
  uint8_t checkRead = 0, checkExpected = 0;
};

// The text a record check's failure is traced with after `step`
// ("ApplyPatch" gives "ApplyPatch(invalid size part)"); empty for None.
std::string s37FaultText(const char* step, S37Fault fault);
// Traces a refused parse's failed check (a bad checksum with the byte read
// and the byte expected); nothing for None.
void traceS37Fault(const char* step, const S37File& file);

inline constexpr size_t kS37LineLimit = 525;
// A patch file describes an EEPROM or a chip memory; nothing the chips carry
// comes near this, so a larger file is refused before it is held in memory.
inline constexpr size_t kS37MaxText = 16u << 20;

// Parses `text`. rc::Ok, or rc::BadRecord with `error` naming the line and the
// fault ("line 3: bad checksum (read 0x12, expected 0x34)"). `magicRegion`
// counts the 0x4C magic bytes as a pass over region 0 or 5 does.
[[nodiscard]] int parseS37(std::string_view text, S37File& out, std::string& error, bool magicRegion = true);
// The same over lines held in memory (each element one record).
[[nodiscard]] int parseS37Lines(const std::vector<std::string>& lines, S37File& out, std::string& error,
                                bool magicRegion = true);

// The EEPROM content a file describes: bytes at addresses up to 0x1FFF,
// later records overwriting earlier ones; unset bytes are 0.
std::array<uint8_t, 8192> s37Image(const S37File& file);

// The analysis pass: file type, chip type and layout of the file.
PatchFileInfo analyseS37(const S37File& file);

// Contiguous memory chunks of a file (records whose address continues the
// previous record's data join its chunk). Two chunks that cover the same
// address would make the result depend on the order of writing, so that is
// refused with rc::BadRecord and a text naming both lines.
struct S37Chunk {
  uint32_t start = 0;
  std::vector<uint8_t> data;
};
inline constexpr size_t kS37ChunkLimit = 256u * 1024;
// rc::Ok, rc::BadRecord (overlap) or rc::DoesNotFit (more than the 256 KiB a
// chunk list may hold).
[[nodiscard]] int s37Chunks(const S37File& file, std::vector<S37Chunk>& out, std::string& error);

// The chunk list as the chip-side loader expects it in memory: per chunk a
// header of three little-endian words (offset of the next header from the
// buffer start, 0 for the last; start address; byte count), the data padded to
// four bytes, then DE AD BE EF.
std::vector<uint8_t> encodeChunkList(const std::vector<S37Chunk>& chunks);

}  // namespace cxhid
