// The bounds that keep the library from hanging or overrunning: the device
// table's 50 slots, a failed enumeration, write attempts on a device that
// reports general failures, foreign input reports, and the transfer lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fwupdater/codecchip/tests/chip_fixture.h"
#include "fwupdater/codecchip/tests/trace_capture.h"
#include "platform/text.h"
#include "platform/win32_error.h"

using namespace cxhid;
using cxtest::CodecChips;
namespace err = kwplat::err;

namespace {

// A device platform whose enumeration of interfaces fails.
class FailingNodes : public kwplat::usb::IDeviceNodes {
 public:
  explicit FailingNodes(std::shared_ptr<kwplat::usb::IDeviceNodes> real) : real_(std::move(real)) {}
  uint32_t interfacesOf(const kwplat::Guid&, std::vector<kwplat::usb::DeviceInterface>&) override {
    return err::GenFailure;
  }
  uint32_t allNodes(std::vector<kwplat::usb::DevNode>& out) override { return real_->allNodes(out); }
  uint32_t instanceId(const kwplat::usb::DevNode& n, std::string& out) override { return real_->instanceId(n, out); }
  uint32_t parent(const kwplat::usb::DevNode& n, kwplat::usb::DevNode& out) override { return real_->parent(n, out); }
  uint32_t hasChild(const kwplat::usb::DevNode& n, bool& out) override { return real_->hasChild(n, out); }
  uint32_t property(const kwplat::usb::DevNode& n, kwplat::usb::NodeProperty w, std::string& out) override {
    return real_->property(n, w, out);
  }

 private:
  std::shared_ptr<kwplat::usb::IDeviceNodes> real_;
};

// The simulated chip's interface with faults of the class driver on top:
// writes that fail with a general failure, and other reports arriving before
// the chip's answer. Foreign reports are handed over one at a time, each once
// the link has taken the one before, as a device that keeps talking does; the
// link's ring of 64 reports would otherwise drop them.
class FlakyHid : public kwplat::hid::IHidDevice {
 public:
  explicit FlakyHid(std::unique_ptr<kwplat::hid::IHidDevice> real) : real_(std::move(real)) {}

  std::atomic<uint32_t> failWrites{0};  // the next n writes fail
  std::atomic<uint32_t> writes{0};      // every write asked for
  std::atomic<uint32_t> foreignBeforeAnswer{0};
  std::atomic<bool> loseAnswer{false};  // the answer behind the foreign reports never comes
  std::atomic<HidLink*> link{nullptr};

  uint32_t caps(kwplat::hid::HidCaps& out) override { return real_->caps(out); }
  uint32_t attributes(kwplat::hid::HidAttributes& out) override { return real_->attributes(out); }
  uint32_t manufacturer(std::u16string& out) override { return real_->manufacturer(out); }
  uint32_t product(std::u16string& out) override { return real_->product(out); }
  uint32_t serialNumber(std::u16string& out) override { return real_->serialNumber(out); }
  uint32_t indexedString(uint8_t index, std::u16string& out) override { return real_->indexedString(index, out); }
  uint32_t getFeature(std::span<uint8_t> data, size_t& count) override { return real_->getFeature(data, count); }
  uint32_t setFeature(std::span<const uint8_t> data) override { return real_->setFeature(data); }
  uint32_t write(std::span<const uint8_t> report, size_t& written) override {
    return writeWithin(report, written, std::chrono::milliseconds(100));
  }
  uint32_t writeWithin(std::span<const uint8_t> report, size_t& written, std::chrono::milliseconds wait) override {
    ++writes;
    written = 0;
    uint32_t left = failWrites.load();
    while (left > 0)
      if (failWrites.compare_exchange_weak(left, left - 1)) return err::GenFailure;
    return real_->writeWithin(report, written, wait);
  }
  void cancel() override {
    cancelled_ = true;
    real_->cancel();
  }

