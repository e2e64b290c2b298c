/*
 * Turns trace calls into single text lines and hands them to up to two installed callbacks. A
 * shorthand first captures the system error if Error is set, then asks wanted() whether the text
 * is worth building, and passes both to deliver(), which remembers the error if told to, filters
 * by category and calls the sinks. The callbacks and their user values share one mutex, while two
 * atomics let the no-sink test and the remembered error do without it.
 */
#include "fwupdater/codecchip/cx_trace.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <mutex>

#include "platform/text.h"
#include "platform/win32_error.h"

namespace cxhid::trace {

namespace {

struct Sinks {
  std::mutex lock;
  Sink trace = nullptr;
  void* traceUser = nullptr;
  Sink error = nullptr;
  void* errorUser = nullptr;
};

Sinks& sinks() {
  static Sinks s;
  return s;
}

// Mirrors whether either sink is set. It is written under the sinks' lock but read without it, so
// it is only a hint and deliver() tests the pointers again.
std::atomic<bool> g_anySink{false};
std::atomic<uint32_t> g_lastError{0};

// The category bit a call is filed under (0 for information).
uint32_t category(uint32_t flags) {
  // The order of this list is the priority: Warning | Sfs (0xC0) is filed as Warning.
  for (uint32_t bit : {Warning, Connection, S37, Sfs, Io})
    if (flags & bit) return bit;
  return 0;
}

bool enabled(uint32_t flags) {
  const uint32_t c = category(flags);
  // Information has no bit to test against the mask, so it passes by the zero check. Io fails, as
  // 0x08 & 0xE7 is 0.
  return c == 0 || (c & kEnabledMask) != 0;
}

// The values are the chip's and the system's 32-bit words: hex of the
// unsigned word, decimal of the signed one, whatever the width of long.
uint32_t hex32(long v) { return static_cast<uint32_t>(v); }
int32_t dec32(long v) { return static_cast<int32_t>(v); }

std::string cut(std::string s, size_t max) {
  if (s.size() > max) s.resize(max);
  return s;
}

// The format must take exactly one PRIX32 and then one PRId32. The longest piece used here, " =>
// 0x" with 8 digits and an 11-character decimal, is 29 characters and fits the buffer.
std::string printf32(const char* format, uint32_t a, int32_t b) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, a, b);
  return buf;
}

}  // namespace

void setTraceSink(Sink sink, void* user) {
  auto& s = sinks();
  std::lock_guard<std::mutex> g(s.lock);
  s.trace = sink;
  s.traceUser = user;
  // Computed from both sinks, so removing one keeps the flag up while the other is still
  // installed.
  g_anySink.store(s.trace || s.error, std::memory_order_release);
}

void setErrorSink(Sink sink, void* user) {
  auto& s = sinks();
  std::lock_guard<std::mutex> g(s.lock);
  s.error = sink;
  s.errorUser = user;
  g_anySink.store(s.trace || s.error, std::memory_order_release);
}

// One value for all threads, unlike the system error it is copied from.
uint32_t lastError() { return g_lastError.load(std::memory_order_acquire); }
void clearLastError() { g_lastError.store(0, std::memory_order_release); }

std::string_view prefix(uint32_t flags) {
  switch (category(flags)) {
    case Warning: return "WARN: ";
    case Connection: return "CON:  ";
    case S37: return "S37:  ";
    case Sfs: return "SFS:  ";
    case Io: return "IO:   ";
    default: return "INFO: ";
  }
}

std::string formatLine(uint32_t flags, std::string_view text) {
  std::string line(prefix(flags));
  line.append(text);
  return cut(std::move(line), kMaxText);
}

std::string valueText(std::string_view name, long value) {
  return std::string(name) + printf32(": 0x%" PRIX32 " (%" PRId32 ")", hex32(value), dec32(value));
}

std::string changeText(std::string_view name, long from, long to) {
  return std::string(name) + printf32(": 0x%" PRIX32 " (%" PRId32 ")", hex32(from), dec32(from)) +
         printf32(" -> 0x%" PRIX32 " (%" PRId32 ")", hex32(to), dec32(to));
}

