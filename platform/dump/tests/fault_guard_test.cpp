// The fault guard: faults inside a guarded call come back as a return with
// their exception record, on any thread, as often as they happen; faults
// outside every guard still reach whatever handled them before.
#include "platform/dump/fault_guard.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/thread.h"

namespace kwplat::dump {
namespace {

volatile int* volatile gNull = nullptr;
volatile int gZero = 0;
volatile int gSink = 0;

// The faults themselves, hidden from the compiler and the undefined-behaviour
// checks, which would otherwise report them before the processor does. The
// race detector would see the threads' stores to address 0 as a race.
__attribute__((noinline, no_sanitize("undefined"), no_sanitize_thread)) void writeThroughNull() { *gNull = 7; }
__attribute__((noinline, no_sanitize("undefined"), no_sanitize_thread)) void divideByZero() { gSink = 100 / gZero; }
__attribute__((noinline)) void illegalInstruction() { asm volatile("ud2"); }
// A shared mapping past the end of its file: the bus error of a lost page.
__attribute__((noinline)) void touchPastTheFile() {
  const long page = ::sysconf(_SC_PAGESIZE);
  const int fd = ::memfd_create("fault-guard-test", MFD_CLOEXEC);
  if (fd < 0 || ::ftruncate(fd, page) != 0) std::abort();
  auto* p = static_cast<volatile char*>(::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
  ::close(fd);
  if (p == MAP_FAILED) std::abort();
  p[page] = 1;
}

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
};

const FaultCase kFaults[] = {
    {"null write", writeThroughNull, kAccessViolation},
    {"integer divide by zero", divideByZero, kIntegerDivideByZero},
    {"illegal instruction", illegalInstruction, kIllegalInstruction},
    {"bus error", touchPastTheFile, kAccessViolation},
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
      EXPECT_EQ(record.code, c.code);
      EXPECT_EQ(seen.calls, 1);
      EXPECT_EQ(seen.thread, threadId());
      EXPECT_EQ(seen.code, c.code);
      // The callback saw the context of the faulting instruction.
      EXPECT_EQ(seen.instruction, record.address);
      EXPECT_NE(record.address, 0u);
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
