// Local wall-clock time in the FILETIME form the log records carry: 100-ns ticks
// since 1601-01-01 of the local time (the time-zone offset already applied).
#pragma once

#include <cstdint>

namespace kwplat {

struct LocalTime {
  int year;
  int month;  // 1-12
  int day;    // 1-31
  int hour;
  int minute;
  int second;
  int millisecond;
};

uint64_t localFileTime();

LocalTime splitFileTime(uint64_t fileTime);
uint64_t joinFileTime(const LocalTime& t);

}  // namespace kwplat
