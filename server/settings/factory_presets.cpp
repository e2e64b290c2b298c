/*
 * Builds the factory lighting and equalizer presets in memory from constant tables, one lighting
 * table for each of four headset models and one equalizer table for all of them. A call to a
 * public factory function picks its table, turns each row into a full preset record marked as
 * preloaded and appends it to the caller's list. The lighting functions share one template, which
 * hands the zones of a row to setLightingGroups to build the record's groups. Nothing here touches
 * the registry or keeps state between calls, and the lists are only added to, so a second call on
 * the same list adds the same presets again.
 */
#include "server/settings/factory_presets.h"

#include <initializer_list>

#include "protocol/shared_constants.h"

namespace srv {
namespace {

using KW::LightingPresetKeyframe;

// The effects as plain bytes, so that a table row can name one directly as the last item of a
// keyframe without a cast in every row.
constexpr uint8_t Breathing = static_cast<uint8_t>(KW::DeviceLightEffect::Breathing);
constexpr uint8_t Solid = static_cast<uint8_t>(KW::DeviceLightEffect::Solid);
constexpr uint8_t Wave = static_cast<uint8_t>(KW::DeviceLightEffect::Wave);
constexpr uint8_t Glitch = static_cast<uint8_t>(KW::DeviceLightEffect::Glitch);
constexpr uint8_t SpinClockwise = static_cast<uint8_t>(KW::DeviceLightEffect::SpinClockwise);
constexpr uint8_t SpinCounterClockwise = static_cast<uint8_t>(KW::DeviceLightEffect::SpinCounterClockwise);
constexpr uint8_t Rise = static_cast<uint8_t>(KW::DeviceLightEffect::Rise);

// One light zone of a preset. In every zone of the tables below the keyframe lengths add up to 10,
// for example 4 + 3 + 3 or 8 + 2, and a zone with a single keyframe gives it the whole 10. The
// tables keep this sum by hand, so a length changed in one keyframe has to be made up in another
// of the same zone.
struct FactoryZone {
  // Belongs to the zone, not to a keyframe, so the three zones of one preset can differ; the
  // tables use values from 4 to 10.
  uint8_t tempo;
  // Filled by position: {0xFF, 0x33, 0x00, 3, Solid} is red 255, green 51, blue 0, length 3 and
  // the effect Solid. A colour of three zeros is a dark stretch that still takes up its length.
  std::vector<LightingPresetKeyframe> keyframes;  // red, green, blue, length, effect
};

// One row of a model's table. The two texts are views of string literals, which live as long as
// the program, so a row owns only its keyframe vectors.
struct FactoryPreset {
  // A GUID text without the final "~", in mixed letter case. Presets of the same name have a
  // different id in each model's table, so the id and not the name tells them apart.
  std::u16string_view id;
  std::u16string_view name;
  // The order decides which light gets which braces in a row: logo first, then ring, then notch.
  // All three have the same type, so the compiler does not notice two swapped zones.
  FactoryZone logo, ring, notch;
};

// One row of the equalizer table. Fewer values than bands would leave the rest at 0, while more
// values than bands do not compile.
struct FactoryEqualizer {
  std::u16string_view id;
  std::u16string_view name;
  int16_t bands[KW::kEqualizerBandCount];
};

// Colours are red, green, blue as the lights show them.
const FactoryPreset kBelkPresets[] = {
    {u"5CA042F0-AC0D-4CD6-8149-5AF2D54B35DC", u"SOUND IS KORVALE",
     {10, {{0x33, 0xFF, 0xCC, 2, Solid}, {0x33, 0xFF, 0xCC, 2, Solid}, {0xFF, 0x00, 0xCC, 2, Solid}, {0x33, 0xFF, 0xCC, 2, Solid}, {0x33, 0xFF, 0xCC, 2, Solid}}},
     {10, {{0xFF, 0x00, 0x4F, 4, Solid}, {0xFF, 0x33, 0x00, 3, Solid}, {0xFF, 0x7C, 0x00, 3, Solid}}},
     {10, {{0xFF, 0x4C, 0x00, 8, Solid}, {0xBE, 0x00, 0x2E, 2, Solid}}}},
    {u"5095D43E-EA8E-4DAA-8A76-FBA9A4D59C81", u"SNIPER",
     {10, {{0x4D, 0x80, 0x00, 4, Breathing}, {0x00, 0x00, 0x00, 3, Breathing}, {0x00, 0x80, 0x49, 3, Breathing}}},
     {10, {{0x78, 0x80, 0x00, 4, SpinClockwise}, {0x00, 0x80, 0x73, 3, SpinClockwise}, {0x00, 0xFF, 0x00, 3, SpinClockwise}}},
     {10, {{0x67, 0x80, 0x00, 6, Breathing}, {0x00, 0xFF, 0x66, 4, Breathing}}}},
    {u"C507A0E6-335B-4812-85DB-A7A3BC407404", u"SPECTRUM",
     {6, {{0x1E, 0xFF, 0x00, 2, Breathing}, {0xFF, 0x00, 0x00, 2, Breathing}, {0xBF, 0x00, 0x86, 2, Breathing}, {0x33, 0x00, 0xFF, 2, Breathing}, {0x00, 0xFF, 0xFF, 2, Breathing}}},
     {7, {{0xFF, 0x00, 0xB3, 6, SpinClockwise}, {0x00, 0xFF, 0x98, 4, SpinCounterClockwise}}},
     {8, {{0xFF, 0x00, 0x80, 8, Wave}, {0x00, 0xFF, 0xCB, 2, Wave}}}},
    {u"4C07E05B-AE14-4e88-8C03-ADDB2CCB0AC9", u"DYSTOPIA",
     {10, {{0xFF, 0x19, 0x00, 5, Breathing}, {0xFF, 0x7F, 0x00, 5, Breathing}}},
     {10, {{0xFF, 0x00, 0x4F, 4, SpinClockwise}, {0xFF, 0x33, 0x00, 3, SpinCounterClockwise}, {0xFF, 0x7C, 0x00, 3, SpinClockwise}}},
     {10, {{0xFF, 0x4C, 0x00, 8, Solid}, {0xBE, 0x00, 0x2E, 2, Solid}}}},
};

// The vectors inside the rows keep this and the other lighting tables from being compile-time
// constants. They are built when the program starts, so the factory functions must not be called
// from the initializer of a static object in another source file.
const FactoryPreset kCindraPresets[] = {
    {u"9103787D-5A5E-4b41-B58E-19663353C5EF", u"SOUND IS KORVALE",
     {10, {{0x33, 0xFF, 0xCC, 2, Wave}, {0x33, 0xFF, 0xCC, 2, Wave}, {0xFF, 0x00, 0xCC, 2, Wave}, {0x33, 0xFF, 0xCC, 2, Wave}, {0x33, 0xFF, 0xCC, 2, Wave}}},
     {10, {{0xFF, 0x00, 0x4F, 4, SpinClockwise}, {0xFF, 0x33, 0x00, 3, SpinCounterClockwise}, {0xFF, 0x7C, 0x00, 3, SpinClockwise}}},
     {10, {{0xFF, 0x4C, 0x00, 8, Solid}, {0xBE, 0x00, 0x2E, 2, Solid}}}},
    {u"A78CEEFE-AD53-44d7-BDC9-3169A9029CAD", u"DYSTOPIA",
     {10, {{0xFF, 0x19, 0x00, 5, Breathing}, {0xFF, 0x7F, 0x00, 5, Breathing}}},
     {10, {{0xFF, 0x00, 0x4F, 4, SpinClockwise}, {0xFF, 0x33, 0x00, 3, SpinCounterClockwise}, {0xFF, 0x7C, 0x00, 3, SpinClockwise}}},
     {10, {{0xFF, 0x4C, 0x00, 8, Solid}, {0xBE, 0x00, 0x2E, 2, Solid}}}},
    {u"978E73DA-8BAA-4d94-BEEA-43CE235E2C84", u"SNIPER",
     {10, {{0x4D, 0x80, 0x00, 4, Breathing}, {0x00, 0x00, 0x00, 3, Breathing}, {0x00, 0x80, 0x49, 3, Breathing}}},
     {10, {{0x78, 0x80, 0x00, 4, SpinClockwise}, {0x00, 0x80, 0x73, 3, SpinClockwise}, {0x00, 0xFF, 0x00, 3, SpinClockwise}}},
     {10, {{0x67, 0x80, 0x00, 6, Breathing}, {0x00, 0xFF, 0x66, 4, Breathing}}}},
    {u"DFFBA897-8EF4-478b-BC9E-0D4991D58D52", u"SPECTRUM",
     {6, {{0x1E, 0xFF, 0x00, 2, Breathing}, {0xFF, 0x00, 0x00, 2, Breathing}, {0xBF, 0x00, 0x86, 2, Breathing}, {0x33, 0x00, 0xFF, 2, Breathing}, {0x00, 0xFF, 0xFF, 2, Breathing}}},
     {7, {{0xFF, 0x00, 0xB3, 6, SpinClockwise}, {0x00, 0xFF, 0x98, 4, SpinCounterClockwise}}},
     {8, {{0xFF, 0x00, 0x80, 8, Wave}, {0x00, 0xFF, 0xCB, 2, Wave}}}},
};

// These presets share names with those of the other models but have their own ids and their own
// colours, so an edit to one model's "SNIPER" does not reach the others.
const FactoryPreset kDaskPresets[] = {
    {u"C294CB5A-8E83-40c2-AC75-6ECBF0CE2CEF", u"SOUND IS KORVALE",
     {10, {{0x33, 0xFF, 0xCC, 2, Wave}, {0x33, 0xFF, 0xCC, 2, Wave}, {0xFF, 0x00, 0xCC, 2, Wave}, {0x33, 0xFF, 0xCC, 2, Wave}, {0x33, 0xFF, 0xCC, 2, Wave}}},
     {10, {{0x33, 0xFF, 0xCC, 2, SpinCounterClockwise}, {0x33, 0xFF, 0xCC, 2, SpinCounterClockwise}, {0xFF, 0x00, 0xCC, 2, SpinCounterClockwise}, {0x33, 0xFF, 0xCC, 2, SpinCounterClockwise}, {0x33, 0xFF, 0xCC, 2, SpinCounterClockwise}}},
     {10, {{0x00, 0xFF, 0x80, 2, Wave}, {0x00, 0xFF, 0x80, 2, Wave}, {0xFF, 0x00, 0xFF, 2, Wave}, {0x00, 0xFF, 0x80, 2, Wave}, {0x00, 0xFF, 0x80, 2, Wave}}}},
    {u"C65C84F6-2770-438d-A5E1-C1DFB982FF54", u"SNIPER",
     {4, {{0x00, 0x6A, 0x80, 2, Wave}, {0x00, 0x00, 0x00, 8, Solid}}},
     {4, {{0x00, 0x00, 0x00, 8, Solid}, {0xFF, 0xFE, 0x00, 2, SpinCounterClockwise}}},
     {10, {{0x67, 0x80, 0x00, 6, Breathing}, {0x00, 0xFF, 0x66, 4, Breathing}}}},
    {u"2EA60E77-8E40-43ed-9DB2-4C9EBF2337D2", u"SPECTRUM",
     {5, {{0x99, 0xFF, 0x00, 2, Breathing}, {0xFF, 0x00, 0x00, 2, Wave}, {0xFF, 0x00, 0xFF, 2, Breathing}, {0x1A, 0x00, 0xFF, 2, Wave}, {0x00, 0xE8, 0xFF, 2, Wave}}},
     {5, {{0x99, 0xFF, 0x00, 2, SpinClockwise}, {0xFF, 0x00, 0x00, 2, SpinClockwise}, {0xFF, 0x00, 0xFF, 2, SpinClockwise}, {0x00, 0x33, 0xFF, 2, SpinClockwise}, {0x00, 0xFF, 0xB5, 2, SpinClockwise}}},
     {10, {{0x4D, 0x80, 0x00, 4, Breathing}, {0x00, 0x00, 0x00, 3, Breathing}, {0x00, 0x80, 0x49, 3, Breathing}}}},
    {u"69A39F30-4729-4cfa-AC2A-D4D123FD6FBD", u"DYSTOPIA",
     {8, {{0xFF, 0x33, 0x00, 2, Solid}, {0xFF, 0x33, 0x00, 2, Breathing}, {0xFF, 0x33, 0x00, 6, Solid}}},
     {6, {{0xCC, 0xFF, 0x00, 3, SpinCounterClockwise}, {0xFF, 0x32, 0x00, 4, Wave}, {0xCC, 0xFF, 0x00, 3, SpinCounterClockwise}}},
     {8, {{0xFF, 0x00, 0x80, 8, Wave}, {0x00, 0xFF, 0xCB, 2, Wave}}}},
    {u"82447519-C392-4d24-BFDA-BFD2C54AA81E", u"ARENA",
     {7, {{0xFF, 0x00, 0x99, 10, Glitch}}},
     {10, {{0x00, 0xBF, 0xAC, 5, Glitch}, {0x00, 0xFF, 0x33, 3, SpinCounterClockwise}, {0xB3, 0xFF, 0x00, 2, Rise}}},
     {5, {{0x00, 0xFF, 0xCB, 10, Glitch}}}},
};

// The longest zones are in "SPECTRUM", where logo and ring have ten keyframes of length 1 each,
// which again adds up to 10.
const FactoryPreset kEvrinPresets[] = {
    {u"DA46DA5F-40CB-488a-8AEE-0DE11182776D", u"SOUND IS KORVALE",
     {10, {{0x00, 0xFF, 0xCA, 10, Solid}}},
     {10, {{0xFF, 0x00, 0x99, 2, SpinClockwise}, {0x00, 0xFF, 0xE6, 8, SpinClockwise}}},
     {10, {{0x00, 0xFF, 0xFF, 2, Breathing}, {0x00, 0x00, 0x00, 8, Wave}}}},
    {u"4B460DFC-E8A8-4e41-8BE6-86A081CDD37A", u"SNIPER",
     {10, {{0x00, 0x7F, 0x22, 4, Breathing}, {0x00, 0x00, 0x00, 6, Solid}}},
     {6, {{0x78, 0x80, 0x00, 2, SpinClockwise}, {0x00, 0x00, 0x00, 8, Solid}}},
     {10, {{0x00, 0x00, 0x00, 8, Solid}, {0x00, 0x80, 0x19, 2, Breathing}}}},
    {u"C9BC3A22-AAA2-4e26-BEF2-C9F4F5AB9032", u"SPECTRUM",
     {6, {{0x1E, 0xFF, 0x00, 1, Wave}, {0xFF, 0xFF, 0x00, 1, Wave}, {0xFF, 0x4C, 0x00, 1, Wave}, {0xFF, 0x00, 0x00, 1, Wave}, {0xFF, 0x00, 0x80, 1, Wave}, {0xE7, 0x00, 0xFF, 1, Wave}, {0x73, 0x00, 0xBF, 1, Wave}, {0x33, 0x00, 0xFF, 1, Wave}, {0x00, 0xFF, 0xFF, 1, Wave}, {0x00, 0xBF, 0x13, 1, Wave}}},
     {8, {{0x53, 0x8D, 0x00, 1, Solid}, {0xFF, 0xB3, 0x00, 1, Breathing}, {0xFF, 0x19, 0x00, 1, Breathing}, {0xFF, 0x00, 0x4C, 1, Breathing}, {0xFF, 0x00, 0xFF, 1, Breathing}, {0x99, 0x00, 0xFF, 1, Breathing}, {0x00, 0x00, 0xFF, 1, Breathing}, {0x00, 0xCD, 0xFF, 1, Breathing}, {0x00, 0xFF, 0x99, 1, Breathing}, {0x00, 0xFF, 0x19, 1, Breathing}}},
     {10, {{0x00, 0x00, 0x00, 8, Wave}, {0x00, 0xFF, 0xCB, 2, Wave}}}},
    {u"A23540DA-0401-4da9-8F82-41DC83C98784", u"DYSTOPIA",
     {7, {{0xFF, 0xFF, 0x00, 7, Glitch}, {0xFF, 0x33, 0x00, 3, Breathing}}},
     {10, {{0xFF, 0x33, 0x00, 8, SpinClockwise}, {0xFF, 0xFF, 0x00, 2, Glitch}}},
     {5, {{0xFF, 0x33, 0x00, 6, Wave}, {0xE6, 0xFF, 0x00, 2, Glitch}, {0xFF, 0x34, 0x00, 2, Wave}}}},
    {u"3E679E04-666F-4034-BB5E-06499443775B", u"STRATEGIC CONTROL",
     {5, {{0x1E, 0xFF, 0x00, 4, Breathing}, {0xBF, 0x00, 0x86, 1, Breathing}, {0xFF, 0x00, 0x66, 2, Breathing}, {0x33, 0x00, 0xFF, 1, Breathing}, {0x00, 0xFF, 0xFF, 2, Breathing}}},
     {8, {{0xFF, 0x00, 0xB3, 2, Wave}, {0x33, 0xFF, 0x00, 2, Wave}, {0x00, 0xFF, 0x98, 6, SpinCounterClockwise}}},
     {5, {{0x00, 0x00, 0x00, 10, Solid}}}},
    {u"F75CF377-EBBD-42f6-9937-90390B6FCED0", u"ARENA",
     {8, {{0x00, 0x00, 0x00, 3, Solid}, {0xBF, 0x00, 0x4D, 5, Glitch}, {0x00, 0x00, 0x00, 2, Solid}}},
     {10, {{0x00, 0x98, 0xFF, 4, Wave}, {0x00, 0x5A, 0x76, 6, Wave}}},
     {6, {{0x00, 0x7E, 0xFF, 10, Wave}}}},
};

// Values go to the bands by index from 0: "CLARITY" sets bands 0 to 2 to -6, -6 and -10 and band 7
// to -4, and leaves the others at 0. The table ranges from -10 to 6.
const FactoryEqualizer kEqualizerPresets[] = {
    {u"CF462FEF-8907-4391-A87A-0E1CAE065354", u"FLAT", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {u"8904B23C-2155-4327-A1E9-0B6BF21B1BB2", u"BASS BOOST", {6, 6, 3, 3, 3, 0, 0, 0, 0, 0}},
    {u"C1EF08D1-1B0B-40C7-9408-7FCF5E50C868", u"BASS CUT", {-4, -3, -2, -2, -2, 0, 0, 0, 0, 0}},
    {u"258C85D5-36B5-496C-83FC-CADA464D6F26", u"HIGH END BOOST", {0, 0, 0, 0, 0, 0, 0, 0, 3, 6}},
    {u"A0BC5098-8C6E-410D-A64C-9046B2578FF1", u"LONG SESSION", {0, 0, 0, 0, 0, 0, -2, -4, 0, 0}},
    {u"1905A4D7-ECE1-44A9-AFF4-344209895E86", u"FPS", {0, 0, 0, 0, 0, 2, 5, 2, 0, 0}},
    {u"75FA4A20-1E4D-4E23-B730-7D39DDCF94F2", u"CLARITY", {-6, -6, -10, 0, 0, 0, 0, -4, 0, 0}},
};

// One record reused for every preset of a model, copied on append.
template <size_t N>
int32_t appendModel(KW::LightingPresets& out, std::u16string_view modelKey, const FactoryPreset (&table)[N]) {
  // Declared outside the loop, so whatever differs between rows must be set again in every pass; a
  // field set only for some rows would carry over into the next preset.
  KW::LightingPreset preset;
  // These two flags are the same for every factory preset, so setting them once before the loop is
  // enough.
  preset.Preloaded = 1;
  preset.SyncAllLights = 0;
  for (const FactoryPreset& entry : table) {
    // Ties the record to its model, because the list itself does not say which model a preset is
    // for.
    preset.setProductName(modelKey);
    preset.setId(entry.id);
    preset.setName(entry.name);
    setLightingGroups(preset, entry.logo.tempo, entry.logo.keyframes, entry.ring.tempo, entry.ring.keyframes,
                      entry.notch.tempo, entry.notch.keyframes);
    // Stores a copy, so the next pass can overwrite the record without changing the presets
    // already in the list.
    out.push_back(preset);
  }
  // There is no failing path that returns a number; running out of memory would show as an
  // exception from the vector, with the earlier rows already in the list.
  return 0;
}

}  // namespace

// Replaces all groups of the preset with exactly three, in the order logo, ring, notch. The
// keyframe lists come in by reference and are read only after the old groups are gone, so they
// must not be lists held inside this same preset.
void setLightingGroups(KW::LightingPreset& preset, uint8_t logoTempo,
                       const std::vector<KW::LightingPresetKeyframe>& logo, uint8_t ringTempo,
                       const std::vector<KW::LightingPresetKeyframe>& ring, uint8_t notchTempo,
                       const std::vector<KW::LightingPresetKeyframe>& notch) {
  // Needed because appendModel passes the same record again for each row: without it the second
  // preset would have six groups, the first three left over from the preset before.
  preset.groups.clear();
  preset.groups.push_back({static_cast<uint8_t>(KW::DeviceLedGroup::Logo), logoTempo, logo});
  preset.groups.push_back({static_cast<uint8_t>(KW::DeviceLedGroup::Ring), ringTempo, ring});
  preset.groups.push_back({static_cast<uint8_t>(KW::DeviceLedGroup::Notch), notchTempo, notch});
}

// The index into kModelNames and the table must belong to the same model. If the names were
// reordered, this and the next three functions would still compile but label the presets with the
// wrong model.
int32_t factoryLightingPresetsVelmoraBelk(KW::LightingPresets& out) {
  return appendModel(out, KW::kModelNames[0], kBelkPresets);
}
int32_t factoryLightingPresetsVelmoraCindra(KW::LightingPresets& out) {
  return appendModel(out, KW::kModelNames[1], kCindraPresets);
}
int32_t factoryLightingPresetsVelmoraDask(KW::LightingPresets& out) {
  return appendModel(out, KW::kModelNames[2], kDaskPresets);
}
int32_t factoryLightingPresetsVelmoraEvrin(KW::LightingPresets& out) {
  return appendModel(out, KW::kModelNames[3], kEvrinPresets);
}

// Appends the equalizer presets, which carry no model name, with one record reused for all rows as
// in appendModel.
int32_t factoryEqualizerPresets(KW::EqualizerPresets& out) {
  KW::EqualizerPreset preset;
  preset.Preloaded = 1;
  for (const FactoryEqualizer& entry : kEqualizerPresets) {
    KW::setFieldText(preset.id, entry.id);
    KW::setFieldText(preset.Name, entry.name);
    // Writes zeros too, which the reused record needs: "HIGH END BOOST" comes after "BASS CUT" and
    // would otherwise keep its -4 in band 0.
    for (size_t i = 0; i < KW::kEqualizerBandCount; ++i) preset.setBand(i, entry.bands[i]);
    out.push_back(preset);
  }
  return 0;
}

}  // namespace srv
