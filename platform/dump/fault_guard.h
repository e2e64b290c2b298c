// A guard that turns a fault signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL) raised
// on the calling thread inside a guarded call into an ordinary return, as a
// structured-exception handler does on the other system: the call is abandoned
// where it faulted (no destructor of the abandoned frames runs, locks they held
// stay held) and the caller learns the fault's exception record.
//
// The handlers are installed once for all guards and chain to the actions they
// replaced: a fault outside every guard (another thread, or this one outside a
// call) reaches the previous handler exactly as before: a crash handler, a
// sanitizer runtime, or the default action that ends the process.
//
// The guarded call's normal path allocates nothing and, after a thread's first
// guarded call, makes no system call: the jump buffer is taken without the
// signal mask, in a thread-local frame of static TLS. Only the fault path
// restores the mask the handler changed.
#pragma once

#include <cstdint>

#include "platform/dump/exception.h"

namespace kwplat::dump {

// Called inside the signal handler, on the faulting thread, with the fault's
// record and the context it faulted in (its stack still intact), before the
// guard resumes. It must be async-signal-safe: no allocation, no lock.
using FaultCallback = void (*)(const ExceptionPointers* fault, void* context);

class FaultGuard {
 public:
  // Counted: the first install takes the four signals over, the last
  // uninstall gives the previous actions back. The handler runs on the
  // thread's alternate stack, so a stack overflow is caught there too. Every
  // thread the suite starts has one; a thread without one (started by a sound
  // server, say) borrows one of four stacks mapped by the first install at its
  // first guarded call, and gives it back when it ends (or at the last
  // uninstall, when that runs on it). With all four lent it runs without, and
  // a stack overflow on it ends the process as before. A stack lent to another
  // thread at the last uninstall stays with that thread. Where
  // another handler was set over ours meanwhile (and may chain to it), ours
  // stays in place, passing every fault on, and the code holding it stays loaded.
  static void install();
  static void uninstall();
  static bool installed();
};

// Runs body(bodyContext) on the calling thread. True when it returned; false
// when a fault signal on this thread stopped it: `fault` (when given) then holds
// the exception record, after onFault (when given) has seen it in the handler.
// Without an installed FaultGuard the body runs unguarded. Guards nest: a fault
// goes to the innermost one.
bool guardedCall(void (*body)(void*), void* bodyContext, FaultCallback onFault, void* faultContext,
                 ExceptionRecord* fault);

// The same for any callable.
template <class F>
bool guardedCall(F& body, FaultCallback onFault, void* faultContext, ExceptionRecord* fault) {
  return guardedCall([](void* f) { (*static_cast<F*>(f))(); }, &body, onFault, faultContext, fault);
}

}  // namespace kwplat::dump
