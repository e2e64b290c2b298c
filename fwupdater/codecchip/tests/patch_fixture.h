// A patch file made from what a chip's EEPROM holds: its layout with a new
// patch version, a block of new data and a family signature; and the EEPROM
// a correct patch run leaves behind, worked out byte by byte.
#pragma once

#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "fwupdater/codecchip/tests/s37_text.h"

namespace cxtest {

struct PatchFixture {
  std::string text;
  std::vector<uint8_t> expected;  // the whole EEPROM after the patch
};

// `eeprom` is the chip's EEPROM before; `digit` the family digit of the
// signature record ('7' CX2085x, '5' CX2076x). Bytes the flows keep (the boot
// bytes, the application status, the serial pointer and string) keep their
// old values; on table-A chips the flow sets the magic itself.
inline PatchFixture makePatch(const std::vector<uint8_t>& eeprom, char digit, uint32_t dataAt = 0x400,
                              uint32_t dataLen = 1024) {
  PatchFixture f;
  std::vector<uint8_t> head(eeprom.begin(), eeprom.begin() + 0x40);
  head[0x22] = 1;
  head[0x23] = 2;
  head[0x24] = 3;
  head[0x2B] = 0;     // kept: the application status is the device's
  head[0x30] = 0x42;  // a new revision
  std::vector<uint8_t> data(dataLen);
  for (uint32_t i = 0; i < dataLen; ++i) data[i] = static_cast<uint8_t>(i * 37 + 11);
  const uint16_t serialAt = static_cast<uint16_t>(eeprom[0x38] | eeprom[0x39] << 8);
  const uint8_t serialLen = eeprom[serialAt];
  std::vector<uint8_t> serial(serialLen, 0);  // a blank serial in the file
  serial[0] = serialLen;
  serial[1] = 3;
  f.text = s3Block(0, head) + s3Block(serialAt, serial) + s3Block(dataAt, data) +
           s3(0x1F00, {'C', 'X', static_cast<uint8_t>(digit)}) + "\n" + s7() + "\n";
  f.expected = eeprom;
  std::set<uint32_t> kept = {0, 1, 2, 0x2B, 0x38, 0x39};
  for (uint32_t i = 0; i < serialLen; ++i) kept.insert(serialAt + i);
  auto put = [&](uint32_t at, const std::vector<uint8_t>& bytes) {
    for (uint32_t i = 0; i < bytes.size(); ++i)
      if (!kept.count(at + i)) f.expected[at + i] = bytes[i];
  };
  put(0, head);
  put(serialAt, serial);
  put(dataAt, data);
  put(0x1F00, {'C', 'X', static_cast<uint8_t>(digit)});
  return f;
}

inline std::string writeTemp(const std::string& dir, const std::string& name, const std::string& text) {
  const std::string path = dir + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

}  // namespace cxtest
