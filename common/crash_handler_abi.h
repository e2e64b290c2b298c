// What a program and the crash-handler library agree on: the library's file name,
// its exports and the parameter block. The library itself is optional; programs
// load it at run time (see crash_handler_loader.h).
#pragma once

#include <cstdint>

// The parameter block of CreateCrashHandler: three zero-terminated UTF-16 texts of
// at most 260 units each. dumpFolder is required, the other two may be null.
extern "C" struct CrashHandlerParams {
  const char16_t* dumpFolder;
  const char16_t* filePrefix;
  const char16_t* fileSuffix;
};
static_assert(sizeof(CrashHandlerParams) == 3 * sizeof(void*));

namespace kwcrash {

inline constexpr char kLibraryFileName[] = "libNallow.so";

inline constexpr char kCreateCrashHandlerExport[] = "CreateCrashHandler";
inline constexpr char kCreateCrashHandlerExExport[] = "CreateCrashHandlerEx";
inline constexpr char kCloseCrashHandlerExport[] = "CloseCrashHandler";

// A handle, or null with the library's last error 87 for a bad parameter block.
using CreateCrashHandlerFn = void* (*)(const CrashHandlerParams* params, int32_t handlerFlags, int32_t dumpType);
// The same with the three texts as an array and two callbacks (0 for none);
// returns the handle as an integer, 0 on failure.
using CreateCrashHandlerExFn = int64_t (*)(const char16_t** params, int64_t filterCallback, int64_t dumpCallback,
                                           void* context, uint32_t handlerFlags, uint32_t dumpType);
// Closes a live handle; any other value is ignored.
using CloseCrashHandlerFn = void (*)(void* handle);

// Hooks the handler installs.
inline constexpr uint32_t kHookUnhandledException = 1;
inline constexpr uint32_t kHookInvalidParameter = 2;
inline constexpr uint32_t kHookPureCall = 4;
inline constexpr uint32_t kHookAbort = 8;

// What the programs ask for: every hook, and the fullest dump the writer supports.
inline constexpr uint32_t kProgramHandlerFlags = 15;
inline constexpr uint32_t kProgramDumpType = 0x4FFFFF;

}  // namespace kwcrash
