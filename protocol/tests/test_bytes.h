// Byte helpers for the protocol tests: golden bytes written as hex text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace KW::test {

// "4C 02 32 04" -> bytes; padded with zeros up to padTo.
inline std::vector<uint8_t> hex(const std::string& text, size_t padTo = 0) {
  std::vector<uint8_t> out;
  std::istringstream in(text);
  std::string token;
  while (in >> token) out.push_back(static_cast<uint8_t>(std::stoul(token, nullptr, 16)));
  if (out.size() < padTo) out.resize(padTo, 0);
  return out;
}

inline std::string toHex(const uint8_t* data, size_t size) {
  std::string s;
  char buf[4];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(buf, sizeof buf, i == 0 ? "%02X" : " %02X", data[i]);
    s += buf;
  }
  return s;
}

inline std::string toHex(const std::vector<uint8_t>& v) { return toHex(v.data(), v.size()); }

inline const char* chars(const std::vector<uint8_t>& v) { return reinterpret_cast<const char*>(v.data()); }

}  // namespace KW::test
