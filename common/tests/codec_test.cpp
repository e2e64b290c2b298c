// The payload codec: golden bytes for every encoding, and for every reader its
// answer to every truncation of a valid message.
#include "common/codec.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <random>

#include "common/tests/codec_test_support.h"

namespace {

using kwtest::Bytes;
using kwtest::Exact;
using kwtest::hex;

constexpr uint32_t kOk = 0;
// Covers more than short input: writers also return it for a size query with a null buffer and for
// a preset too large to encode.
constexpr uint32_t kShort = 87;
constexpr uint32_t kNoRoom = 8;
// Comes from the lighting preset and external command readers when a later part of the message is
// missing or incomplete.
constexpr uint32_t kBadData = 13;

// ---- sample values and their bytes ---------------------------------------------

KW::LightingPreset samplePreset() {
  // One group has a filled and a default keyframe, the other none, so the encoding shows both
  // default values and an empty keyframe list.
  KW::LightingPreset p;
  p.setId(u"I1");
  p.setName(u"N");
  p.setProductName(u"P");
  p.Preloaded = 1;
  p.SyncAllLights = 1;
  KW::LightingGroup ring;
  ring.group = 1;
  ring.tempo = 5;
  ring.keyframes.push_back({1, 2, 3, 4, 5});
  ring.keyframes.push_back({});
  KW::LightingGroup notch;
  notch.group = 2;
  p.groups = {ring, notch};
  return p;
}

// Three length-prefixed strings take 8 + 6 + 6 = 20 bytes, then come two flags and the group
// count, up to 23. The first group has 3 header bytes and two keyframes of 5, up to 36; the second
// has only its header, up to 39. 0A is the default tempo, 10, and 0000000101 the default keyframe.
// The prefix tests rely on these positions.
const Bytes kSamplePresetBytes = hex(
    "04000000 4900 3100  02000000 4E00  02000000 5000  01 01 02"
    "01 05 02 0102030405 0000000101  02 0A 00");

KW::ExternalCmd sampleCommand() {
  // The bytes within the larger numbers differ from each other, so a swapped byte order would show
  // in the golden bytes.
  return {u"a.bat", u"-x", 1, 0x0102, 0x0807060504030201ull};
}

const Bytes kSampleCommandBytes =
    hex("0A000000 6100 2E00 6200 6100 7400  04000000 2D00 7800  0100 0201 0102030405060708");

KW::EqualizerPreset sampleEq(char16_t tag) {
  KW::EqualizerPreset e;
  const char16_t id[] = {u'E', tag, 0};
  KW::setFieldText(e.id, id);
  KW::setFieldText(e.Name, u"Bass");
  e.Preloaded = 1;
  e.Band_3 = -10;
  return e;
}

Bytes eqBytes(char16_t tag) {
  // The id takes 39 units, so Name starts at 78; its 25 units end at 128. Preloaded is byte 128
  // and the ten 2-byte bands start at 130, which puts Band_3 at 134 with -10 as F6 FF, and the end
  // at 150.
  Bytes b(150, 0);
  kwtest::place(b, 0, kwtest::utf16le(std::u16string{u'E', tag}));
  kwtest::place(b, 78, kwtest::utf16le(u"Bass"));
  kwtest::place(b, 128, hex("01 00 00 00 00 00 F6 FF"));
  return b;
}

KW::LiteUserProfile sampleLite(char16_t tag, uint8_t current) {
  KW::LiteUserProfile l;
  const char16_t id[] = {u'U', tag, 0};
  KW::setFieldText(l.id, id);
  KW::setFieldText(l.Name, u"USER PROFILE");
  l.isCurrent = current;
  return l;
}

Bytes liteBytes(char16_t tag, uint8_t current) {
  Bytes b(130, 0);
  kwtest::place(b, 0, kwtest::utf16le(std::u16string{u'U', tag}));
  kwtest::place(b, 78, kwtest::utf16le(u"USER PROFILE"));
  b[129] = static_cast<char>(current);
  return b;
}

KW::DeviceInfo sampleDevice(uint64_t id) {
  KW::DeviceInfo d;
  d.id = id;
  d.vendorId = 0x0ECB;
  d.productId = 0x1F45;
  d.setName(u"Headset");
  d.setDevicePath1("/dev/hidraw0");
  d.padding_ = 0xFFFFFFFF;  // goes out as zero
  return d;
}

Bytes deviceBytes(uint64_t id) {
  // Everything not placed below must be zero, including the padding that sampleDevice fills with
  // ones. The id goes low byte first, so 7 becomes 07 and seven zeros; the device path is
  // single-byte text, unlike the UTF-16 name.
  Bytes b(2840, 0);
  for (int i = 0; i < 8; ++i) b[static_cast<size_t>(i)] = static_cast<char>((id >> (8 * i)) & 0xFF);
  kwtest::place(b, 8, hex("CB 0E 45 1F"));
  kwtest::place(b, 12, kwtest::utf16le(u"Headset"));
  const std::string path = "/dev/hidraw0";
  kwtest::place(b, 780, Bytes(path.begin(), path.end()));
  return b;
}

// Shifts instead of a memory copy keep the expected bytes little-endian on any host.
Bytes le64(uint64_t v) {
  Bytes b(8);
  for (int i = 0; i < 8; ++i) b[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return b;
}

// ---- writers: one table of value -> exact bytes ---------------------------------

struct WriterCase {
  const char* what;
  // The value is bound inside, so cases of different types share one signature: needed size out,
  // buffer, buffer size.
  std::function<uint32_t(size_t&, char*, size_t)> write;
  Bytes want;
};

// Builds the golden table that the writer test walks. Locals are captured by copy because the
// cases outlive this function.
std::vector<WriterCase> writerCases() {
  KW::WindowLayout w;
  w.windowX = -1;
  w.windowY = -1;
  KW::Adv3dData a;
  a.AdvBodyMode = 1;
  a.HeadSizeGroup = 3;
  a.HeadSize = 15.0f;
  a.BodyHeight = 170.0f;
  KW::EqualizerData d;
  d.bands[2] = -10;
  KW::UserProfile profile;
  // After this call the record has the non-zero values placed below at 138 and 148, such as 96 00
  // for 150 and 32000000 for 50.
  KW::initUserProfile(profile);
  KW::setFieldText(profile.id, u"A");
  Bytes profileBytes(560, 0);
  kwtest::place(profileBytes, 0, hex("4100"));
  kwtest::place(profileBytes, 138, hex("01 00 96 00 DC 05"));
  kwtest::place(profileBytes, 148, hex("32000000 32000000 32000000"));
  // Three zero lengths, two flags and a zero group count: 15 bytes, the smallest preset.
  const Bytes emptyPreset = hex("00000000 00000000 00000000 00 00 00");
  // The process id is not passed to the writer, which sends this process's own, widened to 64
  // bits.
  const Bytes pid = le64(static_cast<uint64_t>(::getpid()));

  using KW::writeRecord;
  return {
      {"wide Ab", [](size_t& n, char* b, size_t s) { return KW::writeWideString(n, b, s, u"Ab"); },
       hex("04000000 4100 6200")},
      {"wide non-BMP", [](size_t& n, char* b, size_t s) { return KW::writeWideString(n, b, s, u"\U0001F600"); },
       hex("04000000 3DD8 00DE")},
      {"wide empty", [](size_t& n, char* b, size_t s) { return KW::writeWideString(n, b, s, u""); },
       hex("00000000")},
      {"narrow", [](size_t& n, char* b, size_t s) { return KW::writeString(n, b, s, "hi"); }, hex("02000000 6869")},
      {"wide list",
       [](size_t& n, char* b, size_t s) { return KW::writeWideStringList(n, b, s, {u"a", u"", u"bc"}); },
       hex("02000000 6100 00000000 04000000 6200 6300")},
      {"byte", [](size_t& n, char* b, size_t s) { return writeRecord(n, b, s, uint8_t{0x7F}); }, hex("7F")},
      {"u32", [](size_t& n, char* b, size_t s) { return writeRecord(n, b, s, uint32_t{0x01020304}); },
       hex("04030201")},
      {"float", [](size_t& n, char* b, size_t s) { return writeRecord(n, b, s, 1.0f); }, hex("0000803F")},
      {"window layout", [w](size_t& n, char* b, size_t s) { return writeRecord(n, b, s, w); },
       hex("FFFFFFFF FFFFFFFF 00000000")},
      {"3d data", [a](size_t& n, char* b, size_t s) { return writeRecord(n, b, s, a); },
       hex("01 00 0300 00007041 00002A43")},
      {"equalizer data", [d](size_t& n, char* b, size_t s) { return writeRecord(n, b, s, d); },
       hex("0000 0000 F6FF 0000 0000 0000 0000 0000 0000 0000")},
      {"lite profile", [](size_t& n, char* b, size_t s) { return writeRecord(n, b, s, sampleLite(u'1', 1)); },
       liteBytes(u'1', 1)},
      {"equalizer preset", [](size_t& n, char* b, size_t s) { return writeRecord(n, b, s, sampleEq(u'1')); },
       eqBytes(u'1')},
      {"user profile", [profile](size_t& n, char* b, size_t s) { return writeRecord(n, b, s, profile); },
       profileBytes},
      {"device record", [](size_t& n, char* b, size_t s) { return writeRecord(n, b, s, sampleDevice(5)); },
       deviceBytes(5)},
      {"byte and device",
       [](size_t& n, char* b, size_t s) { return KW::writeByteAndDeviceInfo(n, b, s, 1, sampleDevice(7)); },
       kwtest::concat({hex("01"), deviceBytes(7)})},
      {"byte and process id", [](size_t& n, char* b, size_t s) { return KW::writeByteAndProcessId(n, b, s, 1); },
       kwtest::concat({hex("01"), pid})},
      {"external command", [](size_t& n, char* b, size_t s) { return KW::writeExternalCmd(n, b, s, sampleCommand()); },
       kSampleCommandBytes},
      {"empty external command",
       [](size_t& n, char* b, size_t s) { return KW::writeExternalCmd(n, b, s, KW::ExternalCmd{}); }, Bytes(20, 0)},
      {"lighting preset", [](size_t& n, char* b, size_t s) { return KW::writeLightingPreset(n, b, s, samplePreset()); },
       kSamplePresetBytes},
      {"default lighting preset",
       [](size_t& n, char* b, size_t s) { return KW::writeLightingPreset(n, b, s, KW::LightingPreset{}); },
       emptyPreset},
      {"lite profiles",
       [](size_t& n, char* b, size_t s) {
         // Records follow each other without a count; a reader gets the number from the message
         // size.
         return KW::writeLiteUserProfiles(n, b, s, {sampleLite(u'1', 1), sampleLite(u'2', 0)});
       },
       kwtest::concat({liteBytes(u'1', 1), liteBytes(u'2', 0)})},
      {"equalizer presets",
       [](size_t& n, char* b, size_t s) { return KW::writeEqualizerPresets(n, b, s, {sampleEq(u'1'), sampleEq(u'2')}); },
       kwtest::concat({eqBytes(u'1'), eqBytes(u'2')})},
      {"device records",
       [](size_t& n, char* b, size_t s) { return KW::writeDeviceInfos(n, b, s, {sampleDevice(1), sampleDevice(2)}); },
       kwtest::concat({deviceBytes(1), deviceBytes(2)})},
      {"lighting presets",
       [](size_t& n, char* b, size_t s) {
         return KW::writeLightingPresets(n, b, s, {samplePreset(), KW::LightingPreset{}});
       },
       kwtest::concat({kSamplePresetBytes, emptyPreset})},
      {"profile + lighting preset",
       [](size_t& n, char* b, size_t s) { return KW::writeProfileLightingPreset(n, b, s, u"P", samplePreset()); },
       kwtest::concat({hex("02000000 5000"), kSamplePresetBytes})},
      {"profile + equalizer preset",
       [](size_t& n, char* b, size_t s) { return KW::writeProfileEqualizerPreset(n, b, s, u"P", sampleEq(u'1')); },
       kwtest::concat({hex("02000000 5000"), eqBytes(u'1')})},
      {"profile + lighting presets",
       [](size_t& n, char* b, size_t s) {
         // Only the id comes before the presets, so with an empty list the message is just its 6
         // bytes.
         return KW::writeProfileLightingPresets(n, b, s, u"P", {samplePreset(), KW::LightingPreset{}});
       },
       kwtest::concat({hex("02000000 5000"), kSamplePresetBytes, emptyPreset})},
      {"profile + equalizer presets",
       [](size_t& n, char* b, size_t s) {
         return KW::writeProfileEqualizerPresets(n, b, s, u"P", {sampleEq(u'1'), sampleEq(u'2')});
       },
       kwtest::concat({hex("02000000 5000"), eqBytes(u'1'), eqBytes(u'2')})},
      {"profile + empty lighting list",
       [](size_t& n, char* b, size_t s) { return KW::writeProfileLightingPresets(n, b, s, u"P", {}); },
       hex("02000000 5000")},
      {"profile + empty equalizer list",
       [](size_t& n, char* b, size_t s) { return KW::writeProfileEqualizerPresets(n, b, s, u"P", {}); },
       hex("02000000 5000")},
  };
}

TEST(CodecWriterTest, EveryEncodingGivesItsGoldenBytesUnderTheWriterConvention) {
  for (const WriterCase& c : writerCases()) {
    SCOPED_TRACE(c.what);
    const size_t n = c.want.size();

    size_t needed = 12345;
    EXPECT_EQ(c.write(needed, nullptr, 0), kShort) << "a null buffer is the size query";
    EXPECT_EQ(needed, n);

    if (n > 0) {
      // The vector has n bytes while n - 1 are offered, so a write of one byte too many lands in
      // owned memory and is seen as a changed filler.
      Bytes small(n, '\x5A');  // offered as one byte shorter than needed
      needed = 0;
      EXPECT_EQ(c.write(needed, small.data(), n - 1), kNoRoom);
      EXPECT_EQ(needed, n);
      EXPECT_EQ(small, Bytes(n, '\x5A')) << "nothing written into a small buffer";
    }

    // The three bytes past n must keep their filler, which catches a writer that uses the buffer
    // size instead of the needed size.
    Bytes out(n + 3, '\x5A');
    needed = 0;
    ASSERT_EQ(c.write(needed, out.data(), out.size()), kOk);
    EXPECT_EQ(needed, n);
    EXPECT_EQ(kwtest::show(Bytes(out.begin(), out.begin() + static_cast<long>(n))), kwtest::show(c.want));
    EXPECT_EQ(Bytes(out.begin() + static_cast<long>(n), out.end()), Bytes(3, '\x5A')) << "nothing written behind";
  }
}

TEST(CodecWriterTest, EmptyListsAndOffsetWriters) {
  size_t needed = 99;
  EXPECT_EQ(KW::writeWideStringList(needed, nullptr, 0, {}), kOk) << "an empty string list needs no buffer";
  EXPECT_EQ(needed, 0u);

  needed = 99;
  // Unlike the string list above, a record list with a null buffer answers 87 even though it needs
  // 0 bytes, so a caller must go by needed and not by the code.
  EXPECT_EQ(KW::writeLiteUserProfiles(needed, nullptr, 0, {}), kShort);
  EXPECT_EQ(needed, 0u);
  // A non-null pointer with size 0 is a real write of nothing, hence success.
  char one = 0;
  EXPECT_EQ(KW::writeLightingPresets(needed, &one, 0, {}), kOk);
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(KW::writeArray<KW::EqualizerPreset>(needed, &one, 1, {}, nullptr), kShort) << "no element writer";

  KW::WindowLayout w;
  w.windowX = 1;
  Bytes buf(16, '\x5A');
  // offset is the position on entry and the record's size on return: 3 goes in and 12 comes out,
  // not 15. It must be set again before each call.
  size_t offset = 3;
  ASSERT_EQ(KW::writeRecordAt(offset, buf.data(), buf.size(), w), kOk);
  EXPECT_EQ(offset, 12u);
  EXPECT_EQ(kwtest::show(buf), kwtest::show(hex("5A5A5A 01000000 00000000 00000000 5A")));
  // 5 + 12 = 17 is one past the 16 bytes; the size is reported even so.
  offset = 5;
  EXPECT_EQ(KW::writeRecordAt(offset, buf.data(), buf.size(), KW::Adv3dData{}), kNoRoom);
  EXPECT_EQ(offset, 12u);
  // The room left must not be computed as 16 - 40 in size_t, which would wrap to a huge number and
  // let the write through.
  offset = 40;
  EXPECT_EQ(KW::writeRecordAt(offset, buf.data(), buf.size(), w), kNoRoom) << "an offset past the end";
  offset = 15;
  EXPECT_EQ(KW::writeRecordAt(offset, buf.data(), buf.size(), uint8_t{0xEE}), kOk);
  EXPECT_EQ(offset, 1u);
  EXPECT_EQ(buf[15], '\xEE');
  offset = 16;
  EXPECT_EQ(KW::writeRecordAt(offset, buf.data(), buf.size(), uint8_t{1}), kNoRoom);
  offset = 0;
  EXPECT_EQ(KW::writeRecordAt(offset, nullptr, 0, uint8_t{1}), kShort);
}

TEST(CodecWriterTest, OversizePresetsAreRefusedNotCut) {
  KW::LightingPreset many;
  // Group and keyframe counts are one byte each, so 256 groups or 300 keyframes cannot be
  // expressed; a cut count would give 0 and 44.
  many.groups.resize(256);
  KW::LightingPreset longGroup;
  longGroup.groups.resize(1);
  longGroup.groups[0].keyframes.resize(300);
  for (const KW::LightingPreset* p : {&many, &longGroup}) {
    size_t needed = 0;
    // The longest of these encodings would take 15 + 1518 = 1533 bytes, so lack of room cannot
    // explain the refusal.
    Bytes big(4096);
    EXPECT_EQ(KW::writeLightingPreset(needed, big.data(), big.size(), *p), kShort);
    // One preset that cannot be encoded refuses the whole list, even behind a good one.
    EXPECT_EQ(KW::writeLightingPresets(needed, big.data(), big.size(), {KW::LightingPreset{}, *p}), kShort);
    EXPECT_EQ(KW::writeProfileLightingPreset(needed, big.data(), big.size(), u"P", *p), kShort);
    EXPECT_EQ(KW::writeProfileLightingPresets(needed, big.data(), big.size(), u"P", {*p}), kShort);
  }

  // The largest encodable preset round-trips whole.
  KW::LightingPreset largest;
  largest.groups.resize(255);
  for (auto& g : largest.groups) g.keyframes.resize(255);
  size_t needed = 0;
  EXPECT_EQ(KW::writeLightingPreset(needed, nullptr, 0, largest), kShort);
  // 15 fixed bytes, then 255 groups of 3 + 1275 bytes: 325905 in total.
  EXPECT_EQ(needed, 15u + 255u * (3 + 5 * 255));
  Bytes out(needed);
  ASSERT_EQ(KW::writeLightingPreset(needed, out.data(), out.size(), largest), kOk);
  KW::LightingPreset back;
  size_t used = 0;
  ASSERT_EQ(KW::readLightingPreset(used, back, out.data(), out.size()), kOk);
  EXPECT_EQ(used, out.size());
  EXPECT_EQ(back, largest);
}

TEST(CodecWriterTest, MessageLimitMatchesTheListSizes) {
  // 23 device records are 65320 bytes and 504 lite profiles 65520, which fit; 24 are 68160 and 505
  // are 65650, which do not. A change to either record's size moves these counts.
  EXPECT_TRUE(KW::fitsInMessage(23 * sizeof(KW::DeviceInfo)));
  EXPECT_FALSE(KW::fitsInMessage(24 * sizeof(KW::DeviceInfo)));
  EXPECT_TRUE(KW::fitsInMessage(504 * sizeof(KW::LiteUserProfile)));
  EXPECT_FALSE(KW::fitsInMessage(505 * sizeof(KW::LiteUserProfile)));
}

// ---- readers: every truncation of a valid message ---------------------------------

// Calls `check(data, size)` with an exact-size copy of every prefix of `bytes`,
// the whole included.
template <typename F>
void forEveryPrefix(const Bytes& bytes, F check) {
  for (size_t length = 0; length <= bytes.size(); ++length) {
    SCOPED_TRACE("prefix length " + std::to_string(length));
    const Exact data(bytes, length);
    check(data.data(), length);
  }
}

TEST(CodecReaderTest, Strings) {
  const Bytes narrow = hex("02000000 6869");
  forEveryPrefix(narrow, [&](const char* p, size_t n) {
    std::string text = "old";
    const uint32_t rc = KW::readString(text, p, n);
    EXPECT_EQ(rc, n == narrow.size() ? kOk : kShort);
    EXPECT_EQ(text, n < 4 ? "old" : n < narrow.size() ? "" : "hi") << "short data leaves the text, a cut one empties it";
  });

  const Bytes wide = hex("04000000 3DD8 00DE FFFF");  // a trailing extra unit is ignored
  // Four length bytes and two units need 8 bytes, so n = 9 and 10 only add unused data and used
  // stays 8.
  forEveryPrefix(wide, [&](const char* p, size_t n) {
    std::u16string text = u"old";
    size_t used = 0;
    const uint32_t rc = KW::readWideString(used, text, p, n);
    EXPECT_EQ(rc, n >= 8 ? kOk : kShort);
    EXPECT_EQ(text, n < 4 ? u"old" : n < 8 ? u"" : u"\U0001F600");
    if (rc == kOk) {
      EXPECT_EQ(used, 8u);
    }
  });

  struct Odd {
    Bytes bytes;
    std::u16string text;
    size_t used;
  };
  // The length counts bytes, not units. Length 3 gives one unit and drops 42, yet used is 4 + 3 =
  // 7 so that the next field is found; length 1 gives an empty text and used 5.
  for (const Odd& c : {Odd{hex("03000000 4100 42"), u"A", 7}, Odd{hex("01000000 41"), u"", 5},
                       Odd{hex("00000000"), u"", 4}}) {
    std::u16string text = u"old";
    size_t used = 0;
    EXPECT_EQ(KW::readWideString(used, text, c.bytes.data(), c.bytes.size()), kOk);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(used, c.used);
  }
  std::u16string text;
  EXPECT_EQ(KW::readWideString(text, nullptr, 8), kShort);
  std::string narrowText = "old";
  EXPECT_EQ(KW::readString(narrowText, nullptr, 0), kShort);
  EXPECT_EQ(narrowText, "old");
}

TEST(CodecReaderTest, WideStringPair) {
  const Bytes three = hex("04000000 6100 6200  02000000 6300  02000000 6400");
  forEveryPrefix(three, [&](const char* p, size_t n) {
    // Starts with an entry to show that the reader clears the list, even for an empty message. The
    // strings end at 8 and 14; the third, up to 20, is ignored.
    std::vector<std::u16string> list{u"old"};
    const uint32_t rc = KW::readWideStringPair(list, p, n);
    EXPECT_EQ(rc, n >= 14 ? kOk : kShort);
    EXPECT_EQ(list.size(), n >= 14 ? 2u : n >= 8 ? 1u : 0u) << "strings read before the failure stay";
    if (!list.empty()) {
      EXPECT_EQ(list[0], u"ab");
    }
    if (list.size() > 1) {
      EXPECT_EQ(list[1], u"c");
    }
  });
}

// Every fixed record: a short message leaves the record alone, a whole one is read.
template <typename Record>
void checkFixedReader(const Record& value, const Record& sentinel) {
  Bytes bytes(sizeof(Record) + 1, '\x11');  // one extra byte is ignored
  KW::recordToBytes(value, bytes.data());
  Bytes sentinelBytes(sizeof(Record));
  KW::recordToBytes(sentinel, sentinelBytes.data());
  forEveryPrefix(bytes, [&](const char* p, size_t n) {
    // The sentinel differs from the value, so a record changed by a short message shows up.
    Record out = sentinel;
    const uint32_t rc = KW::readRecord(out, p, n);
    Bytes got(sizeof(Record));
    KW::recordToBytes(out, got.data());
    if (n < sizeof(Record)) {
      EXPECT_EQ(rc, kShort);
      EXPECT_EQ(got, sentinelBytes);
    } else {
      EXPECT_EQ(rc, kOk);
      EXPECT_EQ(got, Bytes(bytes.begin(), bytes.begin() + sizeof(Record)));
    }
  });
  Record out;
  EXPECT_EQ(KW::readRecord(out, nullptr, sizeof(Record)), kShort);
}

TEST(CodecReaderTest, FixedRecords) {
  // Value and sentinel set different members, so both a missed read and an unwanted write change
  // the compared bytes.
  KW::WindowLayout w, ws;
  w.windowX = 10;
  ws.windowY = 77;
  checkFixedReader(w, ws);
  KW::Adv3dData a, as;
  a.HeadSize = 15.5f;
  as.AdvBodyMode = 1;
  checkFixedReader(a, as);
  KW::EqualizerData d, ds;
  d.bands[9] = -3;
  ds.bands[0] = 4;
  checkFixedReader(d, ds);
  checkFixedReader(sampleLite(u'1', 1), sampleLite(u'9', 0));
  checkFixedReader(sampleEq(u'1'), sampleEq(u'9'));
  KW::UserProfile u, us;
  KW::initUserProfile(u);
  KW::setFieldText(u.Name, u"N");
  us.VolumeLevel = 9;
  checkFixedReader(u, us);
  checkFixedReader(sampleDevice(1), sampleDevice(9));

  uint8_t b = 9;
  EXPECT_EQ(KW::readRecord(b, "\x05", 0), kShort);
  EXPECT_EQ(b, 9);
  EXPECT_EQ(KW::readRecord(b, "\x05", 1), kOk);
  EXPECT_EQ(b, 5);
  uint32_t v = 0;
  EXPECT_EQ(KW::readRecord(v, "\x01\x02\x03", 3), kShort);
  EXPECT_EQ(KW::readRecord(v, "\x01\x02\x03\x04", 4), kOk);
  EXPECT_EQ(v, 0x04030201u);
  float f = 0;
  const Bytes one = hex("0000803F");
  EXPECT_EQ(KW::readRecord(f, one.data(), one.size()), kOk);
  EXPECT_EQ(f, 1.0f);
}

TEST(CodecReaderTest, ByteAndDeviceAndProcessId) {
  const Bytes device = kwtest::concat({hex("01"), deviceBytes(3)});
  forEveryPrefix(device, [&](const char* p, size_t n) {
    uint8_t flag = 9;
    KW::DeviceInfo d;
    const uint32_t rc = KW::readByteAndDeviceInfo(flag, d, p, n);
    EXPECT_EQ(rc, n == device.size() ? kOk : kShort);
    // The flag is not set from the first byte alone: 9 stays until the 2841 bytes are complete.
    EXPECT_EQ(flag, rc == kOk ? 1 : 9);
    EXPECT_EQ(d.id, rc == kOk ? 3u : 0u);
  });

  // The id is sent as 64 bits; the reader keeps the low 32.
  const Bytes pid = hex("01 78563412 FFFFFFFF");
  forEveryPrefix(pid, [&](const char* p, size_t n) {
    uint8_t flag = 9;
    uint32_t id = 0;
    const uint32_t rc = KW::readByteAndProcessId(flag, id, p, n);
    EXPECT_EQ(rc, n == pid.size() ? kOk : kShort);
    EXPECT_EQ(id, rc == kOk ? 0x12345678u : 0u);
  });

  size_t needed = 0;
  Bytes out(9);
  ASSERT_EQ(KW::writeByteAndProcessId(needed, out.data(), out.size(), 0), kOk);
  uint8_t flag = 1;
  uint32_t id = 0;
  ASSERT_EQ(KW::readByteAndProcessId(flag, id, out.data(), out.size()), kOk);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(id, static_cast<uint32_t>(::getpid()));
}

TEST(CodecReaderTest, ExternalCommand) {
  const Bytes& bytes = kSampleCommandBytes;  // File 14 bytes, Args 8, fixed part 12
  forEveryPrefix(bytes, [&](const char* p, size_t n) {
    KW::ExternalCmd c{u"keep", u"keep", 7, 7, 7};
    const uint32_t rc = KW::readExternalCmd(c, p, n);
    // File ends at 14 and Args at 22. Ending exactly at 14 leaves nothing for Args and is bad
    // data, while 15 to 21 cut Args and are short. From 22 to 33 the 12 fixed bytes are
    // incomplete, which is bad data again; 34 is the whole command.
    const uint32_t want = n < 14 ? kShort : n == 14 ? kBadData : n < 22 ? kShort : n < 34 ? kBadData : kOk;
    EXPECT_EQ(rc, want);
    if (n < 4) {
      EXPECT_EQ(c.File, u"keep") << "short data leaves the command alone";
    }
    if (n >= 14) {
      EXPECT_EQ(c.File, u"a.bat");
    }
    if (rc == kOk) {
      EXPECT_EQ(c, sampleCommand());
    }
  });

  // Bytes behind the command are ignored; the empty command is 20 zero bytes.
  KW::ExternalCmd c{u"x", u"y", 1, 1, 1};
  const Bytes empty(24, 0);
  EXPECT_EQ(KW::readExternalCmd(c, empty.data(), empty.size()), kOk);
  EXPECT_EQ(c, KW::ExternalCmd{});
}

TEST(CodecReaderTest, LightingPreset) {
  const Bytes& bytes = kSamplePresetBytes;  // strings end at 20, groups at 23 and 36, end 39
  forEveryPrefix(bytes, [&](const char* p, size_t n) {
    // Starts fully filled, so members that a failed read should reset cannot pass by already being
    // empty.
    KW::LightingPreset preset = samplePreset();
    preset.setId(u"keep");
    size_t used = 99;
    const uint32_t rc = KW::readLightingPreset(used, preset, p, n);
    if (n == 0) {
      EXPECT_EQ(rc, kShort);
      EXPECT_EQ(std::u16string(preset.id), u"keep") << "no data leaves the preset alone";
      return;
    }
    // Incomplete strings, before byte 20, are short; anything missing after them is bad data.
    EXPECT_EQ(rc, n < 20 ? kShort : n < 39 ? kBadData : kOk);
    if (n < 8) {
      EXPECT_EQ(std::u16string(preset.id), u"") << "the preset was reset";
    }
    if (rc == kBadData) {
      // used is the end of the last complete part: strings 20, flags and count 23, group header
      // 26, keyframes 31 and 36. With n = 30 the first keyframe lacks a byte, so used is 26.
      const size_t stop = n < 23 ? 20 : n < 26 ? 23 : n < 31 ? 26 : n < 36 ? 31 : 36;
      EXPECT_EQ(used, stop);
      // A group is added after its last keyframe, so at n = 35 there is none although its header
      // and one keyframe were read.
      EXPECT_EQ(preset.groups.size(), n >= 36 ? 1u : 0u) << "only completed groups stay";
      // The two flags and the group count are taken as one part of 3 bytes, so at n = 21 Preloaded
      // is still 0.
      EXPECT_EQ(preset.Preloaded, n >= 23 ? 1 : 0);
    }
    if (rc == kOk) {
      EXPECT_EQ(used, 39u);
      EXPECT_EQ(preset, samplePreset());
    }
  });

  // Strings longer than their fields are cut to 38, 24 and 15 units.
  KW::LightingPreset longOne;
  size_t needed = 0;
  std::vector<std::u16string> texts{std::u16string(50, u'i'), std::u16string(50, u'n'), std::u16string(50, u'p')};
  Bytes strings(3 * (4 + 100));
  ASSERT_EQ(KW::writeWideStringList(needed, strings.data(), strings.size(), texts), kOk);
  const Bytes encoded = kwtest::concat({strings, hex("00 00 00")});
  size_t used = 0;
  ASSERT_EQ(KW::readLightingPreset(used, longOne, encoded.data(), encoded.size()), kOk);
  // used counts the strings at their encoded length, 312 + 3 = 315; stopping at the cut length
  // would put the flags in the middle of a text.
  EXPECT_EQ(used, encoded.size());
  EXPECT_EQ(std::u16string(longOne.id), std::u16string(38, u'i'));
  EXPECT_EQ(std::u16string(longOne.Name), std::u16string(24, u'n'));
  EXPECT_EQ(std::u16string(longOne.ProductName), std::u16string(15, u'p'));
}

TEST(CodecReaderTest, RawRecordLists) {
  const Bytes two = kwtest::concat({liteBytes(u'1', 1), liteBytes(u'2', 0)});
  forEveryPrefix(two, [&](const char* p, size_t n) {
    // Three old records, a count that no prefix gives, tell a kept list from a replaced one.
    KW::LiteUserProfiles list{sampleLite(u'9', 0), sampleLite(u'9', 0), sampleLite(u'9', 0)};
    const uint32_t rc = KW::readLiteUserProfiles(list, p, n);
    EXPECT_EQ(rc, n % 130 == 0 ? kOk : kShort);
    // For n = 100 the 3 old records stay, for 200 the code is 87 but one new record is kept, and
    // for 260 there are two.
    const size_t want = n == 0 ? 0 : n < 130 ? 3 : n / 130;  // a message shorter than one record leaves the list
    EXPECT_EQ(list.size(), want);
    if (n >= 130) {
      EXPECT_EQ(std::u16string(list[0].id), u"U1");
    }
  });

  // Device records: 5680 bytes are two, 5681 are two and 87, 100 are 87.
  const Bytes devices = kwtest::concat({deviceBytes(1), deviceBytes(2), hex("00")});
  KW::DeviceInfos list{sampleDevice(9)};
  EXPECT_EQ(KW::readDeviceInfos(list, devices.data(), 5680), kOk);
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].id, 2u);
  EXPECT_EQ(KW::readDeviceInfos(list, devices.data(), 5681), kShort);
  EXPECT_EQ(list.size(), 2u);
  list = {sampleDevice(9)};
  EXPECT_EQ(KW::readDeviceInfos(list, devices.data(), 100), kShort);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].id, 9u);
  // For this list, null data counts as an empty message whatever the size says, so the result is
  // success and no records; strings and single records refuse null.
  EXPECT_EQ(KW::readDeviceInfos(list, nullptr, 5680), kOk);
  EXPECT_TRUE(list.empty());

  // Records read in a list are bounded like any copy.
  Bytes raw(2 * 150, 'z');
  KW::EqualizerPresets eq;
  ASSERT_EQ(KW::readEqualizerPresets(eq, raw.data(), raw.size()), kOk);
  ASSERT_EQ(eq.size(), 2u);
  // No unit in the raw bytes is zero, so a length of 24 shows that the reader puts a terminator
  // into the last of the 25 units.
  EXPECT_EQ(std::u16string(eq[1].Name).size(), 24u);

  KW::EqualizerPresets untouched{sampleEq(u'1')};
  EXPECT_EQ(KW::readArray<KW::EqualizerPreset>(untouched, raw.data(), raw.size(), KW::RecordReader<KW::EqualizerPreset>{}), kShort);
  EXPECT_EQ(untouched.size(), 1u);
}

