// Processor faults provoked for real, for the tests of the fault guard, the
// crash handler and the dumps. Each is hidden from the compiler and from the
// undefined-behaviour checks, which would otherwise report it before the
// processor does; the race detector would see threads' stores to address 0 as
// a race.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace kwtest {

inline volatile int* volatile gFaultNull = nullptr;
inline volatile int gFaultZero = 0;
inline volatile int gFaultSink = 0;
inline volatile int gNeverDepth = -1;

// A write to address 0.
__attribute__((noinline, no_sanitize("undefined"), no_sanitize_thread)) inline void writeThroughNull() {
  *gFaultNull = 7;
}

// An integer division by zero.
__attribute__((noinline, no_sanitize("undefined"))) inline void divideByZero() { gFaultSink = 100 / gFaultZero; }

// An undefined instruction (ud2).
__attribute__((noinline)) inline void illegalInstruction() { asm volatile("ud2"); }

// A read of a mapped file's page after the file was cut short under the
// mapping: the page cannot be brought in (a bus error). The mapping is left.
__attribute__((noinline)) inline void readPastTruncatedFile() {
  const long page = ::sysconf(_SC_PAGESIZE);
  const int fd = ::memfd_create("kw-truncated", MFD_CLOEXEC);
  if (fd < 0 || ::ftruncate(fd, 2 * page) != 0) std::abort();
  auto* p = static_cast<volatile char*>(::mmap(nullptr, 2 * page, PROT_READ, MAP_SHARED, fd, 0));
  if (p == MAP_FAILED || ::ftruncate(fd, page) != 0) std::abort();
  ::close(fd);
  gFaultSink = p[page];
}

// Recurses until the stack overflows; each frame stays in use below the next.
// Kept whole (no clone), so that a debugger names every frame.
__attribute__((noipa)) inline int overflowStack(int depth, volatile char* caller) {
  volatile char frame[512];
  frame[0] = caller ? caller[0] : 0;
  if (depth == gNeverDepth) return frame[0];
  return overflowStack(depth + 1, frame) + frame[1];
}

inline void overflowTheStack() { gFaultSink = overflowStack(0, nullptr); }

}  // namespace kwtest
