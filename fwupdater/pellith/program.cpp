/*
 * Takes the updater from its command line to a result code. Logging is set up first so that later
 * steps can report, then the crash handler is loaded, the server id is read and stale part folders
 * are swept. One UpdateManager then runs with that id, and its result is handed back after logging
 * and the crash handler are closed.
 */
#include "fwupdater/pellith/program.h"

#include <cstdio>
#include <string>

#include "common/crash_handler_loader.h"
#include "common/log.h"
#include "fwupdater/pellith/dumps.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/win32_error.h"

namespace err = kwplat::err;

namespace {

bool isIdOption(const char* a) {
  return a && (a[0] == '-') && (a[1] == 'i' || a[1] == 'I') && (a[2] == 'd' || a[2] == 'D') && a[3] == 0;
}

// A full decimal u32, not empty and not all ones.
bool readServerId(const std::string& text, uint32_t& out) {
  // Ten digits are the longest u32, and even 9999999999 fits the 64-bit sum, so the loop cannot
  // overflow.
  if (text.empty() || text.size() > 10) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint64_t(c - '0');
  }
  // 4294967294 is the highest id accepted.
  if (v >= 0xFFFFFFFFull) return false;
  out = uint32_t(v);
  return true;
}

}  // namespace

uint32_t parseUpdaterArguments(int argc, const char* const* argv, uint32_t& id) {
  id = 0;
  const std::u16string banner = buildVersionBanner();
  // The desktop program passes exactly "-id n"; the program path in front is
  // skipped like any other word.
  if (argc < 3) {
    KW::LogE() << banner << " Invalid parameters!";
    return err::InvalidParameter;
  }
  for (int i = 1; i < argc; ++i) {
    // An "-id" as the last word has no value and is skipped, which leaves id at 0 and fails below.
    if (!isIdOption(argv[i]) || i + 1 >= argc) continue;
    uint32_t v = 0;
    if (!readServerId(argv[++i], v)) {
      KW::LogE() << banner << " Invalid server value!";
      KW::LogE() << banner << " Server is not defined!";
      return err::InvalidParameter;
    }
    id = v;
  }
  if (id == 0 || id == 1) {
    KW::LogE() << banner << " Server is not defined!";
    id = 0;
    return err::InvalidParameter;
  }
  return err::Success;
}

uint32_t runUpdaterProgram(int argc, const char* const* argv, UpdaterEnvironment env) {
  const std::u16string logPath = buildUpdaterLogFilePath();
  if (!logPath.empty()) (void)KW::setLogFile(logPath, KW::kDefaultMaxLogFileSize);
  KW::setLogLevel(6);
  (void)KW::startLogging(u"Pellith");

  CrashHandlerLoader crashHandler;
  std::string dumps;
  if (kwplat::suiteFolder(kwplat::SuiteFolder::Dumps, dumps) == 0 &&
      !crashHandler.load(kwplat::toUtf16(dumps), u"Pellith_", u"_1.0.1.137", 15, 0)) {
    // A missing handler module is tolerated silently; other load errors are logged, and the update
    // goes on either way.
    if (crashHandler.lastError() != err::ModNotFound)
      KW::LogE() << "Failed to create crash handler. Error code: " << crashHandler.lastError();
  }

  uint32_t id = 0;
  if (const uint32_t r = parseUpdaterArguments(argc, argv, id)) {
    KW::stopLogging();
    return r;
  }
  KW::LogI() << buildVersionBanner() << " Try to start Update manager ...";
  // Parts left behind by an updater that was killed or crashed.
  (void)FirmwarePartFolder::sweepStale();
  uint32_t result = 0;
  {
    // The inner scope destroys the manager before logging stops, so its teardown can still write
    // to the log.
    UpdateManager manager(std::move(env));
    result = manager.run(id);
    if (result != 0) KW::LogE() << "Failed to start update manager! Error: " << result;
    KW::LogI() << "Update manager was closed";
  }
  KW::stopLogging();
  crashHandler.close();
  return result;
}
