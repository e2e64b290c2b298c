#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/ids.h"
#include "platform/library.h"
#include "platform/paths.h"
#include "platform/win32_error.h"

namespace fs = std::filesystem;
namespace err = kwplat::err;

namespace {

class TempDir {
 public:
  TempDir() {
    std::string templ = (fs::temp_directory_path() / "kwplat-XXXXXX").string();
    path_ = ::mkdtemp(templ.data());
  }
  ~TempDir() { fs::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(Win32Error, ErrnoMapsToTheSuitesNumbers) {
  const std::pair<int, uint32_t> table[] = {
      {0, err::Success},           {ENOENT, err::FileNotFound},   {EACCES, err::AccessDenied},
      {EPERM, err::AccessDenied},  {ENOMEM, err::NotEnoughMemory}, {EEXIST, err::AlreadyExists},
      {EINVAL, err::InvalidParameter}, {EPIPE, err::BrokenPipe},  {ETIMEDOUT, err::Timeout},
      {ELOOP, err::CantResolveFilename}, {12345, err::GenFailure},
  };
  for (auto [e, code] : table) EXPECT_EQ(kwplat::fromErrno(e), code) << e;
}

TEST(Win32Error, TextsForTheCodesInUse) {
  EXPECT_EQ(kwplat::errorText(2), "The system cannot find the file specified.");
  EXPECT_EQ(kwplat::errorText(87), "The parameter is incorrect.");
  for (uint32_t code : {2u, 8u, 10u, 11u, 13u, 22u, 29u, 30u, 50u, 87u, 110u, 120u, 183u, 997u, 1168u,
                        1201u, 1223u, 1460u, 1462u, 1631u, 2250u, 4306u, 4403u})
    EXPECT_FALSE(kwplat::errorText(code).empty()) << code;
  EXPECT_TRUE(kwplat::errorText(424242).empty());
}

TEST(Win32Error, LastErrorIsPerThread) {
  kwplat::setLastError(87);
  std::thread([] { EXPECT_EQ(kwplat::getLastError(), 0u); kwplat::setLastError(5); }).join();
  EXPECT_EQ(kwplat::getLastError(), 87u);
}

TEST(Ids, ThreadIdIsTheKernelsAndDiffersPerThread) {
  EXPECT_EQ(kwplat::currentThreadId(), static_cast<uint32_t>(::gettid()));
  EXPECT_EQ(kwplat::currentProcessId(), static_cast<uint32_t>(::getpid()));
  uint32_t other = 0;
  std::thread([&] { other = kwplat::currentThreadId(); }).join();
  EXPECT_NE(other, kwplat::currentThreadId());
}

TEST(Clock, SplitAndJoinAreInverse) {
  const kwplat::LocalTime t{2026, 12, 16, 21, 43, 42, 123};
  const auto split = kwplat::splitFileTime(kwplat::joinFileTime(t));
  EXPECT_EQ(split.year, 2026);
  EXPECT_EQ(split.month, 12);
  EXPECT_EQ(split.day, 16);
  EXPECT_EQ(split.hour, 21);
  EXPECT_EQ(split.minute, 43);
  EXPECT_EQ(split.second, 42);
  EXPECT_EQ(split.millisecond, 123);
  // 1601-01-01 is tick 0.
  EXPECT_EQ(kwplat::joinFileTime({1601, 1, 1, 0, 0, 0, 0}), 0u);
}

TEST(Clock, LocalTimeIsNow) {
  const auto now = kwplat::splitFileTime(kwplat::localFileTime());
  const time_t secs = ::time(nullptr);
  tm local{};
  localtime_r(&secs, &local);
  EXPECT_EQ(now.year, local.tm_year + 1900);
  EXPECT_EQ(now.day, local.tm_mday);
}

TEST(DebugOutput, HookSeesEachLineOnce) {
  std::vector<std::u16string> lines;
  kwplat::setDebugOutputHook([&](std::u16string_view l) { lines.emplace_back(l); });
  kwplat::debugOutput(u"one\r\n");
  kwplat::debugOutput(u"two");
  kwplat::setDebugOutputHook({});
  kwplat::debugOutput(u"to stderr, not the hook\n");
  EXPECT_EQ(lines, (std::vector<std::u16string>{u"one\r\n", u"two"}));
}

// A console shows standard error: a record that came without its line end
// (the log manager's copies) must still stand on a line of its own.
TEST(DebugOutput, EachRecordOnStandardErrorEndsItsLine) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const int saved = ::dup(STDERR_FILENO);
  ASSERT_GE(saved, 0);
  ::dup2(fds[1], STDERR_FILENO);
  ::close(fds[1]);
  for (const char16_t* line : {u"[ERR] one", u"two\r\n", u"three\n", u"", u"four"}) kwplat::debugOutput(line);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::string got;
  char buf[256];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  EXPECT_EQ(got, "[ERR] one\ntwo\r\nthree\n\nfour\n");
}

TEST(Paths, ProgramFolderHoldsThisTest) {
  const std::string folder = kwplat::programFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(fs::exists(folder + "/platform_tests"));
  EXPECT_EQ(kwplat::parentFolder("/a/b/c.log"), "/a/b");
  EXPECT_EQ(kwplat::parentFolder("/c.log"), "/");
  EXPECT_EQ(kwplat::parentFolder("c.log"), "");
}

TEST(Paths, PrivateFolderIsCreatedAndChecked) {
  TempDir tmp;
  const std::string dir = tmp.path() + "/private";
  ASSERT_EQ(kwplat::ensurePrivateFolder(dir), err::Success);
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(kwplat::ensurePrivateFolder(dir), err::Success) << "an existing folder is fine";

  // A link planted in its place is refused, not followed.
  const std::string link = tmp.path() + "/link";
  ASSERT_EQ(::symlink(dir.c_str(), link.c_str()), 0);
  EXPECT_EQ(kwplat::ensurePrivateFolder(link), err::AccessDenied);
  EXPECT_EQ(kwplat::checkWritableFolder(link), err::AccessDenied);

  // So is a folder that others may write into.
  const std::string open = tmp.path() + "/open";
  ASSERT_EQ(::mkdir(open.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
  EXPECT_EQ(kwplat::ensurePrivateFolder(open), err::AccessDenied);
}

TEST(Paths, FolderOfAnotherOwnerIsRefusedToRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
  TempDir tmp;
  const std::string dir = tmp.path() + "/theirs";
  ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
  EXPECT_EQ(kwplat::checkWritableFolder(dir), err::AccessDenied);
  EXPECT_EQ(kwplat::ensurePrivateFolder(dir), err::AccessDenied);
}

TEST(Paths, SuiteFoldersLieInThePrivateRoot) {
  TempDir tmp;
  const bool root = ::geteuid() == 0;
  ::setenv(root ? "KW_SERVICE_DIR" : "KW_TEMP_DIR", tmp.path().c_str(), 1);
  std::string logs, dumps;
  ASSERT_EQ(kwplat::suiteFolder(kwplat::SuiteFolder::Logs, logs), err::Success);
  ASSERT_EQ(kwplat::suiteFolder(kwplat::SuiteFolder::Dumps, dumps), err::Success);
  ::unsetenv(root ? "KW_SERVICE_DIR" : "KW_TEMP_DIR");
  EXPECT_EQ(logs, tmp.path() + "/_KAVVelmorine_/Logs");
  EXPECT_EQ(dumps, tmp.path() + "/_KAVVelmorine_/Dumps");
  EXPECT_TRUE(fs::is_directory(logs));
}

TEST(Library, OpensBindsAndReportsMissingOnes) {
  kwplat::SharedLibrary lib;
  EXPECT_EQ(lib.open("libkw-does-not-exist.so"), err::ModNotFound);
  EXPECT_FALSE(lib.error().empty());
  ASSERT_EQ(lib.open("libm.so.6"), err::Success);
  double (*cosine)(double) = nullptr;
  ASSERT_TRUE(lib.bind("cos", cosine));
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(lib.symbol("no_such_export_kw"), nullptr);
  kwplat::SharedLibrary moved = std::move(lib);
  EXPECT_TRUE(moved.isOpen());
  EXPECT_FALSE(lib.isOpen());  // NOLINT(bugprone-use-after-move)
}

}  // namespace
