/*
 * Writes a dump file when the program fails, on a separate thread so that the failing one only has
 * to wait. createHandler checks the strings, starts a handler with its own thread and installs the
 * hooks asked for. A failing thread enters a hook, picks a handler from the shared stack under the
 * global lock, leaves its request in that handler's atomic fields, ticks one eventfd and polls
 * another. The handler thread runs the filter, the writer and the dump callback, and their result
 * decides whether the replaced hook is called. closeHandler restores the hooks and joins the
 * thread before freeing the handler.
 */
#include "modules/crashhandler/unhandled_exception_handler.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "modules/crashhandler/crash_log.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "platform/win32_error.h"

namespace KW::crash {

using kwplat::dump::ExceptionPointers;
using kwplat::dump::ExceptionRecord;

namespace {

// The process-wide state. The live list is changed only by create and close,
// which a program calls from one thread; the stack and the depth only under the
// global lock, which every library handler holds across its dump, so failures
// on other threads wait for it.
std::vector<UnhandledExceptionHandler*> gLive;
// Oldest first, and only handlers created with nonzero flags; gLive also holds those that install
// no hook.
std::vector<UnhandledExceptionHandler*> gStack;
ReentrantLock gGlobal;
std::atomic<int> gCount{0};
int gDepth = 0;

// The kernel's thread id, taken on the failing thread because the dump is written from another
// one, which must be told whose failure it is.
uint32_t currentTid() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

// The handler at (stack size - depth): the newest for a first failure, the next
// older one when a handler's own fall-back calls back in on the same thread.
UnhandledExceptionHandler* selectHandler() {
  // The lock stays held and the depth stays raised on return, even when the answer is null, so
  // each caller must either call releaseSelection or end the process.
  gGlobal.enter();
  ++gDepth;
  // With two handlers, depth 1 gives index 1, the newest, and depth 2 gives index 0. Depth 3 gives
  // -1, so null: no handler is left to ask.
  const long position = static_cast<long>(gStack.size()) - gDepth;
  return position >= 0 ? gStack[static_cast<size_t>(position)] : nullptr;
}

void releaseSelection() {
  --gDepth;
  gGlobal.leave();
}

bool isDebuggerEvent(uint32_t code) {
  return code == kwplat::dump::kBreakpoint || code == kwplat::dump::kSingleStep ||
         code == kwplat::dump::kDebugOutput || code == kwplat::dump::kDebugOutputWide;
}

// Keeps at most 127 units and always terminates: a text of 200 units is cut to its first 127, and
// a null source becomes an empty string.
void copyText(char16_t (&dst)[128], const char16_t* src) {
  size_t i = 0;
  for (; src && src[i] && i < 127; ++i) dst[i] = src[i];
  dst[i] = 0;
}

// While a failure is handled the library's hooks stay installed: a second
// thread that fails meanwhile then waits on the global lock instead of
// reaching a default action that would end the process in the middle of the dump.

long onUnhandledException(ExceptionPointers* ep) {
  UnhandledExceptionHandler* h = selectHandler();
  long result = kwplat::dump::kContinueSearch;
  if (h) {
    // Debugger events skip the dump and go straight to the replaced filter, as does a failure
    // whose dump was refused or failed. Without a replaced filter the search continues.
    const bool dumped = !isDebuggerEvent(ep->record->code) && h->requestDump(ep, nullptr);
    if (dumped)
      result = kwplat::dump::kExecuteHandler;
    else if (h->previousFilter)
      result = h->previousFilter(ep);
  }
  releaseSelection();
  return result;
}

// A synthetic exception for a run-time check, on the failing thread's stack.
bool dumpAssertion(UnhandledExceptionHandler* h, uint32_t code, AssertionRecord& record) {
  // A failed check brings no machine context of its own, so the registers are captured here and
  // the reported address lies in this function, a few frames below the check.
  ucontext_t uc;
  ::getcontext(&uc);
  ExceptionRecord rec;
  rec.code = code;
  rec.address = static_cast<uint64_t>(uc.uc_mcontext.gregs[REG_RIP]);
  rec.numberParameters = 3;
  rec.information[0] = reinterpret_cast<uint64_t>(record.expression);
  rec.information[1] = reinterpret_cast<uint64_t>(record.file);
  rec.information[2] = record.line;
  ExceptionPointers ep{&rec, &uc};
  return h->requestDump(&ep, &record);
}

void onInvalidParameter(const char16_t* expression, const char16_t* function,
                        const char16_t* file, unsigned line, uintptr_t reserved) {
  UnhandledExceptionHandler* h = selectHandler();
  if (h) {
    // Zeroed first, then filled with bounded copies, so the dump thread reads fixed buffers on
    // this stack and not the run time's own strings. The replaced handler still gets the original,
    // uncut arguments.
    AssertionRecord record{};
    copyText(record.expression, expression);
    copyText(record.function, function);
    copyText(record.file, file);
    record.line = line;
    record.kind = kAssertionInvalidParameter;
    if (!dumpAssertion(h, kwplat::dump::kInvalidParameter, record) &&
        h->previousInvalidParameterHandler)
      h->previousInvalidParameterHandler(expression, function, file, line, reserved);
  }
  // A failed run-time check ends the program as a crash: never with a clean
  // exit code, and without running atexit handlers in a damaged process.
  kwplat::dump::terminateAbnormally();
}

// Unlike the invalid-parameter hook this one can return, so the path that neither dumped nor found
// a replaced handler has to release the selection. The other paths end the process with the lock
// still held.
void onPureCall() {
  UnhandledExceptionHandler* h = selectHandler();
  if (h) {
    AssertionRecord record{};
    record.kind = kAssertionPureCall;
    if (dumpAssertion(h, kwplat::dump::kNoncontinuableException, record))
      kwplat::dump::terminateAbnormally();
    if (h->previousPureCallHandler) {
      h->previousPureCallHandler();
      kwplat::dump::terminateAbnormally();
    }
  }
  // The run time ends the program when this returns.
  releaseSelection();
}

// An abort signal arrives here without exception pointers, so it is raised again as an exception
// with code 0 and no parameters instead of being dumped directly.
void onAbortSignal(int sig) {
  if (sig == SIGABRT) kwplat::dump::raiseException(0, 0, 0, nullptr);
}

// Reading an eventfd returns its whole counter and resets it to zero, so several ticks written
// before one read count as one. The descriptors are blocking, which is why callers poll first.
bool readTick(int fd) {
  uint64_t v = 0;
  for (;;) {
    const ssize_t n = ::read(fd, &v, sizeof v);
    if (n == sizeof v) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

void writeTick(int fd) {
  const uint64_t one = 1;
  while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

}  // namespace

void UnhandledExceptionHandler::Initialize(const Strings& strings,
                                           CrashFilterCallback filterCallback,
                                           CrashDumpCallback dumpCallback, void* context,
                                           uint32_t flags, uint32_t dumpType) {
  NallowLog() << "->Initialize() Dump Path " << strings.dumpFolder;
  prepareCrashLines();
  gCount.fetch_add(1);

  filterCallback_ = filterCallback;
  dumpCallback_ = dumpCallback;
  context_ = context;
  dumpFolder_ = strings.dumpFolder;
  filePrefix_ = strings.filePrefix;
  fileSuffix_ = strings.fileSuffix;
  dumpType_ = dumpType;
  flags_ = flags;

  requestSemaphore_ = ::eventfd(0, EFD_CLOEXEC);
  doneSemaphore_ = ::eventfd(0, EFD_CLOEXEC);
  shutdownEvent_ = ::eventfd(0, EFD_CLOEXEC);
  // The thread starts only when all three descriptors exist. Otherwise threadRunning_ stays false,
  // and requestDump then answers false at once instead of waiting for a thread that is not there.
  if (requestSemaphore_ >= 0 && doneSemaphore_ >= 0 && shutdownEvent_ >= 0) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kThreadStackBytes);
    threadRunning_ = pthread_create(&thread_, &attr, &threadMain, this) == 0;
    pthread_attr_destroy(&attr);
  }

  // The thread is already running but touches the library and the dump path only after a request,
  // and the hooks that send requests are installed last.
  dbghelp_ = DumpLibrary::load();
  if (dbghelp_) {
    dbghelpMajor_ = dbghelp_->major();
    dbghelpMinor_ = dbghelp_->minor();
    dbghelpRevision_ = dbghelp_->revision();
  }
  updateDumpPath();

  if (flags_ == 0) return;
  // Held until all hooks are in place: a thread that fails in between waits in selectHandler and
  // so finds the previous handlers already stored.
  gGlobal.enter();
  gStack.push_back(this);
  if (flags_ & kHookUnhandledException)
    previousFilter = kwplat::dump::setUnhandledExceptionFilter(onUnhandledException);
  const kwplat::dump::RuntimeHooks hooks = kwplat::dump::findRuntimeHooks();
  if ((flags_ & kHookInvalidParameter) && hooks.setInvalidParameterHandler)
    previousInvalidParameterHandler = hooks.setInvalidParameterHandler(onInvalidParameter);
  if ((flags_ & kHookPureCall) && hooks.setPureCallHandler)
    previousPureCallHandler = hooks.setPureCallHandler(onPureCall);
  if (flags_ & kHookAbortSignal) previousAbortHandler = kwplat::dump::setAbortHandler(onAbortSignal);
  gGlobal.leave();
  if ((flags_ & (kHookInvalidParameter | kHookPureCall)) &&
      (!hooks.setInvalidParameterHandler || !hooks.setPureCallHandler))
    NallowLog() << "->Initialize() the program has no run-time hooks";
}

void UnhandledExceptionHandler::updateDumpPath() {
  Uuid id{};
  if (!uuidCreate(id)) id = Uuid{};
  // The formatted id has 32 hex digits and 4 hyphens, 36 characters, plus the terminator.
  char text[40];
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", id.data1,
                id.data2, id.data3, id.data4[0], id.data4[1], id.data4[2], id.data4[3],
                id.data4[4], id.data4[5], id.data4[6], id.data4[7]);
  dumpId_ = kwplat::toUtf16(text);
  // Built now so that no path has to be put together during a crash. The handler keeps this one
  // path, so a second dump fails to open while the first file still exists.
  dumpPath_ = dumpFolder_ + u"/" + filePrefix_ + dumpId_ + fileSuffix_ + u".dmp";
  dumpPathUtf8_ = kwplat::toUtf8(dumpPath_);
}

void* UnhandledExceptionHandler::threadMain(void* self) {
  auto* h = static_cast<UnhandledExceptionHandler*>(self);
  kwplat::ensureSignalStack();
  pollfd fds[2] = {{h->requestSemaphore_, POLLIN, 0}, {h->shutdownEvent_, POLLIN, 0}};
  for (;;) {
    const int r = ::poll(fds, 2, -1);
    if (r < 0 && errno == EINTR) continue;
    // Shutdown is tested before the request: when both are ready, the thread ends and the request
    // stays unserved.
    if (r < 0 || (fds[1].revents & POLLIN)) break;
    if ((fds[0].revents & POLLIN) && readTick(h->requestSemaphore_)) {
      h->serveRequest();
      writeTick(h->doneSemaphore_);
    }
  }
  return nullptr;
}

void UnhandledExceptionHandler::serveRequest() {
  ExceptionPointers* ex = requestException_.load(std::memory_order_acquire);
  AssertionRecord* assertion = requestAssertion_.load(std::memory_order_acquire);
  bool result = false;
  // A filter that answers false leaves the result false, so the hook treats the failure as not
  // dumped and falls back to the replaced handler.
  if (!filterCallback_ || filterCallback_(context_, ex, assertion)) {
    // The dump callback receives the writer's result and its own answer replaces it, so it can
    // also turn a failed write into a handled failure.
    result = WriteMinidumpWithExceptionForProcess(requestThreadId_.load(), ex);
    if (dumpCallback_)
      result = dumpCallback_(dumpFolder_.c_str(), dumpId_.c_str(), context_, ex, assertion, result);
  }
  requestResult_.store(result, std::memory_order_release);
}

bool UnhandledExceptionHandler::requestDump(ExceptionPointers* exception,
                                            AssertionRecord* assertion) {
  // There is one request slot per handler, so the lock is kept until the answer is read and the
  // slot is cleared.
  lock_.enter();
  if (!threadRunning_) {
    lock_.leave();
    return false;
  }
  // The fields must be filled before the tick, since the handler thread reads them as soon as it
  // wakes.
  requestThreadId_.store(currentTid());
  requestAssertion_.store(assertion, std::memory_order_release);
  requestException_.store(exception, std::memory_order_release);
  writeTick(requestSemaphore_);

  // Bounded: a writer stuck on a lock the crashed thread holds must not hang
  // the program forever; it then ends as an undumped crash.
  pollfd done{doneSemaphore_, POLLIN, 0};
  timespec start{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  bool answered = false;
  for (;;) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // The nanosecond part may be negative and still adds up: from 10.9 s to 12.1 s gives 2000 -
    // 800 = 1200 ms. Recomputing it on each pass keeps interrupted polls within the one total
    // limit.
    const long elapsedMs =
        (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (elapsedMs >= kDumpWaitMs) break;
    const int r = ::poll(&done, 1, static_cast<int>(kDumpWaitMs - elapsedMs));
    if (r < 0 && errno == EINTR) continue;
    answered = r > 0 && readTick(doneSemaphore_);
    break;
  }
  const bool result = answered && requestResult_.load(std::memory_order_acquire);
  if (!answered) CrashLine() << "->requestDump() the dump did not finish in time";
  requestThreadId_.store(0);
  requestException_.store(nullptr);
  requestAssertion_.store(nullptr);
  lock_.leave();
  return result;
}

uint32_t UnhandledExceptionHandler::getAvailableDumpType() const {
  // Drops the type bits that the loaded library's major version is not given: 0x0421 stays whole
  // at version 7, becomes 0x0021 at 6 and 0x0001 below that.
  const uint32_t mask = dbghelpMajor_ >= 7 ? 0xFFFF : dbghelpMajor_ == 6 ? 0xC3FF : 0xC01F;
  return dumpType_ & mask;
}

bool UnhandledExceptionHandler::WriteMinidumpWithExceptionForProcess(uint32_t threadId,
                                                                     ExceptionPointers* exception) {
  CrashLine() << "->WriteMinidumpWithExceptionForProcess()";
  if (!dbghelp_) return false;
  // O_EXCL and O_NOFOLLOW: never over an existing file, never through a planted link.
  const int fd = ::open(dumpPathUtf8_.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    // errno is read before anything is logged, because the logging could overwrite it.
    const uint32_t error = kwplat::fromErrno(errno);
    CrashLine() << "->Create dump file failed File:" << dumpPath_.c_str() << "Error code: "
                << static_cast<int64_t>(error);
    return false;
  }
  const uint32_t type = getAvailableDumpType();
  CrashLine() << "->getAvailableDumpType(): " << static_cast<int64_t>(static_cast<int32_t>(type));
  kwplat::dump::DumpRequest request{threadId, exception, type};
  uint32_t error = dbghelp_->miniDumpWriteDump(fd, request);
  bool ok = error == 0;
  if (!ok) {
    CrashLine() << "->MinidumpWriteDump() Failed Error code: " << static_cast<int64_t>(error);
    // Start the file again for the plain dump.
    if (::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0) {
      // Truncation and seek are both needed: without the first, the tail of a longer failed dump
      // would remain; without the second, the new dump would start after a gap.
      request.dumpType = 0;
      error = dbghelp_->miniDumpWriteDump(fd, request);
      ok = error == 0;
    }
    if (!ok)
      CrashLine() << "->MiniDumpNormal() Failed Error code: " << static_cast<int64_t>(error);
  }
  ::close(fd);
  return ok;
}

bool UnhandledExceptionHandler::shutdown() {
  // Hooks first, so that no failure can reach this handler while its thread
  // and libraries go away.
  if (flags_) {
    // Waits for a dump in progress on another thread. A failure that enters a hook later no longer
    // finds this handler on the stack.
    gGlobal.enter();
    if (flags_ & kHookUnhandledException) kwplat::dump::setUnhandledExceptionFilter(previousFilter);
    const kwplat::dump::RuntimeHooks hooks = kwplat::dump::findRuntimeHooks();
    if ((flags_ & kHookInvalidParameter) && hooks.setInvalidParameterHandler)
      hooks.setInvalidParameterHandler(previousInvalidParameterHandler);
    if ((flags_ & kHookPureCall) && hooks.setPureCallHandler)
      hooks.setPureCallHandler(previousPureCallHandler);
    if (flags_ & kHookAbortSignal) kwplat::dump::setAbortHandler(previousAbortHandler);
    // Handlers may be closed in any order, so one that is not the newest is taken out of the
    // middle.
    if (!gStack.empty() && gStack.back() == this)
      gStack.pop_back();
    else
      gStack.erase(std::remove(gStack.begin(), gStack.end(), this), gStack.end());
    gGlobal.leave();
    // Keeps a repeated call from restoring the hooks a second time.
    flags_ = 0;
  }
  if (threadRunning_) {
    writeTick(shutdownEvent_);
    // pthread_timedjoin_np takes an absolute time on the realtime clock, unlike the monotonic wait
    // in requestDump.
    timespec deadline{};
    ::clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += kShutdownWaitMs / 1000;
    if (pthread_timedjoin_np(thread_, nullptr, &deadline) != 0) {
      NallowLog() << "->Close() the handler thread did not end";
      return false;
    }
    threadRunning_ = false;
  }
  dbghelp_.reset();
  return true;
}

// Does not join the thread, so shutdown must have returned true before this runs; otherwise the
// thread would poll closed descriptors.
UnhandledExceptionHandler::~UnhandledExceptionHandler() {
  for (int fd : {requestSemaphore_, doneSemaphore_, shutdownEvent_})
    if (fd >= 0) ::close(fd);
  gCount.fetch_sub(1);
}

namespace {

// A string of at most 260 characters; longer ones are refused, not copied.
bool validString(const char16_t* s) {
  if (!s) return false;
  for (size_t i = 0; i <= 260; ++i)
    if (s[i] == 0) return true;
  return false;
}

size_t length(const char16_t* s) { return s ? std::char_traits<char16_t>::length(s) : 0; }

constexpr size_t kDumpIdLength = 36;
constexpr size_t kMaxPath = 259;

}  // namespace

void* createHandler(const char16_t* const strings[3], CrashFilterCallback filterCallback,
                    CrashDumpCallback dumpCallback, void* context, uint32_t flags,
                    uint32_t dumpType) {
  kwplat::setLastError(0);
  errno = 0;
  // The order matters: length has no bound, so it may run only after validString has found a
  // terminator in each string. A folder of 218 characters with no prefix or suffix just fits, 218
  // + 1 + 36 + 4 = 259; one of 219 is refused.
  const bool valid = strings && validString(strings[0]) &&
                     (!strings[1] || validString(strings[1])) &&
                     (!strings[2] || validString(strings[2])) &&
                     // The whole path must fit: a cut name could lose the id or ".dmp".
                     length(strings[0]) + 1 + length(strings[1]) + kDumpIdLength +
                             length(strings[2]) + 4 <=
                         kMaxPath;
  if (!valid) {
    kwplat::setLastError(kwplat::err::InvalidParameter);
    errno = EINVAL;
    return nullptr;
  }
  UnhandledExceptionHandler::Strings copies{
      strings[0], strings[1] ? strings[1] : u"", strings[2] ? strings[2] : u""};
  auto* handler = new UnhandledExceptionHandler;
  handler->Initialize(copies, filterCallback, dumpCallback, context, flags, dumpType);
  gLive.push_back(handler);
  return handler;
}

void closeHandler(void* handle) {
  // The handle is only compared, not dereferenced, until it is found in the live list, so null or
  // an unknown pointer is ignored.
  const auto it = std::find(gLive.begin(), gLive.end(), handle);
  if (it == gLive.end()) return;
  gLive.erase(it);
  auto* handler = static_cast<UnhandledExceptionHandler*>(handle);
  // A thread that would not end still uses the handler: it is left allocated.
  if (handler->shutdown()) delete handler;
}

}  // namespace KW::crash
