/*
 * Parses S3/S7 record text and derives three things from it: an 8 KiB image with its
 * classification, merged memory chunks, and the byte buffer that holds those chunks. Both parse
 * entry points strip line ends and hand single lines to parseLine, which fills one shared S37File
 * and stops at the first bad line. After a refusal that S37File still holds the records taken
 * before the fault, so only the return code tells whether it may be used. The later steps read it
 * unchanged, and encodeChunkList takes what s37Chunks produced.
 */
#include "fwupdater/codecchip/s37.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "fwupdater/codecchip/cx_trace.h"

namespace cxhid {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A record cut short fails here, so the fault names the part that was being read. Both digits are
// tested before they are combined; "4F" gives 4 << 4 | 15 = 0x4F.
bool hexByte(std::string_view s, size_t at, uint8_t& out) {
  if (at + 2 > s.size()) return false;
  int hi = hexDigit(s[at]), lo = hexDigit(s[at + 1]);
  if (hi < 0 || lo < 0) return false;
  out = static_cast<uint8_t>(hi << 4 | lo);
  return true;
}

std::string where(uint32_t line, const char* what) { return "line " + std::to_string(line) + ": " + what; }

// One line without its line end. rc::Ok and a record (or an S7 line, counted).
int parseLine(std::string_view s, uint32_t lineNo, S37File& out, std::string& error, bool magicRegion) {
  if (s.size() > kS37LineLimit) {
    error = where(lineNo, "line longer than 525 characters");
    out.fault = S37Fault::Tail;  // the first 525 characters are a record with more behind it
    return rc::BadRecord;
  }
  // An empty line fails here as well, so a blank line between records refuses the text.
  if (s.size() < 2 || (s[0] != 'S' && s[0] != 's') || (s[1] != '3' && s[1] != '7')) {
    error = where(lineNo, "not an S3 or S7 record");
    out.fault = S37Fault::NotS3OrS7;
    return rc::BadRecord;
  }
  // The rest of an S7 line is not parsed, and S3 lines behind it are still taken.
  if (s[1] == '7') {
    ++out.s7Records;
    return rc::Ok;
  }
  uint8_t count = 0;
  if (!hexByte(s, 2, count)) {
    error = where(lineNo, "invalid size part");
    out.fault = S37Fault::Size;
    return rc::BadRecord;
  }
  // The count covers four address bytes, the data and the checksum byte, so 5 is a record without
  // data and n below cannot wrap.
  if (count < 5) {
    error = where(lineNo, "size is too small");
    out.fault = S37Fault::SizeTooSmall;
    return rc::BadRecord;
  }
  uint32_t address = 0;
  unsigned sum = count;
  for (int i = 0; i < 4; ++i) {
    uint8_t b = 0;
    if (!hexByte(s, 4 + 2 * i, b)) {
      error = where(lineNo, "invalid address part");
      out.fault = S37Fault::Address;
      return rc::BadRecord;
    }
    address = address << 8 | b;
    sum += b;
  }
  S37Record rec;
  rec.address = address;
  rec.line = lineNo;
  const size_t n = count - 5u;
  rec.data.resize(n);
  for (size_t i = 0; i < n; ++i) {
    if (!hexByte(s, 12 + 2 * i, rec.data[i])) {
      error = where(lineNo, "invalid payload part");
      out.fault = S37Fault::Payload;
      return rc::BadRecord;
    }
    sum += rec.data[i];
  }
  uint8_t check = 0;
  const size_t checkAt = 12 + 2 * n;
  if (!hexByte(s, checkAt, check)) {
    error = where(lineNo, "invalid checksum part");
    out.fault = S37Fault::Checksum;
    return rc::BadRecord;
  }
  // The checksum is the ones' complement of the low byte of the sum over count, address and data.
  // For S30500000010EA the sum is 0x05 + 0x10 = 0x15, and 0x15 + 0xEA = 0xFF.
  if (static_cast<uint8_t>(sum + check) != 0xFF) {
    char t[96];
    std::snprintf(t, sizeof t, "bad checksum (read 0x%02X, expected 0x%02X)", check,
                  static_cast<unsigned>(static_cast<uint8_t>(0xFF - sum)));
    error = where(lineNo, t);
    out.fault = S37Fault::BadChecksum;
    out.checkRead = check;
    out.checkExpected = static_cast<uint8_t>(0xFF - sum);
    return rc::BadRecord;
  }
  if (s.size() != checkAt + 2) {
    error = where(lineNo, "characters after the checksum");
    out.fault = S37Fault::Tail;
    return rc::BadRecord;
  }
  // One byte at 0xFFFFFFFF passes, two do not. The highestAddress sum further down relies on this
  // to stay within 32 bits.
  if (n > 0 && uint64_t{address} + n - 1 > 0xFFFFFFFFull) {
    error = where(lineNo, "record runs past the 32-bit address space");
    out.fault = S37Fault::Address;
    return rc::BadRecord;
  }
  if (magicRegion)
    for (size_t i = 0; i < n; ++i) {
      const uint32_t a = address + static_cast<uint32_t>(i);
      if (rec.data[i] == 0x4C && ((a & 0x1F) == 1 || a == 0x20)) ++out.magicBytes;
    }
  out.dataBytes += static_cast<uint32_t>(n);
  // Without the n > 0 test, an empty record at address 0 would wrap to 0xFFFFFFFF and remain the
  // maximum.
  if (n > 0) out.highestAddress = std::max(out.highestAddress, address + static_cast<uint32_t>(n) - 1);
  out.records.push_back(std::move(rec));
  return rc::Ok;
}

}  // namespace

