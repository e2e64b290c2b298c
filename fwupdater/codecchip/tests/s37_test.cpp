// S37 parsing and analysis: bad files are refused whole with a text that
// names the line, and the analysis tells which chip a file is for.
#include <gtest/gtest.h>

#include <cstring>

#include "fwupdater/codecchip/s37.h"
#include "fwupdater/codecchip/tests/s37_text.h"

using namespace cxhid;
using cxtest::s3;

// Rows that must be accepted all spell the same record, so one set of checks on address, data and
// highest address serves them all. Refused rows are held only to their code and a piece of the
// error text.
TEST(S37Parse, RecordTable) {
  const std::string good = s3(0x100, {1, 2, 3});
  std::string lower = good;
  // The cast matters because tolower is undefined for negative char values. The leading S becomes
  // lower case too.
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string badSum = good;
  // The replacement must differ from the old digit: this record's checksum is F0, so the line now
  // ends in F1.
  badSum.back() = badSum.back() == '0' ? '1' : '0';
  struct Case {
    const char* what;
    std::string text;
    int rc;
    const char* error;
  } cases[] = {
      {"one record", good + "\n" + cxtest::s7() + "\n", rc::Ok, ""},
      {"CR LF line ends", good + "\r\n", rc::Ok, ""},
      {"lower-case letters and digits", lower + "\n", rc::Ok, ""},
      {"an S1 record", "S1130000000102030405060708090A0B0C0D0E0F74\n", rc::BadRecord, "line 1: not an S3 or S7"},
      {"a blank after the checksum", good + " \n", rc::BadRecord, "line 1: characters after the checksum"},
      {"a wrong checksum", good + "\n" + badSum + "\n", rc::BadRecord, "line 2: bad checksum"},
      {"a count below 5", "S3040000000000\n", rc::BadRecord, "size is too small"},
      {"a digit that is not hex", "S30900000G00010203E9\n", rc::BadRecord, "invalid address part"},
      {"a record cut short", good.substr(0, good.size() - 4) + "\n", rc::BadRecord, "line 1"},
      {"a 526-character line", "S3" + std::string(524, '0') + "\n", rc::BadRecord, "longer than 525"},
      {"a blank line", "\n" + good + "\n", rc::BadRecord, "line 1"},
  };
  for (const auto& c : cases) {
    S37File f;
    std::string error;
    EXPECT_EQ(parseS37(c.text, f, error), c.rc) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    if (c.rc == rc::Ok) {
      ASSERT_EQ(f.records.size(), 1u) << c.what;
      EXPECT_EQ(f.records[0].address, 0x100u);
      EXPECT_EQ(f.records[0].data, (std::vector<uint8_t>{1, 2, 3}));
      // Three bytes from 0x100 end at 0x102, so this is the address of the last byte, not one past
      // it.
      EXPECT_EQ(f.highestAddress, 0x102u);
    }
  }
}

// The second record falls inside 0x10 to 0x12, so file order decides the byte at 0x11. s37Chunks
// refuses such an overlap instead.
TEST(S37Parse, LaterRecordsOverwriteEarlierOnesInTheImage) {
  S37File f;
  std::string error;
  ASSERT_EQ(parseS37(s3(0x10, {1, 2, 3}) + "\n" + s3(0x11, {9}) + "\n", f, error), rc::Ok);
  auto image = s37Image(f);
  EXPECT_EQ(image[0x10], 1);
  EXPECT_EQ(image[0x11], 9);
  EXPECT_EQ(image[0x12], 3);
}

namespace {
// ASSERT_EQ cannot be used in a function that returns a value, so after a failed parse the
// analysis still runs on whatever was parsed.
PatchFileInfo analyse(const std::string& text) {
  S37File f;
  std::string error;
  EXPECT_EQ(parseS37(text, f, error), rc::Ok) << error;
  return analyseS37(f);
}
}  // namespace

