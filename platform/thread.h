// Threads the suite starts: each runs with an alternate signal stack of its
// own for its whole life.
//
// A fault signal is delivered on the stack of the thread that faulted. When
// that stack is what overflowed, the kernel cannot push the signal frame and
// kills the process outright: no crash handler runs and no dump is written.
// With an alternate stack (sigaltstack) the handler runs there instead. The
// stack is mapped when the thread starts, below a guard page of its own, and
// unmapped when the thread ends, through a thread_local guard.
#pragma once

#include <cstddef>
#include <functional>
#include <future>
#include <thread>
#include <type_traits>
#include <utility>

namespace kwplat {

// Bytes of each thread's alternate signal stack: room for the crash handler's
// filter and its callers, even in a sanitizer build.
inline constexpr size_t kSignalStackBytes = 256 * 1024;

// Gives the calling thread an alternate signal stack until it ends. A thread
// that already has one of at least kSignalStackBytes keeps it; a smaller one
// (a sanitizer runtime's) is replaced and put back when the thread ends. False
// when no stack could be mapped or installed (the thread runs on without one).
// Maps memory: call it at a thread's start, never from a signal handler.
bool ensureSignalStack();

// An alternate signal stack of kSignalStackBytes, mapped below a guard page
// of its own; null when it cannot be mapped. Freed with unmapSignalStack.
void* mapSignalStack();
void unmapSignalStack(void* stack);

// std::thread(f, args...), the new thread calling ensureSignalStack() first.
template <class F, class... Args>
std::thread startThread(F&& f, Args&&... args) {
  return std::thread(
      [fn = std::forward<F>(f), ... as = std::forward<Args>(args)]() mutable {
        ensureSignalStack();
        std::invoke(std::move(fn), std::move(as)...);
      });
}

// std::async(std::launch::async, f): a task on a thread of its own, which
// calls ensureSignalStack() first.
template <class F>
auto startTask(F&& f) -> std::future<std::invoke_result_t<std::decay_t<F>&>> {
  return std::async(std::launch::async, [fn = std::forward<F>(f)]() mutable {
    ensureSignalStack();
    return std::invoke(fn);
  });
}

}  // namespace kwplat
