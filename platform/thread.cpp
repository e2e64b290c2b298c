#include "platform/thread.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

namespace kwplat {
namespace {

// One per thread: the stack it mapped and the one it replaced, put back when
// the thread ends, before a sanitizer runtime frees its own.
struct SignalStack {
  void* mapping = nullptr;
  size_t mappingBytes = 0;
  stack_t replaced{};

  ~SignalStack() {
    if (!mapping) return;
    stack_t current{};
    const void* ours = static_cast<char*>(mapping) + guardBytes();
    if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == ours) {
      stack_t back = replaced;
      if (back.ss_flags & SS_DISABLE) back = stack_t{nullptr, SS_DISABLE, 0};
      ::sigaltstack(&back, nullptr);
    }
    ::munmap(mapping, mappingBytes);
  }

  static size_t guardBytes() { return static_cast<size_t>(::sysconf(_SC_PAGESIZE)); }
};

thread_local SignalStack tSignalStack;

}  // namespace

bool ensureSignalStack() {
  stack_t current{};
  if (::sigaltstack(nullptr, &current) != 0) return false;
  if (!(current.ss_flags & SS_DISABLE) && current.ss_size >= kSignalStackBytes) return true;
  // A handler running on the alternate stack cannot have it swapped under it.
  if (current.ss_flags & SS_ONSTACK) return false;

  // The guard page below turns an overflow of the signal stack itself into a
  // fault the kernel sees, instead of writes into whatever is mapped below it.
  const size_t guard = SignalStack::guardBytes();
  const size_t bytes = guard + kSignalStackBytes;
  void* mem = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK,
                     -1, 0);
  if (mem == MAP_FAILED) return false;
  if (::mprotect(mem, guard, PROT_NONE) != 0) {
    ::munmap(mem, bytes);
    return false;
  }
  stack_t st{};
  st.ss_sp = static_cast<char*>(mem) + guard;
  st.ss_size = kSignalStackBytes;
  stack_t replaced{};
  if (::sigaltstack(&st, &replaced) != 0) {
    ::munmap(mem, bytes);
    return false;
  }
  SignalStack& s = tSignalStack;
  if (s.mapping) {
    // Ours was replaced since by a smaller one, which stays its owner's to
    // free; the first one replaced is still the one to put back at the end.
    ::munmap(s.mapping, s.mappingBytes);
  } else {
    s.replaced = replaced;
  }
  s.mapping = mem;
  s.mappingBytes = bytes;
  return true;
}

}  // namespace kwplat
