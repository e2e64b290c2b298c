// The byte layouts against the bytes the chips expect: the library's report
// builder and the simulated chip are each checked against the same golden
// vectors, so neither can drift to match the other.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fwupdater/codecchip/cx_device.h"
#include "fwupdater/codecchip/cx_formats.h"
#include "tools/devsim/codec_chip.h"

using namespace cxhid;

namespace {

// Builds a report for the chip at position `chip` of kChipTypes, with the command bits taken from
// that row. buildMemoryReport's result is cut to the row's outputLength, so it must be at least
// that long. The cut is what lets whole reports be compared, padding included.
std::vector<uint8_t> report(int chip, int region, bool write, uint32_t address, uint8_t payload,
                            std::vector<uint8_t> data = {}, uint32_t options = 0) {
  const ChipRow& row = kChipTypes[static_cast<size_t>(chip)];
  // A copy, so that setting the payload for one case leaves the shared region table as it was.
  RegionDesc reg = (*row.regions)[static_cast<size_t>(region)];
  reg.payload = payload;
  MemoryReportRequest r;
  r.protocol = row.protocol;
  r.region = &reg;
  r.writeBit = row.writeBit;
  r.region3Bit = row.region3Bit;
  r.region0Bit = row.region0Bit;
  r.region5Bit = row.region5Bit;
  r.write = write;
  r.options = options;
  r.address = address;
  r.payload = payload;
  r.data = data;
  auto full = buildMemoryReport(r);
  return std::vector<uint8_t>(full.begin(), full.begin() + row.outputLength);
}

// Pads with zeros up to `length`; a list longer than `length` would be cut without notice.
std::vector<uint8_t> bytes(std::initializer_list<int> v, size_t length) {
  std::vector<uint8_t> out;
  for (int b : v) out.push_back(static_cast<uint8_t>(b));
  out.resize(length, 0);
  return out;
}

}  // namespace

TEST(CodecReports, GoldenVectors) {
  std::vector<uint8_t> thirtyTwo(32);
  for (size_t i = 0; i < 32; ++i) thirtyTwo[i] = static_cast<uint8_t>(0xA0 + i);
  struct Case {
    const char* what;
    std::vector<uint8_t> got, want;
  } cases[] = {
      // The published example: report 8, command 0x01 | region-0 bit, address
      // low byte, empty payload, checksum (0xDE + 0xDC + 0xFF + 0xFF) mod 256.
      {"CX20562 EEPROM read at 0x0123", report(0, 0, false, 0x123, 1), {0x08, 0x21, 0x23, 0x00, 0x00, 0xB8}},
      {"CX20562 EEPROM write of 0x5A at 0x1FFF", report(0, 0, true, 0x1FFF, 1, {0x5A}),
       {0x08, 0xBF, 0xFF, 0x00, 0x5A, static_cast<uint8_t>((0xFF - 0xBF) + (0xFF - 0xFF) + 0xFF + (0xFF - 0x5A))}},
      {"CX2085x 32-byte EEPROM read at 0x10020", report(4, 0, false, 0x10020, 32),
       bytes({0x04, 0x30, 0x20, 0x00, 0x20}, 37)},
      {"CX2085x 32-byte EEPROM write at 0x10020", report(4, 0, true, 0x10020, 32, thirtyTwo),
       [&] {
         // Length 5 gives the header alone; the 32 data bytes then bring it to the 37 bytes of
         // this chip's output report. 0x70 is the 0x30 of the read above plus the write bit 0x40,
         // and the address's low 16 bits, 0x0020, stand high byte first at offsets 3 and 4.
         auto v = bytes({0x04, 0x70, 0x20, 0x00, 0x20}, 5);
         v.insert(v.end(), thirtyTwo.begin(), thirtyTwo.end());
         return v;
       }()},
      {"CX2198x region-5 write of one byte at 17", report(6, 5, true, 17, 1, {0x77}),
       bytes({0x04, 0x48, 0x01, 0x00, 0x11, 0x77}, 39)},
      {"CX2085x memory read at 0x4B8", report(4, 1, false, 0x4B8, 1), bytes({0x04, 0x00, 0x01, 0x04, 0xB8}, 37)},
      {"CX2085x region 3 with the address in the options", report(4, 3, false, 0, 2, {}, 0x06),
       bytes({0x04, 0x98}, 37)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(CodecReports, SimulatedChipAnswersTheGoldenVectors) {
  auto spec = kwsim::codecModelSpec("codec-20562");
  ASSERT_TRUE(spec);
  kwsim::CodecChip a(*spec);
  a.eeprom()[0x123] = 0xAB;
  // The first golden vector again, now fed to the simulated chip. In the answer the data byte
  // follows the report id and one more byte.
  auto answers = a.onOutput({0x08, 0x21, 0x23, 0x00, 0x00, 0xB8});
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], (std::vector<uint8_t>{0x09, 0x00, 0xAB}));
  // The same report with a wrong checksum is refused without an answer.
  EXPECT_TRUE(a.onOutput({0x08, 0x21, 0x23, 0x00, 0x00, 0xB9}).empty());
  // Exactly one also shows that the first report's checksum was accepted.
  EXPECT_EQ(a.badChecksums(), 1u);
  EXPECT_EQ(a.eeprom()[0x123], 0xAB);

  auto c = kwsim::codecModelSpec("codec-2198x");
  ASSERT_TRUE(c);
  kwsim::CodecChip b(*c);
  EXPECT_TRUE(b.onOutput(bytes({0x04, 0x48, 0x01, 0x00, 0x11, 0x77}, 39)).empty());  // writes are not answered
  // Address 17 exists in both regions: the byte must land in region 5 while the EEPROM keeps its
  // blank 0xFF.
  EXPECT_EQ(b.region5()[17], 0x77);
  EXPECT_EQ(b.eeprom()[17], 0xFF);
  std::vector<uint8_t> write = bytes({0x04, 0x70, 0x20, 0x00, 0x20}, 39);
  // Data starts at offset 5 and ends at 36; the last two of the 39 bytes stay zero.
  for (int i = 0; i < 32; ++i) write[5 + i] = static_cast<uint8_t>(i + 1);
  b.onOutput(write);
  EXPECT_EQ(b.eeprom()[0x20], 1);  // a 64 KiB part: address 0x10020 is 0x0020
  auto read = b.onOutput(bytes({0x04, 0x30, 0x20, 0x00, 0x20}, 39));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0][0], 0x05);
  // Here the data directly follows the report id, so the 32 bytes fill offsets 1 to 32, unlike the
  // CX20562 answer above.
  EXPECT_EQ(read[0][1], 1);
  EXPECT_EQ(read[0][32], 32);
}

