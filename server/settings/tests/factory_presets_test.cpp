/*
 * Checks the built-in lighting and equalizer presets in three ways: against a golden text file,
 * against fixed counts and sizes, and against bytes of one encoded record. allLighting joins the
 * four per-model lists, and describe turns them and the equalizer list into text lines for the
 * golden comparison. The order of the four calls matters twice: it sets the line order expected in
 * the golden file, and it is the model order that the shape test walks.
 */
#include <fstream>
#include <sstream>

#include "common/codec.h"
#include "platform/text.h"
#include "protocol/shared_constants.h"
#include "server/settings/factory_presets.h"
#include "server/settings/tests/settings_fixture.h"

namespace kwtest {
namespace {

// Indexed by the zone number of a group, so that number must be 0, 1 or 2.
const char* const kZoneNames[] = {"Logo", "Ring", "Notch"};

std::string narrow(std::u16string_view s) { return kwplat::toUtf8(std::u16string(s)); }

// One line per preset, in the form of the committed golden file:
//   L|model|id|name|Logo:tempo:RRGGBB/length/effect,...;Ring:...;Notch:...
//   E|id|name|b1,...,b10
std::vector<std::string> describe(const KW::LightingPresets& lighting, const KW::EqualizerPresets& equalizer) {
  std::vector<std::string> lines;
  for (const auto& p : lighting) {
    std::ostringstream out;
    out << "L|" << narrow(KW::fieldText(p.ProductName)) << '|' << narrow(KW::fieldText(p.id)) << '|'
        << narrow(KW::fieldText(p.Name)) << '|';
    for (size_t g = 0; g < p.groups.size(); ++g) {
      const auto& group = p.groups[g];
      // The int casts make the stream print numbers even where a field is a character-sized type.
      out << (g ? ";" : "") << kZoneNames[group.group] << ':' << int(group.tempo) << ':';
      for (size_t k = 0; k < group.keyframes.size(); ++k) {
        const auto& f = group.keyframes[k];
        char rgb[8];
        // Six hex digits and the terminator take 7 of the 8 bytes, as long as each colour part is
        // at most 255.
        std::snprintf(rgb, sizeof rgb, "%02X%02X%02X", f.red, f.green, f.blue);
        out << (k ? "," : "") << rgb << '/' << int(f.length) << '/' << int(f.effect);
      }
    }
    lines.push_back(out.str());
  }
  for (const auto& p : equalizer) {
    std::ostringstream out;
    out << "E|" << narrow(KW::fieldText(p.id)) << '|' << narrow(KW::fieldText(p.Name)) << '|';
    for (size_t i = 0; i < KW::kEqualizerBandCount; ++i) out << (i ? "," : "") << p.band(i);
    lines.push_back(out.str());
  }
  return lines;
}

// Each call adds to the same list. EXPECT is used because ASSERT cannot stand in a function that
// returns a value.
KW::LightingPresets allLighting() {
  KW::LightingPresets list;
  EXPECT_EQ(srv::factoryLightingPresetsVelmoraBelk(list), 0);
  EXPECT_EQ(srv::factoryLightingPresetsVelmoraCindra(list), 0);
  EXPECT_EQ(srv::factoryLightingPresetsVelmoraDask(list), 0);
  EXPECT_EQ(srv::factoryLightingPresetsVelmoraEvrin(list), 0);
  return list;
}

TEST(FactoryPresets, MatchTheGoldenTables) {
  KW::EqualizerPresets equalizer;
  ASSERT_EQ(srv::factoryEqualizerPresets(equalizer), 0);
  const auto lines = describe(allLighting(), equalizer);
  std::ifstream golden(KW_SETTINGS_TEST_DATA "/factory_presets.golden");
  ASSERT_TRUE(golden.good());
  std::vector<std::string> expected;
  for (std::string line; std::getline(golden, line);) expected.push_back(line);
  // Equal sizes are required before the loop, since it indexes both lists with the same i.
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
}

TEST(FactoryPresets, ShapeOfTheLightingPresets) {
  const auto list = allLighting();
  ASSERT_EQ(list.size(), 19u);
  const size_t perModel[] = {4, 4, 5, 6};
  size_t index = 0, zones = 0, keyframes = 0, encoded = 0;
  for (size_t m = 0; m < 4; ++m) {
    // Each model starts with its default preset.
    EXPECT_EQ(KW::fieldText(list[index].id), KW::kModelDefaultLightingPreset[m].presetId);
    // index runs on across the models, so their first presets are at 0, 4, 8 and 13.
    for (size_t i = 0; i < perModel[m]; ++i, ++index) {
      const auto& p = list[index];
      EXPECT_EQ(KW::fieldText(p.ProductName), KW::kModelNames[m]);
      EXPECT_EQ(p.Preloaded, 1);
      EXPECT_EQ(p.SyncAllLights, 0);
      ASSERT_EQ(p.groups.size(), 3u);
      for (uint8_t g = 0; g < 3; ++g) {
        EXPECT_EQ(p.groups[g].group, g);
        EXPECT_GE(p.groups[g].keyframes.size(), 1u);
        EXPECT_LE(p.groups[g].keyframes.size(), 10u);
        keyframes += p.groups[g].keyframes.size();
      }
      zones += 3;
      KW::LightingPreset stored = p;
      // The extra "~" is part of the measured size; the call with no buffer below is there only to
      // fill needed.
      stored.setId(std::u16string(KW::fieldText(p.id)) + u"~");
      size_t needed = 0;
      (void)KW::writeLightingPreset(needed, nullptr, 0, stored);
      encoded += needed;
    }
  }
  EXPECT_EQ(zones, 57u);
  EXPECT_EQ(keyframes, 170u);
  EXPECT_EQ(encoded, 3516u);
}

TEST(FactoryPresets, HighEndBoostOnTheWire) {
  KW::EqualizerPresets list;
  ASSERT_EQ(srv::factoryEqualizerPresets(list), 0);
  ASSERT_EQ(list.size(), 7u);
  char bytes[150];
  KW::recordToBytes(list[3], bytes);
  EXPECT_EQ(KW::fieldText(list[3].Name), u"HIGH END BOOST");
  // As little-endian 16-bit numbers these last four bytes are 3 and 6. The explicit length keeps
  // the zero bytes in the string.
  EXPECT_EQ(std::string(bytes + 146, 4), std::string("\x03\x00\x06\x00", 4));
  EXPECT_EQ(list[3].Preloaded, 1);
}

}  // namespace
}  // namespace kwtest
