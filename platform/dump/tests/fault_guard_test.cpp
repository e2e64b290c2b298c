// The fault guard: faults inside a guarded call come back as a return with
// their exception record, on any thread, as often as they happen; faults
// outside every guard still reach whatever handled them before.
#include "platform/dump/fault_guard.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <latch>
#include <set>
#include <utility>
#include <vector>

#include "platform/testing/faults.h"
#include "platform/thread.h"
#include "protocol/testing/allocation_counter.h"

namespace kwplat::dump {
namespace {

using kwtest::divideByZero;
using kwtest::writeThroughNull;

long threadId() { return ::syscall(SYS_gettid); }

struct Seen {
  int calls = 0;
  long thread = 0;
  uint32_t code = 0;
  uint64_t instruction = 0;
};

void noteFault(const ExceptionPointers* fault, void* context) {
  auto* seen = static_cast<Seen*>(context);
  ++seen->calls;
  seen->thread = threadId();
  seen->code = fault->record->code;
  seen->instruction = static_cast<uint64_t>(fault->context->uc_mcontext.gregs[REG_RIP]);
}

class FaultGuardTest : public ::testing::Test {
 protected:
  void SetUp() override { FaultGuard::install(); }
  void TearDown() override { FaultGuard::uninstall(); }
};

struct FaultCase {
  const char* name;
  void (*fault)();
  uint32_t code;
  uint32_t parameters;
  uint64_t access;  // 0 read, 1 write
  uint64_t cause;   // an in-page error's third parameter
};

const FaultCase kFaults[] = {
    {"null write", writeThroughNull, kAccessViolation, 2, 1, 0},
    {"integer divide by zero", divideByZero, kIntegerDivideByZero, 0, 0, 0},
    {"illegal instruction", kwtest::illegalInstruction, kIllegalInstruction, 0, 0, 0},
    {"file cut short under its mapping", kwtest::readPastTruncatedFile, kInPageError, 3, 0, kStatusEndOfFile},
    {"stack overflow", kwtest::overflowTheStack, kStackOverflow, 2, 1, 0},
};

TEST_F(FaultGuardTest, FaultInsideAGuardReturnsWithItsRecordEveryTime) {
  sigset_t before;
  ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, nullptr, &before), 0);
  for (const FaultCase& c : kFaults) {
    // Twice: the second fault is caught only if the first one's handler gave
    // the signal back to the thread.
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(std::string(c.name) + " round " + std::to_string(round));
      Seen seen;
      ExceptionRecord record;
      bool finished = false;
      auto body = [&] {
        c.fault();
        finished = true;
      };
      EXPECT_FALSE(guardedCall(body, noteFault, &seen, &record));
      EXPECT_FALSE(finished);
      EXPECT_EQ(record.code, c.code) << std::hex << record.code;
      EXPECT_EQ(seen.calls, 1);
      EXPECT_EQ(seen.thread, threadId());
      EXPECT_EQ(seen.code, c.code);
      // The callback saw the context of the faulting instruction.
      EXPECT_EQ(seen.instruction, record.address);
      EXPECT_NE(record.address, 0u);
      ASSERT_EQ(record.numberParameters, c.parameters);
      if (c.parameters >= 2) {
        EXPECT_EQ(record.information[0], c.access);
        EXPECT_EQ(record.information[1], record.faultAddress);
      }
      if (c.parameters >= 3) {
        EXPECT_EQ(record.information[2], c.cause);
      }
    }
  }
  const ExceptionRecord nullWrite = [] {
    ExceptionRecord r;
    auto body = [] { writeThroughNull(); };
    (void)guardedCall(body, nullptr, nullptr, &r);
    return r;
  }();
  EXPECT_EQ(nullWrite.numberParameters, 2u);
  EXPECT_EQ(nullWrite.information[0], 1u) << "a write";
  EXPECT_EQ(nullWrite.information[1], 0u) << "at address 0";
  sigset_t after;
  ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, nullptr, &after), 0);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) EXPECT_EQ(sigismember(&after, sig), sigismember(&before, sig)) << sig;
}

