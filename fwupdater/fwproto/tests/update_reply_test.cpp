// The reply texts: golden texts for every state, read back by the desktop
// program's parser into the same callback calls, and the wire bytes.
#include <gtest/gtest.h>

#include <clocale>
#include <vector>

#include "fwupdater/fwproto/payload.h"
#include "fwupdater/fwproto/update_reply.h"

namespace {

using namespace fwproto;

// Records each callback as a text.
class Recorder final : public KW::IFirmwareUpdateCallback {
 public:
  // std::to_string writes a float with six decimals, which is why the expected call for 50 reads
  // 50.000000.
  void onProgress(int chip, float p) override { calls.push_back("progress " + std::to_string(chip) + " " + std::to_string(p)); }
  void onUpdateStarted() override { calls.push_back("started"); }
  void onUpdateCompleted(int s, int f) override { calls.push_back("completed " + std::to_string(s) + " " + std::to_string(f)); }
  void onUpdateError(int e, int x, const std::u16string& m) override {
    calls.push_back("error " + std::to_string(e) + " " + std::to_string(x));
    message = m;
  }
  void onChipUpdateStarted(int chip) override { calls.push_back("chip " + std::to_string(chip)); }
  // The call text carries only the chip number; the result is kept aside so that a test can
  // compare it as a whole.
  void onChipUpdateCompleted(int chip, const ChipUpdateResult& r) override {
    calls.push_back("chip done " + std::to_string(chip));
    result = r;
    message = r.message;
  }
  std::vector<std::string> calls;
  ChipUpdateResult result;
  std::u16string message;
};

TEST(UpdateReply, ProgressFormat) {
  const struct {
    float value;
    std::u16string text;
  } table[] = {
      {50, u"50."},       {100, u"100."},    {0, u"0."},           {99.49f, u"99.49"},   {12.3456f, u"12.346"},
      {0.5f, u"0.5"},     {80.25f, u"80.25"}, {45.1f, u"45.1"},    {0.1f, u"0.1"},       {99999, u"99999."},
      {123456, u"1.2346e+05"}, {54.f * 80 / 262144, u"1.6479e-02"}, {0.0165f, u"1.65e-02"}, {5e-05f, u"5.e-05"}, {-3, u"-3."},
  };
  for (const auto& row : table) EXPECT_EQ(formatProgress(row.value), row.text) << row.value;
  // The decimal point does not follow the locale.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
    // Reached only where this locale is installed; its decimal comma would show up in the text.
    // The locale belongs to the whole process, so it is set back for the tests that follow.
    EXPECT_EQ(formatProgress(99.49f), u"99.49");
    std::setlocale(LC_NUMERIC, "C");
  }
}

// Each reply is held to its literal text first and then sent through parseReply and deliverReply,
// so a change made alike in the builder and the parser still fails on the golden text.
TEST(UpdateReply, GoldenTextsAndTheirCallbacks) {
  ChipUpdateResult r;
  r.fileSize = 65536;
  r.handledBytes = 65536;
  r.isVerified = true;
  r.isRebooted = true;
  r.message = u"Done";
  const struct {
    std::u16string text, golden;
    std::string call;
  } table[] = {
      {replyUpdateStarted(), u"-state 1", "started"},
      {replyChipStarted(2), u"-chipId 2 -state 100", "chip 2"},
      {replyChipProgress(3, 50), u"-chipId 3 -progress 50. -state 101", "progress 3 50.000000"},
      {replyChipCompleted(2, r),
       u"-chipId 2 -error 0 -engineError 0 -fileSize 65536 -isVerified 1 -isRebooted 1 -failedBytes 0 "
       u"-handledBytes 65536 -message \"Done\" -state 102",
       "chip done 2"},
      {replyUpdateCompleted(2, 1), u"-successful 2 -faults 1 -state 2", "completed 2 1"},
      {replyUpdateError(183, 600, u"Another instance of the firmware update application is already running"),
       u"-error 183 -engineError 600 -message \"Another instance of the firmware update application is already "
       u"running\" -state 3",
       "error 183 600"},
      {replyUpdateError(-5, -1, u""), u"-error -5 -engineError -1 -message \"\" -state 3", "error -5 -1"},
  };
  for (const auto& row : table) {
    EXPECT_EQ(row.text, row.golden);
    ParsedReply p;
    ASSERT_TRUE(parseReply(row.text, p));
    Recorder rec;
    deliverReply(p, rec);
    // Comparing with a list of one also catches a reply that triggers a second callback.
    EXPECT_EQ(rec.calls, std::vector<std::string>{row.call});
  }
  // The table compared only the chip number of this reply; here each field that the result's
  // comparison covers has to survive the round trip.
  ParsedReply p;
  ASSERT_TRUE(parseReply(replyChipCompleted(2, r), p));
  Recorder rec;
  deliverReply(p, rec);
  EXPECT_EQ(rec.result, r);
}

