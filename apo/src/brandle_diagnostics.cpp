#include "apo/src/brandle_diagnostics.h"

#include <fcntl.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

#include "apo/src/brandle.h"
#include "common/log.h"
#include "platform/dump/minidump_writer.h"
#include "platform/ids.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/thread.h"

namespace brandle {

namespace {

constexpr uint64_t kLogFileLimit = 25000000;

std::atomic<bool> gDumpSupport{true};
std::mutex gDumpLock;
std::string gDumpFolder;
// Made with the first instance, so a fault writes its dump without first
// allocating the writer's buffers; gone with the last instance.
std::unique_ptr<kwplat::dump::MinidumpWriter> gDumpWriter;

}  // namespace

std::string logFilePath() {
  std::string folder;
  if (kwplat::suiteFolder(kwplat::SuiteFolder::Logs, folder)) return {};
  return folder + "/Brandle.log";
}

void startFileLog() {
  const std::string path = logFilePath();
  if (!path.empty()) (void)KW::setLogFile(kwplat::toUtf16(path), kLogFileLimit);
  KW::setLogLevel(6);
  KW::enableDebuggerLog();
  (void)KW::startLogging(u"Brandle");
}

void stopFileLog() { KW::stopLogging(); }

bool prepareDumps() {
  if (!gDumpSupport.load()) return false;
  std::string folder;
  if (kwplat::suiteFolder(kwplat::SuiteFolder::Dumps, folder)) {
    gDumpSupport.store(false);
    return false;
  }
  std::lock_guard l(gDumpLock);
  gDumpFolder = folder;
  if (!gDumpWriter) {
    try {
      gDumpWriter = std::make_unique<kwplat::dump::MinidumpWriter>();
    } catch (const std::bad_alloc&) {
      // No dump can be written later; the support stays on, as for a
      // writer library that could not be loaded.
    }
  }
  return true;
}

bool dumpsSupported() { return gDumpSupport.load(); }

std::string dumpFolder() {
  std::lock_guard l(gDumpLock);
  return gDumpFolder;
}

std::string newDumpId() {
  std::random_device random;
  uint8_t b[16];
  for (size_t i = 0; i < 16; i += 4) {
    const uint32_t v = random();
    std::memcpy(b + i, &v, 4);
  }
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);
  uint32_t d1;
  uint16_t d2, d3;
  std::memcpy(&d1, b, 4);
  std::memcpy(&d2, b + 4, 2);
  std::memcpy(&d3, b + 6, 2);
  d3 = static_cast<uint16_t>((d3 & 0x0FFF) | 0x4000);  // version 4
  char text[40];
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", d1, d2, d3, b[8], b[9], b[10],
                b[11], b[12], b[13], b[14], b[15]);
  return text;
}

void unloadDumpLibraries() {
  std::lock_guard l(gDumpLock);
  gDumpWriter.reset();
}

std::string writeDump(const char* method, const char* what) {
  KW::LogE() << "Exception in " << method << ": " << (what ? what : "");
  const std::string folder = dumpFolder();
  if (folder.empty()) return {};
  std::string path = folder + "/Brandle_" + newDumpId() + ".dmp";
  if (path.size() > 260) path.resize(260);
  // The caught exception, as the system reports one a program raised itself;
  // the context is this thread's here, in the guard that caught it.
  kwplat::dump::ExceptionRecord record;
  record.code = kCppExceptionCode;
  record.flags = 1;  // not continuable
  record.address = reinterpret_cast<uint64_t>(__builtin_return_address(0));
  ucontext_t context;
  if (::getcontext(&context) != 0) return {};
  kwplat::dump::ExceptionPointers pointers{&record, &context};
  kwplat::dump::DumpRequest request;
  request.threadId = kwplat::currentThreadId();
  request.exception = &pointers;
  request.dumpType = 0;  // a normal dump: threads, stacks, modules
  std::lock_guard l(gDumpLock);
  if (!gDumpWriter) return {};
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return {};
  const bool written = gDumpWriter->write(fd, request) == 0;
  if (::close(fd) != 0 || !written) return {};
  return path;
}

