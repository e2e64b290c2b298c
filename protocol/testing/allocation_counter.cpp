/*
 * Routes the replaced operator new forms through two helpers that add to the calling thread's
 * current watch, if there is one, and then take memory from the C heap. Deletes are not counted.
 */
#include "protocol/testing/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {

thread_local uint64_t* tCounter = nullptr;

void* allocate(std::size_t n) {
  if (tCounter) ++*tCounter;
  // malloc(0) may return null, which operator new would take for a failure.
  return std::malloc(n == 0 ? 1 : n);
}

void* allocateAligned(std::size_t n, std::align_val_t align) {
  if (tCounter) ++*tCounter;
  const auto a = static_cast<std::size_t>(align);
  // aligned_alloc wants a size that is a multiple of the alignment: 20 bytes at 16 become 32.
  return std::aligned_alloc(a, (n + a - 1) / a * a);
}

}  // namespace

namespace KW::testing {

AllocationWatch::AllocationWatch() : outer_(tCounter) { tCounter = &count_; }

// Watches must end in reverse order on the thread that began them. An inner count of 2 raises an
// outer 3 to 5.
AllocationWatch::~AllocationWatch() {
  if (outer_) *outer_ += count_;
  tCounter = outer_;
}

}  // namespace KW::testing

void* operator new(std::size_t n) {
  if (void* p = allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) {
  if (void* p = allocateAligned(n, a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
  if (void* p = allocateAligned(n, a)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