  // Runs on the link's reader thread only.
  uint32_t read(std::span<uint8_t> out, size_t& count) override {
    if (pending_ > 0) {
      // The link has taken every foreign report handed over so far.
      HidLink* l = link.load();
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (l && l->foreignReports() - base_ < handed_) {
        if (cancelled_ || std::chrono::steady_clock::now() > deadline) return err::Cancelled;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
      --pending_;
      ++handed_;
      std::fill(out.begin(), out.end(), 0);
      out[0] = 7;  // an id the memory reads do not wait for
      count = reportSize_;
      return err::Success;
    }
    if (!held_.empty()) {
      count = std::min(held_.size(), out.size());
      std::copy_n(held_.begin(), count, out.begin());
      held_.clear();
      return err::Success;
    }
    const uint32_t r = real_->read(out, count);
    const uint32_t foreign = r == err::Success ? foreignBeforeAnswer.exchange(0) : 0;
    if (foreign == 0) return r;
    reportSize_ = count;
    if (!loseAnswer) held_.assign(out.begin(), out.begin() + static_cast<long>(count));
    pending_ = foreign;
    handed_ = 0;
    HidLink* l = link.load();
    base_ = l ? l->foreignReports() : 0;
    return read(out, count);
  }

 private:
  std::unique_ptr<kwplat::hid::IHidDevice> real_;
  std::atomic<bool> cancelled_{false};
  std::vector<uint8_t> held_;
  uint32_t pending_ = 0;
  size_t reportSize_ = 0;
  uint64_t handed_ = 0, base_ = 0;
};

}  // namespace

class FlakyChip : public CodecChips {
 protected:
  void SetUp() override {
    CodecChips::SetUp();
    key_ = plug("codec-2085x");
    // The chip's record as discovery makes it; the test's device object then
    // runs over the same interface with the faults on top.
    int e = -1;
    CxAudioHidDevice* probe = Connect(kAnyChip, 0, 0, &e);
    ASSERT_NE(probe, nullptr);
    const CxHidInterface record = probe->GetDeviceInfo();
    probe->Release();
    probe->Release();
    std::unique_ptr<kwplat::hid::IHidDevice> io;
    ASSERT_EQ(backend_->backend()->hid->open(kwplat::toUtf8(record.devicePath), true, io), 0u);
    auto flaky = std::make_unique<FlakyHid>(std::move(io));
    hid_ = flaky.get();
    auto link = std::make_unique<HidLink>(std::move(flaky));
    hid_->link = link.get();
    link_ = link.get();
    device_ = createDevice(record.chipType, record.flags, record, std::move(link));
  }
  void TearDown() override {
    if (device_) device_->Release();
    CodecChips::TearDown();
  }
  std::string key_;
  FlakyHid* hid_ = nullptr;
  HidLink* link_ = nullptr;
  CxAudioHidDevice* device_ = nullptr;
};

TEST_F(CodecChips, TheDeviceTableStopsAtFiftyChips) {
  // Four hubs of 15 ports hold the 51 chips.
  const auto model = *kwsim::modelSpec("codec-2076x");
  for (int i = 0; i < kMaxDevices + 1; ++i) {
    const std::string hub = "1-" + std::to_string(1 + i / 15);
    std::string key;
    if (i % 15 == 0) {
      ASSERT_EQ(bus_.addHub(hub, 15, "", key), 0u) << hub;
    }
    ASSERT_EQ(bus_.plug(model, hub + "." + std::to_string(1 + i % 15), "", key), 0u) << i;
  }
  unsigned n = 0;
  ASSERT_EQ(EnumerateDevices(&n), rc::Ok);
  ASSERT_EQ(n, static_cast<unsigned>(kMaxDevices));
  for (int i = 0; i < kMaxDevices; ++i) ASSERT_NE(take(i), nullptr) << i;
  EXPECT_EQ(GetDevice(kMaxDevices), nullptr);
  // The table is full and every recorded path is in use: the chip left over
  // is neither stored nor connected in the every-device-once mode.
  EXPECT_EQ(EnumerateDevices(&n), rc::NotFound);
  EXPECT_EQ(n, 0u);
  int e = -1;
  EXPECT_EQ(Connect(kEveryChipOnce, 0, 0, &e), nullptr);
  EXPECT_EQ(e, rc::NotFound);
  // Another mode still reaches a chip. Outside the every-chip-once walk the
  // interfaces of chips with the same ids join the first one's device, whose
  // six places are soon full: the device comes back with that result.
  CxAudioHidDevice* any = Connect(kAnyChip, 0, 0, &e);
  ASSERT_NE(any, nullptr);
  EXPECT_EQ(e, rc::NoMemory);
  EXPECT_EQ(any->interfaceCount(), 6);
  any->Release();
  any->Release();
  // Once the table is emptied, the next enumeration fills it again.
  releaseTaken();
  DisconnectAllDevices();
  ASSERT_EQ(EnumerateDevices(&n), rc::Ok);
  EXPECT_EQ(n, static_cast<unsigned>(kMaxDevices));
  for (int i = 0; i < kMaxDevices; ++i) take(i);
}

TEST_F(CodecChips, AFailedEnumerationIsASystemError) {
  plug("codec-2085x");
  auto broken = std::make_shared<kwplat::DeviceBackend>(*backend_->backend());
  broken->nodes = std::make_shared<FailingNodes>(broken->nodes);
  setDiscoveryBackend(broken);
  unsigned n = 7;
  EXPECT_EQ(EnumerateDevices(&n), rc::SystemCall);
  EXPECT_EQ(n, 0u);
  int e = -1;
  EXPECT_EQ(Connect(kAnyChip, 0, 0, &e), nullptr);
  EXPECT_EQ(e, rc::SystemCall);
  setDiscoveryBackend(backend_->backend());
  ASSERT_EQ(EnumerateDevices(&n), rc::Ok);
  EXPECT_EQ(n, 1u);
  take(0);
}

TEST_F(FlakyChip, GeneralFailuresAreTriedAgainUpToTheAttempts) {
  ASSERT_NE(device_, nullptr);
  kwsim::CodecChip& c = chip(key_);
  const uint32_t attempts = device_->settings().writeAttempts;
  ASSERT_EQ(attempts, 5u);
  struct Case {
    uint32_t failures;
    int rc;
  } cases[] = {{attempts - 1, rc::Ok}, {attempts, rc::OutputNotSent}, {attempts + 3, rc::OutputNotSent}};
  uint8_t value = 0x30;
  for (const auto& cs : cases) {
    ++value;
    const uint8_t old = c.eeprom()[0x500];
    hid_->failWrites = cs.failures;
    hid_->writes = 0;
    EXPECT_EQ(device_->EepromWrite(0x500, 1, &value, 1), cs.rc) << cs.failures;
    EXPECT_EQ(hid_->writes.load(), std::min(cs.failures + 1, attempts)) << cs.failures;
    EXPECT_EQ(c.eeprom()[0x500], cs.rc == rc::Ok ? value : old) << cs.failures;
    hid_->failWrites = 0;
  }
}

TEST_F(FlakyChip, ForeignReportsAreSkippedUpToTheirBound) {
  ASSERT_NE(device_, nullptr);
  kwsim::CodecChip& c = chip(key_);
  c.eeprom()[0x40] = 0x9C;
  // The bound is on the reports, not on time: a slow machine must not turn a
  // read that is still within it into a time-out.
  device_->settings().readWait = std::chrono::seconds(30);
  const uint32_t bound = device_->settings().unexpectedReports;
  ASSERT_EQ(bound, 1000u);
  uint8_t b = 0;
  uint64_t before = link_->foreignReports();
  hid_->foreignBeforeAnswer = bound;
  ASSERT_EQ(device_->EepromRead(0x40, 1, &b, 1), rc::Ok);
  EXPECT_EQ(b, 0x9C);
  EXPECT_EQ(link_->foreignReports() - before, bound);

  // One more, and the chip's answer never comes: the read gives up at the
  // bound instead of waiting for ever on a device that keeps talking.
  before = link_->foreignReports();
  hid_->loseAnswer = true;
  hid_->foreignBeforeAnswer = bound + 1;
  EXPECT_EQ(device_->EepromRead(0x40, 1, &b, 1), rc::NoInputReport);
  EXPECT_EQ(link_->foreignReports() - before, bound + 1);
  hid_->loseAnswer = false;
  c.eeprom()[0x41] = 0x5D;
  ASSERT_EQ(device_->EepromRead(0x41, 1, &b, 1), rc::Ok);
  EXPECT_EQ(b, 0x5D);
}

TEST_F(CodecChips, ATransferWaitsForTheLockOnlyUpToItsBound) {
  const std::string key = plug("codec-2085x");
  CxAudioHidDevice* d = only();
  ASSERT_NE(d, nullptr);
  d->settings().mutexWait = std::chrono::milliseconds(50);
  // A transfer that stops inside its callback holds the lock.
  std::mutex m;
  std::condition_variable cv;
  bool inside = false, release = false;
  d->SetTransferCallback(1, [&](uintptr_t, uint32_t, const TransferStatus*) {
    std::unique_lock l(m);
    inside = true;
    cv.notify_all();
    cv.wait(l, [&] { return release; });
    return 0;
  });
  uint8_t held[64] = {};
  int heldResult = -1;
  std::thread holder([&] { heldResult = d->EepromRead(0, 64, held, 64); });
  {
    std::unique_lock l(m);
    ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(30), [&] { return inside; }));
  }
  const size_t sent = bus_.writeLog(key).size();
  uint8_t b = 0;
  {
    cxtest::Capture cap;
    kwplat::setLastError(0);
    EXPECT_EQ(d->EepromRead(0x10, 1, &b, 1), rc::SystemCall);
    EXPECT_EQ(cap.errors, std::vector<std::string>{"INFO: ERROR(00000000): WaitForSingleObject(MUTEX, WAIT_TIMEOUT)\r\n"});
  }
  EXPECT_EQ(bus_.writeLog(key).size(), sent);  // nothing was sent without the lock
  {
    std::lock_guard l(m);
    release = true;
    cv.notify_all();
  }
  holder.join();
  EXPECT_EQ(heldResult, rc::Ok);
  d->SetTransferCallback(1, nullptr);
  EXPECT_EQ(d->EepromRead(0x10, 1, &b, 1), rc::Ok);
}

