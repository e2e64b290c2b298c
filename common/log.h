// The log manager: each module that links this library has its own, with one
// writer thread appending UTF-16LE lines to the module's log file, and optional
// copies of every line to the debugger output and the console, written at once
// on the emitting thread.
//
// Emitting takes a short lock (the queue append); never log from a real-time
// audio thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/text_stream.h"

namespace KW {

enum LogLevel : uint32_t {
  LogLevelFatal = 1,
  LogLevelError = 2,
  LogLevelWarning = 3,
  LogLevelInfo = 4,
  LogLevelDebug = 5,
  LogLevelTrace = 6,
};

// One queued line.
struct LogRecord {
  uint64_t time = 0;  // local time, FILETIME ticks
  uint32_t threadId = 0;
  uint32_t level = LogLevelError;
  std::u16string tag;
  std::u16string text;

  // Pushes a record built by hand like a stream's line: 0; 50 (NotSupported) for
  // level 0 or a level above the maximum; 1223 while logging is stopped (the
  // same answer as a stream's line, so a caller can tell "off" from "filtered");
  // 4403 when the queue is full.
  uint32_t commit() const;
};

// A log line: text streamed in, emitted when the object is destroyed.
class LogClient : public TextStream {
 public:
  explicit LogClient(uint32_t level);
  LogClient(uint32_t level, const char16_t* tag);
  LogClient(uint32_t level, const char* tagUtf8);
  LogClient(uint32_t level, const std::u16string& tag);
  LogClient(uint32_t level, const std::string& tagUtf8);
  ~LogClient();

  uint32_t level() const { return level_; }
  const std::u16string& tag() const { return tag_; }

 private:
  void init(std::u16string tag);

  uint32_t level_;
  std::u16string tag_;
};

#define KW_LOG_LEVEL_CLASS(Name, Level)                                     \
  class Name : public LogClient {                                           \
   public:                                                                  \
    Name() : LogClient(Level) {}                                            \
    explicit Name(const char16_t* tag) : LogClient(Level, tag) {}           \
    explicit Name(const char* tag) : LogClient(Level, tag) {}               \
    explicit Name(const std::u16string& tag) : LogClient(Level, tag) {}    \
    explicit Name(const std::string& tag) : LogClient(Level, tag) {}       \
  };
KW_LOG_LEVEL_CLASS(LogF, LogLevelFatal)
KW_LOG_LEVEL_CLASS(LogE, LogLevelError)
KW_LOG_LEVEL_CLASS(LogW, LogLevelWarning)
KW_LOG_LEVEL_CLASS(LogI, LogLevelInfo)
KW_LOG_LEVEL_CLASS(LogD, LogLevelDebug)
KW_LOG_LEVEL_CLASS(LogT, LogLevelTrace)
#undef KW_LOG_LEVEL_CLASS

// 0, or 1631 when the writer thread cannot be started. Counted: every start needs
// its stop. A non-empty tag becomes the default tag of lines built afterwards.
uint32_t startLogging(const std::u16string& defaultTag = {});
void stopLogging();

// The log file and its size limit; a file that has reached the limit is deleted
// when opened and emptied before the next line while running.
inline constexpr uint64_t kDefaultMaxLogFileSize = 25'000'000;
// One line's text is cut after this many UTF-16 units, with a note of how many
// were left out: a line as large as the file's limit would empty the file.
inline constexpr size_t kMaxLogLineChars = size_t(1) << 20;
uint32_t setLogFile(const std::u16string& path, uint64_t maxSize = kDefaultMaxLogFileSize);
void disableFileLog();
void enableDebuggerLog();
void disableDebuggerLog();
void enableConsoleLog();
void disableConsoleLog();

void setLogLevel(int level);
int getLogLevel();
bool isLogLevelEnabled(int level);
inline bool isFatalLogEnabled() { return isLogLevelEnabled(LogLevelFatal); }
inline bool isErrorLogEnabled() { return isLogLevelEnabled(LogLevelError); }
inline bool isWarningLogEnabled() { return isLogLevelEnabled(LogLevelWarning); }
inline bool isInfoLogEnabled() { return isLogLevelEnabled(LogLevelInfo); }
inline bool isDebugLogEnabled() { return isLogLevelEnabled(LogLevelDebug); }
inline bool isTraceLogEnabled() { return isLogLevelEnabled(LogLevelTrace); }

// UTF-8 to UTF-16; null, empty or malformed text gives an empty string.
void utf8ToWide(std::u16string& out, const char* text);

// The system text of a Win32 code, also echoed to standard error when that is a
// terminal.
void win32ErrorText(uint32_t code, std::u16string& text);

// The two line forms: long for the file (with the process id), short for the
// debugger and console copies. Neither carries the line end.
std::u16string formatLogLine(const LogRecord& record, uint32_t processId);
std::u16string formatShortLogLine(const LogRecord& record);

namespace detail {
// Test seams. The queue is bounded by record count and by bytes of text (the
// count alone lets long lines take gigabytes).
inline constexpr size_t kMaxQueuedRecords = 999'999;
inline constexpr size_t kMaxQueuedBytes = 64u << 20;
void setLogQueueLimits(size_t records, size_t bytes);
// Called by the writer thread before it writes each batch.
void setLogWriterHook(std::function<void()> hook);
// Called by the writer thread before it re-creates a full file; false makes
// that re-create fail.
void setLogRecreateHook(std::function<bool()> hook);
}  // namespace detail

}  // namespace KW