TEST_F(FaultGuardTest, CallThatReturnsIsNotAFaultAndGuardsNest) {
  Seen seen;
  int steps = 0;
  auto plain = [&] { ++steps; };
  EXPECT_TRUE(guardedCall(plain, noteFault, &seen, nullptr));
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(seen.calls, 0);

  // The inner guard takes the inner fault; the outer call goes on and ends
  // normally, and a later fault in it is its own.
  Seen inner, outer;
  ExceptionRecord innerRecord, outerRecord;
  bool innerCaught = false, reachedEnd = false;
  auto outerBody = [&] {
    auto innerBody = [] { divideByZero(); };
    innerCaught = !guardedCall(innerBody, noteFault, &inner, &innerRecord);
    reachedEnd = true;
  };
  EXPECT_TRUE(guardedCall(outerBody, noteFault, &outer, &outerRecord));
  EXPECT_TRUE(innerCaught);
  EXPECT_TRUE(reachedEnd);
  EXPECT_EQ(inner.calls, 1);
  EXPECT_EQ(outer.calls, 0);
  auto outerFaulting = [&] {
    auto innerBody = [] {};
    EXPECT_TRUE(guardedCall(innerBody, noteFault, &inner, nullptr));
    writeThroughNull();
  };
  EXPECT_FALSE(guardedCall(outerFaulting, noteFault, &outer, &outerRecord));
  EXPECT_EQ(outer.calls, 1);
  EXPECT_EQ(inner.calls, 1);
  EXPECT_EQ(outerRecord.code, kAccessViolation);
}

TEST_F(FaultGuardTest, EachThreadResumesItsOwnGuard) {
  constexpr int kThreads = 4, kRounds = 50;
  std::atomic<int> wrong{0}, caught{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.push_back(kwplat::startThread([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        Seen seen;
        ExceptionRecord record;
        auto body = [&] { (t + i) % 2 ? writeThroughNull() : divideByZero(); };
        const uint32_t expected = (t + i) % 2 ? kAccessViolation : kIntegerDivideByZero;
        if (!guardedCall(body, noteFault, &seen, &record)) ++caught;
        if (record.code != expected || seen.thread != threadId() || seen.calls != 1) ++wrong;
      }
    }));
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(caught.load(), kThreads * kRounds);
  EXPECT_EQ(wrong.load(), 0);
}

// A thread as a sound server starts it: a plain std::thread without an
// alternate signal stack. (A sanitizer runtime gives its threads a small one
// of its own; it is switched off here.)
template <class F>
void runOnForeignThread(F&& body) {
  std::thread([&] {
    const stack_t off{nullptr, SS_DISABLE, 0};
    ::sigaltstack(&off, nullptr);
    body();
  }).join();
}

// The calling thread's alternate signal stack; null for none.
void* currentSignalStack() {
  stack_t current{};
  if (::sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE)) return nullptr;
  return current.ss_sp;
}

// The address ranges mapped in this process now.
std::vector<std::pair<uintptr_t, uintptr_t>> mappedRanges() {
  std::vector<std::pair<uintptr_t, uintptr_t>> ranges;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    unsigned long start = 0, end = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx", &start, &end) == 2) ranges.emplace_back(start, end);
  }
  return ranges;
}

