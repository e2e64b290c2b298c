#include "modules/crashhandler/crash_log.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace KW::crash {
namespace {

std::atomic<long> gUtcOffsetSeconds{0};

}  // namespace

void prepareCrashLines() {
  const time_t now = ::time(nullptr);
  tm local{};
  if (::localtime_r(&now, &local)) gUtcOffsetSeconds.store(local.tm_gmtoff);
}

CrashLine::CrashLine() {
  *this << kLinePrefix;
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  const int64_t local = ts.tv_sec + gUtcOffsetSeconds.load();
  const int64_t daySeconds = ((local % 86400) + 86400) % 86400;
  putChar('[');
  putUnsigned(static_cast<uint64_t>(daySeconds / 3600), 2);
  putChar(':');
  putUnsigned(static_cast<uint64_t>(daySeconds / 60 % 60), 2);
  putChar(':');
  putUnsigned(static_cast<uint64_t>(daySeconds % 60), 2);
  putChar(':');
  putUnsigned(static_cast<uint64_t>(ts.tv_nsec / 1000000), 3);
  *this << "] [";
  putUnsigned(static_cast<uint64_t>(::syscall(SYS_gettid)), 4);
  *this << "] [UnhandledExceptionHandler] ";
}

CrashLine::~CrashLine() {
  *this << "\r\n";
  size_t done = 0;
  while (done < used_) {
    const ssize_t n = ::write(STDERR_FILENO, buf_ + done, used_ - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

void CrashLine::putChar(char c) {
  if (used_ < sizeof buf_) buf_[used_++] = c;
}

void CrashLine::putUnsigned(uint64_t value, int width) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  while (n < width) digits[n++] = '0';
  while (n) putChar(digits[--n]);
}

CrashLine& CrashLine::operator<<(const char* text) {
  while (text && *text) putChar(*text++);
  return *this;
}

CrashLine& CrashLine::operator<<(const char16_t* text) {
  // UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
  while (text && *text) {
    uint32_t cp = *text++;
    if (cp >= 0xD800 && cp < 0xDC00 && *text >= 0xDC00 && *text < 0xE000)
      cp = 0x10000 + ((cp - 0xD800) << 10) + (*text++ - 0xDC00u);
    else if (cp >= 0xD800 && cp < 0xE000)
      cp = 0xFFFD;
    if (cp < 0x80) {
      putChar(static_cast<char>(cp));
    } else if (cp < 0x800) {
      putChar(static_cast<char>(0xC0 | (cp >> 6)));
      putChar(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      putChar(static_cast<char>(0xE0 | (cp >> 12)));
      putChar(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      putChar(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      putChar(static_cast<char>(0xF0 | (cp >> 18)));
      putChar(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      putChar(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      putChar(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return *this;
}

CrashLine& CrashLine::operator<<(int64_t value) {
  if (value < 0) {
    putChar('-');
    putUnsigned(static_cast<uint64_t>(-(value + 1)) + 1, 1);
  } else {
    putUnsigned(static_cast<uint64_t>(value), 1);
  }
  return *this;
}

}  // namespace KW::crash
