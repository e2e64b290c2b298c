// Many threads emitting while other threads start, stop and switch the copies:
// every line reaches the file, in each thread's order. Built also under
// ThreadSanitizer.
#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/log.h"
#include "common/tests/log_test_support.h"
#include "platform/debug_output.h"
#include "platform/text.h"

namespace {

// The emitters run while a churn thread opens and closes further starts and toggles the debugger
// copy, and the file is then checked line by line.
TEST(LogConcurrency, EightEmittersWithStartsAndStops) {
  constexpr int kThreads = 8;
  constexpr int kLines = 2000;
  kwtest::TempDir dir;
  const std::string file = dir.path() + "/c.log";

  // This start stays open for the whole run, so the stops in the churn thread lower the count to
  // one and never to zero, and no emitter finds the logger stopped.
  ASSERT_EQ(KW::startLogging(u"Conc"), 0u);
  KW::setLogLevel(KW::LogLevelTrace);
  ASSERT_EQ(KW::setLogFile(kwplat::toUtf16(file)), 0u);
  std::atomic<size_t> debuggerLines{0};
  kwplat::setDebugOutputHook([&](std::u16string_view) { ++debuggerLines; });

  std::atomic<bool> done{false};
  std::thread churn([&] {
    while (!done) {
      ASSERT_EQ(KW::startLogging(u"Conc"), 0u);
      KW::enableDebuggerLog();
      KW::stopLogging();
      KW::disableDebuggerLog();
    }
  });
  std::vector<std::thread> emitters;
  for (int t = 0; t < kThreads; ++t)
    emitters.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) KW::LogI() << "t" << t << " n" << i;
    });
  for (auto& e : emitters) e.join();
  // Set only after the emitters are joined, so the switching lasts as long as lines are being
  // produced.
  done = true;
  churn.join();
  KW::stopLogging();
  kwplat::setDebugOutputHook({});
  KW::disableFileLog();

  std::map<int, int> next;
  size_t count = 0;
  for (const auto& line : kwtest::readLogLines(file)) {
    const std::string s = kwplat::toUtf8(line);
    const auto at = s.find("[Conc] t");
    ASSERT_NE(at, std::string::npos) << s;
    int t = -1, n = -1;
    ASSERT_EQ(std::sscanf(s.c_str() + at, "[Conc] t%d n%d", &t, &n), 2) << s;
    // Each thread counts from 0 and a new map entry is 0, so a lost line shows: after n0 and n1,
    // n3 is compared with 2.
    EXPECT_EQ(n, next[t]++) << "thread " << t << " out of order";
    ++count;
  }
  EXPECT_EQ(count, size_t(kThreads) * kLines);
  // The debugger copy is on only part of the time, so its count has just an upper bound.
  EXPECT_LE(debuggerLines.load(), count);
}

}  // namespace
