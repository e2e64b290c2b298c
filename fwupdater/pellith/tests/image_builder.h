// Builds firmware upgrade images for tests: a header, descriptors and their
// regions back to back behind the table, with correct CRCs unless told
// otherwise.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fwupdater/pellith/crc.h"
#include "fwupdater/pellith/image.h"

namespace imgtest {

struct Part {
  uint32_t type = 0;
  std::vector<uint8_t> bytes;
  bool badCrc = false;
};

inline std::vector<uint8_t> partBytes(uint32_t seed, size_t n) {
  std::vector<uint8_t> v(n);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : v) {
    x = x * 1103515245u + 12345u;
    b = uint8_t(x >> 16);
  }
  return v;
}

inline void setCrc(KW::FirmwareUpgradeImageDescriptor& d, const std::vector<uint8_t>& bytes, bool bad) {
  if (d.type == 2) {
    Crc16x c;
    c.update(bytes.data(), uint32_t(bytes.size()));
    (void)c.digest(d.checksum, 4);
    d.checksum[2] = 0xA5;  // the high half is not compared
    d.checksum[3] = 0x5A;
  } else {
    Crc32x c;
    c.update(bytes.data(), uint32_t(bytes.size()));
    (void)c.digest(d.checksum, 4);
  }
  if (bad) d.checksum[0] ^= 0xFF;
}

inline std::vector<uint8_t> buildImage(const std::string& productName, const std::vector<Part>& parts) {
  KW::FirmwareUpgradeImageHeader h;
  std::memcpy(h.name, "KWFW", 4);
  h.version = 7;
  h.firmwareCount = uint32_t(parts.size());
  h.tableOffset = KW::kImageHeaderSize;
  std::memcpy(h.productName, productName.data(), std::min<size_t>(16, productName.size()));
  std::vector<uint8_t> out(KW::kImageHeaderSize + KW::kImageDescriptorSize * parts.size());
  uint32_t at = uint32_t(out.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    KW::FirmwareUpgradeImageDescriptor d;
    d.type = parts[i].type;
    d.location = at;
    d.size = uint32_t(parts[i].bytes.size());
    d.version[0] = 1;
    d.version[1] = 2;
    d.version[2] = 3;
    setCrc(d, parts[i].bytes, parts[i].badCrc);
    KW::encodeImageDescriptor(d, out.data() + KW::kImageHeaderSize + KW::kImageDescriptorSize * i);
    at += d.size;
  }
  for (const auto& p : parts) out.insert(out.end(), p.bytes.begin(), p.bytes.end());
  h.size = uint32_t(out.size());
  KW::encodeImageHeader(h, out.data());
  return out;
}

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Bytes as lower-case hex, as devsim's dumps print them.
inline std::string hexOf(const std::vector<uint8_t>& bytes) {
  std::string s;
  char t[4];
  for (uint8_t b : bytes) {
    std::snprintf(t, sizeof t, "%02x", b);
    s += t;
  }
  return s;
}

// A wireless chip's image: one "hex word" line per byte (a number above 0xFF
// on every third line: only its low byte counts).
inline std::vector<uint8_t> avneraText(const std::vector<uint8_t>& bytes) {
  std::string text;
  char line[16];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(line, sizeof line, "%X b%zu\n", unsigned(bytes[i]) | (i % 3 == 0 ? 0x100u : 0u), i % 10);
    text += line;
  }
  return {text.begin(), text.end()};
}

}  // namespace imgtest