TEST(CodecReaderTest, LightingPresetList) {
  const Bytes bytes = kwtest::concat({kSamplePresetBytes, hex("00000000 00000000 00000000 00 00 00")});
  forEveryPrefix(bytes, [&](const char* p, size_t n) {
    KW::LightingPresets list{KW::LightingPreset{}};
    const uint32_t rc = KW::readLightingPresets(list, p, n);
    const size_t rest = n - (n >= 39 ? 39 : 0);
    if (n == 0 || n == 39 || n == 54) {
      EXPECT_EQ(rc, kOk);
    } else {
      // The strings of the first preset end at 20, the three empty ones of the second at 12. So n
      // = 50 leaves 11 bytes and is short, while n = 51 leaves 12 and is bad data.
      EXPECT_EQ(rc, rest < (n >= 39 ? 12u : 20u) ? kShort : kBadData);
    }
    EXPECT_EQ(list.size(), n == 54 ? 2u : n >= 39 ? 1u : 0u) << "a partly read preset is not kept";
  });

  // A single preset of 120 encoded bytes reads back as one preset.
  KW::LightingPreset p;
  // 76 bytes of id, 8 for two empty strings, 3 for flags and count, 3 for the group header and 6 *
  // 5 for keyframes make 120.
  p.setId(std::u16string(36, u'F'));
  p.groups.resize(1);
  p.groups[0].keyframes.resize(6);
  size_t needed = 0;
  Bytes out(200);
  ASSERT_EQ(KW::writeLightingPreset(needed, out.data(), out.size(), p), kOk);
  ASSERT_EQ(needed, 120u);
  KW::LightingPresets list;
  ASSERT_EQ(KW::readLightingPresets(list, out.data(), needed), kOk);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], p);
}

