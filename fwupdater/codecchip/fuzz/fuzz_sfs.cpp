// SFS images in: the parser must refuse or describe any block sequence, and a
// plan for an accepted image must stay inside the image. Inputs are stretched
// to whole blocks so the fuzzer reaches the walk behind the headers; the
// check value is not forced, so the walk is also run on its own copy.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fwupdater/codecchip/cx_formats.h"
#include "fwupdater/codecchip/sfs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  std::vector<uint8_t> image(data, data + size);
  // Each input byte pair becomes the first bytes of one block.
  std::vector<uint8_t> blocks(((size + 15) / 16 + 1) * cxhid::kSfsBlock, 0xFF);
  for (size_t i = 0; i < size; ++i) blocks[(i / 16) * cxhid::kSfsBlock + i % 16] = data[i];
  for (const auto* img : {&image, &blocks}) {
    cxhid::SfsImageInfo info;
    std::string error;
    if (cxhid::parseSfsImage(*img, info, error) != cxhid::rc::Ok) {
      if (error.empty()) __builtin_trap();
      continue;
    }
    cxhid::SfsDeviceInfo device{info.version, info.sfsSize, info.partitions, 0, info.partitionSize};
    cxhid::SfsPlan plan;
    if (cxhid::planSfsUpgrade(info, device, cxhid::kSfsWrite, 1 << 24, plan) == cxhid::rc::Ok)
      for (const auto& r : plan.ranges)
        if (uint64_t{r.imageFirst} + r.count > info.blocks) __builtin_trap();
  }
  return 0;
}
