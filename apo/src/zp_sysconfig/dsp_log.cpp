#include "dsp_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/debug_output.h"
#include "platform/ids.h"
#include "platform/text.h"

namespace {

// The log itself holds no state but its holder count, so a line written while
// the last holder releases it touches nothing that goes away: the count is an
// atomic that outlives every holder.
std::mutex& holderMutex() {
  static std::mutex m;
  return m;
}
std::atomic<int32_t> g_holders{0};

const char* levelTag(int32_t level) {
  switch (level) {
    case DspLog::Fatal: return " - FATAL:  ";
    case DspLog::Err: return " - ERR:   ";
    case DspLog::Wrn: return " - WRN:   ";
    case DspLog::Info: return " - INFO:  ";
    default: return "";
  }
}

}  // namespace

void DspLog::acquire() {
  std::lock_guard lock(holderMutex());
  g_holders.fetch_add(1);
}

void DspLog::release() {
  std::lock_guard lock(holderMutex());
  if (g_holders.load() > 0) g_holders.fetch_sub(1);
}

int32_t DspLog::holders() { return g_holders.load(); }

std::string DspLog::formatLine(int32_t level, const char* file, int32_t line,
                               const std::string& message) {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y.%m.%d %H:%M:%S", &local);
  std::string out = stamp;
  if (file != nullptr) {
    out += '(';
    out += file;
    out += ':';
    out += std::to_string(line);
    out += ')';
  }
  char tid[32];
  std::snprintf(tid, sizeof tid, " [%06u]", kwplat::currentThreadId());
  out += tid;
  out += levelTag(level);
  out += message;
  out += '\n';
  return out;
}

void DspLog::log(int32_t level, const char* file, int32_t line, const char* format, ...) {
  if (g_holders.load() <= 0 || level > kMaxLevel) return;
  char message[kMessageChars];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);  // cuts at 1023 characters
  va_end(args);
  kwplat::debugOutput(kwplat::toUtf16(formatLine(level, file, line, message)));
}
