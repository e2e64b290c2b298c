// Runs one codec reader over arbitrary bytes and checks what must hold whatever
// the input: a known result code, no more bytes used than given, bounded texts,
// and for every successful read a re-encoding that reads back the same. Shared by
// the libFuzzer targets and the bounded robustness test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kwfuzz {

// The readers by name (also the names of the fuzz targets and corpus folders).
const std::vector<std::string_view>& codecReaderNames();

// Empty when everything held, else what did not; an unknown name says so.
std::string runCodecReader(std::string_view reader, const uint8_t* data, size_t size);

}  // namespace kwfuzz
