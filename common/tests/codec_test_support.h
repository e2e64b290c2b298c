// Byte helpers for the codec and record tests.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kwtest {

using Bytes = std::vector<char>;

// "04 00 00 00 41 00" -> bytes; blanks are ignored.
inline Bytes hex(std::string_view text) {
  Bytes out;
  int high = -1;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<char>(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Writes `bytes` into `out` at `offset`.
inline void place(Bytes& out, size_t offset, const Bytes& bytes) {
  std::memcpy(out.data() + offset, bytes.data(), bytes.size());
}

inline Bytes utf16le(std::u16string_view text) {
  Bytes out;
  for (char16_t u : text) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  }
  return out;
}

// An exact-size heap copy of the first `length` bytes, so that AddressSanitizer
// sees any read past the end; never null, even for length 0.
class Exact {
 public:
  Exact(const Bytes& bytes, size_t length) : data_(new char[length]), size_(length) {
    if (length) std::memcpy(data_.get(), bytes.data(), length);
  }
  const char* data() const { return data_.get(); }
  size_t size() const { return size_; }

 private:
  std::unique_ptr<char[]> data_;
  size_t size_;
};

inline std::string show(const Bytes& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    out += digits[u >> 4];
    out += digits[u & 15];
    out += ' ';
  }
  return out;
}

}  // namespace kwtest
