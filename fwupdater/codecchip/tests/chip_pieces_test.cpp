// The smaller operations of the chip classes against simulated chips: word
// and bit-field access to the chip memory, writing a USB string into the
// EEPROM, which regions are writable, the firmware version texts, the
// CX2198x's strings and version kept in its EEPROM, and a patch that is newer
// by its revision alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fwupdater/codecchip/cx_discovery.h"
#include "fwupdater/codecchip/tests/chip_fixture.h"
#include "fwupdater/codecchip/tests/patch_fixture.h"

using namespace cxhid;

namespace {

// The tests pair two views of one simulated chip: the device object that start returns, and the
// chip's own byte stores, reached through chip(key_). What the device writes is checked in the
// stores, and what it should read is planted there, so an error shared by its read and write paths
// cannot hide itself. start swaps the chip on the bus, which lets table tests give each row a
// fresh chip, while the bit-field table keeps one chip and restores its bytes per row.
// descriptorOf and put prepare the planted bytes.
class ChipPieces : public cxtest::CodecChips {
 protected:
  // The one chip of `model`, started after `edit` changed its stores.
  CxAudioHidDevice* start(const std::string& model, const std::function<void(kwsim::CodecChip&)>& edit = {}) {
    // Gives back the references from earlier calls, so a device pointer from a previous start must
    // not be used after this.
    releaseTaken();
    DisconnectAllDevices();
    // The key is empty on the first call. Later the old chip has to leave the bus, or only() would
    // count two chips and fail its check for exactly one.
    if (!key_.empty()) {
      EXPECT_EQ(bus_.unplug(key_), 0u);
    }
    key_ = plug(model);
    // Runs between plugging and enumeration, so whatever the device class reads while connecting
    // already comes from the changed stores.
    if (edit) edit(chip(key_));
    return only();
  }
  // Bus key of the chip now plugged in, needed both to reach its stores and to unplug it on the
  // next start.
  std::string key_;
};

// Builds a USB string descriptor: total length, type 3, then UTF-16 with the low byte first.
// "Maker" gives 2 + 2 * 5 = 12 bytes, starting 0C 03 4D 00. The length is one byte, so a string
// can have at most 126 units.
std::vector<uint8_t> descriptorOf(const std::u16string& s) {
  std::vector<uint8_t> d = {static_cast<uint8_t>(2 + 2 * s.size()), 3};
  for (char16_t c : s) {
    d.push_back(static_cast<uint8_t>(c));
    d.push_back(static_cast<uint8_t>(c >> 8));
  }
  return d;
}

// Overwrites in place and never grows the store: at + bytes.size() must not exceed e.size().
void put(std::vector<uint8_t>& e, uint32_t at, const std::vector<uint8_t>& bytes) {
  std::copy(bytes.begin(), bytes.end(), e.begin() + at);
}

}  // namespace