TEST(CodecReaderTest, ProfilePrefixedSingleRecords) {
  const Bytes id = hex("02000000 5000");
  const Bytes eq = kwtest::concat({id, eqBytes(u'1')});
  forEveryPrefix(eq, [&](const char* p, size_t n) {
    std::u16string profile = u"old";
    KW::EqualizerPreset preset;
    const uint32_t rc = KW::readProfileEqualizerPreset(profile, preset, p, n);
    EXPECT_EQ(rc, n == eq.size() ? kOk : kShort);
    EXPECT_EQ(profile, n < 4 ? u"old" : n < 6 ? u"" : u"P");
    if (rc == kOk) {
      EXPECT_EQ(std::u16string(preset.id), u"E1");
    }
  });

  const Bytes lp = kwtest::concat({id, kSamplePresetBytes});
  forEveryPrefix(lp, [&](const char* p, size_t n) {
    std::u16string profile;
    KW::LightingPreset preset;
    const uint32_t rc = KW::readProfileLightingPreset(profile, preset, p, n);
    // An id with nothing behind it is refused; then the preset's own rules.
    const uint32_t want = n <= 6 ? kShort : n < 26 ? kShort : n < 45 ? kBadData : kOk;
    // The preset's positions shift by the 6 id bytes: its strings end at 26 and the preset at 45.
    EXPECT_EQ(rc, want);
    if (rc == kOk) {
      EXPECT_EQ(preset, samplePreset());
    }
  });
}

