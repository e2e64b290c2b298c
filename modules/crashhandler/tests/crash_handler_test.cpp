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
#include <filesystem>
#include <fstream>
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

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("KW_TEST_", 0) != 0 && v.rfind("ASAN_OPTIONS=", 0) != 0) env.push_back(v);
  }
  env.push_back(
      "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigill=0:handle_sigfpe=0:"
      "handle_sigtrap=0:handle_abort=0:detect_leaks=0");
  for (const auto& e : extraEnv) env.push_back(e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::string lib = NALLOW_PATH, child = CRASH_CHILD_PATH, folder = dumps.string();
  std::vector<char*> argv = {child.data(), lib.data(), const_cast<char*>(mode.c_str()),
                             folder.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, child.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(rc, 0);
  if (rc != 0) return r;
  while (::waitpid(pid, &r.status, 0) < 0 && errno == EINTR) {
  }
  r.out = readText(outPath);
  r.err = readText(errPath);
  for (const auto& e : fs::directory_iterator(dumps)) r.dumps.push_back(e.path());
  std::sscanf(r.out.c_str(), "tid=%u", &r.tid);
  return r;
}

int killedBy(int status) { return WIFSIGNALED(status) ? WTERMSIG(status) : 0; }

const std::regex kDumpName("app_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}_1\\.dmp");

// The checks every dump of a failing thread must pass.
void checkDump(const fs::path& file, const ChildResult& r, uint32_t code, kwtools::Minidump& dump) {
  ASSERT_EQ(kwtools::readMinidumpFile(file.string(), dump), "");
  ASSERT_TRUE(dump.exception);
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
    checkDump(r.dumps[0], r, c.code, dump);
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
  checkDump(r.dumps[0], r, kwplat::dump::kAccessViolation, dump);
  EXPECT_EQ(dump.exception->parameters, (std::vector<uint64_t>{1, 0x10}));
  EXPECT_EQ(dump.exception->address, dump.exception->context.rip);
}

TEST(CrashDumpTest, InvalidParameterRecordPointsAtTheAssertionTexts) {
  TempFolder tmp;
  const ChildResult r = runChild(tmp, "invalid-parameter");
  ASSERT_EQ(r.dumps.size(), 1u);
  kwtools::Minidump dump;
  checkDump(r.dumps[0], r, kwplat::dump::kInvalidParameter, dump);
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
  checkDump(r.dumps[0], r, kwplat::dump::kAccessViolation, dump);
}

TEST(CrashDumpTest, SecondThreadFailingDuringTheDumpWaits) {
  TempFolder tmp;
  const ChildResult r = runChild(tmp, "concurrent");
  EXPECT_EQ(killedBy(r.status), SIGSEGV);
  ASSERT_EQ(r.dumps.size(), 1u) << r.err;
  kwtools::Minidump dump;
  // The dump is complete and is the first thread's, not cut off by the second fault.
  checkDump(r.dumps[0], r, kwplat::dump::kAccessViolation, dump);
  EXPECT_EQ(dump.exception->parameters, (std::vector<uint64_t>{1, 0x10}));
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
    checkDump(r.dumps[0], r, kwplat::dump::kAccessViolation, dump);
    EXPECT_EQ(dump.header.flags, c.headerFlags);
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

TEST_F(NallowLibraryTest, CloseRestoresTheSignalActionsAndIgnoresUnknownHandles) {
  struct sigaction before {};
  sigaction(SIGSEGV, nullptr, &before);
  const CrashHandlerParams params{u"/tmp", nullptr, nullptr};
  void* h = create_(&params, 15, 0x4FFFFF);
  ASSERT_NE(h, nullptr);
  struct sigaction during {};
  sigaction(SIGSEGV, nullptr, &during);
  EXPECT_TRUE(during.sa_flags & SA_ONSTACK);
  EXPECT_NE(reinterpret_cast<void*>(during.sa_sigaction), reinterpret_cast<void*>(before.sa_sigaction));

  close_(h);
  struct sigaction after {};
  sigaction(SIGSEGV, nullptr, &after);
  EXPECT_EQ(reinterpret_cast<void*>(after.sa_sigaction), reinterpret_cast<void*>(before.sa_sigaction));
  EXPECT_EQ(after.sa_flags, before.sa_flags);

  close_(h);  // twice
  close_(nullptr);
  int notAHandle = 0;
  close_(&notAHandle);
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
