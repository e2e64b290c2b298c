// Appends 8-bit text lines to one file from a queue on a thread of its own, so
// that the producers (the updater's output readers) never wait for the disk.
// The file is emptied (and starts again with a UTF-8 byte-order mark) once it
// has reached its size limit.
//
// start, write and stop may be called from any thread; stop must not be called
// on the writer's own thread (it never calls out).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace KW {

class AsyncFileWriter {
 public:
  static constexpr size_t kMaxQueuedLines = 10000;

  AsyncFileWriter() = default;
  ~AsyncFileWriter();
  AsyncFileWriter(const AsyncFileWriter&) = delete;
  AsyncFileWriter& operator=(const AsyncFileWriter&) = delete;

  // 0; 183 while the thread of an earlier start still runs; 1631 when no thread
  // could be started. Missing folders of a new file are created.
  [[nodiscard]] uint32_t start(const std::string& path, uint64_t sizeLimit);
  // 0 when queued; 1223 when not started or stopped; 87 for an empty line; 4403
  // when kMaxQueuedLines are waiting.
  [[nodiscard]] uint32_t write(std::string line);
  // Ends the thread once what is queued has been written: the last lines of a
  // failing child are the ones that say why.
  void stop();

  // Whether the thread of the current start still runs.
  bool running() const { return running_.load(); }
  // 0, 29 (a write failed) or 110 (the file could not be opened).
  uint32_t lastError() const { return lastError_.load(); }

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::string> queue_;
  bool stopRequested_ = true;
  std::string path_;
  uint64_t sizeLimit_ = 10000;
  std::atomic<uint32_t> lastError_{0};
  std::atomic<bool> running_{false};
  std::future<void> task_;
};

}  // namespace KW
