#include "platform/thread.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

stack_t currentSignalStack() {
  stack_t s{};
  ::sigaltstack(nullptr, &s);
  return s;
}

// Whether any page of [address, address + bytes) is still mapped.
bool mapped(const void* address, size_t bytes) {
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const uintptr_t start = reinterpret_cast<uintptr_t>(address) & ~(page - 1);
  for (uintptr_t p = start; p < reinterpret_cast<uintptr_t>(address) + bytes; p += page) {
    unsigned char resident = 0;
    if (::mincore(reinterpret_cast<void*>(p), page, &resident) == 0 || errno != ENOMEM) return true;
  }
  return false;
}

// Whether the signal stack a started thread mapped at `stack` is still there:
// its guard page, no access, ending right below it, and its pages, readable and
// writable, from it on. Freed pages alone do not show it: another thread of the
// process (a sanitizer runtime's) may map the same addresses again at once.
bool signalStackStillMapped(const void* stack, size_t bytes) {
  const auto sp = reinterpret_cast<uintptr_t>(stack);
  bool guard = false, pages = false;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    uintptr_t start = 0, end = 0;
    char perms[5] = {};
    if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " %4s", &start, &end, perms) != 3) continue;
    if (end == sp && std::string(perms, 3) == "---") guard = true;
    if (start <= sp && sp + bytes <= end && std::string(perms, 3) == "rw-") pages = true;
  }
  return guard && pages;
}

struct Counter {
  int calls = 0;
  void add(std::unique_ptr<int> n, const std::string& tag) { calls += *n + static_cast<int>(tag.size()); }
};

TEST(ThreadTest, StartedThreadsRunWithASignalStackThatEndsWithThem) {
  stack_t seen{};
  kwplat::startThread([&seen] { seen = currentSignalStack(); }).join();
  EXPECT_FALSE(seen.ss_flags & SS_DISABLE);
  EXPECT_GE(seen.ss_size, kwplat::kSignalStackBytes);
  ASSERT_NE(seen.ss_sp, nullptr);
  EXPECT_FALSE(signalStackStillMapped(seen.ss_sp, seen.ss_size)) << "the signal stack outlived its thread";

  auto task = kwplat::startTask([] { return currentSignalStack(); });
  const stack_t fromTask = task.get();
  EXPECT_FALSE(fromTask.ss_flags & SS_DISABLE);
  EXPECT_GE(fromTask.ss_size, kwplat::kSignalStackBytes);
}

TEST(ThreadTest, ArgumentsReachTheThreadAsWithStdThread) {
  Counter counter;
  kwplat::startThread(&Counter::add, &counter, std::make_unique<int>(40), std::string("ab")).join();
  EXPECT_EQ(counter.calls, 42);
}

// Records the signal stack a thread ends with, after the stack a started
// thread maps is gone (thread_local objects end in the reverse order of their
// first use), and takes it away so that no runtime frees the test's memory.
struct AtThreadEnd {
  stack_t* out = nullptr;
  ~AtThreadEnd() {
    if (!out) return;
    *out = currentSignalStack();
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
  }
};
thread_local AtThreadEnd tAtThreadEnd;

// A smaller stack the thread already had (a sanitizer runtime's) is replaced
// while the thread runs and put back when it ends; a large enough one is kept.
TEST(ThreadTest, SmallSignalStackIsReplacedAndPutBackALargeOneKept) {
  struct Seen {
    stack_t before, during, atEnd;
  };
  for (const size_t bytes : {size_t{64 * 1024}, 2 * kwplat::kSignalStackBytes}) {
    SCOPED_TRACE(bytes);
    void* own = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(own, MAP_FAILED);
    Seen seen{};
    std::thread([&] {
      tAtThreadEnd.out = &seen.atEnd;
      stack_t st{};
      st.ss_sp = own;
      st.ss_size = bytes;
      ::sigaltstack(&st, nullptr);
      seen.before = currentSignalStack();
      EXPECT_TRUE(kwplat::ensureSignalStack());
      seen.during = currentSignalStack();
    }).join();
    EXPECT_EQ(seen.before.ss_sp, own);
    EXPECT_EQ(seen.atEnd.ss_sp, own);
    EXPECT_EQ(seen.atEnd.ss_size, bytes);
    EXPECT_FALSE(seen.atEnd.ss_flags & SS_DISABLE);
    if (bytes < kwplat::kSignalStackBytes) {
      EXPECT_NE(seen.during.ss_sp, own);
      EXPECT_GE(seen.during.ss_size, kwplat::kSignalStackBytes);
      EXPECT_FALSE(signalStackStillMapped(seen.during.ss_sp, seen.during.ss_size));
    } else {
      EXPECT_EQ(seen.during.ss_sp, own);
    }
    EXPECT_TRUE(mapped(own, bytes)) << "a stack the thread did not map was freed";
    ::munmap(own, bytes);
  }
}

}  // namespace