std::string s37FaultText(const char* step, S37Fault fault) {
  const char* what = nullptr;
  switch (fault) {
    case S37Fault::None: return {};
    case S37Fault::NotS3OrS7: what = "invalid 'S'"; break;
    case S37Fault::Size: what = "invalid size part"; break;
    case S37Fault::SizeTooSmall: what = "size is too small"; break;
    case S37Fault::Address: what = "invalid Address part"; break;
    case S37Fault::Payload: what = "invalid Payload part"; break;
    case S37Fault::Checksum: what = "invalid Checksum part"; break;
    case S37Fault::BadChecksum: what = "Bad Checksum"; break;
    case S37Fault::Tail: what = "tail detected"; break;
  }
  return std::string(step) + "(" + what + ")";
}

void traceS37Fault(const char* step, const S37File& file) {
  if (file.fault == S37Fault::None || !trace::wanted(trace::S37)) return;
  const std::string text = s37FaultText(step, file.fault);
  if (file.fault == S37Fault::BadChecksum)
    trace::change(trace::S37, text, file.checkRead, file.checkExpected);
  else
    trace::emit(trace::S37, text);
}

int parseS37(std::string_view text, S37File& out, std::string& error, bool magicRegion) {
  out = {};
  error.clear();
  // This refusal leaves the fault at None, so traceS37Fault prints nothing for it.
  if (text.size() > kS37MaxText) {
    error = "file larger than 16 MiB";
    return rc::BadRecord;
  }
  uint32_t lineNo = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // Text that ends in a newline yields no extra empty line, and a last line without one is still
    // parsed.
    const size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++lineNo;
    if (int r = parseLine(line, lineNo, out, error, magicRegion)) return r;
    pos = next;
  }
  return rc::Ok;
}

int parseS37Lines(const std::vector<std::string>& lines, S37File& out, std::string& error, bool magicRegion) {
  out = {};
  error.clear();
  uint32_t lineNo = 0;
  for (const auto& l : lines) {
    std::string_view line = l;
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (int r = parseLine(line, ++lineNo, out, error, magicRegion)) return r;
  }
  return rc::Ok;
}

std::array<uint8_t, 8192> s37Image(const S37File& file) {
  std::array<uint8_t, 8192> image{};
  for (const auto& r : file.records)
    for (size_t i = 0; i < r.data.size(); ++i) {
      // The 64-bit sum keeps an address near the top of the 32-bit range from wrapping into the
      // image.
      const uint64_t a = uint64_t{r.address} + i;
      if (a <= 0x1FFF) image[a] = r.data[i];
    }
  return image;
}

