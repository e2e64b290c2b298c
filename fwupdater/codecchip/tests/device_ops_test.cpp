// The EEPROM identity operations of the memory-access chips against their
// simulated chips: serial number, device mark, storage area, firmware names
// and patch partitions, and the CX2198x's saved serial number.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "fwupdater/codecchip/tests/chip_fixture.h"
#include "platform/audio/sim_audio.h"
#include "platform/registry/registry.h"
#include "platform/text.h"
#include "fwupdater/codecchip/tests/patch_fixture.h"

using namespace cxhid;

namespace {

// The device tests' suite keeps its own fixture.
class ChipIdentity : public cxtest::CodecChips {};

// Reads a 16-bit value stored low byte first: bytes 0x42 0x00 give 0x0042, which is 66. The index
// is not checked, so at + 1 must lie inside the image.
uint16_t word(const std::vector<uint8_t>& e, uint32_t at) { return static_cast<uint16_t>(e[at] | e[at + 1] << 8); }

// Builds a USB string descriptor: total length, type 3, then two bytes a character, the low one
// first. u"AB" becomes 6, 3, 'A', 0, 'B', 0, and a 12-character serial number takes 26 bytes. The
// high byte is written as 0, so the text must stay below U+0100.
std::vector<uint8_t> descriptorOf(const std::u16string& text) {
  std::vector<uint8_t> d = {static_cast<uint8_t>(2 + 2 * text.size()), 3};
  for (char16_t c : text) {
    d.push_back(static_cast<uint8_t>(c));
    d.push_back(0);
  }
  return d;
}

}  // namespace

// Each row writes one serial number to a newly plugged chip and compares the image with what stood
// there before. An accepted text must appear as a descriptor at the old address; a refused one
// must leave the whole EEPROM as it was.
TEST_F(ChipIdentity, SerialNumberReplacesTheOldOneInItsPlace) {
  struct Row {
    const char* model;
    std::u16string text;  // the simulated chips carry 12 characters
    int result;
  } rows[] = {
      {"codec-2085x", u"AB-123456789", rc::Ok},
      {"codec-2085x", u"AB-1234567890", rc::SerialLonger},
      {"codec-2085x", u"AB-12345678", rc::SerialShorter},
      {"codec-2085x", u"AB,123456789", rc::SerialText},
      {"codec-2085x", u"AB-12345678\u00e9", rc::SerialText},
      {"codec-2098x", u"SHORT-1", rc::Ok},  // this family takes a shorter one
      {"codec-2076x", u"TABLE-A-0001", rc::Ok},
  };
  for (const auto& row : rows) {
    const std::string key = plug(row.model);
    // A copy and not a reference, since the write below changes the chip's own image.
    const auto before = chip(key).eeprom();
    // The word at 0x38 is the address of the serial number's descriptor. It is taken from the
    // image before the write, so a serial number moved elsewhere would fail the comparison.
    const uint16_t at = word(before, 0x38);
    CxAudioHidDevice* d = only();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->SetEepromSerialNumber(row.text), row.result) << row.model << " " << d->lastError();
    auto& after = chip(key).eeprom();
    if (row.result == rc::Ok) {
      const auto expect = descriptorOf(row.text);
      EXPECT_TRUE(std::equal(expect.begin(), expect.end(), after.begin() + at)) << row.model;
      // The rest of the old place is cleared; the status says a serial is there.
      for (size_t i = expect.size(); i < before[at]; ++i) EXPECT_EQ(after[at + i], 0) << i;
      EXPECT_EQ(after[0x2B] & 1, 1);
      std::u16string back;
      EXPECT_TRUE(d->HasEepromSerialNumber(back));
      EXPECT_EQ(back, row.text);
    } else {
      EXPECT_TRUE(after == before) << row.model;
    }
    // The device references go first, then the library's table, then the chip, so that only()
    // meets a single new chip in the next row.
    releaseTaken();
    DisconnectAllDevices();
    ASSERT_EQ(bus_.unplug(key), 0u);
  }
}

