// A lock that a signal handler may take: an owner thread id and a count, no
// mutex and no allocation. Re-entrant on one thread; other threads spin with a
// short sleep (both async-signal-safe).
#pragma once

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

namespace KW::crash {

class ReentrantLock {
 public:
  void enter() {
    const pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
    if (owner_.load(std::memory_order_acquire) == self) {
      ++count_;
      return;
    }
    pid_t expected = 0;
    while (!owner_.compare_exchange_weak(expected, self, std::memory_order_acquire)) {
      expected = 0;
      const timespec pause{0, 1000000};
      ::nanosleep(&pause, nullptr);
    }
    count_ = 1;
  }

  void leave() {
    if (--count_ == 0) owner_.store(0, std::memory_order_release);
  }

  bool heldByCaller() const {
    return owner_.load(std::memory_order_acquire) == static_cast<pid_t>(::syscall(SYS_gettid));
  }

 private:
  std::atomic<pid_t> owner_{0};
  int count_ = 0;  // touched only by the owner
};

}  // namespace KW::crash
