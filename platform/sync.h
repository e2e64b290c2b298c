// Events and waits on several of them at once, for code written around
// signalled events: an event is an eventfd, so it can sit in one poll() with
// sockets and other events.
#pragma once

#include <poll.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace kwplat {

inline constexpr uint32_t kInfinite = 0xFFFFFFFFu;

class Event {
 public:
  enum class Reset { Manual, Auto };

  explicit Event(Reset reset = Reset::Manual, bool initiallySet = false);
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  bool valid() const { return fd_ >= 0; }
  void set();
  void reset();
  // Whether the event is set; an auto-reset event is consumed by a true answer.
  bool tryConsume();
  // Waits until set (consuming an auto-reset event) or the time-out passes.
  [[nodiscard]] bool wait(uint32_t timeoutMs = kInfinite);
  // The descriptor that polls readable while the event is set. Never closed
  // while the Event lives, so waiters may keep it in their poll sets.
  int fd() const { return fd_; }
  bool autoReset() const { return reset_ == Reset::Auto; }

 private:
  int fd_ = -1;
  Reset reset_;
};

// One poll over `fds` (events as given in each entry's `events`), for at most
// timeoutMs (kInfinite waits without limit), restarted on EINTR with the time
// left. Returns the number of ready entries (0 on time-out, -1 with errno on
// failure); revents are filled in.
int pollFor(std::span<struct pollfd> fds, uint32_t timeoutMs);

// Milliseconds left until `deadlineNs` of the monotonic clock (0 when passed);
// kInfinite passes through.
uint64_t monotonicNs();
uint32_t msUntil(uint64_t deadlineNs);
uint64_t deadlineAfter(uint32_t timeoutMs);

}  // namespace kwplat
