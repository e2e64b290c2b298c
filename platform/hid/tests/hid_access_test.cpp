// The HID access layer on the simulated bus, in process.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/devices/device_backend.h"
#include "platform/hid/hid_access.h"
#include "platform/win32_error.h"
#include "tools/devsim/inprocess_backend.h"

using namespace kwplat;

namespace {

// A device whose reports are longer than the layer hands back, with a feature
// report past the staging buffer.
kwsim::DeviceSpec bigReports() {
  // Descriptor counts are stored low byte first: 0x58, 0x02 is 600 input bytes under id 1, and
  // 0x2B, 0x01 is 299 feature bytes under id 2.
  kwsim::DeviceSpec s;
  s.model = "big";
  s.vendorId = 0x0ECB;
  s.productId = 0x1F45;
  s.product = "Big";
  s.hid = {{0, {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x85, 0x01, 0x96, 0x58, 0x02, 0x81, 0x02,
                0x85, 0x02, 0x96, 0x2B, 0x01, 0xB1, 0x02, 0xC0}}};  // input 600+1, feature 299+1
  return s;
}

// Runs the access layer against a simulated bus that each test can feed, break or unplug. The plug
// order in SetUp decides which hidraw number a device gets, and the tests rely on those numbers in
// their paths.
class HidAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = std::make_unique<kwsim::InProcessBackend>(bus_);
    setDeviceBackend(backend_->backend());
    hidResetLibrary();
    std::string reply;
    ASSERT_EQ(bus_.command("plug headset-1f46 1-1 hs", reply), 0u);      // /dev/hidraw0, report ids
    ASSERT_EQ(bus_.command("plug bootloader-170d 1-2 bl", reply), 0u);  // /dev/hidraw1, no ids
    std::string key;
    ASSERT_EQ(bus_.plug(bigReports(), "1-3", "big", key), 0u);          // /dev/hidraw2
  }
  // The backend is taken out of the global slot before the object behind it is destroyed.
  void TearDown() override {
    hidResetLibrary();
    setDeviceBackend(nullptr);
    backend_.reset();
  }

  // Uses EXPECT because ASSERT cannot be used in a function that returns a value; callers
  // therefore assert the pointer themselves before using it.
  HidDeviceHandle* open(const char* path) {
    HidDeviceHandle* h = hidOpenPath(path);
    EXPECT_NE(h, nullptr) << path << " error " << getLastError();
    return h;
  }

  kwsim::SimBus bus_;
  std::unique_ptr<kwsim::InProcessBackend> backend_;
};

// Both kinds of device end at 64 bytes by different routes. The one without ids has an input
// length of 65 that counts a filler id byte, and dropping it leaves 64; the one with ids has a
// length of 64 and keeps its id. The first case shows that just the filler goes, not a zero that
// belongs to the data.
TEST_F(HidAccess, LeadingZeroIsDroppedOnlyForDevicesWithoutIds) {
  struct Case {
    const char* name;
    const char* path;
    const char* key;
    std::vector<uint8_t> raw;
    std::vector<uint8_t> expectedStart;
    int32_t expectedCount;
  };
  const Case cases[] = {
      {"no ids, data starts with 0", "/dev/hidraw1", "bl", {0x00, 0x05}, {0x00, 0x05}, 64},
      {"no ids, data starts with 7", "/dev/hidraw1", "bl", {0x07, 0x05}, {0x07, 0x05}, 64},
      {"with ids, id 2", "/dev/hidraw0", "hs", {0x02, 0x00, 0x09}, {0x02, 0x00, 0x09}, 64},
      {"with ids, data 0 after the id", "/dev/hidraw0", "hs", {0x10, 0x00}, {0x10, 0x00}, 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HidDeviceHandle* h = open(c.path);
    ASSERT_TRUE(h);
    ASSERT_EQ(bus_.pushInput(c.key, c.raw), 0u);
    uint8_t out[kHidReadMax];
    // Starts at a value no case expects, so the check below proves that a successful read stores
    // 0.
    uint32_t error = 99;
    int32_t n = hidRead(&error, h, out);
    EXPECT_EQ(error, 0u);
    ASSERT_EQ(n, c.expectedCount);
    EXPECT_TRUE(std::equal(c.expectedStart.begin(), c.expectedStart.end(), out));
    hidClose(h);
  }
}

// The device's report is 601 bytes with its id, more than a read hands back. The buffer has 16
// spare zero bytes, so a write past the 512th would show.
TEST_F(HidAccess, ReportsAreCutAt512) {
  HidDeviceHandle* h = open("/dev/hidraw2");
  ASSERT_TRUE(h);
  EXPECT_EQ(h->inputReportLength, 601u);
  std::vector<uint8_t> raw(601);
  // Byte 0 is the report id; the others hold their own index modulo 256, so out[511] must be 255.
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i == 0 ? 1 : i);
  ASSERT_EQ(bus_.pushInput("big", raw), 0u);
  uint8_t out[kHidReadMax + 16] = {};
  EXPECT_EQ(hidRead(nullptr, h, out), 512);
  EXPECT_EQ(out[511], static_cast<uint8_t>(511));
  EXPECT_EQ(out[512], 0);
  hidClose(h);
}

