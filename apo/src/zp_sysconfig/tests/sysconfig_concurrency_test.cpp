#include <atomic>
#include <condition_variable>
#include <thread>

#include "sysconfig_fixture.h"

namespace {

// An event raised while another thread is inside a dispatch must still arrive.
TEST_F(SysConfigTest, EventRaisedDuringAnotherDispatchIsDelivered) {
  write(local + "/EqConfig.xml", eqDocument());
  ZPSysConfig* c = ZPSysConfig::acquire();
  ASSERT_TRUE(c->ready());
  std::mutex m;
  std::condition_variable cv;
  bool inHandler = false, release = false;
  std::atomic<int> headSizeCalls{0};
  int owner = 0;
  c->subscribe(ConfigEvent::CalibrationChanged, &owner, [&](const ConfigEvent&) {
    std::unique_lock lock(m);
    inHandler = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
  });
  c->subscribe(ConfigEvent::HeadSizeChanged, &owner, [&](const ConfigEvent&) { ++headSizeCalls; });

  std::thread a([&] { c->raise(ConfigEvent::CalibrationChanged); });
  {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return inHandler; });
  }
  std::thread b([&] { c->setHeadSize(0.17f); });
  // b is now queued behind a's dispatch, or about to be.
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  a.join();
  b.join();
  EXPECT_EQ(headSizeCalls.load(), 1);
  c->unsubscribe(&owner);
  ZPSysConfig::release();
}

}  // namespace
