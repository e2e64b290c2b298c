#include "platform/dump/exception.h"

#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/thread.h"

namespace kwplat::dump {
namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP};
constexpr int kSignalSlots = 65;

std::atomic<ExceptionFilter> gFilter{nullptr};
bool gInstalled = false;
struct sigaction gOriginal[kSignalSlots];

void rawKillSelf(int sig) {
  ::syscall(SYS_tgkill, ::getpid(), static_cast<pid_t>(::syscall(SYS_gettid)), sig);
}

[[noreturn]] void dieBySignal(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  // Raised first and unblocked second: a fault signal is blocked inside its own
  // handler, and the pending one is taken the moment the mask opens.
  rawKillSelf(sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::_exit(128 + sig);
}

// The action the signal had before the filter took it over; false when that is
// the default (or ignoring, which for a fault would only fault again).
bool chainToOriginal(int sig, siginfo_t* info, void* uc) {
  const struct sigaction& old = gOriginal[sig];
  if (old.sa_flags & SA_SIGINFO) {
    if (old.sa_sigaction == nullptr) return false;
    old.sa_sigaction(sig, info, uc);
    return true;
  }
  if (old.sa_handler == SIG_DFL || old.sa_handler == SIG_IGN) return false;
  old.sa_handler(sig);
  return true;
}

void onCrashSignal(int sig, siginfo_t* info, void* ucv) {
  const int savedErrno = errno;
  auto* uc = static_cast<ucontext_t*>(ucv);
  ExceptionRecord rec;
  recordFromSignal(sig, info, uc, rec);
  ExceptionPointers ep{&rec, uc};
  const ExceptionFilter filter = gFilter.load(std::memory_order_acquire);
  const long result = filter ? filter(&ep) : kContinueSearch;
  if (result == kContinueExecution) {
    errno = savedErrno;
    return;
  }
  if (result == kContinueSearch && chainToOriginal(sig, info, ucv)) {
    errno = savedErrno;
    return;
  }
  dieBySignal(sig);
}

void installSignals() {
  for (int sig : kCrashSignals) {
    struct sigaction sa {};
    sa.sa_sigaction = onCrashSignal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, &gOriginal[sig]);
  }
  gInstalled = true;
}

void restoreSignals() {
  for (int sig : kCrashSignals) ::sigaction(sig, &gOriginal[sig], nullptr);
  gInstalled = false;
}

}  // namespace

ExceptionFilter setUnhandledExceptionFilter(ExceptionFilter filter) {
  if (filter) {
    kwplat::ensureSignalStack();
    if (!gInstalled) installSignals();
  }
  const ExceptionFilter previous = gFilter.exchange(filter, std::memory_order_acq_rel);
  if (!filter && gInstalled) restoreSignals();
  return previous;
}

ExceptionFilter unhandledExceptionFilter() { return gFilter.load(std::memory_order_acquire); }

namespace {

// The page-fault error code of the context: bit 1 a write, bit 4 an instruction fetch.
constexpr uint64_t kPageFaultWrite = 0x2;
constexpr uint64_t kPageFaultFetch = 0x10;

// A data access within reach of the stack pointer, below it (a push, a call,
// a probe) or inside the frame just made below the old one. With no room left
// the frame lands in the guard, or in nothing below the stack.
bool isStackOverflow(uint64_t faultAddress, uint64_t pageFaultError, const ucontext_t* uc) {
  if (uc == nullptr || (pageFaultError & kPageFaultFetch)) return false;
  const auto sp = static_cast<uint64_t>(uc->uc_mcontext.gregs[REG_RSP]);
  return faultAddress >= sp ? faultAddress - sp < kStackOverflowReach : sp - faultAddress <= kStackOverflowReach;
}

struct CodeName {
  uint32_t code;
  const char* name;
};

constexpr CodeName kCodeNames[] = {
    {kAccessViolation, "access violation"},
    {kInPageError, "in-page error"},
    {kStackOverflow, "stack overflow"},
    {kDatatypeMisalignment, "datatype misalignment"},
    {kIllegalInstruction, "illegal instruction"},
    {kIntegerDivideByZero, "integer divide by zero"},
    {kIntegerOverflow, "integer overflow"},
    {kFloatDivideByZero, "float divide by zero"},
    {kFloatInvalidOperation, "float invalid operation"},
    {kFloatOverflow, "float overflow"},
    {kFloatUnderflow, "float underflow"},
    {kFloatInexactResult, "float inexact result"},
    {kFloatDenormalOperand, "float denormal operand"},
    {kFloatStackCheck, "float stack check"},
    {kArrayBoundsExceeded, "array bounds exceeded"},
    {kBreakpoint, "breakpoint"},
    {kSingleStep, "single step"},
    {kInvalidParameter, "invalid parameter"},
    {kNoncontinuableException, "noncontinuable exception"},
};

}  // namespace

