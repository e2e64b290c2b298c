// The update worker in virtual time on an in-process simulated bus, with the
// test chip engine: the chips' order by the headset's vendor, the pauses as a
// time budget, exit-on-error, refused jobs and their replies, the progress
// rate limit, the desktop program leaving inside a pause; and the product
// plans' refusals with their messages.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "fwupdater/pellith/testing/fake_chip_engine.h"
#include "fwupdater/pellith/tests/image_builder.h"
#include "fwupdater/pellith/tests/temp_folder.h"
#include "fwupdater/pellith/update_manager.h"
#include "platform/text.h"
#include "tools/devsim/inprocess_backend.h"
#include "tools/devsim/sim_bus.h"

namespace {

// Virtual time that tells the test of every sleep.
class WatchedClock final : public IUpdaterClock {
 public:
  uint64_t nowMs() override { return time.nowMs(); }
  void sleepMs(uint32_t ms) override {
    time.sleepMs(ms);
    if (onSleep) onSleep(ms);
  }
  VirtualUpdaterClock time;
  std::function<void(uint32_t)> onSleep;
};

// The test engine, counting the chips it was asked to flash.
class CountingEngine final : public IFirmwareUpdater {
 public:
  CountingEngine(std::shared_ptr<IUpdaterClock> clock, std::shared_ptr<kwplat::DeviceBackend> devices)
      : inner(std::move(clock), std::move(devices)) {}
  ChipUpdateResult update(int32_t productType, int32_t chipId, const KW::DeviceInfo& device,
                          const std::u16string& file, KW::IFirmwareProgressCallback* callback,
                          bool testMode) override {
    chips.push_back(chipId);
    const ChipUpdateResult r = inner.update(productType, chipId, device, file, callback, testMode);
    ++finished;
    return r;
  }
  FakeChipEngine inner;
  std::vector<int32_t> chips;
  int finished = 0;
};

class Worker : public ::testing::Test {
 protected:
  void SetUp() override {
    backend = std::make_unique<kwsim::InProcessBackend>(bus);
    engine = std::make_unique<CountingEngine>(clock, backend->backend());
    UpdaterEnvironment env;
    env.clock = clock;
    env.devices = backend->backend();
    env.engine = [this](SdkType) { return engine.get(); };
    env.replies = [this](const std::u16string& text) { replies.push_back(kwplat::toUtf8(text)); };
    manager = std::make_unique<UpdateManager>(env);
  }
  void plug(const std::string& model, const std::string& key = "hs") {
    auto spec = kwsim::modelSpec(model);
    ASSERT_TRUE(spec);
    std::string out;
    ASSERT_EQ(bus.plug(*spec, "1-1", key, out), 0u);
  }
  UpdateJob daskJob(std::vector<int32_t> chips) { return job(800, 0x0ECB, 0x1F4A, chips); }
  static UpdateJob job(int32_t product, uint16_t vendor, uint16_t productId, std::vector<int32_t> chips,
                       const std::u16string& file = u"/nonexistent") {
    UpdateJob j;
    j.productType = product;
    j.device.vendorId = vendor;
    j.device.productId = productId;
    for (int32_t c : chips) j.chips.push_back({file, SdkType::Unknown, c, false});
    return j;
  }
  std::vector<std::string> withoutProgress() const {
    std::vector<std::string> out;
    for (const auto& r : replies)
      if (r.find("-state 101") == std::string::npos) out.push_back(r);
    return out;
  }
  // The desktop program closes the connection.
  void desktopLeaves() { manager->onDisconnected(4242, 1, 0, 0); }

