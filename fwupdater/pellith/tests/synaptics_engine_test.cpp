// The codec-chip engine on an in-process bus: a power cut at every EEPROM
// write of a patch run is reported as a failure, never as a verified patch,
// and the next run puts the whole patch on the chip; an answer the machine
// holds up past the library's wait does not fail the update.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "fwupdater/codecchip/tests/patch_fixture.h"
#include "fwupdater/pellith/engines/synaptics_framework.h"
#include "fwupdater/pellith/tests/image_builder.h"
#include "fwupdater/pellith/tests/temp_folder.h"
#include "platform/text.h"
#include "tools/devsim/codec_chip.h"
#include "tools/devsim/inprocess_backend.h"
#include "tools/devsim/sim_bus.h"

namespace {

class SynapticsEngine : public imgtest::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // The chip answers from this process, but a loaded machine can still
    // hold a reply up past the library's 100 ms; a cut chip costs a wait of
    // this length per read it misses.
    savedWait = cxhid::defaultTransferSettings().readWait;
    cxhid::defaultTransferSettings().readWait = std::chrono::milliseconds(1000);
    backend = std::make_unique<kwsim::InProcessBackend>(bus);
    engine = std::make_unique<SynapticsFramework>(clock, backend->backend());
  }
  void TearDown() override {
    engine.reset();
    backend.reset();
    cxhid::defaultTransferSettings().readWait = savedWait;
    TempFolderTest::TearDown();
  }
  // A Belk fresh from the factory; the request names its chip's interface as
  // the service's record does.
  void plugBelk() {
    std::string out;
    ASSERT_EQ(bus.plug(*kwsim::modelSpec("headset-1f45+codec-2085x"), "1-1", "belk", out), 0u) << out;
    std::string list;
    ASSERT_EQ(bus.command("list", list), 0u);
    std::vector<std::string> paths;
    std::stringstream s(list);
    for (std::string line; std::getline(s, line);) {
      if (line.rfind("belk ", 0) != 0) continue;
      std::stringstream words(line);
      for (std::string w; words >> w;)
        if (w.rfind("/dev/", 0) == 0) paths.push_back(w);
    }
    ASSERT_EQ(paths.size(), 2u) << list;
    device = KW::DeviceInfo{};
    device.vendorId = 0x0ECB;
    device.productId = 0x1F45;
    device.setDevicePath1(paths[0].c_str());
    device.setDevicePath2(paths[1].c_str());
  }
  std::vector<uint8_t> eeprom() {
    std::vector<uint8_t> out;
    EXPECT_EQ(bus.withCodecChip("belk", [&](kwsim::CodecChip& c) { out = c.eeprom(); }), 0u);
    return out;
  }
  uint64_t writes() {
    uint64_t n = 0;
    EXPECT_EQ(bus.withCodecChip("belk", [&](kwsim::CodecChip& c) { n = c.byteWrites(); }), 0u);
    return n;
  }
  ChipUpdateResult run(const std::string& patch) {
    imgtest::writeFile(path("patch.s37"), std::vector<uint8_t>(patch.begin(), patch.end()));
    return engine->update(400, 0, device, kwplat::toUtf16(path("patch.s37")), nullptr, false);
  }

  kwsim::SimBus bus;
  std::unique_ptr<kwsim::InProcessBackend> backend;
  std::shared_ptr<VirtualUpdaterClock> clock = std::make_shared<VirtualUpdaterClock>();
  std::unique_ptr<SynapticsFramework> engine;
  KW::DeviceInfo device{};
  std::chrono::milliseconds savedWait{};
};

uint64_t reportsOf(kwsim::SimBus& bus) {
  uint64_t n = 0;
  EXPECT_EQ(bus.withCodecChip("belk", [&](kwsim::CodecChip& c) { n = c.reports(); }), 0u);
  return n;
}

