// Time for the updater: the millisecond tick and the fixed pauses of an update
// (5 s between chips, 30 s device waits, ...). Tests run them in virtual time.
#pragma once

#include <atomic>
#include <cstdint>

class IUpdaterClock {
 public:
  virtual ~IUpdaterClock() = default;
  virtual uint64_t nowMs() = 0;
  virtual void sleepMs(uint32_t ms) = 0;
};

// The system's monotonic tick count and real sleeps.
class SystemUpdaterClock final : public IUpdaterClock {
 public:
  uint64_t nowMs() override;
  void sleepMs(uint32_t ms) override;
};

// Time that moves only when someone sleeps: a sleep returns at once and moves
// the clock on by its length. Any thread may use it.
class VirtualUpdaterClock final : public IUpdaterClock {
 public:
  explicit VirtualUpdaterClock(uint64_t startMs = 1000) : now_(startMs) {}
  uint64_t nowMs() override { return now_.load(); }
  void sleepMs(uint32_t ms) override {
    now_ += ms;
    slept_ += ms;
  }
  void advance(uint64_t ms) { now_ += ms; }
  // The total of all sleeps so far.
  uint64_t sleptMs() const { return slept_.load(); }

 private:
  std::atomic<uint64_t> now_;
  std::atomic<uint64_t> slept_{0};
};
