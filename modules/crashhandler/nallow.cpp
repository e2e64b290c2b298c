// The library's three exports.
#include "modules/crashhandler/crash_handler.h"
#include "modules/crashhandler/unhandled_exception_handler.h"

extern "C" void* CreateCrashHandler(const CrashHandlerParams* params, int32_t flags,
                                    int32_t dumpType) {
  const char16_t* strings[3] = {nullptr, nullptr, nullptr};
  if (params) {
    strings[0] = params->dumpFolder;
    strings[1] = params->filePrefix;
    strings[2] = params->fileSuffix;
  }
  return KW::crash::createHandler(params ? strings : nullptr, nullptr, nullptr, nullptr,
                                  static_cast<uint32_t>(flags), static_cast<uint32_t>(dumpType));
}

int64_t CreateCrashHandlerEx(const char16_t** params, int64_t filterCallback,
                             int64_t dumpCallback, void* context, uint32_t flags,
                             uint32_t dumpType) {
  void* handle = KW::crash::createHandler(
      params, reinterpret_cast<KW::crash::CrashFilterCallback>(filterCallback),
      reinterpret_cast<KW::crash::CrashDumpCallback>(dumpCallback), context, flags, dumpType);
  return reinterpret_cast<int64_t>(handle);
}

extern "C" void CloseCrashHandler(void* handle) { KW::crash::closeHandler(handle); }