PatchFileInfo analyseS37(const S37File& file) {
  PatchFileInfo info{};
  info.size = sizeof info;
  info.s3Records = static_cast<uint32_t>(file.records.size());
  info.s7Records = file.s7Records;
  info.dataBytes = file.dataBytes;
  info.highestAddress = file.highestAddress;
  info.magicBytes = file.magicBytes;
  const auto image = s37Image(file);
  uint8_t layoutVersion = 0;
  // Length 13 takes in the terminating zero, so address 14 must be 0, which it also is when the
  // file leaves it unset.
  if (std::memcmp(&image[2], "(C) CONEXANT", 13) == 0) {
    info.fileType = 1;
    info.chipType = 1;
    layoutVersion = image[0x2A];
  } else if (image[0x14] == 'P') {
    info.fileType = 2;
    info.chipType = 1;
  } else if (image[0x29] == 's' && image[0x2A] != 0) {
    layoutVersion = image[0x2A];
  }
  // A family signature "CX<digit>" at the start of the last or next-to-last record.
  int digit = -1;
  // The last record is tried first and a hit ends the search. The bound on the record count covers
  // files with no or one record.
  for (size_t back = 1; back <= 2 && back <= file.records.size() && digit < 0; ++back) {
    const auto& d = file.records[file.records.size() - back].data;
    if (d.size() >= 3 && d[0] == 'C' && d[1] == 'X') digit = d[2];
  }
  // A match in the table overrides the guess made from the image bytes: 'C','X','3' gives chip 2
  // and type 3. A digit that is not listed leaves that guess in place.
  if (digit >= 0 && digit != 0xFF) {
    struct Map {
      char digit;
      uint32_t chip, type;
    };
    static constexpr Map kMap[] = {{'1', 0, 0}, {'2', 1, 2}, {'4', 1, 2}, {'6', 1, 2}, {'3', 2, 3},
                                   {'5', 3, 4}, {'7', 4, 5}, {'8', 5, 6}, {'9', 7, 7}, {'A', 6, 8}};
    for (const auto& m : kMap)
      if (m.digit == digit) {
        info.chipType = m.chip;
        info.fileType = m.type;
        layoutVersion = image[0x2A];
      }
  }
  info.layoutVersion = layoutVersion;
  if (layoutVersion != 0) {
    auto word = [&](size_t a) { return static_cast<uint16_t>(image[a] | image[a + 1] << 8); };
    info.layoutSignature = image[0x29];
    info.vendorId = word(0x2C);
    info.productId = word(0x2E);
    info.revision = word(0x30);
    info.serialAddress = word(0x38);
    // An address of 0 or past the image leaves the length as it is, which keeps the index inside
    // the 8192 bytes.
    if (info.serialAddress >= 1 && info.serialAddress <= 0x1FFF) info.serialLength = image[info.serialAddress];
  }
  return info;
}

int s37Chunks(const S37File& file, std::vector<S37Chunk>& out, std::string& error) {
  out.clear();
  error.clear();
  std::vector<uint32_t> firstLine;
  size_t total = 0;
  for (const auto& r : file.records) {
    if (r.data.empty()) continue;
    // Only the latest chunk can grow, so file order matters: 16 bytes at 0x100 followed by a
    // record at 0x110 join, while the reverse order gives two chunks.
    if (!out.empty() && out.back().start + out.back().data.size() == r.address) {
      out.back().data.insert(out.back().data.end(), r.data.begin(), r.data.end());
    } else {
      out.push_back({r.address, r.data});
      firstLine.push_back(r.line);
    }
    // This counts a header and trailer per record although joined records share one, so the total
    // is never below the encoded size. A 16-byte record adds 12 + 16 + 4 = 32.
    total += 12 + ((r.data.size() + 3) & ~size_t{3}) + 4;
    if (total > kS37ChunkLimit) {
      error = "line " + std::to_string(r.line) + ": the chunks exceed 256 KiB";
      out.clear();
      return rc::DoesNotFit;
    }
  }
  // Sorted by start, neighbours must not overlap.
  std::vector<size_t> order(out.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Indices are sorted instead of the chunks, so `out` keeps file order and firstLine still
  // matches it.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return out[a].start < out[b].start; });
  for (size_t k = 1; k < order.size(); ++k) {
    const auto& prev = out[order[k - 1]];
    const auto& cur = out[order[k]];
    // A chunk of 16 bytes at 0x100 ends at 0x110: a neighbour at 0x10F is refused, one at 0x110 is
    // not.
    if (uint64_t{prev.start} + prev.data.size() > cur.start) {
      error = "records at lines " + std::to_string(firstLine[order[k - 1]]) + " and " +
              std::to_string(firstLine[order[k]]) + " overlap";
      out.clear();
      return rc::BadRecord;
    }
  }
  return rc::Ok;
}

// Positions are kept as offsets because growing the buffer may move it. With 5 data bytes the
// first chunk takes 12 + 8 + 4 = 24 bytes, so its first word becomes 24. The last chunk keeps the
// 0 that resize put there.
std::vector<uint8_t> encodeChunkList(const std::vector<S37Chunk>& chunks) {
  std::vector<uint8_t> buf;
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) buf[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  for (size_t c = 0; c < chunks.size(); ++c) {
    const size_t header = buf.size();
    const size_t padded = (chunks[c].data.size() + 3) & ~size_t{3};
    buf.resize(header + 12 + padded + 4, 0);
    put32(header + 4, chunks[c].start);
    put32(header + 8, static_cast<uint32_t>(chunks[c].data.size()));
    std::copy(chunks[c].data.begin(), chunks[c].data.end(), buf.begin() + static_cast<long>(header + 12));
    put32(header + 12 + padded, 0xEFBEADDE);
    if (c + 1 < chunks.size()) put32(header, static_cast<uint32_t>(buf.size()));
  }
  return buf;
}

}  // namespace cxhid
