// A stand-in crash-handler library for the loader's tests. Built several times
// with parts left out (FAKE_NO_CREATE, FAKE_NO_CLOSE, FAKE_CREATE_FAILS); every
// build records the calls it gets in `fakeCrashState`, which the tests read.
#include <cstdint>
#include <string>

#include "common/crash_handler_abi.h"

extern "C" {

struct FakeCrashState {
  int createCalls;
  int closeCalls;
  int closedLive;  // close calls with the handle that create returned
  int32_t handlerFlags;
  int32_t dumpType;
  char16_t dumpFolder[300];
  char16_t filePrefix[300];
  char16_t fileSuffix[300];
};

__attribute__((visibility("default"))) FakeCrashState fakeCrashState;

}  // extern "C"

namespace {

int handlerToken;

[[maybe_unused]]

void copy(char16_t (&to)[300], const char16_t* from) {
  size_t i = 0;
  for (; from && from[i] && i + 1 < 300; ++i) to[i] = from[i];
  to[i] = 0;
}

}  // namespace

extern "C" {

#ifndef FAKE_NO_CREATE
__attribute__((visibility("default"))) void* CreateCrashHandler(const CrashHandlerParams* params, int32_t flags,
                                                                int32_t dumpType) {
  ++fakeCrashState.createCalls;
  fakeCrashState.handlerFlags = flags;
  fakeCrashState.dumpType = dumpType;
  copy(fakeCrashState.dumpFolder, params->dumpFolder);
  copy(fakeCrashState.filePrefix, params->filePrefix);
  copy(fakeCrashState.fileSuffix, params->fileSuffix);
#ifdef FAKE_CREATE_FAILS
  return nullptr;
#else
  return &handlerToken;
#endif
}
#endif

#ifndef FAKE_NO_CLOSE
__attribute__((visibility("default"))) void CloseCrashHandler(void* handle) {
  ++fakeCrashState.closeCalls;
  if (handle == &handlerToken) ++fakeCrashState.closedLive;
}
#endif

}  // extern "C"
