#include "platform/sync.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace kwplat {

Event::Event(Reset reset, bool initiallySet) : reset_(reset) {
  fd_ = ::eventfd(initiallySet ? 1 : 0, EFD_CLOEXEC | EFD_NONBLOCK);
}

Event::~Event() {
  if (fd_ >= 0) ::close(fd_);
}

void Event::set() {
  if (fd_ < 0) return;
  // The counter only has to become non-zero; a full counter (EAGAIN) is set too.
  const uint64_t one = 1;
  ssize_t r;
  do {
    r = ::write(fd_, &one, sizeof one);
  } while (r < 0 && errno == EINTR);
}

void Event::reset() {
  if (fd_ < 0) return;
  uint64_t value;
  ssize_t r;
  do {
    r = ::read(fd_, &value, sizeof value);
  } while (r < 0 && errno == EINTR);
}

bool Event::tryConsume() {
  if (fd_ < 0) return false;
  if (reset_ == Reset::Auto) {
    uint64_t value;
    ssize_t r;
    do {
      r = ::read(fd_, &value, sizeof value);
    } while (r < 0 && errno == EINTR);
    return r == sizeof value;
  }
  pollfd p{fd_, POLLIN, 0};
  return pollFor({&p, 1}, 0) > 0;
}

bool Event::wait(uint32_t timeoutMs) {
  const uint64_t deadline = deadlineAfter(timeoutMs);
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    const int n = pollFor({&p, 1}, timeoutMs == kInfinite ? kInfinite : msUntil(deadline));
    if (n <= 0) return false;
    // Another waiter may have consumed an auto-reset event first.
    if (tryConsume()) return true;
    if (timeoutMs != kInfinite && msUntil(deadline) == 0) return false;
  }
}

uint64_t monotonicNs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

uint64_t deadlineAfter(uint32_t timeoutMs) {
  if (timeoutMs == kInfinite) return UINT64_MAX;
  return monotonicNs() + static_cast<uint64_t>(timeoutMs) * 1000000ull;
}

uint32_t msUntil(uint64_t deadlineNs) {
  if (deadlineNs == UINT64_MAX) return kInfinite;
  const uint64_t now = monotonicNs();
  if (now >= deadlineNs) return 0;
  // Round up so that a wait never ends just before its deadline.
  const uint64_t ms = (deadlineNs - now + 999999ull) / 1000000ull;
  return ms >= kInfinite ? kInfinite - 1 : static_cast<uint32_t>(ms);
}

int pollFor(std::span<pollfd> fds, uint32_t timeoutMs) {
  const uint64_t deadline = deadlineAfter(timeoutMs);
  for (;;) {
    const uint32_t left = msUntil(deadline);
    const int ms = left == kInfinite ? -1 : static_cast<int>(left > 0x7FFFFFFF ? 0x7FFFFFFF : left);
    const int n = ::poll(fds.data(), fds.size(), ms);
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace kwplat
