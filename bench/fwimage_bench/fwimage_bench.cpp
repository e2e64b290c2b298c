// fwimage_bench: the Dask plan refusing an image whose table holds a million
// empty descriptors (a 20 MB file that is a valid container with no part for
// the chip asked for), with the updater's log on at its level, as the program
// runs. Prints the result, the time of the refusal, the growth of the peak
// resident memory and the size of the log it wrote, beside the image's size.
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "common/log.h"
#include "fwupdater/pellith/update_manager.h"
#include "platform/text.h"

namespace {

long peakKiB() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace

int main() {
  char templ[] = "/tmp/kwfwimage-XXXXXX";
  if (!::mkdtemp(templ)) return 1;
  const std::string root = templ;
  ::setenv("KW_TEMP_DIR", root.c_str(), 1);
  constexpr uint32_t kCount = 1000000;
  {
    std::vector<uint8_t> image(40 + size_t(kCount) * 20, 0);
    std::memcpy(image.data(), "KWFW", 4);
    std::memcpy(image.data() + 8, &kCount, 4);
    image[12] = 40;
    std::memcpy(image.data() + 24, "VELMORA DASK", 12);
    std::ofstream(root + "/huge.img", std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                               std::streamsize(image.size()));
  }
  const std::string log = root + "/Pellith.log";
  (void)KW::setLogFile(kwplat::toUtf16(log));
  KW::setLogLevel(6);
  (void)KW::startLogging(u"Pellith");
  uint32_t result = 0;
  double secs = 0;
  const long before = peakKiB();
  {
    UpdaterEnvironment env;
    env.clock = std::make_shared<VirtualUpdaterClock>();
    UpdateManager manager(env);
    KW::DeviceInfo device{};
    device.vendorId = 0x0ECB;
    device.productId = 0x1F4A;
    std::u16string message;
    const auto start = std::chrono::steady_clock::now();
    result = manager.prepareUpdate800(message, device, kwplat::toUtf16(root + "/huge.img"), {2}, false, false, false);
    secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const long after = peakKiB();
  KW::stopLogging();
  std::error_code ec;
  const auto logBytes = std::filesystem::file_size(log, ec);
  std::printf("image of %u empty descriptors: %.1f MB\n", kCount, double(40 + uint64_t(kCount) * 20) / 1e6);
  std::printf("plan result %u in %.3f s; peak resident memory grew by %.1f MB; log %.1f KB\n", result, secs,
              double(after - before) / 1024.0, ec ? 0.0 : double(logBytes) / 1e3);
  std::filesystem::remove_all(root, ec);
  return 0;
}
