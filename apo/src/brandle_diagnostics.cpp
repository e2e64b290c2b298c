#include "apo/src/brandle_diagnostics.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/syscall.h>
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
// What a signal handler reads of the above, without the lock: written only by
// the first instance's construction and the last one's release.
std::atomic<kwplat::dump::MinidumpWriter*> gWriter{nullptr};
char gFolderText[4097];
std::atomic<bool> gFolderReady{false};
// The writer works in buffers of its own: one dump at a time. A signal
// handler cannot wait for the lock above, so both paths also take this flag.
std::atomic_flag gWriterBusy = ATOMIC_FLAG_INIT;
// Whether prepareDumps took the fault signals over.
bool gGuardInstalled = false;

// A version 4 UUID's text from 16 random bytes ("%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
// Data1..3 read little-endian as the system's GUID holds them); async-signal-safe.
void formatDumpId(uint8_t b[16], char text[37]) {
  b[7] = static_cast<uint8_t>((b[7] & 0x0F) | 0x40);  // Data3's high byte: version 4
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);
  static const char kHex[] = "0123456789abcdef";
  // Byte order of the text: Data1, Data2, Data3 from their top byte down, then Data4.
  static const int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  size_t n = 0;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text[n++] = '-';
    const uint8_t v = b[kOrder[i]];
    text[n++] = kHex[v >> 4];
    text[n++] = kHex[v & 0xF];
  }
  text[n] = '\0';
}

// Appends `s` to `out` (capacity `cap`, cut at cap - 1); async-signal-safe.
size_t append(char* out, size_t at, size_t cap, const char* s) {
  while (*s && at + 1 < cap) out[at++] = *s++;
  out[at] = '\0';
  return at;
}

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
  gFolderReady.store(false);
  if (folder.size() < sizeof gFolderText) {
    std::memcpy(gFolderText, folder.c_str(), folder.size() + 1);
    gFolderReady.store(true);
  }
  if (!gDumpWriter) {
    try {
      gDumpWriter = std::make_unique<kwplat::dump::MinidumpWriter>();
    } catch (const std::bad_alloc&) {
      // No dump can be written later; the support stays on, as for a
      // writer library that could not be loaded.
    }
  }
  gWriter.store(gDumpWriter.get());
  if (!gGuardInstalled) {
    kwplat::dump::FaultGuard::install();
    gGuardInstalled = true;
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
  char text[37];
  formatDumpId(b, text);
  return text;
}

void unloadDumpLibraries() {
  std::lock_guard l(gDumpLock);
  if (gGuardInstalled) {
    kwplat::dump::FaultGuard::uninstall();
    gGuardInstalled = false;
  }
  gWriter.store(nullptr);
  gDumpWriter.reset();
}

void writeFaultDump(const kwplat::dump::ExceptionPointers* fault, void* signalFault) {
  auto& out = *static_cast<SignalFault*>(signalFault);
  out.dumpPath[0] = '\0';
  kwplat::dump::MinidumpWriter* writer = gWriter.load();
  if (writer == nullptr || !gFolderReady.load()) return;
  uint8_t b[16];
  if (::syscall(SYS_getrandom, b, sizeof b, 0) != static_cast<long>(sizeof b)) {
    // No randomness to be had: the time and the thread still make the name unique here.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const uint64_t words[2] = {static_cast<uint64_t>(now.tv_sec) ^ static_cast<uint64_t>(::syscall(SYS_gettid)),
                               static_cast<uint64_t>(now.tv_nsec)};
    std::memcpy(b, words, sizeof b);
  }
  char id[37];
  formatDumpId(b, id);
  char path[261];
  size_t n = append(path, 0, sizeof path, gFolderText);
  n = append(path, n, sizeof path, "/Brandle_");
  n = append(path, n, sizeof path, id);
  (void)append(path, n, sizeof path, ".dmp");
  // A dump being written by another thread: wait a little for it, not for
  // ever (this thread may be the one that faulted while writing it).
  bool taken = false;
  for (int i = 0; i < 2000 && !(taken = !gWriterBusy.test_and_set(std::memory_order_acquire)); ++i) ::sched_yield();
  if (!taken) return;
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) {
    kwplat::dump::DumpRequest request;
    request.threadId = static_cast<uint32_t>(::syscall(SYS_gettid));
    request.exception = fault;
    request.dumpType = 0;  // a normal dump: threads, stacks, modules
    const bool written = writer->write(fd, request) == 0;
    if (::close(fd) == 0 && written) (void)append(out.dumpPath, 0, sizeof out.dumpPath, path);
  }
  gWriterBusy.clear(std::memory_order_release);
}

void logFault(const char* method, const SignalFault& fault) {
  char text[128];
  std::snprintf(text, sizeof text, "%s (0x%08X) at 0x%llx", kwplat::dump::exceptionName(fault.record.code),
                fault.record.code, static_cast<unsigned long long>(fault.record.address));
  KW::LogE() << "Exception in " << method << ": " << text;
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
  while (gWriterBusy.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
  const bool written = gDumpWriter->write(fd, request) == 0;
  gWriterBusy.clear(std::memory_order_release);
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