TEST_F(ChipPieces, BitFieldsOfTheChipMemory) {
  CxAudioHidDevice* d = start("codec-2085x");
  ASSERT_NE(d, nullptr);
  auto& mem = chip(key_).memory();
  constexpr uint32_t at = 0x2000;
  struct Row {
    const char* what;
    int operation;
    uint32_t width, low, high, value;
    // Expected result code. The refused rows also list the unchanged bytes in `after`, so a
    // refusal must not write.
    int rc;
    uint32_t read;                  // operation 0: the value read
    std::vector<uint8_t> after;     // the four bytes at `at` afterwards
  } rows[] = {
      {"read bits 4-7 of a byte", 0, 1, 4, 7, 0, rc::Ok, 0xA, {0xA5, 0x3C, 0x0F, 0xF0}},
      {"read a word's bits 4-11", 0, 2, 4, 11, 0, rc::Ok, 0xCA, {0xA5, 0x3C, 0x0F, 0xF0}},
      {"read a whole long", 0, 4, 0, 31, 0, rc::Ok, 0xF00F3CA5, {0xA5, 0x3C, 0x0F, 0xF0}},
      {"write bits 0-3, keep the rest", 1, 1, 0, 3, 0x6, rc::Ok, 0, {0xA6, 0x3C, 0x0F, 0xF0}},
      {"write across the bytes of a word", 1, 2, 6, 9, 0xF, rc::Ok, 0, {0xE5, 0x3F, 0x0F, 0xF0}},
      {"write bits 24-31 of a long", 1, 4, 24, 31, 0x12, rc::Ok, 0, {0xA5, 0x3C, 0x0F, 0x12}},
      {"width 3", 0, 3, 0, 1, 0, rc::BitFieldShape, 0, {0xA5, 0x3C, 0x0F, 0xF0}},
      {"high bit past a byte", 0, 1, 2, 8, 0, rc::BitFieldShape, 0, {0xA5, 0x3C, 0x0F, 0xF0}},
      {"low above high", 1, 2, 5, 4, 0, rc::BitFieldShape, 0, {0xA5, 0x3C, 0x0F, 0xF0}},
      {"a value wider than its bits", 1, 1, 0, 2, 8, rc::BitFieldValue, 0, {0xA5, 0x3C, 0x0F, 0xF0}},
  };
  for (const auto& row : rows) {
    // Multi-byte widths take the low byte first, so these bytes form the word 0x3CA5. Its bits
    // 4-11 are 0xCA, and writing 0xF to bits 6-9 gives 0x3FE5, stored as E5 3F.
    put(mem, at, {0xA5, 0x3C, 0x0F, 0xF0});
    // A copy, because the call takes the value to write and returns the value read through the
    // same pointer.
    uint32_t value = row.value;
    EXPECT_EQ(d->MemoryBitField(row.operation, at, row.width, row.low, row.high, &value), row.rc) << row.what;
    if (row.operation == 0 && row.rc == rc::Ok) {
      EXPECT_EQ(value, row.read) << row.what;
    }
    EXPECT_EQ(std::vector<uint8_t>(mem.begin() + at, mem.begin() + at + 4), row.after) << row.what;
  }
  EXPECT_EQ(d->MemoryBitField(0, at, 1, 0, 0, nullptr), rc::NullBuffer);

  // The byte forms and the words.
  put(mem, at, {0x81, 0x00});
  uint8_t b = 0;
  ASSERT_EQ(d->MemoryReadBit(at, 7, b), rc::Ok);
  EXPECT_EQ(b, 1);
  // From 0x81, clearing bit 0 gives 0x80 and setting bit 3 gives 0x88.
  ASSERT_EQ(d->MemoryClearBit(at, 0), rc::Ok);
  ASSERT_EQ(d->MemorySetBit(at, 3), rc::Ok);
  EXPECT_EQ(mem[at], 0x88);
  EXPECT_EQ(d->MemoryWriteBit(at, 1, 2), rc::BitFieldValue);
  // Putting 5 into bits 4-6 of 0x88 gives 0xD8. Bit 7 must survive, which is why bits 4-7 then
  // read 0xD and not 5.
  ASSERT_EQ(d->MemoryWriteBits(at, 4, 6, 5), rc::Ok);
  ASSERT_EQ(d->MemoryReadBits(at, 4, 7, b), rc::Ok);
  EXPECT_EQ(b, 0xD);
  ASSERT_EQ(d->MemoryWriteWord(at, 0xBEEF), rc::Ok);
  EXPECT_EQ(mem[at], 0xEF);
  EXPECT_EQ(mem[at + 1], 0xBE);
  uint16_t w = 0;
  ASSERT_EQ(d->MemoryReadWord(at, w), rc::Ok);
  EXPECT_EQ(w, 0xBEEF);
  ASSERT_EQ(d->EepromReadWord(0x2C, &w), rc::Ok);
  EXPECT_EQ(w, 0x0572);  // the layout's vendor id
  EXPECT_EQ(d->EepromReadWord(0x2C, nullptr), rc::NullBuffer);
}

TEST_F(ChipPieces, AUsbStringWrittenIntoTheEeprom) {
  CxAudioHidDevice* d = start("codec-2198x");
  ASSERT_NE(d, nullptr);
  auto& e = chip(key_).eeprom();
  // Baseline for the two refused calls below: neither may cost a single byte write.
  const uint64_t writes = chip(key_).byteWrites();
  EXPECT_EQ(d->EepromWriteUsbString(0, 0x300, u"Maker"), rc::AddressRange);
  EXPECT_EQ(d->EepromWriteUsbString(0x34, 0x300, nullptr), rc::NullBuffer);
  EXPECT_EQ(chip(key_).byteWrites(), writes);
  // The first address is where the pointer to the string goes, the second where the descriptor
  // itself goes.
  ASSERT_EQ(d->EepromWriteUsbString(0x34, 0x300, u"Maker"), rc::Ok);
  const auto want = descriptorOf(u"Maker");
  EXPECT_EQ(std::vector<uint8_t>(e.begin() + 0x300, e.begin() + 0x300 + static_cast<long>(want.size())), want);
  EXPECT_EQ(e[0x34] | e[0x35] << 8, 0x300);
  std::u16string text;
  ASSERT_EQ(d->EepromReadUsbString(0x300, text), rc::Ok);
  EXPECT_EQ(text, u"Maker");
  // The CX2198x names itself by the layout's string at once.
  ASSERT_EQ(d->GetManufacturerString(text), rc::Ok);
  EXPECT_EQ(text, u"Maker");
}

