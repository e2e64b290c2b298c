#include <gtest/gtest.h>

#include "platform/text.h"

namespace {

using kwplat::decodeUtf8;
using kwplat::fromUtf32;
using kwplat::toUtf16;
using kwplat::toUtf32;
using kwplat::toUtf8;

struct Utf8Case {
  const char* name;
  std::string utf8;
  std::u16string utf16;
};

class Utf8RoundTrip : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8RoundTrip, DecodesAndEncodesBack) {
  const auto& c = GetParam();
  std::u16string decoded;
  ASSERT_TRUE(decodeUtf8(c.utf8, decoded));
  EXPECT_EQ(decoded, c.utf16);
  EXPECT_EQ(toUtf8(c.utf16), c.utf8);
  EXPECT_EQ(fromUtf32(toUtf32(c.utf16)), c.utf16);
}

INSTANTIATE_TEST_SUITE_P(
    Text, Utf8RoundTrip,
    testing::Values(Utf8Case{"empty", "", u""}, Utf8Case{"ascii", "Velmora 7.1", u"Velmora 7.1"},
                    Utf8Case{"two_byte", "\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
                    Utf8Case{"three_byte", "\xE2\x82\xAC", u"\u20AC"},
                    Utf8Case{"non_bmp_is_a_pair", "\xF0\x9F\x8E\xA7", u"\xD83C\xDFA7"},
                    Utf8Case{"lone_high", "a\xED\xA0\x80z", std::u16string{u'a', 0xD800, u'z'}},
                    Utf8Case{"lone_low_at_end", "\xED\xBF\xBF", std::u16string{0xDFFF}},
                    Utf8Case{"embedded_nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)}),
    [](const auto& info) { return info.param.name; });

TEST(Text, StrictDecodeRejectsMalformedAndEmptiesOutput) {
  const std::string bad[] = {
      "\x80",              // lone continuation byte
      "\xC3",              // truncated
      "\xC0\xAF",          // overlong
      "\xE0\x80\xAF",      // overlong three-byte
      "\xF4\x90\x80\x80",  // past U+10FFFF
      "ok\xFF",            // invalid lead byte
  };
  for (const auto& b : bad) {
    std::u16string out = u"stale";
    EXPECT_FALSE(decodeUtf8(b, out)) << testing::PrintToString(b);
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(kwplat::isValidUtf8(b));
  }
}

TEST(Text, LenientDecodeReplacesEachBadByte) {
  EXPECT_EQ(toUtf16("a\xFF" "b\xC3"), u"a\uFFFDb\uFFFD");
}

TEST(Text, Utf32KeepsLoneSurrogatesAndReplacesOutOfRange) {
  const std::u16string lone{0xDC00, u'x', 0xD800};
  EXPECT_EQ(toUtf32(lone), (std::u32string{0xDC00, U'x', 0xD800}));
  EXPECT_EQ(fromUtf32(std::u32string{0x110000, U'y'}), u"\uFFFDy");
  EXPECT_EQ(toUtf32(u"\xD83C\xDFA7"), U"\U0001F3A7");
}

TEST(Text, AsciiCaseInsensitiveComparison) {
  EXPECT_TRUE(kwplat::equalsIgnoreAsciiCase(u"USB\\VID_0ECB", u"usb\\vid_0ecb"));
  EXPECT_FALSE(kwplat::equalsIgnoreAsciiCase(u"abc", u"abd"));
  EXPECT_FALSE(kwplat::equalsIgnoreAsciiCase(u"abc", u"abcd"));
  EXPECT_FALSE(kwplat::equalsIgnoreAsciiCase(u"\u00E9", u"\u00C9"));
}

}  // namespace
