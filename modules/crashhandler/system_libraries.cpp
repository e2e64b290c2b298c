#include "modules/crashhandler/system_libraries.h"

#include <sys/random.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/win32_error.h"

namespace KW::crash {
namespace {

bool hasWord(const char* list, std::string_view word) {
  if (!list) return false;
  std::string_view rest(list);
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    if (rest.substr(0, comma) == word) return true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

std::unique_ptr<DumpLibrary> DumpLibrary::load() {
  const char* setting = std::getenv("KW_TEST_DUMP_LIBRARY");
  if (hasWord(setting, "missing")) return nullptr;
  auto lib = std::make_unique<DumpLibrary>();
  lib->failTyped_ = hasWord(setting, "fail-typed");
  lib->failAll_ = hasWord(setting, "fail-all");
  if (setting) {
    if (const char* v = std::strstr(setting, "version=")) {
      lib->major_ = static_cast<uint16_t>(std::strtoul(v + 8, nullptr, 10));
      lib->minor_ = 0;
    }
  }
  return lib;
}

uint32_t DumpLibrary::miniDumpWriteDump(int fd, const kwplat::dump::DumpRequest& request) {
  if (failAll_ || (failTyped_ && request.dumpType != 0)) return kwplat::err::NotSupported;
  return writer_.write(fd, request);
}

bool uuidCreate(Uuid& out) {
  if (hasWord(std::getenv("KW_TEST_UUID_LIBRARY"), "missing")) return false;
  uint8_t b[16];
  size_t got = 0;
  while (got < sizeof b) {
    const ssize_t n = ::getrandom(b + got, sizeof b - got, 0);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  std::memcpy(&out.data1, b, 4);
  std::memcpy(&out.data2, b + 4, 2);
  std::memcpy(&out.data3, b + 6, 2);
  std::memcpy(out.data4, b + 8, 8);
  out.data3 = static_cast<uint16_t>((out.data3 & 0x0FFF) | 0x4000);         // version 4
  out.data4[0] = static_cast<uint8_t>((out.data4[0] & 0x3F) | 0x80);        // RFC 4122 variant
  return true;
}

}  // namespace KW::crash
