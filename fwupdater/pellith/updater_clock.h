// Time for the updater: the millisecond tick and the fixed pauses of an update
// (5 s between chips, 30 s device waits, ...). Tests run them in virtual time.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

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

// Sleeps in real time and moves a virtual clock on by the same: for the waits
// on something that runs in real time (a chip maker's library thread) inside
// a run in virtual time, so that a library that is merely slow is not taken
// for one that stands still.
class RealTimeStepClock final : public IUpdaterClock {
 public:
  explicit RealTimeStepClock(std::shared_ptr<VirtualUpdaterClock> time) : time_(std::move(time)) {}
  uint64_t nowMs() override { return time_->nowMs(); }
  void sleepMs(uint32_t ms) override {
    real_.sleepMs(ms);
    time_->sleepMs(ms);
  }

 private:
  std::shared_ptr<VirtualUpdaterClock> time_;
  SystemUpdaterClock real_;
};
