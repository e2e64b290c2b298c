// S37 text in, records and analysis out: no input may crash the parser, and a
// file it accepts must analyse and chunk without fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fwupdater/codecchip/s37.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cxhid::S37File file;
  std::string error;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (cxhid::parseS37(text, file, error) != cxhid::rc::Ok) {
    if (error.empty()) __builtin_trap();  // every refusal says why
    return 0;
  }
  (void)cxhid::analyseS37(file);
  std::vector<cxhid::S37Chunk> chunks;
  if (cxhid::s37Chunks(file, chunks, error) == cxhid::rc::Ok) (void)cxhid::encodeChunkList(chunks);
  return 0;
}
