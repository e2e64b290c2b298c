#include "platform/dump/fault_guard.h"

#include <dlfcn.h>
#include <pthread.h>
#include <setjmp.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>

#include "platform/thread.h"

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

// ---- signal stacks lent to threads the suite did not start ----
//
// A thread without an alternate stack (a sound server's real-time thread, say)
// could not take the fault signal of a stack overflow at all. Such a thread
// borrows one of these at its first guarded call, mapped beforehand at install
// so that the borrowing thread neither maps nor allocates; it gives it back
// when it ends, or at the last uninstall when that runs on it. A stack lent to
// another thread at the last uninstall stays with that thread: unmapped under
// it, the thread's next signal would kill the process.
constexpr int kLentStacks = 4;
// A slot's owner: free, the borrowing thread's id, or not mapped.
constexpr pid_t kFree = 0;
constexpr pid_t kUnmapped = -1;

struct LentStack {
  std::atomic<pid_t> owner{kUnmapped};
  void* stack = nullptr;
};
LentStack gLent[kLentStacks];
// Ends a borrowing thread's loan; deleted at the last uninstall, so that no
// thread ending later calls into code that may be unloaded by then.
pthread_key_t gLoanKey;
bool gLoanKeyMade = false;
// Counts installs from nothing: a thread looks for a stack once per count.
std::atomic<uint32_t> gInstallRound{0};
__attribute__((tls_model("initial-exec"))) thread_local uint32_t tLookedInRound = 0;

pid_t currentTid() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

void endLoan(void* value) {
  LentStack& slot = gLent[reinterpret_cast<uintptr_t>(value) - 1];
  const pid_t self = currentTid();
  if (slot.owner.load(std::memory_order_acquire) != self) return;  // left to it at an uninstall
  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) && current.ss_sp == slot.stack) {
    const stack_t off{nullptr, SS_DISABLE, 0};
    ::sigaltstack(&off, nullptr);
  }
  pid_t owner = self;
  slot.owner.compare_exchange_strong(owner, kFree, std::memory_order_acq_rel);
}

// On the calling thread's first guarded call of an install round: a stack from
// the pool when it has none. Later calls of the round cost one load.
void lendStackOnce() {
  const uint32_t round = gInstallRound.load(std::memory_order_acquire);
  if (tLookedInRound == round) return;
  tLookedInRound = round;
  stack_t current{};
  if (::sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
  const pid_t self = currentTid();
  for (int i = 0; i < kLentStacks; ++i) {
    pid_t owner = kFree;
    if (!gLent[i].owner.compare_exchange_strong(owner, self, std::memory_order_acq_rel)) continue;
    const stack_t st{gLent[i].stack, 0, kwplat::kSignalStackBytes};
    if (::sigaltstack(&st, nullptr) != 0) {
      gLent[i].owner.store(kFree, std::memory_order_release);
      return;
    }
    (void)::pthread_setspecific(gLoanKey, reinterpret_cast<void*>(static_cast<uintptr_t>(i) + 1));
    return;
  }
}

void mapLentStacks() {
  if (!gLoanKeyMade) gLoanKeyMade = ::pthread_key_create(&gLoanKey, endLoan) == 0;
  if (!gLoanKeyMade) return;  // no way to get a stack back: none is lent
  for (LentStack& slot : gLent) {
    if (slot.owner.load(std::memory_order_acquire) != kUnmapped) continue;
    slot.stack = kwplat::mapSignalStack();
    if (slot.stack != nullptr) slot.owner.store(kFree, std::memory_order_release);
  }
}

void unmapLentStacks() {
  const pid_t self = currentTid();
  for (LentStack& slot : gLent) {
    const pid_t owner = slot.owner.exchange(kUnmapped, std::memory_order_acq_rel);
    stack_t current{};
    // The calling thread gives its own back here; another thread keeps its
    // stack, mapped, for its life.
    const bool mine = owner == self && ::sigaltstack(nullptr, &current) == 0 &&
                      !(current.ss_flags & (SS_DISABLE | SS_ONSTACK)) && current.ss_sp == slot.stack;
    if (mine) {
      const stack_t off{nullptr, SS_DISABLE, 0};
      ::sigaltstack(&off, nullptr);
    }
    if (owner == kFree || mine) kwplat::unmapSignalStack(slot.stack);
    slot.stack = nullptr;
  }
  if (gLoanKeyMade) ::pthread_key_delete(gLoanKey);
  gLoanKeyMade = false;
}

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
    mapLentStacks();
    gInstallRound.fetch_add(1, std::memory_order_acq_rel);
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
  unmapLentStacks();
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
  lendStackOnce();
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

}  // namespace kwplat::dump