TEST(CodecReaderTest, ProfilePrefixedLists) {
  const Bytes id = hex("02000000 5000");
  const Bytes eq = kwtest::concat({id, eqBytes(u'1'), eqBytes(u'2')});
  forEveryPrefix(eq, [&](const char* p, size_t n) {
    std::u16string profile;
    KW::EqualizerPresets list{sampleEq(u'9')};
    const uint32_t rc = KW::readProfileEqualizerPresets(profile, list, p, n);
    if (n < 6) {
      EXPECT_EQ(rc, kShort);
      return;
    }
    const size_t rest = n - 6;
    // A count of 1 has two causes: with rest = 100 the old E9 stays, with rest = 200 the new E1
    // has replaced it and 50 bytes are left over.
    EXPECT_EQ(rc, rest % 150 == 0 ? kOk : kShort);
    // The service's answer for a profile without presets is the id alone: an empty list.
    EXPECT_EQ(list.size(), rest == 0 ? 0u : rest < 150 ? 1u : rest / 150);
    EXPECT_EQ(profile, u"P");
  });

  const Bytes lp = kwtest::concat({id, kSamplePresetBytes});
  forEveryPrefix(lp, [&](const char* p, size_t n) {
    std::u16string profile;
    KW::LightingPresets list{KW::LightingPreset{}};
    const uint32_t rc = KW::readProfileLightingPresets(profile, list, p, n);
    // 6 bytes alone are a valid empty list here, whereas the single-preset reader refuses them.
    const uint32_t want = n < 6 ? kShort : n == 6 ? kOk : n < 26 ? kShort : n < 45 ? kBadData : kOk;
    EXPECT_EQ(rc, want);
    // The old entry stays only while the id is incomplete. From 6 on the list is cleared before
    // presets are read, unlike the equalizer list, which keeps its old entry when the data behind
    // the id is shorter than one record.
    EXPECT_EQ(list.size(), n == 45 ? 1u : n < 6 ? 1u : 0u);
  });

  // What the writers send for a profile without presets reads back as an empty list.
  size_t needed = 0;
  Bytes out(16);
  ASSERT_EQ(KW::writeProfileLightingPresets(needed, out.data(), out.size(), u"P", {}), kOk);
  std::u16string profile;
  KW::LightingPresets list{KW::LightingPreset{}};
  EXPECT_EQ(KW::readProfileLightingPresets(profile, list, out.data(), needed), kOk);
  EXPECT_TRUE(list.empty());
}