namespace {

// A device that is gone: its reads end at once with "not connected", and it
// has no get-input-report path.
class GoneHid : public kwplat::hid::IHidDevice {
 public:
  uint32_t caps(kwplat::hid::HidCaps&) override { return err::DeviceNotConnected; }
  uint32_t attributes(kwplat::hid::HidAttributes&) override { return err::DeviceNotConnected; }
  uint32_t manufacturer(std::u16string&) override { return err::DeviceNotConnected; }
  uint32_t product(std::u16string&) override { return err::DeviceNotConnected; }
  uint32_t serialNumber(std::u16string&) override { return err::DeviceNotConnected; }
  uint32_t getFeature(std::span<uint8_t>, size_t& count) override {
    count = 0;
    return err::DeviceNotConnected;
  }
  uint32_t setFeature(std::span<const uint8_t>) override { return err::DeviceNotConnected; }
  uint32_t write(std::span<const uint8_t>, size_t& written) override {
    written = 0;
    return err::DeviceNotConnected;
  }
  uint32_t read(std::span<uint8_t>, size_t& count) override {
    count = 0;
    return err::DeviceNotConnected;
  }
  void cancel() override {}
};

}  // namespace

TEST(ReportIo, AGoneDeviceAndAMissingInputReportAreTracedAsTheirCalls) {
  HidLink link(std::make_unique<GoneHid>());
  TransferSettings s;
  s.readWait = std::chrono::seconds(30);  // the end of the device, not the wait, ends the read
  cxtest::Capture cap;
  std::vector<uint8_t> buf(64);
  size_t n = 1;
  EXPECT_EQ(link.read(5, buf, n, s), rc::NoInputReport);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(link.getInputReport(buf, n), rc::NoInputReport);
  // Report I/O stays out of the trace; the error sink gets each failed call
  // with the system's error: not connected (1167), not supported (50).
  EXPECT_TRUE(cap.traced.empty());
  EXPECT_EQ(cap.errors, (std::vector<std::string>{"IO:   ERROR(0000048F): ReadFile\r\n",
                                                  "IO:   ERROR(00000032): HidD_GetInputReport\r\n"}));
}
