// "Another updater runs", for the whole machine: a lock file in the folder
// every account shares ($KW_IPC_DIR, where the pipes of every user live when it
// is set, else /run/lock), held with flock for as long as the updater lives
// (the kernel drops it when the process ends, so no stale lock is left
// behind). As with a global named mutex, any account may hold the name.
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