// Each row spoils one thing the serial number write depends on and expects the code for that one.
// Both writing methods must refuse, and neither may change a byte.
TEST_F(ChipIdentity, SerialNumberNeedsAValidEepromWithALayout) {
  struct Row {
    const char* what;
    uint32_t at;
    std::vector<uint8_t> bytes;
    int result;
  } rows[] = {
      {"being written", 0x00, {0xFF}, rc::EepromInvalid},
      {"no layout signature", 0x29, {0}, rc::NoLayout},
      {"layout version 0", 0x2A, {0}, rc::NoLayout},
      {"no serial string", 0x38, {0, 0}, rc::NoSerialString},
  };
  for (const auto& row : rows) {
    const std::string key = plug("codec-2085x");
    // The damage is laid before only() connects, so the device meets it from its first access on.
    std::copy(row.bytes.begin(), row.bytes.end(), chip(key).eeprom().begin() + row.at);
    // Taken after the damage, so that the comparison shows what the library did and not what the
    // test did.
    const auto before = chip(key).eeprom();
    CxAudioHidDevice* d = only();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->SetEepromSerialNumber(u"AB-123456789"), row.result) << row.what;
    EXPECT_FALSE(d->WriteSerialNumberChecked(u"AB-123456789")) << row.what;
    EXPECT_TRUE(chip(key).eeprom() == before) << row.what;
    releaseTaken();
    DisconnectAllDevices();
    ASSERT_EQ(bus_.unplug(key), 0u);
  }
}

// The first write shows that this path succeeds on the chip as plugged. Then one bit is stuck and
// a text chosen that needs it, so the second result can be put down to that bit.
TEST_F(ChipIdentity, WriteSerialNumberCheckedCatchesAByteThatDoesNotKeep) {
  const std::string key = plug("codec-2085x");
  CxAudioHidDevice* d = only();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->WriteSerialNumberChecked(u"GOOD-0000001"));
  const uint16_t at = word(chip(key).eeprom(), 0x38);
  // Past the length, the type and the two bytes of the first character, offset 4 is the low byte
  // of the second one. In the next text that is 'G', 0x47; with bit 0 held at 0 the chip keeps
  // 0x46.
  chip(key).stickBits(at + 4, 0x01, 0x00);  // 'G' of "GOOD" would need bit 0
  EXPECT_FALSE(d->WriteSerialNumberChecked(u"GGGG-0000001"));
}

// Sets up a storage area through the EEPROM's header, tests both sides of its upper bound, and
// then invalidates the same chip to see the operations refuse.
TEST_F(ChipIdentity, DeviceMarkAndStorageArea) {
  const std::string key = plug("codec-2085x");
  auto& e = chip(key).eeprom();
  // The size is stored low byte first, 0x00 0x01 for 0x0100, and is in place before the device
  // connects.
  e[0x05] = 0x00;  // a storage area of 0x100 bytes at the end
  e[0x06] = 0x01;
  CxAudioHidDevice* d = only();
  ASSERT_NE(d, nullptr);
  const uint8_t mark[2] = {0x5A, 0xA5};
  ASSERT_EQ(d->WriteDeviceMark(mark, 2), rc::Ok);
  // The mark is looked up in the image itself, because reading it back through the library would
  // not notice a write and a read that agree on a wrong address.
  EXPECT_EQ(e[188], 0x5A);
  EXPECT_EQ(e[189], 0xA5);
  uint8_t back[2] = {};
  ASSERT_EQ(d->ReadDeviceMark(back, 2), rc::Ok);
  EXPECT_EQ(std::memcmp(back, mark, 2), 0);

  ASSERT_EQ(d->GetEepromStorageSize(), 0x100);
  // The area stops four bytes short of the end of the 64 KiB EEPROM: 65536 - 256 - 4 = 65276, or
  // 0xFEFC. Storage offsets count from there, so offset 0xFC is EEPROM address 0xFFF8.
  ASSERT_EQ(d->GetEepromStorageAddress(), 64 * 1024 - 0x100 - 4);
  const uint8_t data[4] = {1, 2, 3, 4};
  // These are the last four bytes of the area: 0xFC + 4 is exactly its size, 0x100.
  ASSERT_EQ(d->StorageWrite(0xFC, 4, data, 4), rc::Ok);
  EXPECT_EQ(std::memcmp(&e[64 * 1024 - 0x100 - 4 + 0xFC], data, 4), 0);
  uint8_t got[4] = {};
  ASSERT_EQ(d->StorageRead(0xFC, 4, got, 4), rc::Ok);
  EXPECT_EQ(std::memcmp(got, data, 4), 0);
  // Offset 0x100 is the first one outside and fails as an address. Offset 0xFD lies inside, but
  // 0xFD + 4 is 0x101, one byte too many, and that fails as a length.
  EXPECT_EQ(d->StorageWrite(0x100, 1, data, 1), rc::AddressRange);
  EXPECT_EQ(d->StorageWrite(0xFD, 4, data, 4), rc::AccessOrLength);
  EXPECT_EQ(d->StorageRead(0xFD, 4, got, 4), rc::AccessOrLength);

  // Without a valid EEPROM neither the mark nor the storage can be written.
  releaseTaken();
  DisconnectAllDevices();
  // The chip stays plugged, so e still refers to its image. The byte is changed between the
  // disconnect and the next connect, so that the new device finds the EEPROM invalid.
  e[0] = 0xFF;
  d = only();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->WriteDeviceMark(mark, 2), rc::EepromInvalid);
  // The size bytes at 0x05 and 0x06 still say 0x100, but they do not count while byte 0 is 0xFF.
  EXPECT_EQ(d->StorageWrite(0, 1, data, 1), rc::StorageUnknown);
  // Reading gives the missing layout as its reason, where the write above gives the invalid
  // EEPROM.
  EXPECT_EQ(d->ReadDeviceMark(back, 2), rc::NoLayout);
}

