// Structured failures on Linux: a crashing signal, an abort or a run-time check
// becomes an exception record with a context, handed to one process-wide
// unhandled-exception filter, as the suite's crash handling expects.
//
// Everything reachable from a signal here is async-signal-safe: no allocation,
// no mutex, only raw system calls.
#pragma once

#include <signal.h>
#include <ucontext.h>

#include <cstdint>

namespace kwplat::dump {

// Exception codes the suite produces and looks at.
inline constexpr uint32_t kAccessViolation = 0xC0000005;
inline constexpr uint32_t kInPageError = 0xC0000006;
inline constexpr uint32_t kDatatypeMisalignment = 0x80000002;
inline constexpr uint32_t kBreakpoint = 0x80000003;
inline constexpr uint32_t kSingleStep = 0x80000004;
inline constexpr uint32_t kInvalidParameter = 0xC000000D;
inline constexpr uint32_t kIllegalInstruction = 0xC000001D;
inline constexpr uint32_t kNoncontinuableException = 0xC0000025;
inline constexpr uint32_t kArrayBoundsExceeded = 0xC000008C;
inline constexpr uint32_t kFloatDenormalOperand = 0xC000008D;
inline constexpr uint32_t kFloatDivideByZero = 0xC000008E;
inline constexpr uint32_t kFloatInexactResult = 0xC000008F;
inline constexpr uint32_t kFloatInvalidOperation = 0xC0000090;
inline constexpr uint32_t kFloatOverflow = 0xC0000091;
inline constexpr uint32_t kFloatStackCheck = 0xC0000092;
inline constexpr uint32_t kFloatUnderflow = 0xC0000093;
inline constexpr uint32_t kIntegerDivideByZero = 0xC0000094;
inline constexpr uint32_t kIntegerOverflow = 0xC0000095;
inline constexpr uint32_t kStackOverflow = 0xC00000FD;
inline constexpr uint32_t kDebugOutput = 0x40010006;
inline constexpr uint32_t kDebugOutputWide = 0x4001000A;

// Underlying causes an in-page error carries as its third parameter.
inline constexpr uint32_t kStatusEndOfFile = 0xC0000011;
inline constexpr uint32_t kStatusDeviceDataError = 0xC000009C;

// A fault this close to the stack pointer, below it or inside the frame just
// pushed, is the stack running out: a stack overflow, not an access violation.
inline constexpr uint64_t kStackOverflowReach = 64 * 1024;

// A short name for an exception code ("access violation", ...); "exception"
// for one without a name.
const char* exceptionName(uint32_t code);

// Filter results.
inline constexpr long kExecuteHandler = 1;
inline constexpr long kContinueSearch = 0;
inline constexpr long kContinueExecution = -1;

inline constexpr int kMaxParameters = 15;

struct ExceptionRecord {
  uint32_t code = 0;
  uint32_t flags = 0;
  ExceptionRecord* next = nullptr;
  uint64_t address = 0;
  uint32_t numberParameters = 0;
  uint64_t information[kMaxParameters] = {};
  // What Linux itself reported, kept for dump readers that use its convention:
  // the signal (0 for a raised exception), its si_code and the fault address
  // (the data address of a memory fault, the instruction's for the others).
  int signal = 0;
  int signalCode = 0;
  uint64_t faultAddress = 0;
};

struct ExceptionPointers {
  ExceptionRecord* record;
  ucontext_t* context;
};

using ExceptionFilter = long (*)(ExceptionPointers*);

// Makes `filter` the process's unhandled-exception filter and returns the one it
// replaces (null at first). While a filter is set, SIGSEGV, SIGBUS, SIGILL,
// SIGFPE and SIGTRAP are caught on an alternate stack; with null the signals'
// original actions come back. The calling thread gets its alternate stack here;
// every other thread gets one when it starts (kwplat::startThread), so that a
// stack overflow on any of them can still be handled. A filter's result: kExecuteHandler ends the
// process by the same signal (the parent sees it killed), kContinueSearch gives
// the signal's original action, kContinueExecution resumes.
ExceptionFilter setUnhandledExceptionFilter(ExceptionFilter filter);
ExceptionFilter unhandledExceptionFilter();

// Builds the exception record of a crashing signal, coded as the other system
// codes the same fault: SIGSEGV an access violation (a stack overflow when the
// address lies within kStackOverflowReach of the stack pointer), SIGBUS an
// in-page error (a misalignment for BUS_ADRALN), SIGFPE by its si_code, SIGILL
// an illegal instruction. A memory fault's parameters are the access (0 read,
// 1 write, 8 execute) and the address; an in-page error's third is its cause.
void recordFromSignal(int sig, const siginfo_t* info, const ucontext_t* uc, ExceptionRecord& out);

// A software exception on the calling thread: the current context goes to the
// filter. Unless the filter answers kContinueExecution, the process then ends
// abnormally (killed by SIGABRT), as an unhandled exception ends it.
void raiseException(uint32_t code, uint32_t flags, uint32_t numberParameters,
                    const uint64_t* parameters);

// Ends the process at once with SIGABRT at its default action: the parent sees
// an abnormal end, and no atexit handler or static destructor runs.
[[noreturn]] void terminateAbnormally();

// The SIGABRT handler (signal()-style), returning the previous one; null
// restores the default action. SIG_DFL/SIG_IGN come back as null.
using SignalHandler = void (*)(int);
SignalHandler setAbortHandler(SignalHandler handler);

// The program's run-time layer (the invalid-parameter and pure-call hooks),
// found in the running program; a program built without it has neither.
using InvalidParameterHandler = void (*)(const char16_t* expression, const char16_t* function,
                                         const char16_t* file, unsigned line, uintptr_t reserved);
using PureCallHandler = void (*)();

struct RuntimeHooks {
  InvalidParameterHandler (*setInvalidParameterHandler)(InvalidParameterHandler) = nullptr;
  PureCallHandler (*setPureCallHandler)(PureCallHandler) = nullptr;
};
RuntimeHooks findRuntimeHooks();

}  // namespace kwplat::dump
