// The hidraw backend on a fake sysfs tree, with FIFOs standing in for the
// hidraw nodes so the read and cancel paths run on real descriptors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <thread>

#include "platform/hid/hidraw_backend.h"
#include "platform/text.h"
#include "platform/usb/sysfs_tree.h"
#include "platform/usb/usbfs.h"
#include "platform/win32_error.h"
#include "tools/devsim/sim_bus.h"

using namespace kwplat;
namespace fs = std::filesystem;

namespace {

// One temporary directory serves as both the sysfs root and the device root. The simulated bus is
// needed only to produce the snapshot written there, so it does not outlive SetUp, and plug order
// gives the hidraw numbers.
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

  // Opens the device first and the feeding end second: a non-blocking, write-only open of a FIFO
  // fails with ENXIO while nobody has it open for reading. The backend goes away on return, while
  // the device lives on. The caller closes feeder.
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

// Nothing is sent through the FIFO here; the lengths, ids and product name all have to come from
// the files of the fake tree.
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

// The name must be /dev/hidraw followed by digits and nothing else, so a missing number, a
// trailing path or a letter is refused. The last path is well formed but has no node, and gives
// the same code.
TEST_F(HidrawFakeTree, PathsOutsideHidrawAreRefused) {
  hid::HidrawBackend backend(root_, root_);
  std::unique_ptr<hid::IHidDevice> dev;
  for (const char* p : {"/dev/hidraw", "/dev/hidraw0/../hidraw1", "/etc/passwd", "/dev/hidrawX"})
    EXPECT_EQ(backend.open(p, true, dev), err::FileNotFound) << p;
  EXPECT_EQ(backend.open("/dev/hidraw7", true, dev), err::FileNotFound);  // no such node
}

// The 3 raw bytes become 65: a 0 is put in front as the id byte, the data follows from out[1], and
// zeros fill the rest. The data's own leading 0 must survive as out[1], so 0x11 is found at
// out[2].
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
  // Gives the reader time to enter its wait. If the cancel still came first, the read would end
  // with the same code, since a cancel stays in force for later reads.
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

// Ten bytes are not the length of this device's output report, so the write is refused with
// InvalidParameter.
TEST_F(HidrawFakeTree, WriteTakesOnlyWholeOutputReports) {
  int feeder;
  auto dev = open("/dev/hidraw1", feeder);
  ASSERT_TRUE(dev);
  size_t written = 0;
  std::vector<uint8_t> shortReport(10, 0x01);
  EXPECT_EQ(dev->write(shortReport, written), err::InvalidParameter);
  ::close(feeder);
}

// A codec chip whose indexed strings only its USB device can give: the
// hidraw backend asks it through its usbfs node, which the simulator serves.
class HidrawUsbfs : public ::testing::Test {
 protected:
  // One control request as the backend issued it. The defaulted comparison lets a test match the
  // whole sequence of requests at once.
  struct Request {
    std::string node;
    uint16_t wValue, wIndex, wLength;
    bool operator==(const Request&) const = default;
  };

  // The bus is a member here, unlike in the other fixture, because it has to answer control
  // requests after the tree is written.
  void SetUp() override {
    char tmpl[] = "/tmp/kw-usbfs-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    std::string key;
    ASSERT_EQ(bus_.plug(*kwsim::modelSpec("headset-1f46"), "", "headset", key), 0u);  // hidraw0: no indexed strings
    ASSERT_EQ(bus_.plug(*kwsim::modelSpec("codec-2085x"), "", "chip", key), 0u);      // hidraw1
    ASSERT_EQ(usb::writeSysfsTree(root_, bus_.snapshot()), 0u);
    fs::create_directories(root_ + "/dev");
    for (const char* n : {"hidraw0", "hidraw1"}) ASSERT_EQ(::mkfifo((root_ + "/dev/" + n).c_str(), 0600), 0);
  }
  void TearDown() override { fs::remove_all(root_); }

