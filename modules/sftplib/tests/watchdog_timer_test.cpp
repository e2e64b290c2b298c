#include "modules/sftplib/watchdog_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// A clock the test moves by hand; the worker's 100 ms tick still runs in real
// time, so an expiry shows within a few ticks.
struct FakeClock {
  std::atomic<int64_t> ns{1'000'000'000};
  sftp::WatchdogTimer::Clock fn() {
    return [this] { return ns.load(); };
  }
  void advanceMs(int64_t ms) { ns += ms * 1'000'000; }
};

bool becomesExpired(const sftp::WatchdogTimer& timer) {
  for (int i = 0; i < 100; ++i) {
    if (timer.isExpired()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool staysClear(const sftp::WatchdogTimer& timer) {
  // Three ticks of the worker.
  std::this_thread::sleep_for(std::chrono::milliseconds(350));
  return !timer.isExpired();
}

TEST(WatchdogTimer, ExpiresOnlyAfterTheLimitHasPassedAndCallsBackOnce) {
  FakeClock clock;
  sftp::WatchdogTimer timer(clock.fn());
  std::atomic<int> calls{0};
  timer.start(300000, [&] { ++calls; });
  clock.advanceMs(300000);  // exactly the limit: not yet
  EXPECT_TRUE(staysClear(timer));
  clock.advanceMs(1);
  EXPECT_TRUE(becomesExpired(timer));
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_EQ(calls.load(), 1);
}

TEST(WatchdogTimer, StopDisarmsAndStartRearmsFromNow) {
  FakeClock clock;
  sftp::WatchdogTimer timer(clock.fn());
  timer.start(1000);
  timer.stop();
  clock.advanceMs(5000);
  EXPECT_TRUE(staysClear(timer));

  timer.start(1000);
  clock.advanceMs(1001);
  ASSERT_TRUE(becomesExpired(timer));
  // A new step starts clear and counts from its own start.
  timer.start(1000);
  EXPECT_FALSE(timer.isExpired());
  clock.advanceMs(999);
  EXPECT_TRUE(staysClear(timer));
}

TEST(WatchdogTimer, RunWithWatchdogDisarmsAfterTheStep) {
  FakeClock clock;
  sftp::WatchdogTimer timer(clock.fn());
  const int result = sftp::runWithWatchdog(timer, 10, [&] { return 42; });
  EXPECT_EQ(result, 42);
  clock.advanceMs(100);
  EXPECT_TRUE(staysClear(timer));
}

}  // namespace
