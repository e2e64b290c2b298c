// Nallow: minidumps of a program's crashes.
//
// A program creates one handler with a dump folder and file-name parts and
// closes it at exit. The handler takes over the unhandled-exception filter
// (crashing signals), the run time's invalid-parameter and pure-call handlers
// and SIGABRT; on a failure its own thread writes
// "<dumpFolder>/<filePrefix><id><fileSuffix>.dmp" and the program ends
// abnormally, or control passes to the handler that was replaced.
//
// Failure of a create call is reported as a null handle with errno EINVAL
// (Win32 87): each module keeps its own copy of the platform's per-thread last
// error, so errno is the one both sides share.
#pragma once

#include <cstdint>

#include "platform/dump/exception.h"

#define NALLOW_EXPORT __attribute__((visibility("default")))

extern "C" {

struct CrashHandlerParams {
  const char16_t* dumpFolder;  // required, without a trailing separator
  const char16_t* filePrefix;  // may be null
  const char16_t* fileSuffix;  // may be null
};
static_assert(sizeof(CrashHandlerParams) == 24);

NALLOW_EXPORT void* CreateCrashHandler(const CrashHandlerParams* params, int32_t flags,
                                       int32_t dumpType);
NALLOW_EXPORT void CloseCrashHandler(void* handle);

}  // extern "C"

// Exported under its C++ name. params: the three strings of CrashHandlerParams
// as an array; the callbacks as integers (0 for none). The handle, 0 on failure.
NALLOW_EXPORT int64_t CreateCrashHandlerEx(const char16_t** params, int64_t filterCallback,
                                           int64_t dumpCallback, void* context, uint32_t flags,
                                           uint32_t dumpType);

namespace KW::crash {

inline constexpr uint32_t kHookUnhandledException = 1;
inline constexpr uint32_t kHookInvalidParameter = 2;
inline constexpr uint32_t kHookPureCall = 4;
inline constexpr uint32_t kHookAbortSignal = 8;
inline constexpr uint32_t kAllHooks = 15;

inline constexpr uint32_t kAssertionInvalidParameter = 1;
inline constexpr uint32_t kAssertionPureCall = 2;

struct AssertionRecord {
  char16_t expression[128];
  char16_t function[128];
  char16_t file[128];
  uint32_t line;
  uint32_t kind;
};
static_assert(sizeof(AssertionRecord) == 776);

// Called on the handler thread; false skips the dump.
using CrashFilterCallback = bool (*)(void* context, kwplat::dump::ExceptionPointers* exception,
                                     AssertionRecord* assertion);
// Called on the handler thread after the attempt; its result replaces the dump's.
using CrashDumpCallback = bool (*)(const char16_t* dumpFolder, const char16_t* dumpId,
                                   void* context, kwplat::dump::ExceptionPointers* exception,
                                   AssertionRecord* assertion, bool dumpWritten);

}  // namespace KW::crash
