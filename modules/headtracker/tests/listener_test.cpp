// The device listener over a notifier the test drives by hand.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

#include "modules/headtracker/device_listener.h"
#include "platform/devices/device_backend.h"
#include "platform/ids.h"
#include "platform/win32_error.h"

namespace err = kwplat::err;
using Wendrel::DeviceListener;

namespace {

// Holds a single callback and runs it on whichever thread calls fire(), here the test's own. A
// callback seen on another thread therefore proves that the listener moved the change to its own
// thread.
class HandNotifier : public kwplat::usb::IDeviceNotifier {
 public:
  struct Sub : kwplat::usb::ISubscription {
    HandNotifier* owner;
    explicit Sub(HandNotifier* o) : owner(o) {}
    // fire() holds the same mutex while the callback runs, so once this destructor returns no
    // callback is running and none can start. Dropping the subscription from within the callback
    // itself would deadlock, because the mutex is not recursive.
    ~Sub() override {
      std::lock_guard l(owner->m);
      owner->callback = nullptr;
    }
  };
  uint32_t subscribe(std::optional<kwplat::Guid> filter, kwplat::usb::DeviceChangeCallback cb,
                     std::unique_ptr<kwplat::usb::ISubscription>& out) override {
    // A forced failure leaves both the stored callback and `out` untouched, as if nobody had
    // subscribed.
    if (failWith) return failWith;
    std::lock_guard l(m);
    sawFilter = filter.has_value();
    callback = std::move(cb);
    out = std::make_unique<Sub>(this);
    return 0;
  }
  // False means that nobody is subscribed, which the tests use to see that stop() has dropped the
  // subscription.
  bool fire(kwplat::usb::DeviceChange kind, const std::string& path) {
    std::lock_guard l(m);
    if (!callback) return false;
    callback(kind, kwplat::devclass::Hid, path);
    return true;
  }
  std::mutex m;
  kwplat::usb::DeviceChangeCallback callback;
  bool sawFilter = true;
  uint32_t failWith = 0;
};

// The path is copied out of the callback's pointer; hasPath keeps a null path apart from an empty
// one, since both are stored as "".
struct Call {
  DeviceListener::ConnectType type;
  bool hasPath;
  std::string path;
  uint32_t thread;
};

class ListenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_shared<kwplat::DeviceBackend>();
    backend->notifier = notifier_;
    kwplat::setDeviceBackend(backend);
  }
  // Each test's listener is a local of the test body, so it is gone before the backend is removed
  // and before the events it points to are destroyed.
  void TearDown() override { kwplat::setDeviceBackend(nullptr); }

  // react_ runs after the call is recorded and with m_ released, so a reaction that blocks does
  // not stop the test from reading or waiting for calls.
  DeviceListener::Callback recorder() {
    return [this](DeviceListener::ConnectType t, const char* p) {
      {
        std::lock_guard l(m_);
        calls_.push_back({t, p != nullptr, p ? p : "", kwplat::currentThreadId()});
      }
      cv_.notify_all();
      if (react_) react_();
    };
  }
  bool waitCalls(size_t n) {
    std::unique_lock l(m_);
    return cv_.wait_for(l, std::chrono::seconds(5), [&] { return calls_.size() >= n; });
  }

  std::shared_ptr<HandNotifier> notifier_ = std::make_shared<HandNotifier>();
  kwplat::Event stop_, ready_;
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<Call> calls_;
  std::function<void()> react_;
};

