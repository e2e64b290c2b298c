#include "common/crash_handler_loader.h"

#include <utility>

#include "platform/paths.h"
#include "platform/win32_error.h"

namespace err = kwplat::err;

CrashHandlerLoader::CrashHandlerLoader(std::string libraryFolder) : libraryFolder_(std::move(libraryFolder)) {}

CrashHandlerLoader::~CrashHandlerLoader() { close(); }

bool CrashHandlerLoader::load(const std::u16string& dumpFolder, const std::u16string& filePrefix,
                              const std::u16string& fileSuffix, uint32_t handlerFlags, uint32_t dumpType) {
  lastError_ = err::Success;
  if (!library_.isOpen()) {
    std::string folder = libraryFolder_;
    if (folder.empty()) {
      // The full path or nothing: a cut path would load from some other folder.
      std::string program;
      if (const uint32_t rc = kwplat::programPath(program)) {
        lastError_ = rc;
        kwplat::setLastError(rc);
        return false;
      }
      folder = kwplat::parentFolder(program);
    }
    if (library_.open(folder + "/" + kwcrash::kLibraryFileName) != err::Success) {
      lastError_ = err::ModNotFound;
      kwplat::setLastError(lastError_);
      return false;
    }
    // Windows would now exclude the program from its error reporting; this system
    // has no such service, so there is nothing to opt out of.
  }
  if (handler_) return true;

  kwcrash::CreateCrashHandlerFn create = nullptr;
  if (!library_.bind(kwcrash::kCreateCrashHandlerExport, create)) return true;

  // The pointers are valid for the call only; the library copies the texts.
  const CrashHandlerParams params{dumpFolder.c_str(), filePrefix.c_str(), fileSuffix.c_str()};
  handler_ = create(&params, static_cast<int32_t>(handlerFlags), static_cast<int32_t>(dumpType));
  if (!handler_) {
    lastError_ = err::InvalidParameter;
    kwplat::setLastError(lastError_);
    return false;
  }
  return true;
}

void CrashHandlerLoader::close() {
  if (handler_ && library_.isOpen()) {
    kwcrash::CloseCrashHandlerFn closeHandler = nullptr;
    if (library_.bind(kwcrash::kCloseCrashHandlerExport, closeHandler)) {
      closeHandler(handler_);
      handler_ = nullptr;
    } else {
      // The handler's hooks stay installed; unmapping their code would turn the
      // next crash or abort into a jump into nothing. The handle stays known, so
      // a later load does not stack a second handler on top.
      (void)library_.pin();
    }
  }
  library_.close();
}