TEST_F(FaultGuardTest, ThreadWithoutASignalStackBorrowsOneAndCatchesItsStackOverflow) {
  const auto mappedAtInstall = mappedRanges();
  // More threads, one after another, than there are stacks to lend: each
  // borrows one only if the one before gave its own back when it ended.
  for (int t = 0; t < 6; ++t) {
    SCOPED_TRACE("thread " + std::to_string(t));
    void* stack = nullptr;
    bool caught = false;
    uint32_t code = 0;
    uint64_t steadyAllocations = ~uint64_t{0};
    runOnForeignThread([&] {
      auto nothing = [] {};
      (void)guardedCall(nothing, nullptr, nullptr, nullptr);
      stack = currentSignalStack();
      if (stack == nullptr) return;  // an overflow would end the process
      ExceptionRecord record;
      auto overflow = [] { kwtest::overflowTheStack(); };
      caught = !guardedCall(overflow, nullptr, nullptr, &record);
      code = record.code;
      KW::testing::AllocationWatch watch;
      auto fault = [] { divideByZero(); };
      for (int i = 0; i < 100; ++i) {
        (void)guardedCall(nothing, nullptr, nullptr, nullptr);
        (void)guardedCall(fault, nullptr, nullptr, &record);
      }
      steadyAllocations = watch.count();
    });
    ASSERT_NE(stack, nullptr) << "no stack lent";
    const auto at = reinterpret_cast<uintptr_t>(stack);
    bool mappedBefore = false;
    for (const auto& [start, end] : mappedAtInstall) mappedBefore |= start <= at && at < end;
    EXPECT_TRUE(mappedBefore) << "mapped on the borrowing thread";
    EXPECT_TRUE(caught);
    EXPECT_EQ(code, kStackOverflow) << std::hex << code;
    EXPECT_EQ(steadyAllocations, 0u);
  }
}

TEST_F(FaultGuardTest, FourThreadsBorrowAtOnceEachItsOwnAndAFifthRunsWithout) {
  constexpr int kThreads = 5;
  std::latch asked(kThreads);
  void* stacks[kThreads] = {};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const stack_t off{nullptr, SS_DISABLE, 0};
      ::sigaltstack(&off, nullptr);
      auto nothing = [] {};
      (void)guardedCall(nothing, nullptr, nullptr, nullptr);
      stacks[t] = currentSignalStack();
      // None ends, and gives its stack back, before all have asked.
      asked.arrive_and_wait();
    });
  }
  for (auto& t : threads) t.join();
  std::set<void*> lent;
  for (void* s : stacks)
    if (s != nullptr) lent.insert(s);
  EXPECT_EQ(lent.size(), 4u) << "a stack lent twice, or more than four lent";
  EXPECT_EQ(std::count(std::begin(stacks), std::end(stacks), nullptr), 1);
}

TEST(FaultGuardInstallTest, LastUninstallOnTheBorrowingThreadTakesItsStackBack) {
  void* whileInstalled = nullptr;
  void* afterUninstall = reinterpret_cast<void*>(1);
  runOnForeignThread([&] {
    FaultGuard::install();
    auto nothing = [] {};
    (void)guardedCall(nothing, nullptr, nullptr, nullptr);
    whileInstalled = currentSignalStack();
    FaultGuard::uninstall();
    afterUninstall = currentSignalStack();
  });
  EXPECT_NE(whileInstalled, nullptr);
  EXPECT_EQ(afterUninstall, nullptr) << "the stack is unmapped: it must not stay the thread's";
}

TEST(FaultGuardInstallTest, LastUninstallGivesThePreviousActionsBack) {
  struct sigaction before[4], during{}, after{};
  const int sigs[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
  for (int i = 0; i < 4; ++i) ASSERT_EQ(::sigaction(sigs[i], nullptr, &before[i]), 0);
  FaultGuard::install();
  FaultGuard::install();
  FaultGuard::uninstall();
  EXPECT_TRUE(FaultGuard::installed()) << "one user is left";
  ASSERT_EQ(::sigaction(SIGSEGV, nullptr, &during), 0);
  EXPECT_NE(reinterpret_cast<void*>(during.sa_sigaction), reinterpret_cast<void*>(before[0].sa_sigaction));
  FaultGuard::uninstall();
  EXPECT_FALSE(FaultGuard::installed());
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(::sigaction(sigs[i], nullptr, &after), 0);
    EXPECT_EQ(reinterpret_cast<void*>(after.sa_sigaction), reinterpret_cast<void*>(before[i].sa_sigaction)) << sigs[i];
    EXPECT_EQ(after.sa_flags, before[i].sa_flags) << sigs[i];
  }
  // Uninstalled, a call runs unguarded: nothing to check but that it runs.
  int steps = 0;
  auto body = [&] { ++steps; };
  EXPECT_TRUE(guardedCall(body, nullptr, nullptr, nullptr));
  EXPECT_EQ(steps, 1);
}

