// The OEM log's writer and the child-process runner.
#include <signal.h>

#include <QTest>

#include <mutex>
#include <string>

#include "app/firmware/async_file_writer.h"
#include "app/firmware/exe_runner.h"
#include "app/firmware/tests/firmware_fixture.h"

namespace {

using fwtest::FirmwareFixture;
using fwtest::readText;

// Three bytes, so the 150-byte line written in the limit test below makes a file of 153.
const std::string kBom = "\xEF\xBB\xBF";

class Writer : public FirmwareFixture {};

TEST_F(Writer, LinesAreWrittenInOrderUpToTheLastOneQueuedBeforeStop) {
  KW::AsyncFileWriter w;
  const std::string path = root + "/logs/deeper/oem.log";
  ASSERT_EQ(w.start(path, 25000000), 0u);
  std::string want = kBom;
  for (int i = 0; i < 500; ++i) {
    const std::string line = "line " + std::to_string(i) + "\r\n";
    ASSERT_EQ(w.write(line), 0u);
    want += line;
  }
  w.stop();
  EXPECT_EQ(readText(path), want);
  // A line offered after stop() is refused with 1223. That refusal is not counted as a writer
  // failure, so lastError() stays 0.
  EXPECT_EQ(w.write("late"), 1223u);
  EXPECT_EQ(w.lastError(), 0u);
  // A second start appends, without a second byte-order mark.
  ASSERT_EQ(w.start(path, 25000000), 0u);
  ASSERT_EQ(w.write("more"), 0u);
  // An empty line is refused with 87 even while the writer runs, and the last comparison shows
  // that it leaves nothing in the file.
  EXPECT_EQ(w.write(""), 87u);
  w.stop();
  EXPECT_EQ(readText(path), want + "more");
}

// The limit does not cut a batch short: 3 + 150 = 153 bytes go into a file limited to 100. On the
// next start the file is found over its limit and emptied, so the new text follows a fresh
// byte-order mark.
TEST_F(Writer, AFileAtItsLimitIsEmptiedBeforeTheNextBatch) {
  KW::AsyncFileWriter w;
  const std::string path = root + "/oem.log";
  ASSERT_EQ(w.start(path, 100), 0u);
  ASSERT_EQ(w.write(std::string(150, 'a')), 0u);
  w.stop();
  EXPECT_EQ(readText(path).size(), 153u);
  ASSERT_EQ(w.start(path, 100), 0u);
  ASSERT_EQ(w.write("next"), 0u);
  w.stop();
  EXPECT_EQ(readText(path), kBom + "next");
}

// start() returns 0 although the path cannot be opened; the failure shows later, when running()
// turns false and lastError() gives 110.
TEST_F(Writer, AWriterThatCannotOpenItsFileStillBoundsItsQueue) {
  KW::AsyncFileWriter w;
  const std::string blocker = root + "/file";
  std::ofstream(blocker) << "x";
  ASSERT_EQ(w.start(blocker + "/oem.log", 1000), 0u);  // a folder that is a file
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.running(); }, 10000));
  EXPECT_EQ(w.lastError(), 110u);
  // Nothing drains the queue by now, so the count is exact: kMaxQueuedLines lines are taken and
  // the next one gets 4403.
  for (size_t i = 0; i < KW::AsyncFileWriter::kMaxQueuedLines; ++i) ASSERT_EQ(w.write("l"), 0u) << i;
  EXPECT_EQ(w.write("l"), 4403u);
  w.stop();
  EXPECT_EQ(w.write("l"), 1223u);
}

// What the runner reports, in order.
class Listener final : public KW::IExeCallback {
 public:
  void onStdOutData(uint32_t, const char* d, size_t n) override { out.append(d, n); }
  void onStdErrData(uint32_t, const char* d, size_t n) override { err.append(d, n); }
  void onProcessExit(uint32_t pid, uint32_t code, uint32_t error, uint32_t ext) override {
    // Counted rather than flagged, so that a test can notice a second exit report for the same
    // run.
    ++exits;
    exitPid = pid;
    exitCode = code;
    exitError = error;
    exitExt = ext;
  }
  void onProcessError(uint32_t, uint32_t, uint32_t) override {}
  std::string out, err;
  int exits = 0;
  uint32_t exitPid = 0, exitCode = 0, exitError = 0, exitExt = 0;
};

class Runner : public FirmwareFixture {
 protected:
  uint32_t sh(const std::string& script) {
    return runner.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromStdString(script)}, QString(),
                        &listener);
  }
  ExeRunner runner;
  Listener listener;
};

// 100 KiB is more than a pipe usually buffers (64 KiB on Linux), so the child would block for good
// if the runner did not read both pipes while it runs.
TEST_F(Runner, EveryByteOfBothOutputsArrivesAndThenTheExitCode) {
  // 100 KiB on each pipe, then exit 3.
  ASSERT_EQ(sh("head -c 102400 /dev/zero | tr '\\0' o; head -c 102400 /dev/zero | tr '\\0' e >&2; exit 3"), 0u);
  EXPECT_EQ(sh("true"), 183u) << "one run at a time";
  ASSERT_TRUE(QTest::qWaitFor([&] { return listener.exits == 1; }, 20000));
  EXPECT_EQ(listener.out, std::string(102400, 'o'));
  EXPECT_EQ(listener.err, std::string(102400, 'e'));
  EXPECT_EQ(listener.exitCode, 3u);
  EXPECT_EQ(listener.exitError, 0u);
  EXPECT_EQ(listener.exitExt, 0u);
  EXPECT_FALSE(runner.isRunning());
}

// stop() reports the exit before it returns, with code 0 and extended code 9, and the real end of
// the child must not be reported again.
TEST_F(Runner, StopLetsGoOfTheChildWithoutEndingIt) {
  const std::string mark = root + "/ended";
  // The sleep leaves a second in which to stop the runner between the two outputs.
  ASSERT_EQ(sh("echo started; sleep 1; echo after; touch " + mark), 0u);
  ASSERT_TRUE(QTest::qWaitFor([&] { return listener.out == "started\n"; }, 20000));
  const uint32_t pid = runner.processId();
  ASSERT_NE(pid, 0u);
  EXPECT_TRUE(runner.stop());
  EXPECT_EQ(listener.exits, 1);
  EXPECT_EQ(listener.exitPid, pid);
  EXPECT_EQ(listener.exitCode, 0u);
  EXPECT_EQ(listener.exitExt, 9u);
  // The child goes on (its output drained, not delivered) and ends by itself.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fwtest::fs::exists(mark); }, 20000));
  EXPECT_EQ(listener.out, "started\n");
  EXPECT_EQ(listener.exits, 1);
  EXPECT_FALSE(runner.stop());
}

TEST_F(Runner, ACrashOrAMissingProgramEndsTheRun) {
  // $$ is the shell's own process id, so the started process itself dies by the signal.
  ASSERT_EQ(sh("kill -SEGV $$"), 0u);
  ASSERT_TRUE(QTest::qWaitFor([&] { return listener.exits == 1; }, 20000));
  EXPECT_EQ(listener.exitCode, ExeRunner::kKilledExitCode);
  // A missing program is no failure of start(): it returns 0 and error 2 arrives through
  // onProcessExit. The runner is usable again after the crash.
  ASSERT_EQ(runner.start(QString::fromStdString(root + "/missing"), {}, QString(), &listener), 0u);
  ASSERT_TRUE(QTest::qWaitFor([&] { return listener.exits == 2; }, 20000));
  EXPECT_EQ(listener.exitError, 2u);
}

}  // namespace