// Cancellation wins over a report that is already queued: the read returns -1 instead of the data.
TEST_F(HidAccess, CancelledHandleFailsAtOnce) {
  HidDeviceHandle* h = open("/dev/hidraw0");
  ASSERT_TRUE(h);
  ASSERT_EQ(bus_.pushInput("hs", {0x02, 0x01}), 0u);  // data waiting does not matter
  hidCancel(h);
  uint8_t out[kHidReadMax];
  uint32_t error = 0;
  EXPECT_EQ(hidRead(&error, h, out), -1);
  EXPECT_EQ(error, err::Cancelled);
  hidClose(h);
  hidClose(nullptr);  // does nothing
}

// The cancel is sent once the handle says a read is pending, so it meets a read in progress. The
// second read has no cancel of its own and still fails, which shows that the cancelled state stays
// with the handle.
TEST_F(HidAccess, CancelFromAnotherThreadEndsABlockedRead) {
  HidDeviceHandle* h = open("/dev/hidraw0");
  ASSERT_TRUE(h);
  uint32_t error = 0;
  int32_t n = 0;
  std::thread reader([&] {
    uint8_t out[kHidReadMax];
    n = hidRead(&error, h, out);
  });
  while (!h->readPending) std::this_thread::yield();
  hidCancel(h);
  // The reader thread writes n and error, so they may be looked at only after the join.
  reader.join();
  EXPECT_EQ(n, -1);
  EXPECT_EQ(error, err::Cancelled);
  uint8_t out[kHidReadMax];
  error = 0;
  EXPECT_EQ(hidRead(&error, h, out), -1);
  EXPECT_EQ(error, err::Cancelled);
  hidClose(h);
}

// Faults are set per device and operation. Each one is cleared before the next is set, so the code
// that comes back can belong only to the fault under test.
TEST_F(HidAccess, FailuresReachTheCaller) {
  // Open fails: null and the reason as last error; caps fail likewise.
  ASSERT_EQ(bus_.setFault("hs", "open", err::AccessDenied), 0u);
  EXPECT_EQ(hidOpenPath("/dev/hidraw0"), nullptr);
  EXPECT_EQ(getLastError(), err::AccessDenied);
  ASSERT_EQ(bus_.clearFaults("hs"), 0u);
  ASSERT_EQ(bus_.setFault("hs", "caps", err::InvalidData), 0u);
  EXPECT_EQ(hidOpenPath("/dev/hidraw0"), nullptr);
  EXPECT_EQ(getLastError(), err::InvalidData);
  ASSERT_EQ(bus_.clearFaults("hs"), 0u);
  EXPECT_EQ(hidOpenPath("/dev/hidraw9"), nullptr);
  EXPECT_EQ(getLastError(), err::FileNotFound);

  // A read error ends a waiting read with its code and a text.
  HidDeviceHandle* h = open("/dev/hidraw0");
  ASSERT_TRUE(h);
  uint32_t error = 0;
  std::thread reader([&] {
    uint8_t out[kHidReadMax];
    EXPECT_EQ(hidRead(&error, h, out), -1);
  });
  while (!h->readPending) std::this_thread::yield();
  // Set while the read is already waiting, so the fault has to end that wait and not just refuse a
  // new read.
  ASSERT_EQ(bus_.setFault("hs", "read", err::GenFailure), 0u);
  reader.join();
  EXPECT_EQ(error, err::GenFailure);
  {
    // The text is read under the handle's lock. Windows message texts end in a carriage return and
    // line feed, and the stored text must not keep the former.
    std::lock_guard lock(h->lastErrorLock);
    EXPECT_FALSE(h->lastErrorText.empty());
    EXPECT_EQ(h->lastErrorText.find(u'\r'), std::u16string::npos);
  }
  hidClose(h);
}

