#include "platform/dump/exception.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/thread.h"

namespace kwplat::dump {
namespace {

struct SignalCase {
  const char* name;
  int sig;
  int siCode;
  long long err;  // page-fault error code in the context
  uint32_t code;
  uint32_t parameters;
  uint64_t firstParameter;
  uint64_t faultAddress;
};

TEST(ExceptionRecordTest, SignalsMapToExceptionCodes) {
  const SignalCase cases[] = {
      {"read fault", SIGSEGV, SEGV_MAPERR, 0x4, kAccessViolation, 2, 0, 0x1234},
      {"write fault", SIGSEGV, SEGV_ACCERR, 0x6, kAccessViolation, 2, 1, 0x1234},
      {"execute fault", SIGSEGV, SEGV_ACCERR, 0x14, kAccessViolation, 2, 8, 0x1234},
      // Sent by a process: the address field holds the sender, not a fault address.
      {"sent fault", SIGSEGV, SI_USER, 0, kAccessViolation, 2, 0, 0x401000},
      {"bus error", SIGBUS, BUS_ADRERR, 0x4, kAccessViolation, 2, 0, 0x1234},
      {"misaligned", SIGBUS, BUS_ADRALN, 0, kDatatypeMisalignment, 0, 0, 0x1234},
      {"illegal", SIGILL, ILL_ILLOPC, 0, kIllegalInstruction, 0, 0, 0x1234},
      {"int divide", SIGFPE, FPE_INTDIV, 0, kIntegerDivideByZero, 0, 0, 0x1234},
      {"int overflow", SIGFPE, FPE_INTOVF, 0, kIntegerOverflow, 0, 0, 0x1234},
      {"float divide", SIGFPE, FPE_FLTDIV, 0, kFloatDivideByZero, 0, 0, 0x1234},
      {"float invalid", SIGFPE, FPE_FLTINV, 0, kFloatInvalidOperation, 0, 0, 0x1234},
      {"breakpoint", SIGTRAP, TRAP_BRKPT, 0, kBreakpoint, 0, 0, 0x1234},
      {"single step", SIGTRAP, TRAP_TRACE, 0, kSingleStep, 0, 0, 0x1234},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    siginfo_t info{};
    info.si_signo = c.sig;
    info.si_code = c.siCode;
    info.si_addr = reinterpret_cast<void*>(0x1234);
    ucontext_t uc{};
    uc.uc_mcontext.gregs[REG_ERR] = c.err;
    uc.uc_mcontext.gregs[REG_RIP] = 0x401000;
    ExceptionRecord rec;
    recordFromSignal(c.sig, &info, &uc, rec);
    EXPECT_EQ(rec.code, c.code);
    EXPECT_EQ(rec.address, 0x401000u);
    EXPECT_EQ(rec.signal, c.sig);
    EXPECT_EQ(rec.signalCode, c.siCode);
    EXPECT_EQ(rec.faultAddress, c.faultAddress);
    ASSERT_EQ(rec.numberParameters, c.parameters);
    if (c.parameters) {
      EXPECT_EQ(rec.information[0], c.firstParameter);
      EXPECT_EQ(rec.information[1], c.faultAddress);
    }
  }
}

// Death tests below: each child reports what its filter saw on standard error.
void report(const ExceptionPointers* ep) {
  char line[128];
  const int n = std::snprintf(line, sizeof line, "filter code=%08X p0=%llu p1=%llx\n",
                              ep->record->code,
                              static_cast<unsigned long long>(ep->record->information[0]),
                              static_cast<unsigned long long>(ep->record->information[1]));
  [[maybe_unused]] ssize_t w = ::write(2, line, static_cast<size_t>(n));
}

long executeFilter(ExceptionPointers* ep) {
  report(ep);
  return kExecuteHandler;
}
long searchFilter(ExceptionPointers* ep) {
  report(ep);
  return kContinueSearch;
}

// An address in the never-mapped first page: a real fault with a fault address.
// Read at run time, so the optimiser neither sees nor warns about the bad store.
volatile uintptr_t gUnmappedAddress = 0x10;

void writeThroughNull() {
  volatile int* p = reinterpret_cast<volatile int*>(gUnmappedAddress);
  *p = 7;
}

void raiseTwoParameters() {
  const uint64_t params[2] = {5, 0xabc};
  raiseException(0xE0000001, 0, 2, params);
}

// Recurses until the stack overflows; each frame stays in use below the next.
volatile int gNeverDepth = -1;
__attribute__((noipa)) int overflowStack(int depth, volatile char* caller) {
  volatile char frame[512];
  frame[0] = caller ? caller[0] : 0;
  if (depth == gNeverDepth) return frame[0];
  return overflowStack(depth + 1, frame) + frame[1];
}

class ExceptionDeathTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ExceptionDeathTest, HandledFaultEndsTheProcessByItsSignal) {
  EXPECT_EXIT(
      {
        setUnhandledExceptionFilter(executeFilter);
        writeThroughNull();
      },
      ::testing::KilledBySignal(SIGSEGV), "filter code=C0000005 p0=1 p1=10\n");
}

// A fault on an overflowed stack reaches the filter only on an alternate
// stack: the thread that sets the filter gets one, and so does every thread
// the suite starts.
TEST_F(ExceptionDeathTest, StackOverflowReachesTheFilterOnEveryThread) {
  EXPECT_EXIT(
      {
        setUnhandledExceptionFilter(executeFilter);
        overflowStack(0, nullptr);
      },
      ::testing::KilledBySignal(SIGSEGV), "filter code=C0000005 p0=1");
  EXPECT_EXIT(
      {
        setUnhandledExceptionFilter(executeFilter);
        kwplat::startThread([] { overflowStack(0, nullptr); }).join();
      },
      ::testing::KilledBySignal(SIGSEGV), "filter code=C0000005 p0=1");
}

TEST_F(ExceptionDeathTest, DeclinedFaultTakesTheDefaultAction) {
  EXPECT_EXIT(
      {
        setUnhandledExceptionFilter(searchFilter);
        writeThroughNull();
      },
      ::testing::KilledBySignal(SIGSEGV), "filter code=C0000005");
}

TEST_F(ExceptionDeathTest, RaisedExceptionReachesTheFilterThenAborts) {
  EXPECT_EXIT(
      {
        setUnhandledExceptionFilter(searchFilter);
        raiseTwoParameters();
      },
      ::testing::KilledBySignal(SIGABRT), "filter code=E0000001 p0=5 p1=abc");
}

TEST_F(ExceptionDeathTest, ClearedFilterGivesBackTheOriginalAction) {
  EXPECT_EXIT(
      {
        setUnhandledExceptionFilter(executeFilter);
        setUnhandledExceptionFilter(nullptr);
        writeThroughNull();
      },
      ::testing::KilledBySignal(SIGSEGV), "^$");
}

TEST(ExceptionFilterTest, SetReturnsThePreviousFilter) {
  EXPECT_EQ(setUnhandledExceptionFilter(executeFilter), nullptr);
  EXPECT_EQ(setUnhandledExceptionFilter(searchFilter), executeFilter);
  EXPECT_EQ(setUnhandledExceptionFilter(nullptr), searchFilter);
  EXPECT_EQ(unhandledExceptionFilter(), nullptr);
}

}  // namespace
}  // namespace kwplat::dump
