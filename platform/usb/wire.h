// Little-endian encoding of the values the device simulator and its clients
// exchange. A reader that runs past its data stays failed; callers check ok().
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kwplat::wire {

// Appends values to one growing buffer, low byte first: u32(0x0ecb) adds CB 0E 00 00. Strings and
// byte blocks share one layout, a u32 length and then the raw bytes, so a string may contain zero
// bytes.
class Writer {
 public:
  void u8(uint8_t v) { buf_.push_back(v); }
  void u16(uint16_t v) { for (int i = 0; i < 2; ++i) buf_.push_back(static_cast<uint8_t>(v >> (8 * i))); }
  void u32(uint32_t v) { for (int i = 0; i < 4; ++i) buf_.push_back(static_cast<uint8_t>(v >> (8 * i))); }
  void u64(uint64_t v) { for (int i = 0; i < 8; ++i) buf_.push_back(static_cast<uint8_t>(v >> (8 * i))); }
  void bytes(const uint8_t* p, size_t n) {
    u32(static_cast<uint32_t>(n));
    buf_.insert(buf_.end(), p, p + n);
  }
  void bytes(const std::vector<uint8_t>& v) { bytes(v.data(), v.size()); }
  void str(std::string_view s) { bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }
  const std::vector<uint8_t>& data() const { return buf_; }
  std::vector<uint8_t>& data() { return buf_; }

 private:
  std::vector<uint8_t> buf_;
};

// Reads the Writer's layout from memory it does not own, which must outlive the reader. After a
// failure each read returns zero or empty, so a caller can read a whole record and check ok()
// once.
class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  explicit Reader(const std::vector<uint8_t>& v) : Reader(v.data(), v.size()) {}
  bool ok() const { return ok_; }
  bool atEnd() const { return pos_ == n_; }
  uint8_t u8() { return static_cast<uint8_t>(take(1)); }
  uint16_t u16() { return static_cast<uint16_t>(take(2)); }
  uint32_t u32() { return static_cast<uint32_t>(take(4)); }
  uint64_t u64() { return take(8); }
  std::vector<uint8_t> bytes() {
    uint32_t len = u32();
    // pos_ never passes n_, so the subtraction cannot wrap, whereas pos_ + len might. Checking
    // first also keeps a false length from causing a huge allocation.
    if (!ok_ || len > n_ - pos_) {
      ok_ = false;
      return {};
    }
    std::vector<uint8_t> v(p_ + pos_, p_ + pos_ + len);
    pos_ += len;
    return v;
  }
  std::string str() {
    auto v = bytes();
    return std::string(v.begin(), v.end());
  }

 private:
  uint64_t take(size_t k) {
    // A failing read consumes nothing: u32 with 3 bytes left returns 0 and pos_ stays.
    if (!ok_ || n_ - pos_ < k) {
      ok_ = false;
      return 0;
    }
    uint64_t v = 0;
    // Widened before the shift, which reaches 56 bits for u64.
    for (size_t i = 0; i < k; ++i) v |= uint64_t(p_[pos_ + i]) << (8 * i);
    pos_ += k;
    return v;
  }
  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace kwplat::wire
