// The fixed records: text fields, copies, defaults and their byte images.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "common/tests/codec_test_support.h"
#include "common/codec.h"
#include "common/device_info.h"
#include "common/records.h"

namespace {

using kwtest::Bytes;
using kwtest::hex;

// The result is always sizeof(Record) bytes long, so comparing it with a hand-built image also
// checks the record's size: a profile must give exactly 560 bytes.
template <typename Record>
Bytes image(const Record& r) {
  Bytes out(sizeof(Record));
  KW::recordToBytes(r, out.data());
  return out;
}

// Only the pointer is passed on, not the length, so the caller must supply at least sizeof(Record)
// bytes.
template <typename Record>
Record fromImage(const Bytes& bytes) {
  return KW::recordFromBytes<Record>(bytes.data());
}

std::u16string repeat(char16_t c, size_t n) { return std::u16string(n, c); }

// The capacity in each case has two jobs: it is the limit being tested, and it picks which of the
// three fields gets the text. That works only while the id, name and product name capacities (38,
// 24 and 15) differ from one another.
TEST(FixedTextTest, StoringCutsToCapacityAndClearsBehind) {
  struct Case {
    const char* what;
    std::u16string text;
    size_t capacity;
    std::u16string kept;
  };
  const std::u16string pair = u"\U0001F600";  // D83D DE00
  // The last two cases differ only in what follows the cut. 23 letters plus a pair make 25 units,
  // so a cut at 24 would leave half a character, and the high half goes too: 23 stay. When the
  // high surrogate is followed by a plain 'b' there is no pair to split, so all 24 units stay. The
  // 'b' is a separate literal because it would otherwise be read as another digit of the hex
  // escape.
  const Case cases[] = {
      {"name of 30 keeps 24", repeat(u'n', 30), KW::kNameCapacity, repeat(u'n', 24)},
      {"id of 40 keeps 38", repeat(u'i', 40), KW::kIdCapacity, repeat(u'i', 38)},
      {"product name of 20 keeps 15", repeat(u'p', 20), KW::kProductNameCapacity, repeat(u'p', 15)},
      {"exact fit", repeat(u'x', 24), KW::kNameCapacity, repeat(u'x', 24)},
      {"empty", u"", KW::kNameCapacity, u""},
      {"pair that fits stays", repeat(u'a', 22) + pair, KW::kNameCapacity, repeat(u'a', 22) + pair},
      {"cut through a pair drops its high half", repeat(u'a', 23) + pair, KW::kNameCapacity, repeat(u'a', 23)},
      {"lone high surrogate at the cut stays", repeat(u'a', 23) + u"\xD83D" + u"b", KW::kNameCapacity,
       repeat(u'a', 23) + u"\xD83D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KW::LightingPreset p;
    // Fill with a longer text first: storing must clear what was there.
    p.setId(repeat(u'Z', 38));
    p.setName(repeat(u'Z', 24));
    p.setProductName(repeat(u'Z', 15));
    // Just the field under test gets the case's text; the other two keep their Z filling and are
    // not looked at.
    if (c.capacity == KW::kIdCapacity) p.setId(c.text);
    if (c.capacity == KW::kNameCapacity) p.setName(c.text);
    if (c.capacity == KW::kProductNameCapacity) p.setProductName(c.text);
    const char16_t* field = c.capacity == KW::kIdCapacity     ? p.id
                            : c.capacity == KW::kNameCapacity ? p.Name
                                                              : p.ProductName;
    // The string is built up to the first zero unit, so an exact fit of 24 passes only if a
    // terminator follows the 24th unit.
    EXPECT_EQ(std::u16string(field), c.kept);
    // The comparison above stops at the terminator and would miss old Z units behind it. After the
    // cut through a pair, for instance, unit 23 must be zero.
    for (size_t i = c.kept.size(); i < c.capacity; ++i) EXPECT_EQ(field[i], 0) << "unit " << i;
  }
}

TEST(FixedTextTest, ShortTextOverLongLeavesOnlyZerosBehind) {
  KW::LiteUserProfile p;
  KW::setFieldText(p.Name, u"ABCDEF");
  KW::setFieldText(p.Name, u"AB");
  const Bytes bytes = image(p);
  // Name starts at byte 78, so these six bytes are A, B and the place where C stood. The loop then
  // covers the rest of the field, up to the byte before 128, where the next member begins.
  EXPECT_EQ(Bytes(bytes.begin() + 78, bytes.begin() + 84), hex("41 00 42 00 00 00"));
  for (size_t i = 82; i < 128; ++i) EXPECT_EQ(bytes[i], 0) << i;
}

// One profile with every field set and the padding dirtied, and the bytes it
// must give: a hand-built image of the layout.
TEST(RecordImageTest, UserProfileTravelsAsItsLayoutWithZeroPadding) {
  KW::UserProfile p;
  KW::setFieldText(p.id, u"FB500855-26AF-46C2-AB2D-11B711FD25D4");
  KW::setFieldText(p.Name, u"Me");
  p.Preloaded = 1;
  // Four different bytes make the byte order visible: they must come out as 04 03 02 01.
  p.VolumeLevel = 0x01020304;
  p.SpatialSoundType = 2;
  p.HeadSizeGroup = 65535;
  p.HeadSize = -5;
  p.BodyHeight = 1803;
  p.AdvBodyMode = 1;
  p.MicrophoneOn = 1;
  p.MicrophoneLevel = 50;
  p.MicrophoneSensitivity = 51;
  p.MicrophoneSidetone = 52;
  p.MicrophoneNoiseReduction = 1;
  p.microphoneVoiceLeveler = 1;
  p.headTrackingOn = 1;
  p.Bypass3dSound = 1;
  p.InstalledApoClass = -1;
  KW::setFieldText(p.CurrentEqualizerPreset, u"E");
  p.lightingOn = 1;
  KW::setFieldText(p.CurrentLightingPreset[3], u"L");
  // The padding gets a value that is not zero, so any padding byte copied out as it stands would
  // differ from the zeros in the expected image.
  std::memset(p.pad0_, 0xAA, sizeof p.pad0_);
  p.pad1_ = 0xAA;
  std::memset(p.pad2_, 0xAA, sizeof p.pad2_);
  p.pad3_ = 0xAA;
  std::memset(p.pad4_, 0xAA, sizeof p.pad4_);

  Bytes want(560, 0);
  kwtest::place(want, 0, kwtest::utf16le(u"FB500855-26AF-46C2-AB2D-11B711FD25D4"));
  kwtest::place(want, 78, hex("4D 00 65 00"));
  kwtest::place(want, 128, hex("01"));
  kwtest::place(want, 132, hex("04 03 02 01"));
  kwtest::place(want, 136, hex("02"));
  // Four neighbouring members in one run: 65535 as FF FF, -5 as FB FF, 1803 (0x070B) as 0B 07,
  // then the body mode and microphone flags as one byte each. Bytes 146 and 147 after them are
  // padding.
  kwtest::place(want, 138, hex("FF FF FB FF 0B 07 01 01"));
  // Three four-byte levels (50, 51, 52), four one-byte flags, -1 in two bytes, and the first
  // letter of the equalizer preset at byte 166.
  kwtest::place(want, 148, hex("32 00 00 00 33 00 00 00 34 00 00 00 01 01 01 01 FF FF 45 00"));
  kwtest::place(want, 244, hex("01"));
  // Each lighting slot takes 78 bytes, 38 units and a terminator, so slot 3 starts at 246 + 234 =
  // 480. The four slots end at 558, which leaves two bytes of padding.
  kwtest::place(want, 246 + 3 * 78, hex("4C 00"));
  EXPECT_EQ(kwtest::show(image(p)), kwtest::show(want));

  // And back: the numbers as sent, the padding cleared.
  Bytes dirty = want;
  // One byte in each of the five padding gaps is dirtied, while all real members keep their
  // values.
  dirty[129] = dirty[137] = dirty[146] = dirty[245] = dirty[559] = 0x55;
  const auto back = fromImage<KW::UserProfile>(dirty);
  EXPECT_EQ(back.HeadSize, -5);
  EXPECT_EQ(back.HeadSizeGroup, 65535);
  EXPECT_EQ(back.InstalledApoClass, -1);
  EXPECT_EQ(std::u16string(back.CurrentLightingPreset[3]), u"L");
  EXPECT_EQ(image(back), want);
}

TEST(RecordImageTest, SmallRecordsTravelAsTheirLayout) {
  KW::EqualizerPreset e;
  KW::setFieldText(e.id, u"I");
  KW::setFieldText(e.Name, u"N");
  e.Preloaded = 1;
  e.reserved = 0x77;  // never sent
  for (size_t i = 0; i < KW::kEqualizerBandCount; ++i) e.setBand(i, static_cast<int16_t>(i + 1));
  // The band members count from one and setBand counts from zero, so this replaces the 3 that the
  // loop stored at index 2. It shows up as F6 FF in third place, which ties the two ways of access
  // together.
  e.Band_3 = -10;
  Bytes want(150, 0);
  kwtest::place(want, 0, hex("49 00"));
  kwtest::place(want, 78, hex("4E 00"));
  kwtest::place(want, 128, hex("01 00 01 00 02 00 F6 FF 04 00 05 00 06 00 07 00 08 00 09 00 0A 00"));
  EXPECT_EQ(image(e), want);

  KW::LiteUserProfile l;
  KW::setFieldText(l.id, u"P");
  KW::setFieldText(l.Name, u"Q");
  l.Preloaded = 1;
  l.isCurrent = 1;
  Bytes wantLite(130, 0);
  kwtest::place(wantLite, 0, hex("50 00"));
  kwtest::place(wantLite, 78, hex("51 00"));
  kwtest::place(wantLite, 128, hex("01 01"));
  EXPECT_EQ(image(l), wantLite);

  KW::WindowLayout w;
  w.windowX = -1;
  w.windowY = 300;
  w.windowType = static_cast<int32_t>(KW::WindowType::Compact);
  // Three four-byte integers in a row: -1 is all FF, 300 is 0x012C and so 2C 01 00 00, and the
  // compact type travels as 1.
  EXPECT_EQ(image(w), hex("FF FF FF FF 2C 01 00 00 01 00 00 00"));

  KW::Adv3dData a;
  a.AdvBodyMode = 1;
  a.reserved = 9;  // never sent
  a.HeadSizeGroup = 2;
  a.HeadSize = 15.0f;
  a.BodyHeight = 170.0f;
  // The reserved byte goes out as 00 in spite of the 9 set above. The sizes are four-byte floats:
  // 15.0 is 0x41700000 and 170.0 is 0x432A0000, low byte first.
  EXPECT_EQ(image(a), hex("01 00 02 00 00 00 70 41 00 00 2A 43"));

  KW::EqualizerData d;
  d.bands[0] = -1;
  d.bands[9] = 0x1234;
  EXPECT_EQ(image(d), hex("FF FF 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 34 12"));
}

TEST(RecordCopyTest, CopiesOfUnterminatedTextsAreBoundedAndTerminated) {
  // A peer's bytes with no terminator anywhere.
  const Bytes full(560, 'A');
  // Every unit of every text is 0x4141 here, so the lengths below can only come from the limit set
  // while reading: the last unit of each field has to become the terminator.
  const auto p = fromImage<KW::UserProfile>(full);
  EXPECT_EQ(KW::fieldLength(p.id), 38u);
  EXPECT_EQ(KW::fieldLength(p.Name), 24u);
  EXPECT_EQ(KW::fieldLength(p.CurrentEqualizerPreset), 38u);
  for (const auto& slot : p.CurrentLightingPreset) EXPECT_EQ(KW::fieldLength(slot), 38u);
  // A plain C string read of a field stops inside it.
  EXPECT_EQ(std::u16string(p.Name).size(), 24u);

  const auto l = fromImage<KW::LiteUserProfile>(Bytes(130, 'B'));
  EXPECT_EQ(std::u16string(l.id).size(), 38u);
  EXPECT_EQ(std::u16string(l.Name).size(), 24u);
  const auto e = fromImage<KW::EqualizerPreset>(Bytes(150, 'C'));
  EXPECT_EQ(std::u16string(e.Name).size(), 24u);
  // The input held 'C' in this byte too; reading resets it instead of taking over the peer's
  // value.
  EXPECT_EQ(e.reserved, 0);

  // Assignment over a record with longer texts leaves nothing of them.
  KW::LiteUserProfile target = l;
  KW::LiteUserProfile shortOne;
  KW::setFieldText(shortOne.Name, u"x");
  target = shortOne;
  EXPECT_EQ(image(target), image(shortOne));
  // Source and target are the same object, so an assignment that cleared its target before copying
  // would wipe the text it is about to read.
  target = target;  // self-assignment changes nothing
  EXPECT_EQ(image(target), image(shortOne));
}

TEST(RecordDefaultsTest, NewRecordsAndProfiles) {
  KW::UserProfile p;
  p.VolumeLevel = 7;
  KW::setFieldText(p.Name, u"old");
  KW::initUserProfile(p);
  Bytes want(560, 0);
  // The defaults are group 1, head size 150 (0x96) and body height 1500 (0x05DC). The whole image
  // is compared, so the volume of 7 and the old name set above must be gone as well.
  kwtest::place(want, 138, hex("01 00 96 00 DC 05"));
  kwtest::place(want, 148, hex("32 00 00 00 32 00 00 00 32 00 00 00"));
  EXPECT_EQ(image(p), want);

  // A fresh 3D record is an average head and body, and its group is signed.
  KW::Adv3dData adv;
  EXPECT_EQ(image(adv), hex("00 00 00 00 00 00 70 41 00 00 2A 43"));
  KW::Adv3dData back;
  // Bytes 2 and 3 hold the group. FF FF must read as -1 here, whereas the user profile's member of
  // the same name reads these bytes as 65535.
  const Bytes negativeGroup = hex("00 00 FF FF 00 00 70 41 00 00 2A 43");
  ASSERT_EQ(KW::readRecord(back, negativeGroup.data(), negativeGroup.size()), 0u);
  EXPECT_EQ(back.HeadSizeGroup, -1);
  EXPECT_TRUE(std::is_signed_v<decltype(back.HeadSizeGroup)>);

  const KW::LightingPresetKeyframe k;
  Bytes kb(5);
  // This copies the object's own memory, not an image made by recordToBytes, so it fixes the
  // in-memory order of the members.
  std::memcpy(kb.data(), &k, 5);
  EXPECT_EQ(kb, hex("00 00 00 01 01"));
  uint32_t first4 = 0;
  std::memcpy(&first4, &k, 4);
  // The fourth byte is 01, which on a little-endian machine is the top byte of the number: 1 *
  // 2^24 = 16777216.
  EXPECT_EQ(first4, 16777216u);
  const KW::LightingGroup g;
  EXPECT_EQ(g.group, 0);
  EXPECT_EQ(g.tempo, 10);
  EXPECT_TRUE(g.keyframes.empty());
}

TEST(RecordDefaultsTest, StoredFactoryCopyTest) {
  const std::u16string x = u"CF462FEF-8907-4391-A87A-0E1CAE065354";
  struct Case {
    std::u16string stored, factory;
    bool want;
  };
  // Taken together, the cases ask for two things: the stored text begins with the factory text and
  // ends with '~'. Anything may stand between them, as with "zz~", but a '~' in the middle ("a~b")
  // or a missing one does not count.
  const Case cases[] = {
      {x + u"~", x, true},          {u"ab~", u"ab", true},  {x, x, false},
      {u"", u"", false},            {u"~", x, false},       {x + u"zz~", x, true},
      {u"~", u"", true},            {u"ab~", u"ac", false}, {u"a~b", u"a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KW::isStoredFactoryCopy(c.stored, c.factory), c.want)
        << std::string(c.stored.begin(), c.stored.end()) << " / " << std::string(c.factory.begin(), c.factory.end());
  }
}

// ---- the device record -------------------------------------------------------

KW::DeviceInfo sampleDevice() {
  KW::DeviceInfo d;
  d.id = 0x1122334455667788ull;
  d.vendorId = 0x0ECB;
  d.productId = 0x1F45;
  d.setName(u"Velmora Belk");
  d.setSerialNumber(u"SN1");
  d.setManufacturer(u"Maker");
  d.setDevicePath1("/dev/hidraw3");
  d.setDevicePath2("/dev/hidraw4");
  d.setAudioPath1("USB\\VID_0ECB&PID_1F45&MI_00\\7&1");
  d.setAudioName1(u"Speakers");
  d.setAudioPath2("a2");
  d.setAudioName2(u"Mic");
  d.setAudioPath3("a3");
  d.setAudioName3(u"\U0001F3A7");
  d.deviceType = KW::DeviceTypeHeadTracker;
  d.changeReason = 3;
  d.padding_ = 0xDEADBEEF;  // never sent
  return d;
}

TEST(DeviceInfoTest, ImageIsTheLayoutWithZeroPadding) {
  Bytes want(2840, 0);
  // The three numbers fill the first 12 bytes. Eleven text fields of 256 bytes each follow, 128
  // units or 256 chars, so they start at 12, 268, 524 and so on and end at 2828.
  kwtest::place(want, 0, hex("88 77 66 55 44 33 22 11 CB 0E 45 1F"));
  kwtest::place(want, 12, kwtest::utf16le(u"Velmora Belk"));
  kwtest::place(want, 268, kwtest::utf16le(u"SN1"));
  kwtest::place(want, 524, kwtest::utf16le(u"Maker"));
  kwtest::place(want, 780, Bytes{'/', 'd', 'e', 'v', '/', 'h', 'i', 'd', 'r', 'a', 'w', '3'});
  kwtest::place(want, 1036, Bytes{'/', 'd', 'e', 'v', '/', 'h', 'i', 'd', 'r', 'a', 'w', '4'});
  const std::string instance = "USB\\VID_0ECB&PID_1F45&MI_00\\7&1";
  kwtest::place(want, 1292, Bytes(instance.begin(), instance.end()));
  kwtest::place(want, 1548, kwtest::utf16le(u"Speakers"));
  kwtest::place(want, 1804, Bytes{'a', '2'});
  kwtest::place(want, 2060, kwtest::utf16le(u"Mic"));
  kwtest::place(want, 2316, Bytes{'a', '3'});
  // The headphone character U+1F3A7 is the pair D83C DFA7, each unit low byte first.
  kwtest::place(want, 2572, hex("3C D8 A7 DF"));
  kwtest::place(want, 2828, hex("01 00 00 00 03 00 00 00"));
  EXPECT_EQ(kwtest::show(image(sampleDevice())), kwtest::show(want));

  Bytes dirty = want;
  // Bytes 2836 to 2839 are the padding behind changeReason; what a peer puts there must not come
  // back out.
  kwtest::place(dirty, 2836, hex("EF BE AD DE"));
  EXPECT_EQ(image(fromImage<KW::DeviceInfo>(dirty)), want);
}

TEST(DeviceInfoTest, SettersBoundAndClear) {
  KW::DeviceInfo d = sampleDevice();
  const std::string longPath(300, 'p');
  d.setAudioPath2(longPath.c_str());
  // Of 300 chars 255 are kept, since the last of the 256 places belongs to the terminator.
  EXPECT_EQ(std::string(d.audioPath2), std::string(255, 'p'));
  EXPECT_EQ(d.audioPath2[255], '\0');

  // A null pointer leaves the old text alone, while an empty string erases it. The loop below
  // looks at the whole array, because a zero in the first place alone would already read as empty.
  d.setDevicePath1(static_cast<const char*>(nullptr));
  EXPECT_STREQ(d.devicePath1, "/dev/hidraw3");
  d.setDevicePath1("");
  for (char c : d.devicePath1) ASSERT_EQ(c, '\0');

  d.setName(static_cast<const char16_t*>(nullptr));
  EXPECT_EQ(std::u16string(d.name), u"Velmora Belk");
  const std::u16string longName(200, u'n');
  d.setName(longName.c_str());
  EXPECT_EQ(std::u16string(d.name), std::u16string(127, u'n'));

  // A character outside the first plane takes two of the 127 units.
  d.setManufacturer(u"M\U0001F3A7");
  EXPECT_EQ(std::u16string(d.manufacturer), u"M\U0001F3A7");
  d.setAudioName1(static_cast<const char16_t*>(nullptr));
  EXPECT_EQ(std::u16string(d.audioName1), u"Speakers");
}

TEST(DeviceInfoTest, CopyBoundsEveryTextOfARawRecord) {
  KW::DeviceInfo raw;
  std::memset(static_cast<void*>(&raw), 'x', sizeof raw);  // no terminator in any field
  const KW::DeviceInfo* src = &raw;
  const KW::DeviceInfo copy(*src);
  EXPECT_EQ(KW::fieldLength(copy.name), 127u);
  EXPECT_EQ(KW::fieldLength(copy.audioName3), 127u);
  EXPECT_EQ(std::string(copy.devicePath1).size(), 255u);
  EXPECT_EQ(std::string(copy.audioPath3).size(), 255u);
  // The source padding was filled with 'x' like everything else, so the copy sets it to zero,
  // whereas the numeric members are taken over unchanged.
  EXPECT_EQ(copy.padding_, 0u);
  EXPECT_EQ(copy.id, src->id);
  EXPECT_EQ(copy.changeReason, src->changeReason);

  // A record whose name holds 200 units copies as its first 127.
  KW::DeviceInfo big;
  // The loop fills all 128 units, terminator place included, so the assignment must keep 127 and
  // end the text itself.
  for (size_t i = 0; i < 128; ++i) big.name[i] = u'q';  // overfilled by hand
  KW::DeviceInfo assigned = sampleDevice();
  assigned = big;
  EXPECT_EQ(std::u16string(assigned.name), std::u16string(127, u'q'));
  EXPECT_EQ(assigned.devicePath1[0], '\0');  // nothing left of the old record
}

}  // namespace
