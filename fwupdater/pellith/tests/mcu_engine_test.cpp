// The microcontroller engine against the simulated loader on an in-process
// bus, in virtual time: the reports byte for byte, the pacing, and every way
// the loader can fail, which must never read as a success.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fwupdater/pellith/crc.h"
#include "fwupdater/pellith/engines/mcu_framework.h"
#include "fwupdater/pellith/tests/image_builder.h"
#include "fwupdater/pellith/tests/temp_folder.h"
#include "platform/text.h"
#include "tools/devsim/inprocess_backend.h"
#include "tools/devsim/sim_bus.h"

namespace {

// Drives the microcontroller engine through complete updates against a simulated loader and checks
// the outcome from three sides: the returned result, the log of reports written to the bus, and
// the firmware the loader holds afterwards. A test plugs a model, may inject a fault, runs the
// engine and then inspects the bus. Device ids in the fixture must match the plugged model, or the
// scan does not find it. Waiting happens on a virtual clock, so even a 60 s scan costs no real
// time and pauses can be compared to the millisecond.
class Progress final : public KW::IFirmwareProgressCallback {
 public:
  void onProgress(int chipId, float percent) override {
    EXPECT_EQ(chipId, 2);
    values.push_back(percent);
  }
  std::vector<float> values;
};

class McuEngine : public imgtest::TempFolderTest {
 protected:
  void SetUp() override {
    // The base class goes first, as file() later needs its temporary folder.
    TempFolderTest::SetUp();
    backend = std::make_unique<kwsim::InProcessBackend>(bus);
    engine = std::make_unique<McuFramework>(clock, backend->backend());
    device.vendorId = 0x0ECB;
    device.productId = 0x1F4A;
  }
  // The ASSERTs here leave only this helper, not the calling test, which goes on with the failure
  // recorded.
  void plug(const std::string& model, const std::string& port, const std::string& key) {
    auto spec = kwsim::modelSpec(model);
    ASSERT_TRUE(spec);
    std::string out;
    ASSERT_EQ(bus.plug(*spec, port, key, out), 0u);
  }
  // Each run rewrites the same file, so only the latest image exists on disk.
  std::u16string file(const std::vector<uint8_t>& bytes) {
    const std::string file = path("mcu.bin");
    imgtest::writeFile(file, bytes);
    return kwplat::toUtf16(file);
  }
  ChipUpdateResult run(const std::vector<uint8_t>& image, int32_t product = 800, bool testMode = false) {
    return engine->update(product, 2, device, file(image), &progress, testMode);
  }
  std::vector<uint8_t> firmware(const std::string& key) {
    std::vector<uint8_t> out;
    EXPECT_EQ(bus.withMcu(key, [&](kwsim::McuLoader& m) { out = m.firmware(); }), 0u);
    return out;
  }
  void fault(const std::string& key, const std::string& what, uint64_t n = 0) {
    ASSERT_EQ(bus.withMcu(key, [&](kwsim::McuLoader& m) { ASSERT_TRUE(m.fault(what, n)); }), 0u);
  }
  // Counts written reports by their first byte, the report ID. Plugging the device in again under
  // the same key starts a new count.
  size_t reportsOf(const std::string& key, uint8_t id) {
    size_t n = 0;
    for (const auto& w : bus.writeLog(key)) n += !w.empty() && w[0] == id;
    return n;
  }

