// Loads the optional crash-handler library from the program's own folder and
// keeps one crash handler for the program's run. Without the library the program
// runs on, only without minidumps.
//
// One loader per program, used from one thread (start-up and exit).
#pragma once

#include <cstdint>
#include <string>

#include "common/crash_handler_abi.h"
#include "platform/library.h"

class CrashHandlerLoader {
 public:
  // Looks for the library in the folder of the running program file.
  CrashHandlerLoader() = default;
  // Looks for it in `libraryFolder` instead (hosts that keep it elsewhere, tests).
  explicit CrashHandlerLoader(std::string libraryFolder);
  // Closes, so scope clean-up at exit also releases the handler.
  ~CrashHandlerLoader();
  CrashHandlerLoader(const CrashHandlerLoader&) = delete;
  CrashHandlerLoader& operator=(const CrashHandlerLoader&) = delete;

  // Loads the library unless it is loaded, then creates the crash handler unless
  // one exists. True when a handler exists afterwards, and also when the library
  // has no CreateCrashHandler export; false when the library cannot be loaded
  // (nothing else happens) or creation fails (the library stays loaded until
  // close). The texts must not be longer than 260 units (the library refuses them).
  bool load(const std::u16string& dumpFolder, const std::u16string& filePrefix,
            const std::u16string& fileSuffix, uint32_t handlerFlags, uint32_t dumpType);

  // Closes the handler through CloseCrashHandler and frees the library. When the
  // library cannot close its handler (no such export), the handler's hooks stay
  // in the process, so the library stays mapped for the rest of the run and the
  // handle stays set. A second call does nothing.
  void close();

  bool libraryLoaded() const { return library_.isOpen(); }
  bool hasHandler() const { return handler_ != nullptr; }
  // Why the last load returned false: ModNotFound (no loadable library),
  // FilenameExcedRange (the program path does not fit), InvalidParameter (the
  // library refused the parameters); 0 after a successful load.
  uint32_t lastError() const { return lastError_; }

 private:
  std::string libraryFolder_;  // empty: the program's own folder
  kwplat::SharedLibrary library_;
  void* handler_ = nullptr;
  uint32_t lastError_ = 0;
};
