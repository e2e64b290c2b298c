// The two system services the handler binds at creation: the minidump writer
// with its API version, and the UUID source of the dump id.
//
// Tests reach the cases a machine may present through the environment:
// KW_TEST_DUMP_LIBRARY = "missing" | "version=<major>" | "fail-typed" |
// "fail-all" (comma-separated), KW_TEST_UUID_LIBRARY = "missing".
#pragma once

#include <cstdint>
#include <memory>

#include "platform/dump/minidump_writer.h"

namespace KW::crash {

class DumpLibrary {
 public:
  static std::unique_ptr<DumpLibrary> load();  // null when the library is missing

  uint16_t major() const { return major_; }
  uint16_t minor() const { return minor_; }
  uint16_t revision() const { return revision_; }

  // 0 or the Win32 error. Allocation-free.
  uint32_t miniDumpWriteDump(int fd, const kwplat::dump::DumpRequest& request);

 private:
  kwplat::dump::MinidumpWriter writer_;
  uint16_t major_ = 10, minor_ = 0, revision_ = 0;
  bool failTyped_ = false;
  bool failAll_ = false;
};

struct Uuid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
};

// A random (version 4) UUID; false when the source is missing.
bool uuidCreate(Uuid& out);

}  // namespace KW::crash