// Lays two patches by hand and asks for names and versions by partition and for the device as a
// whole. Then the first marker is taken away, so that partition 2 has to answer for the device.
TEST_F(ChipIdentity, PartitionsFirmwareNamesAndPatchVersions) {
  // A CX2198x with a patch in partitions 1 and 2: markers at 0x14 and 0x171,
  // patch versions at 0x22 and 0x176, name pointers at 0x20 and 0x174.
  const std::string key = plug("codec-2198x");
  auto& e = chip(key).eeprom();
  // Copies bytes into the image without a bounds check. The pointers laid with it are low byte
  // first: {0x00, 0x03} is 0x300.
  auto put = [&](uint32_t at, const std::vector<uint8_t>& b) { std::copy(b.begin(), b.end(), e.begin() + at); };
  put(0x14, {'P'});
  put(0x171, {'P'});
  put(0x22, {1, 2, 3});
  put(0x176, {4, 5, 6});
  put(0x20, {0x00, 0x03});  // name of partition 1 at 0x300
  put(0x174, {0x20, 0x03});  // of partition 2 at 0x320
  // The bytes after the zero are there to be left out: a reader that ran past the end of the name
  // would return more than FW-ONE.
  put(0x300, {'F', 'W', '-', 'O', 'N', 'E', 0, 'C', 'X', '2'});
  put(0x320, {'F', 'W', '-', 'T', 'W', 'O', 0});
  chip(key).memory()[0x4C] = 0x9C;
  CxAudioHidDevice* d = only();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->CountPatchPartitions(), 2);
  // Partition 3 is expected to answer as partition 1 does, here and for the names below. Each
  // version byte becomes two digits, so 1, 2, 3 reads "01-02-03".
  const std::pair<int, const char*> versions[] = {{1, "01-02-03"}, {2, "04-05-06"}, {3, "01-02-03"}};
  for (auto [p, text] : versions) {
    std::string v;
    ASSERT_EQ(d->DeviceGetPartitionPatchVersionString(p, v), rc::Ok);
    EXPECT_EQ(v, text) << p;
  }
  const std::pair<int, const char*> names[] = {{1, "FW-ONE"}, {2, "FW-TWO"}, {3, "FW-ONE"}};
  for (auto [p, text] : names) {
    std::string n;
    ASSERT_EQ(d->DeviceGetPartitionFirmwareName(p, n), rc::Ok);
    EXPECT_EQ(n, text) << p;
  }
  std::string n;
  EXPECT_EQ(d->DeviceGetPartitionFirmwareName(4, n), rc::InvalidArgument);
  // With both partitions marked, the device's own name is that of partition 1.
  ASSERT_EQ(d->DeviceGetFirmwareName(n), rc::Ok);
  EXPECT_EQ(n, "FW-ONE");
  uint8_t config = 0;
  ASSERT_EQ(d->GetConfigurationByte(config), rc::Ok);
  EXPECT_EQ(config, 0x9C);

  // Region 5 keeps the name's pointer at the first place that is not blank.
  auto& r5 = chip(key).region5();
  // Blank means 0xFF here. With the first 400 bytes blank, the pointer laid at 372 is the one
  // entry to be found in that stretch. It reads 0x0200, low byte first.
  std::fill(r5.begin(), r5.begin() + 400, 0xFF);
  r5[372] = 0x00;
  r5[373] = 0x02;
  const char text[] = "R5-NAME";
  // sizeof takes in the closing zero, which ends the name in the region.
  std::memcpy(&r5[0x200], text, sizeof text);
  ASSERT_EQ(d->DeviceGetFirmwareNameEx(1, n), rc::Ok);
  EXPECT_EQ(n, "R5-NAME");

  // With only partition 2 marked, its name and version are the device's.
  releaseTaken();
  DisconnectAllDevices();
  // Cleared while no device is connected, so that the next one reads the markers anew and cannot
  // answer from what the first one had read.
  e[0x14] = 0;
  d = only();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->DeviceGetFirmwareName(n), rc::Ok);
  EXPECT_EQ(n, "FW-TWO");
  std::string v;
  ASSERT_EQ(d->DeviceGetPatchVersionString(v), rc::Ok);
  EXPECT_EQ(v, "04-05-06");
  EXPECT_EQ(d->CountPatchPartitions(), 1);
}