TEST(CodecRoundTripTest, RandomPresetsKeepEveryByte) {
  // Fixed, so a failing round comes back with the same presets on the same standard library.
  std::mt19937 rng(20240611);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 200; ++round) {
    KW::LightingPresets presets(static_cast<size_t>(pick(0, 3)));
    for (KW::LightingPreset& p : presets) {
      std::u16string id;
      // Zero is left out because it would end the text; up to 45 units go beyond the 38 the field
      // has room for.
      for (int i = pick(0, 45); i > 0; --i) id.push_back(static_cast<char16_t>(pick(1, 0xFFFF)));
      p.setId(id);
      p.setName(u"Name");
      p.Preloaded = static_cast<uint8_t>(pick(0, 255));
      p.groups.resize(static_cast<size_t>(pick(0, 4)));
      for (KW::LightingGroup& g : p.groups) {
        g.group = static_cast<uint8_t>(pick(0, 255));
        g.tempo = static_cast<uint8_t>(pick(0, 255));
        // Every tenth round allows 255 keyframes, the most the count byte can hold; the others
        // stay at 12 or fewer.
        g.keyframes.resize(static_cast<size_t>(pick(0, round % 10 == 0 ? 255 : 12)));
        for (auto& k : g.keyframes) k = {static_cast<uint8_t>(pick(0, 255)), 1, 2, 3, static_cast<uint8_t>(pick(0, 6))};
      }
    }
    size_t needed = 0;
    // Even without presets the profile id takes 4 + 14 = 18 bytes, so out is never empty and the
    // write below gets a real buffer.
    EXPECT_EQ(KW::writeProfileLightingPresets(needed, nullptr, 0, u"profile", presets), kShort);
    Bytes out(needed);
    size_t again = 0;
    ASSERT_EQ(KW::writeProfileLightingPresets(again, out.data(), out.size(), u"profile", presets), kOk);
    ASSERT_EQ(again, needed);
    std::u16string profile;
    KW::LightingPresets back;
    ASSERT_EQ(KW::readProfileLightingPresets(profile, back, out.data(), out.size()), kOk);
    EXPECT_EQ(profile, u"profile");
    EXPECT_EQ(back, presets);
  }
}

}  // namespace
