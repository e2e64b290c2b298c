// "Another updater runs": a lock file in the user's private temporary folder,
// held with flock for as long as the updater lives (the kernel drops it when the
// process ends, so no stale lock is left behind).
#pragma once

#include <cstdint>
#include <string>

class ISingleInstanceLock {
 public:
  virtual ~ISingleInstanceLock() = default;
  // 0 with otherRuns set when another updater holds the lock, or the error of
  // the lock file (then the caller goes on as if alone).
  [[nodiscard]] virtual uint32_t acquire(bool& otherRuns) = 0;
};

inline constexpr char kUpdaterInstanceName[] = "KW_FIRMWARE_UPDATER_A5716AE7-7314-4353-A905-134C3C28C308";

class FileInstanceLock final : public ISingleInstanceLock {
 public:
  ~FileInstanceLock() override;
  [[nodiscard]] uint32_t acquire(bool& otherRuns) override;

 private:
  int fd_ = -1;
};
