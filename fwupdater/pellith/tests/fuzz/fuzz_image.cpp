// The firmware upgrade image parser on arbitrary bytes: it must never read
// outside the input, and every region it reports must lie inside it.
#include <cstdio>
#include <cstdlib>

#include "fwupdater/pellith/image.h"

namespace {

class Checker final : public KW::IFirmwareUpgradeImageParserCallback {
 public:
  explicit Checker(size_t size) : size_(size) {}
  void onHeader(const KW::FirmwareUpgradeImageHeader&) override { ++headers; }
  void onDescriptor(uint32_t i, const KW::FirmwareUpgradeImageDescriptor&) override {
    if (i != descriptors++) fail("descriptors out of order");
  }
  void onRegion(uint32_t i, const KW::FirmwareUpgradeImageDescriptor&, uint32_t location, uint32_t size) override {
    if (i >= descriptors) fail("a region without its descriptor");
    if (uint64_t(location) + size > size_) fail("a region past the end of the input");
  }
  static void fail(const char* why) {
    std::fprintf(stderr, "image: %s\n", why);
    std::abort();
  }
  uint32_t headers = 0, descriptors = 0;

 private:
  size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Checker check(size);
  const uint32_t r = KW::parseFirmwareUpgradeImageBytes(data, size, &check);
  if (r == 0 && check.headers != 1) Checker::fail("a good parse without exactly one header");
  if (r != 0 && r != 11 && r != 30) Checker::fail("an unexpected code");
  return 0;
}
