// Files far larger than anything a chip holds are refused by their size
// before they are read: a sparse 1 GiB file must cost neither the time nor
// the memory of reading it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "fwupdater/codecchip/cx_command.h"
#include "fwupdater/codecchip/sfs.h"
#include "fwupdater/codecchip/tests/chip_fixture.h"

using namespace cxhid;

namespace {

constexpr uint64_t kSparseBytes = uint64_t{1} << 30;

std::string sparseFile(const std::string& dir, const std::string& name) {
  const std::string path = dir + "/" + name;
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(kSparseBytes)), 0);
  ::close(fd);
  return path;
}

// kB of a /proc/self/status line ("VmHWM", "VmRSS").
long statusKb(const char* field) {
  std::ifstream f("/proc/self/status");
  for (std::string line; std::getline(f, line);)
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(line.find(':') + 1));
  return -1;
}

// How far the peak resident size grew while `op` ran, in MiB.
long peakGrowthMib(const std::function<void()>& op) {
  std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak to the current size
  const long before = statusKb("VmRSS");
  op();
  return (statusKb("VmHWM") - before) / 1024;
}

class OversizeFiles : public cxtest::CodecChips {};

}  // namespace

TEST_F(OversizeFiles, ASparseGigabyteFileIsRefusedByItsSize) {
  const std::string big = sparseFile(dir_, "big.bin");
  const std::string bigS37 = sparseFile(dir_, "big.s37");
  const std::string key2085 = plug("codec-2085x");
  const std::string key2076 = plug("codec-2076x");
  const std::string key20805 = plug("codec-20805-i2c");
  unsigned n = 0;
  ASSERT_EQ(EnumerateDevices(&n), rc::Ok);
  ASSERT_EQ(n, 3u);
  CxAudioHidDevice *c2085 = nullptr, *c2076 = nullptr, *c20805 = nullptr;
  for (unsigned i = 0; i < n; ++i) {
    CxAudioHidDevice* d = take(static_cast<int>(i));
    (d->chipType() == 4 ? c2085 : d->chipType() == 3 ? c2076 : c20805) = d;
  }
  ASSERT_TRUE(c2085 && c2076 && c20805);
  // The codes the Parts give a file of the wrong size: 31 for a patch or an
  // image that does not fit, 11 for an EEPROM image of another size.
  struct Case {
    const char* what;
    std::function<int()> op;
    int rc;
  } cases[] = {
      {"patch a CX2085x", [&] { TransferStatus st{}; st.size = sizeof st; return c2085->EepromPatch(1, bigS37, &st); },
       rc::DoesNotFit},
      {"verify a CX2085x", [&] { TransferStatus st{}; st.size = sizeof st; return c2085->EepromPatch(2, bigS37, &st); },
       rc::DoesNotFit},
      {"analyse a patch", [&] { PatchFileInfo info{}; return c2076->GetPatchFileInfo(bigS37, info, 0, nullptr); },
       rc::DoesNotFit},
      {"restore a CX2076x", [&] { return c2076->EepromContentsOperation(2, big); }, rc::InvalidArgument},
      {"flash a CX20805", [&] { TransferStatus st{}; st.size = sizeof st; return c20805->EepromPatch(1, big, &st); },
       rc::DoesNotFit},
      {"patch the codec behind a CX20805",
       [&] { TransferStatus st{}; st.size = sizeof st; return c20805->RegisterMemoryPatch(3, bigS37, &st); },
       rc::DoesNotFit},
      {"read an image file",
       [&] {
         std::vector<uint8_t> image;
         std::string error;
         return readSfsImageFile(big, image, error);
       },
       rc::DoesNotFit},
  };
  const uint64_t writes2085 = chip(key2085).byteWrites(), writes2076 = chip(key2076).byteWrites();
  for (const auto& c : cases) {
    int r = -1;
    const long growth = peakGrowthMib([&] { r = c.op(); });
    EXPECT_EQ(r, c.rc) << c.what;
    EXPECT_LT(growth, 64) << c.what << ": the file was read";
  }
  EXPECT_EQ(chip(key2085).byteWrites(), writes2085);
  EXPECT_EQ(chip(key2076).byteWrites(), writes2076);
}

// Without the sanitizers' shadow memory the process can run under a real
// address-space limit: a child with 256 MiB refuses the file as well.
TEST(OversizeFileLimit, AnImageFileIsRefusedUnderA256MiBAddressSpaceLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#else
  char t[] = "/tmp/cxchip-big-XXXXXX";
  const std::string dir = ::mkdtemp(t);
  const std::string big = sparseFile(dir, "big.bin");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{256u << 20, 256u << 20};
    ::setrlimit(RLIMIT_AS, &limit);
    std::vector<uint8_t> image;
    std::string error;
    ::_exit(readSfsImageFile(big, image, error));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), rc::DoesNotFit);
#endif
}
