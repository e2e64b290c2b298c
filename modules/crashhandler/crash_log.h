// Nallow's debugger lines: "[VELMORAUN_EXCEPTION_HANDLER] [hh:mm:ss:mmm] [tid]
// [UnhandledExceptionHandler] text".
//
// Outside a failure they go through the suite's debugger line. While a failure
// is handled, another thread may hold the allocator's lock or the debugger
// sink's lock, so those lines are built in a fixed buffer and written to
// standard error (the debugger channel) with one write(2).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/debug_log.h"

namespace KW::crash {

inline constexpr const char* kLinePrefix = "[VELMORAUN_EXCEPTION_HANDLER] ";
inline constexpr std::u16string_view kLineTag = u"UnhandledExceptionHandler";

class NallowLog : public KW::DebugLogLine {
 public:
  NallowLog() : DebugLogLine(kLinePrefix, kLineTag) {}
};

// Takes the local time zone's offset now, for lines written during a failure.
void prepareCrashLines();

class CrashLine {
 public:
  CrashLine();
  ~CrashLine();
  CrashLine(const CrashLine&) = delete;
  CrashLine& operator=(const CrashLine&) = delete;

  CrashLine& operator<<(const char* text);
  CrashLine& operator<<(const char16_t* text);
  CrashLine& operator<<(int64_t value);

 private:
  void putChar(char c);
  void putUnsigned(uint64_t value, int width);

  char buf_[1024];
  size_t used_ = 0;
};

}  // namespace KW::crash
