// The update worker in virtual time on an in-process simulated bus, with the
// test chip engine: the desktop program leaving inside one of the worker's
// pauses.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fwupdater/pellith/testing/fake_chip_engine.h"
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
    manager = std::make_unique<UpdateManager>(env);
  }
  void plug(const std::string& model, const std::string& key = "hs") {
    auto spec = kwsim::modelSpec(model);
    ASSERT_TRUE(spec);
    std::string out;
    ASSERT_EQ(bus.plug(*spec, "1-1", key, out), 0u);
  }
  UpdateJob daskJob(std::vector<int32_t> chips) {
    UpdateJob job;
    job.productType = 800;
    job.device.vendorId = 0x0ECB;
    job.device.productId = 0x1F4A;
    for (int32_t c : chips) job.chips.push_back({u"/nonexistent", SdkType::Unknown, c, false});
    return job;
  }
  // The desktop program closes the connection.
  void desktopLeaves() { manager->onDisconnected(4242, 1, 0, 0); }

  kwsim::SimBus bus;
  std::unique_ptr<kwsim::InProcessBackend> backend;
  std::shared_ptr<WatchedClock> clock = std::make_shared<WatchedClock>();
  std::unique_ptr<CountingEngine> engine;
  std::unique_ptr<UpdateManager> manager;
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

}  // namespace