const char* exceptionName(uint32_t code) {
  for (const CodeName& c : kCodeNames)
    if (c.code == code) return c.name;
  return "exception";
}

void recordFromSignal(int sig, const siginfo_t* info, const ucontext_t* uc, ExceptionRecord& out) {
  out = ExceptionRecord{};
  out.signal = sig;
  out.address = uc ? static_cast<uint64_t>(uc->uc_mcontext.gregs[REG_RIP]) : 0;
  const int code = info ? info->si_code : 0;
  const auto faultAddress = info ? reinterpret_cast<uint64_t>(info->si_addr) : 0;
  out.signalCode = code;
  // A signal sent by a process (si_code <= 0) carries a sender, not an address.
  out.faultAddress = code > 0 ? faultAddress : out.address;
  switch (sig) {
    case SIGSEGV:
    case SIGBUS: {
      if (sig == SIGBUS && code == BUS_ADRALN) {
        out.code = kDatatypeMisalignment;
        break;
      }
      const uint64_t err = uc ? static_cast<uint64_t>(uc->uc_mcontext.gregs[REG_ERR]) : 0;
      out.information[0] = (err & kPageFaultFetch) ? 8 : (err & kPageFaultWrite) ? 1 : 0;
      out.information[1] = out.faultAddress;
      out.numberParameters = 2;
      if (sig == SIGBUS) {
        // A page that could not be brought in: past the end of a mapped file
        // (cut short under the reader), or a memory error.
        out.code = kInPageError;
        out.information[2] = code == BUS_ADRERR ? kStatusEndOfFile : kStatusDeviceDataError;
        out.numberParameters = 3;
      } else {
        out.code = code > 0 && isStackOverflow(out.faultAddress, err, uc) ? kStackOverflow : kAccessViolation;
      }
      break;
    }
    case SIGILL:
      out.code = kIllegalInstruction;
      break;
    case SIGFPE:
      switch (code) {
        case FPE_INTDIV: out.code = kIntegerDivideByZero; break;
        case FPE_INTOVF: out.code = kIntegerOverflow; break;
        case FPE_FLTDIV: out.code = kFloatDivideByZero; break;
        case FPE_FLTOVF: out.code = kFloatOverflow; break;
        case FPE_FLTUND: out.code = kFloatUnderflow; break;
        case FPE_FLTRES: out.code = kFloatInexactResult; break;
        case FPE_FLTINV: out.code = kFloatInvalidOperation; break;
        case FPE_FLTSUB: out.code = kArrayBoundsExceeded; break;
        default: out.code = kFloatInvalidOperation; break;
      }
      break;
    case SIGTRAP:
      out.code = (code == TRAP_TRACE) ? kSingleStep : kBreakpoint;
      break;
    default:
      out.code = kNoncontinuableException;
      break;
  }
}

void raiseException(uint32_t code, uint32_t flags, uint32_t numberParameters,
                    const uint64_t* parameters) {
  ucontext_t uc;
  ::getcontext(&uc);
  ExceptionRecord rec;
  rec.code = code;
  rec.flags = flags;
  rec.address = static_cast<uint64_t>(uc.uc_mcontext.gregs[REG_RIP]);
  if (numberParameters > static_cast<uint32_t>(kMaxParameters)) numberParameters = kMaxParameters;
  rec.numberParameters = parameters ? numberParameters : 0;
  for (uint32_t i = 0; i < rec.numberParameters; ++i) rec.information[i] = parameters[i];
  ExceptionPointers ep{&rec, &uc};
  const ExceptionFilter filter = gFilter.load(std::memory_order_acquire);
  const long result = filter ? filter(&ep) : kContinueSearch;
  if (result == kContinueExecution) return;
  terminateAbnormally();
}

void terminateAbnormally() { dieBySignal(SIGABRT); }

SignalHandler setAbortHandler(SignalHandler handler) {
  struct sigaction sa {};
  sa.sa_handler = handler ? handler : SIG_DFL;
  sigemptyset(&sa.sa_mask);
  struct sigaction old {};
  ::sigaction(SIGABRT, &sa, &old);
  if ((old.sa_flags & SA_SIGINFO) || old.sa_handler == SIG_DFL || old.sa_handler == SIG_IGN)
    return nullptr;
  return old.sa_handler;
}

RuntimeHooks findRuntimeHooks() {
  RuntimeHooks hooks;
  hooks.setInvalidParameterHandler = reinterpret_cast<decltype(hooks.setInvalidParameterHandler)>(
      ::dlsym(RTLD_DEFAULT, "kw_set_invalid_parameter_handler"));
  hooks.setPureCallHandler = reinterpret_cast<decltype(hooks.setPureCallHandler)>(
      ::dlsym(RTLD_DEFAULT, "kw_set_purecall_handler"));
  return hooks;
}

}  // namespace kwplat::dump
