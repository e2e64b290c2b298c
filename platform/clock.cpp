/*
 * Reads the system clock as local FILETIME ticks and converts such ticks to calendar fields and
 * back. The zone offset is added once, when the clock is read; the conversions use gmtime_r and
 * timegm so that it is not applied again.
 */
#include "platform/clock.h"

#include <ctime>

namespace kwplat {
namespace {

constexpr uint64_t kTicksPerSecond = 10'000'000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr uint64_t kEpochDelta = 11'644'473'600;

}  // namespace

uint64_t localFileTime() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  const int64_t localSeconds = static_cast<int64_t>(ts.tv_sec) + local.tm_gmtoff;
  return (static_cast<uint64_t>(localSeconds) + kEpochDelta) * kTicksPerSecond +
         static_cast<uint64_t>(ts.tv_nsec) / 100;
}

LocalTime splitFileTime(uint64_t fileTime) {
  const uint64_t seconds = fileTime / kTicksPerSecond;
  // The subtraction is signed so that times before 1970 come out negative instead of wrapping.
  const time_t unixSeconds = static_cast<time_t>(static_cast<int64_t>(seconds) - int64_t(kEpochDelta));
  tm parts{};
  gmtime_r(&unixSeconds, &parts);
  // A millisecond is 10,000 ticks; the remainder is dropped, so joining the fields again can lose
  // up to 9,999 ticks.
  return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                   parts.tm_min,         parts.tm_sec,
                   static_cast<int>((fileTime % kTicksPerSecond) / 10'000)};
}

uint64_t joinFileTime(const LocalTime& t) {
  tm parts{};
  parts.tm_year = t.year - 1900;
  parts.tm_mon = t.month - 1;
  parts.tm_mday = t.day;
  parts.tm_hour = t.hour;
  parts.tm_min = t.minute;
  parts.tm_sec = t.second;
  const int64_t unixSeconds = timegm(&parts);
  return (static_cast<uint64_t>(unixSeconds + int64_t(kEpochDelta))) * kTicksPerSecond +
         static_cast<uint64_t>(t.millisecond) * 10'000;
}

}  // namespace kwplat