  // The control function notes each request before passing it to the bus, so failed requests are
  // recorded too. It captures the fixture, so the device must not be used after the fixture is
  // gone.
  std::unique_ptr<hid::IHidDevice> open(const char* path) {
    hid::HidrawBackend backend(root_, root_,
                               [this](const std::string& node, uint16_t v, uint16_t i, uint16_t l,
                                      std::vector<uint8_t>& out) {
                                 requests_.push_back({node, v, i, l});
                                 return bus_.usbfsControl(node, v, i, l, out);
                               });
    std::unique_ptr<hid::IHidDevice> dev;
    EXPECT_EQ(backend.open(path, true, dev), 0u);
    return dev;
  }
  // The usbfs node of the simulated USB device of that kernel name, by its numbers.
  std::string nodeOf(const std::string& deviceName) {
    for (const auto& d : bus_.snapshot().devices)
      if (d.name == deviceName) {
        char p[32];
        // The usbfs names pad both numbers to three digits: bus 1, device 4 is
        // /dev/bus/usb/001/004.
        std::snprintf(p, sizeof p, "/dev/bus/usb/%03u/%03u", d.busnum, d.devnum);
        return p;
      }
    // An empty result matches no real node, so a test comparing against it fails.
    return {};
  }

  kwsim::SimBus bus_;
  std::string root_;
  std::vector<Request> requests_;
};

// Follows one string from the hidraw node up to its parent USB device and that device's usbfs
// node, then checks both the text and the exact requests made for it.
TEST_F(HidrawUsbfs, IndexedStringsComeFromTheParentUsbDevice) {
  auto dev = open("/dev/hidraw1");
  ASSERT_TRUE(dev);
  std::u16string s;
  ASSERT_EQ(dev->indexedString(41, s), 0u);
  EXPECT_EQ(s, u"SHERMAN_0101");
  // The language table first, then the string in its first language.
  const auto loc = usb::locateHidraw(root_, "hidraw1");
  const std::string node = usb::usbfsNodeOf(loc.usbDevice);
  ASSERT_FALSE(node.empty());
  EXPECT_EQ(node, nodeOf(fs::path(loc.usbDevice).filename().string()));
  // The high byte of wValue is descriptor type 3, a string, and the low byte is the index: 41 is
  // 0x29, hence 0x0329. The language 0x0409 goes in wIndex, and 255 is the largest length a
  // descriptor's one-byte length field can state.
  EXPECT_EQ(requests_, (std::vector<Request>{{node, 0x0300, 0, 255}, {node, 0x0329, 0x0409, 255}}));

  const auto spec = *kwsim::modelSpec("codec-2085x");
  ASSERT_EQ(dev->indexedString(50, s), 0u);
  EXPECT_EQ(s, toUtf16(spec.indexedStrings.at(50)));

  struct Case {
    uint8_t index;
    uint32_t rc;
  } cases[] = {
      {42, err::GenFailure},       // the device stalls: it has no such string
      {0, err::InvalidParameter},  // the language table is not a text
  };
  for (const auto& c : cases) {
    // Old text is put in on purpose: a failed call must empty the string as well as return its
    // code.
    s = u"stale";
    EXPECT_EQ(dev->indexedString(c.index, s), c.rc) << int(c.index);
    EXPECT_TRUE(s.empty()) << int(c.index);
  }
}

// A missing string, a device fault and a vanished node each come back as an error code. The
// headset has no indexed strings, so even the index that works on the chip fails there.
TEST_F(HidrawUsbfs, ADeviceWithoutTheStringOrWithFaultsAnswersAnError) {
  std::u16string s;
  auto headset = open("/dev/hidraw0");
  ASSERT_TRUE(headset);
  EXPECT_EQ(headset->indexedString(41, s), err::GenFailure);

  auto chip = open("/dev/hidraw1");
  ASSERT_TRUE(chip);
  struct Case {
    const char* op;
    uint32_t code, rc;
  } cases[] = {{"strings", err::GenFailure, err::GenFailure}, {"descriptor", err::AccessDenied, err::AccessDenied}};
  // The injected code must come out unchanged, whichever of the two operations fails.
  for (const auto& c : cases) {
    ASSERT_EQ(bus_.setFault("chip", c.op, c.code), 0u) << c.op;
    EXPECT_EQ(chip->indexedString(41, s), c.rc) << c.op;
    ASSERT_EQ(bus_.clearFaults("chip"), 0u);
  }
  // The same open device answers again once the fault is cleared, so a failed request leaves no
  // lasting state behind.
  ASSERT_EQ(chip->indexedString(41, s), 0u);
  // Once the device is gone its node is too.
  ASSERT_EQ(bus_.unplug("chip"), 0u);
  EXPECT_EQ(chip->indexedString(41, s), err::FileNotFound);
}

// Byte 0 is the length in bytes, including the two header bytes, and byte 1 is the type, which
// must be 3. For CAPE that is 2 + 4 * 2 = 10, or 0x0A. A length of 2 is a valid empty string,
// while one below 2, an odd one or one beyond the received bytes is InvalidData.
TEST(Usbfs, StringDescriptorsParseByTheirOwnLength) {
  struct Case {
    std::vector<uint8_t> raw;
    uint32_t rc;
    std::u16string text;
  } cases[] = {
      {{0x0A, 0x03, 'C', 0, 'A', 0, 'P', 0, 'E', 0}, 0, u"CAPE"},
      {{0x06, 0x03, 0xE4, 0x00, 0x3A, 0x04, 'x', 0}, 0, u"\u00e4\u043a"},  // bytes past the length are not text
      {{0x08, 0x03, 'a', 0, 0, 0, 'b', 0}, 0, u"a"},                      // a zero unit ends it
      {{0x02, 0x03}, 0, u""},
      {{0x0C, 0x03, 'a', 0, 'b', 0}, err::InvalidData, u""},  // longer than what came
      {{0x05, 0x03, 'a', 0, 'b'}, err::InvalidData, u""},     // half a unit
      {{0x04, 0x02, 'a', 0}, err::InvalidData, u""},          // a configuration, not a string
      {{0x01, 0x03}, err::InvalidData, u""},
      {{0x04}, err::InvalidData, u""},
  };
  for (const auto& c : cases) {
    // Starts with old text, so the failing cases also show that the output is cleared.
    std::u16string out = u"stale";
    EXPECT_EQ(usb::parseStringDescriptor(c.raw, out), c.rc) << c.raw.size();
    EXPECT_EQ(out, c.text) << c.raw.size();
  }
}

// Languages are stored low byte first after the two header bytes, so 0x07, 0x04 is 0x0407. With
// two languages the first is taken; a stalled request and a table with no entries both fall back
// to 0x0409.
TEST(Usbfs, TheFirstLanguageIsAskedForAndEnglishWithoutATable) {
  struct Case {
    std::vector<uint8_t> table;  // empty: the device stalls the request
    uint16_t language;
  } cases[] = {
      {{4, 3, 0x07, 0x04}, 0x0407},
      {{6, 3, 0x0C, 0x04, 0x09, 0x04}, 0x040C},
      {{}, 0x0409},
      {{2, 3}, 0x0409},
  };
  for (const auto& c : cases) {
    uint16_t asked = 0;
    std::u16string out;
    const uint32_t rc = usb::readStringDescriptor(
        [&](uint16_t v, uint16_t i, uint16_t, std::vector<uint8_t>& raw) -> uint32_t {
          // Plays the device: wValue 0x0300 asks for the language table, and anything else counts
          // as the request for the text.
          if (v == 0x0300) {
            raw = c.table;
            return c.table.empty() ? err::GenFailure : 0u;
          }
          asked = i;
          raw = {6, 3, 'o', 0, 'k', 0};
          // String 50 is 0x32, so any other index or descriptor type makes the read fail.
          return v == 0x0332 ? 0u : err::GenFailure;
        },
        50, out);
    EXPECT_EQ(rc, 0u);
    EXPECT_EQ(out, u"ok");
    EXPECT_EQ(asked, c.language);
  }
}

// The numbers are read as decimal text with a line end and padded to three digits. Missing files,
// a device number of 0 and an empty path all give an empty node name.
TEST(Usbfs, TheNodeComesFromBusAndDeviceNumbers) {
  char tmpl[] = "/tmp/kw-usbfs-node-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  auto put = [&](const char* name, const char* text) {
    std::ofstream(dir + "/" + name) << text;
  };
  EXPECT_EQ(usb::usbfsNodeOf(dir), "");  // no numbers: not a USB device
  put("busnum", "3\n");
  put("devnum", "17\n");
  EXPECT_EQ(usb::usbfsNodeOf(dir), "/dev/bus/usb/003/017");
  put("devnum", "0\n");
  EXPECT_EQ(usb::usbfsNodeOf(dir), "");
  EXPECT_EQ(usb::usbfsNodeOf(""), "");

  // The request itself on things that are not usbfs nodes.
  std::vector<uint8_t> out{1};
  // The output starts with one byte in it to show that a failed request clears it.
  EXPECT_EQ(usb::usbfsGetDescriptor(dir + "/missing", 0x0300, 0, 255, out), err::FileNotFound);
  EXPECT_TRUE(out.empty());
  // An ordinary file can be opened but does not answer usbfs requests. Only failure is checked
  // here, not a particular code.
  EXPECT_NE(usb::usbfsGetDescriptor(dir + "/busnum", 0x0300, 0, 255, out), 0u);
  fs::remove_all(dir);
}

}  // namespace