TEST(CodecTables, LayoutParametersAreHexadecimal) {
  // 20 is 0x14 and 369 is 0x171; table digits taken as decimal would come out as 14 and 171.
  EXPECT_EQ(layoutParameter(6, 0), 20);    // CX2198x partition-1 marker
  EXPECT_EQ(layoutParameter(6, 20), 369);  // CX2198x partition-2 marker
  EXPECT_EQ(layoutParameter(5, 16), 0x18C);
  EXPECT_EQ(layoutParameter(0, 27), 0x166E);
  EXPECT_EQ(layoutParameter(4, 26), 0x1283);
  // -1 stands for no value, whether the parameter number or, as in the next check, the chip number
  // has none.
  EXPECT_EQ(layoutParameter(0, 43), -1);
  EXPECT_EQ(layoutParameter(9, 0), -1);
  EXPECT_EQ(layoutParameter(1, 28), 0x1001);
}

TEST(CodecTables, ChipRowsInRecognitionOrder) {
  // The longer FREEMAN signature must be tried first.
  EXPECT_EQ(kChipTypes[6].signature, u"FREEMAN_V03");
  // This text is also the start of the V03 signature, so a prefix match tried in the other order
  // would take a V03 chip for this row.
  EXPECT_EQ(kChipTypes[7].signature, u"FREEMAN_");
  // A row's index must equal its position, since a chip number is used directly as a subscript, as
  // in report() above.
  for (int i = 0; i < kChipTypeCount; ++i) EXPECT_EQ(kChipTypes[static_cast<size_t>(i)].index, i);
  EXPECT_EQ(kRegionsC[0].payload, 1);
  EXPECT_EQ(kRegionsB[0].payload, 32);
  // The limit is the last usable address, not one past it: the golden write at 0x1FFF uses all 13
  // address bits, five in the command byte and eight in the next.
  EXPECT_EQ(kRegionsA[0].endLimit, 0x1FFFu);
}

TEST(LibraryCodes, EveryCodeHasATextOfItsOwn) {
  // 34 and 39 are the two numbers below the last code the library never gives.
  std::set<std::string> seen;
  for (int code = 0; code <= rc::kLastCode; ++code) {
    // Held as a std::string so that the set compares the characters and not the pointers
    // describe() returns.
    const std::string text = describe(code);
    if (code == 34 || code == 39) {
      EXPECT_EQ(text, "unknown error") << code;
      continue;
    }
    EXPECT_NE(text, "unknown error") << code;
    // insert() reports false when an earlier code already gave this text, so the later code of the
    // pair is the one named.
    EXPECT_TRUE(seen.insert(text).second) << code << " shares its text \"" << text << "\"";
  }
  // One step past either end of the code range must still give a readable text.
  EXPECT_STREQ(describe(rc::kLastCode + 1), "unknown error");
  EXPECT_STREQ(describe(-1), "unknown error");
  EXPECT_STREQ(describe(rc::NotFound), "no codec chip found");
  EXPECT_STREQ(describe(rc::SfsOtherHeaderInvalid), "the other SFS header is not valid");
}
