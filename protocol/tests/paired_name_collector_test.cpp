/*
 * Checks how a name sent in numbered pieces is put back together. The first accepted piece, at
 * offset 0, fixes the total; later ones add bytes until the total is reached, and only then, or
 * when a piece goes back, is the caller's string written. Between pieces the collector supplies
 * the follow-up request, built from its total and received counts. A finished, refused or reset
 * collection leaves nothing behind, so the next piece must start at offset 0 again. The last test
 * drives the collector with the real piece builder instead of hand-made bytes.
 */
#include "protocol/paired_name_collector.h"

#include <gtest/gtest.h>

#include "platform/win32_error.h"
#include "protocol/report_codecs.h"
#include "protocol/tests/test_bytes.h"

namespace KW {
namespace {

namespace err = kwplat::err;

// One 64-byte piece as the headset sends it: 0x5B, total, offset, bytes.
std::vector<char> piece(size_t total, size_t offset, const std::string& bytes, size_t size = 64) {
  // The vector is first made large enough for every byte given, then cut or left at size. A size
  // of 64 leaves zero padding that counts as data up to the total, while a size of 13 with 10
  // bytes gives a piece that really carries only 10.
  std::vector<char> p(std::max<size_t>(size, 3 + bytes.size()), 0);
  p[0] = 0x5B;
  p[1] = static_cast<char>(total);
  p[2] = static_cast<char>(offset);
  std::copy(bytes.begin(), bytes.end(), p.begin() + 3);
  p.resize(size);
  return p;
}

// The letters repeat every 26 bytes, so a piece placed at the wrong offset changes the text unless
// it is off by a multiple of 26.
std::string nameOf(size_t length) {
  std::string s;
  for (size_t i = 0; i < length; ++i) s += static_cast<char>('A' + i % 26);
  return s;
}

TEST(PairedDevNameCollector, HundredBytesInTwoPieces) {
  const std::string full = nameOf(100);
  PairedDevNameCollector c;
  std::string name = "untouched";

  // 61 is the most a 64-byte piece can carry after its three header bytes.
  auto first = piece(100, 0, full.substr(0, 61));
  ASSERT_EQ(c.addPiece(first.data(), first.size(), name), err::Continue);
  EXPECT_EQ(name, "untouched");
  EXPECT_EQ(c.total(), 100u);
  EXPECT_EQ(c.received(), 61u);

  char followUp[64];
  size_t needed = 0;
  ASSERT_EQ(c.writeFollowUp(needed, followUp, sizeof followUp), err::Success);
  EXPECT_EQ(needed, 64u);
  // 0x64 is the total of 100 and 0x3D is the 61 bytes already received, which is the offset wanted
  // next.
  EXPECT_EQ(test::toHex(reinterpret_cast<uint8_t*>(followUp), 64), test::toHex(test::hex("5B 64 3D", 64)));
  EXPECT_EQ(c.writeFollowUp(needed, followUp, 63), err::InvalidParameter);

  // The last 39 bytes bring 61 up to 100. The piece is still 64 bytes long, so its zero padding
  // must not be added to the name.
  auto second = piece(100, 61, full.substr(61));
  ASSERT_EQ(c.addPiece(second.data(), second.size(), name), err::Success);
  EXPECT_EQ(name, full);
  EXPECT_FALSE(c.collecting());
}

TEST(PairedDevNameCollector, EmptyNameCompletesAtOnce) {
  PairedDevNameCollector c;
  std::string name = "x";
  // A total of 0 is already reached by a piece without data, so no follow-up is needed.
  auto p = piece(0, 0, "");
  ASSERT_EQ(c.addPiece(p.data(), p.size(), name), err::Success);
  EXPECT_TRUE(name.empty());
}

TEST(PairedDevNameCollector, PieceGoingBackEndsEarlyWithWhatArrived) {
  const std::string full = nameOf(100);
  PairedDevNameCollector c;
  std::string name;
  auto first = piece(100, 0, full.substr(0, 61));
  ASSERT_EQ(c.addPiece(first.data(), first.size(), name), err::Continue);
  // Offset 10 lies before the 61 bytes already held. The collection ends with its own result code,
  // the caller gets those 61 bytes, and "zzz" is dropped.
  auto back = piece(100, 10, "zzz");
  ASSERT_EQ(c.addPiece(back.data(), back.size(), name), err::OverrideNoChanges);
  EXPECT_EQ(name, full.substr(0, 61));
  EXPECT_FALSE(c.collecting());
}

// An ordinary-looking piece whose offset jumps ahead of what has arrived: total
// 100, 10 bytes received, then 61 bytes at offset 90. Written as received it
// would land at 90..150 of a 100-byte text; it must stop at the total.
TEST(PairedDevNameCollector, PieceAheadOfReceivedNeverWritesPastTheTotal) {
  PairedDevNameCollector c;
  std::string name;
  auto first = piece(100, 0, nameOf(10), 13);
  ASSERT_EQ(c.addPiece(first.data(), first.size(), name), err::Continue);
  EXPECT_EQ(c.received(), 10u);

  // Only 10 of the 61 bytes fit between offset 90 and the total of 100. Reaching the total
  // completes the name, and bytes 10 to 89, which no piece brought, read as zero.
  auto ahead = piece(100, 90, std::string(61, 'Q'));
  ASSERT_EQ(c.addPiece(ahead.data(), ahead.size(), name), err::Success);
  ASSERT_EQ(name.size(), 100u);
  EXPECT_EQ(name.substr(0, 10), nameOf(10));
  EXPECT_EQ(name.substr(10, 80), std::string(80, '\0'));
  EXPECT_EQ(name.substr(90), std::string(10, 'Q'));
}

TEST(PairedDevNameCollector, MalformedPiecesAreRefused) {
  struct Case {
    const char* what;
    std::vector<char> bytes;
  } cases[] = {
      {"two bytes", {0x5B, 10}},
      {"one byte", {0x5B}},
      {"wrong report", piece(10, 0, "abc")},
      {"first piece not at 0", piece(10, 4, "abc")},
  };
  // The helper writes 0x5B itself, so the foreign command byte has to be patched in afterwards.
  cases[2].bytes[0] = 0x5C;
  for (Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A new collector for each row makes every piece a first piece, so no row depends on the one
    // before.
    PairedDevNameCollector c;
    std::string name = "untouched";
    EXPECT_EQ(c.addPiece(k.bytes.data(), k.bytes.size(), name), err::InvalidData);
    EXPECT_EQ(name, "untouched");
    EXPECT_FALSE(c.collecting());
  }
  PairedDevNameCollector c;
  std::string name;
  EXPECT_EQ(c.addPiece(nullptr, 64, name), err::InvalidData);
}

TEST(PairedDevNameCollector, OffsetBeyondTheTotalDiscardsTheCollection) {
  PairedDevNameCollector c;
  std::string name = "untouched";
  auto first = piece(20, 0, nameOf(5), 8);
  ASSERT_EQ(c.addPiece(first.data(), first.size(), name), err::Continue);
  // Offset 200 cannot belong to a text of 20 bytes. Unlike a piece that goes back, this hands over
  // nothing and drops the 5 bytes already held.
  auto beyond = piece(20, 200, "abc");
  EXPECT_EQ(c.addPiece(beyond.data(), beyond.size(), name), err::InvalidData);
  EXPECT_EQ(name, "untouched");
  EXPECT_FALSE(c.collecting());
}

// Once a name is delivered, a repeated last piece neither delivers a bogus name
// nor writes anywhere.
TEST(PairedDevNameCollector, StrayPieceAfterCompletionIsRefused) {
  const std::string full = nameOf(70);
  PairedDevNameCollector c;
  std::string name;
  auto first = piece(70, 0, full.substr(0, 61));
  auto last = piece(70, 61, full.substr(61));
  ASSERT_EQ(c.addPiece(first.data(), first.size(), name), err::Continue);
  ASSERT_EQ(c.addPiece(last.data(), last.size(), name), err::Success);
  name = "untouched";
  // The collector is idle after delivery, so a piece at offset 61 is judged as a first piece and
  // refused for not starting at 0.
  EXPECT_EQ(c.addPiece(last.data(), last.size(), name), err::InvalidData);
  EXPECT_EQ(name, "untouched");
  // The first piece again starts a new collection.
  EXPECT_EQ(c.addPiece(first.data(), first.size(), name), err::Continue);
}

TEST(PairedDevNameCollector, ResetDiscardsAHalfCollectedName) {
  const std::string full = nameOf(100);
  PairedDevNameCollector c;
  std::string name;
  auto first = piece(100, 0, full.substr(0, 61));
  ASSERT_EQ(c.addPiece(first.data(), first.size(), name), err::Continue);
  c.reset();
  EXPECT_EQ(c.total(), 0u);
  EXPECT_EQ(c.received(), 0u);
  EXPECT_TRUE(c.text().empty());
  // A shorter name straight after the reset would show any total, count or text left over from the
  // old one.
  auto small = piece(3, 0, "abc");
  ASSERT_EQ(c.addPiece(small.data(), small.size(), name), err::Success);
  EXPECT_EQ(name, "abc");
}

// The headset's piece builder and the collector agree for every length.
TEST(PairedDevNameCollector, EveryLengthRoundTrips) {
  // 255 is the largest total that fits the single length byte of a piece.
  for (size_t length = 0; length <= 255; ++length) {
    SCOPED_TRACE(length);
    const std::string full = nameOf(length);
    PairedDevNameCollector c;
    std::string name;
    size_t offset = 0;
    uint32_t result = err::Continue;
    int pieces = 0;
    while (result == err::Continue) {
      char report[64];
      size_t needed = 0;
      ASSERT_EQ(buildPairedDevNamePiece(needed, report, sizeof report, full.data(), length, offset), 0u);
      result = c.addPiece(report, needed, name);
      // The next piece starts where the collector stands, as a follow-up request would ask.
      offset = c.received();
      // 255 bytes at 61 per piece take five pieces, 4 * 61 = 244 and then 11. The limit also ends
      // the loop if a piece makes no progress.
      ASSERT_LE(++pieces, 5);
    }
    ASSERT_EQ(result, err::Success);
    EXPECT_EQ(name, full);
  }
}

}  // namespace
}  // namespace KW
