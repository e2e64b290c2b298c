// One libFuzzer target per codec reader; KW_FUZZ_READER names it.
#include <cstdio>
#include <cstdlib>

#include "common/tests/codec_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string problem = kwfuzz::runCodecReader(KW_FUZZ_READER, data, size);
  if (!problem.empty()) {
    std::fprintf(stderr, "%s: %s\n", KW_FUZZ_READER, problem.c_str());
    std::abort();
  }
  return 0;
}