// The same layout yields different types depending on the signature record alone, and that record
// is still found with one more record behind it. An unknown digit gives the same result as no
// signature.
TEST(S37Analysis, FileAndChipTypes) {
  std::vector<uint8_t> layout(0x40, 0);
  layout[0] = 0x4C;
  layout[0x29] = 's';
  layout[0x2A] = 2;
  layout[0x2C] = 0x72;
  layout[0x2D] = 0x05;
  layout[0x38] = 0x80;  // serial string at 0x80
  layout[0x21] = 0x4C;  // an 'L' where a layout keeps its magic
  std::vector<uint8_t> conexant = layout;
  // Twelve characters and the terminating zero, filling bytes 2 to 14.
  std::memcpy(&conexant[2], "(C) CONEXANT", 13);
  std::vector<uint8_t> patch(0x20, 0);
  patch[0x14] = 'P';
  struct Case {
    const char* what;
    std::string text;
    uint32_t fileType, chipType;
  } cases[] = {
      {"a CX20562 layout", cxtest::s3Block(0, layout), 0, 0},
      {"a CX2070x firmware image", cxtest::s3Block(0, conexant), 1, 1},
      {"a CX2070x patch", cxtest::s3Block(0, patch), 2, 1},
      {"a CX5 signature in the last record", cxtest::s3Block(0, layout) + s3(0x1F00, {'C', 'X', '5'}), 4, 3},
      {"a CX7 signature in the next-to-last record",
       cxtest::s3Block(0, layout) + s3(0x1F00, {'C', 'X', '7'}) + "\n" + s3(0x1F10, {0}), 5, 4},
      {"a CXA signature", cxtest::s3Block(0, layout) + s3(0x1F00, {'C', 'X', 'A'}), 8, 6},
      {"an unknown family digit", cxtest::s3Block(0, layout) + s3(0x1F00, {'C', 'X', 'Z'}), 0, 0},
  };
  for (const auto& c : cases) {
    const auto info = analyse(c.text);
    EXPECT_EQ(info.fileType, c.fileType) << c.what;
    EXPECT_EQ(info.chipType, c.chipType) << c.what;
  }
  const auto info = analyse(cxtest::s3Block(0, layout));
  EXPECT_EQ(info.layoutVersion, 2);
  EXPECT_EQ(info.layoutSignature, 's');
  // Stored low byte first: 0x72 at 0x2C and 0x05 at 0x2D.
  EXPECT_EQ(info.vendorId, 0x0572);
  EXPECT_EQ(info.serialAddress, 0x80);
  EXPECT_EQ(info.magicBytes, 1u);  // the one at 0x21; the one at 0 does not count
  // The file carries 64 data bytes, so the size is not a plain byte count.
  EXPECT_EQ(info.size, 56u);
}

TEST(S37Chunks, ContiguousRecordsJoinAndOverlapsAreRefused) {
  S37File f;
  std::string error;
  ASSERT_EQ(parseS37(s3(0x100, {1, 2, 3}) + "\n" + s3(0x103, {4}) + "\n" + s3(0x200, {5, 6}) + "\n", f, error), rc::Ok);
  std::vector<S37Chunk> chunks;
  ASSERT_EQ(s37Chunks(f, chunks, error), rc::Ok);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].data, (std::vector<uint8_t>{1, 2, 3, 4}));
  const auto list = encodeChunkList(chunks);
  // Each chunk is the offset of the next, the address and the length, all 32-bit little-endian,
  // then data and marker. The last chunk has offset 0, and its two data bytes are padded with
  // zeros to four.
  const std::vector<uint8_t> want = {
      20, 0, 0, 0, 0x00, 0x01, 0, 0, 4, 0, 0, 0, 1, 2, 3, 4, 0xDE, 0xAD, 0xBE, 0xEF,  // chunk 1
      0, 0, 0, 0, 0x00, 0x02, 0, 0, 2, 0, 0, 0, 5, 6, 0, 0, 0xDE, 0xAD, 0xBE, 0xEF,   // the last chunk
  };
  // The first header points at the second: 12 + 4 data + 4 marker = 20.
  EXPECT_EQ(list, want);

  // The overlapping records are not neighbours in the file: 0x102 lies within the first record's
  // 0x100 to 0x103, with an unrelated record between them.
  ASSERT_EQ(parseS37(s3(0x100, {1, 2, 3, 4}) + "\n" + s3(0x300, {0}) + "\n" + s3(0x102, {9}) + "\n", f, error), rc::Ok);
  EXPECT_EQ(s37Chunks(f, chunks, error), rc::BadRecord);
  EXPECT_NE(error.find("lines 1 and 3 overlap"), std::string::npos) << error;

  std::string big;
  // Doubling the address leaves a 200-byte gap after each record, so none join: 1536 separate
  // chunks with 300 KiB of data. The parser accepts this; only the chunk step refuses it.
  for (uint32_t a = 0; a < 300 * 1024; a += 200) big += s3(a * 2, std::vector<uint8_t>(200, 0x11)) + "\n";
  ASSERT_EQ(parseS37(big, f, error), rc::Ok);
  EXPECT_EQ(s37Chunks(f, chunks, error), rc::DoesNotFit);
  // The vector was filled earlier in the test, so a refused call must not leave old chunks in it.
  EXPECT_TRUE(chunks.empty());
}