// ---- in a child process: what happens to faults the guard does not take ----

void previousHandler(int sig, siginfo_t* info, void*) {
  char line[64];
  const int n = std::snprintf(line, sizeof line, "previous handler: signal %d code %d\n", sig, info->si_code);
  (void)!::write(2, line, static_cast<size_t>(n));
  ::_exit(42);
}

void setPrevious(int sig) {
  struct sigaction sa {};
  sa.sa_sigaction = previousHandler;
  sa.sa_flags = SA_SIGINFO;
  sigemptyset(&sa.sa_mask);
  ::sigaction(sig, &sa, nullptr);
}

long executeFilter(ExceptionPointers* p) {
  char line[64];
  const int n = std::snprintf(line, sizeof line, "crash filter: code=%08X\n", p->record->code);
  (void)!::write(2, line, static_cast<size_t>(n));
  return kExecuteHandler;
}

class FaultGuardDeathTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(FaultGuardDeathTest, FaultOutsideAGuardReachesThePreviousHandler) {
  struct Case {
    const char* name;
    int sig;
    void (*fault)();
    const char* output;
  };
  const Case cases[] = {
      {"null write", SIGSEGV, writeThroughNull, "previous handler: signal 11 code 1\n"},
      {"divide", SIGFPE, divideByZero, "previous handler: signal 8 code 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The guard still takes its own fault, then one outside it goes on.
    EXPECT_EXIT(
        {
          setPrevious(c.sig);
          FaultGuard::install();
          auto body = [&] { c.fault(); };
          if (guardedCall(body, nullptr, nullptr, nullptr)) ::_exit(3);
          c.fault();
        },
        ::testing::ExitedWithCode(42), c.output);
    // Another thread's fault while this one is inside a guard is not the guard's.
    EXPECT_EXIT(
        {
          setPrevious(c.sig);
          FaultGuard::install();
          auto body = [&] { kwplat::startThread(c.fault).join(); };
          (void)guardedCall(body, nullptr, nullptr, nullptr);
          ::_exit(3);
        },
        ::testing::ExitedWithCode(42), c.output);
  }
}

TEST_F(FaultGuardDeathTest, CrashFilterStillSeesFaultsOutsideAGuard) {
  EXPECT_EXIT(
      {
        setUnhandledExceptionFilter(executeFilter);
        FaultGuard::install();
        auto body = [] { writeThroughNull(); };
        if (guardedCall(body, nullptr, nullptr, nullptr)) ::_exit(3);
        writeThroughNull();
      },
      ::testing::KilledBySignal(SIGSEGV), "^crash filter: code=C0000005\n$");
}

TEST_F(FaultGuardDeathTest, DefaultOrIgnoredActionStillEndsTheProcess) {
  for (auto action : {SIG_DFL, SIG_IGN}) {
    EXPECT_EXIT(
        {
          struct sigaction sa {};
          sa.sa_handler = action;
          sigemptyset(&sa.sa_mask);
          ::sigaction(SIGSEGV, &sa, nullptr);
          FaultGuard::install();
          writeThroughNull();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EXIT(
        {
          struct sigaction sa {};
          sa.sa_handler = action;
          sigemptyset(&sa.sa_mask);
          ::sigaction(SIGFPE, &sa, nullptr);
          FaultGuard::install();
          divideByZero();
        },
        ::testing::KilledBySignal(SIGFPE), "");
  }
}

TEST_F(FaultGuardDeathTest, HandlerSetOverTheGuardIsKeptAtUninstall) {
  EXPECT_EXIT(
      {
        FaultGuard::install();
        setPrevious(SIGSEGV);  // set over the guard's
        FaultGuard::uninstall();
        struct sigaction now {};
        ::sigaction(SIGSEGV, nullptr, &now);
        if (now.sa_sigaction != previousHandler) ::_exit(3);
        writeThroughNull();
      },
      ::testing::ExitedWithCode(42), "previous handler: signal 11");
}

}  // namespace
}  // namespace kwplat::dump