// ---- timing -----------------------------------------------------------------------

namespace timing {

namespace {

struct Figures {
  // Written by the real-time thread only.
  uint64_t overflows = 0;
  uint64_t calls = 0;
  int32_t seconds = 0;
  // Handed to the reporter.
  std::atomic<const void*> object{nullptr};
  std::atomic<uint64_t> overflowLines{0};
  std::atomic<double> lastOverflow{0};
  std::atomic<uint64_t> timeLines{0};
  std::atomic<double> lastTime{0};
  std::atomic<uint64_t> summaryLines{0};
  std::atomic<uint64_t> lastSummary{0};
};

Figures gFigures;
std::mutex gReporterLock;
std::condition_variable gReporterWake;
bool gStopping = false;
std::thread gReporter;

std::u16string address(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", p);
  return kwplat::toUtf16(text);
}

void writePending(uint64_t& overflowSeen, uint64_t& timeSeen, uint64_t& summarySeen) {
  const std::u16string a = address(gFigures.object.load());
  if (const uint64_t n = gFigures.overflowLines.load(); n != overflowSeen) {
    overflowSeen = n;
    Velmora::DebugLog(u"Brandle") << "[" << a << "] APOProcess Time Overflow! " << gFigures.lastOverflow.load();
  }
  if (const uint64_t n = gFigures.timeLines.load(); n != timeSeen) {
    timeSeen = n;
    Velmora::DebugLog(u"Brandle") << "[" << a << "] APOProcess Time: " << gFigures.lastTime.load();
  }
  if (const uint64_t n = gFigures.summaryLines.load(); n != summarySeen) {
    summarySeen = n;
    Velmora::DebugLog(u"Brandle") << "[" << a << "] Overflow per Sec: " << gFigures.lastSummary.load();
  }
}

}  // namespace

void start() {
  std::lock_guard l(gReporterLock);
  if (gReporter.joinable()) return;
  gStopping = false;
  gReporter = kwplat::startThread([] {
    uint64_t overflowSeen = gFigures.overflowLines.load(), timeSeen = gFigures.timeLines.load(),
             summarySeen = gFigures.summaryLines.load();
    std::unique_lock l(gReporterLock);
    for (;;) {
      const bool stopping = gReporterWake.wait_for(l, std::chrono::milliseconds(100), [] { return gStopping; });
      l.unlock();
      writePending(overflowSeen, timeSeen, summarySeen);
      l.lock();
      if (stopping) return;
    }
  });
}

void stop() {
  std::thread t;
  {
    std::lock_guard l(gReporterLock);
    gStopping = true;
    t = std::move(gReporter);
  }
  gReporterWake.notify_all();
  if (t.joinable()) t.join();
}

void record(const void* object, double elapsed, int32_t buffersPerSecond) {
  Figures& f = gFigures;
  f.object.store(object, std::memory_order_relaxed);
  if (elapsed > 0.01) {
    f.lastOverflow.store(elapsed, std::memory_order_relaxed);
    f.overflowLines.fetch_add(1, std::memory_order_release);
    ++f.overflows;
  }
  if (f.calls++ > 300) {
    f.calls = 0;
    f.lastTime.store(elapsed, std::memory_order_relaxed);
    f.timeLines.fetch_add(1, std::memory_order_release);
  }
  if (f.seconds++ > buffersPerSecond) {
    f.seconds = 0;
    if (f.overflows > 0) {
      f.lastSummary.store(f.overflows, std::memory_order_relaxed);
      f.summaryLines.fetch_add(1, std::memory_order_release);
    }
    f.overflows = 0;
  }
}

void reset() {
  gFigures.overflows = 0;
  gFigures.calls = 0;
  gFigures.seconds = 0;
}

}  // namespace timing

}  // namespace brandle