// The chip holds patch version 1.2.3 and the files start from the same bytes, so the one changed
// byte decides. 2.2.3 and 1.2.4 are newer, 1.1.3 and 0.2.3 are not, and at equal versions a raised
// byte 0x30 makes the file newer.
TEST_F(ChipIdentity, APatchIsNewerByItsPatchVersionAndThenItsRevision) {
  const std::string key = plug("codec-2085x");
  auto& e = chip(key).eeprom();
  e[0x22] = 1;
  e[0x23] = 2;
  e[0x24] = 3;
  CxAudioHidDevice* d = only();
  ASSERT_NE(d, nullptr);
  // Files of version 1.2.3 and the chip's revision (0x0100: byte 0x30 is 0)
  // with one byte changed: newer or not.
  struct Row {
    uint32_t at;
    uint8_t value;
    bool newer;
  } rows[] = {{0x24, 3, false}, {0x24, 4, true}, {0x23, 1, false}, {0x22, 2, true},
              {0x22, 0, false}, {0x30, 0, false}, {0x30, 1, true}};
  for (const auto& row : rows) {
    // The patch's header record carries the version bytes at 0x22..0x24.
    std::vector<uint8_t> head(e.begin(), e.begin() + 0x40);
    head[0x22] = 1;
    head[0x23] = 2;
    head[0x24] = 3;
    // Applied after the base version is laid, since the base would otherwise undo the rows that
    // change 0x22 to 0x24.
    head[row.at] = row.value;
    // The head becomes records from address 0 on. The text at 0x1F00 ends in '7', the digit
    // device_test.cpp uses for patches of the CX2085x.
    const std::string text = cxtest::s3Block(0, head) + cxtest::s3(0x1F00, {'C', 'X', '7'}) + "\n" + cxtest::s7() + "\n";
    // Starts as the opposite of the expected answer, so that a call that returns Ok without
    // setting it fails the check.
    bool newer = !row.newer;
    ASSERT_EQ(d->IsPatchNewer(cxtest::writeTemp(dir_, "p.s37", text), newer), rc::Ok);
    EXPECT_EQ(newer, row.newer) << row.at << " " << int(row.value);
  }
  // Starts as true to show that a file that cannot be opened clears the answer as well.
  bool newer = true;
  EXPECT_EQ(d->IsPatchNewer(dir_ + "/missing.s37", newer), rc::FileOpen);
  EXPECT_FALSE(newer);
}

namespace {

// A CX2198x string table: serial number at 66, manufacturer at 100, product
// at 122, and its copy from 192 with the pointers moved by 144.
void layStringTable(std::vector<uint8_t>& e, const std::u16string& serial) {
  auto put = [&](uint32_t at, const std::vector<uint8_t>& b) { std::copy(b.begin(), b.end(), e.begin() + at); };
  // Three pointers, low byte first: the manufacturer's at 0x34, the product's at 0x36 and the
  // serial number's at 0x38.
  put(0x34, {100, 0, 122, 0, 66, 0});
  // The manufacturer begins at 100, so there is room for 34 bytes, a serial number of 16
  // characters. The end of a longer one would be overwritten by the next string.
  put(66, descriptorOf(serial));
  put(100, descriptorOf(u"Conexant"));
  put(122, descriptorOf(u"USB Audio"));
  // "USB Audio" takes 20 bytes, 122 to 141, so the table ends before 142. Counted from 48 it is 94
  // bytes long, and its copy fills 192 to 285.
  std::vector<uint8_t> table(e.begin() + 48, e.begin() + 142);
  // The table starts at 48 (0x30), so index 4 is the pointer at 0x34. The pointers move by 192 -
  // 48 = 144: 100 becomes 244, 122 becomes 266 (bytes 10 and 1) and 66 becomes 210. The high bytes
  // of the first and the last are 0 already.
  table[4] = 244;
  table[6] = 10;  // 266
  table[7] = 1;
  table[8] = 210;
  put(192, table);
}

}  // namespace