// Removing the device during a wait gives a code of its own, so a caller can tell an unplug from a
// cancel or a general failure.
TEST_F(HidAccess, UnplugEndsAReadWithDeviceNotConnected) {
  HidDeviceHandle* h = open("/dev/hidraw0");
  ASSERT_TRUE(h);
  uint32_t error = 0;
  std::thread reader([&] {
    uint8_t out[kHidReadMax];
    EXPECT_EQ(hidRead(&error, h, out), -1);
  });
  while (!h->readPending) std::this_thread::yield();
  ASSERT_EQ(bus_.unplug("hs"), 0u);
  reader.join();
  EXPECT_EQ(error, err::DeviceNotConnected);
  hidClose(h);
}

// The result is the smaller of the buffer size and the feature report length of 64: a 13-byte
// buffer gives 13, a 200-byte buffer gives 64.
TEST_F(HidAccess, FeatureShortPathGivesAtMostTheReportLength) {
  HidDeviceHandle* h = open("/dev/hidraw0");
  ASSERT_TRUE(h);
  ASSERT_EQ(h->featureReportLength, 64u);
  // The first byte names the report to fetch and comes back in place, with the answer after it.
  uint8_t q[13] = {0x51};
  EXPECT_EQ(hidGetFeatureReport(h, q, sizeof q), 13);  // firmware version read
  EXPECT_EQ(q[0], 0x51);
  EXPECT_EQ(q[1], 0x03);
  std::vector<uint8_t> big(200, 0);
  big[0] = 'P';
  EXPECT_EQ(hidGetFeatureReport(h, big.data(), big.size()), 64);  // min(length, featureReportLength)
  EXPECT_EQ(big[0], 'P');
  ASSERT_EQ(bus_.setFault("hs", "getFeature", err::GenFailure), 0u);
  EXPECT_EQ(hidGetFeatureReport(h, q, sizeof q), -1);
  EXPECT_EQ(getLastError(), err::GenFailure);
  hidClose(h);
}

// The descriptor declares 299 data bytes; the id byte makes 300, and the returned count includes
// it.
TEST_F(HidAccess, FeatureLongPathCountsTheIdByte) {
  HidDeviceHandle* h = open("/dev/hidraw2");
  ASSERT_TRUE(h);
  ASSERT_EQ(h->featureReportLength, 300u);
  std::vector<uint8_t> data(300, 0);
  data[0] = 0x02;
  EXPECT_EQ(hidGetFeatureReport(h, data.data(), data.size()), 300);
  EXPECT_EQ(data[0], 0x02);
  hidClose(h);
}

// A write must be a whole output report, so 3 bytes are refused. A write the device takes only in
// part still returns 0, so the caller has to compare the written count with the report size to
// notice it.
TEST_F(HidAccess, WritesGoWholeAndAHungWriteEndsOnCancel) {
  HidDeviceHandle* h = open("/dev/hidraw0");
  ASSERT_TRUE(h);
  std::vector<uint8_t> report(h->outputReportLength, 0);
  report[0] = 0x01;
  size_t written = 0;
  EXPECT_EQ(h->file->write(std::span(report.data(), 3), written), err::InvalidParameter);
  EXPECT_EQ(h->file->write(report, written), 0u);
  EXPECT_EQ(written, report.size());
  ASSERT_EQ(bus_.setFault("hs", "shortWrite", 0, 5), 0u);
  EXPECT_EQ(h->file->write(report, written), 0u);
  EXPECT_EQ(written, 5u);
  ASSERT_EQ(bus_.clearFaults("hs"), 0u);

  // The log should reach three entries: the full write, the short one and the hung one. The
  // refused 3-byte write never got that far and is not counted.
  ASSERT_EQ(bus_.setFault("hs", "writeHang", 0), 0u);
  uint32_t result = 0;
  std::thread writer([&] { result = h->file->write(report, written); });
  // A cancel ends the write that hangs in the device, so the write must have
  // reached the device first; a cancel before it would end it at the door.
  for (int i = 0; i < 3000 && bus_.writeLog("hs").size() < 3; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Taken before the cancel and checked after the join, so a failure here cannot leave the writer
  // thread running.
  const size_t reached = bus_.writeLog("hs").size();
  hidCancel(h);
  writer.join();
  EXPECT_EQ(reached, 3u) << "the hung write never reached the device";
  EXPECT_EQ(result, err::Cancelled);
  hidClose(h);
}

// The library is reset first so that loading has to look at the new backend. Without HID support
// in it, loading gives -1 and opening a path fails with ModNotFound.
TEST_F(HidAccess, NoBackendMeansNoLibrary) {
  hidResetLibrary();
  auto failing = std::make_shared<DeviceBackend>();  // a backend without HID
  setDeviceBackend(failing);
  EXPECT_EQ(hidLoadLibrary(), -1);
  EXPECT_EQ(hidOpenPath("/dev/hidraw0"), nullptr);
  EXPECT_EQ(getLastError(), err::ModNotFound);
}

}  // namespace