  kwsim::SimBus bus;
  std::unique_ptr<kwsim::InProcessBackend> backend;
  std::shared_ptr<WatchedClock> clock = std::make_shared<WatchedClock>();
  std::unique_ptr<CountingEngine> engine;
  std::unique_ptr<UpdateManager> manager;
  std::vector<std::string> replies;
};

TEST_F(Worker, ADesktopThatLeavesInThePauseBeforeAChipStartsNoFurtherChip) {
  plug("headset-1f4a");
  // Two seconds into the pause after the first chip.
  uint64_t since = 0;
  clock->onSleep = [&](uint32_t ms) {
    if (engine->finished == 1 && since < 2000 && (since += ms) >= 2000) desktopLeaves();
  };
  int successful = 0, faults = 0;
  manager->runJob(daskJob({2, 3, 0}), successful, faults);
  EXPECT_EQ(engine->chips, std::vector<int32_t>{2}) << "only the microcontroller, which ran before the pause";
  EXPECT_TRUE(bus.writeLog("hs").empty()) << "no mode report after the desktop program left";
  EXPECT_EQ(successful, 1);
}

TEST_F(Worker, ADesktopThatLeavesWhileAPreparationWaitsSendsNoModeReport) {
  // The headset shows up only after the desktop program has gone.
  int scans = 0;
  clock->onSleep = [this, &scans](uint32_t ms) {
    if (ms == 100 && ++scans == 10) {
      desktopLeaves();
      plug("headset-1f4a");
    }
  };
  const uint64_t before = clock->time.sleptMs();
  EXPECT_NE(manager->updateChip800(daskJob({3}).device, 3, u"/nonexistent", false, false), 0u);
  EXPECT_TRUE(bus.writeLog("hs").empty());
  EXPECT_TRUE(engine->chips.empty());
  EXPECT_LT(clock->time.sleptMs() - before, 30000u) << "the wait ends with the stop, not after 30 s";
}

TEST_F(Worker, ChipOrderByVendorAndThePausesAsATimeBudget) {
  // The test engine takes 300 ms per chip; the worker adds 5 s before every
  // chip after the first, 3 s after each preparation and 3 s more before a
  // microcontroller. Every identity is there at once, so nothing else waits.
  const struct {
    const char* what;
    const char* model;
    UpdateJob job;
    std::vector<int32_t> order;
    uint64_t budgetMs;
  } table[] = {
      {"Dask headset", "headset-1f4a", job(800, 0x0ECB, 0x1F4A, {0, 2, 3}), {2, 3, 0}, 900 + 10000 + 9000 + 3000},
      {"Dask in the wireless loader", "loader-170d-0101@headset-1f4a", job(800, 0x170D, 0x0101, {0, 2, 3}), {0, 2, 3},
       900 + 10000 + 9000 + 3000},
      {"Dask in the Bluetooth loader", "loader-be57-0101@headset-1f4a", job(800, 0xBE57, 0x0101, {0, 2, 3}),
       {3, 2, 0}, 900 + 10000 + 9000 + 3000},
      {"Dask without its microcontroller", "headset-1f4a", job(800, 0x0ECB, 0x1F4A, {0, 3}), {3, 0},
       600 + 5000 + 6000},
      {"Dask dongle alone", "headset-1f47", job(800, 0x0ECB, 0x1F47, {2, 1}), {1}, 300},
      {"Evrin headset", "headset-1f48", job(1000, 0x0ECB, 0x1F48, {0, 2}), {2, 0}, 600 + 5000 + 6000 + 3000},
      {"Evrin in the Bluetooth loader", "loader-be57-0238@headset-1f48", job(1000, 0xBE57, 0x0238, {0, 2}), {0, 2},
       600 + 5000 + 6000 + 3000},
      {"Belk", "headset-1f45", job(400, 0x0ECB, 0x1F45, {0}), {0}, 300},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    plug(row.model, "dev");
    engine->chips.clear();
    replies.clear();
    UpdateJob j = row.job;
    const uint64_t before = clock->time.sleptMs();
    manager->runOneJob(j);
    EXPECT_EQ(engine->chips, row.order);
    EXPECT_EQ(clock->time.sleptMs() - before, row.budgetMs);
    const auto got = withoutProgress();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), "-state 1");
    EXPECT_EQ(got.back(), "-successful " + std::to_string(row.order.size()) + " -faults 0 -state 2");
    EXPECT_FALSE(manager->updateInProgress());
    ASSERT_EQ(bus.unplug("dev"), 0u);
  }
}

TEST_F(Worker, ExitOnErrorSkipsTheChipsAfterAFailure) {
  char name[] = "/tmp/kwfail-XXXXXX";
  const int fd = ::mkstemp(name);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "FAIL", 4), 4);
  ::close(fd);
  for (const bool exitOnError : {true, false}) {
    SCOPED_TRACE(exitOnError);
    plug("loader-be57-0101@headset-1f4a", "dev");
    engine->chips.clear();
    replies.clear();
    // The Bluetooth chip, first for this vendor, refuses its image.
    UpdateJob j = job(800, 0xBE57, 0x0101, {0, 2, 3});
    for (auto& c : j.chips)
      if (c.chipId == 3) c.file = kwplat::toUtf16(name);
    j.exitOnError = exitOnError;
    manager->runOneJob(j);
    // Without exit-on-error the others still run their preparations, which
    // find the headset held in the Bluetooth loader.
    EXPECT_EQ(engine->chips, std::vector<int32_t>{3});
    EXPECT_EQ(withoutProgress().back(), exitOnError ? "-successful 0 -faults 1 -state 2" : "-successful 0 -faults 3 -state 2");
    ASSERT_EQ(bus.unplug("dev"), 0u);
  }
  ::unlink(name);
}

