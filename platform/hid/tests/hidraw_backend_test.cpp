// The hidraw backend on a fake sysfs tree, with FIFOs standing in for the
// hidraw nodes so the read and cancel paths run on real descriptors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/hid/hidraw_backend.h"
#include "platform/text.h"
#include "platform/usb/sysfs_tree.h"
#include "platform/win32_error.h"
#include "tools/devsim/sim_bus.h"

using namespace kwplat;
namespace fs = std::filesystem;

namespace {

class HidrawFakeTree : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kw-hidraw-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    kwsim::SimBus bus;
    std::string reply;
    ASSERT_EQ(bus.command("plug bootloader-170d", reply), 0u);  // hidraw0, no report ids
    ASSERT_EQ(bus.command("plug headset-1f46", reply), 0u);     // hidraw1, numbered
    ASSERT_EQ(usb::writeSysfsTree(root_, bus.snapshot()), 0u);
    fs::create_directories(root_ + "/dev");
    for (const char* n : {"hidraw0", "hidraw1"}) ASSERT_EQ(::mkfifo((root_ + "/dev/" + n).c_str(), 0600), 0);
  }
  void TearDown() override { fs::remove_all(root_); }

  std::unique_ptr<hid::IHidDevice> open(const char* path, int& feeder) {
    hid::HidrawBackend backend(root_, root_);
    std::unique_ptr<hid::IHidDevice> dev;
    EXPECT_EQ(backend.open(path, true, dev), 0u);
    feeder = ::open((root_ + path).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(feeder, 0);
    return dev;
  }

  std::string root_;
};

TEST_F(HidrawFakeTree, CapsAttributesAndStringsComeFromSysfs) {
  int feeder;
  auto dev = open("/dev/hidraw1", feeder);
  ASSERT_TRUE(dev);
  hid::HidCaps caps;
  ASSERT_EQ(dev->caps(caps), 0u);
  EXPECT_EQ(caps.inputReportLength, 64);
  EXPECT_EQ(caps.featureReportLength, 64);
  EXPECT_TRUE(caps.usesReportIds);
  hid::HidAttributes a;
  ASSERT_EQ(dev->attributes(a), 0u);
  EXPECT_EQ(a.vendorId, 0x0ECB);
  EXPECT_EQ(a.productId, 0x1F46);
  std::u16string product;
  ASSERT_EQ(dev->product(product), 0u);
  EXPECT_EQ(product, u"Velmora Cindra");
  ::close(feeder);
}

TEST_F(HidrawFakeTree, PathsOutsideHidrawAreRefused) {
  hid::HidrawBackend backend(root_, root_);
  std::unique_ptr<hid::IHidDevice> dev;
  for (const char* p : {"/dev/hidraw", "/dev/hidraw0/../hidraw1", "/etc/passwd", "/dev/hidrawX"})
    EXPECT_EQ(backend.open(p, true, dev), err::FileNotFound) << p;
  EXPECT_EQ(backend.open("/dev/hidraw7", true, dev), err::FileNotFound);  // no such node
}

TEST_F(HidrawFakeTree, ReadIsShapedLikeWindows) {
  int feeder;
  auto dev = open("/dev/hidraw0", feeder);
  ASSERT_TRUE(dev);
  const uint8_t raw[3] = {0x00, 0x11, 0x22};  // a device without ids whose data starts with 0
  ASSERT_EQ(::write(feeder, raw, sizeof raw), 3);
  std::vector<uint8_t> out(512);
  size_t n = 0;
  ASSERT_EQ(dev->read(out, n), 0u);
  ASSERT_EQ(n, 65u);  // padded to the input report length
  EXPECT_EQ(out[0], 0x00);
  EXPECT_EQ(out[1], 0x00);
  EXPECT_EQ(out[2], 0x11);
  EXPECT_EQ(out[3], 0x22);
  EXPECT_EQ(out[4], 0x00);
  ::close(feeder);
}

TEST_F(HidrawFakeTree, CancelWakesABlockedReadAndSticks) {
  int feeder;
  auto dev = open("/dev/hidraw1", feeder);
  ASSERT_TRUE(dev);
  uint32_t result = 0;
  std::thread reader([&] {
    std::vector<uint8_t> out(512);
    size_t n;
    result = dev->read(out, n);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  dev->cancel();
  reader.join();
  EXPECT_EQ(result, err::Cancelled);
  std::vector<uint8_t> out(512);
  size_t n;
  const uint8_t raw[2] = {0x02, 0x01};
  ASSERT_EQ(::write(feeder, raw, 2), 2);  // even with data waiting
  EXPECT_EQ(dev->read(out, n), err::Cancelled);
  ::close(feeder);
}

TEST_F(HidrawFakeTree, WriteTakesOnlyWholeOutputReports) {
  int feeder;
  auto dev = open("/dev/hidraw1", feeder);
  ASSERT_TRUE(dev);
  size_t written = 0;
  std::vector<uint8_t> shortReport(10, 0x01);
  EXPECT_EQ(dev->write(shortReport, written), err::InvalidParameter);
  ::close(feeder);
}

}  // namespace
