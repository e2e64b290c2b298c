/*
 * Checks the text that the debug log sends out by hooking the debug output and comparing whole
 * lines. A Capture is set up first, then a log object is created as a temporary and streamed into,
 * and the finished line is in the capture once that statement ends. The hook is shared by the
 * whole process, so only one Capture can be in use at a time.
 */
#include <iomanip>
#include <regex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/debug_log.h"
#include "platform/debug_output.h"
#include "platform/ids.h"
#include "platform/text.h"

namespace {

// The hook holds a pointer to this object, so it must stay where it was built; the destructor
// removes the hook before `lines` goes away.
class Capture {
 public:
  Capture() {
    kwplat::setDebugOutputHook([this](std::u16string_view l) { lines.emplace_back(kwplat::toUtf8(l)); });
  }
  ~Capture() { kwplat::setDebugOutputHook({}); }
  std::vector<std::string> lines;
};

// A second prefix, as the audio plug-in's copy has.
class PluginDebugLog : public KW::DebugLogLine {
 public:
  explicit PluginDebugLog(std::u16string_view tag) : DebugLogLine("[ZP3D] ", tag) {}
};

// Pads to at least four digits: 57 gives "0057", while 12345 stays as it is.
std::string paddedTid() {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04u", kwplat::currentThreadId());
  return buf;
}

TEST(DebugLog, LineShapeSentInOneCall) {
  Capture cap;
  KW::DebugLog(u"Tag") << "text " << 12;
  ASSERT_EQ(cap.lines.size(), 1u);
  const std::regex shape(R"(^\[KW\] \[\d\d:\d\d:\d\d:\d\d\d\] \[)" + paddedTid() + R"(\] \[Tag\] text 12\r\n$)");
  EXPECT_TRUE(std::regex_match(cap.lines[0], shape)) << cap.lines[0];
}

TEST(DebugLog, Variants) {
  struct Case {
    const char* name;
    std::function<void()> emit;
    std::string tail;  // what follows the thread id
  } cases[] = {
      {"empty tag keeps its brackets", [] { KW::DebugLog(u"") << "x"; }, "] [] x\r\n"},
      {"zero fill stays set", [] { KW::DebugLog(u"T") << std::setw(3) << 5; }, "] [T] 005\r\n"},
      {"own CR LF is kept and one more added", [] { KW::DebugLog(u"T") << "a\r\n"; }, "] [T] a\r\n\r\n"},
      {"wide text", [] { KW::DebugLog(u"\u00E9") << u"\xD83C\xDFA7"; }, "] [\xC3\xA9] \xF0\x9F\x8E\xA7\r\n"},
  };
  // Each tail starts at the bracket that closes the thread id, so the changing time and id stay
  // out of the comparison.
  for (const auto& c : cases) {
    Capture cap;
    c.emit();
    ASSERT_EQ(cap.lines.size(), 1u) << c.name;
    const std::string& line = cap.lines[0];
    // Without this check a line shorter than its tail would make the subtraction below wrap
    // around.
    ASSERT_GE(line.size(), c.tail.size()) << c.name;
    EXPECT_EQ(line.substr(line.size() - c.tail.size()), c.tail) << c.name;
    EXPECT_EQ(line.rfind("[KW] [", 0), 0u) << c.name;
  }
}

TEST(DebugLog, OtherPrefix) {
  Capture cap;
  PluginDebugLog(u"apo") << "x";
  ASSERT_EQ(cap.lines.size(), 1u);
  EXPECT_EQ(cap.lines[0].rfind("[ZP3D] [", 0), 0u);
}

TEST(DebugLog, ThreadIdsOfAnyWidth) {
  Capture cap;
  // The join ensures that the line has been captured before `lines` is read on this thread.
  std::thread([] { KW::DebugLog(u"T") << "x"; }).join();
  ASSERT_EQ(cap.lines.size(), 1u);
  EXPECT_TRUE(std::regex_search(cap.lines[0], std::regex(R"(\] \[\d{4,}\] \[T\] x)")));
}

}  // namespace
