// A program that loads Nallow, creates handlers as told and then fails in the
// way it is told. Used by the crash tests as a child process.
//
// crash_child LIBRARY MODE DUMP_FOLDER
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

#include "modules/crashhandler/crash_handler.h"
#include "platform/dump/crt.h"
#include "platform/testing/faults.h"
#include "platform/text.h"
#include "platform/thread.h"

namespace {

using CreateFn = decltype(&CreateCrashHandler);
using CreateExFn = decltype(&CreateCrashHandlerEx);
using CloseFn = decltype(&CloseCrashHandler);

CreateFn gCreate;
CreateExFn gCreateEx;
CloseFn gClose;
std::atomic<bool> gCrashSecond{false};

__attribute__((noinline)) void crashByBadPointer(uintptr_t address) {
  volatile int* p = reinterpret_cast<volatile int*>(address);
  *p = 7;
}

__attribute__((noinline)) void crashByAbort() { std::abort(); }

__attribute__((noinline)) void crashByTerminate() { std::terminate(); }

}  // namespace

// Outside the anonymous namespace, so that the optimiser cannot know every
// class derived from Base: a call it can prove pure is undefined, and an
// optimised build would drop it. The pointer is hidden from it for the same reason.
namespace crash_child {
struct Base {
  Base() { callRun(); }
  virtual ~Base() = default;
  __attribute__((noinline)) void callRun() {
    Base* self = this;
    asm volatile("" : "+r"(self));
    self->run();
  }
  virtual void run() = 0;
};
struct Derived : Base {
  void run() override {}
};
}  // namespace crash_child

namespace {

using crash_child::Derived;

__attribute__((noinline)) void crashByPureCall() { Derived d; }

__attribute__((noinline)) void crashByInvalidParameter() {
  char16_t small[4];
  kw_wcscpy_s(small, 4, u"longer than four");
}

__attribute__((noinline)) void crashByBreakpoint() { asm volatile("int3"); }

void announceThread() {
  std::printf("tid=%ld\n", static_cast<long>(syscall(SYS_gettid)));
  std::fflush(stdout);
}

bool declineFilter(void*, kwplat::dump::ExceptionPointers*, KW::crash::AssertionRecord*) {
  return false;
}

// Makes the second thread fail while the first failure's dump is being written.
bool slowFilter(void*, kwplat::dump::ExceptionPointers*, KW::crash::AssertionRecord*) {
  gCrashSecond.store(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return true;
}

void* createEx(const std::u16string& folder, const char16_t* prefix,
               KW::crash::CrashFilterCallback filter) {
  const char16_t* strings[3] = {folder.c_str(), prefix, u"_1"};
  return reinterpret_cast<void*>(gCreateEx(strings, reinterpret_cast<int64_t>(filter), 0, nullptr,
                                           KW::crash::kAllHooks, 0x4FFFFF));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: crash_child LIBRARY MODE DUMP_FOLDER\n");
    return 2;
  }
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  const std::string mode = argv[2];
  const std::u16string folder = kwplat::toUtf16(argv[3]);

  void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
    return 3;
  }
  gCreate = reinterpret_cast<CreateFn>(dlsym(lib, "CreateCrashHandler"));
  gCreateEx = reinterpret_cast<CreateExFn>(dlsym(lib, "_Z20CreateCrashHandlerExPPKDsllPvjj"));
  gClose = reinterpret_cast<CloseFn>(dlsym(lib, "CloseCrashHandler"));
  if (!gCreate || !gCreateEx || !gClose) {
    std::fprintf(stderr, "missing export\n");
    return 4;
  }

  void* handles[2] = {nullptr, nullptr};
  if (mode == "stacked-decline") {
    handles[0] = createEx(folder, u"first_", nullptr);
    handles[1] = createEx(folder, u"second_", declineFilter);
  } else if (mode == "concurrent") {
    handles[0] = createEx(folder, u"app_", slowFilter);
  } else if (mode != "no-handler") {
    const CrashHandlerParams params{folder.c_str(), u"app_", u"_1"};
    handles[0] = gCreate(&params, KW::crash::kAllHooks, 0x4FFFFF);
  }
  if (mode != "no-handler" && !handles[0]) {
    std::fprintf(stderr, "no handler\n");
    return 5;
  }

  std::thread second;
  if (mode == "concurrent") {
    second = std::thread([] {
      while (!gCrashSecond.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      crashByBadPointer(0x20);
    });
  }

  if (mode == "overflow-worker") {
    // The failing thread is the one that reports its id.
    kwplat::startThread([] {
      announceThread();
      kwtest::overflowTheStack();
    }).join();
    return 7;
  }

  announceThread();

  if (mode == "overflow-main")
    kwtest::overflowTheStack();
  else if (mode == "segv" || mode == "no-handler" || mode == "stacked-decline" || mode == "concurrent")
    crashByBadPointer(0x10);
  else if (mode == "abort")
    crashByAbort();
  else if (mode == "terminate")
    crashByTerminate();
  else if (mode == "purecall")
    crashByPureCall();
  else if (mode == "invalid-parameter")
    crashByInvalidParameter();
  else if (mode == "breakpoint")
    crashByBreakpoint();
  else if (mode == "close")
    ;  // create and close only
  else
    return 6;

  if (second.joinable()) second.join();
  for (void* h : {handles[1], handles[0]}) gClose(h);
  std::printf("survived\n");
  return 0;
}
