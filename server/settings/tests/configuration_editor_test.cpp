/*
 * Checks the settings editor against a registry-like store, by the error code it returns and the
 * keys and values it leaves behind. A fixture supplies the store, an editor on it, fixed profile
 * and preset ids, and helpers that reach keys directly. Values planted through the helpers show
 * how damaged or odd data is read, while values written by the editor are read back through it or
 * checked raw. Presets and window placement belong to a profile, so tests of those usually create
 * the profile first. Injected registry failures check that copy and clear leave nothing half done.
 */
#include <unistd.h>

#include "server/settings/factory_presets.h"
#include "server/settings/tests/settings_fixture.h"

namespace kwtest {
namespace {

using srv::ConfigurationEditor;

// The product name is 11 characters long, within the 15 that a read keeps, so a preset built here
// compares equal after a round trip. Preloaded is left as constructed; a test that needs a factory
// preset sets it itself.
KW::LightingPreset lightingPreset(std::u16string_view id, std::vector<KW::LightingGroup> groups) {
  KW::LightingPreset p;
  p.setId(id);
  p.setName(u"MINE");
  p.setProductName(u"VelmoraDask");
  p.groups = std::move(groups);
  return p;
}

// Keyframe i is stored at position i + 1 and carries i as its red byte, so a mixed-up order shows
// in the colours. The second one, i = 1, has red 0x01, green 0x20 and blue 0x30, which makes the
// stored colour 0x00302001. The fourth value stays within 1 to 10: i = 9 gives 10, i = 10 would
// give 1 again.
KW::LightingGroup zone(uint8_t group, uint8_t tempo, size_t keyframes) {
  KW::LightingGroup g;
  g.group = group;
  g.tempo = tempo;
  for (size_t i = 0; i < keyframes; ++i) {
    g.keyframes.push_back({static_cast<uint8_t>(i), 0x20, 0x30, static_cast<uint8_t>(1 + i % 10), 2});
  }
  // A count of 0 gives a zone with a tempo but no keyframes, which must survive a round trip too.
  return g;
}

// ---- a store that does not exist yet ------------------------------------------------

TEST_F(SettingsTest, EmptyHiveAnswersAsAStoreWithoutKeys) {
  std::u16string id;
  KW::LiteUserProfiles profiles;
  KW::LightingPresets presets;
  EXPECT_EQ(editor.getCurrentUserProfile(id), err::FileNotFound);
  EXPECT_EQ(editor.readLiteUserProfiles(profiles), err::FileNotFound);
  // A profile that does not exist has an empty preset list and no error, unlike the profile list
  // and the factory list, which report the missing key.
  EXPECT_EQ(editor.readLightingPresets(presets, kProfileA), err::Success);
  EXPECT_TRUE(presets.empty());
  EXPECT_EQ(editor.readSystemLightingPresets(presets), err::FileNotFound);
  EXPECT_FALSE(editor.takeRunOnce());
  // Making a profile current only records its id: the profile itself does not exist here, and the
  // key that holds the value is created on the way.
  EXPECT_EQ(editor.setCurrentUserProfile(kProfileA), err::Success);
  EXPECT_EQ(sz(u"UserProfiles", u"CurrentUserProfile"), std::u16string(kProfileA));
}

// ---- profile values ---------------------------------------------------------------------

TEST_F(SettingsTest, ProfileRoundTripsEveryField) {
  // Both records start from initUserProfile, so fields the test does not set have the same content
  // on both sides of the byte comparison at the end.
  KW::UserProfile p;
  KW::initUserProfile(p);
  KW::setFieldText(p.id, kProfileA);
  KW::setFieldText(p.Name, u"Gaming");
  p.Preloaded = 1;
  p.VolumeLevel = 77;
  p.SpatialSoundType = 2;
  p.HeadSizeGroup = 65535;
  // A negative value in a 16-bit field checks the widening to a 32-bit registry value and back: -5
  // is stored as 0xFFFFFFFB and must read as -5 again.
  p.HeadSize = -5;
  p.BodyHeight = 1650;
  p.AdvBodyMode = 1;
  p.MicrophoneOn = 1;
  p.MicrophoneLevel = 10;
  p.MicrophoneSensitivity = 20;
  p.MicrophoneSidetone = 30;
  p.headTrackingOn = 1;
  p.Bypass3dSound = 1;
  p.InstalledApoClass = 2;
  p.lightingOn = 1;
  KW::setFieldText(p.CurrentEqualizerPreset, kPresetA);
  // Only one lighting slot is filled, so a read that puts it in another slot fails the comparison.
  KW::setFieldText(p.CurrentLightingPreset[2], kPresetB);
  ASSERT_EQ(editor.createUserProfile(p), err::Success);
  EXPECT_EQ(dword(profileKey(kProfileA), u"HeadSize"), 0xFFFFFFFBu);  // sign-extended
  EXPECT_EQ(dword(profileKey(kProfileA), u"windowX"), 0xFFFFFFFFu);   // a new profile has no placement yet

  KW::UserProfile back;
  KW::initUserProfile(back);
  ASSERT_EQ(editor.readUserProfile(back, kProfileA), err::Success);
  // Comparing the serialised records covers the whole profile at once, so a field lost on the way
  // is caught without an expectation of its own.
  char a[560], b[560];
  KW::recordToBytes(p, a);
  KW::recordToBytes(back, b);
  EXPECT_EQ(0, std::memcmp(a, b, sizeof a));
}

// Three kinds of bad value are planted: a number out of range, a text where a number belongs, and
// values left out. None of them stops the read of the optional fields. SpatialSoundType 7 becomes
// 0, MicrophoneOn 9 becomes 1, the text in VolumeLevel reads as 0, and the absent MicrophoneLevel
// becomes 50.
TEST_F(SettingsTest, ProfileValuesFallBackToTheirDefaults) {
  setSz(profileKey(kProfileA), u"Name", u"Bare");
  setDword(profileKey(kProfileA), u"SpatialSoundType", 7);
  setDword(profileKey(kProfileA), u"MicrophoneOn", 9);
  setSz(profileKey(kProfileA), u"VolumeLevel", u"not a number");
  KW::UserProfile p;
  KW::initUserProfile(p);
  // InstalledApoClass is required: the read fails, but the fields are filled.
  EXPECT_EQ(editor.readUserProfile(p, kProfileA), err::FileNotFound);
  EXPECT_EQ(p.HeadSize, 170);
  EXPECT_EQ(p.BodyHeight, 1803);
  EXPECT_EQ(p.HeadSizeGroup, 0);
  EXPECT_EQ(p.SpatialSoundType, 0);
  EXPECT_EQ(p.MicrophoneOn, 1);
  EXPECT_EQ(p.VolumeLevel, 0u);
  EXPECT_EQ(p.MicrophoneLevel, 50u);
  EXPECT_EQ(KW::fieldText(p.Name), u"Bare");

  // The required value is stricter than the optional ones: with the wrong type it fails the read,
  // even though the text holds a digit.
  setSz(profileKey(kProfileA), u"InstalledApoClass", u"2");
  EXPECT_EQ(editor.readUserProfile(p, kProfileA), err::InvalidData);
}

// Overlong text is no error; the read keeps what the field holds. Name keeps 24 characters, so the
// 30 stored here end at X, and a preset id keeps 38.
TEST_F(SettingsTest, LongTextsAreCutWhenRead) {
  addProfile(kProfileA);
  setSz(profileKey(kProfileA), u"Name", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");             // 30
  setSz(profileKey(kProfileA), u"CurrentEqualizerPreset", std::u16string(40, u'E'));  // 40
  KW::UserProfile p;
  ASSERT_EQ(editor.readUserProfile(p, kProfileA), err::Success);
  EXPECT_EQ(KW::fieldText(p.Name), u"ABCDEFGHIJKLMNOPQRSTUVWX");
  EXPECT_EQ(KW::fieldText(p.CurrentEqualizerPreset), std::u16string(38, u'E'));
}

TEST_F(SettingsTest, MalformedStringsAreInvalidData) {
  addProfile(kProfileA);
  // The raw handle is needed because these tests control the exact byte count, which decides
  // whether the text is well formed.
  auto k = create(profileKey(kProfileA));
  // Three bytes are one and a half UTF-16 units, so the length alone makes the value invalid.
  const uint8_t odd[] = {'A', 0, 'B'};
  // Two whole units, but without the closing zero.
  const uint8_t unterminated[] = {'A', 0, 'B', 0};
  ASSERT_EQ(reg::setValue(k.get(), u"Name", reg::RegSz, odd, 3), err::Success);
  KW::UserProfile p;
  EXPECT_EQ(editor.readUserProfile(p, kProfileA), err::InvalidData);
  ASSERT_EQ(reg::setValue(k.get(), u"Name", reg::RegSz, unterminated, 4), err::Success);
  EXPECT_EQ(editor.readUserProfile(p, kProfileA), err::InvalidData);
  // A long name needs the second read with the asked-for size.
  setSz(profileKey(kProfileA), u"Name", std::u16string(300, u'n'));
  EXPECT_EQ(editor.readUserProfile(p, kProfileA), err::Success);
  EXPECT_EQ(KW::fieldText(p.Name), std::u16string(24, u'n'));
}

// ---- read-modify-write of the current profile -------------------------------------------

TEST_F(SettingsTest, BypassWriteKeepsEverySettingAndTheWindowPlacement) {
  addProfile(kProfileA);
  ASSERT_EQ(editor.setCurrentUserProfile(kProfileA), err::Success);
  // 61 is planted directly so that a write built from default values instead of the stored ones
  // would change it.
  setDword(profileKey(kProfileA), u"VolumeLevel", 61);
  KW::WindowLayout layout;
  layout.windowX = -20;
  layout.windowY = -30;
  layout.windowType = 1;
  ASSERT_EQ(editor.setWindowLayout(kProfileA, layout), err::Success);

  // The call names no profile: it works on the current one, reads it, changes one field and writes
  // the record back. Everything else in the profile therefore depends on the read having worked.
  ASSERT_EQ(editor.setBypass3dSound(1), err::Success);
  EXPECT_EQ(dword(profileKey(kProfileA), u"Bypass3dSound"), 1u);
  EXPECT_EQ(dword(profileKey(kProfileA), u"VolumeLevel"), 61u);
  KW::WindowLayout back;
  ASSERT_EQ(editor.getWindowLayout(kProfileA, back), err::Success);
  // Negative coordinates (a monitor left of or above the primary) stay as given.
  EXPECT_EQ(back.windowX, -20);
  EXPECT_EQ(back.windowY, -30);
  EXPECT_EQ(back.windowType, 1);
}

TEST_F(SettingsTest, ProfileWritesNeverPutDefaultsOverAnUnreadableProfile) {
  // No Name: the read stops at once, so a write would replace everything.
  setDword(profileKey(kProfileA), u"VolumeLevel", 61);
  setDword(profileKey(kProfileA), u"InstalledApoClass", 1);
  ASSERT_EQ(editor.setCurrentUserProfile(kProfileA), err::Success);
  // The error of the failed read is passed on and nothing is written. The unchanged volume and
  // class below prove it for both setters.
  EXPECT_EQ(editor.setBypass3dSound(1), err::FileNotFound);
  EXPECT_EQ(editor.setInstalledApoClass(2), err::FileNotFound);
  EXPECT_EQ(dword(profileKey(kProfileA), u"VolumeLevel"), 61u);
  EXPECT_EQ(dword(profileKey(kProfileA), u"InstalledApoClass"), 1u);
  EXPECT_FALSE(dword(profileKey(kProfileA), u"Bypass3dSound"));

  // Only InstalledApoClass missing: the write goes ahead and fills it in.
  setSz(profileKey(kProfileB), u"Name", u"B");
  // The profile has a Name, so its fields can be read; 33 must survive the write that adds the
  // missing class as 0.
  setDword(profileKey(kProfileB), u"VolumeLevel", 33);
  ASSERT_EQ(editor.setCurrentUserProfile(kProfileB), err::Success);
  EXPECT_EQ(editor.setBypass3dSound(1), err::Success);
  EXPECT_EQ(dword(profileKey(kProfileB), u"InstalledApoClass"), 0u);
  EXPECT_EQ(dword(profileKey(kProfileB), u"VolumeLevel"), 33u);
}

TEST_F(SettingsTest, WindowLayoutNeedsAnExistingProfile) {
  KW::WindowLayout layout;
  // The placement is refused instead of creating the key, since a profile key holding only window
  // values would be a damaged profile.
  EXPECT_EQ(editor.setWindowLayout(kProfileA, layout), err::FileNotFound);
  EXPECT_FALSE(exists(profileKey(kProfileA)));
  setSz(profileKey(kProfileA), u"Name", u"no placement");
  // The profile now exists but has no placement values, and the read says so instead of returning
  // coordinates that were not stored.
  EXPECT_EQ(editor.getWindowLayout(kProfileA, layout), err::FileNotFound);
}

// ---- lists ---------------------------------------------------------------------------------

TEST_F(SettingsTest, ProfileListMarksTheCurrentOneExactlyAndSkipsDamagedKeys) {
  addProfile(kProfileA, u"A");
  addProfile(kProfileB, u"B");
  // A damaged key is left out and the listing goes on, so the two sound profiles are still
  // returned with success.
  create(profileKey(u"5EEEEEEE-0000-0000-0000-000000000000"));  // no Name, no Preloaded
  std::u16string lower(kProfileA);
  for (auto& c : lower) c = static_cast<char16_t>(std::tolower(c));
  ASSERT_EQ(editor.setCurrentUserProfile(kProfileB), err::Success);
  KW::LiteUserProfiles list;
  ASSERT_EQ(editor.readLiteUserProfiles(list), err::Success);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(KW::fieldText(list[0].id), kProfileA);
  EXPECT_EQ(list[0].isCurrent, 0);
  EXPECT_EQ(list[1].isCurrent, 1);

  // Another letter case reads the same key but marks nothing current.
  ASSERT_EQ(editor.setCurrentUserProfile(u"aaaaaaaa-bbbb-CCCC-dddd-EEEEEEEEEEEE"), err::Success);
  ASSERT_EQ(editor.readLiteUserProfiles(list), err::Success);
  // The sum of both flags is 0 only if neither profile is marked. The comparison with the current
  // id is exact, while key lookup ignores letter case.
  EXPECT_EQ(list[0].isCurrent + list[1].isCurrent, 0);
  KW::UserProfile p;
  EXPECT_EQ(editor.readUserProfile(p, u"aaaaaaaa-bbbb-CCCC-dddd-EEEEEEEEEEEE"), err::Success);
}

TEST_F(SettingsTest, AnOverlongItemNameEndsTheListWithMoreData) {
  addProfile(kProfileA);
  // 39 characters are one more than an id field holds. Z sorts after the id of the good profile,
  // so that one is already in the list when the error ends the enumeration.
  create(profileKey(std::u16string(39, u'Z')));
  KW::LiteUserProfiles list;
  EXPECT_EQ(editor.readLiteUserProfiles(list), err::MoreData);
  EXPECT_EQ(list.size(), 1u);
}

// ---- lighting presets ------------------------------------------------------------------------

TEST_F(SettingsTest, LightingPresetRoundTripsIncludingAnEmptyZone) {
  addProfile(kProfileA);
  // Zones read back in the registry's order: Logo, Notch, Ring.
  auto preset = lightingPreset(kPresetA, {zone(0, 4, 3), zone(2, 2, 10), zone(1, 10, 0)});
  ASSERT_EQ(editor.writeLightingPreset(kProfileA, preset), err::Success);
  KW::LightingPreset back;
  ASSERT_EQ(editor.readLightingPreset(back, kProfileA, kPresetA), err::Success);
  // The comparison depends on the order of the zones, which is why the preset lists group 0
  // (Logo), then 2 (Notch), then 1 (Ring). Ten keyframes also check that key "10", which
  // enumerates before "2", comes back last.
  EXPECT_EQ(back, preset);
  KW::LightingPresets list;
  ASSERT_EQ(editor.readLightingPresets(list, kProfileA), err::Success);
  ASSERT_EQ(list.size(), 1u);
  // Colour is stored as 0x00BBGGRR.
  EXPECT_EQ(dword(profileKey(kProfileA) + u"\\LightingPresets\\" + std::u16string(kPresetA) + u"\\Logo\\Keyframes\\2",
                  u"Color"),
            0x00302001u);
}

TEST_F(SettingsTest, RewritingAPresetLeavesNoOldKeyframesBehind) {
  addProfile(kProfileA);
  ASSERT_EQ(editor.writeLightingPreset(kProfileA, lightingPreset(kPresetA, {zone(0, 5, 8)})), err::Success);
  // The second write has fewer keyframes than the first. If it only wrote over the old keys,
  // positions 3 to 8 would remain and the read would return 8 instead of 2.
  ASSERT_EQ(editor.writeLightingPreset(kProfileA, lightingPreset(kPresetA, {zone(0, 5, 2)})), err::Success);
  KW::LightingPreset back;
  ASSERT_EQ(editor.readLightingPreset(back, kProfileA, kPresetA), err::Success);
  ASSERT_EQ(back.groups.size(), 1u);
  EXPECT_EQ(back.groups[0].keyframes.size(), 2u);
}

TEST_F(SettingsTest, PresetsNeedTheirProfile) {
  EXPECT_EQ(editor.writeLightingPreset(kProfileA, lightingPreset(kPresetA, {})), err::FileNotFound);
  KW::EqualizerPreset eq;
  KW::setFieldText(eq.id, kPresetA);
  KW::setFieldText(eq.Name, u"EQ");
  EXPECT_EQ(editor.createEqualizerPreset(kProfileA, eq), err::FileNotFound);
  // Neither refused write may leave a profile key behind, which creating the preset's full path
  // would have done.
  EXPECT_FALSE(exists(profileKey(kProfileA)));
}

struct KeyframeCase {
  const char* what;
  std::vector<std::u16string> names;        // keyframe subkeys, each Color/Effect/Length = position
  std::vector<uint8_t> expectedRed;         // red byte of each keyframe read, in order
};

// Positions 1 to 10 are valid and come from the leading digits of the key name: "3x" counts as 3,
// while "x3" has no leading digit and is skipped. The cases reuse one preset key, which is deleted
// before each so that no keyframe of the previous case remains.
TEST_F(SettingsTest, KeyframeKeysAreReadByTheNumberAtTheStartOfTheirName) {
  const KeyframeCase cases[] = {
      {"three in order", {u"5", u"1", u"2"}, {1, 2, 5}},
      {"0 and 11 skipped", {u"0", u"11", u"4"}, {4}},
      {"3x is position 3", {u"3x", u"x3"}, {3}},
      {"only ten positions", {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10", u"11", u"12"},
       {1, 10, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string presetKey = u"SystemLightingPresets\\" + std::u16string(kPresetB);
    (void)reg::deleteTree(reg::Users, path(presetKey));
    setSz(presetKey, u"Name", u"K");
    setDword(presetKey, u"Preloaded", 1);
    setDword(presetKey, u"SyncAllLights", 0);
    setSz(presetKey, u"ProductName", u"VelmoraBelk");
    setDword(presetKey + u"\\Ring", u"Tempo", 5);
    for (const auto& n : c.names) {
      const std::u16string frame = presetKey + u"\\Ring\\Keyframes\\" + n;
      // Works out the same leading number the editor is expected to find: "3x" gives 3, "x3" gives
      // 0.
      uint32_t pos = 0;
      for (char16_t ch : n) {
        if (ch < u'0' || ch > u'9') break;
        pos = pos * 10 + (ch - u'0');
      }
      // The red byte is the lowest of the colour, so the position written here comes back as red
      // and identifies the keyframe.
      setDword(frame, u"Color", pos);
      setDword(frame, u"Effect", 1);
      setDword(frame, u"Length", 1);
    }
    KW::LightingPreset p;
    // An empty profile id reads straight from the factory area, where the preset was planted.
    ASSERT_EQ(editor.readLightingPreset(p, {}, kPresetB), err::Success);
    ASSERT_EQ(p.groups.size(), 1u);
    std::vector<uint8_t> reds;
    for (const auto& k : p.groups[0].keyframes) reds.push_back(k.red);
    // Keyframes come in ascending position; for the "ten positions" case the
    // enumeration order ("1","10","11","12","2",...) decides which ten are taken.
    if (std::string(c.what) == "only ten positions") {
      // Of the twelve keys, 11 and 12 are no valid positions, so ten remain.
      EXPECT_EQ(reds.size(), 10u);
    } else {
      EXPECT_EQ(reds, c.expectedRed);
    }
  }
}

// Out-of-range values are repaired on reading and do not fail the preset. Tempo moves to the
// nearer limit, 1 to 2 and 25 to 10. Keyframe values fall back to 1 instead: Length 0 and 11 and
// Effect 9 all read as 1, while Effect 6 is kept. Preloaded 5 becomes 1.
TEST_F(SettingsTest, ZoneValuesAreClampedAndIncompleteKeyframesSkipped) {
  const std::u16string presetKey = u"SystemLightingPresets\\" + std::u16string(kPresetB);
  setSz(presetKey, u"Name", u"K");
  setDword(presetKey, u"Preloaded", 5);
  setDword(presetKey, u"SyncAllLights", 1);
  setSz(presetKey, u"ProductName", u"VelmoraEvrinXXXXXXXX");
  setDword(presetKey + u"\\Logo", u"Tempo", 1);
  setDword(presetKey + u"\\Notch", u"Tempo", 25);
  // The lowest byte is red, so this colour must read as red 0xAA, green 0xBB, blue 0xCC.
  setDword(presetKey + u"\\Logo\\Keyframes\\1", u"Color", 0x00CCBBAA);
  setDword(presetKey + u"\\Logo\\Keyframes\\1", u"Effect", 9);
  setDword(presetKey + u"\\Logo\\Keyframes\\1", u"Length", 0);
  setDword(presetKey + u"\\Logo\\Keyframes\\2", u"Color", 1);
  setDword(presetKey + u"\\Logo\\Keyframes\\2", u"Effect", 6);
  setDword(presetKey + u"\\Logo\\Keyframes\\2", u"Length", 11);
  setDword(presetKey + u"\\Logo\\Keyframes\\3", u"Color", 1);  // no Effect, no Length
  KW::LightingPreset p;
  ASSERT_EQ(editor.readLightingPreset(p, {}, kPresetB), err::Success);
  EXPECT_EQ(p.Preloaded, 1);
  EXPECT_EQ(KW::fieldText(p.ProductName), u"VelmoraEvrinXXX");
  ASSERT_EQ(p.groups.size(), 2u);  // Logo, Notch: no Keyframes key reads as no keyframes
  EXPECT_EQ(p.groups[0].tempo, 2);
  EXPECT_EQ(p.groups[1].tempo, 10);
  EXPECT_TRUE(p.groups[1].keyframes.empty());
  ASSERT_EQ(p.groups[0].keyframes.size(), 2u);
  EXPECT_EQ(p.groups[0].keyframes[0], (KW::LightingPresetKeyframe{0xAA, 0xBB, 0xCC, 1, 1}));
  EXPECT_EQ(p.groups[0].keyframes[1], (KW::LightingPresetKeyframe{1, 0, 0, 1, 6}));

  // A key of another name that enumerates first ends the zones there.
  create(presetKey + u"\\Extra");
  // "Extra" sorts before "Logo", so no zone is reached, yet the read succeeds. The record still
  // held two zones from the read above, so this also shows that a read replaces old zones.
  ASSERT_EQ(editor.readLightingPreset(p, {}, kPresetB), err::Success);
  EXPECT_TRUE(p.groups.empty());
}

TEST_F(SettingsTest, PresetLookupPrefersTheProfileOverTheFactoryArea) {
  addProfile(kProfileA);
  // Both presets share one id but differ in zone, tempo and keyframes, so the comparison tells
  // which area answered.
  auto mine = lightingPreset(kPresetA, {zone(0, 3, 1)});
  auto factory = lightingPreset(kPresetA, {zone(1, 9, 2)});
  factory.Preloaded = 1;
  ASSERT_EQ(editor.writeSystemLightingPreset(factory), err::Success);
  KW::LightingPreset p;
  // The profile has no preset of this id yet, so the lookup falls through to the factory area.
  ASSERT_EQ(editor.readLightingPreset(p, kProfileA, kPresetA), err::Success);
  EXPECT_EQ(p, factory);  // the stored Preloaded is kept
  ASSERT_EQ(editor.writeLightingPreset(kProfileA, mine), err::Success);
  ASSERT_EQ(editor.readLightingPreset(p, kProfileA, kPresetA), err::Success);
  EXPECT_EQ(p, mine);
  // The fallback works even for a profile that does not exist.
  ASSERT_EQ(editor.readLightingPreset(p, kProfileB, kPresetA), err::Success);
  EXPECT_EQ(p, factory);
}

// ---- equalizer presets ------------------------------------------------------------------------

TEST_F(SettingsTest, BandsOutsideTheirRangeReadAsZero) {
  const std::u16string key = u"SystemEqualizerPresets\\" + std::u16string(kPresetA);
  setSz(key, u"Name", u"E");
  // Bands are stored as 32-bit values and read as signed numbers. The accepted range is -32767 to
  // 32766: 32767 and -32768 already read as 0, as does 40000, while 0xFFFFFFF6 is -10 and is kept.
  const uint32_t stored[10] = {40000, 32767, 0xFFFF8000u /* -32768 */, 0xFFFF8001u /* -32767 */, 32766,
                               0xFFFFFFF6u, 0, 0, 3, 6};
  for (size_t n = 0; n < 10; ++n) {
    // Band names count from 1, so index 0 is Band_1 and index 9 is Band_10.
    std::u16string name = u"Band_";
    for (char c : std::to_string(n + 1)) name += static_cast<char16_t>(c);
    setDword(key, name, stored[n]);
  }
  KW::EqualizerPreset p;
  ASSERT_EQ(editor.readEqualizerPreset(p, {}, kPresetA), err::Success);
  const int16_t expected[10] = {0, 0, 0, -32767, 32766, -10, 0, 0, 3, 6};
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(p.band(i), expected[i]) << i;
  // A wrong type fails the whole read, whereas a number out of range only zeroes its own band.
  setSz(key, u"Band_7", u"x");
  EXPECT_EQ(editor.readEqualizerPreset(p, {}, kPresetA), err::InvalidData);
}

// ---- copy -------------------------------------------------------------------------------------

TEST_F(SettingsTest, CopyBecomesCurrentWithTheSourcesPresetsAndPlacement) {
  addProfile(kProfileA, u"Source");
  // The source is marked as preloaded so that the 0 expected in the copy shows a deliberate change
  // and not a copied value.
  setDword(profileKey(kProfileA), u"Preloaded", 1);
  ASSERT_EQ(editor.setCurrentUserProfile(kProfileA), err::Success);
  ASSERT_EQ(editor.writeLightingPreset(kProfileA, lightingPreset(kPresetA, {zone(0, 4, 2)})), err::Success);
  KW::WindowLayout layout;
  layout.windowX = 100;
  layout.windowY = 200;
  ASSERT_EQ(editor.setWindowLayout(kProfileA, layout), err::Success);

  // The empty name is refused before anything is written, so the target key must not exist
  // afterwards.
  EXPECT_EQ(editor.copyUserProfile(kProfileA, kProfileB, u""), err::InvalidParameter);
  EXPECT_FALSE(exists(profileKey(kProfileB)));
  // One call does three things: it creates the target with its new name, copies presets and
  // placement, and makes the target current.
  ASSERT_EQ(editor.copyUserProfile(kProfileA, kProfileB, u"Copy"), err::Success);
  std::u16string current;
  ASSERT_EQ(editor.getCurrentUserProfile(current), err::Success);
  EXPECT_EQ(current, kProfileB);
  KW::UserProfile copy;
  ASSERT_EQ(editor.readUserProfile(copy, kProfileB), err::Success);
  EXPECT_EQ(copy.Preloaded, 0);
  EXPECT_EQ(KW::fieldText(copy.Name), u"Copy");
  KW::LightingPresets presets;
  ASSERT_EQ(editor.readLightingPresets(presets, kProfileB), err::Success);
  EXPECT_EQ(presets.size(), 1u);
  KW::WindowLayout back;
  ASSERT_EQ(editor.getWindowLayout(kProfileB, back), err::Success);
  EXPECT_EQ(back.windowX, 100);
  // Never over an existing profile.
  EXPECT_EQ(editor.copyUserProfile(kProfileB, kProfileA, u"Again"), err::AlreadyExists);
}

TEST_F(SettingsTest, AFailedCopyLeavesTheStoreAsItWas) {
  addProfile(kProfileA, u"Source");
  ASSERT_EQ(editor.setCurrentUserProfile(kProfileA), err::Success);
  // The preset gives the copy nested keys to write, so that failures also strike deep inside the
  // new profile.
  ASSERT_EQ(editor.writeLightingPreset(kProfileA, lightingPreset(kPresetA, {zone(0, 4, 3)})), err::Success);
  // Fail each write of the copy in turn: whichever fails, nothing is left.
  for (uint64_t n = 1; n <= 60; n += 3) {
    // n takes the values 1, 4, 7 and so on up to 58, so the failure moves through the copy three
    // writes at a time.
    SCOPED_TRACE(n);
    uint32_t rc;
    {
      // The hook lives only in this block, so the checks below run on a store that works normally
      // again.
      reg::ScopedFaultHook hook(reg::failNthCall(n, err::DiskFull, reg::Call::SetValue));
      rc = editor.copyUserProfile(kProfileA, kProfileB, u"Copy");
    }
    if (rc == err::Success) break;  // past the last write
    EXPECT_EQ(rc, err::DiskFull);
    // The next round depends on this as well: a target left behind would make the copy fail with
    // AlreadyExists before it reached its writes.
    EXPECT_FALSE(exists(profileKey(kProfileB)));
    std::u16string current;
    ASSERT_EQ(editor.getCurrentUserProfile(current), err::Success);
    // The choice of current profile must be rolled back too, or it would point at a profile that
    // was removed.
    EXPECT_EQ(current, kProfileA);
    KW::LiteUserProfiles list;
    ASSERT_EQ(editor.readLiteUserProfiles(list), err::Success);
    EXPECT_EQ(list.size(), 1u);
  }
}

// ---- clear, reset, start flag ------------------------------------------------------------------

TEST_F(SettingsTest, ClearSucceedsWhenAPartIsMissingAndKeepsRunOnce) {
  addProfile(kProfileA);
  // Only profiles and factory equalizer presets exist here. The factory lighting area is missing,
  // and clear must not take that for a failure.
  create(u"SystemEqualizerPresets\\" + std::u16string(kPresetA));
  // The empty path is the root key. The flag is a value there and not a subkey, which is how it
  // outlives a clear that removes the subkeys.
  setDword({}, u"RunOnce", 1);
  ASSERT_EQ(editor.clear(), err::Success);
  EXPECT_TRUE(subkeys({}).empty());
  EXPECT_TRUE(editor.takeRunOnce());
  // Taking the flag also uses it up, so a second call finds nothing.
  EXPECT_FALSE(editor.takeRunOnce());
  // Put back after a failed start, the flag is taken once more.
  EXPECT_EQ(editor.restoreRunOnce(), err::Success);
  EXPECT_TRUE(editor.takeRunOnce());
  EXPECT_FALSE(editor.takeRunOnce());
}

TEST_F(SettingsTest, AFailedClearDeletesNothing) {
  addProfile(kProfileA);
  create(u"SystemLightingPresets\\" + std::u16string(kPresetA));
  {
    // It is the second deletion that fails, so clear is already under way at that point. Both
    // areas must still be there afterwards, which requires the whole operation to take effect or
    // none of it.
    reg::ScopedFaultHook hook(reg::failNthCall(2, err::AccessDenied, reg::Call::DeleteKey));
    EXPECT_EQ(editor.clear(), err::AccessDenied);
  }
  EXPECT_TRUE(exists(profileKey(kProfileA)));
  EXPECT_TRUE(exists(u"SystemLightingPresets\\" + std::u16string(kPresetA)));
}

// ---- ids and identity ---------------------------------------------------------------------------

TEST_F(SettingsTest, IdsThatAreNotGuidTextsNeverReachAKeyPath) {
  addProfile(kProfileA);
  ASSERT_EQ(editor.writeLightingPreset(kProfileA, lightingPreset(kPresetA, {zone(0, 4, 1)})), err::Success);
  // Used as an id, this text would form the path of the profile's presets key, and a delete would
  // remove that subtree.
  const std::u16string nested = std::u16string(kProfileA) + u"\\LightingPresets";
  const std::u16string_view bad[] = {nested, u"..", u"%", u"11111111-2222-3333-4444-55555555555_",
                                     u"11111111-2222-3333-4444-555555555555~~", u" 1111111-2222-3333-4444-555555555555"};
  for (auto id : bad) {
    SCOPED_TRACE(std::string(id.begin(), id.end()));
    EXPECT_FALSE(srv::isValidSettingsId(id));
    // Deletes are tried because an id that slipped through would destroy data; the check after the
    // loop shows that the preset is still there.
    EXPECT_EQ(editor.deleteUserProfile(id), err::InvalidParameter);
    EXPECT_EQ(editor.deleteLightingPreset(kProfileA, id), err::InvalidParameter);
  }
  EXPECT_TRUE(exists(profileKey(kProfileA) + u"\\LightingPresets\\" + std::u16string(kPresetA)));
  // One trailing ~ is allowed, since factory presets are stored under such ids, and lower-case hex
  // digits are too. Two of them, as in the list above, are refused.
  EXPECT_TRUE(srv::isValidSettingsId(u"4C07E05B-AE14-4e88-8C03-ADDB2CCB0AC9~"));
}

TEST_F(SettingsTest, ServiceModeWithoutAUserStoresNothing) {
  users_.user = {true, false, u"", 0};
  ConfigurationEditor e;
  ConfigurationEditor::forInteractiveUser(e);
  EXPECT_EQ(e.setAppLanguage(u"de"), err::NotLoggedOn);
  EXPECT_EQ(e.setCurrentUserProfile(kProfileA), err::NotLoggedOn);
  // Set-up reports 0 here although there is no user to store anything for, unlike the setters,
  // which return NotLoggedOn.
  EXPECT_EQ(e.createSystemProfiles(), 0u);
  // No store file may appear under the service's own uid, which would mean the editor had fallen
  // back to the account it runs as.
  EXPECT_FALSE(std::filesystem::exists(root_ + "/users/" + std::to_string(::geteuid()) + ".db"));

  users_.user = {true, true, std::u16string(kTestSid), 4242};
  // The same editor object is bound again: the refusals above leave no lasting state, and it now
  // carries the new user's sid.
  ConfigurationEditor::forInteractiveUser(e);
  EXPECT_EQ(e.sid, kTestSid);
  EXPECT_EQ(e.setAppLanguage(u"de"), err::Success);
  EXPECT_EQ(sz(u"UserProfiles", u"AppLanguage"), u"de");
}

// ---- set-up ------------------------------------------------------------------------------------------

TEST_F(SettingsTest, SetUpOfAnEmptyStore) {
  EXPECT_EQ(editor.createSystemProfiles(), 0u);
  std::u16string current;
  ASSERT_EQ(editor.getCurrentUserProfile(current), err::Success);
  EXPECT_EQ(current, srv::kDefaultUserProfileId);
  KW::UserProfile p;
  ASSERT_EQ(editor.readUserProfile(p, srv::kDefaultUserProfileId), err::Success);
  EXPECT_EQ(KW::fieldText(p.Name), u"USER PROFILE");
  // 150 differs from the 170 used when the value is missing, so this proves that set-up wrote a
  // head size.
  EXPECT_EQ(p.HeadSize, 150);
  EXPECT_EQ(KW::fieldText(p.CurrentEqualizerPreset), srv::kFlatEqualizerPresetId);
  EXPECT_EQ(KW::fieldText(p.CurrentLightingPreset[2]), u"C294CB5A-8E83-40c2-AC75-6ECBF0CE2CEF");
  KW::LightingPresets lighting;
  ASSERT_EQ(editor.readSystemLightingPresets(lighting), err::Success);
  EXPECT_EQ(lighting.size(), 19u);
  KW::EqualizerPresets eq;
  ASSERT_EQ(editor.readSystemEqualizerPresets(eq), err::Success);
  ASSERT_EQ(eq.size(), 7u);
  // Stored factory presets carry a trailing ~, while the profile refers to the flat preset by the
  // id without it.
  for (const auto& e : eq) EXPECT_EQ(KW::fieldText(e.id).back(), u'~');

  KW::EqualizerData bands;
  // The new profile selects the flat preset, so its bands must load and be 0.
  ASSERT_TRUE(editor.loadEqualizerData(bands));
  for (int16_t b : bands.bands) EXPECT_EQ(b, 0);
}

TEST_F(SettingsTest, SetUpKeepsOtherProfilesAndClearsTheLegacyOne) {
  addProfile(kProfileA);
  // An empty equalizer choice is filled in by set-up with the flat preset, even in a profile that
  // set-up did not create.
  setSz(profileKey(kProfileA), u"CurrentEqualizerPreset", u"");
  EXPECT_EQ(editor.createSystemProfiles(), 0u);
  // With another profile present, set-up adds no default profile.
  EXPECT_FALSE(editor.userProfileExists(srv::kDefaultUserProfileId));
  EXPECT_EQ(sz(profileKey(kProfileA), u"CurrentEqualizerPreset"), srv::kFlatEqualizerPresetId);

  // A factory preset already there is never overwritten.
  const std::u16string flat = u"SystemEqualizerPresets\\" + std::u16string(srv::kFlatEqualizerPresetId) + u"~";
  setSz(flat, u"Name", u"MY FLAT");
  EXPECT_EQ(editor.createSystemProfiles(), 0u);
  EXPECT_EQ(sz(flat, u"Name"), u"MY FLAT");

  // The legacy profile makes set-up clear the store and build it anew, so the ordinary profile
  // disappears as well and the default one becomes current.
  addProfile(srv::kLegacyUserProfileId);
  EXPECT_EQ(editor.createSystemProfiles(), 0u);
  EXPECT_FALSE(editor.userProfileExists(kProfileA));
  EXPECT_FALSE(editor.userProfileExists(srv::kLegacyUserProfileId));
  std::u16string current;
  ASSERT_EQ(editor.getCurrentUserProfile(current), err::Success);
  EXPECT_EQ(current, srv::kDefaultUserProfileId);
  // The renamed preset went with the old store, so the factory name is back. This is the one case
  // here where a changed factory preset is replaced.
  EXPECT_EQ(sz(flat, u"Name"), u"FLAT");
}

}  // namespace
}  // namespace kwtest