TEST_F(SynapticsEngine, AnAnswerThatComesLateDoesNotFailTheUpdate) {
  // A loaded machine can hold one of the chip's answers up past the
  // library's wait: the run must still end with the whole patch verified.
  plugBelk();
  const cxtest::PatchFixture first = cxtest::makePatch(eeprom(), '7', 0x400, 16);
  const uint64_t before = reportsOf(bus);
  ASSERT_EQ(run(first.text).error, 0);
  const uint64_t total = reportsOf(bus) - before;
  ASSERT_GT(total, 20u);
  ASSERT_EQ(bus.unplug("belk"), 0u);
  // From the enumeration's first read to the last read-back, in steps that
  // touch each pass.
  for (uint64_t late = 1; late < total; late += total / 9) {
    SCOPED_TRACE("late answer to report " + std::to_string(late) + " of " + std::to_string(total));
    plugBelk();
    const cxtest::PatchFixture patch = cxtest::makePatch(eeprom(), '7', 0x400, 16);
    ASSERT_EQ(bus.withCodecChip("belk", [&](kwsim::CodecChip& c) { c.answerLate(late); }), 0u);
    const ChipUpdateResult r = run(patch.text);
    EXPECT_EQ(r.error, 0) << kwplat::toUtf8(r.message) << " (" << r.engineError << ")";
    EXPECT_TRUE(r.isVerified);
    EXPECT_EQ(eeprom(), patch.expected);
    ASSERT_EQ(bus.unplug("belk"), 0u);
  }
}

// The sweep in slices that CTest runs side by side: each cut waits out the
// library's answer time, so the whole sweep alone would take minutes.
constexpr int kSlices = 8;

class SynapticsPowerCut : public SynapticsEngine, public ::testing::WithParamInterface<int> {};

TEST_P(SynapticsPowerCut, APowerCutAtEveryWriteFailsAndTheNextRunRepairs) {
  // A patch with a short data block keeps the sweep small; the writes of a
  // clean run are counted, so every one of them gets its cut.
  plugBelk();
  const auto factory = eeprom();
  const cxtest::PatchFixture patch = cxtest::makePatch(factory, '7', 0x400, 16);
  ASSERT_NE(patch.expected, factory);
  const uint64_t before = writes();
  const ChipUpdateResult clean = run(patch.text);
  ASSERT_EQ(clean.error, 0) << kwplat::toUtf8(clean.message);
  ASSERT_EQ(eeprom(), patch.expected);
  const uint64_t total = writes() - before;
  ASSERT_GT(total, 50u);
  ASSERT_EQ(bus.unplug("belk"), 0u);

  for (uint64_t cut = 1 + uint64_t(GetParam()); cut <= total; cut += kSlices) {
    SCOPED_TRACE("cut at write " + std::to_string(cut) + " of " + std::to_string(total));
    // Each Belk has a serial number of its own, which the patch keeps.
    plugBelk();
    const cxtest::PatchFixture patch = cxtest::makePatch(eeprom(), '7', 0x400, 16);
    ASSERT_EQ(bus.withCodecChip("belk", [&](kwsim::CodecChip& c) { c.cutPowerAtWrite(cut); }), 0u);
    const ChipUpdateResult r = run(patch.text);
    EXPECT_EQ(r.error, 13) << kwplat::toUtf8(r.message);
    EXPECT_NE(r.engineError, 0);
    EXPECT_FALSE(r.isVerified);
    EXPECT_NE(r.message, u"SUCCESS");
    EXPECT_NE(eeprom(), patch.expected);
    // The power comes back; the next run writes the whole patch.
    ASSERT_EQ(bus.powerOn("belk"), 0u);
    const ChipUpdateResult repair = run(patch.text);
    EXPECT_EQ(repair.error, 0) << kwplat::toUtf8(repair.message);
    EXPECT_TRUE(repair.isVerified);
    EXPECT_EQ(eeprom(), patch.expected);
    ASSERT_EQ(bus.unplug("belk"), 0u);
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Slices, SynapticsPowerCut, ::testing::Range(0, kSlices));

}  // namespace
