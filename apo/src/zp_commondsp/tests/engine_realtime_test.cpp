// The audio thread's promise: process() allocates nothing, waits for no lock,
// writes no log line and meets no fresh page of memory (a first touch costs
// the kernel tens of microseconds), also while other threads reload the
// configuration.
// Every allocation of this test binary goes through the operator new below,
// which counts those made on a thread that has asked to be watched.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <cstdlib>
#include <new>
#include <thread>

#include <sys/resource.h>

#include "apo/src/zp_commondsp/zp3d_magic.h"
#include "engine_fixture.h"
#include "platform/debug_output.h"

// The replacement pairs malloc with free on purpose; once inlined into a test,
// the compiler would take it for a mismatched new and free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
thread_local bool t_watched = false;
std::atomic<long> g_watchedAllocations{0};
std::atomic<long> g_watchedLogLines{0};

long threadMinorFaults() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_minflt;
}
}  // namespace

void* operator new(std::size_t n) {
  if (t_watched) g_watchedAllocations.fetch_add(1);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (t_watched) g_watchedAllocations.fetch_add(1);
  return std::malloc(n == 0 ? 1 : n);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr uint32_t kFrames = 480;

class RealtimeTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    writeData(impulseSet());
    writeEq("EqConfig-Belk.xml",
            eqFile("<Filter type=\"Peaking\"><F0>1000</F0><QFactor>1</QFactor><dBGain>3</dBGain>"
                   "</Filter>",
                   200.0f,
                   "<Filter type=\"LowShelf\"><F0>100</F0><Slope>1</Slope><dBBoost>2</dBBoost>"
                   "</Filter>"));
    kwplat::setDebugOutputHook([](std::u16string_view) {
      if (t_watched) g_watchedLogLines.fetch_add(1);
    });
    g_watchedAllocations.store(0);
    g_watchedLogLines.store(0);
    watchedFaults = 0;
  }
  void TearDown() override {
    kwplat::setDebugOutputHook({});
    EngineTest::TearDown();
  }

  // Runs blocks on this thread with the counters watching only process().
  void watchedBlocks(ZP3DMagic& engine, int blocks, bool turnEveryBlock) {
    std::vector<float> in(8 * kFrames), out(2 * kFrames);
    for (size_t k = 0; k < in.size(); ++k) in[k] = float((k * 7919) % 200) / 200.0f - 0.5f;
    for (int b = 0; b < blocks; ++b) {
      if (turnEveryBlock) {
        const double h = 0.02 * b;  // about 2.3 degrees per block
        engine.setHeadOrientation(float(std::cos(h)), 0.0f, 0.0f, float(std::sin(h)));
      }
      const long faults = threadMinorFaults();
      t_watched = true;
      engine.process(in.data(), out.data());
      t_watched = false;
      watchedFaults += threadMinorFaults() - faults;
    }
  }

  long watchedFaults = 0;  // minor page faults inside process()
};

TEST_F(RealtimeTest, ProcessAllocatesNothingAndLogsNothing) {
  ZP3DMagic engine;
  ASSERT_TRUE(engine.init(48000, kFrames, 2, kLayout71));
  ASSERT_TRUE(engine.setHeadphoneType(kModelBelk));
  watchedBlocks(engine, 20, false);     // still head: the first blocks refresh
  watchedBlocks(engine, 20, true);      // a refresh in every block
  engine.setBypass(true);
  watchedBlocks(engine, 5, false);
  engine.setBypass(false);
  engine.setHeadSize(0.1778f);          // forces refreshes
  watchedBlocks(engine, 5, false);
  EXPECT_EQ(g_watchedAllocations.load(), 0);
  EXPECT_EQ(g_watchedLogLines.load(), 0);

  // The watch itself works: an allocation on a watched thread is counted.
  t_watched = true;
  auto* probe = new float[10];
  t_watched = false;
  delete[] probe;
  EXPECT_EQ(g_watchedAllocations.load(), 1);
}

// Memory the engine reserves at init is in place by the end of init: a block
// never waits for the kernel to map a page, not the first one after init nor
// one of a turning head whose loudspeakers meet new directions all the time.
TEST_F(RealtimeTest, ProcessMeetsNoFreshPage) {
  ZP3DMagic engine;
  ASSERT_TRUE(engine.init(48000, kFrames, 2, kLayout71));
  ASSERT_TRUE(engine.setHeadphoneType(kModelBelk));
  // An audio thread's host has its stack in place before it runs blocks; the
  // test thread's deeper pages are touched here for the same reason.
  {
    volatile char stack[512 * 1024];
    for (size_t i = 0; i < sizeof stack; i += 4096) stack[i] = 1;
  }
  // The first blocks run code for the first time, whose pages the kernel maps
  // then; they are not counted.
  watchedBlocks(engine, 3, false);
  watchedFaults = 0;
  watchedBlocks(engine, 300, true);  // about 690 degrees, many shifts of every vertex
  engine.setHeadSize(0.1778f);       // other shifts again
  watchedBlocks(engine, 100, true);
  EXPECT_EQ(watchedFaults, 0);
  EXPECT_EQ(g_watchedAllocations.load(), 0);
}

