// A time limit for one network step at a time, kept by a thread of its own.
//
// The worker looks every 100 ms whether the running limit has passed; it marks
// the timer expired and calls the callback (on the worker thread, under the
// timer's lock: the callback must not call back into the timer). Nothing is
// interrupted: a step sees the expiry only by asking isExpired() between its
// tries, so every wait inside a step must be short.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace sftp {

class WatchdogTimer {
 public:
  using Clock = std::function<int64_t()>;  // monotonic nanoseconds

  // The clock is the steady clock unless a test gives its own.
  explicit WatchdogTimer(Clock clock = {});
  ~WatchdogTimer();
  WatchdogTimer(const WatchdogTimer&) = delete;
  WatchdogTimer& operator=(const WatchdogTimer&) = delete;

  // Arms the timer afresh: expired is cleared and the limit counts from now.
  void start(uint64_t timeoutMs, std::function<void()> callback = {});
  void stop();
  bool isExpired() const;

 private:
  void run();

  Clock clock_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool quit_ = false;
  bool active_ = false;
  bool expired_ = false;
  uint64_t timeoutMs_ = 0;
  int64_t startNs_ = 0;
  std::function<void()> callback_;
  std::thread thread_;
};

// Runs `step` with the timer armed for `timeoutMs` and disarms it afterwards;
// the step itself decides how often it looks at timer.isExpired().
template <class Step>
auto runWithWatchdog(WatchdogTimer& timer, uint64_t timeoutMs, Step&& step) {
  timer.start(timeoutMs);
  struct Disarm {
    WatchdogTimer& t;
    ~Disarm() { t.stop(); }
  } disarm{timer};
  return step();
}

}  // namespace sftp
