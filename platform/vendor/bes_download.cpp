/*
 * Builds and takes apart the frames of the download protocol. encode lays out a whole frame in one
 * buffer; FrameReader gathers bytes in pieces of whatever size through feed and gives out one
 * checked frame per successful next. After a bad length or CRC it discards only the start byte, so
 * a real frame that begins inside the rejected bytes is still found.
 */
#include "platform/vendor/bes_download.h"

#include <zlib.h>

namespace besdl {

uint32_t crc32Of(std::span<const uint8_t> bytes) {
  return uint32_t(::crc32(::crc32(0L, Z_NULL, 0), bytes.data(), uInt(bytes.size())));
}

void putU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Each byte is widened before its shift, so a top byte of 0x80 or more does not land in the sign
// bit of an int.
uint32_t getU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

std::vector<uint8_t> encode(uint8_t type, std::span<const uint8_t> payload) {
  std::vector<uint8_t> f;
  f.reserve(4 + payload.size() + 4);
  f.push_back(kStart);
  f.push_back(type);
  f.push_back(uint8_t(payload.size()));
  f.push_back(uint8_t(payload.size() >> 8));
  for (uint8_t b : payload) f.push_back(b);
  putU32(f, crc32Of(std::span<const uint8_t>(f).subspan(1)));
  return f;
}

void FrameReader::feed(const uint8_t* data, size_t n) { buffer_.insert(buffer_.end(), data, data + n); }

// False means that more bytes are needed; what has arrived stays buffered. One feed can complete
// several frames, so call again until it returns false.
bool FrameReader::next(Frame& out) {
  for (;;) {
    size_t start = 0;
    while (start < buffer_.size() && buffer_[start] != kStart) ++start;
    if (start) {
      dropped_ += 1;
      buffer_.erase(buffer_.begin(), buffer_.begin() + long(start));
    }
    if (buffer_.size() < 4) return false;
    const size_t length = size_t(buffer_[2]) | size_t(buffer_[3]) << 8;
    if (length > kMaxPayload) {
      // No frame is that long: this start byte was noise.
      ++dropped_;
      buffer_.erase(buffer_.begin());
      continue;
    }
    // A payload of 6 bytes needs 4 + 6 + 4 = 14 bytes in the buffer.
    if (buffer_.size() < 4 + length + 4) return false;
    const uint32_t want = getU32(buffer_.data() + 4 + length);
    if (crc32Of(std::span<const uint8_t>(buffer_.data() + 1, 3 + length)) != want) {
      ++dropped_;
      buffer_.erase(buffer_.begin());
      continue;
    }
    out.type = buffer_[1];
    out.payload.assign(buffer_.begin() + 4, buffer_.begin() + 4 + long(length));
    buffer_.erase(buffer_.begin(), buffer_.begin() + long(4 + length + 4));
    return true;
  }
}

}  // namespace besdl