TEST_F(Worker, RefusedJobsAndTheirReplies) {
  const std::string started = "-state 1", none = "-successful 0 -faults 0 -state 2";
  const struct {
    const char* what;
    UpdateJob job;
    std::vector<std::string> replies;
  } table[] = {
      {"a Dask of another vendor", job(800, 0x1234, 0x1F4A, {2}),
       {started, "-error 87 -engineError 0 -message \"Failed to start firmware update. Invalid initial vendor type.\" -state 3",
        none}},
      {"an Evrin of another vendor", job(1000, 0x170D, 0x0101, {2}),
       {started, "-error 87 -engineError 0 -message \"Failed to start firmware update. Invalid initial vendor type.\" -state 3",
        none}},
      {"another product", job(500, 0x0ECB, 0x1F4A, {2}),
       {started, "-error 87 -engineError 0 -message \"Failed to start firmware update. Invalid initial product type.\" -state 3",
        none}},
      {"no chips", job(800, 0x0ECB, 0x1F4A, {}), {}},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    replies.clear();
    UpdateJob j = row.job;
    manager->runOneJob(j);
    EXPECT_EQ(replies, row.replies);
    EXPECT_TRUE(engine->chips.empty());
    EXPECT_FALSE(manager->updateInProgress());
  }
}

TEST_F(Worker, ProgressIsSentAtMostEvery100MsAndEachJobStartsAfresh) {
  const struct {
    uint64_t afterMs;  // since the report before
    bool sent;
  } table[] = {{0, true}, {40, false}, {40, false}, {70, true}, {100, false}, {1, true}, {101, true}};
  std::vector<std::string> expected;
  int percent = 0;
  for (const auto& row : table) {
    clock->time.advance(row.afterMs);
    manager->onProgress(9, float(++percent));
    if (row.sent) expected.push_back("-chipId 9 -progress " + std::to_string(percent) + ". -state 101");
  }
  EXPECT_EQ(replies, expected);

  // A job right after: its first report goes out although the last one was
  // sent in the same millisecond. The test engine reports 0, 25, 50, 75 and
  // 100 at 60 ms steps; the limit keeps 0, 50 and 100.
  plug("headset-1f45");
  replies.clear();
  UpdateJob j = job(400, 0x0ECB, 0x1F45, {0});
  manager->runOneJob(j);
  std::vector<std::string> progress;
  for (const auto& r : replies)
    if (r.find("-state 101") != std::string::npos) progress.push_back(r);
  EXPECT_EQ(progress, (std::vector<std::string>{"-chipId 0 -progress 0. -state 101", "-chipId 0 -progress 50. -state 101",
                                                "-chipId 0 -progress 100. -state 101"}));
}

// The product plans' refusals with their messages, on images in a private
// folder, a fresh updater for each.
class Plans : public imgtest::TempFolderTest {
 protected:
  std::string image(const std::string& product, const std::vector<imgtest::Part>& parts) {
    const std::string f = path("i" + std::to_string(++images) + ".img");
    imgtest::writeFile(f, imgtest::buildImage(product, parts));
    return f;
  }
  int images = 0;
};

