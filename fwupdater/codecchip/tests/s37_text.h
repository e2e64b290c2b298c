// Writes S3 records the way a patch tool does: count, 32-bit address, data,
// and the one's complement of the sum.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace cxtest {

inline std::string s3(uint32_t address, const std::vector<uint8_t>& data) {
  const unsigned count = static_cast<unsigned>(data.size() + 5);
  unsigned sum = count + (address >> 24) + ((address >> 16) & 0xFF) + ((address >> 8) & 0xFF) + (address & 0xFF);
  char t[16];
  std::snprintf(t, sizeof t, "S3%02X%08X", count, address);
  std::string line = t;
  for (uint8_t b : data) {
    std::snprintf(t, sizeof t, "%02X", b);
    line += t;
    sum += b;
  }
  std::snprintf(t, sizeof t, "%02X", static_cast<unsigned>(~sum & 0xFF));
  return line + t;
}

inline std::string s7() { return "S70500000000FA"; }

// Records of at most `per` bytes covering `bytes` from `address`.
inline std::string s3Block(uint32_t address, const std::vector<uint8_t>& bytes, size_t per = 32) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += per) {
    std::vector<uint8_t> part(bytes.begin() + static_cast<long>(i),
                              bytes.begin() + static_cast<long>(std::min(bytes.size(), i + per)));
    out += s3(address + static_cast<uint32_t>(i), part) + "\n";
  }
  return out;
}

}  // namespace cxtest