  // Members are destroyed in reverse order. The backend is built on the bus and the engine on the
  // backend, so the bus has to be declared before both.
  kwsim::SimBus bus;
  std::unique_ptr<kwsim::InProcessBackend> backend;
  std::shared_ptr<VirtualUpdaterClock> clock = std::make_shared<VirtualUpdaterClock>();
  std::unique_ptr<McuFramework> engine;
  KW::DeviceInfo device{};
  Progress progress;
};

// Reports are 64 bytes including the ID, and the unused tail must be zero. A longer vector would
// be cut off, so callers pass at most 64 bytes.
std::vector<uint8_t> padded(std::vector<uint8_t> v) {
  v.resize(64, 0);
  return v;
}

TEST_F(McuEngine, AHundredByteImageGoesOutAsTheLoaderExpectsAndRunsAfterwards) {
  plug("headset-1f4a", "1-1", "hs");
  const auto image = imgtest::partBytes(7, 100);
  // Only the difference counts, so the check does not depend on where the clock stands.
  const uint64_t slept = clock->sleptMs();
  const ChipUpdateResult r = run(image);
  EXPECT_EQ(r.error, 0) << kwplat::toUtf8(r.message);
  EXPECT_EQ(r.message, u"SUCCESS");
  EXPECT_TRUE(r.isVerified);
  EXPECT_EQ(r.handledBytes, 100u);
  EXPECT_EQ(r.fileSize, 100u);
  EXPECT_EQ(firmware("hs"), image);

  // A chunk is the ID 54, the byte 02, the whole size and the offset as four bytes each, low byte
  // first, and then up to 54 data bytes: 10 + 54 = 64. The second chunk has offset 0x36 = 54 and
  // carries the remaining 46 bytes, followed by 8 zeros.
  std::vector<uint8_t> chunk1 = {0x54, 0x02, 0x64, 0, 0, 0, 0, 0, 0, 0};
  chunk1.insert(chunk1.end(), image.begin(), image.begin() + 54);
  std::vector<uint8_t> chunk2 = {0x54, 0x02, 0x64, 0, 0, 0, 0x36, 0, 0, 0};
  chunk2.insert(chunk2.end(), image.begin() + 54, image.end());
  Crc16x oracle;
  oracle.update(image.data(), uint32_t(image.size()));
  const std::vector<std::vector<uint8_t>> expected = {
      padded({0x53, 0x02}), padded(chunk1), padded(chunk2),
      padded({0x55, 0x02, uint8_t(oracle.value()), uint8_t(oracle.value() >> 8), 0, 0}), padded({0x57, 0x02})};
  // The complete log is compared, so an extra, missing or reordered report fails as well.
  EXPECT_EQ(bus.writeLog("hs"), expected);

  // The pacing: one 50 ms status wait, 25 ms after each chunk, 300 ms around
  // the activation and two 300 ms polls until "Upgrade Done".
  EXPECT_EQ(clock->sleptMs() - slept, 50u + 2 * 25 + 300 + 300 + 2 * 300);
  ASSERT_FALSE(progress.values.empty());
  EXPECT_EQ(progress.values.front(), 0.0f);
  EXPECT_EQ(progress.values.back(), 100.0f);
  // Progress may repeat a value but must not go back.
  for (size_t i = 1; i < progress.values.size(); ++i) EXPECT_GE(progress.values[i], progress.values[i - 1]);
}

TEST_F(McuEngine, EveryChunkCarriesTheWholeSizeAndTheLastIsPadded) {
  plug("headset-1f48", "1-1", "hs");
  device.productId = 0x1F48;
  // 54 and 108 are exact multiples and must not produce an empty trailing chunk. 1000 bytes need
  // 19 chunks: 18 full ones hold 972, and the last holds 28.
  for (size_t n : {54u, 108u, 1000u}) {
    SCOPED_TRACE(n);
    const auto image = imgtest::partBytes(uint32_t(n), n);
    // The device stays plugged between sizes and its log keeps growing, so only entries from this
    // position on belong to the current run.
    const size_t before = bus.writeLog("hs").size();
    ASSERT_EQ(run(image, 1000).error, 0);
    const auto log = bus.writeLog("hs");
    size_t chunks = 0;
    for (size_t i = before; i < log.size(); ++i) {
      if (log[i][0] != 0x54) continue;
      // Puts the little-endian size back together. The top byte is made unsigned before the shift,
      // because shifting it into the sign bit of an int could overflow.
      const uint32_t size = log[i][2] | log[i][3] << 8 | log[i][4] << 16 | uint32_t(log[i][5]) << 24;
      EXPECT_EQ(size, n);
      ++chunks;
    }
    EXPECT_EQ(chunks, (n + 53) / 54);
    EXPECT_EQ(firmware("hs"), image);
  }
}

TEST_F(McuEngine, ALoaderThatFailsIsNeverReportedAsFlashed) {
  const auto image = imgtest::partBytes(3, 300);
  struct Case {
    const char* fault;
    uint64_t n;
    int32_t error, engineError;
    const char16_t* message;
  } cases[] = {
      // Never ready: the data is not sent to a loader that did not ask for it.
      {"never-ready", 0, 1460, 0, u"No 'Download in Progress' status. Attempt: 3"},
      // Never finishes: no confirmation, no success.
      {"stall", 0, 1460, 0, u"No 'Upgrade Done' status. Attempt: 3"},
      // The loader's error byte 0xFF reads as 65535.
      {"fail", 0, 29, 65535, u"The 'Upgrade Failed' status was received"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    // Every case gets a newly plugged loader, so neither the fault nor the log of the case before
    // it carries over.
    plug("headset-1f4a", "1-1", "hs");
    const auto before = firmware("hs");
    fault("hs", c.fault, c.n);
    const ChipUpdateResult r = run(image);
    EXPECT_EQ(r.error, c.error);
    // The loader's own code is kept apart from the engine's error. It stays 0 when the engine gave
    // up waiting and the loader reported no failure.
    EXPECT_EQ(r.engineError, c.engineError);
    EXPECT_EQ(r.message, c.message);
    EXPECT_FALSE(r.isVerified);
    EXPECT_FALSE(r.isRebooted);
    EXPECT_EQ(firmware("hs"), before) << "the old firmware still runs";
    if (std::string(c.fault) == "never-ready") {
      EXPECT_EQ(reportsOf("hs", 0x54), 0u);
    }
    // Every attempt starts over with report 53. Attempts are numbered from 0, which is why the
    // last message says 3.
    EXPECT_EQ(reportsOf("hs", 0x53), 4u) << "four attempts";
    ASSERT_EQ(bus.unplug("hs"), 0u);
  }
}

TEST_F(McuEngine, ACorruptedAnswerCostsOneAttempt) {
  plug("headset-1f4a", "1-1", "hs");
  // The first attempt is lost to the bad answer and the second succeeds, hence two 53 reports and
  // a result without error.
  fault("hs", "corrupt", 2);
  const auto image = imgtest::partBytes(4, 200);
  const ChipUpdateResult r = run(image);
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(reportsOf("hs", 0x53), 2u);
  EXPECT_EQ(firmware("hs"), image);
}

TEST_F(McuEngine, APowerCutAtAnyReportFailsAndTheNextRunRepairs) {
  const auto image = imgtest::partBytes(5, 120);
  // 53, the polls, three chunks, CRC, activation, the polls: counted on a
  // clean run, so that every report of the update gets its cut.
  plug("headset-1f4a", "1-1", "hs");
  uint64_t reports = 0;
  // The counter may not be zero after plugging. The first call stores its start and the second
  // replaces that with the difference, which is the number of reports in one clean update.
  ASSERT_EQ(bus.withMcu("hs", [&](kwsim::McuLoader& m) { reports = m.reports(); }), 0u);
  ASSERT_EQ(run(image).error, 0);
  ASSERT_EQ(bus.withMcu("hs", [&](kwsim::McuLoader& m) { reports = m.reports() - reports; }), 0u);
  // 120 bytes make three chunks of 54, 54 and 12. With the start, CRC and activation reports that
  // is six, plus at least one poll before the data and one after the activation.
  ASSERT_GE(reports, 8u);
  ASSERT_EQ(bus.unplug("hs"), 0u);
  for (uint64_t cut = 1; cut <= reports; ++cut) {
    SCOPED_TRACE("cut at report " + std::to_string(cut) + " of " + std::to_string(reports));
    plug("headset-1f4a", "1-1", "hs");
    // Read before the cut, since the loader must still hold exactly this firmware afterwards,
    // wherever the power went.
    const auto old = firmware("hs");
    fault("hs", "cut", cut);
    const ChipUpdateResult r = run(image);
    EXPECT_NE(r.error, 0);
    EXPECT_FALSE(r.isVerified);
    EXPECT_EQ(firmware("hs"), old);
    // The headset comes back with its old firmware; the repair run flashes it.
    ASSERT_EQ(bus.powerOn("hs"), 0u);
    // Runs on the same simulated device after power returns, so whatever the interrupted update
    // left behind must not block a full one.
    const ChipUpdateResult again = run(image);
    EXPECT_EQ(again.error, 0) << kwplat::toUtf8(again.message);
    EXPECT_EQ(firmware("hs"), image);
    ASSERT_EQ(bus.unplug("hs"), 0u);
  }
}

TEST_F(McuEngine, RefusalsAndTestMode) {
  const auto image = imgtest::partBytes(6, 100);
  // Nothing plugged, or another vendor: the scan runs its 60 s.
  uint64_t slept = clock->sleptMs();
  ChipUpdateResult r = run(image);
  EXPECT_EQ(r.error, 1167);
  EXPECT_EQ(r.message, u"Device is not found!");
  EXPECT_GE(clock->sleptMs() - slept, 60000u);
  plug("headset-1f4a", "1-1", "hs");
  // The headset is plugged in now, but its vendor id no longer matches, so the result is the same
  // as with nothing there.
  device.vendorId = 0x1234;
  EXPECT_EQ(run(image).error, 1167);
  device.vendorId = 0x0ECB;

  // Product 600 has no report layout: four attempts at once, 1000 ms apart.
  slept = clock->sleptMs();
  // Serializing fails before anything is sent. Four attempts have three pauses between them, which
  // gives the 3000 ms below.
  r = run(image, 600);
  EXPECT_EQ(r.error, 50);
  EXPECT_EQ(r.message, u"Failed to serialize HId command to enter upgrade mode. Error: 50. Attempt: 3");
  EXPECT_EQ(clock->sleptMs() - slept, 3000u);
  EXPECT_TRUE(bus.writeLog("hs").empty());

  // Files.
  EXPECT_EQ(engine->update(800, 2, device, u"", nullptr, false).error, 87);
  r = engine->update(800, 2, device, u"/nonexistent/mcu.bin", nullptr, false);
  EXPECT_EQ(r.error, 2);
  EXPECT_EQ(r.message, u"File '/nonexistent/mcu.bin' (to firmware upgrade) is not found!");
  // An existing but empty file has a code of its own, different from a missing one.
  EXPECT_EQ(run({}).error, 4306);

  // Test mode scans, opens and reads, and sends nothing.
  progress.values.clear();
  r = run(image, 800, true);
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(progress.values.size(), 101u);
  EXPECT_TRUE(bus.writeLog("hs").empty());

  // Two headsets with the same ids: two HID interfaces.
  plug("headset-1f4a", "1-2", "hs2");
  r = run(image);
  EXPECT_EQ(r.error, 4);
  EXPECT_EQ(r.message, u"More than one device connected!");
}

TEST_F(McuEngine, AFeatureReportTooShortForAChunkIsRefusedWithoutWriting) {
  // The same headset with 32-byte reports: the 64-byte chunk does not fit.
  auto spec = kwsim::modelSpec("headset-1f4a");
  ASSERT_TRUE(spec);
  auto& d = spec->hid.front().reportDescriptor;
  // In a HID report descriptor, 95 is the Report Count item with one data byte. 0x3F is 63 data
  // bytes, which with the report ID makes 64.
  const uint8_t reportCount63[] = {0x95, 0x3F};
  const auto count = std::search(d.begin(), d.end(), std::begin(reportCount63), std::end(reportCount63));
  ASSERT_NE(count, d.end());
  // Changes only the item's data byte: 31 data bytes plus the ID make a 32-byte report, and the
  // descriptor keeps its length.
  count[1] = 0x1F;
  std::string key;
  // Plugs through the bus directly, because the fixture's plug() would look up the model again and
  // lose the edit.
  ASSERT_EQ(bus.plug(*spec, "1-1", "hs", key), 0u);
  const auto before = firmware("hs");
  const ChipUpdateResult r = run(imgtest::partBytes(7, 100));
  EXPECT_EQ(r.error, 87);
  EXPECT_EQ(r.message, u"Failed to write firmware bytes. Error: 87. Attempt: 3");
  EXPECT_FALSE(r.isVerified);
  EXPECT_EQ(reportsOf("hs", 0x54), 0u) << "no chunk reached the device";
  EXPECT_EQ(firmware("hs"), before);
}

TEST(McuStatusNames, Table) {
  EXPECT_EQ(mcuUpdateStatusName(0), u"Idle");
  EXPECT_EQ(mcuUpdateStatusName(3), u"Download Complete/Ready for Upgrade");
  EXPECT_EQ(mcuUpdateStatusName(7), u"Upgrade Done");
  EXPECT_EQ(mcuUpdateStatusName(8), u"Upgrade Failed");
  // A value without a name gives a fixed text, so a message can be built from whatever the loader
  // sends.
  EXPECT_EQ(mcuUpdateStatusName(65535), u"Unknown");
}

}  // namespace
