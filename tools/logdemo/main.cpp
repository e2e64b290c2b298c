// Writes one line of every level, and a line with a character outside the Basic
// Multilingual Plane, to a log file, then prints the file's path.
//
//   logdemo [--file PATH] [--max-size BYTES] [--lines N]
//
// Without --file the line goes to the suite's Logs folder. Run it again with a
// small --max-size to see the file emptied when it reaches the limit.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/log.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/win32_error.h"

int main(int argc, char** argv) {
  std::string file;
  uint64_t maxSize = KW::kDefaultMaxLogFileSize;
  int repeat = 1;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (!std::strcmp(argv[i], "--file") && hasValue) {
      file = argv[++i];
    } else if (!std::strcmp(argv[i], "--max-size") && hasValue) {
      maxSize = std::strtoull(argv[++i], nullptr, 10);
    } else if (!std::strcmp(argv[i], "--lines") && hasValue) {
      repeat = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: %s [--file PATH] [--max-size BYTES] [--lines N]\n", argv[0]);
      return 2;
    }
  }
  if (file.empty()) {
    std::string logs;
    if (const uint32_t rc = kwplat::suiteFolder(kwplat::SuiteFolder::Logs, logs)) {
      std::fprintf(stderr, "no log folder: %s (%u)\n", std::string(kwplat::errorText(rc)).c_str(), rc);
      return 1;
    }
    file = logs + "/logdemo.log";
  }

  if (KW::startLogging(u"logdemo") != kwplat::err::Success) return 1;
  KW::setLogLevel(KW::LogLevelTrace);
  KW::setLogFile(kwplat::toUtf16(file), maxSize);
  for (int i = 0; i < repeat; ++i) {
    KW::LogF() << "fatal line " << i;
    KW::LogE() << "error line " << i;
    KW::LogW(u"Demo") << "warning line " << i;
    KW::LogI(u"Demo") << "info line " << i;
    KW::LogD(u"Demo") << "debug line " << i;
    KW::LogT(u"Demo") << "trace line " << i << ": headphones " << u"\xD83C\xDFA7";
  }
  KW::stopLogging();
  std::printf("%s\n", file.c_str());
  return 0;
}