TEST_F(Plans, RefusalsAndTheirMessages) {
  const auto a = imgtest::partBytes(1, 300), b = imgtest::partBytes(2, 200);
  const std::string belk = image("VELMORA BELK", {{0, a}});
  const std::string belkLower = image("velmora belk", {{0, a}});
  const std::string belkBad = image("VELMORA BELK", {{0, a, true}});
  const std::string cindra = image("VELMORA CINDRA", {{1, a}, {0, b}});
  const std::string cindraBad = image("VELMORA CINDRA", {{1, a, true}});
  const std::string dask = image("VELMORA DASK", {{2, a}, {3, b}});
  const std::string daskBad = image("VELMORA DASK", {{2, a, true}});
  const std::string evrin = image("VELMORA EVRIN", {{0, a}, {2, b}});
  const std::string missing = path("none.img");
  const std::string noFiles = "No files needed to update firmware were found (in the composite file)!";
  const struct {
    const char* what;
    int32_t product;
    uint16_t vendor, productId;
    std::string file;
    std::vector<int32_t> chips;
    uint32_t code;
    std::string message;
  } table[] = {
      {"Belk", 400, 0x0ECB, 0x1F45, belk, {}, 0, ""},
      {"Belk image named in lower case", 400, 0x0ECB, 0x1F4C, belkLower, {}, 0, ""},
      {"Belk of another vendor", 400, 0x170D, 0x1F45, belk, {}, 87,
       "Invalid vendor for the device to upgrade. VID: 5901. PID: 8005"},
      {"Belk of another product", 400, 0x0ECB, 0x1F46, belk, {}, 87,
       "Invalid product for the device to upgrade. VID: 3787. PID: 8006"},
      {"Belk image missing", 400, 0x0ECB, 0x1F45, missing, {}, 2, "Failed to parse image file!"},
      {"Belk given a Dask image", 400, 0x0ECB, 0x1F45, dask, {}, 13, "It is not 'VELMORA BELK' image file!"},
      {"Belk part with a bad CRC", 400, 0x0ECB, 0x1F45, belkBad, {}, 13,
       "Failed to check image file for 'VELMORA BELK'. Error: 13"},
      {"Cindra dongle", 600, 0x0ECB, 0x1F46, cindra, {1}, 0, ""},
      {"Cindra from the wireless loader, product 0102", 600, 0x170D, 0x0102, cindra, {1}, 87,
       "Invalid product for the device to upgrade. VID: 5901. PID: 258"},
      {"Cindra without a chip", 600, 0x0ECB, 0x1F46, cindra, {}, 13, "Invalid value for the 'Chip ID'!"},
      {"Cindra chip 2", 600, 0x0ECB, 0x1F46, cindra, {2}, 13, "Invalid value for the 'Chip ID'!"},
      {"Cindra without the chip's part", 600, 0x0ECB, 0x1F4B, cindraBad, {0}, 11, noFiles},
      {"Cindra part with a bad CRC", 600, 0x0ECB, 0x1F4B, cindraBad, {1}, 13,
       "Failed to check image file for 'VELMORA CINDRA'. Error: 13"},
      {"Dask", 800, 0x0ECB, 0x1F4A, dask, {2, 3}, 0, ""},
      {"Dask image missing", 800, 0x0ECB, 0x1F4A, missing, {2}, 11, "Failed to parse image file!"},
      {"Dask without chips", 800, 0x0ECB, 0x1F4A, dask, {}, 13, "Chip ID not defined!"},
      {"Dask asking for a part the image lacks", 800, 0x0ECB, 0x1F4A, dask, {0}, 11, noFiles},
      {"Dask part with a bad CRC", 800, 0xBE57, 0x0238, daskBad, {2}, 13,
       "Failed to check image file for 'VELMORA DASK'. Error: 13. Chip ID: 2"},
      {"Dask of another product", 800, 0xBE57, 0x0102, dask, {2}, 87,
       "Invalid product for the device to upgrade. VID: 48727. PID: 258"},
      {"Evrin", 1000, 0xBE57, 0x0101, evrin, {0, 2}, 0, ""},
      {"Evrin asking only for chip 1", 1000, 0x0ECB, 0x1F48, evrin, {1}, 11, noFiles},
      {"Evrin given a Dask image", 1000, 0x0ECB, 0x1F48, dask, {2}, 13, "It is not 'VELMORA EVRIN' image file!"},
      {"Evrin of the Dask's vendor", 1000, 0x170D, 0x0101, evrin, {2}, 87,
       "Invalid vendor for the device to upgrade. VID: 5901. PID: 257"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    UpdaterEnvironment env;
    env.clock = std::make_shared<VirtualUpdaterClock>();
    UpdateManager manager(env);
    KW::DeviceInfo device{};
    device.vendorId = row.vendor;
    device.productId = row.productId;
    std::u16string message;
    const std::u16string file = kwplat::toUtf16(row.file);
    uint32_t code = 0;
    switch (row.product) {
      case 400: code = manager.prepareUpdate400(message, device, file, false, false); break;
      case 600:
        code = manager.prepareUpdate600(message, device, file, row.chips.empty() ? -1 : row.chips.front(), false, false);
        break;
      case 800: code = manager.prepareUpdate800(message, device, file, row.chips, false, false, true); break;
      default: code = manager.prepareUpdate1000(message, device, file, row.chips, false, false, true);
    }
    EXPECT_EQ(code, row.code);
    EXPECT_EQ(kwplat::toUtf8(message), row.message);
  }
}

}  // namespace
