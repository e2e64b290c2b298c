#include "platform/dump/fault_guard.h"

#include <dlfcn.h>
#include <setjmp.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace kwplat::dump {
namespace {

constexpr int kGuardedSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kSignalSlots = 65;

struct GuardFrame {
  sigjmp_buf jump;
  GuardFrame* previous = nullptr;
  FaultCallback onFault = nullptr;
  void* faultContext = nullptr;
  ExceptionRecord* out = nullptr;
  // Set by the handler on the fault path.
  bool handling = false;
  int savedErrno = 0;
  sigset_t mask;
  ExceptionRecord record;
};

// The innermost guard of the thread. Static TLS: a library loaded later gets
// it from the reserve the loader keeps for that, so the first guarded call of
// a thread allocates nothing and the handler can read it at any point.
__attribute__((tls_model("initial-exec"))) thread_local GuardFrame* tGuard = nullptr;

std::mutex gInstallLock;
std::atomic<int> gInstalls{0};
// Per signal: whether our handler is in the signal's chain, and what it chains to.
bool gOurs[kSignalSlots] = {};
struct sigaction gPrevious[kSignalSlots];

void passOn(int sig, siginfo_t* info, void* uc) {
  const struct sigaction& old = gPrevious[sig];
  const bool withInfo = (old.sa_flags & SA_SIGINFO) != 0;
  if ((withInfo && old.sa_sigaction != nullptr) ||
      (!withInfo && old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN)) {
    // The previous handler runs as the kernel would have run it: with its own
    // mask added. If it returns, so do we, and a fault is taken again.
    sigset_t saved;
    ::pthread_sigmask(SIG_BLOCK, &old.sa_mask, &saved);
    if (withInfo) old.sa_sigaction(sig, info, uc);
    else old.sa_handler(sig);
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    return;
  }
  // The default action (an ignored fault is forced to it by the kernel too):
  // put it back, so the fault taken again on return, or the signal sent again,
  // ends the process by that signal as it would have without us.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  if (info == nullptr || info->si_code <= 0)
    ::syscall(SYS_tgkill, ::getpid(), static_cast<pid_t>(::syscall(SYS_gettid)), sig);
}

void onFaultSignal(int sig, siginfo_t* info, void* ucv) {
  GuardFrame* frame = tGuard;
  if (frame == nullptr || frame->handling) {
    passOn(sig, info, ucv);
    return;
  }
  frame->handling = true;
  frame->savedErrno = errno;
  auto* uc = static_cast<ucontext_t*>(ucv);
  recordFromSignal(sig, info, uc, frame->record);
  if (frame->onFault) {
    ExceptionPointers pointers{&frame->record, uc};
    frame->onFault(&pointers, frame->faultContext);
  }
  // The mask the thread had when it faulted; the jump keeps the handler's.
  frame->mask = uc->uc_sigmask;
  tGuard = frame->previous;
  ::siglongjmp(frame->jump, 1);
}

bool isOurs(const struct sigaction& a) {
  return (a.sa_flags & SA_SIGINFO) && a.sa_sigaction == onFaultSignal;
}

// Keeps the code of the handler loaded for the process's life: a handler set
// over ours may call it after the library holding it would be unloaded.
void pinOwnCode() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&onFaultSignal), &info) == 0 || info.dli_fname == nullptr) return;
  // Takes no reference (RTLD_NOLOAD) but marks the object never to be unloaded.
  (void)::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

struct ThreadGuardRestore {
  GuardFrame* previous;
  ~ThreadGuardRestore() { tGuard = previous; }
};

}  // namespace

void FaultGuard::install() {
  std::lock_guard l(gInstallLock);
  if (gInstalls.load() == 0) {
    for (int sig : kGuardedSignals) {
      if (gOurs[sig]) continue;  // still in the chain from an earlier install
      struct sigaction sa {};
      sa.sa_sigaction = onFaultSignal;
      sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
      sigemptyset(&sa.sa_mask);
      if (::sigaction(sig, &sa, &gPrevious[sig]) == 0) gOurs[sig] = true;
    }
  }
  gInstalls.fetch_add(1);
}

void FaultGuard::uninstall() {
  std::lock_guard l(gInstallLock);
  if (gInstalls.load() == 0 || gInstalls.fetch_sub(1) != 1) return;
  for (int sig : kGuardedSignals) {
    if (!gOurs[sig]) continue;
    struct sigaction current {};
    if (::sigaction(sig, nullptr, &current) != 0) continue;
    if (isOurs(current)) {
      ::sigaction(sig, &gPrevious[sig], nullptr);
      gOurs[sig] = false;
    } else {
      pinOwnCode();
    }
  }
}

bool FaultGuard::installed() { return gInstalls.load() > 0; }

bool guardedCall(void (*body)(void*), void* bodyContext, FaultCallback onFault, void* faultContext,
                 ExceptionRecord* fault) {
  if (gInstalls.load(std::memory_order_relaxed) == 0) {
    body(bodyContext);
    return true;
  }
  GuardFrame frame;
  frame.previous = tGuard;
  frame.onFault = onFault;
  frame.faultContext = faultContext;
  frame.out = fault;
  // Everything the fault path needs is read through this pointer, which is not
  // changed after the jump buffer is taken.
  GuardFrame* volatile self = &frame;
  ThreadGuardRestore restore{frame.previous};
  tGuard = &frame;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (sigsetjmp(frame.jump, 0) == 0) {
    body(bodyContext);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    return true;
  }
  GuardFrame* f = self;
  ::pthread_sigmask(SIG_SETMASK, &f->mask, nullptr);
  errno = f->savedErrno;
  if (f->out != nullptr) *f->out = f->record;
  return false;
}

const char* exceptionName(uint32_t code) {
  switch (code) {
    case kAccessViolation: return "access violation";
    case kDatatypeMisalignment: return "datatype misalignment";
    case kIllegalInstruction: return "illegal instruction";
    case kIntegerDivideByZero: return "integer divide by zero";
    case kIntegerOverflow: return "integer overflow";
    case kFloatDivideByZero: return "float divide by zero";
    case kFloatInvalidOperation: return "float invalid operation";
    case kFloatOverflow: return "float overflow";
    case kFloatUnderflow: return "float underflow";
    case kFloatInexactResult: return "float inexact result";
    case kArrayBoundsExceeded: return "array bounds exceeded";
    case kBreakpoint: return "breakpoint";
    case kSingleStep: return "single step";
    default: return "exception";
  }
}

}  // namespace kwplat::dump
