/*
 * Producers append lines to a shared queue under the mutex, and one background task swaps out the
 * whole queue and writes it to disk without holding the lock. Lines are accepted from a start
 * until the next stop. Stopping wakes the task, which writes the batch it then takes and ends.
 */
#include "app/firmware/async_file_writer.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/thread.h"
#include "platform/win32_error.h"

namespace KW {

namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";

// Flushing each write lets the later file_size check count the bytes.
bool writeAll(std::FILE* f, const std::string& bytes) {
  return bytes.empty() || (std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0);
}

}  // namespace

AsyncFileWriter::~AsyncFileWriter() { stop(); }

uint32_t AsyncFileWriter::start(const std::string& path, uint64_t sizeLimit) {
  if (running_.load()) return kwplat::err::AlreadyExists;
  // An ending run clears running_ just before it returns, so its task may still need a moment.
  if (task_.valid()) task_.wait();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  }
  {
    std::lock_guard l(mutex_);
    path_ = path;
    sizeLimit_ = sizeLimit;
    stopRequested_ = false;
    queue_.clear();
  }
  lastError_ = 0;
  // Set before the task starts; set afterwards, it could overwrite the false of a run that failed
  // at once.
  running_ = true;
  try {
    task_ = kwplat::startTask([this] { run(); });
  } catch (const std::system_error&) {
    running_ = false;
    std::lock_guard l(mutex_);
    stopRequested_ = true;
    return kwplat::err::CreateFailed;
  }
  wake_.notify_all();
  return 0;
}

uint32_t AsyncFileWriter::write(std::string line) {
  std::lock_guard l(mutex_);
  if (stopRequested_) return kwplat::err::Cancelled;
  if (line.empty()) return kwplat::err::InvalidParameter;
  if (queue_.size() >= kMaxQueuedLines) return kwplat::err::AppDataLimitExceeded;
  queue_.push_back(std::move(line));
  wake_.notify_all();
  return 0;
}

void AsyncFileWriter::stop() {
  {
    std::lock_guard l(mutex_);
    stopRequested_ = true;
  }
  wake_.notify_all();
  if (task_.valid()) task_.wait();
}

void AsyncFileWriter::run() {
  std::string path;
  uint64_t limit = 0;
  {
    std::lock_guard l(mutex_);
    path = path_;
    limit = sizeLimit_;
  }
  std::error_code ec;
  const bool existed = std::filesystem::exists(path, ec);
  std::FILE* f = std::fopen(path.c_str(), "ab");
  if (!f) {
    lastError_ = 110;
    running_ = false;
    return;
  }
  if (!existed && !writeAll(f, kBom)) {
    lastError_ = 29;
    std::fclose(f);
    running_ = false;
    return;
  }
  bool failed = false;
  for (bool last = false; !last && !failed;) {
    std::vector<std::string> batch;
    {
      std::unique_lock l(mutex_);
      wake_.wait(l, [&] { return stopRequested_ || !queue_.empty(); });
      batch.swap(queue_);
      // Read under the same lock as the swap: write refuses lines once stop is requested, so this
      // batch is the last.
      last = stopRequested_;
    }
    if (batch.empty()) continue;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) break;
    // Checked once per batch, so the file can pass the limit: with limit 10000, a 9990-byte file
    // takes a 500-byte batch whole, and the next batch finds 10490 and empties it first.
    if (size >= limit) {
      std::fclose(f);
      f = std::fopen(path.c_str(), "wb");
      if (!f) {
        lastError_ = 110;
        break;
      }
      if (!writeAll(f, kBom)) {
        lastError_ = 29;
        failed = true;
        break;
      }
    }
    for (const auto& line : batch) {
      if (!writeAll(f, line)) {
        lastError_ = 29;
        break;
      }
    }
  }
  if (f) std::fclose(f);
  running_ = false;
}

}  // namespace KW
