/*
 * Checks the logger from the outside: the bytes of a formatted line, which records pass the level,
 * and what ends up in the file, the debugger copy or the bounded queue. The logger's state is
 * shared by the whole process, so LogTest opens one start before each test and puts the settings
 * back afterwards. File lines are written by a separate writer, so a test that reads the file
 * first calls flush(), which stops and restarts logging. WriterGate holds that writer inside a
 * batch where a test needs records to pile up behind it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <regex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/log.h"
#include "common/tests/log_test_support.h"
#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/ids.h"
#include "platform/text.h"
#include "platform/win32_error.h"

namespace {

namespace err = kwplat::err;
using kwtest::readLogLines;
using kwtest::TempDir;

std::u16string u16(const std::string& s) { return kwplat::toUtf16(s); }
std::string u8(std::u16string_view s) { return kwplat::toUtf8(s); }

// Time and thread id are fixed, so a formatted line can be compared byte for byte: the time prints
// as 03/04 05:06:07:089 and the thread as 00005678.
KW::LogRecord record(uint32_t level, std::u16string tag, std::u16string text) {
  KW::LogRecord r;
  r.time = kwplat::joinFileTime({2026, 3, 4, 5, 6, 7, 89});
  r.threadId = 5678;
  r.level = level;
  r.tag = std::move(tag);
  r.text = std::move(text);
  return r;
}

// A writer that can be held inside a batch, to let the queue fill up behind it.
// The state is shared with the hook, which the writer may still be running when
// the gate goes away.
class WriterGate {
 public:
  WriterGate() : s_(std::make_shared<State>()) {
    // The lambda takes its own copy of the shared pointer, which keeps mutex and condition alive
    // for a writer still waiting in it.
    KW::detail::setLogWriterHook([s = s_] {
      std::unique_lock lock(s->m);
      ++s->entered;
      s->cv.notify_all();
      s->cv.wait(lock, [&] { return s->open; });
    });
  }
  // The hook is taken out first, then a writer already waiting in it is let go; without the
  // release, the next stop would wait for a batch that never ends.
  ~WriterGate() {
    KW::detail::setLogWriterHook({});
    release();
  }
  // Returns at once if the writer is already inside. The count is never reset, so this tells of
  // the first batch only.
  void waitEntered() {
    std::unique_lock lock(s_->m);
    s_->cv.wait(lock, [this] { return s_->entered > 0; });
  }
  void release() {
    std::lock_guard lock(s_->m);
    // The gate never closes again, so a later pass through the hook does not wait.
    s_->open = true;
    s_->cv.notify_all();
  }

 private:
  struct State {
    std::mutex m;
    std::condition_variable cv;
    int entered = 0;
    bool open = false;
  };
  std::shared_ptr<State> s_;
};

class LogTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(KW::startLogging(), err::Success);
    KW::setLogLevel(KW::LogLevelTrace);
  }
  // The stop comes before the file is switched off, because switching off drops queued lines. The
  // rest puts process-wide settings back for the next test.
  void TearDown() override {
    KW::stopLogging();
    KW::disableFileLog();
    KW::disableDebuggerLog();
    KW::disableConsoleLog();
    KW::setLogLevel(KW::LogLevelError);
    KW::detail::setLogQueueLimits(KW::detail::kMaxQueuedRecords, KW::detail::kMaxQueuedBytes);
    kwplat::setDebugOutputHook({});
  }
  // Stopping writes what is queued; starting again leaves the logger as SetUp did.
  void flush() {
    // This empties the queue only while the start from SetUp is the sole open one; with a second
    // start open, the stop would merely lower the count.
    KW::stopLogging();
    ASSERT_EQ(KW::startLogging(), err::Success);
  }
  std::string path(const std::string& name) const { return dir_.path() + "/" + name; }

  // Destroyed after TearDown has run, so the log file is switched off before its folder is
  // removed.
  TempDir dir_;
};

TEST(LogFormat, LongAndShortFormsByteExact) {
  const auto r = record(2, u"T", u"text");
  // The process id is an argument, so the test can fix it; both ids are padded with zeros to eight
  // digits, 1234 giving 00001234.
  EXPECT_EQ(KW::formatLogLine(r, 1234), u"[03/04 05:06:07:089] [ERR] [00001234] [00005678] [T] text");
  EXPECT_EQ(KW::formatShortLogLine(r), u"[05:06:07:089] [ERR] [00005678] [T] text");
}

// An empty tag prints as a dash, an empty text leaves the space after the tag, level 7 has no name
// and loses its whole bracket, and a nine-digit process id is wider than the padding and is not
// cut.
TEST(LogFormat, EdgeShapes) {
  struct Case {
    KW::LogRecord r;
    uint32_t pid;
    std::u16string longForm, shortForm;
  } cases[] = {
      {record(1, u"", u"x"), 1, u"[03/04 05:06:07:089] [FTL] [00000001] [00005678] [-] x",
       u"[05:06:07:089] [FTL] [00005678] [-] x"},
      {record(6, u"Tag", u""), 1, u"[03/04 05:06:07:089] [TRC] [00000001] [00005678] [Tag] ",
       u"[05:06:07:089] [TRC] [00005678] [Tag] "},
      {record(7, u"T", u"no level"), 123456789,
       u"[03/04 05:06:07:089] [123456789] [00005678] [T] no level", u"[05:06:07:089] [00005678] [T] no level"},
      {record(3, u"\u00E9", u"\xD83C\xDFA7"), 42, u"[03/04 05:06:07:089] [WRN] [00000042] [00005678] [\u00E9] \xD83C\xDFA7",
       u"[05:06:07:089] [WRN] [00005678] [\u00E9] \xD83C\xDFA7"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(u8(KW::formatLogLine(c.r, c.pid)), u8(c.longForm));
    EXPECT_EQ(u8(KW::formatShortLogLine(c.r)), u8(c.shortForm));
  }
}

TEST_F(LogTest, FileIsUtf16LeWithoutBomInTheLongForm) {
  ASSERT_EQ(KW::setLogFile(u16(path("Logs/app.log"))), err::Success);
  KW::LogE(u"T") << "h\xC3\xA9llo " << u"\xD83C\xDFA7 " << 42;
  flush();

  const std::string bytes = kwtest::readBytes(path("Logs/app.log"));
  ASSERT_GE(bytes.size(), 4u);
  // The file starts directly with the bracket of the date, low byte first. The explicit length is
  // needed because the expected string contains a zero byte.
  EXPECT_EQ(bytes.substr(0, 2), std::string("[\0", 2)) << "no byte-order mark";
  EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\r\0\n\0", 4));
  // U+1F3A7 is the pair D83C DFA7, which in little-endian order is the bytes 3C D8 A7 DF.
  EXPECT_NE(bytes.find(std::string("\x3C\xD8\xA7\xDF", 4)), std::string::npos) << "surrogate pair";

  const auto lines = readLogLines(path("Logs/app.log"));
  ASSERT_EQ(lines.size(), 1u);
  char ids[40];
  std::snprintf(ids, sizeof ids, "[%08u] [%08u]", kwplat::currentProcessId(), kwplat::currentThreadId());
  // The replacement puts a backslash before each square bracket of the ids, so [00001234] is
  // matched literally and not read as a character class.
  const std::regex shape(R"(^\[\d\d/\d\d \d\d:\d\d:\d\d:\d\d\d\] \[ERR\] )" + std::regex_replace(ids, std::regex(R"([\[\]])"), R"(\$&)") +
                         R"( \[T\] h\xC3\xA9llo \xF0\x9F\x8E\xA7 42$)");
  EXPECT_TRUE(std::regex_match(u8(lines[0]), shape)) << u8(lines[0]);
}

TEST_F(LogTest, LevelFilteringFollowsTheMaximum) {
  std::vector<std::u16string> seen;
  kwplat::setDebugOutputHook([&](std::u16string_view l) { seen.emplace_back(l); });
  KW::enableDebuggerLog();
  // The maximum 0 lets nothing through, and 7 still refuses level 0, since a level must be at
  // least 1. With the maximum 2, levels 1 and 2 pass.
  for (int maxLevel : {0, 1, 2, 6, 7}) {
    KW::setLogLevel(maxLevel);
    for (uint32_t level = 0; level <= 7; ++level) {
      seen.clear();
      KW::LogClient(level, "T") << "x";
      const bool expected = level >= 1 && static_cast<int>(level) <= maxLevel;
      // The debugger copy is handed over before the logging statement ends, so the result can be
      // checked without a flush.
      EXPECT_EQ(seen.size(), expected ? 1u : 0u) << "max " << maxLevel << " level " << level;
      // Committing a record directly follows the same rule. The extra line this adds to seen is
      // cleared at the start of the next round.
      EXPECT_EQ(record(level, u"T", u"x").commit() == err::Success, expected);
    }
  }
  KW::setLogLevel(2);
  EXPECT_TRUE(KW::isErrorLogEnabled());
  EXPECT_FALSE(KW::isInfoLogEnabled());
  EXPECT_EQ(KW::getLogLevel(), 2);
}

TEST_F(LogTest, StartsAndStopsAreCounted) {
  // Together with the start from SetUp two are now open, so it takes two stops to end logging.
  ASSERT_EQ(KW::startLogging(), err::Success);
  KW::stopLogging();
  EXPECT_TRUE(KW::isErrorLogEnabled()) << "one start is still open";
  KW::stopLogging();
  EXPECT_FALSE(KW::isErrorLogEnabled());
  EXPECT_EQ(record(2, u"T", u"late").commit(), err::Cancelled);
  KW::stopLogging();  // more stops than starts change nothing
  // Had the surplus stop taken the count below zero, this start would only bring it back to zero
  // and logging would stay off.
  ASSERT_EQ(KW::startLogging(), err::Success);
  EXPECT_TRUE(KW::isErrorLogEnabled());
}

// The tag outlives the stop that belongs to its start. An empty name does not replace it, a null
// tag falls back to it, and a tag given with the line wins over it.
TEST_F(LogTest, DefaultTagIsKeptByAnEmptyStart) {
  std::vector<std::u16string> seen;
  kwplat::setDebugOutputHook([&](std::u16string_view l) { seen.emplace_back(l); });
  KW::enableDebuggerLog();
  ASSERT_EQ(KW::startLogging(u"Maroven"), err::Success);
  KW::stopLogging();
  ASSERT_EQ(KW::startLogging(u""), err::Success);
  KW::LogE() << "a";
  KW::LogE(static_cast<const char*>(nullptr)) << "b";
  KW::LogE(u"own") << "c";
  KW::stopLogging();
  ASSERT_EQ(KW::startLogging(u"Velmora"), err::Success);
  KW::stopLogging();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(kwtest::endsWith(seen[0], u"[Maroven] a"));
  EXPECT_TRUE(kwtest::endsWith(seen[1], u"[Maroven] b"));
  EXPECT_TRUE(kwtest::endsWith(seen[2], u"[own] c"));
}

// The debugger copy uses the short form: the thread id follows the level directly, with no process
// id between. CR LF is added only while the console copy is on too.
TEST_F(LogTest, DebuggerCopyEndsTheLineOnlyWithTheConsoleCopy) {
  std::vector<std::u16string> seen;
  kwplat::setDebugOutputHook([&](std::u16string_view l) { seen.emplace_back(l); });
  KW::enableDebuggerLog();
  KW::LogW(u"T") << "alone";
  KW::enableConsoleLog();
  KW::LogW(u"T") << "with console";
  ASSERT_EQ(seen.size(), 2u);
  char tid[16];
  std::snprintf(tid, sizeof tid, "%08u", kwplat::currentThreadId());
  EXPECT_TRUE(kwtest::endsWith(seen[0], u"[WRN] [" + u16(tid) + u"] [T] alone"));
  EXPECT_TRUE(kwtest::endsWith(seen[1], u"[T] with console\r\n"));
}

// Only the malformed piece is dropped, and as a whole; the pieces before and after it stay. Stream
// manipulators work as usual, so 255 after std::hex gives ff.
TEST_F(LogTest, NarrowTextThatIsNotUtf8AddsNothing) {
  std::vector<std::u16string> seen;
  kwplat::setDebugOutputHook([&](std::u16string_view l) { seen.emplace_back(l); });
  KW::enableDebuggerLog();
  KW::LogE(u"T") << "a" << "\xFF\xFE" << std::string("b") << ' ' << 3.5 << ' ' << std::hex << 255;
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(kwtest::endsWith(seen[0], u"[T] ab 3.5 ff"));
}

TEST_F(LogTest, FileAtTheLimitIsDeletedWhenOpened) {
  { std::ofstream(path("old.log")) << std::string(300, 'x'); }
  // The limit equals the 300 bytes already there, so reaching it is enough for the old content to
  // go.
  ASSERT_EQ(KW::setLogFile(u16(path("old.log")), 300), err::Success);
  KW::LogE(u"T") << "fresh";
  flush();
  const auto lines = readLogLines(path("old.log"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(kwtest::endsWith(lines[0], u"[T] fresh"));
}

TEST_F(LogTest, FileIsEmptiedBeforeTheLineThatFindsItFull) {
  // Every line has the same length, so the limit falls after the third.
  const size_t lineBytes = (KW::formatLogLine(record(2, u"T", u"line1"), kwplat::currentProcessId()).size() + 2) * 2;
  ASSERT_EQ(KW::setLogFile(u16(path("run.log")), 2 * lineBytes + 1), err::Success);
  for (int i = 1; i <= 3; ++i) KW::LogE(u"T") << "line" << i;
  flush();  // across batches too: the size is read back from the file
  for (int i = 4; i <= 5; ++i) KW::LogE(u"T") << "line" << i;
  flush();
  const auto lines = readLogLines(path("run.log"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(kwtest::endsWith(lines[0], u"line4"));
  EXPECT_TRUE(kwtest::endsWith(lines[1], u"line5"));
}

// Uncut, the long text alone would take 3 * 1048576 * 2 = 6291456 bytes, more than the limit of
// 4000000; cut to a third it fits beside the other lines.
TEST_F(LogTest, AnOversizedLineIsCutAndKeepsTheFile) {
  ASSERT_EQ(KW::setLogFile(u16(path("big.log")), 4'000'000), err::Success);
  KW::LogE(u"T") << "start";
  KW::LogE(u"T") << std::u16string(3 * KW::kMaxLogLineChars, u'x');
  KW::LogE(u"T") << "after";
  flush();
  const auto lines = readLogLines(path("big.log"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(kwtest::endsWith(lines[0], u"start")) << "the file was not emptied by the long line";
  // The mark counts what was dropped, here two of the three lengths: 2 * 1048576 = 2097152.
  EXPECT_TRUE(kwtest::endsWith(lines[1], u"x [... 2097152 characters left out]"));
  // The 100 characters leave room for the prefix, about 53 with a one-letter tag, and for the
  // mark, about 34.
  EXPECT_LT(lines[1].size(), KW::kMaxLogLineChars + 100);
  EXPECT_TRUE(kwtest::endsWith(lines[2], u"after"));
}

TEST_F(LogTest, FailedRecreateAtTheLimitSkipsOnlyThatLine) {
  // The 2 added is for CR LF, and the factor 2 is for the two bytes of each UTF-16 unit. The limit
  // below is exactly three such lines.
  const size_t lineBytes = (KW::formatLogLine(record(2, u"T", u"line1"), kwplat::currentProcessId()).size() + 2) * 2;
  ASSERT_EQ(KW::setLogFile(u16(path("full.log")), 3 * lineBytes), err::Success);
  int recreates = 0;
  KW::detail::setLogRecreateHook([&recreates] { return ++recreates != 1; });  // the first re-create fails
  {
    WriterGate gate;
    ASSERT_EQ(record(2, u"T", u"line1").commit(), err::Success);
    gate.waitEntered();  // lines 2 to 6 go out in one batch
    for (int i = 2; i <= 6; ++i) ASSERT_EQ(record(2, u"T", u"line" + u16(std::to_string(i))).commit(), err::Success);
  }
  flush();
  KW::detail::setLogRecreateHook({});
  // Line 4 found the file full and its re-create failed; line 5 re-created it.
  const auto lines = readLogLines(path("full.log"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(kwtest::endsWith(lines[0], u"line5"));
  EXPECT_TRUE(kwtest::endsWith(lines[1], u"line6"));
  EXPECT_EQ(recreates, 2);
}

TEST_F(LogTest, DisablingTheFileAlwaysClosesIt) {
  // The switch races with the writer going to sleep; a missed wake-up leaves the
  // file open for good.
  const std::string file = path("closing.log");
  // Looks for the file among the targets of the process's own descriptor links. A descriptor may
  // close between the listing and the read, so the error code is taken and the empty path simply
  // does not match. The kernel shows the resolved path, so the temporary folder's path must not
  // itself contain links.
  auto fileIsOpen = [&file] {
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      if (std::filesystem::read_symlink(e.path(), ec).string() == file) return true;
    }
    return false;
  };
  for (int round = 0; round < 200; ++round) {
    ASSERT_EQ(KW::setLogFile(u16(file)), err::Success);
    KW::LogE(u"T") << "round " << round;
    while (!fileIsOpen()) std::this_thread::yield();
    KW::disableFileLog();
    bool closed = false;
    // Closing is left to the writer, so it may come late; up to 5000 waits of a millisecond are
    // allowed before the round counts as failed.
    for (int i = 0; i < 5000 && !closed; ++i) {
      closed = !fileIsOpen();
      if (!closed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(closed) << "round " << round;
  }
}

// The logger creates the last folder of the path but not the ones above it. While a is missing,
// the batch is lost; once a exists, the next batch creates b and the file.
TEST_F(LogTest, MissingFolderLosesTheBatchAndTheNextOneRetries) {
  ASSERT_EQ(KW::setLogFile(u16(path("a/b/x.log"))), err::Success);
  KW::LogE(u"T") << "lost";
  flush();
  ASSERT_TRUE(std::filesystem::create_directory(path("a")));
  KW::LogE(u"T") << "kept";
  flush();
  const auto lines = readLogLines(path("a/b/x.log"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(kwtest::endsWith(lines[0], u"kept"));
}

TEST_F(LogTest, QueueIsBoundedByRecordsAndByBytes) {
  ASSERT_EQ(KW::setLogFile(u16(path("q.log"))), err::Success);
  {
    WriterGate gate;
    ASSERT_EQ(record(2, u"T", u"first").commit(), err::Success);
    gate.waitEntered();  // the writer holds "first" and waits
    // Lowered only after the writer has taken the first record, which then no longer counts: three
    // more fit and the fourth is refused.
    KW::detail::setLogQueueLimits(3, 1 << 20);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(record(2, u"T", u"queued").commit(), err::Success);
    EXPECT_EQ(record(2, u"T", u"dropped").commit(), err::AppDataLimitExceeded);

    // Now there is ample room for records, so the refusal can only come from the byte limit.
    KW::detail::setLogQueueLimits(1000, 0);
    EXPECT_EQ(record(2, u"T", u"too big").commit(), err::AppDataLimitExceeded);
  }
  KW::detail::setLogQueueLimits(KW::detail::kMaxQueuedRecords, KW::detail::kMaxQueuedBytes);
  flush();
  const auto lines = readLogLines(path("q.log"));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(kwtest::endsWith(lines[0], u"first"));
  for (size_t i = 1; i < 4; ++i) EXPECT_TRUE(kwtest::endsWith(lines[i], u"queued"));
}

TEST_F(LogTest, SwitchingTheFileOffDropsWhatIsQueued) {
  ASSERT_EQ(KW::setLogFile(u16(path("off.log"))), err::Success);
  {
    WriterGate gate;
    ASSERT_EQ(record(2, u"T", u"in flight").commit(), err::Success);
    gate.waitEntered();
    ASSERT_EQ(record(2, u"T", u"queued").commit(), err::Success);
    // This drops the queued record and also the one in the held batch, which the writer had taken
    // but not yet written. Neither appears in the file later.
    KW::disableFileLog();
    // With the file off a commit still reports success, although the line goes nowhere.
    EXPECT_EQ(record(2, u"T", u"while off").commit(), err::Success);
  }
  flush();
  ASSERT_EQ(KW::setLogFile(u16(path("off.log"))), err::Success);
  KW::LogE(u"T") << "back on";
  flush();
  const auto lines = readLogLines(path("off.log"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(kwtest::endsWith(lines[0], u"back on"));
}

// The stop in flush() follows the last line at once, so the writer must empty its queue before the
// stop is complete.
TEST_F(LogTest, RecordPushedJustBeforeTheLastStopIsWritten) {
  ASSERT_EQ(KW::setLogFile(u16(path("last.log"))), err::Success);
  for (int i = 0; i < 200; ++i) KW::LogE(u"T") << "n" << i;
  flush();
  EXPECT_EQ(readLogLines(path("last.log")).size(), 200u);
}

TEST_F(LogTest, LinkPlantedAsTheLogFileIsNotFollowed) {
  { std::ofstream(path("victim")) << "precious"; }
  ASSERT_EQ(::symlink(path("victim").c_str(), path("trap.log").c_str()), 0);
  // The target is 8 bytes long and the limit is 1, so a logger that followed the link would find
  // the file full and remove its content.
  ASSERT_EQ(KW::setLogFile(u16(path("trap.log")), 1), err::Success);  // would delete at open
  KW::LogE(u"T") << "x";
  flush();
  EXPECT_EQ(kwtest::readBytes(path("victim")), "precious");
  // Looks at the link itself, not at its target: the link must not have been replaced by a regular
  // log file either.
  EXPECT_TRUE(std::filesystem::is_symlink(path("trap.log")));
}

TEST_F(LogTest, FolderOfAnotherUserIsRefusedToRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
  ASSERT_EQ(::mkdir(path("theirs").c_str(), 0777), 0);
  // The mode given to mkdir is narrowed by the umask, so it is set again in full.
  ASSERT_EQ(::chmod(path("theirs").c_str(), 0777), 0);
  ASSERT_EQ(::chown(path("theirs").c_str(), 65534, 65534), 0);
  ASSERT_EQ(KW::setLogFile(u16(path("theirs/svc.log"))), err::Success);
  KW::LogE(u"T") << "x";
  flush();
  // Root could create the file there whatever the mode, so its absence shows that the logger
  // refused the folder because of its owner.
  EXPECT_FALSE(std::filesystem::exists(path("theirs/svc.log")));
}

// The output is replaced, never appended to. Null gives an empty string, and so does text that
// breaks off inside a character: nothing of "bad" is kept.
TEST(LogHelpers, Utf8ToWideAndErrorText) {
  std::u16string out = u"stale";
  KW::utf8ToWide(out, nullptr);
  EXPECT_TRUE(out.empty());
  KW::utf8ToWide(out, "\xE2\x82\xAC");
  EXPECT_EQ(out, u"\u20AC");
  KW::utf8ToWide(out, "bad\xC3");
  EXPECT_TRUE(out.empty());
  const std::string longText(5000, 'a');
  KW::utf8ToWide(out, longText.c_str());
  EXPECT_EQ(out.size(), 5000u);

  std::u16string text;
  KW::win32ErrorText(5, text);
  EXPECT_EQ(text, u"Access is denied.");
}

}  // namespace
