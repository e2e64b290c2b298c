/*
 * Decodes, encodes and validates firmware upgrade images, reading either from a file or from
 * memory through one small source interface. Both public parse functions check the minimum size
 * and hand over to parse, which reports to the callback in a fixed order: the header, then the
 * descriptors, then the regions. The table is walked twice, so regions are reported only after the
 * whole table has been read. Callbacks run while checking is still going on, so what they
 * collected counts only once the result is success.
 */
#include "fwupdater/pellith/image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/text.h"
#include "platform/win32_error.h"

namespace KW {

namespace err = kwplat::err;

namespace {

// Bytes 78 56 34 12 (hex) give 0x12345678 whatever the host's byte order. Each byte is widened
// first so that the shift by 24 stays unsigned.
uint32_t u32At(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void putU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Where the parser reads from: a file, or bytes in memory.
class ImageSource {
 public:
  virtual ~ImageSource() = default;
  virtual bool read(uint64_t offset, uint8_t* out, size_t n) = 0;
};

// Takes ownership of the descriptor and closes it. Reads carry their own offset through pread, so
// the two table passes share no file position.
class FileSource final : public ImageSource {
 public:
  explicit FileSource(int fd) : fd_(fd) {}
  ~FileSource() override { ::close(fd_); }
  bool read(uint64_t offset, uint8_t* out, size_t n) override {
    size_t done = 0;
    while (done < n) {
      const ssize_t r = ::pread(fd_, out + done, n - done, off_t(offset + done));
      // Reaching the end before n bytes is a failure here: a read delivers everything asked for or
      // returns false.
      if (r <= 0) return false;
      done += size_t(r);
    }
    return true;
  }

 private:
  int fd_;
};

class MemorySource final : public ImageSource {
 public:
  MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool read(uint64_t offset, uint8_t* out, size_t n) override {
    // The offset is tested first so that the subtraction cannot wrap. With 100 bytes, a read of 20
    // at offset 90 fails because only 10 remain.
    if (offset > size_ || n > size_ - offset) return false;
    std::memcpy(out, data_ + offset, n);
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

// Calls `each` for descriptors [0, count) read in blocks; false when one
// could not be read.
template <typename Each>
bool readDescriptors(ImageSource& src, uint64_t tableOffset, uint32_t count, Each&& each) {
  constexpr uint32_t kBlock = 4096;
  std::vector<uint8_t> raw;
  for (uint32_t first = 0; first < count;) {
    const uint32_t n = std::min(kBlock, count - first);
    // One block needs at most 4096 * 20 = 81920 bytes, however large the header's count is.
    raw.resize(size_t(n) * kImageDescriptorSize);
    if (!src.read(tableOffset + uint64_t(kImageDescriptorSize) * first, raw.data(), raw.size())) return false;
    for (uint32_t k = 0; k < n; ++k)
      if (!each(first + k, decodeImageDescriptor(raw.data() + size_t(k) * kImageDescriptorSize))) return true;
    first += n;
  }
  return true;
}

uint32_t parse(ImageSource& src, uint64_t fileSize, IFirmwareUpgradeImageParserCallback* callback) {
  uint8_t raw[kImageHeaderSize];
  if (!src.read(0, raw, sizeof raw)) return err::ReadFault;
  const FirmwareUpgradeImageHeader header = decodeImageHeader(raw);
  if (callback) callback->onHeader(header);

  // Only the descriptors the file holds are read (a count from the header
  // allocates nothing); the table is read in blocks and read again for the
  // regions, so a huge table costs no copy of its own.
  const uint64_t tableOffset = header.tableOffset;
  // With a 100-byte file and the table at 40, 60 / 20 leaves room for 3 descriptors. If the header
  // claims 5, those 3 are still reported before BadFormat is returned. A table offset past the end
  // gives room 0 instead of wrapping.
  const uint64_t room = fileSize > tableOffset ? (fileSize - tableOffset) / kImageDescriptorSize : 0;
  const uint32_t present = uint32_t(std::min<uint64_t>(header.firmwareCount, room));
  if (!readDescriptors(src, tableOffset, present, [&](uint32_t i, const FirmwareUpgradeImageDescriptor& d) {
        if (callback) callback->onDescriptor(i, d);
        return true;
      }))
    return err::BadFormat;
  if (present < header.firmwareCount) return err::BadFormat;

  // Sums are kept in 64 bits, so large 32-bit locations and sizes cannot wrap past the checks. For
  // two descriptors at offset 40 the table ends at 80; a first region at 80 of size 100 moves
  // running to 180, and a second of size 50 then needs a file of at least 230 bytes.
  uint64_t running = tableOffset + uint64_t(kImageDescriptorSize) * header.firmwareCount;
  bool fits = true;
  if (!readDescriptors(src, tableOffset, present, [&](uint32_t i, const FirmwareUpgradeImageDescriptor& d) {
        // Each region is measured against the end of the one before it and, so
        // that a region placed anywhere cannot point past the data, against the
        // end of the file itself.
        if (running + d.size > fileSize || uint64_t(d.location) + d.size > fileSize) return fits = false;
        // Regions ahead of a bad one have already been reported when the parse fails.
        if (callback) callback->onRegion(i, d, d.location, d.size);
        running = uint64_t(d.location) + d.size;
        return true;
      }))
    return err::BadFormat;
  // readDescriptors also returns true when the visitor stops it early, so a region that does not
  // fit is known only from this flag.
  return fits ? err::Success : err::BadFormat;
}

}  // namespace

// The caller must supply 40 readable bytes; the last field covers bytes 24 to 39. Values are
// copied without being checked, which is left to parse.
FirmwareUpgradeImageHeader decodeImageHeader(const uint8_t* b) {
  FirmwareUpgradeImageHeader h;
  std::memcpy(h.name, b, 4);
  h.version = u32At(b + 4);
  h.firmwareCount = u32At(b + 8);
  h.tableOffset = u32At(b + 12);
  h.size = u32At(b + 16);
  h.checksum = u32At(b + 20);
  std::memcpy(h.productName, b + 24, 16);
  return h;
}

FirmwareUpgradeImageDescriptor decodeImageDescriptor(const uint8_t* b) {
  FirmwareUpgradeImageDescriptor d;
  d.type = u32At(b);
  d.location = u32At(b + 4);
  d.size = u32At(b + 8);
  std::memcpy(d.version, b + 12, 4);
  std::memcpy(d.checksum, b + 16, 4);
  return d;
}

void encodeImageHeader(const FirmwareUpgradeImageHeader& h, uint8_t* out) {
  std::memcpy(out, h.name, 4);
  putU32(out + 4, h.version);
  putU32(out + 8, h.firmwareCount);
  putU32(out + 12, h.tableOffset);
  putU32(out + 16, h.size);
  putU32(out + 20, h.checksum);
  std::memcpy(out + 24, h.productName, 16);
}

void encodeImageDescriptor(const FirmwareUpgradeImageDescriptor& d, uint8_t* out) {
  putU32(out, d.type);
  putU32(out + 4, d.location);
  putU32(out + 8, d.size);
  std::memcpy(out + 12, d.version, 4);
  std::memcpy(out + 16, d.checksum, 4);
}

std::string imageProductName(const FirmwareUpgradeImageHeader& h) {
  const auto* p = reinterpret_cast<const char*>(h.productName);
  // The length is bounded because a name that fills all 16 bytes has no NUL.
  return std::string(p, strnlen(p, sizeof h.productName));
}

std::string imageDescriptorVersion(const FirmwareUpgradeImageDescriptor& d) {
  // Byte 3 is left out of the text, so two descriptors that differ only there show the same
  // version.
  return std::to_string(d.version[2]) + "." + std::to_string(d.version[1]) + "." + std::to_string(d.version[0]);
}

uint32_t parseFirmwareUpgradeImage(const std::u16string& path, IFirmwareUpgradeImageParserCallback* callback) {
  if (path.empty()) return err::InvalidParameter;
  const std::string p = kwplat::toUtf8(path);
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return err::FileNotFound;
  // Folders, pipes and devices are turned away before the open, since the size from stat is used
  // as the bound for every region.
  if (!S_ISREG(st.st_mode)) return err::OpenFailed;
  if (uint64_t(st.st_size) < kImageHeaderSize) return err::BadFormat;
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return err::OpenFailed;
  FileSource src(fd);
  return parse(src, uint64_t(st.st_size), callback);
}

uint32_t parseFirmwareUpgradeImageBytes(const uint8_t* data, size_t size,
                                        IFirmwareUpgradeImageParserCallback* callback) {
  // Also keeps the header read within the buffer; data must stay valid until the call returns, as
  // MemorySource does not copy it.
  if (size < kImageHeaderSize) return err::BadFormat;
  MemorySource src(data, size);
  return parse(src, size, callback);
}

}  // namespace KW