// The state is written behind the message in both replies, so a message whose quoting ended too
// early or too late would damage or hide it.
TEST(UpdateReply, MessagesWithQuotesAndBackslashesKeepTheState) {
  for (std::u16string m : {u"C:\\dir\\", u"a \"b\" c", u"File '/tmp/x\"y\\' not found", u"-x", u"\\\\\""}) {
    ChipUpdateResult r;
    r.message = m;
    r.error = 13;
    ParsedReply p;
    ASSERT_TRUE(parseReply(replyChipCompleted(1, r), p));
    EXPECT_EQ(p.state, 102);
    EXPECT_EQ(p.error, 13);
    ASSERT_TRUE(parseReply(replyUpdateError(5, 0, m), p));
    EXPECT_EQ(p.state, 3);
    // For a message that looks like an option only the state and the error are checked, not the
    // text that comes back.
    if (m != u"-x") {
      EXPECT_EQ(p.message, m);
    }
  }
}

// A reply needs a state that reads as a number. An unknown number such as 50 is still accepted,
// but comes out as state 0.
TEST(UpdateReply, ParserRules) {
  ParsedReply p;
  EXPECT_FALSE(parseReply(u"", p));
  EXPECT_FALSE(parseReply(u"-chipId 1", p));
  EXPECT_FALSE(parseReply(u"-state", p));
  EXPECT_FALSE(parseReply(u"-state x", p));
  ASSERT_TRUE(parseReply(u"-state 50", p));
  EXPECT_EQ(p.state, 0);
  ASSERT_TRUE(parseReply(u"-state 2 -state 3 -successful 4 -successful 5 -faults 99999999999", p));
  EXPECT_EQ(p.state, 2) << "the first occurrence counts";
  EXPECT_EQ(p.successful, 4);
  // A number out of range leaves the count at 0 and does not make the whole reply fail.
  EXPECT_EQ(p.faults, 0);
  // Byte counts are read more strictly than by readDecimal: 12x gives 0, not 12. 4294967295 gives
  // 0 as well, and a flag of 2 does not count as set. None of these stops the parse, and the
  // negative chip id is kept.
  ASSERT_TRUE(parseReply(u"-chipId -3 -progress 1.648e-02 -failedBytes 12x -handledBytes 4294967295 -isVerified 2 -state 101", p));
  EXPECT_EQ(p.chipId, -3);
  EXPECT_FLOAT_EQ(p.progress, 0.01648f);
  EXPECT_EQ(p.failedBytes, 0u);
  EXPECT_EQ(p.handledBytes, 0u);
  EXPECT_FALSE(p.isVerified);
}

TEST(UpdateReply, WireBytes) {
  const std::string payload = encodeTextPayload(replyUpdateStarted());
  // The count is in bytes, not characters: the eight characters of "-state 1" take 16 bytes, hence
  // 0x10.
  const std::vector<uint8_t> golden = {0x10, 0, 0, 0, '-', 0, 's', 0, 't', 0, 'a', 0, 't', 0, 'e', 0, ' ', 0, '1', 0};
  EXPECT_EQ(std::vector<uint8_t>(payload.begin(), payload.end()), golden);
  std::u16string text;
  EXPECT_EQ(decodeTextPayload(2, payload.data(), payload.size(), text), 0u);
  EXPECT_EQ(text, u"-state 1");
  const char utf8[] = {4, 0, 0, 0, '-', 'e', 'x', 'i', 't'};
  // A size of 8 leaves exactly the four counted bytes, so the final t is outside the text. With 7
  // only three are left for a count of four, and 3 bytes cannot even hold the count.
  EXPECT_EQ(decodeTextPayload(1, utf8, 8, text), 0u);
  EXPECT_EQ(text, u"-exi");
  EXPECT_EQ(decodeTextPayload(1, utf8, 7, text), 87u);
  EXPECT_EQ(decodeTextPayload(2, utf8, 3, text), 87u);
  // The count claims 100 bytes where only 20 follow it.
  const char lying[24] = {100, 0, 0, 0};
  EXPECT_EQ(decodeTextPayload(2, lying, 24, text), 87u);
  EXPECT_EQ(decodeTextPayload(5, utf8, 9, text), 13u);
}

}  // namespace
