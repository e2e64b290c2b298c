/*
 * A worker thread polls one shared limit: start() and stop() rewrite the arming state under the
 * mutex, run() turns an overrun into the expired flag, and isExpired() reads it back.
 */
#include "modules/sftplib/watchdog_timer.h"

#include <chrono>

#include "platform/thread.h"

namespace sftp {

namespace {
constexpr auto kTick = std::chrono::milliseconds(100);

int64_t steadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

WatchdogTimer::WatchdogTimer(Clock clock) : clock_(clock ? std::move(clock) : Clock(steadyNs)) {
  std::promise<void> running;
  auto ready = running.get_future();
  thread_ = kwplat::startThread([this, &running] {
    running.set_value();
    run();
  });
  ready.wait();
}

WatchdogTimer::~WatchdogTimer() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void WatchdogTimer::run() {
  std::unique_lock lock(mutex_);
  while (!quit_) {
    // The stop signal ends the wait at once, so a timer is destroyed without
    // waiting out a tick.
    wake_.wait_for(lock, kTick, [this] { return quit_; });
    if (quit_) break;
    // Strictly greater, so a limit of 1000 ms read at exactly 1000 ms has not yet expired; active_
    // is dropped so that one start() gives at most one callback.
    if (active_ && clock_() - startNs_ > static_cast<int64_t>(timeoutMs_) * 1'000'000) {
      active_ = false;
      expired_ = true;
      if (callback_) callback_();
    }
  }
}

void WatchdogTimer::start(uint64_t timeoutMs, std::function<void()> callback) {
  std::lock_guard lock(mutex_);
  callback_ = std::move(callback);
  active_ = true;
  expired_ = false;
  startNs_ = clock_();
  timeoutMs_ = timeoutMs;
}

void WatchdogTimer::stop() {
  std::lock_guard lock(mutex_);
  // expired_ is left as it is, so an expiry can still be read after the step is disarmed.
  active_ = false;
}

bool WatchdogTimer::isExpired() const {
  std::lock_guard lock(mutex_);
  return expired_;
}

}  // namespace sftp