std::string atText(std::string_view name, long at, long expected, long found) {
  char head[32];
  std::snprintf(head, sizeof head, ": 0x%" PRIX32 " [", hex32(at));
  return std::string(name) + head + printf32("0x%" PRIX32 " (%" PRId32 ")", hex32(expected), dec32(expected)) +
         printf32(" => 0x%" PRIX32 " (%" PRId32 ")]", hex32(found), dec32(found));
}

std::string textText(std::string_view name, std::string_view text) {
  std::string s(name);
  s.append(": ").append(text);
  return s;
}

std::string textText(std::string_view name, std::u16string_view text) {
  return textText(name, std::string_view(kwplat::toUtf8(text)));
}

std::string errorLine(uint32_t flags, uint32_t systemError, std::string_view text) {
  char code[32];
  std::snprintf(code, sizeof code, "ERROR(%08" PRIX32 "): ", systemError);
  // The step's text is cut as a trace line would be, then framed.
  const std::string line = formatLine(flags, text);
  // Swaps the line's prefix for prefix plus code: Error | Sfs with error 5 and text "x" gives
  // "SFS:  ERROR(00000005): x". The code and line end come on top of the 200-character limit.
  std::string out(prefix(flags));
  out.append(code).append(std::string_view(line).substr(prefix(flags).size())).append("\r\n");
  return out;
}

bool wanted(uint32_t flags) {
  return g_anySink.load(std::memory_order_acquire) || ((flags & Error) && (flags & KeepError));
}

namespace {

void deliver(uint32_t flags, uint32_t systemError, std::string_view text) {
  // Comes before the sink test so that the error is remembered even with no sink installed.
  if ((flags & Error) && (flags & KeepError)) g_lastError.store(systemError, std::memory_order_release);
  if (!g_anySink.load(std::memory_order_acquire)) return;
  auto& s = sinks();
  // Held through the callbacks, so a sink must not install sinks or trace from inside its call:
  // the mutex is not recursive.
  std::lock_guard<std::mutex> g(s.lock);
  if (flags & Error) {
    const std::string e = errorLine(flags, systemError, text);
    if (s.error) s.error(s.errorUser, e.c_str());
    // The category filter applies to the trace sink alone; an Error | Io step still reaches the
    // error sink.
    if (s.trace && enabled(flags)) s.trace(s.traceUser, e.c_str());
    return;
  }
  if (s.trace && enabled(flags)) {
    const std::string line = formatLine(flags, text) + "\r\n";
    s.trace(s.traceUser, line.c_str());
  }
}

// Read before any text is built: building may itself set a last error.
uint32_t systemErrorFor(uint32_t flags) { return (flags & Error) ? kwplat::getLastError() : 0; }

}  // namespace

void emit(uint32_t flags, std::string_view text) { deliver(flags, systemErrorFor(flags), text); }

void value(uint32_t flags, std::string_view name, long v) {
  const uint32_t e = systemErrorFor(flags);
  if (wanted(flags)) deliver(flags, e, valueText(name, v));
}

void change(uint32_t flags, std::string_view name, long from, long to) {
  const uint32_t e = systemErrorFor(flags);
  if (wanted(flags)) deliver(flags, e, changeText(name, from, to));
}

void at(uint32_t flags, std::string_view name, long address, long expected, long found) {
  const uint32_t e = systemErrorFor(flags);
  if (wanted(flags)) deliver(flags, e, atText(name, address, expected, found));
}

void text(uint32_t flags, std::string_view name, std::string_view t) {
  const uint32_t e = systemErrorFor(flags);
  if (wanted(flags)) deliver(flags, e, textText(name, t));
}

void text(uint32_t flags, std::string_view name, std::u16string_view t) {
  const uint32_t e = systemErrorFor(flags);
  if (wanted(flags)) deliver(flags, e, textText(name, t));
}

}  // namespace cxhid::trace
