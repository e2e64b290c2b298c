/*
 * Checks three steps of handling a command line: splitting it into arguments, reading a vendor and
 * product id from it, and resolving a program path that must lie inside the installation. The
 * first two run on tables of text alone, while the last builds a temporary directory tree with a
 * symbolic link leading out of it.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/command_line.h"
#include "platform/win32_error.h"
#include "server/command_line.h"

namespace fs = std::filesystem;

namespace {

using namespace srv;

TEST(CommandLine, SplitsLikeWindows) {
  // Backslashes are special only before a quote, where each pair gives one. Three and a quote give
  // a backslash and a literal quote; two and a quote give one backslash, and the quote opens a
  // quoted part. A doubled quote inside quotes gives one quote.
  const struct {
    std::u16string_view line;
    std::vector<std::u16string> args;
  } cases[] = {
      {u"", {}},
      {u"  a  b ", {u"a", u"b"}},
      {u"\"C:\\Program Files\\x.exe\" -vid 3787", {u"C:\\Program Files\\x.exe", u"-vid", u"3787"}},
      {u"a\\\\\\\"b c", {u"a\\\"b", u"c"}},
      {u"a\\\\\"b c\" d", {u"a\\b c", u"d"}},
      {u"a\\b", {u"a\\b"}},
      {u"\"\"", {u""}},
      {u"\"a\"\"b\"", {u"a\"b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(kwplat::splitCommandLineArguments(c.line), c.args);
}

TEST(CommandLine, VidPidArguments) {
  // Values are decimal and cut to 16 bits: 70000 becomes 4464 and -12 becomes 65524. Text after
  // the digits is ignored, and the last repeat wins. An option without a number gives 0 and does
  // not swallow the option after it. Only an empty line returns false.
  const struct {
    std::u16string_view args;
    bool ok;
    uint16_t vid, pid;
  } cases[] = {
      {u"-vid 3787 -pid 8012", true, 0x0ECB, 0x1F4C},
      {u"-pid -vid 3787", true, 3787, 0},
      {u"-VID 1 -Pid 2", true, 1, 2},
      {u"-vid -12", true, static_cast<uint16_t>(-12), 0},
      {u"-vid 70000", true, static_cast<uint16_t>(70000), 0},
      {u"-vid 99999999999", true, 0, 0},
      {u"-vid 12abc", true, 12, 0},
      {u"-vid 1 -vid 2", true, 2, 0},
      {u"other words", true, 0, 0},
      {u"-vid", true, 0, 0},
      {u"", false, 0, 0},
  };
  for (const auto& c : cases) {
    // Starting from 99 shows that both outputs are written, even when the result is false.
    uint16_t vid = 99, pid = 99;
    EXPECT_EQ(parseVidPidArguments(c.args, vid, pid), c.ok);
    EXPECT_EQ(vid, c.vid);
    EXPECT_EQ(pid, c.pid);
  }
}

TEST(CommandLine, OnlyFilesInsideTheInstallationRun) {
  char templ[] = "/tmp/kwinst-XXXXXX";
  const std::string root = ::mkdtemp(templ);
  const std::string install = root + "/install";
  fs::create_directories(install + "/sub");
  std::ofstream(install + "/post-fw-update.bat") << "#!/bin/sh\n";
  std::ofstream(install + "/sub/tool") << "x";
  std::ofstream(root + "/outside") << "x";
  // The link's own path is inside the installation, but its target decides, so it must be refused.
  fs::create_symlink(root + "/outside", install + "/link-out");

  const struct {
    std::string file;
    uint32_t rc;
  } cases[] = {
      {install + "/post-fw-update.bat", 0},
      {"\"" + install + "/post-fw-update.bat\"", 0},
      {install + "/sub/../sub/tool", 0},
      {install + "/../outside", kwplat::err::AccessDenied},
      {install + "/link-out", kwplat::err::AccessDenied},
      {install + "/missing", kwplat::err::AccessDenied},
      {install + "/sub", kwplat::err::AccessDenied},
      {install + "x/post-fw-update.bat", kwplat::err::AccessDenied},
      {"", kwplat::err::AccessDenied},
  };
  for (const auto& c : cases) {
    std::string resolved;
    // Copying char by char into UTF-16 is correct only for ASCII paths, which these are.
    EXPECT_EQ(resolveInstallationFile(std::u16string(c.file.begin(), c.file.end()), install, resolved), c.rc)
        << c.file;
  }
  fs::remove_all(root);
}

}  // namespace
