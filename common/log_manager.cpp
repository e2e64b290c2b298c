/*
 * Turns log lines into records and writes them to a file from one background thread. A LogClient
 * gathers text, and its destructor hands a LogRecord to push(), which filters it, writes the
 * console and debugger copies on the calling thread and appends it to a bounded queue. The writer
 * in run() takes the whole queue at once and writes it without holding the queue lock, so a slow
 * disk does not hold up callers. Starts and stops are counted; the last stop sets stopped_ under
 * the queue lock and joins the writer after its final batch.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "common/log.h"
#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/ids.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "platform/win32_error.h"

namespace KW {
namespace {

namespace err = kwplat::err;

// Indexed directly by LogLevel, hence the empty entry for level 0. hasLevelTag() is the bounds
// check for this table, so the two must change together.
constexpr std::u16string_view kLevelTags[] = {u"", u"FTL", u"ERR", u"WRN", u"INF", u"DBG", u"TRC"};
// Lines are gathered per batch and written in pieces of about this size.
constexpr size_t kWriteChunkBytes = 256 * 1024;

void appendAscii(std::u16string& out, const char* ascii) {
  while (*ascii) out.push_back(static_cast<char16_t>(*ascii++));
}

bool hasLevelTag(uint32_t level) { return level >= 1 && level <= 6; }

void appendTagAndText(std::u16string& out, const LogRecord& r) {
  if (r.tag.empty()) {
    out += u"-] ";
  } else {
    out += r.tag;
    out += u"] ";
  }
  out += r.text;
}

// The cost of a record against the byte limit: a tag of 3 units and a text of 10 add 26 bytes to
// the size of the struct.
size_t recordBytes(const LogRecord& r) {
  return sizeof(LogRecord) + (r.tag.size() + r.text.size()) * sizeof(char16_t);
}

void appendUtf16Le(std::string& out, std::u16string_view text) {
  static_assert(sizeof(char16_t) == 2);
  // Splitting each unit by arithmetic keeps the file little-endian on any host: 0x20AC becomes AC
  // 20.
  for (char16_t unit : text) {
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
  }
}

bool writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  // write() may take fewer bytes than offered, so the loop goes on from where it stopped. A call
  // interrupted by a signal is retried; after another error, the bytes written so far stay in the
  // file.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

class LogManager {
 public:
  static LogManager& instance() {
    static LogManager manager;
    return manager;
  }

  ~LogManager() {
    // At exit the writer is stopped whatever the count, so that queued lines are
    // written and no thread outlives the module.
    std::lock_guard lock(startStopLock_);
    if (users_ > 0) {
      // One user is left on paper, so that the single decrement in stopLocked() reaches zero and
      // really stops the writer.
      users_ = 1;
      stopLocked();
    }
  }

  uint32_t start(const std::u16string& defaultTag) {
    std::lock_guard lock(startStopLock_);
    if (!defaultTag.empty()) {
      std::lock_guard tagLock(tagLock_);
      defaultTag_ = defaultTag;
    }
    // Cleared before the thread exists: run() would otherwise find stopped_ set and leave after
    // its first pass.
    stopped_ = false;
    ++users_;
    if (writer_.joinable()) return err::Success;
    try {
      writer_ = kwplat::startThread([this] { run(); });
    } catch (const std::system_error&) {
      stopped_ = true;
      --users_;
      return err::CreateFailed;
    }
    cv_.notify_all();
    return err::Success;
  }

  void stop() {
    std::lock_guard lock(startStopLock_);
    stopLocked();
  }

  // The console and debugger copies go out before the queue is tried, so a line refused for a full
  // queue may already have been shown there.
  uint32_t push(const LogRecord& whole) {
    if (stopped_) return err::Cancelled;
    // The maximum is signed and may be negative. Without the clamp to 0, -1 would turn into
    // 4294967295 and let every level but 0 through.
    if (whole.level == 0 || whole.level > static_cast<uint32_t>(std::max(maxLevel_.load(), 0)))
      return err::NotSupported;
    // Stays empty for lines of normal length, which are used in place. A text of kMaxLogLineChars
    // + 5 units keeps its first kMaxLogLineChars units and ends in " [... 5 characters left out]".
    LogRecord cut;
    if (whole.text.size() > kMaxLogLineChars) {
      cut.time = whole.time;
      cut.threadId = whole.threadId;
      cut.level = whole.level;
      cut.tag = whole.tag;
      cut.text = whole.text.substr(0, kMaxLogLineChars) + u" [... " +
                 kwplat::toUtf16(std::to_string(whole.text.size() - kMaxLogLineChars)) + u" characters left out]";
    }
    const LogRecord& r = whole.text.size() > kMaxLogLineChars ? cut : whole;

    const bool console = consoleOutput_, debugger = debuggerOutput_;
    if (console || debugger) {
      std::u16string line = formatShortLogLine(r);
      if (console) {
        line += u"\r\n";
        kwplat::consoleOutput(line);
      }
      if (debugger) kwplat::debugOutput(line);
    }

    if (fileOutput_) {
      const size_t bytes = recordBytes(r);
      std::lock_guard lock(queueLock_);
      // Checked again under the lock: the writer's last batch is taken under it
      // after stop, so a record appended here is never stranded.
      if (stopped_) return err::Cancelled;
      // Either limit refuses the new record and keeps those already queued. The writer is woken so
      // that later lines find room.
      if (queue_.size() >= maxRecords_ || queuedBytes_ + bytes > maxBytes_) {
        cv_.notify_one();
        return err::AppDataLimitExceeded;
      }
      queue_.push_back(r);
      queuedBytes_ += bytes;
      cv_.notify_one();
    }
    return err::Success;
  }

  std::u16string defaultTag() {
    std::lock_guard lock(tagLock_);
    return defaultTag_;
  }

  uint32_t setFile(const std::u16string& path, uint64_t maxSize) {
    {
      std::lock_guard lock(settingsLock_);
      path_ = path;
      maxFileSize_ = maxSize;
    }
    // The path is stored before the output is switched on, so the writer never opens a file under
    // the old settings because of this call. The file itself is opened with the next batch, so an
    // open error does not show in the result.
    setFileOutput(true);
    return err::Success;
  }

  void disableFile() { setFileOutput(false); }

  // Switched under the queue lock: the writer tests the switch in its wait, and
  // a change made between that test and its sleep would otherwise wake nobody,
  // leaving a disabled file open.
  void setFileOutput(bool on) {
    {
      std::lock_guard lock(queueLock_);
      fileOutput_ = on;
    }
    cv_.notify_one();
  }

  void setQueueLimits(size_t records, size_t bytes) {
    std::lock_guard lock(queueLock_);
    maxRecords_ = records;
    maxBytes_ = bytes;
  }

  void setWriterHook(std::function<void()> hook) {
    std::lock_guard lock(queueLock_);
    writerHook_ = std::move(hook);
  }

  void setRecreateHook(std::function<bool()> hook) {
    std::lock_guard lock(queueLock_);
    recreateHook_ = std::move(hook);
  }

  bool isStopped() const { return stopped_; }
  int maxLevel() const { return maxLevel_; }
  void setMaxLevel(int level) { maxLevel_ = level; }

  std::atomic<bool> debuggerOutput_{false};
  std::atomic<bool> consoleOutput_{false};

 private:
  LogManager() = default;

  // The caller holds startStopLock_, also during the join, so a concurrent start() waits until the
  // old writer is gone and then creates a new one. A stop without a start is ignored.
  void stopLocked() {
    if (users_ == 0) return;
    if (--users_ > 0) return;
    {
      std::lock_guard lock(queueLock_);
      stopped_ = true;
    }
    cv_.notify_all();
    if (writer_.joinable()) writer_.join();
  }

  void run() {
    std::vector<LogRecord> batch;
    for (;;) {
      bool stopping;
      std::function<void()> hook;
      {
        std::unique_lock lock(queueLock_);
        // The third condition wakes the writer with an empty queue to close a file whose output
        // was switched off. writeBatch() closes it, which makes the condition false again.
        cv_.wait(lock, [this] { return stopped_ || !queue_.empty() || (!fileOutput_ && fd_ >= 0); });
        // The swap takes all records in constant time and gives the queue the cleared vector of
        // the last round, whose storage is reused. The stop flag is read under the same lock: once
        // it is set, push() adds nothing more, so this batch is the last.
        batch.swap(queue_);
        queuedBytes_ = 0;
        stopping = stopped_;
        hook = writerHook_;
        recreateHookCopy_ = recreateHook_;
      }
      // Called without the lock, so a hook that blocks does not block push().
      if (hook) hook();
      writeBatch(batch);
      batch.clear();
      if (stopping) break;
    }
    closeFile();
  }

  void closeFile() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    openName_.clear();
  }

  void writeBatch(const std::vector<LogRecord>& batch) {
    // With file output off, the batch is discarded rather than kept for later.
    if (!fileOutput_) {
      closeFile();
      return;
    }
    std::u16string path;
    uint64_t maxSize;
    {
      std::lock_guard lock(settingsLock_);
      path = path_;
      maxSize = maxFileSize_;
    }
    // A path changed by setFile() takes effect here, between batches, so one batch never spans two
    // paths.
    if (fd_ >= 0 && openName_ != path) closeFile();
    if (batch.empty()) return;
    if (fd_ < 0) {
      if (openLogFile(path, maxSize) != err::Success) return;  // this batch is lost
      openName_ = path;
    }

    struct stat st {};
    bool sizeKnown = ::fstat(fd_, &st) == 0;
    uint64_t size = sizeKnown ? static_cast<uint64_t>(st.st_size) : 0;
    const uint32_t pid = kwplat::currentProcessId();
    std::string pending;
    for (const LogRecord& r : batch) {
      // Switching file output off in mid-batch drops the remaining lines; those already pending
      // are still written below.
      if (!fileOutput_) break;
      // After a failed re-create the file is closed: the next line tries again,
      // so one failure costs one line, not the rest of the batch.
      if (fd_ < 0 || (sizeKnown && size >= maxSize)) {
        // Pending lines were counted for the old file and need its descriptor, which
        // recreateFile() closes. After a failed re-create nothing is added to pending, so whenever
        // it holds data, fd_ is open.
        if (fd_ >= 0 && !pending.empty()) writeAll(fd_, pending);
        pending.clear();
        if (!recreateFile(path)) continue;
        size = 0;
        sizeKnown = true;
      }
      std::u16string line = formatLogLine(r, pid);
      line += u"\r\n";
      appendUtf16Le(pending, line);
      // Counted here instead of asking the system for each line. The limit is tested before a
      // line, not against its length: with a limit of 1000 and a size of 990, a line of 50 units
      // plus its line end adds 104 bytes and is still written, giving 1094. The line after it goes
      // to a new file.
      size += line.size() * sizeof(char16_t);
      if (pending.size() >= kWriteChunkBytes) {
        writeAll(fd_, pending);
        pending.clear();
      }
    }
    if (!pending.empty()) writeAll(fd_, pending);
    if (fd_ < 0) openName_.clear();  // the next batch opens it as at start
  }

  uint32_t openLogFile(const std::u16string& path, uint64_t maxSize) {
    if (path.empty()) return err::InvalidParameter;
    const std::string file = kwplat::toUtf8(path);
    const std::string folder = kwplat::parentFolder(file);
    if (!folder.empty()) {
      struct stat st {};
      if (::lstat(folder.c_str(), &st) != 0) {
        if (errno != ENOENT) return kwplat::lastErrnoAsWin32();
        // Creates just the last folder of the path; mkdir() fails when its parent is missing too.
        if (::mkdir(folder.c_str(), 0700) != 0) return kwplat::lastErrnoAsWin32();
      }
      // Creating, deleting and emptying files in a folder another user controls
      // would let that user aim this process at any file.
      if (const uint32_t rc = kwplat::checkWritableFolder(folder)) return rc;
    }
    struct stat st {};
    // lstat() does not follow links, so a symbolic link at this path is refused like a folder or a
    // pipe. O_NOFOLLOW makes the open below refuse one that appears after this check.
    if (::lstat(file.c_str(), &st) == 0) {
      if (!S_ISREG(st.st_mode)) return err::AccessDenied;
      if (static_cast<uint64_t>(st.st_size) >= maxSize && ::unlink(file.c_str()) != 0)
        return kwplat::lastErrnoAsWin32();
    }
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0640);
    return fd_ < 0 ? kwplat::lastErrnoAsWin32() : err::Success;
  }

  bool recreateFile(const std::u16string& path) {
    const std::string file = kwplat::toUtf8(path);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (recreateHookCopy_ && !recreateHookCopy_()) return false;
    // A file that is already gone is no failure. O_EXCL then insists on a new file, so the open
    // fails if another one appears in between.
    if (::unlink(file.c_str()) != 0 && errno != ENOENT) return false;
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0640);
    return fd_ >= 0;
  }

  // True at first, so lines emitted before the first start are refused.
  std::atomic<bool> stopped_{true};
  std::atomic<int32_t> maxLevel_{LogLevelError};
  int64_t users_ = 0;  // guarded by startStopLock_
  std::mutex startStopLock_;

  // The default tag has its own lock so that emitting threads never wait for a
  // stop that is flushing the queue.
  std::mutex tagLock_;
  std::u16string defaultTag_ = u"Velmora";

  std::atomic<bool> fileOutput_{false};
  std::atomic<uint64_t> maxFileSize_{kDefaultMaxLogFileSize};
  std::mutex settingsLock_;
  std::u16string path_;

  // Guards the queue, its byte count, its limits and the hooks. fileOutput_ is also switched under
  // it, since the writer's wait tests that flag.
  std::mutex queueLock_;
  std::condition_variable cv_;
  std::vector<LogRecord> queue_;
  size_t queuedBytes_ = 0;
  size_t maxRecords_ = detail::kMaxQueuedRecords;
  size_t maxBytes_ = detail::kMaxQueuedBytes;
  std::function<void()> writerHook_;
  std::function<bool()> recreateHook_;
  std::thread writer_;

  // Writer thread only.
  int fd_ = -1;
  // The path fd_ was opened with, compared with path_ to notice a change of file.
  std::u16string openName_;
  std::function<bool()> recreateHookCopy_;
};

LogManager& manager() { return LogManager::instance(); }

}  // namespace

uint32_t LogRecord::commit() const { return manager().push(*this); }

LogClient::LogClient(uint32_t level) : level_(level) { init({}); }
LogClient::LogClient(uint32_t level, const char16_t* tag) : level_(level) {
  init(tag ? std::u16string(tag) : std::u16string());
}
LogClient::LogClient(uint32_t level, const char* tagUtf8) : level_(level) {
  std::u16string tag;
  utf8ToWide(tag, tagUtf8);
  init(std::move(tag));
}
LogClient::LogClient(uint32_t level, const std::u16string& tag) : level_(level) { init(tag); }
LogClient::LogClient(uint32_t level, const std::string& tagUtf8) : level_(level) {
  init(kwplat::toUtf16(tagUtf8));
}

void LogClient::init(std::u16string tag) {
  // The level is tested here and again in the destructor, so raising it in between does not revive
  // a line that began disabled. Level 0 needs its own test because isLogLevelEnabled() would
  // accept it.
  setActive(level_ != 0 && isLogLevelEnabled(static_cast<int>(level_)));
  tag_ = tag.empty() ? manager().defaultTag() : std::move(tag);
}

LogClient::~LogClient() {
  if (!active() || level_ == 0 || !isLogLevelEnabled(static_cast<int>(level_))) return;
  LogRecord r;
  // Time and thread are those of the destruction, not of the construction. The result of push()
  // cannot be returned from here; a caller who needs it uses LogRecord::commit().
  r.time = kwplat::localFileTime();
  r.threadId = kwplat::currentThreadId();
  r.level = level_;
  r.tag = std::move(tag_);
  r.text = text();
  manager().push(r);
}

uint32_t startLogging(const std::u16string& defaultTag) { return manager().start(defaultTag); }
void stopLogging() { manager().stop(); }
uint32_t setLogFile(const std::u16string& path, uint64_t maxSize) {
  return manager().setFile(path, maxSize);
}
void disableFileLog() { manager().disableFile(); }
void enableDebuggerLog() { manager().debuggerOutput_ = true; }
void disableDebuggerLog() { manager().debuggerOutput_ = false; }
void enableConsoleLog() { manager().consoleOutput_ = true; }
void disableConsoleLog() { manager().consoleOutput_ = false; }
void setLogLevel(int level) { manager().setMaxLevel(level); }
int getLogLevel() { return manager().maxLevel(); }
bool isLogLevelEnabled(int level) { return !manager().isStopped() && level <= manager().maxLevel(); }

void utf8ToWide(std::u16string& out, const char* text) {
  out.clear();
  if (!text || !*text) return;
  if (!kwplat::decodeUtf8(text, out)) out.clear();
}

void win32ErrorText(uint32_t code, std::u16string& text) {
  const std::string_view system = kwplat::errorText(code);
  text = kwplat::toUtf16(system);
  if (!system.empty()) kwplat::terminalErrorOutput(std::string(system) + "\n");
}

// Gives, for example, "[03/07 14:05:09:042] [ERR] [00001234] [00005678] [tag] text": month/day,
// time, level, process, thread. An empty tag shows as "[-]", and a level without a name leaves its
// bracket out.
std::u16string formatLogLine(const LogRecord& r, uint32_t processId) {
  const kwplat::LocalTime t = kwplat::splitFileTime(r.time);
  char buf[96];
  std::u16string out;
  out.reserve(64 + r.tag.size() + r.text.size());
  std::snprintf(buf, sizeof buf, "[%02i/%02i %02i:%02i:%02i:%03i] [", t.month, t.day, t.hour, t.minute,
                t.second, t.millisecond);
  appendAscii(out, buf);
  if (hasLevelTag(r.level)) {
    out += kLevelTags[r.level];
    out += u"] [";
  }
  std::snprintf(buf, sizeof buf, "%08lu] [%08lu] [", static_cast<unsigned long>(processId),
                static_cast<unsigned long>(r.threadId));
  appendAscii(out, buf);
  appendTagAndText(out, r);
  return out;
}

std::u16string formatShortLogLine(const LogRecord& r) {
  const kwplat::LocalTime t = kwplat::splitFileTime(r.time);
  char buf[64];
  std::u16string out;
  out.reserve(48 + r.tag.size() + r.text.size());
  std::snprintf(buf, sizeof buf, "[%02i:%02i:%02i:%03i] [", t.hour, t.minute, t.second, t.millisecond);
  appendAscii(out, buf);
  if (hasLevelTag(r.level)) {
    out += kLevelTags[r.level];
    out += u"] [";
  }
  std::snprintf(buf, sizeof buf, "%08lu] [", static_cast<unsigned long>(r.threadId));
  appendAscii(out, buf);
  appendTagAndText(out, r);
  return out;
}

namespace detail {
void setLogQueueLimits(size_t records, size_t bytes) { manager().setQueueLimits(records, bytes); }
void setLogWriterHook(std::function<void()> hook) { manager().setWriterHook(std::move(hook)); }
void setLogRecreateHook(std::function<bool()> hook) { manager().setRecreateHook(std::move(hook)); }
}  // namespace detail

}  // namespace KW
