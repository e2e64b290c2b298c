// The command-line splitting rules both programs share, and quoting that
// survives them.
#include <gtest/gtest.h>

#include <random>

#include "fwupdater/fwproto/command_line.h"

namespace {

using fwproto::quoteCommandLineValue;
using fwproto::splitWindowsCommandLine;
using Words = std::vector<std::u16string>;

// A refused text is reported here without ending the test, so the caller's comparison of the words
// still runs.
Words split(std::u16string_view t) {
  Words w;
  EXPECT_TRUE(splitWindowsCommandLine(t, w));
  return w;
}

// Backslashes count in pairs only before a quote: three and a quote in the second row give one
// backslash and a literal quote, two and a quote in the third give one backslash and open a quoted
// part. Elsewhere they stay as written. Leading blanks yield an empty first word.
TEST(CommandLine, SplitRules) {
  const struct {
    std::u16string text;
    Words words;
  } table[] = {
      {u"-x \"a b\" c", {u"-x", u"a b", u"c"}},
      {u"-x a\\\\\\\"b", {u"-x", u"a\\\"b"}},
      {u"-x a\\\\\"b c\"", {u"-x", u"a\\b c"}},
      {u"-x a\\b\\\\c", {u"-x", u"a\\b\\\\c"}},
      // The trailing-backslash trap: \" inside a quoted path does not close it.
      {u"-f \"C:\\dir\\\"x y", {u"-f", u"C:\\dir\"x y"}},
      {u"-file \"\"", {u"-file", u""}},
      {u"-productType \"800\"", {u"-productType", u"800"}},
      {u"-m \"say \"\"hi\"\" now\"", {u"-m", u"say \"hi\" now"}},
      {u"\t-a\t\tb  ", {u"", u"-a", u"b"}},
      // The first word ends at the next quote, without escapes.
      {u"\"C:\\prog dir\\\" -id 5", {u"C:\\prog dir\\", u"-id", u"5"}},
      {u"a\\\"b c", {u"a\\\"b", u"c"}},
  };
  for (const auto& row : table) EXPECT_EQ(split(row.text), row.words);
  Words w;
  EXPECT_FALSE(splitWindowsCommandLine(u"", w));
}

// Which words a double quote grouped: those were written as values.
TEST(CommandLine, QuotedWordsAreMarked) {
  Words w;
  std::vector<bool> quoted;
  // One quoted stretch marks the whole word, as in the third, and an empty pair marks an empty
  // word. An escaped quote is plain text and marks nothing.
  ASSERT_TRUE(splitWindowsCommandLine(u"-a \"-b\" c\"d e\" \\\"f \"\" -g", w, &quoted));
  EXPECT_EQ(w, (Words{u"-a", u"-b", u"cd e", u"\"f", u"", u"-g"}));
  EXPECT_EQ(quoted, (std::vector<bool>{false, true, true, false, true, false}));
  ASSERT_TRUE(splitWindowsCommandLine(u"\"prog\" -x", w, &quoted));
  EXPECT_EQ(quoted, (std::vector<bool>{true, false}));
}

TEST(CommandLine, QuotedValuesComeBackUnchanged) {
  const std::u16string fixed[] = {u"", u"plain", u"C:\\dir\\", u"a \"b\" c", u"\\\"", u"\\\\\\", u"x\"\"y", u"\t tab"};
  for (const auto& v : fixed) EXPECT_EQ(split(u"-v " + quoteCommandLineValue(v) + u" -state 2"),
                                        (Words{u"-v", v, u"-state", u"2"}));
  // The fixed seed repeats the same values on every run, so a failure can be reproduced.
  std::mt19937 rng(7);
  const char16_t alphabet[] = {u'a', u' ', u'\\', u'"', u'\t', u'-', u'é', u'1'};
  for (int i = 0; i < 2000; ++i) {
    std::u16string v;
    for (size_t n = rng() % 12; n > 0; --n) v += alphabet[rng() % 8];
    EXPECT_EQ(split(u"-v " + quoteCommandLineValue(v) + u" -state 2"), (Words{u"-v", v, u"-state", u"2"}));
  }
}

TEST(CommandLine, DecimalsReadLikeWcstol) {
  const struct {
    std::u16string text;
    bool ok;
    int32_t value;
  } table[] = {
      {u"3787", true, 3787},   {u"3787abc", true, 3787},  {u"0x0ECB", true, 0},
      {u"  -1", true, -1},     {u"+12", true, 12},        {u"", false, 0},
      {u"2147483647", true, 2147483647}, {u"2147483648", false, 0}, {u"-2147483648", true, INT32_MIN},
      {u"99999999999", false, 0}, {u"abc", true, 0},
  };
  for (const auto& row : table) {
    // 42 is in no row, so a successful call that left the output untouched would be noticed.
    int32_t v = 42;
    EXPECT_EQ(fwproto::readDecimal(row.text, v), row.ok);
    if (row.ok) {
      EXPECT_EQ(v, row.value);
    }
  }
}

}  // namespace