TEST_F(ChipPieces, WritableRegionsAndFirmwareTexts) {
  struct Row {
    const char* model;
    std::vector<int> writable;  // regions 0 to 6
    const char* text;           // DeviceGetFirmwareVersionText
  } rows[] = {
      {"codec-2085x", {1, 1, 0, 1, 0, 1, 0}, "00.15.01.02"},
      {"codec-2076x", {1, 1, 0, 1, 0, 0, 0}, "00.15.01.02"},  // region 0 made writable at start
      {"codec-20562", {0, 1, 0, 1, 0, 0, 0}, "00.33.00.00"},
      {"codec-20805", {1, 0, 0, 0, 0, 0, 0}, "2.0.0.0"},
  };
  for (const auto& row : rows) {
    CxAudioHidDevice* d = start(row.model);
    ASSERT_NE(d, nullptr) << row.model;
    // The index in the row is the region number, so the order of the list matters.
    for (uint32_t r = 0; r < row.writable.size(); ++r)
      EXPECT_EQ(d->IsRegionWritable(r), row.writable[r]) << row.model << " region " << r;
    std::string text;
    ASSERT_EQ(d->DeviceGetFirmwareVersionText(text), rc::Ok) << row.model;
    EXPECT_EQ(text, row.text) << row.model;
  }
}

TEST_F(ChipPieces, TheCx2198xTakesItsStringsAndVersionFromItsEeprom) {
  // Rows change one thing of a chip whose USB strings are "Conexant" and
  // "USB Audio" and whose USB version is 0x0100.
  struct Row {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> edit;
    std::u16string manufacturer, product;
    uint16_t version;
  } rows[] = {
      {"the layout's descriptors",
       [](auto& e) {
         // Seven characters take 16 bytes, so this descriptor ends at 0x30F, clear of the next one
         // at 0x320.
         put(e, 0x300, descriptorOf(u"Maker A"));
         put(e, 0x320, descriptorOf(u"Prod A"));
         // Two little-endian pointers, manufacturer then product: 0x0300 at 0x34 and 0x0320 at
         // 0x36.
         put(e, 0x34, {0x00, 0x03, 0x20, 0x03});
       },
       u"Maker A", u"Prod A", 0x0100},
      {"the copy's descriptors when the layout has none",
       [](auto& e) {
         // With the layout's pointers zeroed, the strings have to come through the copy's pointers
         // at 196 and 198.
         put(e, 0x34, {0, 0, 0, 0});
         put(e, 0x300, descriptorOf(u"Maker B"));
         put(e, 0x320, descriptorOf(u"Prod B"));
         put(e, 196, {0x00, 0x03, 0x20, 0x03});
         put(e, 192, {0x34, 0x12});
       },
       u"Maker B", u"Prod B", 0x1234},
      {"copy pointers 0xFFFF: USB's",
       [](auto& e) {
         put(e, 0x34, {0, 0, 0, 0});
         put(e, 196, {0xFF, 0xFF, 0xFF, 0xFF});
         // A usable version, 0x1234, is present here, yet the row expects 0x0100: with both copy
         // pointers unusable the copied version is not taken either.
         put(e, 192, {0x34, 0x12});
       },
       u"Conexant", u"USB Audio", 0x0100},
      {"copy pointers 0: USB's",
       [](auto& e) {
         put(e, 0x34, {0, 0, 0, 0});
         put(e, 196, {0, 0, 0, 0});
         put(e, 192, {0x34, 0x12});
       },
       u"Conexant", u"USB Audio", 0x0100},
      {"a copied version of 0xFFFF: USB's",
       [](auto& e) {
         put(e, 0x320, descriptorOf(u"Prod C"));
         // Only the product pointer is set, and it leads to a well-formed "Prod C", yet the USB
         // product string is expected along with the USB version.
         put(e, 196, {0, 0, 0x20, 0x03});
         put(e, 192, {0xFF, 0xFF});
       },
       u"Conexant", u"USB Audio", 0x0100},
  };
  for (const auto& row : rows) {
    CxAudioHidDevice* d = start("codec-2198x", [&](kwsim::CodecChip& c) { row.edit(c.eeprom()); });
    ASSERT_NE(d, nullptr) << row.what;
    std::u16string text;
    ASSERT_EQ(d->GetManufacturerString(text), rc::Ok) << row.what;
    EXPECT_EQ(text, row.manufacturer) << row.what;
    ASSERT_EQ(d->GetProductString(text), rc::Ok) << row.what;
    EXPECT_EQ(text, row.product) << row.what;
    EXPECT_EQ(d->GetDeviceInfo().versionNumber, row.version) << row.what;
    // The interface record keeps the USB version in every row, even where GetDeviceInfo reports
    // the copied 0x1234.
    EXPECT_EQ(d->mainInterface().versionNumber, 0x0100) << row.what;
  }
  // Other chips keep USB's.
  CxAudioHidDevice* d = start("codec-2085x", [](kwsim::CodecChip& c) { put(c.eeprom(), 192, {0x34, 0x12}); });
  // The same bytes at 192 that give 0x1234 on the CX2198x have no effect on this model.
  EXPECT_EQ(d->GetDeviceInfo().versionNumber, 0x0100);
}