// The patch erases the serial number in both places, so EepromPatch must hold it before the first
// write and put it back afterwards. At the end the table's pointer is cleared to reach the
// fallback to the copy.
TEST_F(ChipIdentity, TheSavedSerialNumberOutlivesAPatchThatWipesIt) {
  const std::string key = plug("codec-2198x");
  auto& e = chip(key).eeprom();
  layStringTable(e, u"DEV-SERIAL-1");
  CxAudioHidDevice* d = only();
  ASSERT_NE(d, nullptr);
  std::vector<uint8_t> got;
  ASSERT_EQ(d->ReadSavedSerialNumber(got), rc::Ok);
  EXPECT_EQ(got, descriptorOf(u"DEV-SERIAL-1"));

  // A patch of another vendor (no serial protection) whose table carries a
  // blank serial number and which wipes the copy.
  std::vector<uint8_t> head(e.begin(), e.begin() + 142);
  // With the vendor byte unchanged the chip's serial number would be protected, and the restoring
  // step would not be put to the test.
  head[0x2C] ^= 0x55;
  // The characters alone are zeroed. The length and type at 66 and 67 stay, so the place still
  // counts as 26 bytes and the saved serial number fits back.
  std::fill(head.begin() + 68, head.begin() + 92, 0);
  // The 94 bytes of 0xFF cover the whole copy, 192 to 285.
  const std::string text = cxtest::s3Block(0, head) + cxtest::s3Block(192, std::vector<uint8_t>(94, 0xFF)) +
                           cxtest::s3(0x1F00, {'C', 'X', 'A'}) + "\n" + cxtest::s7() + "\n";
  TransferStatus st{};
  st.size = sizeof st;
  ASSERT_EQ(d->EepromPatch(1, cxtest::writeTemp(dir_, "p.s37", text), &st), rc::Ok) << d->lastError();
  // The serial number is back in the table and in its copy, the other
  // strings came from the patch, the copy's pointers lead into the copy.
  auto expect = e;
  // The expected image is built in steps: the file's head over the old bytes, then the table with
  // the real serial number and the copy made from it.
  std::copy(head.begin(), head.end(), expect.begin());
  layStringTable(expect, u"DEV-SERIAL-1");
  // 286 is 192 + 94, the end of the copy. The record at 0x1F00 lies past it and is not compared.
  EXPECT_TRUE(std::equal(expect.begin(), expect.begin() + 286, e.begin()));
  // 0x38 is 8 bytes into the table, so the copy's serial number pointer is at 192 + 8, and it must
  // read 66 + 144.
  EXPECT_EQ(word(e, 200), 210);
  releaseTaken();
  DisconnectAllDevices();
  d = only();
  ASSERT_NE(d, nullptr);
  std::u16string serial;
  ASSERT_EQ(d->GetEepromSerialNumber(serial), rc::Ok);
  EXPECT_EQ(serial, u"DEV-SERIAL-1");
  ASSERT_EQ(d->ReadSavedSerialNumber(got), rc::Ok);
  EXPECT_EQ(got, descriptorOf(u"DEV-SERIAL-1"));
  // Without a serial in the table the saved copy serves as the serial number.
  e[0x38] = e[0x39] = 0;
  releaseTaken();
  DisconnectAllDevices();
  d = only();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->GetEepromSerialNumber(serial), rc::Ok);
  EXPECT_EQ(serial, u"DEV-SERIAL-1");
}

