#include "platform/dump/exception.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/testing/faults.h"
#include "platform/thread.h"

namespace kwplat::dump {
namespace {

// A stack pointer far from every fault address of the table.
constexpr uint64_t kFarStack = 0x7ffd00000000;
// The fault address of the table's faults.
constexpr uint64_t kAt = 0x201234;

struct SignalCase {
  const char* name;
  int sig;
  int siCode;
  long long err;  // page-fault error code in the context
  uint32_t code;
  uint32_t parameters;
  uint64_t firstParameter;
  uint64_t faultAddress;
  uint64_t sp = kFarStack;
  uint64_t cause = 0;  // an in-page error's third parameter
};

TEST(ExceptionRecordTest, SignalsMapToExceptionCodes) {
  const SignalCase cases[] = {
      {"read fault", SIGSEGV, SEGV_MAPERR, 0x4, kAccessViolation, 2, 0, kAt},
      {"write fault", SIGSEGV, SEGV_ACCERR, 0x6, kAccessViolation, 2, 1, kAt},
      {"execute fault", SIGSEGV, SEGV_ACCERR, 0x14, kAccessViolation, 2, 8, kAt},
      // Sent by a process: the address field holds the sender, not a fault address.
      {"sent fault", SIGSEGV, SI_USER, 0, kAccessViolation, 2, 0, 0x401000},
      // The stack running out: a push or call just below the stack pointer,
      // a frame just made above it, up to 64 KiB away.
      {"push below the stack pointer", SIGSEGV, SEGV_ACCERR, 0x6, kStackOverflow, 2, 1, kAt, kAt + 8},
      {"64 KiB below the stack pointer", SIGSEGV, SEGV_MAPERR, 0x6, kStackOverflow, 2, 1, kAt, kAt + 0x10000},
      {"inside the frame just made", SIGSEGV, SEGV_ACCERR, 0x6, kStackOverflow, 2, 1, kAt, kAt - 0x200},
      {"further below the stack pointer", SIGSEGV, SEGV_MAPERR, 0x6, kAccessViolation, 2, 1, kAt, kAt + 0x10001},
      {"further above the stack pointer", SIGSEGV, SEGV_MAPERR, 0x4, kAccessViolation, 2, 0, kAt, kAt - 0x10000},
      // Running code from the stack is not its running out.
      {"execute at the stack pointer", SIGSEGV, SEGV_ACCERR, 0x14, kAccessViolation, 2, 8, kAt, kAt},
      {"sent at the stack pointer", SIGSEGV, SI_USER, 0, kAccessViolation, 2, 0, 0x401000, 0x401000},
      {"bus error", SIGBUS, BUS_ADRERR, 0x4, kInPageError, 3, 0, kAt, kFarStack, kStatusEndOfFile},
      {"bus error on write", SIGBUS, BUS_ADRERR, 0x6, kInPageError, 3, 1, kAt, kFarStack, kStatusEndOfFile},
      {"memory error", SIGBUS, BUS_MCEERR_AR, 0x4, kInPageError, 3, 0, kAt, kFarStack, kStatusDeviceDataError},
      {"misaligned", SIGBUS, BUS_ADRALN, 0, kDatatypeMisalignment, 0, 0, kAt},
      {"illegal", SIGILL, ILL_ILLOPC, 0, kIllegalInstruction, 0, 0, kAt},
      {"int divide", SIGFPE, FPE_INTDIV, 0, kIntegerDivideByZero, 0, 0, kAt},
      {"int overflow", SIGFPE, FPE_INTOVF, 0, kIntegerOverflow, 0, 0, kAt},
      {"float divide", SIGFPE, FPE_FLTDIV, 0, kFloatDivideByZero, 0, 0, kAt},
      {"float overflow", SIGFPE, FPE_FLTOVF, 0, kFloatOverflow, 0, 0, kAt},
      {"float underflow", SIGFPE, FPE_FLTUND, 0, kFloatUnderflow, 0, 0, kAt},
      {"float inexact", SIGFPE, FPE_FLTRES, 0, kFloatInexactResult, 0, 0, kAt},
      {"float invalid", SIGFPE, FPE_FLTINV, 0, kFloatInvalidOperation, 0, 0, kAt},
      {"breakpoint", SIGTRAP, TRAP_BRKPT, 0, kBreakpoint, 0, 0, kAt},
      {"single step", SIGTRAP, TRAP_TRACE, 0, kSingleStep, 0, 0, kAt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    siginfo_t info{};
    info.si_signo = c.sig;
    info.si_code = c.siCode;
    info.si_addr = reinterpret_cast<void*>(kAt);
    ucontext_t uc{};
    uc.uc_mcontext.gregs[REG_ERR] = c.err;
    uc.uc_mcontext.gregs[REG_RIP] = 0x401000;
    uc.uc_mcontext.gregs[REG_RSP] = static_cast<greg_t>(c.sp);
    ExceptionRecord rec;
    recordFromSignal(c.sig, &info, &uc, rec);
    EXPECT_EQ(rec.code, c.code) << std::hex << rec.code;
    EXPECT_EQ(rec.address, 0x401000u);
    EXPECT_EQ(rec.signal, c.sig);
    EXPECT_EQ(rec.signalCode, c.siCode);
    EXPECT_EQ(rec.faultAddress, c.faultAddress);
    ASSERT_EQ(rec.numberParameters, c.parameters);
    if (c.parameters) {
      EXPECT_EQ(rec.information[0], c.firstParameter);
      EXPECT_EQ(rec.information[1], c.faultAddress);
    }
    if (c.parameters > 2) {
      EXPECT_EQ(rec.information[2], c.cause);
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
        kwtest::overflowTheStack();
      },
      ::testing::KilledBySignal(SIGSEGV), "filter code=C00000FD p0=1");
  EXPECT_EXIT(
      {
        setUnhandledExceptionFilter(executeFilter);
        kwplat::startThread([] { kwtest::overflowTheStack(); }).join();
      },
      ::testing::KilledBySignal(SIGSEGV), "filter code=C00000FD p0=1");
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
