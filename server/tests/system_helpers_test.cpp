#include <filesystem>

#include <gtest/gtest.h>

#include "platform/text.h"
#include "platform/win32_error.h"
#include "server/system_helpers.h"

namespace {

using namespace srv;

TEST(SystemHelpers, HexText) {
  std::u16string out = u"stale";
  toHexText(nullptr, 0, out);
  EXPECT_EQ(out, u"");
  const uint8_t bytes[] = {0x00, 0x0F, 0xFF};
  toHexText(bytes, 3, out);
  EXPECT_EQ(out, u"000FFF");
  const uint8_t two[] = {0x1F, 0xA0};
  toHexText(two, 2, out);
  EXPECT_EQ(out, u"1FA0");
}

TEST(SystemHelpers, CaseInsensitiveSearch) {
  const struct {
    uint64_t offset;
    std::u16string_view text, part;
    uint64_t want;
  } cases[] = {
      {3, u"abcabc", u"ABC", 3},
      {4, u"abcabc", u"ABC", kTextNotFound},
      {0, u"abcabc", u"bc", 1},
      {0, u"", u"a", kTextNotFound},
      {0, u"a", u"", kTextNotFound},
      {0, u"ab", u"abc", kTextNotFound},
      {0, u"\u00E9A", u"\u00C9a", kTextNotFound},  // only A-Z fold
      {7, u"abc", u"a", kTextNotFound},
  };
  for (const auto& c : cases) EXPECT_EQ(findText(c.offset, c.text, c.part), c.want);
  EXPECT_TRUE(containsText(u"Headset Earphone", u"EARPHONE"));
  EXPECT_FALSE(containsText(u"Headset Earphone", u"Headset Earphones"));
}

TEST(SystemHelpers, TextConversionsStopAtZeroAndRejectBadInput) {
  EXPECT_EQ(toNarrowString(u"h\u00E9"), "h\xC3\xA9");
  EXPECT_EQ(toNarrowString(std::u16string(u"ab\0cd", 5)), "ab");
  EXPECT_EQ(toWideString("h\xC3\xA9"), u"h\u00E9");
  EXPECT_EQ(toWideString("bad\xFF"), u"");
  EXPECT_EQ(toWideString(""), u"");
}

TEST(SystemHelpers, ErrorTextHasNoTrailingLineBreak) {
  EXPECT_EQ(systemErrorText(2), u"The system cannot find the file specified.");
  EXPECT_EQ(systemErrorText(424242), u"");
}

TEST(SystemHelpers, ModuleFolderAndProcessStart) {
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(toNarrowString(moduleFolder())) / "server_tests"));
  EXPECT_EQ(startProcess({"/nonexistent/Sorella"}, ""), kwplat::err::FileNotFound);
  EXPECT_EQ(startProcess({}, ""), kwplat::err::InvalidParameter);
  EXPECT_EQ(startProcess({"/bin/true", "-TRAY"}, "/"), kwplat::err::Success);
}

TEST(SystemHelpers, NobodyAtTheConsoleIsNotFound) {
  kwplat::FakeSessionSource sessions;
  kwplat::UserSession s;
  EXPECT_EQ(interactiveUserSession(sessions, s), kwplat::err::NotFound);
}

}  // namespace

TEST(SystemHelpers, LogSafeTextEscapesLineBreaksAndCapsTheLength) {
  const struct {
    std::u16string_view in;
    size_t cap;
    std::u16string_view want;
  } cases[] = {
      {u"plain text", 512, u"plain text"},
      {u"a\r\nb", 512, u"a\\x0D\\x0Ab"},
      {u"tab\tdel\x7F", 512, u"tab\\x09del\\x7F"},
      {u"back\\slash", 512, u"back\\\\slash"},
      {u"sep\u2028par\u2029c1\u0085", 512, u"sep\\u2028par\\u2029c1\\u0085"},
      {u"abcdef", 4, u"abcd... (2 more)"},
      {u"", 4, u""},
  };
  for (const auto& c : cases) EXPECT_EQ(logSafeText(c.in, c.cap), c.want) << kwplat::toUtf8(c.in);
}
