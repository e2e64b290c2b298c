/*
 * Holds the constant data that describes the codec chip families, lays out memory accesses as
 * output reports, and reads files into memory under a size limit. A chip row points to its region
 * table and carries the command bits of its family; a MemoryReportRequest brings the protocol, one
 * region and those bits together, and buildMemoryReport turns them into bytes. The tables are
 * constant and the functions keep no state between calls, so they can be used in any order.
 */
#include "fwupdater/codecchip/cx_formats.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace cxhid {

using namespace std::string_view_literals;

// region, access, lowest, highest, size, end limit, out id, in id, unused, payload, out offset, in offset, pauses
const RegionTable kRegionsA = {{
    {0, 1, 0x0, 0x1FFF, 0x2000, 0x1FFF, 8, 9, 0, 1, 4, 2, 0, 0},
    {1, 3, 0x0, 0x1BFF, 0x1C00, 0x1FFF, 8, 9, 0, 1, 4, 2, 0, 0},
    {2, 1, 0x1C00, 0x7BFF, 0x6000, 0x1FFF, 8, 9, 0, 1, 4, 2, 0, 0},
    {3, 7, 0x0, 0x27FF, 0x2800, 0x1FFF, 8, 9, 0, 2, 3, 1, 0, 0},
    {4, 5, 0x0, 0x27FF, 0x2800, 0x1FFF, 8, 9, 0, 2, 3, 1, 0, 0},
    {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
}};
// A payload of 32 at output offset 5 ends at byte 37, and at input offset 1 it ends at byte 33:
// exactly the output and input lengths of the CX2070x row. A larger payload would not fit those
// reports.
const RegionTable kRegionsB = {{
    {0, 3, 0x0, 0x1FFFF, 0x20000, 0x1FFFF, 4, 5, 0, 32, 5, 1, 0, 0},
    {1, 3, 0x0, 0x27FF, 0x2800, 0xFFFF, 4, 5, 0, 32, 5, 1, 0, 0},
    {2, 1, 0x0, 0x27FF, 0x2800, 0xFFFF, 4, 5, 0, 32, 5, 1, 0, 0},
    {3, 7, 0x0, 0x27FF, 0x2800, 0xFFF, 4, 5, 0, 2, 4, 1, 0, 0},
    {4, 5, 0x0, 0x27FF, 0x2800, 0xFFF, 4, 5, 0, 2, 4, 1, 0, 0},
    {5, 3, 0x0, 0x1FFF, 0x2000, 0x1FFFF, 4, 5, 0, 32, 5, 1, 0, 0},
}};
// Differs from kRegionsB only in regions 0 and 5, which move 1 byte per report instead of 32.
const RegionTable kRegionsC = {{
    {0, 3, 0x0, 0x1FFFF, 0x20000, 0x1FFFF, 4, 5, 0, 1, 5, 1, 0, 0},
    {1, 3, 0x0, 0x27FF, 0x2800, 0xFFFF, 4, 5, 0, 32, 5, 1, 0, 0},
    {2, 1, 0x0, 0x27FF, 0x2800, 0xFFFF, 4, 5, 0, 32, 5, 1, 0, 0},
    {3, 7, 0x0, 0x27FF, 0x2800, 0xFFF, 4, 5, 0, 2, 4, 1, 0, 0},
    {4, 5, 0x0, 0x27FF, 0x2800, 0xFFF, 4, 5, 0, 2, 4, 1, 0, 0},
    {5, 3, 0x0, 0x1FFF, 0x2000, 0x1FFFF, 4, 5, 0, 1, 5, 1, 0, 0},
}};

// A row's position equals its index and its column in kParameters, so the two tables must change
// together. Report lengths alone do not single out a family: rows 0 and 3 share 3/6, rows 1, 2 and
// 4 share 33/37, and rows 5 to 7 share 35/39. Row 6's signature begins with row 7's, so a text
// starting with the longer one fits both.
const std::array<ChipRow, kChipTypeCount> kChipTypes = {{
    {0, "CX20562", 0x30, &kRegionsA, 0x80, 0x40, 0x20, 0x00, 0xFF53, 1, 0, 3, 6, u"CAT_V033"sv, false},
    {1, "CX2070x", 0x01, &kRegionsB, 0x40, 0x80, 0x20, 0x00, 0xFF53, 1, 0, 33, 37, u"CHAN_"sv, false},
    {2, "CX2077x", 0x01, &kRegionsC, 0x40, 0x80, 0x20, 0x00, 0xFF53, 1, 0, 33, 37, u"CATP_"sv, true},
    {3, "CX2076x", 0x30, &kRegionsA, 0x80, 0x40, 0x20, 0x00, 0xFF53, 1, 0, 3, 6, u"TIKI_"sv, true},
    {4, "CX2085x", 0x01, &kRegionsC, 0x40, 0x80, 0x20, 0x00, 0xFF53, 1, 0, 33, 37, u"SHERMAN_"sv, true},
    {5, "CX2089x", 0x01, &kRegionsC, 0x40, 0x80, 0x20, 0x00, 0xFF53, 1, 0, 35, 39, u"ANDRUS_"sv, true},
    {6, "CX2198x", 0x01, &kRegionsC, 0x40, 0x80, 0x20, 0x08, 0xFF53, 1, 0, 35, 39, u"FREEMAN_V03"sv, false},
    {7, "CX2098x", 0x01, &kRegionsC, 0x40, 0x80, 0x20, 0x08, 0xFF53, 1, 0, 35, 39, u"FREEMAN_"sv, true},
    {8, "CX20805", 0x00, nullptr, 0, 0, 0, 0, 0xFF53, 1, 0, 62, 62, u"CAPE"sv, false},
}};

namespace {
// Columns: 20562, 2070x, 2077x, 2076x, 2085x, 2089x, 2198x, 2098x, 20805 (the
// chip-type order). The source table is hexadecimal.
constexpr int32_t N = -1;
// N marks an entry without a value, while 0 is an ordinary value. The last column is 0 throughout,
// so chip 8 gives 0 for every valid index.
constexpr int32_t kParameters[kParameterCount][kChipTypeCount] = {
    {N, N, N, N, N, N, 0x14, N, 0},
    {0x4, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0},
    {0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0},
    {0x3, 0x3, 0x3, 0x3, 0x3, 0x3, 0x3, 0x3, 0},
    {0x25, 0x25, 0x25, 0x25, 0x25, 0x25, 0x25, 0x25, 0},
    {0x4, 0x4, 0x4, 0x4, 0x4, 0x4, 0x4, 0x4, 0},
    {0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0},
    {0x34, 0x34, 0x34, 0x34, 0x34, 0x34, 0x34, 0x34, 0},
    {0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0},
    {0x38, 0x38, 0x38, 0x38, 0x38, 0x38, 0x38, 0x38, 0},
    {N, 0x3A, 0x3A, 0x3A, 0x3A, 0x3A, 0x3A, 0x3A, 0},
    {N, N, 0x3C, N, 0x3C, 0x3C, 0x3C, 0x3C, 0},
    {N, N, 0x3E, N, 0x3E, 0x3E, 0x3E, 0x3E, 0},
    {N, 0x3E, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0},
    {N, 0x40, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0},
    {N, 0xCC, 0x12C, 0x12C, 0x12C, 0x12C, 0x12C, 0x12C, 0},
    {N, 0x10C, 0x16E, 0x16E, 0x16E, 0x18C, 0x18C, 0x18C, 0},
    {N, 0x298, 0x252, 0x96, 0x252, 0x2A9, 0x2A9, 0x2A9, 0},
    {0x3E, 0x3A4, 0x3C0, 0x204, 0x40E, 0x435, 0x435, 0x435, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {N, N, N, N, N, N, 0x171, N, 0},
    {N, N, N, N, N, N, 0x174, N, 0},
    {N, N, N, N, N, N, 0x176, N, 0},
    {N, N, N, N, N, N, 0x180, N, 0},
    {N, N, N, N, N, N, 0x183, N, 0},
    {N, N, N, N, N, N, 0x188, N, 0},
    {N, 0x1293, 0x123B, 0x149B, 0x1283, 0x128B, 0x128B, 0x128B, 0},
    {0x166E, 0x1584, 0x155F, 0x1699, 0x1613, 0x1628, 0x148F, 0x14BD, 0},
    {N, 0x1001, 0x1001, 0x1001, 0x1001, 0x1001, 0x1001, 0x1001, 0},
    {0x4C, 0x4C, 0x4C, 0x4C, 0x4C, 0x4C, 0x4C, 0x4C, 0},
    {N, 0, 0, 0, 0, 0, 0, 0, 0},
    {N, 1, 1, 1, 1, 1, 1, 1, 0},
    {N, 2, 2, 2, 2, 2, 2, 2, 0},
    {N, 3, 3, 3, 3, 3, 3, 3, 0},
    {N, 4, 4, 4, 4, 4, 4, 4, 0},
    {N, N, 5, N, 5, 5, 5, 5, 0},
    {N, N, 6, N, 6, 6, 6, 6, 0},
    {N, 0x21, 0x21, 0x21, 0x21, 0x21, 0x21, 0x21, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 1, 1, 1, 1, 1, 1, 1, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
};
}  // namespace

// A result of -1 means either an argument outside the table or an N entry, and the caller cannot
// tell which. Index 10, for example, gives 0x3A for chip 1 but -1 for chip 0.
int32_t layoutParameter(int chip, int index) {
  if (chip < 0 || chip >= kChipTypeCount || index < 0 || index >= kParameterCount) return -1;
  return kParameters[index][chip];
}

// The bytes 0x01 and 0x02 add 0xFE and 0xFD, giving 0x1FB, of which 0xFB is returned. An empty
// span gives 0.
uint8_t reportChecksum(std::span<const uint8_t> bytes) {
  unsigned sum = 0;
  for (uint8_t b : bytes) sum += 0xFFu - b;
  return static_cast<uint8_t>(sum);
}

// The region pointer is dereferenced unchecked, so it must not be null; the command chip, whose
// row has no region table, cannot use this. Bytes that are not set stay zero.
std::array<uint8_t, kReportBuffer> buildMemoryReport(const MemoryReportRequest& r) {
  std::array<uint8_t, kReportBuffer> out{};
  const RegionDesc& reg = *r.region;
  out[0] = reg.outId;
  uint8_t cmd = 0;
  switch (r.protocol & kProtoModeMask) {
    case 0:
      // Mode 0 carries 13 address bits, the upper five in the command byte: 0x1C05 becomes 0x05
      // here and 0x1C in the command. That leaves the top three bits for the flags added below.
      out[2] = static_cast<uint8_t>(r.address);
      cmd = static_cast<uint8_t>((r.address >> 8) & 0x1F);
      break;
    case 1:
      if (reg.access & 4) {
        // Regions with access bit 2 send no address; bits 1 to 3 of the options move to bits 3 to
        // 5 of the command, so options 6 gives 0x18.
        cmd = static_cast<uint8_t>((r.options & 0x0E) << 2);
      } else {
        // Mode 1 sends the payload count and a 17-bit address, high byte first, with bit 16 in the
        // command: 0x12345 gives 0x23, 0x45 and command bit 0x10.
        out[2] = r.payload;
        out[3] = static_cast<uint8_t>(r.address >> 8);
        out[4] = static_cast<uint8_t>(r.address);
        cmd = r.address >= 0x10000 ? 0x10 : 0;
      }
      break;
    default:
      break;
  }
  if (r.write) cmd |= r.writeBit;
  if (reg.region == 0) cmd |= r.region0Bit;
  if (reg.region == 5) cmd |= r.region5Bit;
  if (reg.region == 3) cmd |= r.region3Bit;
  out[1] = cmd;
  if (r.write)
    for (size_t i = 0; i < r.payload && i < r.data.size() && reg.outOffset + i < kReportBuffer; ++i)
      out[reg.outOffset + i] = r.data[i];
  if (r.protocol & kProtoChecksum) {
    // The checksum follows the payload and covers everything after the report id, so it has to be
    // computed last. With offset 4 and payload 1 it lands in byte 5 and sums bytes 1 to 4.
    const size_t at = static_cast<size_t>(reg.outOffset) + r.payload;
    if (at < kReportBuffer) out[at] = reportChecksum(std::span<const uint8_t>(out).subspan(1, at - 1));
  }
  return out;
}

std::u16string toU16(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

namespace {
// Clearing `out` first means that every failure leaves it empty, never holding old or partial
// data.
template <typename Bytes>
int readWithin(const std::string& path, uint64_t limit, int tooLarge, Bytes& out, uint64_t* size) {
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return rc::FileOpen;
  struct stat st {};
  // Measuring the open descriptor rather than the path ensures that the size belongs to the file
  // being read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return rc::FileOpen;
  }
  const auto bytes = static_cast<uint64_t>(st.st_size);
  // Stored before the limit check, so the caller can report the size of a refused file.
  if (size) *size = bytes;
  if (bytes > limit) {
    ::close(fd);
    return tooLarge;
  }
  out.resize(static_cast<size_t>(bytes));
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::read(fd, reinterpret_cast<char*>(out.data()) + done, out.size() - done);
    // An interrupted read is retried; end of file or another error leaves `done` short and is
    // caught after the loop.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  // A file that shrank while it was read is not the file that was measured.
  if (done != out.size()) {
    out.clear();
    return rc::FileRead;
  }
  return rc::Ok;
}
}  // namespace

int readFileWithin(const std::string& path, uint64_t limit, int tooLarge, std::string& out, uint64_t* size) {
  return readWithin(path, limit, tooLarge, out, size);
}

int readFileWithin(const std::string& path, uint64_t limit, int tooLarge, std::vector<uint8_t>& out,
                   uint64_t* size) {
  return readWithin(path, limit, tooLarge, out, size);
}

}  // namespace cxhid