TEST_F(ListenerTest, EveryKindOfChangeCallsBackOnTheListenersThread) {
  DeviceListener listener(&stop_, &ready_);
  ASSERT_EQ(listener.start(recorder()), 0u);
  EXPECT_FALSE(notifier_->sawFilter);  // interfaces of every class
  ASSERT_TRUE(notifier_->fire(kwplat::usb::DeviceChange::Arrival, "/dev/hidraw3"));
  ASSERT_TRUE(notifier_->fire(kwplat::usb::DeviceChange::Other, "/dev/ignored"));
  ASSERT_TRUE(notifier_->fire(kwplat::usb::DeviceChange::Removal, "/dev/hidraw3"));
  ASSERT_TRUE(waitCalls(3));
  std::lock_guard l(m_);
  EXPECT_EQ(calls_[0].type, DeviceListener::Arrival);
  EXPECT_EQ(calls_[0].path, "/dev/hidraw3");
  EXPECT_EQ(calls_[1].type, DeviceListener::Other);
  EXPECT_FALSE(calls_[1].hasPath);  // a change that is neither arrival nor removal has no path
  EXPECT_EQ(calls_[2].type, DeviceListener::Removal);
  EXPECT_NE(calls_[0].thread, kwplat::currentThreadId());
  EXPECT_EQ(calls_[0].thread, calls_[2].thread);
}

TEST_F(ListenerTest, StartResults) {
  DeviceListener missing(nullptr, &ready_);
  EXPECT_EQ(missing.start(recorder()), err::BadEnvironment);
  EXPECT_FALSE(notifier_->callback);  // no thread subscribed

  DeviceListener listener(&stop_, &ready_);
  ASSERT_EQ(listener.start(recorder()), 0u);
  // A second start leaves the running listener and its callback alone.
  EXPECT_EQ(listener.start([](DeviceListener::ConnectType, const char*) {}), err::AlreadyExists);
  ASSERT_TRUE(notifier_->fire(kwplat::usb::DeviceChange::Arrival, "/dev/hidraw0"));
  EXPECT_TRUE(waitCalls(1));
  listener.stop();
  EXPECT_FALSE(notifier_->fire(kwplat::usb::DeviceChange::Arrival, "/dev/hidraw0"));

  // start() has to hand back the subscription's own error, and a failed start must leave the
  // listener able to start again.
  notifier_->failWith = err::AccessDenied;
  EXPECT_EQ(listener.start(recorder()), err::AccessDenied);
  notifier_->failWith = 0;
  EXPECT_EQ(listener.start(recorder()), 0u);  // and again after a stop
}

// The first callback is held inside react_ while a second change is queued and stop() begins on
// another thread. Once the first is let go, the queued change must be dropped, so the count stays
// at 1.
TEST_F(ListenerTest, NothingIsDeliveredAfterStop) {
  DeviceListener listener(&stop_, &ready_);
  std::promise<void> inside;
  std::promise<void> release;
  auto released = release.get_future().share();
  std::atomic<int> seen{0};
  react_ = [&] {
    // The increment yields the old value, so only the first delivery blocks; a wrong second one
    // would still be counted.
    if (seen++ == 0) {
      inside.set_value();
      released.wait();
    }
  };
  ASSERT_EQ(listener.start(recorder()), 0u);
  ASSERT_TRUE(notifier_->fire(kwplat::usb::DeviceChange::Arrival, "/dev/a"));
  inside.get_future().wait();
  // Queued behind the callback in progress.
  ASSERT_TRUE(notifier_->fire(kwplat::usb::DeviceChange::Arrival, "/dev/b"));
  auto stopper = std::async(std::launch::async, [&] { listener.stop(); });
  while (!stop_.tryConsume()) std::this_thread::yield();
  // The loop above returns once stop() has signalled stop_, but it takes that signal away. Setting
  // the event again gives it back to the listener's thread, before the callback is released.
  stop_.set();
  release.set_value();
  stopper.get();
  EXPECT_EQ(seen.load(), 1);
}

// Here stop() runs on the listener's own thread, where waiting for that thread to end could never
// finish. The promise is fulfilled only if stop() returns.
TEST_F(ListenerTest, StopFromInsideTheCallbackDoesNotWaitForItself) {
  DeviceListener listener(&stop_, &ready_);
  std::promise<void> stopped;
  react_ = [&] {
    listener.stop();
    stopped.set_value();
  };
  ASSERT_EQ(listener.start(recorder()), 0u);
  ASSERT_TRUE(notifier_->fire(kwplat::usb::DeviceChange::Arrival, "/dev/a"));
  ASSERT_EQ(stopped.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
  react_ = nullptr;
  EXPECT_EQ(listener.start(recorder()), 0u);  // the old thread ended once its callback returned
}

}  // namespace
