#include "platform/dump/crt.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#define KW_CRT_EXPORT __attribute__((visibility("default"), used))

namespace {

std::atomic<kw_invalid_parameter_handler> gInvalidParameter{nullptr};
std::atomic<kw_purecall_handler> gPureCall{nullptr};

void say(const char* text) {
  size_t n = 0;
  while (text[n]) ++n;
  // Best effort: nothing useful can be done when standard error is gone.
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, n);
}

}  // namespace

extern "C" {

KW_CRT_EXPORT kw_invalid_parameter_handler
kw_set_invalid_parameter_handler(kw_invalid_parameter_handler h) {
  return gInvalidParameter.exchange(h);
}

KW_CRT_EXPORT kw_purecall_handler kw_set_purecall_handler(kw_purecall_handler h) {
  return gPureCall.exchange(h);
}

KW_CRT_EXPORT void kw_invalid_parameter(const char16_t* expression, const char16_t* function,
                                        const char16_t* file, unsigned line, uintptr_t reserved) {
  // A handler that returns lets the checked function fail with its error code.
  if (const kw_invalid_parameter_handler h = gInvalidParameter.load()) {
    h(expression, function, file, line, reserved);
    return;
  }
  say("invalid parameter passed to a run-time function\n");
  std::abort();
}

KW_CRT_EXPORT int kw_wcscpy_s(char16_t* dst, size_t dstCount, const char16_t* src) {
  if (!dst || dstCount == 0) {
    kw_invalid_parameter(u"dst != nullptr && dstCount > 0", u"kw_wcscpy_s", u"crt.cpp", __LINE__,
                         0);
    return EINVAL;
  }
  if (!src) {
    dst[0] = 0;
    kw_invalid_parameter(u"src != nullptr", u"kw_wcscpy_s", u"crt.cpp", __LINE__, 0);
    return EINVAL;
  }
  size_t i = 0;
  for (; i < dstCount && src[i]; ++i) dst[i] = src[i];
  if (i == dstCount) {
    dst[0] = 0;
    kw_invalid_parameter(u"buffer is too small", u"kw_wcscpy_s", u"crt.cpp", __LINE__, 0);
    return ERANGE;
  }
  dst[i] = 0;
  return 0;
}

// The C++ run time calls this for a pure virtual call.
KW_CRT_EXPORT void __cxa_pure_virtual() {
  if (const kw_purecall_handler h = gPureCall.load()) h();
  say("pure virtual method called\n");
  std::abort();
}

}  // extern "C"
