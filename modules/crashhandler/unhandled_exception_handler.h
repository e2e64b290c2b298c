// One crash handler: its copies of the parameters, its dump path, its thread
// that writes the dump while the failing thread waits, and the hooks it
// replaced.
#pragma once

#include <pthread.h>

#include <atomic>
#include <memory>
#include <string>

#include "modules/crashhandler/crash_handler.h"
#include "modules/crashhandler/reentrant_lock.h"
#include "modules/crashhandler/system_libraries.h"

namespace KW::crash {

class UnhandledExceptionHandler {
 public:
  struct Strings {
    std::u16string dumpFolder, filePrefix, fileSuffix;
  };

  UnhandledExceptionHandler() = default;
  ~UnhandledExceptionHandler();
  UnhandledExceptionHandler(const UnhandledExceptionHandler&) = delete;
  UnhandledExceptionHandler& operator=(const UnhandledExceptionHandler&) = delete;

  void Initialize(const Strings& strings, CrashFilterCallback filterCallback,
                  CrashDumpCallback dumpCallback, void* context, uint32_t flags,
                  uint32_t dumpType);

  // Hands the failure to the handler thread and waits for its answer.
  // Async-signal-safe.
  bool requestDump(kwplat::dump::ExceptionPointers* exception, AssertionRecord* assertion);

  // Restores the replaced hooks, then ends the thread, then drops the system
  // libraries; false when the thread did not end in time (it is then left
  // running and the handler must not be freed).
  bool shutdown();

  uint32_t getAvailableDumpType() const;
  const std::u16string& dumpPath() const { return dumpPath_; }
  const std::u16string& dumpId() const { return dumpId_; }
  uint32_t flags() const { return flags_; }

  kwplat::dump::ExceptionFilter previousFilter = nullptr;
  kwplat::dump::InvalidParameterHandler previousInvalidParameterHandler = nullptr;
  kwplat::dump::PureCallHandler previousPureCallHandler = nullptr;
  kwplat::dump::SignalHandler previousAbortHandler = nullptr;

  // How long a failing thread waits for the dump before the process is ended anyway.
  static constexpr int kDumpWaitMs = 30000;
  static constexpr int kShutdownWaitMs = 60000;
  static constexpr size_t kThreadStackBytes = 0x10000;

 private:
  static void* threadMain(void* self);
  void serveRequest();
  void updateDumpPath();
  bool WriteMinidumpWithExceptionForProcess(uint32_t threadId,
                                            kwplat::dump::ExceptionPointers* exception);

  CrashFilterCallback filterCallback_ = nullptr;
  CrashDumpCallback dumpCallback_ = nullptr;
  void* context_ = nullptr;
  std::u16string dumpFolder_, filePrefix_, fileSuffix_;
  std::u16string dumpId_;
  std::u16string dumpPath_;
  std::string dumpPathUtf8_;
  std::unique_ptr<DumpLibrary> dbghelp_;
  bool rpcrt4_ = false;
  uint32_t dumpType_ = 0;
  uint32_t flags_ = 0;
  pthread_t thread_{};
  bool threadRunning_ = false;
  ReentrantLock lock_;
  int shutdownEvent_ = -1;
  int requestSemaphore_ = -1;
  int doneSemaphore_ = -1;
  uint16_t dbghelpMajor_ = 0, dbghelpMinor_ = 0, dbghelpRevision_ = 0;
  std::atomic<uint32_t> requestThreadId_{0};
  std::atomic<kwplat::dump::ExceptionPointers*> requestException_{nullptr};
  std::atomic<AssertionRecord*> requestAssertion_{nullptr};
  std::atomic<bool> requestResult_{false};
};

// The process-wide part: live handles, the handler stack and the hooks.
void* createHandler(const char16_t* const strings[3], CrashFilterCallback filterCallback,
                    CrashDumpCallback dumpCallback, void* context, uint32_t flags,
                    uint32_t dumpType);
void closeHandler(void* handle);

}  // namespace KW::crash