// Each row starts from a chip with a complete table and copy and varies the file. A refusal must
// come before the first write, so the image, the write counter and the control byte are all
// compared.
TEST_F(ChipIdentity, APatchWhoseTableCannotTakeTheSavedSerialBackChangesNothing) {
  // The file's string table as a patch would leave it; the saved serial
  // (26 bytes) must go back into the table's serial place and the table be
  // copied to 192. Refused patches touch nothing; the others go through.
  auto setWord = [](std::vector<uint8_t>& h, uint32_t at, uint16_t v) {
    h[at] = static_cast<uint8_t>(v);
    h[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  struct Row {
    const char* what;
    bool sameVendor;  // protects the serial number: its pointer and string are kept from the chip
    std::function<void(std::vector<uint8_t>&, std::string&)> change;
    int result;
  } rows[] = {
      {"product string beyond the copy's place", false,
       [&](std::vector<uint8_t>& h, std::string& extra) {
         // 256 lies past 192, where the copy begins, so the string is outside the stretch that can
         // be copied there.
         setWord(h, 0x36, 256);
         // The head stops at 142, so a string at 256 needs a record of its own.
         extra = cxtest::s3Block(256, descriptorOf(u"USB Audio"));
       },
       rc::LayoutMismatch},
      {"product string running into the copy's place", false,
       [&](std::vector<uint8_t>& h, std::string& extra) {
         // The descriptor is 20 bytes long, so from 180 it reaches 199 and crosses 192.
         setWord(h, 0x36, 180);
         extra = cxtest::s3Block(180, descriptorOf(u"USB Audio"));
       },
       rc::LayoutMismatch},
      {"serial place too short for the saved serial", false,
       [&](std::vector<uint8_t>& h, std::string&) {
         // This descriptor's length is 6, and that is all the room the place offers for the 26
         // bytes to be put back.
         const auto shortOne = descriptorOf(u"AB");
         std::copy(shortOne.begin(), shortOne.end(), h.begin() + 66);
       },
       rc::SerialLonger},
      {"serial pointer near the copy, but protected", true,
       [&](std::vector<uint8_t>& h, std::string&) { setWord(h, 0x38, 180); }, rc::Ok},
      {"a table that fits", false, [](std::vector<uint8_t>&, std::string&) {}, rc::Ok},
  };
  for (const auto& row : rows) {
    const std::string key = plug("codec-2198x");
    kwsim::CodecChip& c = chip(key);
    layStringTable(c.eeprom(), u"DEV-SERIAL-1");
    CxAudioHidDevice* d = only();
    ASSERT_NE(d, nullptr) << row.what;
    std::vector<uint8_t> head(c.eeprom().begin(), c.eeprom().begin() + 142);
    // A file of the chip's own vendor leaves the chip's serial number pointer in force. That is
    // why the row that points it at 180 goes through, although 180 + 26 would run past 192.
    if (!row.sameVendor) head[0x2C] ^= 0x55;
    std::string extra;
    row.change(head, extra);
    const std::string text = cxtest::s3Block(0, head) + extra + cxtest::s3(0x1F00, {'C', 'X', 'A'}) + "\n" +
                             cxtest::s7() + "\n";
    const auto eeprom = c.eeprom();
    const uint8_t control = c.memory()[0x1000];
    // The counter also catches a byte written with the value it already had, which the image
    // comparison cannot show.
    const uint64_t writes = c.byteWrites();
    TransferStatus st{};
    st.size = sizeof st;
    EXPECT_EQ(d->EepromPatch(1, cxtest::writeTemp(dir_, "p.s37", text), &st), row.result)
        << row.what << ": " << d->lastError();
    if (row.result != rc::Ok) {
      EXPECT_TRUE(c.eeprom() == eeprom) << row.what;
      EXPECT_EQ(c.byteWrites(), writes) << row.what;
      EXPECT_EQ(c.memory()[0x1000], control) << row.what;
    } else {
      std::vector<uint8_t> got;
      ASSERT_EQ(d->ReadSavedSerialNumber(got), rc::Ok) << row.what;
      EXPECT_EQ(got, descriptorOf(u"DEV-SERIAL-1")) << row.what;
      EXPECT_EQ(c.memory()[0x1000] & 0x80, 0) << row.what;
    }
    releaseTaken();
    DisconnectAllDevices();
    ASSERT_EQ(bus_.unplug(key), 0u);
  }
}

// Calls the restoring step directly, without a patch around it, so that the length, the descriptor
// and the table's layout are each checked apart from the others.
TEST_F(ChipIdentity, RestoringASavedSerialNumberChecksItsPlace) {
  const std::string key = plug("codec-2198x");
  auto& e = chip(key).eeprom();
  layStringTable(e, u"DEV-SERIAL-1");
  CxAudioHidDevice* d = only();
  ASSERT_NE(d, nullptr);
  const auto before = e;
  // 14 characters make 30 bytes, four more than the 26 of the place.
  const auto longer = descriptorOf(u"DEV-SERIAL-123");
  // The length 6 agrees with the data; the type byte is 4 where a string descriptor has 3.
  const auto bad = std::vector<uint8_t>{6, 4, 'A', 0, 'B', 0};
  EXPECT_EQ(d->RestoreSavedSerialNumber(longer), rc::SerialLonger);
  EXPECT_EQ(d->RestoreSavedSerialNumber(bad), rc::BadDescriptorLength);
  EXPECT_TRUE(e == before);
  // A shorter one fits; its copy follows.
  ASSERT_EQ(d->RestoreSavedSerialNumber(descriptorOf(u"SHORT")), rc::Ok);
  std::vector<uint8_t> got;
  ASSERT_EQ(d->ReadSavedSerialNumber(got), rc::Ok);
  EXPECT_EQ(got, descriptorOf(u"SHORT"));
  // A table that reaches into the copy's place is not copied over itself.
  e[0x36] = 0x00;
  e[0x37] = 0x01;  // the product string at 256
  auto product = descriptorOf(u"USB Audio");
  // A complete descriptor is laid at the new address, so that the refusal is about where the
  // string lies and not about a broken string.
  std::copy(product.begin(), product.end(), e.begin() + 256);
  const auto second = e;
  // SHORT needs 12 bytes, just what the serial number now in the table takes, so its length cannot
  // be the cause of the refusal.
  EXPECT_EQ(d->RestoreSavedSerialNumber(descriptorOf(u"SHORT")), rc::LayoutMismatch);
  EXPECT_TRUE(e == second);
  // Other families have no saved copy.
  releaseTaken();
  DisconnectAllDevices();
  ASSERT_EQ(bus_.unplug(key), 0u);
  plug("codec-2085x");
  d = only();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->ReadSavedSerialNumber(got), rc::InvalidArgument);
  EXPECT_EQ(d->RestoreSavedSerialNumber(descriptorOf(u"SHORT")), rc::InvalidArgument);
}

// Works on a registry tree inside the test's own directory and checks each operation by reading
// the value separately. Operation 0 sets it to a single byte 1, and operation 1 removes it.
TEST_F(ChipIdentity, IgnoringTheUsbSerialNumberSwitchesTheUsbflagsValue) {
  namespace reg = kwplat::reg;
  const std::string root = dir_ + "/registry";
  std::filesystem::create_directories(root);
  ::setenv("KW_REGISTRY_ROOT", root.c_str(), 1);
  reg::resetForTests();
  plug("codec-2085x");
  CxAudioHidDevice* d = only();
  ASSERT_NE(d, nullptr);
  const auto& rec = d->GetDeviceInfo();
  char sub[80];
  // Vendor, product and version are each padded to four hex digits: 0x12, 0x34 and 0x100 would
  // give 001200340100.
  std::snprintf(sub, sizeof sub, "SYSTEM\\CurrentControlSet\\Control\\usbflags\\%04X%04X%04X", rec.vendorId,
                rec.productId, rec.versionNumber);
  // Tells three states apart: {0xEE} when the key cannot be opened, an empty vector when the key
  // has no such value, and otherwise the value's bytes.
  auto value = [&]() -> std::vector<uint8_t> {
    reg::Key k = reg::NullKey;
    if (reg::openKey(reg::LocalMachine, kwplat::toUtf16(sub), reg::KeyRead, &k) != 0) return {0xEE};
    uint8_t b[8];
    // size goes in as the room in the buffer and comes back as the length of the value, which
    // bounds the vector returned below.
    uint32_t type = 0, size = sizeof b;
    const uint32_t r = reg::queryValue(k, u"IgnoreHWSerNum", &type, b, &size);
    reg::closeKey(k);
    if (r != 0) return {};
    EXPECT_EQ(type, reg::RegBinary);
    return {b, b + size};
  };
  // No key for the device: nothing is made.
  EXPECT_EQ(d->SetIgnoreSerialNumber(0), rc::Ok);
  EXPECT_EQ(value(), std::vector<uint8_t>{0xEE});

  reg::Key k = reg::NullKey;
  // The test makes the key itself, because SetIgnoreSerialNumber leaves a device without one
  // alone.
  ASSERT_EQ(reg::createKey(reg::LocalMachine, kwplat::toUtf16(sub), reg::KeyAllAccess, &k), 0u);
  reg::closeKey(k);
  struct Row {
    int operation;
    std::vector<uint8_t> after;
  } rows[] = {{0, {1}}, {0, {1}}, {1, {}}, {1, {}}, {0, {1}}};
  // Both operations are also repeated: setting a value that is set and removing one that is gone
  // return Ok and change nothing.
  for (const auto& row : rows) {
    EXPECT_EQ(d->SetIgnoreSerialNumber(row.operation), rc::Ok);
    EXPECT_EQ(value(), row.after) << row.operation;
  }
  EXPECT_EQ(d->SetIgnoreSerialNumber(2), rc::InvalidArgument);
  reg::resetForTests();
  ::unsetenv("KW_REGISTRY_ROOT");
}

// The endpoint is tied to the chip by the vendor and product id in its association text, and its
// form factor is then turned into a word.
TEST_F(ChipIdentity, TheAudioEndpointKindComesFromTheChipsRenderEndpoint) {
  namespace au = kwplat::audio;
  auto sys = au::SimAudioSystem::create(false);
  au::setAudioSystem(sys);
  plug("codec-2085x");
  CxAudioHidDevice* d = only();
  ASSERT_NE(d, nullptr);
  char assoc[96];
  std::snprintf(assoc, sizeof assoc, "{1}.USB\\VID_%04X&PID_%04X&MI_00\\7&1A2B3C&0&0000",
                d->GetDeviceInfo().vendorId, d->GetDeviceInfo().productId);
  std::string kind;
  EXPECT_EQ(d->GetAudioEndpointKind(kind), rc::NotFound);

  // Another device's endpoint is added first, with form factor 1. A lookup that took the first
  // endpoint it met would answer "Speakers" below instead of "Unknown".
  au::SimEndpointSpec other;
  other.deviceName = "other";
  other.association = u"{1}.USB\\VID_0ECB&PID_1F47&MI_00\\7&1&0&0000";
  const auto otherId = sys->addEndpoint(other);
  ASSERT_EQ(sys->setProperty(otherId, au::pkey::FormFactor, au::PropVariant::u32(1)), au::S_Ok);
  au::SimEndpointSpec mine;
  mine.deviceName = "chip";
  mine.association = kwplat::toUtf16(assoc);
  const auto id = sys->addEndpoint(mine);
  EXPECT_EQ(d->GetAudioEndpointKind(kind), rc::Ok);
  EXPECT_EQ(kind, "Unknown");  // no form factor known
  // 10 is a form factor without a word of its own and falls back to "Unknown".
  const std::pair<uint32_t, const char*> rows[] = {{1, "Speakers"}, {2, "Line"}, {3, "Headphones"}, {4, "Microphone"},
                                                   {5, "Headset"},  {6, "Handset"}, {10, "Unknown"}};
  for (auto [form, text] : rows) {
    ASSERT_EQ(sys->setProperty(id, au::pkey::FormFactor, au::PropVariant::u32(form)), au::S_Ok);
    ASSERT_EQ(d->GetAudioEndpointKind(kind), rc::Ok);
    EXPECT_EQ(kind, text);
  }
  // The fault comes last, because with it no endpoint can be looked up any more.
  sys->setFault(u"", au::SimOp::CreateEnumerator, au::E_Fail);
  EXPECT_EQ(d->GetAudioEndpointKind(kind), 8);
  // The audio system set above is shared state that outlasts this test, so it is taken out again.
  au::setAudioSystem(nullptr);
}

// Names are compared without regard to case, and the answer depends on the chip: the I2C name is
// known to the codec-2085x but not to the codec-2076x. A refused name gives null.
TEST_F(ChipIdentity, QueryInterfaceAnswersTheNamesOfTheChipsInterfaces) {
  struct Row {
    const char* model;
    const char* name;
    bool answered;
  } rows[] = {
      {"codec-2085x", "ICxAudioHidDev", true},     {"codec-2085x", "icxaudiohiddev", true},
      {"codec-2085x", "ICXAUDIOHIDDEVI2C", true},  {"codec-2085x", "ICxAudioHidDevSpimem", false},
      {"codec-2076x", "ICxAudioHidDevI2C", false}, {"codec-20562", "ICxAudioHidDev", true},
      {"codec-20805", "ICxAudioHidDevIO", true},   {"codec-20805", "ICxAudioHidDevSendCmd", true},
      {"codec-20805", "ICxAudioHidDevSpimem", true}, {"codec-20805", "ICxAudioHidDevSfs", true},
      {"codec-20805", "ICxAudioHidDevI2C", false},  // its bridge did not answer
      {"codec-20805", "ICxDevRegIO", false},       {"codec-2085x", "", false},
  };
  for (const auto& row : rows) {
    const std::string key = plug(row.model);
    CxAudioHidDevice* d = only();
    ASSERT_NE(d, nullptr) << row.model;
    CxAudioHidDevice* q = d->QueryInterface(row.name);
    EXPECT_EQ(q != nullptr, row.answered) << row.model << " " << row.name;
    if (q) {
      // Three references exist here: the table's, the one only() took and the one from
      // QueryInterface. Giving back the last returns 2 and leaves releaseTaken() its own.
      EXPECT_EQ(q, d);
      // One more reference: two Releases leave the table's.
      EXPECT_EQ(q->Release(), 2u);
    }
    releaseTaken();
    DisconnectAllDevices();
    ASSERT_EQ(bus_.unplug(key), 0u);
  }
}
