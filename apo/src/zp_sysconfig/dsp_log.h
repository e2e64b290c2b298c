// The small log of the DSP code: debugger output only, formatted like the
// plug-in's other DSP lines. Exists while at least one holder has acquired it.
#pragma once

#include <cstdint>
#include <string>

class DspLog {
 public:
  enum Level : int32_t { Fatal = 0, Err = 1, Wrn = 2, Info = 3 };
  static constexpr int32_t kMaxLevel = 5;
  static constexpr size_t kMessageChars = 1024;

  static void acquire();
  static void release();
  // Writes one line when the log exists and level is at most the maximum level.
  // `file` is a bare source name or null. Not for the audio thread: it formats
  // and converts text.
  static void log(int32_t level, const char* file, int32_t line, const char* format, ...)
      __attribute__((format(printf, 4, 5)));

  // The line as it is sent, without the debugger channel (tests check the shape).
  static std::string formatLine(int32_t level, const char* file, int32_t line,
                                const std::string& message);
  // Holders currently counted; for tests that must start from a clean state.
  static int32_t holders();
};
