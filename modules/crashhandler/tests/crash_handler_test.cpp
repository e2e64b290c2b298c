#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "modules/crashhandler/crash_handler.h"
#include "platform/dump/minidump_writer.h"
#include "platform/win32_error.h"
#include "platform/text.h"
#include "tools/dumpcheck/minidump_reader.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace md = kwplat::dump::md;

std::string readText(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class TempFolder {
 public:
  TempFolder() {
    char tmpl[] = "/tmp/kw-nallow-test-XXXXXX";
    if (::mkdtemp(tmpl)) path_ = tmpl;
  }
  ~TempFolder() { fs::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

struct ChildResult {
  int status = 0;
  std::string out;
  std::string err;
  std::vector<fs::path> dumps;
  unsigned tid = 0;
};

// Runs `argv` with `env`, its standard output and error going to files, and
// waits for it; the wait status, or -1 when it could not start.
int runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::string& outPath, const std::string& errPath) {
  std::vector<std::string> args = argv, vars = env;
  std::vector<char*> argp, envp;
  for (auto& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);
  for (auto& e : vars) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(rc, 0) << argv[0];
  if (rc != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// This process's environment without the variables named by `prefixes`.
std::vector<std::string> environmentWithout(const std::vector<std::string>& prefixes) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    bool drop = false;
    for (const auto& p : prefixes) drop = drop || v.rfind(p, 0) == 0;
    if (!drop) env.push_back(v);
  }
  return env;
}

// Runs the crash program in its own folder: standard output and error go to
// files there, the dumps to its "Dumps" subfolder.
ChildResult runChild(const TempFolder& tmp, const std::string& mode,
                     const std::vector<std::string>& extraEnv = {}) {
  ChildResult r;
  const fs::path dumps = fs::path(tmp.path()) / "Dumps";
  fs::create_directories(dumps);
  fs::permissions(dumps, fs::perms::owner_all, fs::perm_options::replace);
  const std::string outPath = tmp.path() + "/out.txt";
  const std::string errPath = tmp.path() + "/err.txt";

  std::vector<std::string> env = environmentWithout({"KW_TEST_", "ASAN_OPTIONS="});
  env.push_back(
      "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigill=0:handle_sigfpe=0:"
      "handle_sigtrap=0:handle_abort=0:detect_leaks=0");
  for (const auto& e : extraEnv) env.push_back(e);

  r.status = runProgram({CRASH_CHILD_PATH, NALLOW_PATH, mode, dumps.string()}, env, outPath, errPath);
  if (r.status < 0) return r;
  r.out = readText(outPath);
  r.err = readText(errPath);
  for (const auto& e : fs::directory_iterator(dumps)) r.dumps.push_back(e.path());
  std::sscanf(r.out.c_str(), "tid=%u", &r.tid);
  return r;
}

int killedBy(int status) { return WIFSIGNALED(status) ? WTERMSIG(status) : 0; }

const std::regex kDumpName("app_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}_1\\.dmp");

// The checks every dump of a failing thread must pass.
// `signal` is the one a Linux debugger shows; `code` is the suite's own.
void checkDump(const fs::path& file, const ChildResult& r, int signal, uint32_t code,
               kwtools::Minidump& dump) {
  ASSERT_EQ(kwtools::readMinidumpFile(file.string(), dump), "");
  ASSERT_TRUE(dump.exception);
  EXPECT_EQ(dump.exception->signal, static_cast<uint32_t>(signal));
  EXPECT_EQ(dump.exception->code, code);
  EXPECT_EQ(dump.exception->threadId, r.tid);
  const kwtools::DumpThread* t = dump.thread(r.tid);
  ASSERT_NE(t, nullptr);
  ASSERT_FALSE(t->stack.empty());
  EXPECT_LE(t->stackStart, t->context.rsp);
  EXPECT_GT(t->stackStart + t->stack.size(), t->context.rsp);
  bool childListed = false;
  for (const auto& m : dump.modules)
    childListed = childListed || fs::path(m.name) == fs::canonical(CRASH_CHILD_PATH);
  EXPECT_TRUE(childListed);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

struct CrashCase {
  const char* mode;
  int signal;
  uint32_t code;
};

TEST(CrashDumpTest, EachFailureWritesOneDumpAndEndsAbnormally) {
  const CrashCase cases[] = {
      {"segv", SIGSEGV, kwplat::dump::kAccessViolation},
      {"abort", SIGABRT, 0},
      {"terminate", SIGABRT, 0},
      {"purecall", SIGABRT, kwplat::dump::kNoncontinuableException},
      {"invalid-parameter", SIGABRT, kwplat::dump::kInvalidParameter},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    TempFolder tmp;
    const ChildResult r = runChild(tmp, c.mode);
    EXPECT_EQ(killedBy(r.status), c.signal) << r.err;
    EXPECT_EQ(r.out.find("survived"), std::string::npos);
    ASSERT_EQ(r.dumps.size(), 1u) << r.err;
    EXPECT_TRUE(std::regex_match(r.dumps[0].filename().string(), kDumpName))
        << r.dumps[0].filename();
    kwtools::Minidump dump;
    checkDump(r.dumps[0], r, c.signal, c.code, dump);
    EXPECT_NE(r.err.find("[VELMORAUN_EXCEPTION_HANDLER] ["), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("] [UnhandledExceptionHandler] ->WriteMinidumpWithExceptionForProcess()"),
              std::string::npos)
        << r.err;
  }
}

TEST(CrashDumpTest, FaultRecordCarriesAccessKindAndAddress) {
  TempFolder tmp;
  const ChildResult r = runChild(tmp, "segv");
  ASSERT_EQ(r.dumps.size(), 1u);
  kwtools::Minidump dump;
  checkDump(r.dumps[0], r, SIGSEGV, kwplat::dump::kAccessViolation, dump);
  EXPECT_EQ(dump.exception->signalCode, SEGV_MAPERR);
  EXPECT_EQ(dump.exception->address, 0x10u);  // the address written to
  EXPECT_EQ(dump.exception->parameters, (std::vector<uint64_t>{1, 0x10}));
  // The failing instruction lies in the program.
  bool inProgram = false;
  for (const auto& m : dump.modules)
    inProgram = inProgram || (fs::path(m.name) == fs::canonical(CRASH_CHILD_PATH) &&
                              m.base <= dump.exception->context.rip &&
                              dump.exception->context.rip < m.base + m.size);
  EXPECT_TRUE(inProgram);
}

TEST(CrashDumpTest, InvalidParameterRecordPointsAtTheAssertionTexts) {
  TempFolder tmp;
  const ChildResult r = runChild(tmp, "invalid-parameter");
  ASSERT_EQ(r.dumps.size(), 1u);
  kwtools::Minidump dump;
  checkDump(r.dumps[0], r, SIGABRT, kwplat::dump::kInvalidParameter, dump);
  ASSERT_EQ(dump.exception->parameters.size(), 3u);
  EXPECT_NE(dump.exception->parameters[0], 0u);
  EXPECT_NE(dump.exception->parameters[1], 0u);
  EXPECT_GT(dump.exception->parameters[2], 0u);  // the line
  // A crash must never look like a clean exit.
  EXPECT_FALSE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0);
}

TEST(CrashDumpTest, WithoutHandlerNothingIsWrittenAndTheProgramDiesAsBefore) {
  TempFolder tmp;
  const ChildResult r = runChild(tmp, "no-handler");
  EXPECT_EQ(killedBy(r.status), SIGSEGV);
  EXPECT_TRUE(r.dumps.empty());
}

TEST(CrashDumpTest, BreakpointIsNotDumped) {
  TempFolder tmp;
  const ChildResult r = runChild(tmp, "breakpoint");
  EXPECT_EQ(killedBy(r.status), SIGTRAP);
  EXPECT_TRUE(r.dumps.empty());
}

TEST(CrashDumpTest, CreateAndCloseLeaveTheProgramRunning) {
  TempFolder tmp;
  const ChildResult r = runChild(tmp, "close");
  EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.err;
  EXPECT_NE(r.out.find("survived"), std::string::npos);
  EXPECT_TRUE(r.dumps.empty());
}

TEST(CrashDumpTest, OlderHandlerWritesWhenTheNewerDeclines) {
  TempFolder tmp;
  const ChildResult r = runChild(tmp, "stacked-decline");
  EXPECT_EQ(killedBy(r.status), SIGSEGV);
  ASSERT_EQ(r.dumps.size(), 1u) << r.err;
  EXPECT_EQ(r.dumps[0].filename().string().rfind("first_", 0), 0u) << r.dumps[0];
  kwtools::Minidump dump;
  checkDump(r.dumps[0], r, SIGSEGV, kwplat::dump::kAccessViolation, dump);
}

TEST(CrashDumpTest, SecondThreadFailingDuringTheDumpWaits) {
  TempFolder tmp;
  const ChildResult r = runChild(tmp, "concurrent");
  EXPECT_EQ(killedBy(r.status), SIGSEGV);
  ASSERT_EQ(r.dumps.size(), 1u) << r.err;
  kwtools::Minidump dump;
  // The dump is complete and is the first thread's, not cut off by the second fault.
  checkDump(r.dumps[0], r, SIGSEGV, kwplat::dump::kAccessViolation, dump);
  EXPECT_EQ(dump.exception->parameters, (std::vector<uint64_t>{1, 0x10}));
}

// The bytes of a dumped stack as return addresses into the program.
size_t returnAddressesInto(const kwtools::Minidump& dump, const kwtools::DumpThread& t,
                           const std::string& program) {
  const kwtools::DumpModule* m = nullptr;
  for (const auto& mod : dump.modules)
    if (fs::path(mod.name) == fs::canonical(program)) m = &mod;
  if (!m) return 0;
  size_t count = 0;
  for (size_t i = 0; i + 8 <= t.stack.size(); i += 8) {
    uint64_t v;
    std::memcpy(&v, t.stack.data() + i, 8);
    count += v >= m->base && v < m->base + m->size;
  }
  return count;
}

// A stack overflow leaves the failing thread's stack pointer at or below the
// bottom of its stack; the dump still holds that stack, from just above the
// guard, on the main thread and on a thread the suite started alike.
TEST(CrashDumpTest, StackOverflowIsDumpedWithTheStackOnEveryThread) {
  for (const char* mode : {"overflow-main", "overflow-worker"}) {
    SCOPED_TRACE(mode);
    TempFolder tmp;
    const ChildResult r = runChild(tmp, mode);
    EXPECT_EQ(killedBy(r.status), SIGSEGV) << r.err;
    ASSERT_EQ(r.dumps.size(), 1u) << r.err;
    kwtools::Minidump dump;
    ASSERT_EQ(kwtools::readMinidumpFile(r.dumps[0].string(), dump), "");
    ASSERT_TRUE(dump.exception);
    EXPECT_EQ(dump.exception->signal, static_cast<uint32_t>(SIGSEGV));
    EXPECT_EQ(dump.exception->code, kwplat::dump::kStackOverflow);
    EXPECT_EQ(dump.exception->threadId, r.tid);
    const kwtools::DumpThread* t = dump.thread(r.tid);
    ASSERT_NE(t, nullptr);
    ASSERT_FALSE(t->stack.empty());
    // At or above the stack pointer (which may lie in the guard below it).
    EXPECT_GT(t->stackStart + t->stack.size(), t->context.rsp);
    EXPECT_LT(t->stackStart, t->context.rsp + 2 * 1024 * 1024);
    // Each recursion's frame holds a return address into the program.
    EXPECT_GE(returnAddressesInto(dump, *t, CRASH_CHILD_PATH), 16u);
  }
}

struct LibraryCase {
  const char* name;
  const char* env;
  bool dumped;
  uint64_t headerFlags;
  const char* fileName;  // exact, or null for the random-id pattern
};

TEST(CrashDumpTest, SystemLibraryCases) {
  const uint32_t withheld = kwplat::dump::kWithheldDumpTypeBits;
  const LibraryCase cases[] = {
      {"current writer", "KW_TEST_DUMP_LIBRARY=", true, 0xFFFF & ~withheld, nullptr},
      {"version 6", "KW_TEST_DUMP_LIBRARY=version=6", true, 0xC3FF & ~withheld, nullptr},
      {"version 5", "KW_TEST_DUMP_LIBRARY=version=5", true, 0xC01F & ~withheld, nullptr},
      {"full type refused", "KW_TEST_DUMP_LIBRARY=fail-typed", true, 0, nullptr},
      {"writer missing", "KW_TEST_DUMP_LIBRARY=missing", false, 0, nullptr},
      {"writer always fails", "KW_TEST_DUMP_LIBRARY=fail-all", false, 0, nullptr},
      {"no uuid source", "KW_TEST_UUID_LIBRARY=missing", true, 0xFFFF & ~withheld,
       "app_00000000-0000-0000-0000-000000000000_1.dmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder tmp;
    const ChildResult r = runChild(tmp, "segv", {c.env});
    EXPECT_EQ(killedBy(r.status), SIGSEGV);
    if (!c.dumped) {
      // A failed attempt may leave its empty file; it holds no dump.
      for (const auto& f : r.dumps) EXPECT_EQ(fs::file_size(f), 0u);
      continue;
    }
    ASSERT_EQ(r.dumps.size(), 1u) << r.err;
    if (c.fileName)
      EXPECT_EQ(r.dumps[0].filename(), c.fileName);
    else
      EXPECT_TRUE(std::regex_match(r.dumps[0].filename().string(), kDumpName));
    kwtools::Minidump dump;
    checkDump(r.dumps[0], r, SIGSEGV, kwplat::dump::kAccessViolation, dump);
    EXPECT_EQ(dump.header.flags, c.headerFlags);
  }
}

// The full path of `name` found on PATH, or empty.
std::string findOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    const fs::path candidate = fs::path(dir) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

// Debian's lldb looks for its Python half on a path it does not search; found
// here, lldb starts without a page of Python errors (it works either way).
std::string lldbPythonPath() {
  std::error_code ec;
  for (const auto& llvm : fs::directory_iterator("/usr/lib", ec)) {
    if (llvm.path().filename().string().rfind("llvm-", 0) != 0) continue;
    for (const auto& py : fs::directory_iterator(llvm.path() / "lib", ec)) {
      const fs::path packages = py.path() / "dist-packages";
      if (fs::exists(packages / "lldb" / "embedded_interpreter.py", ec)) return packages.string();
    }
  }
  return {};
}

struct DebuggerCase {
  const char* mode;
  const char* signal;  // as lldb names it
  const char* frame;   // a function of the program on the failing thread's stack
  size_t frames;       // how many of its frames lldb must unwind at least
};

// An independent reader: Debian's lldb opens each kind of dump as a minidump,
// stops on the failing thread with the signal that ended the program, and
// unwinds that thread's stack into the program.
TEST(CrashDumpTest, LldbOpensTheDumpOnTheFailingThread) {
  const std::string lldb = findOnPath("lldb");
  if (lldb.empty())
    GTEST_SKIP() << "lldb is not installed (Debian package lldb): dumps not opened in a debugger";
  const std::string timeout = findOnPath("timeout");
  if (timeout.empty()) GTEST_SKIP() << "timeout (coreutils) is missing: lldb is not run without a time limit";
  const std::string pythonPath = lldbPythonPath();

  const DebuggerCase cases[] = {
      {"segv", "SIGSEGV", "crashByBadPointer", 1},
      {"abort", "SIGABRT", "crashByAbort", 1},
      {"purecall", "SIGABRT", "crashByPureCall", 1},
      {"invalid-parameter", "SIGABRT", "crashByInvalidParameter", 1},
      // Without the stack in the dump only the failing frame would show.
      {"overflow-main", "SIGSEGV", "overflowStack", 16},
      {"overflow-worker", "SIGSEGV", "overflowStack", 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    TempFolder tmp;
    const ChildResult r = runChild(tmp, c.mode);
    ASSERT_EQ(r.dumps.size(), 1u) << r.err;
    ASSERT_NE(r.tid, 0u);
    // A dump the suite's reader refuses is not given to the debugger.
    kwtools::Minidump dump;
    ASSERT_EQ(kwtools::readMinidumpFile(r.dumps[0].string(), dump), "");

    // lldb keeps its own state under HOME: a folder of this test's.
    std::vector<std::string> env = environmentWithout({"HOME=", "PYTHONPATH=", "ASAN_OPTIONS="});
    env.push_back("HOME=" + tmp.path());
    if (!pythonPath.empty()) env.push_back("PYTHONPATH=" + pythonPath);
    const std::string outPath = tmp.path() + "/lldb-out.txt";
    const std::string errPath = tmp.path() + "/lldb-err.txt";
    // A debugger that misreads a dump may wait for a process that never stops:
    // the time limit ends it (status 124) instead of the test run.
    const int status = runProgram(
        {timeout, "--kill-after=10", "60", lldb, "--batch", "--no-lldbinit", "--no-use-colors",
         "-o", "target create --core '" + r.dumps[0].string() + "'", "-o", "thread list", "-o",
         "bt"},
        env, outPath, errPath);
    const std::string out = readText(outPath);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    ASSERT_NE(WEXITSTATUS(status), 124) << "lldb did not finish reading the dump\n" << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out << readText(errPath);

    const std::regex stopped("\\* thread #1: tid = " + std::to_string(r.tid) +
                             ",[^\\n]*stop reason = signal " + c.signal);
    EXPECT_TRUE(std::regex_search(out, stopped)) << out;
    const std::regex frame("frame #[0-9]+: 0x[0-9a-f]+ crash_child`[^\\n]*" + std::string(c.frame));
    const auto frames = std::distance(std::sregex_iterator(out.begin(), out.end(), frame),
                                      std::sregex_iterator());
    EXPECT_GE(static_cast<size_t>(frames), c.frames) << out;
  }
}

// In-process: the exports' contract, without failing anything.
class NallowLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lib_ = dlopen(NALLOW_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib_, nullptr) << dlerror();
    create_ = reinterpret_cast<decltype(create_)>(dlsym(lib_, "CreateCrashHandler"));
    createEx_ = reinterpret_cast<decltype(createEx_)>(dlsym(lib_, "_Z20CreateCrashHandlerExPPKDsllPvjj"));
    close_ = reinterpret_cast<decltype(close_)>(dlsym(lib_, "CloseCrashHandler"));
    ASSERT_TRUE(create_ && createEx_ && close_);
  }
  void TearDown() override {
    if (lib_) dlclose(lib_);
  }

  void* lib_ = nullptr;
  decltype(&CreateCrashHandler) create_ = nullptr;
  decltype(&CreateCrashHandlerEx) createEx_ = nullptr;
  decltype(&CloseCrashHandler) close_ = nullptr;
};

TEST_F(NallowLibraryTest, InvalidParametersAreRefusedWith87) {
  const std::u16string longText(261, u'a');
  const std::u16string folder220(220, u'd');
  struct Case {
    const char* name;
    CrashHandlerParams params;
    bool passNull;
  };
  const Case cases[] = {
      {"null block", {}, true},
      {"null folder", {nullptr, u"p", u"s"}, false},
      {"folder over 260", {longText.c_str(), nullptr, nullptr}, false},
      {"prefix over 260", {u"/tmp", longText.c_str(), nullptr}, false},
      {"suffix over 260", {u"/tmp", nullptr, longText.c_str()}, false},
      {"path would be cut", {folder220.c_str(), u"prefix_", u"_suffix"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    errno = 0;
    EXPECT_EQ(create_(c.passNull ? nullptr : &c.params, 15, 0x4FFFFF), nullptr);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(kwplat::fromErrno(errno), kwplat::err::InvalidParameter);
  }
  EXPECT_EQ(createEx_(nullptr, 0, 0, nullptr, 15, 0), 0);
  EXPECT_EQ(errno, EINVAL);
}

void programSegvHandler(int, siginfo_t*, void*) {}

// The flags a program chooses. The C library adds SA_RESTORER to every action
// it installs, and the kernel reports it back: whether the action found first
// carries it depends on who installed that one (the kernel's default does not,
// a sanitizer runtime's does), not on what the handler restored.
int chosenFlags(const struct sigaction& a) {
  constexpr int kRestorerFlag = 0x04000000;
  return a.sa_flags & ~kRestorerFlag;
}

TEST_F(NallowLibraryTest, CloseRestoresTheSignalActionsAndIgnoresUnknownHandles) {
  struct sigaction original {};
  sigaction(SIGSEGV, nullptr, &original);
  struct Case {
    const char* name;
    bool programHandler;  // else the default action
  };
  for (const Case& c : {Case{"default action", false}, Case{"the program's handler", true}}) {
    SCOPED_TRACE(c.name);
    struct sigaction set {};
    sigemptyset(&set.sa_mask);
    if (c.programHandler) {
      set.sa_sigaction = programSegvHandler;
      set.sa_flags = SA_SIGINFO | SA_RESTART;
    } else {
      set.sa_handler = SIG_DFL;
    }
    ASSERT_EQ(sigaction(SIGSEGV, &set, nullptr), 0);
    struct sigaction before {};
    sigaction(SIGSEGV, nullptr, &before);

    const CrashHandlerParams params{u"/tmp", nullptr, nullptr};
    void* h = create_(&params, 15, 0x4FFFFF);
    ASSERT_NE(h, nullptr);
    struct sigaction during {};
    sigaction(SIGSEGV, nullptr, &during);
    EXPECT_TRUE(during.sa_flags & SA_ONSTACK);
    EXPECT_NE(reinterpret_cast<void*>(during.sa_sigaction),
              reinterpret_cast<void*>(before.sa_sigaction));

    close_(h);
    struct sigaction after {};
    sigaction(SIGSEGV, nullptr, &after);
    EXPECT_EQ(reinterpret_cast<void*>(after.sa_sigaction),
              reinterpret_cast<void*>(before.sa_sigaction));
    EXPECT_EQ(chosenFlags(after), chosenFlags(before));
    EXPECT_EQ(chosenFlags(after), set.sa_flags);

    close_(h);  // twice
    close_(nullptr);
    int notAHandle = 0;
    close_(&notAHandle);
  }
  sigaction(SIGSEGV, &original, nullptr);
}

TEST_F(NallowLibraryTest, HandlerWithoutHooksLeavesTheSignalsAlone) {
  struct sigaction before {};
  sigaction(SIGSEGV, nullptr, &before);
  const char16_t* strings[3] = {u"/tmp", u"x", nullptr};
  const int64_t h = createEx_(strings, 0, 0, nullptr, 0, 0);
  ASSERT_NE(h, 0);
  struct sigaction during {};
  sigaction(SIGSEGV, nullptr, &during);
  EXPECT_EQ(reinterpret_cast<void*>(during.sa_sigaction), reinterpret_cast<void*>(before.sa_sigaction));
  close_(reinterpret_cast<void*>(h));
}

TEST(NallowExportsTest, OnlyTheThreeEntryPointsAreExported) {
  const std::string cmd = std::string("nm -D --defined-only '") + NALLOW_PATH + "'";
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::set<std::string> names;
  char line[1024];
  while (std::fgets(line, sizeof line, p)) {
    std::istringstream s(line);
    std::string address, type, name;
    s >> address >> type >> name;
    if (!name.empty()) names.insert(name);
  }
  EXPECT_EQ(::pclose(p), 0);
  const std::set<std::string> expected = {"CreateCrashHandler", "CloseCrashHandler",
                                          "_Z20CreateCrashHandlerExPPKDsllPvjj"};
  EXPECT_EQ(names, expected);
}

}  // namespace
