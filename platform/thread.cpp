#include "platform/thread.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

namespace kwplat {
namespace {

// One per thread: the stack it mapped and the one it replaced, put back when
// the thread ends, before a sanitizer runtime frees its own.
struct SignalStack {
  void* stack = nullptr;
  stack_t replaced{};

  ~SignalStack() {
    if (!stack) return;
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == stack) {
      stack_t back = replaced;
      if (back.ss_flags & SS_DISABLE) back = stack_t{nullptr, SS_DISABLE, 0};
      ::sigaltstack(&back, nullptr);
    }
    unmapSignalStack(stack);
  }
};

thread_local SignalStack tSignalStack;

size_t guardBytes() { return static_cast<size_t>(::sysconf(_SC_PAGESIZE)); }

}  // namespace

void* mapSignalStack() {
  // The guard page below turns an overflow of the signal stack itself into a
  // fault the kernel sees, instead of writes into whatever is mapped below it.
  const size_t guard = guardBytes();
  const size_t bytes = guard + kSignalStackBytes;
  void* mem = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK,
                     -1, 0);
  if (mem == MAP_FAILED) return nullptr;
  if (::mprotect(mem, guard, PROT_NONE) != 0) {
    ::munmap(mem, bytes);
    return nullptr;
  }
  return static_cast<char*>(mem) + guard;
}

void unmapSignalStack(void* stack) {
  if (stack == nullptr) return;
  const size_t guard = guardBytes();
  ::munmap(static_cast<char*>(stack) - guard, guard + kSignalStackBytes);
}

bool ensureSignalStack() {
  stack_t current{};
  if (::sigaltstack(nullptr, &current) != 0) return false;
  if (!(current.ss_flags & SS_DISABLE) && current.ss_size >= kSignalStackBytes) return true;
  // A handler running on the alternate stack cannot have it swapped under it.
  if (current.ss_flags & SS_ONSTACK) return false;

  void* mem = mapSignalStack();
  if (mem == nullptr) return false;
  stack_t st{};
  st.ss_sp = mem;
  st.ss_size = kSignalStackBytes;
  stack_t replaced{};
  if (::sigaltstack(&st, &replaced) != 0) {
    unmapSignalStack(mem);
    return false;
  }
  SignalStack& s = tSignalStack;
  if (s.stack) {
    // Ours was replaced since by a smaller one, which stays its owner's to
    // free; the first one replaced is still the one to put back at the end.
    unmapSignalStack(s.stack);
  } else {
    s.replaced = replaced;
  }
  s.stack = mem;
  return true;
}

}  // namespace kwplat