// The plug-in frame sets the head size on the audio thread. While another
// thread dispatches events to a handler that takes its time, the setters
// return at once: they store the value and queue the event, and a later
// dispatch from another thread delivers it.
TEST_F(RealtimeTest, HeadSizeSettersNeverWaitForADispatch) {
  ZP3DMagic engine;
  ASSERT_TRUE(engine.init(48000, kFrames, 2, kLayout71));
  ZPSysConfig* config = ZPSysConfig::acquire();
  ASSERT_TRUE(config->ready());
  std::mutex m;
  std::condition_variable cv;
  bool entered = false, released = false;
  int slowOwner = 0, listener = 0;
  std::atomic<int> headSizeEvents{0};
  config->subscribe(ConfigEvent::SystemDataLoaded, &slowOwner, [&](const ConfigEvent&) {
    std::unique_lock lock(m);
    entered = true;
    cv.notify_all();
    cv.wait(lock, [&] { return released; });
  });
  config->subscribe(ConfigEvent::HeadSizeChanged, &listener,
                    [&](const ConfigEvent&) { headSizeEvents.fetch_add(1); });
  std::thread dispatcher([&] { config->raise(ConfigEvent::SystemDataLoaded); });
  {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return entered; });
  }
  // The dispatcher holds the broker lock inside the slow handler now.
  const auto t0 = std::chrono::steady_clock::now();
  t_watched = true;
  EXPECT_TRUE(engine.setHeadSize(0.1778f));
  EXPECT_TRUE(engine.setHeadSizePreset(0));
  t_watched = false;
  const auto took = std::chrono::steady_clock::now() - t0;
  bool stillInHandler;
  {
    std::lock_guard lock(m);
    stillInHandler = !released;
    released = true;
  }
  cv.notify_all();
  dispatcher.join();
  EXPECT_TRUE(stillInHandler);
  std::printf("setHeadSize and setHeadSizePreset during a dispatch: %.1f us\n",
              std::chrono::duration<double, std::micro>(took).count());
  EXPECT_FLOAT_EQ(config->headSize(), 0.1143f);
  EXPECT_EQ(g_watchedAllocations.load(), 0);
  EXPECT_EQ(g_watchedLogLines.load(), 0);
  // Queued, not lost: the next dispatch on any other thread delivers it once.
  EXPECT_EQ(headSizeEvents.load(), 0);
  config->dispatchEvents();
  EXPECT_EQ(headSizeEvents.load(), 1);
  // The loudspeakers follow the stored value at their next block.
  watchedBlocks(engine, 1, false);
  EXPECT_FLOAT_EQ(engine.sources()[0].first->virtualizer->itd.radius.load(),
                  ITDModel::clampRadius(0.1143f * 0.5f));
  config->unsubscribe(&slowOwner);
  config->unsubscribe(&listener);
  ZPSysConfig::release();
}

TEST_F(RealtimeTest, ReloadsOnOtherThreadsNeverReachTheAudioThread) {
  ZP3DMagic engine;
  ASSERT_TRUE(engine.init(48000, kFrames, 2, kLayout71));
  std::atomic<bool> stop{false};
  std::atomic<int> reloads{0};
  std::thread loader([&] {
    ZPSysConfig* config = ZPSysConfig::acquire();
    int i = 0;
    while (!stop.load()) {
      config->loadEqConfig(folder + (i % 2 == 0 ? "/EqConfig-Belk.xml" : "/EqConfig.xml"));
      config->setHeadSize(i % 2 == 0 ? 0.14f : 0.16f);
      config->raise(ConfigEvent::SystemDataLoaded);
      ++i;
      reloads.store(i);
    }
    ZPSysConfig::release();
  });
  std::thread tracker([&] {
    for (int i = 0; !stop.load(); ++i) {
      const double h = 0.01 * (i % 300);
      engine.setHeadOrientation(float(std::cos(h)), 0.0f, 0.0f, float(std::sin(h)));
      std::this_thread::yield();
    }
  });
  // At least a few reloads overlap the blocks, however the threads are scheduled.
  for (int round = 0; round < 200 && (round < 20 || reloads.load() < 5); ++round) {
    watchedBlocks(engine, 5, false);
  }
  stop.store(true);
  loader.join();
  tracker.join();
  EXPECT_GE(reloads.load(), 5);
  EXPECT_EQ(g_watchedAllocations.load(), 0);
  EXPECT_EQ(g_watchedLogLines.load(), 0);
}

}  // namespace
