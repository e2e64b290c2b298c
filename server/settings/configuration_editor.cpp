/*
 * Keeps one user's headset settings, such as profiles, lighting and equalizer presets, window
 * placement and single switches, in a registry-style tree of keys and values. A call passes
 * through EditorAccess, which turns the editor's sid into a root key and a path, and then through
 * a codec function that reads or writes the values of one record. Writing operations open an
 * EditorAccess::Txn, check its status and end in finish, so an early return leaves the transaction
 * uncommitted. When the process works for a logged-on user, forInteractiveUser has to prepare the
 * editor first; it asks the source held in gUserSource, the one piece of state shared by the
 * editors here.
 */
#include "server/settings/configuration_editor.h"

#include <unistd.h>

#include <atomic>
#include <map>
#include <optional>
#include <vector>

#include "common/log.h"
#include "platform/text.h"
#include "platform/win32_error.h"
#include "protocol/shared_constants.h"
#include "server/settings/factory_presets.h"
#include "server/settings/interactive_user.h"

namespace srv {

namespace reg = kwplat::reg;
namespace err = kwplat::err;

namespace {

// Not owned. The registered object has to withdraw itself before it is destroyed, as Maroven's
// destructor does; the atomic covers the pointer and not the lifetime of what it points to.
std::atomic<IInteractiveUserSource*> gUserSource{nullptr};

// Access rights: keys opened by path, and items opened below an open parent.
constexpr uint32_t kReadAccess = reg::KeyRead | reg::KeyWow64_64Key;                 // 0x20119
// Read rights are part of the write mask because writers also query through the same handle:
// writeUserProfileValues looks for existing window values, and takeRunOnce checks the type of
// RunOnce before deleting it.
constexpr uint32_t kWriteAccess = reg::KeyRead | reg::KeyWrite | reg::KeyWow64_64Key;  // 0x2011F
constexpr uint32_t kItemRead = reg::KeyRead;                                           // 0x20019
constexpr uint32_t kItemWrite = reg::KeyRead | reg::KeyWrite;                          // 0x2001F
// Pins the combined masks to the numbers noted beside them, so a changed constant in kwplat::reg
// stops the build instead of silently changing the access asked for.
static_assert(kReadAccess == 0x20119 && kWriteAccess == 0x2011F && kItemRead == 0x20019 && kItemWrite == 0x2001F);

// UserProfiles has one subkey per profile id and also carries the values CurrentUserProfile and
// AppLanguage. Below a profile, LightingPresets and EqualizerPresets have one subkey per preset
// id. The two System keys lie beside UserProfiles and hold the factory presets. These names are
// the stored format: changing one cuts the program off from settings already written.
constexpr std::u16string_view kUserProfiles = u"UserProfiles";
constexpr std::u16string_view kSystemLighting = u"SystemLightingPresets";
constexpr std::u16string_view kSystemEqualizer = u"SystemEqualizerPresets";
constexpr std::u16string_view kLightingPresets = u"LightingPresets";
constexpr std::u16string_view kEqualizerPresets = u"EqualizerPresets";
constexpr std::u16string_view kKeyframes = u"Keyframes";
// The position is the number kept in LightingGroup::group: 0 for Logo, 1 for Ring, 2 for Notch.
// Reader and writer both go by it, so a new order would give stored zones other group numbers.
constexpr std::u16string_view kZoneNames[] = {u"Logo", u"Ring", u"Notch"};

// A valid id has 36 characters, or 37 with the final "~", so either form fits.
constexpr uint32_t kListNameChars = 39;   // ids of at most 38 characters
constexpr uint32_t kZoneNameChars = 512;
// Bounds the work on an overfull Keyframes key: at most 500 subkeys are looked at, although no
// more than ten positions can be kept.
constexpr uint32_t kMaxKeyframeKeys = 500;
constexpr size_t kMaxKeyframes = 10;
// A first size that spares ordinary text a separate size query; readStringValue asks for the real
// size when 260 units are too few.
constexpr uint32_t kFirstStringChars = 260;

// A separator is added only once there is text before it, so an empty first part leaves no leading
// backslash. An empty part further on would still leave one, which is why profilePresetPath leaves
// out an empty preset id.
std::u16string join(std::initializer_list<std::u16string_view> parts) {
  std::u16string out;
  for (auto p : parts) {
    if (!out.empty()) out += u'\\';
    out += p;
  }
  return out;
}

bool isHex(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// ---- values ----------------------------------------------------------------------

uint32_t readStringValue(reg::Key key, std::u16string_view name, std::u16string& out) {
  // Sizes are passed in bytes while the buffer counts 16-bit units, so the first attempt offers
  // 520 bytes.
  std::vector<char16_t> buf(kFirstStringChars);
  uint32_t type = 0;
  uint32_t size = static_cast<uint32_t>(buf.size() * 2);
  uint32_t rc = reg::queryValue(key, name, &type, reinterpret_cast<uint8_t*>(buf.data()), &size);
  // The value is longer than the first buffer: ask for its size alone, then read again. If it has
  // grown between these two calls, the second read fails and its error is returned.
  if (rc == err::MoreData) {
    size = 0;
    rc = reg::queryValue(key, name, &type, nullptr, &size);
    if (rc != err::Success) return rc;
    // The extra unit makes room for an odd byte count. A value of 521 bytes gives 261 units, or
    // 522 bytes; the odd size is then turned down below.
    buf.assign(size / 2 + 1, 0);
    rc = reg::queryValue(key, name, &type, reinterpret_cast<uint8_t*>(buf.data()), &size);
  }
  if (rc != err::Success) return rc;
  // Expandable strings are accepted too, but their text is returned as stored, with no variables
  // replaced.
  if (type != reg::RegSz && type != reg::RegExpandSz) return err::InvalidData;
  if (size % 2 != 0) return err::InvalidData;
  const size_t units = size / 2;
  // A value of zero bytes counts as empty text. It has to be handled here, because units - 1 would
  // wrap around in the lines below.
  if (units == 0) {
    out.clear();
    return err::Success;
  }
  // The last stored unit must be the terminator, which is then dropped: "ab" stored as three units
  // comes back as two characters.
  if (buf[units - 1] != 0) return err::InvalidData;
  out.assign(buf.data(), units - 1);
  // A value may hold zeros before its end; the text ends at the first.
  if (const size_t zero = out.find(u'\0'); zero != std::u16string::npos) out.resize(zero);
  return err::Success;
}

uint32_t readDword(reg::Key key, std::u16string_view name, uint32_t& out) {
  // Larger than the four bytes wanted, so a value of up to eight bytes is still read and then
  // refused by the size check. Longer ones end in MoreData, which is turned into the same
  // InvalidData. On every failure `out` keeps its old value.
  uint8_t data[8] = {};
  uint32_t type = 0;
  uint32_t size = sizeof data;
  uint32_t rc = reg::queryValue(key, name, &type, data, &size);
  if (rc == err::MoreData) return err::InvalidData;
  if (rc != err::Success) return rc;
  if (type != reg::RegDword || size != 4) return err::InvalidData;
  // Put together lowest byte first, so the result does not depend on the machine's byte order: the
  // bytes 0B 07 00 00 give 0x070B, which is 1803.
  out = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 | static_cast<uint32_t>(data[2]) << 16 |
        static_cast<uint32_t>(data[3]) << 24;
  return err::Success;
}

// A missing value, one of the wrong type and one that cannot be read all give the fallback. Where
// the caller has to tell these from a stored number, it must use readDword.
uint32_t dwordOr(reg::Key key, std::u16string_view name, uint32_t fallback) {
  uint32_t v = 0;
  return readDword(key, name, v) == err::Success ? v : fallback;
}

uint32_t writeString(reg::Key key, std::u16string_view name, std::u16string_view text) {
  const auto bytes = reg::stringBytes(text);
  return reg::setValue(key, name, reg::RegSz, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

uint32_t writeDword(reg::Key key, std::u16string_view name, uint32_t value) {
  const auto bytes = reg::dwordBytes(value);
  return reg::setValue(key, name, reg::RegDword, bytes.data(), 4);
}

// Any non-zero number means on, so a 5 in the store or in a record is handled as 1.
uint32_t flag(uint32_t v) { return v != 0 ? 1 : 0; }
// Keeps the sign when a 16-bit field goes into a 32-bit value: -1 is stored as 0xFFFFFFFF and is
// -1 again when the reader cuts it back to 16 bits.
uint32_t signExtend(int16_t v) { return static_cast<uint32_t>(static_cast<int32_t>(v)); }

// Each headset model has its own value in the profile, named by adding the model key to a fixed
// prefix. The profile codec and the get and set methods for the current lighting preset must build
// the name the same way, so they all come here.
std::u16string lightingSlotValueName(std::u16string_view modelKey) {
  return std::u16string(u"CurrentLightingPreset") + std::u16string(modelKey);
}

// The subkey at `index`, with a name buffer of `chars` characters.
uint32_t enumName(reg::Key key, uint32_t index, uint32_t chars, std::u16string& name) {
  // `n` goes in as the capacity of the buffer and comes back as the length of the name. On failure
  // `name` stays as it was, and NoMoreItems is the normal end of a listing.
  std::vector<char16_t> buf(chars);
  uint32_t n = chars;
  uint32_t rc = reg::enumKey(key, index, buf.data(), &n);
  if (rc == err::Success) name.assign(buf.data(), n);
  return rc;
}

// Deletes parent\name with everything below it, depth first.
uint32_t deleteKeyTree(reg::Key parent, std::u16string_view name) {
  // The key must be emptied before it can be removed, so the function calls itself for each child
  // and deletes the key last. A name that does not exist gives FileNotFound, which clear and
  // writeProfilePreset accept as already gone.
  reg::UniqueKey key;
  uint32_t rc = reg::openKey(parent, name, kItemWrite | reg::KeyWow64_64Key, key.put());
  if (rc != err::Success) return rc;
  while (true) {
    std::u16string child;
    // Index 0 every time, because the remaining children move up after each deletion. With A, B
    // and C this finds A, then B, then C, then NoMoreItems; a rising index would skip B. The
    // buffer has the full key name length, so foreign names that are no ids can be removed as
    // well.
    rc = enumName(key.get(), 0, reg::MaxKeyNameChars + 1, child);
    if (rc == err::NoMoreItems) break;
    if (rc != err::Success) return rc;
    rc = deleteKeyTree(key.get(), child);
    // Children deleted before the failure are put back only by the caller's transaction, so this
    // function has to run inside one.
    if (rc != err::Success) return rc;
  }
  // Close our own handle before deleting the key it refers to.
  key.reset();
  return reg::deleteKey(parent, name, reg::KeyWow64_64Key);
}

// ---- record codecs -------------------------------------------------------------------

// Every field of the record; `nameRead` tells whether the read got past Name, so
// a caller knows that only InstalledApoClass may be missing.
uint32_t readUserProfileValues(KW::UserProfile& r, reg::Key key, bool* nameRead = nullptr) {
  // Name is the one value that must be present for the read to go on. After it, missing numbers
  // take the given fallbacks and missing preset texts leave the record's fields alone, which is
  // why callers run initUserProfile first. The code returned at the end is that of
  // InstalledApoClass.
  if (nameRead) *nameRead = false;
  std::u16string text;
  uint32_t rc = readStringValue(key, u"Name", text);
  if (rc != err::Success) return rc;
  if (nameRead) *nameRead = true;
  KW::setFieldText(r.Name, text);
  r.Preloaded = static_cast<uint8_t>(flag(dwordOr(key, u"Preloaded", 0)));
  r.VolumeLevel = dwordOr(key, u"VolumeLevel", 0);
  const uint32_t spatial = dwordOr(key, u"SpatialSoundType", 0);
  // Only 0, 1 and 2 are valid, and a stored 3 becomes 0. The test is made on the full 32 bits,
  // since 257 cut to a byte first would pass as 1.
  r.SpatialSoundType = static_cast<uint8_t>(spatial > 2 ? 0 : spatial);
  r.HeadSizeGroup = static_cast<uint16_t>(dwordOr(key, u"HeadSizeGroup", 0));
  r.HeadSize = static_cast<int16_t>(dwordOr(key, u"HeadSize", 170));
  r.AdvBodyMode = static_cast<uint8_t>(flag(dwordOr(key, u"AdvBodyMode", 0)));
  r.BodyHeight = static_cast<int16_t>(dwordOr(key, u"BodyHeight", 1803));
  r.MicrophoneOn = static_cast<uint8_t>(flag(dwordOr(key, u"MicrophoneOn", 0)));
  r.MicrophoneLevel = dwordOr(key, u"MicrophoneLevel", 50);
  r.MicrophoneSensitivity = dwordOr(key, u"MicrophoneSensitivity", 50);
  r.MicrophoneSidetone = dwordOr(key, u"MicrophoneSidetone", 50);
  r.MicrophoneNoiseReduction = static_cast<uint8_t>(flag(dwordOr(key, u"MicrophoneNoiseReduction", 0)));
  r.microphoneVoiceLeveler = static_cast<uint8_t>(flag(dwordOr(key, u"microphoneVoiceLeveler", 0)));
  r.headTrackingOn = static_cast<uint8_t>(flag(dwordOr(key, u"headTrackingOn", 0)));
  r.lightingOn = static_cast<uint8_t>(flag(dwordOr(key, u"lightingOn", 0)));
  for (size_t i = 0; i < KW::kModelSlotCount; ++i) {
    // The model table decides which array element belongs to which value name.
    // writeUserProfileValues walks the same table, so both directions agree on the slot.
    if (readStringValue(key, lightingSlotValueName(KW::kModelDefaultLightingPreset[i].modelKey), text) ==
        err::Success) {
      KW::setFieldText(r.CurrentLightingPreset[i], text);
    }
  }
  if (readStringValue(key, u"CurrentEqualizerPreset", text) == err::Success) {
    KW::setFieldText(r.CurrentEqualizerPreset, text);
  }
  r.Bypass3dSound = static_cast<uint8_t>(flag(dwordOr(key, u"Bypass3dSound", 0)));
  uint32_t apo = 0;
  // Read last and with its error kept, so that a caller holding nameRead as true knows that an
  // error can come from this value alone.
  rc = readDword(key, u"InstalledApoClass", apo);
  r.InstalledApoClass = rc == err::Success ? static_cast<int16_t>(apo) : 0;
  return rc;
}

// The placement is written only where the profile has none yet: a profile
// write must not throw away where the user put the window.
uint32_t writeUserProfileValues(reg::Key key, const KW::UserProfile& r) {
  struct Dword {
    std::u16string_view name;
    uint32_t value;
  };
  // The steps share one rc, and the first failure ends the writing. Values written up to then are
  // undone only because the caller does not commit.
  uint32_t rc = writeString(key, u"Name", KW::fieldText(r.Name));
  const Dword head[] = {
      {u"Preloaded", flag(r.Preloaded)},
      {u"VolumeLevel", r.VolumeLevel},
      {u"SpatialSoundType", r.SpatialSoundType},
      {u"HeadSizeGroup", r.HeadSizeGroup},
      {u"HeadSize", signExtend(r.HeadSize)},
      {u"AdvBodyMode", r.AdvBodyMode},
      {u"BodyHeight", signExtend(r.BodyHeight)},
      {u"MicrophoneOn", flag(r.MicrophoneOn)},
      {u"MicrophoneLevel", r.MicrophoneLevel},
      {u"MicrophoneSensitivity", r.MicrophoneSensitivity},
      {u"MicrophoneSidetone", r.MicrophoneSidetone},
      {u"MicrophoneNoiseReduction", flag(r.MicrophoneNoiseReduction)},
      {u"microphoneVoiceLeveler", flag(r.microphoneVoiceLeveler)},
      {u"headTrackingOn", flag(r.headTrackingOn)},
  };
  // The test stands at the top of the loop so that a failed write of Name is also caught before
  // the first number goes out.
  for (const auto& d : head) {
    if (rc != err::Success) return rc;
    rc = writeDword(key, d.name, d.value);
  }
  if (rc == err::Success) rc = writeString(key, u"CurrentEqualizerPreset", KW::fieldText(r.CurrentEqualizerPreset));
  if (rc == err::Success) rc = writeDword(key, u"lightingOn", flag(r.lightingOn));
  for (size_t i = 0; i < KW::kModelSlotCount && rc == err::Success; ++i) {
    rc = writeString(key, lightingSlotValueName(KW::kModelDefaultLightingPreset[i].modelKey),
                     KW::fieldText(r.CurrentLightingPreset[i]));
  }
  if (rc == err::Success) rc = writeDword(key, u"Bypass3dSound", flag(r.Bypass3dSound));
  if (rc == err::Success) rc = writeDword(key, u"InstalledApoClass", signExtend(r.InstalledApoClass));
  // Starting values for a new profile. 0xFFFFFFFF reads back as -1 in getWindowLayout, which
  // treats the coordinates as signed.
  const Dword placement[] = {{u"windowX", 0xFFFFFFFFu}, {u"windowY", 0xFFFFFFFFu}, {u"windowType", 0}};
  for (const auto& d : placement) {
    if (rc != err::Success) return rc;
    uint32_t existing = 0;
    // Any readable number counts as a placement and is kept; a value that is missing or of the
    // wrong type gets the starting value.
    if (readDword(key, d.name, existing) == err::Success) continue;
    rc = writeDword(key, d.name, d.value);
  }
  return rc;
}

// Stricter than the full read: Preloaded has to be there as well as Name, or readListKeys leaves
// the profile out. The record is filled after both reads succeeded. isCurrent starts at 0 and is
// set later by readLiteUserProfiles, which knows the current id.
uint32_t readLiteUserProfileValues(KW::LiteUserProfile& r, reg::Key key) {
  std::u16string name;
  uint32_t rc = readStringValue(key, u"Name", name);
  if (rc != err::Success) return rc;
  uint32_t preloaded = 0;
  rc = readDword(key, u"Preloaded", preloaded);
  if (rc != err::Success) return rc;
  KW::setFieldText(r.Name, name);
  r.Preloaded = static_cast<uint8_t>(flag(preloaded));
  r.isCurrent = 0;
  return err::Success;
}

// The decimal number at the start of a keyframe key's name; 0 when none or too large.
uint32_t keyframePosition(std::u16string_view name) {
  // "3" gives 3, "10abc" gives 10 and "abc" gives 0. Leading zeros do not count, so "01" and "1"
  // name the same position.
  uint32_t v = 0;
  size_t i = 0;
  for (; i < name.size() && name[i] >= u'0' && name[i] <= u'9'; ++i) {
    v = v * 10 + static_cast<uint32_t>(name[i] - u'0');
    // Stopping above 1000000 keeps the next multiplication by ten far from the 32-bit limit,
    // however many digits follow.
    if (v > 1000000) return 0;
  }
  return i == 0 ? 0 : v;
}

// Tempo is required, while keyframes may be missing. The frames are first gathered in a map and
// put into the group at the end, so an error on the way leaves the group's old frames in place.
uint32_t readLightingZone(KW::LightingGroup& group, reg::Key zone) {
  uint32_t tempo = 0;
  uint32_t rc = readDword(zone, u"Tempo", tempo);
  if (rc != err::Success) return rc;
  // Held within 2 to 10: a stored 0 becomes 2 and a stored 200 becomes 10.
  group.tempo = static_cast<uint8_t>(tempo < 2 ? 2 : tempo > 10 ? 10 : tempo);
  reg::UniqueKey frames;
  rc = reg::openKey(zone, kKeyframes, kItemRead, frames.put());
  // A zone stored without keyframes has no Keyframes key: it is an empty zone.
  if (rc == err::FileNotFound) return err::Success;
  if (rc != err::Success) return rc;
  // Sorted by number, because key names need not be listed in numeric order: "10" may come before
  // "2". Gaps close when the map is copied out, so positions 2 and 5 end up as the first and
  // second frame.
  std::map<uint32_t, KW::LightingPresetKeyframe> kept;
  for (uint32_t index = 0; index < kMaxKeyframeKeys && kept.size() < kMaxKeyframes; ++index) {
    std::u16string name;
    rc = enumName(frames.get(), index, kListNameChars, name);
    if (rc == err::NoMoreItems) break;
    if (rc != err::Success) return rc;
    const uint32_t position = keyframePosition(name);
    // Names without a leading number give 0 and are passed over here, as are positions above 10.
    // They still use up one of the 500 looks.
    if (position < 1 || position > kMaxKeyframes) continue;
    reg::UniqueKey frame;
    rc = reg::openKey(frames.get(), name, kItemRead, frame.put());
    if (rc != err::Success) return rc;
    uint32_t color = 0, effect = 0, length = 0;
    // A frame that lacks one of its three values is dropped without failing the zone, whereas a
    // frame key that cannot be opened does fail it.
    if (readDword(frame.get(), u"Color", color) != err::Success ||
        readDword(frame.get(), u"Effect", effect) != err::Success ||
        readDword(frame.get(), u"Length", length) != err::Success) {
      continue;
    }
    KW::LightingPresetKeyframe k;
    // Red sits in the lowest byte: 0x332211 gives red 0x11, green 0x22 and blue 0x33.
    // writeLightingZone packs the bytes in the same order.
    k.red = static_cast<uint8_t>(color & 0xFF);
    k.green = static_cast<uint8_t>((color >> 8) & 0xFF);
    k.blue = static_cast<uint8_t>((color >> 16) & 0xFF);
    // Numbers out of range fall back to 1 and are not moved to the nearest limit: effect 9 becomes
    // 1, and so do the lengths 0 and 11. Effects 0 to 6 are kept.
    k.effect = static_cast<uint8_t>(effect > 6 ? 1 : effect);
    k.length = static_cast<uint8_t>(length < 1 || length > 10 ? 1 : length);
    kept.emplace(position, k);  // the first of a position stays
  }
  group.keyframes.clear();
  for (const auto& [pos, k] : kept) group.keyframes.push_back(k);
  return err::Success;
}

// The four values are all required and are read before the record is touched. Zones are appended
// to p.groups in the order they are listed, so the caller has to pass a record without groups.
uint32_t readLightingPresetValues(KW::LightingPreset& p, reg::Key key) {
  std::u16string name, product;
  uint32_t preloaded = 0, sync = 0;
  uint32_t rc = readStringValue(key, u"Name", name);
  if (rc == err::Success) rc = readDword(key, u"Preloaded", preloaded);
  if (rc == err::Success) rc = readDword(key, u"SyncAllLights", sync);
  if (rc == err::Success) rc = readStringValue(key, u"ProductName", product);
  if (rc != err::Success) return rc;
  p.setName(name);
  p.Preloaded = static_cast<uint8_t>(flag(preloaded));
  p.SyncAllLights = static_cast<uint8_t>(flag(sync));
  p.setProductName(product);
  for (uint32_t index = 0;; ++index) {
    std::u16string zoneName;
    rc = enumName(key, index, kZoneNameChars, zoneName);
    if (rc == err::NoMoreItems) return err::Success;
    if (rc != err::Success) return rc;
    reg::UniqueKey zone;
    rc = reg::openKey(key, zoneName, kItemRead, zone.put());
    if (rc != err::Success) return rc;
    std::optional<uint8_t> group;
    // The match is exact, letter case included, and gives the zone's position in kZoneNames as its
    // group number.
    for (uint8_t g = 0; g < 3; ++g) {
      if (zoneName == kZoneNames[g]) group = g;
    }
    if (!group) return err::Success;  // zones read before an unknown key are kept
    KW::LightingGroup lg;
    lg.group = *group;
    rc = readLightingZone(lg, zone.get());
    // One zone that cannot be read fails the whole preset, although zones read before it are
    // already in the record. In a list, readListKeys then throws that record away.
    if (rc != err::Success) return rc;
    p.groups.push_back(std::move(lg));
  }
}

// Expects a fresh zone key: frames left from a longer, older version are not removed here. For
// profile presets writeProfilePreset deletes the old key beforehand.
uint32_t writeLightingZone(reg::Key zone, const KW::LightingGroup& group) {
  uint32_t rc = writeDword(zone, u"Tempo", group.tempo);
  if (rc != err::Success) return rc;
  // Written even for an empty zone, so the zone reads back as it was stored.
  reg::UniqueKey frames;
  rc = reg::createKey(zone, kKeyframes, kItemWrite, frames.put());
  if (rc != err::Success) return rc;
  for (size_t i = 0; i < group.keyframes.size(); ++i) {
    const auto& k = group.keyframes[i];
    reg::UniqueKey frame;
    // Keys are numbered from 1 because the reader accepts positions 1 to 10: the frame at index 0
    // is stored as "1".
    rc = reg::createKey(frames.get(), kwplat::toUtf16(std::to_string(i + 1)), kItemWrite, frame.put());
    if (rc == err::Success) rc = writeDword(frame.get(), u"Color", k.red | k.green << 8 | k.blue << 16);
    if (rc == err::Success) rc = writeDword(frame.get(), u"Effect", k.effect);
    if (rc == err::Success) rc = writeDword(frame.get(), u"Length", k.length);
    if (rc != err::Success) return rc;
  }
  return err::Success;
}

uint32_t writeLightingPresetValues(reg::Key key, const KW::LightingPreset& p) {
  uint32_t rc = writeString(key, u"Name", KW::fieldText(p.Name));
  if (rc == err::Success) rc = writeDword(key, u"Preloaded", flag(p.Preloaded));
  if (rc == err::Success) rc = writeDword(key, u"SyncAllLights", flag(p.SyncAllLights));
  if (rc == err::Success) rc = writeString(key, u"ProductName", KW::fieldText(p.ProductName));
  for (const auto& group : p.groups) {
    if (rc != err::Success) return rc;
    reg::UniqueKey zone;
    // A group number of 3 or more would index past kZoneNames, so such a zone goes under
    // "Unknown", the kind of name at which the reader stops.
    rc = reg::createKey(key, group.group < 3 ? kZoneNames[group.group] : u"Unknown", kItemWrite, zone.put());
    if (rc == err::Success) rc = writeLightingZone(zone.get(), group);
  }
  return rc;
}

// Stored names count from 1 while bands in a record count from 0, so the band at index 0 is
// "Band_1".
std::u16string bandName(size_t n) { return kwplat::toUtf16("Band_" + std::to_string(n)); }

// Name and every band must be readable, while a missing Preloaded counts as 0. The record is
// filled step by step, so after an error it may be partly changed and should not be used.
uint32_t readEqualizerPresetValues(KW::EqualizerPreset& p, reg::Key key) {
  std::u16string name;
  uint32_t rc = readStringValue(key, u"Name", name);
  if (rc != err::Success) return rc;
  KW::setFieldText(p.Name, name);
  p.Preloaded = static_cast<uint8_t>(flag(dwordOr(key, u"Preloaded", 0)));
  for (size_t n = 1; n <= KW::kEqualizerBandCount; ++n) {
    uint32_t v = 0;
    rc = readDword(key, bandName(n), v);
    if (rc != err::Success) return rc;
    // Bands are stored sign-extended to 32 bits, so 0xFFFFFFF6 is -10. A number outside -32767 to
    // 32766 becomes 0; simply cutting it to 16 bits would turn 65537 into a plausible 1.
    const int32_t s = static_cast<int32_t>(v);
    p.setBand(n - 1, static_cast<int16_t>(s >= -32767 && s <= 32766 ? s : 0));
  }
  return err::Success;
}

uint32_t writeEqualizerPresetValues(reg::Key key, const KW::EqualizerPreset& p) {
  uint32_t rc = writeString(key, u"Name", KW::fieldText(p.Name));
  if (rc == err::Success) rc = writeDword(key, u"Preloaded", flag(p.Preloaded));
  for (size_t n = 1; n <= KW::kEqualizerBandCount && rc == err::Success; ++n) {
    rc = writeDword(key, bandName(n), signExtend(p.band(n - 1)));
  }
  return rc;
}

// ---- list readers ----------------------------------------------------------------------
// An item that cannot be read is left out (and logged) rather than ending the
// list: one damaged key must not hide every other profile or preset. Errors of
// the enumeration itself still end the list.

void logSkipped(std::u16string_view what, std::u16string_view name, uint32_t rc) {
  KW::LogW() << u"[Configuration Editor] Skipped unreadable " << std::u16string(what) << u" " << std::u16string(name)
             << u". Error: " << rc;
}

// The loop shared by the profile and preset lists. readValues fills a new record from its key,
// then finish adds what the values do not hold: the id, which is the key's name, and for presets
// the forced Preloaded mark. Records are appended, so clearing the list beforehand is up to the
// caller.
template <typename Record, typename ReadValues, typename Finish>
uint32_t readListKeys(std::vector<Record>& list, reg::Key parent, std::u16string_view what, ReadValues readValues,
                      Finish finish) {
  for (uint32_t index = 0;; ++index) {
    std::u16string name;
    uint32_t rc = enumName(parent, index, kListNameChars, name);
    if (rc == err::NoMoreItems) return err::Success;
    if (rc != err::Success) return rc;
    reg::UniqueKey item;
    rc = reg::openKey(parent, name, kItemRead, item.put());
    // Made anew for each key, so values half read from a skipped item cannot show up in the next
    // one.
    Record record{};
    if (rc == err::Success) rc = readValues(record, item.get());
    if (rc != err::Success) {
      logSkipped(what, name, rc);
      continue;
    }
    finish(record, name);
    list.push_back(std::move(record));
  }
}

uint32_t readLiteUserProfileKeys(KW::LiteUserProfiles& list, reg::Key parent) {
  return readListKeys(list, parent, u"profile", readLiteUserProfileValues,
                      [](KW::LiteUserProfile& r, const std::u16string& name) { KW::setFieldText(r.id, name); });
}

// With forcePreloaded, which the factory area uses, the presets come out as preloaded whatever
// their stored value says.
uint32_t readLightingPresetKeys(KW::LightingPresets& list, reg::Key parent, bool forcePreloaded) {
  return readListKeys(list, parent, u"lighting preset", readLightingPresetValues,
                      [forcePreloaded](KW::LightingPreset& r, const std::u16string& name) {
                        r.setId(name);
                        if (forcePreloaded) r.Preloaded = 1;
                      });
}

uint32_t readEqualizerPresetKeys(KW::EqualizerPresets& list, reg::Key parent, bool forcePreloaded) {
  return readListKeys(list, parent, u"equalizer preset", readEqualizerPresetValues,
                      [forcePreloaded](KW::EqualizerPreset& r, const std::u16string& name) {
                        KW::setFieldText(r.id, name);
                        if (forcePreloaded) r.Preloaded = 1;
                      });
}

}  // namespace

// ---- identity ----------------------------------------------------------------------------

void setInteractiveUserSource(IInteractiveUserSource* source) { gUserSource.store(source); }
// Lets an owner check that it is still the registered source before clearing the pointer;
// Maroven's destructor does so and thus leaves another object's registration alone.
IInteractiveUserSource* interactiveUserSource() { return gUserSource.load(); }

// Root and the account this process runs under pass without asking for a user. Any other uid
// passes only in service mode, and only if it is that of the known interactive user; without a
// registered source it is refused.
bool actsForConsoleUser(uid_t uid) {
  if (uid == 0 || uid == ::geteuid()) return true;
  IInteractiveUserSource* source = interactiveUserSource();
  if (source == nullptr) return false;
  const InteractiveUser user = source->interactiveUser();
  return user.serviceMode && user.known && uid == user.uid;
}

// Accepts hexadecimal groups of 8, 4, 4, 4 and 12 characters with dashes between them, plus one
// optional final "~" as used by the factory area. Ids become parts of key paths, so the check also
// keeps backslashes and empty names from reaching another key. Braces are not accepted.
bool isValidSettingsId(std::u16string_view id) {
  if (!id.empty() && id.back() == u'~') id.remove_suffix(1);
  if (id.size() != 36) return false;
  for (size_t i = 0; i < id.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? id[i] != u'-' : !isHex(id[i])) return false;
  }
  return true;
}

// There are three outcomes. Without a source, or outside service mode, sid stays empty and the
// editor works below CurrentUser. In service mode with a known user it works below Users\sid. In
// service mode with nobody known, noUser_ makes opens, creates and transactions answer
// NotLoggedOn. The choice is made once, so an editor kept longer does not follow a change of user.
ConfigurationEditor& ConfigurationEditor::forInteractiveUser(ConfigurationEditor& editor) {
  // Both marks are reset first, since the editor passed in may have been prepared for another user
  // before.
  editor.sid.clear();
  editor.noUser_ = false;
  IInteractiveUserSource* source = gUserSource.load();
  if (source == nullptr) return editor;
  const InteractiveUser user = source->interactiveUser();
  if (!user.serviceMode) return editor;
  if (!user.known || user.sid.empty()) {
    editor.noUser_ = true;
    return editor;
  }
  editor.sid = user.sid;
  return editor;
}

// ---- the editor's own plumbing ---------------------------------------------------------------

class EditorAccess {
 public:
  // Keeps a reference and no copy, so the editor has to outlive this object and any Txn made from
  // it.
  explicit EditorAccess(const ConfigurationEditor& e) : e_(e) {}

  reg::Key rootKey() const { return e_.sid.empty() ? reg::CurrentUser : reg::Users; }
  // Must agree with rootKey: the sid is the first path part below Users and is left out below
  // CurrentUser. An empty `sub` names the settings root itself.
  std::u16string path(std::u16string_view sub) const {
    std::u16string p = e_.sid.empty() ? std::u16string(kSettingsRootPath)
                                      : e_.sid + u"\\" + std::u16string(kSettingsRootPath);
    if (!sub.empty()) p += u"\\" + std::u16string(sub);
    return p;
  }
  uint32_t open(std::u16string_view sub, uint32_t access, reg::UniqueKey& key) const {
    // Has to come before the path is built. With noUser_ set the sid is empty, so going on would
    // reach the settings of the process's own account.
    if (e_.noUser_) return err::NotLoggedOn;
    return reg::openKey(rootKey(), path(sub), access, key.put());
  }
  // For keys that may have to be made first. Where a missing key should be reported instead,
  // callers use open.
  uint32_t create(std::u16string_view sub, reg::UniqueKey& key) const {
    if (e_.noUser_) return err::NotLoggedOn;
    return reg::createKey(rootKey(), path(sub), kWriteAccess, key.put());
  }

  // One transaction per writing operation: committed only when the operation
  // succeeded, so a failure part-way changes nothing.
  class Txn {
   public:
    // With nobody known no scope is made, and status then gives NotLoggedOn. Writers check status
    // right after construction, before their first change.
    explicit Txn(const EditorAccess& a) {
      if (!a.e_.noUser_) scope_.emplace(a.rootKey(), a.e_.sid);
    }
    uint32_t status() const { return scope_ ? scope_->status() : err::NotLoggedOn; }
    // Has to be the last step of a writer. An error passed in is handed back without a commit, and
    // after success the result of the commit is the result of the whole operation.
    uint32_t finish(uint32_t rc) {
      if (rc != err::Success) return rc;
      return scope_ ? scope_->commit() : err::NotLoggedOn;
    }

   private:
    std::optional<reg::TransactionScope> scope_;
  };

 private:
  const ConfigurationEditor& e_;
};

namespace {

std::u16string profilePath(std::u16string_view id) { return join({kUserProfiles, id}); }
// Without a preset id this names the list's key, as needed for listing and deleting; with one it
// names the preset's own key.
std::u16string profilePresetPath(std::u16string_view profileId, std::u16string_view list,
                                 std::u16string_view presetId = {}) {
  return presetId.empty() ? join({kUserProfiles, profileId, list}) : join({kUserProfiles, profileId, list, presetId});
}

}  // namespace

// Spells out the root key by name, which suits text such as the log lines; EditorAccess::path
// builds the form that keys are opened with.
std::u16string ConfigurationEditor::rootPath() const {
  return (sid.empty() ? std::u16string(u"HKEY_CURRENT_USER") : u"HKEY_USERS\\" + sid) + u"\\" +
         std::u16string(kSettingsRootPath);
}

std::u16string ConfigurationEditor::keyPath(std::u16string_view sub) const {
  std::u16string p = rootPath();
  if (!sub.empty()) p += u"\\" + std::u16string(sub);
  return p;
}

// ---- profiles -------------------------------------------------------------------------------

uint32_t ConfigurationEditor::readLiteUserProfiles(KW::LiteUserProfiles& list) const {
  list.clear();
  EditorAccess a(*this);
  reg::UniqueKey key;
  uint32_t rc = a.open(kUserProfiles, kReadAccess, key);
  if (rc != err::Success) return rc;
  rc = readLiteUserProfileKeys(list, key.get());
  std::u16string current;
  // Marking the current profile is an extra. If no current id is stored, or no listed profile has
  // it, no entry is marked and the result is still that of the listing.
  if (getCurrentUserProfile(current) == err::Success && !current.empty()) {
    for (auto& entry : list) {
      if (KW::fieldText(entry.id) == current) {
        entry.isCurrent = 1;
        break;
      }
    }
  }
  return rc;
}

// Returns the text as stored. Nothing here checks that it is a valid id or that the profile
// exists, so code that builds a path from it validates it first.
uint32_t ConfigurationEditor::getCurrentUserProfile(std::u16string& id) const {
  EditorAccess a(*this);
  reg::UniqueKey key;
  uint32_t rc = a.open(kUserProfiles, kReadAccess, key);
  if (rc != err::Success) return rc;
  return readStringValue(key.get(), u"CurrentUserProfile", id);
}

uint32_t ConfigurationEditor::setCurrentUserProfile(std::u16string_view id) const {
  EditorAccess a(*this);
  EditorAccess::Txn t(a);
  if (t.status() != err::Success) return t.status();
  reg::UniqueKey key;
  // create, not open, so the first current id can be stored even when the user has no UserProfiles
  // key yet.
  uint32_t rc = a.create(kUserProfiles, key);
  if (rc == err::Success) rc = writeString(key.get(), u"CurrentUserProfile", id);
  return t.finish(rc);
}

// If the profile is already there its values are overwritten and its presets stay. A caller that
// must not merge into an existing profile asks userProfileExists first, as copyUserProfile does.
uint32_t ConfigurationEditor::createUserProfile(const KW::UserProfile& profile) const {
  const std::u16string_view id = KW::fieldText(profile.id);
  if (!isValidSettingsId(id)) return err::InvalidParameter;
  EditorAccess a(*this);
  EditorAccess::Txn t(a);
  if (t.status() != err::Success) return t.status();
  reg::UniqueKey key;
  uint32_t rc = a.create(profilePath(id), key);
  if (rc != err::Success) {
    KW::LogE() << u"[Configuration Editor] Failed to create key! Error: " << rc << u". Path: "
               << keyPath(profilePath(id));
    return rc;
  }
  return t.finish(writeUserProfileValues(key.get(), profile));
}

uint32_t ConfigurationEditor::readUserProfile(KW::UserProfile& profile, std::u16string_view id) const {
  if (!isValidSettingsId(id)) return err::InvalidParameter;
  EditorAccess a(*this);
  reg::UniqueKey key;
  uint32_t rc = a.open(profilePath(id), kReadAccess, key);
  if (rc != err::Success) return rc;
  // A profile that lacks InstalledApoClass yields an error here although its other fields have
  // been filled, and its id is then not set. modifyCurrentProfile calls the codec directly to get
  // round this.
  rc = readUserProfileValues(profile, key.get());
  if (rc == err::Success) KW::setFieldText(profile.id, id);
  return rc;
}

uint32_t ConfigurationEditor::writeUserProfile(const KW::UserProfile& profile) const {
  const std::u16string_view id = KW::fieldText(profile.id);
  if (!isValidSettingsId(id)) return err::InvalidParameter;
  EditorAccess a(*this);
  EditorAccess::Txn t(a);
  if (t.status() != err::Success) return t.status();
  reg::UniqueKey key;
  // open, so that writing to a profile deleted in the meantime fails and does not bring it back;
  // createUserProfile is the one that makes the key.
  uint32_t rc = a.open(profilePath(id), kWriteAccess, key);
  if (rc != err::Success) {
    KW::LogE() << u"[Configuration Editor] Failed to create key! Error: " << rc << u". Path: "
               << keyPath(profilePath(id));
    return rc;
  }
  return t.finish(writeUserProfileValues(key.get(), profile));
}

uint32_t ConfigurationEditor::copyUserProfile(std::u16string_view sourceId, std::u16string_view newId,
                                              std::u16string_view newName) const {
  // The source is read before anything is written. The new profile must exist before its presets,
  // because writeProfilePreset refuses a profile without a key. Presets keep their ids, which need
  // to be unique only within one profile.
  if (newId.empty() || newName.empty()) return err::InvalidParameter;
  if (!isValidSettingsId(sourceId) || !isValidSettingsId(newId)) return err::InvalidParameter;
  EditorAccess a(*this);
  EditorAccess::Txn t(a);
  if (t.status() != err::Success) return t.status();
  // A copy never lands on an existing profile: it would merge into it.
  if (userProfileExists(newId)) return err::AlreadyExists;
  KW::UserProfile record;
  KW::initUserProfile(record);
  uint32_t rc = readUserProfile(record, sourceId);
  if (rc != err::Success) return rc;  // the scope rolls back
  // Results of the two preset reads are ignored: a source whose lists cannot be read is copied
  // with whatever presets were collected.
  KW::LightingPresets lighting;
  KW::EqualizerPresets equalizer;
  (void)readLightingPresets(lighting, sourceId);
  (void)readEqualizerPresets(equalizer, sourceId);
  KW::setFieldText(record.id, newId);
  KW::setFieldText(record.Name, newName);
  // The copy is the user's own, even when the source came preloaded.
  record.Preloaded = 0;
  rc = createUserProfile(record);
  if (rc != err::Success) return rc;
  for (const auto& p : lighting) {
    rc = writeLightingPreset(newId, p);
    if (rc != err::Success) return rc;
  }
  for (const auto& p : equalizer) {
    rc = createEqualizerPreset(newId, p);
    if (rc != err::Success) return rc;
  }
  KW::WindowLayout layout;
  // Runs after createUserProfile, which has put the starting placement into the new key; the
  // source's placement then replaces it. If it cannot be read or written, the starting one stays
  // and the copy still counts as whole.
  if (getWindowLayout(sourceId, layout) == err::Success) (void)setWindowLayout(newId, layout);
  // Current only once the copy is whole, so a failed copy never leaves the
  // current profile pointing at nothing.
  rc = setCurrentUserProfile(newId);
  return t.finish(rc);
}

// The profile's presets go with it, since they are stored below its key. CurrentUserProfile is not
// changed, so choosing another current profile is left to the caller.
uint32_t ConfigurationEditor::deleteUserProfile(std::u16string_view id) const {
  // Without this an empty name would reach deleteKeyTree, where it could stand for the parent key
  // itself.
  if (id.empty()) return err::FileNotFound;
  if (!isValidSettingsId(id)) return err::InvalidParameter;
  EditorAccess a(*this);
  EditorAccess::Txn t(a);
  if (t.status() != err::Success) return t.status();
  reg::UniqueKey key;
  uint32_t rc = a.open(kUserProfiles, kWriteAccess, key);
  if (rc == err::Success) rc = deleteKeyTree(key.get(), id);
  return t.finish(rc);
}

// Any failure to open the key counts as absent, including the case that nobody is logged on, so
// false does not prove that creating the profile will work.
bool ConfigurationEditor::userProfileExists(std::u16string_view id) const {
  if (!isValidSettingsId(id)) return false;
  EditorAccess a(*this);
  reg::UniqueKey key;
  return a.open(profilePath(id), kReadAccess, key) == err::Success;
}

uint32_t ConfigurationEditor::renameUserProfile(std::u16string_view id, std::u16string_view name) const {
  if (!isValidSettingsId(id)) return err::InvalidParameter;
  EditorAccess a(*this);
  EditorAccess::Txn t(a);
  if (t.status() != err::Success) return t.status();
  reg::UniqueKey key;
  uint32_t rc = a.open(profilePath(id), kWriteAccess, key);
  if (rc == err::Success) rc = writeString(key.get(), u"Name", name);
  return t.finish(rc);
}

uint32_t ConfigurationEditor::clear() const {
  EditorAccess a(*this);
  EditorAccess::Txn t(a);
  if (t.status() != err::Success) return t.status();
  // Works through the subkeys listed in kSettingsKeyNames and reopens the root for each. Values
  // stored directly in the root, such as RunOnce, are not subkeys and stay.
  for (std::u16string_view name : KW::kSettingsKeyNames) {
    reg::UniqueKey root;
    uint32_t rc = a.open({}, kWriteAccess, root);
    if (rc == err::FileNotFound) break;  // no store at all: nothing to clear
    if (rc == err::Success) rc = deleteKeyTree(root.get(), name);
    // A part that is missing is already clear.
    if (rc != err::Success && rc != err::FileNotFound) return rc;
  }
  return t.finish(err::Success);
}

// ---- switches ----------------------------------------------------------------------------------

namespace {

// Works in two steps, first the id of the current profile and then the value in that profile's
// key. The id comes from the store, so it is validated before it becomes part of a path. `value`
// changes only on success.
uint32_t readCurrentDword(const ConfigurationEditor& e, std::u16string_view name, uint32_t& value) {
  std::u16string id;
  uint32_t rc = e.getCurrentUserProfile(id);
  if (rc != err::Success) return rc;
  if (!isValidSettingsId(id)) return err::InvalidParameter;
  EditorAccess a(e);
  reg::UniqueKey key;
  rc = a.open(profilePath(id), kReadAccess, key);
  if (rc != err::Success) return rc;
  return readDword(key.get(), name, value);
}

// Changes one value and leaves the rest of the profile alone, so it also works on a profile that
// could not be read in full. modifyCurrentProfile, by contrast, writes the whole record back.
uint32_t writeCurrentDword(const ConfigurationEditor& e, std::u16string_view name, uint32_t value) {
  EditorAccess a(e);
  EditorAccess::Txn t(a);
  if (t.status() != err::Success) return t.status();
  std::u16string id;
  uint32_t rc = e.getCurrentUserProfile(id);
  if (rc != err::Success) return rc;
  if (!isValidSettingsId(id)) return err::InvalidParameter;
  reg::UniqueKey key;
  rc = a.open(profilePath(id), kWriteAccess, key);
  if (rc == err::Success) rc = writeDword(key.get(), name, value);
  return t.finish(rc);
}

}  // namespace

uint32_t ConfigurationEditor::getLightingOn(bool& on) const {
  uint32_t v = 0;
  const uint32_t rc = readCurrentDword(*this, u"lightingOn", v);
  // After a failure `on` is false, so only the returned code tells a switch that is off from one
  // that could not be read. getHeadTrackingOn behaves the same way.
  on = v != 0;
  return rc;
}

uint32_t ConfigurationEditor::setLightingOn(uint8_t value) const {
  return writeCurrentDword(*this, u"lightingOn", value);
}

uint32_t ConfigurationEditor::getHeadTrackingOn(bool& on) const {
  uint32_t v = 0;
  const uint32_t rc = readCurrentDword(*this, u"headTrackingOn", v);
  on = v != 0;
  return rc;
}

uint32_t ConfigurationEditor::setHeadTrackingOn(uint8_t value) const {
  return writeCurrentDword(*this, u"headTrackingOn", value);
}

uint32_t ConfigurationEditor::getSpatialSoundType(uint8_t& value) const {
  uint32_t v = 0;
  const uint32_t rc = readCurrentDword(*this, u"SpatialSoundType", v);
  // Unlike the two switch getters, this one leaves the caller's variable alone on failure, so a
  // default set beforehand survives.
  if (rc == err::Success) value = static_cast<uint8_t>(v & 0xFF);
  return rc;
}

uint32_t ConfigurationEditor::setSpatialSoundType(uint8_t value) const {
  return writeCurrentDword(*this, u"SpatialSoundType", value);
}

uint32_t ConfigurationEditor::getInstalledApoClass(int16_t& value) const {
  std::u16string id;
  uint32_t rc = getCurrentUserProfile(id);
  if (rc != err::Success) return rc;
  KW::UserProfile record;
  KW::initUserProfile(record);
  rc = readUserProfile(record, id);
  // Assigned even when the read failed: a profile without the value gives 0 together with the
  // error. If there is no current profile at all, the return above leaves `value` unchanged.
  value = record.InstalledApoClass;
  return rc;
}

namespace {

// Reads the current profile, changes one field and writes it back. The write
// goes ahead only when every field was read (a missing InstalledApoClass is the
// one gap tolerated, and the write fills it in); otherwise writing would put
// defaults over the user's settings.
template <typename Change>
uint32_t modifyCurrentProfile(const ConfigurationEditor& e, Change change) {
  EditorAccess a(e);
  EditorAccess::Txn t(a);
  if (t.status() != err::Success) return t.status();
  std::u16string id;
  uint32_t rc = e.getCurrentUserProfile(id);
  if (rc != err::Success) return rc;
  if (!isValidSettingsId(id)) return err::InvalidParameter;
  KW::UserProfile record;
  KW::initUserProfile(record);
  reg::UniqueKey key;
  rc = a.open(profilePath(id), kReadAccess, key);
  if (rc != err::Success) return rc;
  bool nameRead = false;
  rc = readUserProfileValues(record, key.get(), &nameRead);
  // Let go of the read handle before writeUserProfile opens the same key for writing.
  key.reset();
  // The code in rc matters only if Name was not read. Past this point an error can come only from
  // InstalledApoClass, and the record then holds 0 for it, which is written back unless `change`
  // sets another number.
  if (!nameRead) return rc;
  change(record);
  // The id is not among the stored values, so the read did not fill it; writeUserProfile takes the
  // path from this field.
  KW::setFieldText(record.id, id);
  return t.finish(e.writeUserProfile(record));
}

}  // namespace

// Goes through the whole record, so it also works on a profile that does not have the value yet.
uint32_t ConfigurationEditor::setInstalledApoClass(int16_t value) const {
  return modifyCurrentProfile(*this, [value](KW::UserProfile& r) { r.InstalledApoClass = value; });
}

uint32_t ConfigurationEditor::setBypass3dSound(uint8_t value) const {
  return modifyCurrentProfile(*this, [value](KW::UserProfile& r) { r.Bypass3dSound = value; });
}

// ---- presets ---------------------------------------------------------------------------------------

uint32_t ConfigurationEditor::readLightingPresets(KW::LightingPresets& list, std::u16string_view profileId) const {
  if (profileId.empty()) return err::Success;  // no profile: no presets of its own
  if (!isValidSettingsId(profileId)) return err::InvalidParameter;
  EditorAccess a(*this);
  reg::UniqueKey key;
  // A profile gets its LightingPresets key with the first preset written, so a key that cannot be
  // opened means no presets and is no error. The list is appended to and not cleared.
  if (a.open(profilePresetPath(profileId, kLightingPresets), kReadAccess, key) != err::Success) return err::Success;
  return readLightingPresetKeys(list, key.get(), false);
}

uint32_t ConfigurationEditor::readEqualizerPresets(KW::EqualizerPresets& list, std::u16string_view profileId) const {
  if (profileId.empty()) return err::Success;  // no profile: no presets of its own
  if (!isValidSettingsId(profileId)) return err::InvalidParameter;
  EditorAccess a(*this);
  reg::UniqueKey key;
  // As for lighting, a missing list means a profile without presets of its own, and found presets
  // are added to what the list already holds.
  if (a.open(profilePresetPath(profileId, kEqualizerPresets), kReadAccess, key) != err::Success) return err::Success;
  return readEqualizerPresetKeys(list, key.get(), false);
}

namespace {

// Profile first, then the factory area.
template <typename Record, typename ReadValues>
uint32_t readPreset(const EditorAccess& a, Record& preset, std::u16string_view profileId,
                    std::u16string_view presetId, std::u16string_view list, std::u16string_view systemList,
                    ReadValues readValues) {
  if (!isValidSettingsId(presetId)) return err::InvalidParameter;
  reg::UniqueKey key;
  // The profile's own copy wins over a factory preset with the same id. Once it opens, its result
  // is final: if its values cannot be read, the error is returned and the factory area is not
  // tried. An empty or invalid profile id goes straight to the factory area.
  if (!profileId.empty() && isValidSettingsId(profileId) &&
      a.open(profilePresetPath(profileId, list, presetId), kReadAccess, key) == err::Success) {
    const uint32_t rc = readValues(preset, key.get());
    if (rc == err::Success) KW::setFieldText(preset.id, presetId);
    return rc;
  }
  uint32_t rc = a.open(join({systemList, presetId}), kReadAccess, key);
  // The default current presets are the factory ids, which the factory area
  // keeps with a final "~": without this a fresh profile's presets are unreadable.
  if (rc == err::FileNotFound && presetId.back() != u'~') {
    rc = a.open(join({systemList, std::u16string(presetId) + u"~"}), kReadAccess, key);
  }
  if (rc != err::Success) return rc;
  rc = readValues(preset, key.get());
  // The record gets the id that was asked for, without the added "~", so it still equals the id
  // the profile stores as current.
  if (rc == err::Success) KW::setFieldText(preset.id, presetId);
  return rc;
}

}  // namespace

uint32_t ConfigurationEditor::readLightingPreset(KW::LightingPreset& preset, std::u16string_view profileId,
                                                 std::u16string_view presetId) const {
  // The codec appends zones, so a record used before would otherwise keep its old ones in front of
  // the new.
  preset.groups.clear();
  return readPreset(EditorAccess(*this), preset, profileId, presetId, kLightingPresets, kSystemLighting,
                    readLightingPresetValues);
}

uint32_t ConfigurationEditor::readEqualizerPreset(KW::EqualizerPreset& preset, std::u16string_view profileId,
                                                  std::u16string_view presetId) const {
  return readPreset(EditorAccess(*this), preset, profileId, presetId, kEqualizerPresets, kSystemEqualizer,
                    readEqualizerPresetValues);
}

namespace {

// Writes a preset below a profile that must exist: a preset alone never makes
// a (nameless) profile key. The old key of the preset goes first when `replace`.
template <typename Record, typename WriteValues>
uint32_t writeProfilePreset(const EditorAccess& a, std::u16string_view profileId, const Record& preset,
                            std::u16string_view list, bool replace, bool mustExist, WriteValues writeValues) {
  // The two flags give three uses: lighting presets are replaced, new equalizer presets are
  // created, and updates need an existing key. With mustExist set, `replace` has no effect.
  const std::u16string_view presetId = KW::fieldText(preset.id);
  if (!isValidSettingsId(profileId) || !isValidSettingsId(presetId)) return err::InvalidParameter;
  EditorAccess::Txn t(a);
  if (t.status() != err::Success) return t.status();
  reg::UniqueKey key;
  // Opened just to prove that the profile exists; the handle is then used again for the preset's
  // key.
  uint32_t rc = a.open(profilePath(profileId), kReadAccess, key);
  if (rc != err::Success) return rc;
  if (mustExist) {
    rc = a.open(profilePresetPath(profileId, list, presetId), kWriteAccess, key);
  } else {
    // A lighting preset consists of nested zone and frame keys, and an older one may have more of
    // them than the new. Writing over it would leave the surplus behind. An equalizer preset is a
    // fixed set of values, so there overwriting is enough.
    if (replace) {
      reg::UniqueKey parent;
      if (a.open(profilePresetPath(profileId, list), kWriteAccess, parent) == err::Success) {
        rc = deleteKeyTree(parent.get(), presetId);
        // FileNotFound is the ordinary case of a preset stored for the first time.
        if (rc != err::Success && rc != err::FileNotFound) return rc;
      }
    }
    rc = a.create(profilePresetPath(profileId, list, presetId), key);
  }
  if (rc == err::Success) rc = writeValues(key.get(), preset);
  return t.finish(rc);
}

uint32_t renamePreset(const EditorAccess& a, std::u16string_view profileId, std::u16string_view presetId,
                      std::u16string_view list, std::u16string_view name) {
  if (!isValidSettingsId(profileId) || !isValidSettingsId(presetId)) return err::InvalidParameter;
  EditorAccess::Txn t(a);
  if (t.status() != err::Success) return t.status();
  reg::UniqueKey key;
  uint32_t rc = a.open(profilePresetPath(profileId, list, presetId), kWriteAccess, key);
  if (rc == err::Success) rc = writeString(key.get(), u"Name", name);
  return t.finish(rc);
}

// Only the preset's key goes. If the profile names it as its current preset, that value stays and
// readPreset will then look for the id in the factory area.
uint32_t deletePreset(const EditorAccess& a, std::u16string_view profileId, std::u16string_view presetId,
                      std::u16string_view list) {
  if (presetId.empty()) return err::FileNotFound;
  if (!isValidSettingsId(profileId) || !isValidSettingsId(presetId)) return err::InvalidParameter;
  EditorAccess::Txn t(a);
  if (t.status() != err::Success) return t.status();
  reg::UniqueKey key;
  uint32_t rc = a.open(profilePresetPath(profileId, list), kWriteAccess, key);
  if (rc == err::Success) rc = deleteKeyTree(key.get(), presetId);
  return t.finish(rc);
}

}  // namespace

uint32_t ConfigurationEditor::writeLightingPreset(std::u16string_view profileId,
                                                  const KW::LightingPreset& preset) const {
  return writeProfilePreset(EditorAccess(*this), profileId, preset, kLightingPresets, true, false,
                            writeLightingPresetValues);
}

uint32_t ConfigurationEditor::createEqualizerPreset(std::u16string_view profileId,
                                                    const KW::EqualizerPreset& preset) const {
  return writeProfilePreset(EditorAccess(*this), profileId, preset, kEqualizerPresets, false, false,
                            writeEqualizerPresetValues);
}

// Differs from createEqualizerPreset in failing when the preset is not in the profile, so a late
// update cannot bring back a deleted one.
uint32_t ConfigurationEditor::updateEqualizerPreset(std::u16string_view profileId,
                                                    const KW::EqualizerPreset& preset) const {
  return writeProfilePreset(EditorAccess(*this), profileId, preset, kEqualizerPresets, false, true,
                            writeEqualizerPresetValues);
}

uint32_t ConfigurationEditor::renameLightingPreset(std::u16string_view profileId, std::u16string_view presetId,
                                                   std::u16string_view name) const {
  return renamePreset(EditorAccess(*this), profileId, presetId, kLightingPresets, name);
}

uint32_t ConfigurationEditor::renameEqualizerPreset(std::u16string_view profileId, std::u16string_view presetId,
                                                    std::u16string_view name) const {
  return renamePreset(EditorAccess(*this), profileId, presetId, kEqualizerPresets, name);
}

uint32_t ConfigurationEditor::deleteLightingPreset(std::u16string_view profileId,
                                                   std::u16string_view presetId) const {
  return deletePreset(EditorAccess(*this), profileId, presetId, kLightingPresets);
}

uint32_t ConfigurationEditor::deleteEqualizerPreset(std::u16string_view profileId,
                                                    std::u16string_view presetId) const {
  return deletePreset(EditorAccess(*this), profileId, presetId, kEqualizerPresets);
}

// Returns the stored id without checking that such a preset exists. A model without a value of its
// own gives the error of the missing value.
uint32_t ConfigurationEditor::getCurrentLightingPreset(std::u16string& presetId, std::u16string_view profileId,
                                                       std::u16string_view modelKey) const {
  if (!isValidSettingsId(profileId)) return err::InvalidParameter;
  EditorAccess a(*this);
  reg::UniqueKey key;
  uint32_t rc = a.open(profilePath(profileId), kReadAccess, key);
  if (rc != err::Success) return rc;
  return readStringValue(key.get(), lightingSlotValueName(modelKey), presetId);
}

uint32_t ConfigurationEditor::setCurrentLightingPreset(std::u16string_view profileId, std::u16string_view presetId,
                                                       std::u16string_view modelKey) const {
  if (!isValidSettingsId(profileId)) return err::InvalidParameter;
  EditorAccess a(*this);
  EditorAccess::Txn t(a);
  if (t.status() != err::Success) return t.status();
  reg::UniqueKey key;
  uint32_t rc = a.open(profilePath(profileId), kWriteAccess, key);
  // The id is stored without a check. A factory id may be given without its final "~", since
  // readPreset tries that form too.
  if (rc == err::Success) rc = writeString(key.get(), lightingSlotValueName(modelKey), presetId);
  return t.finish(rc);
}

uint32_t ConfigurationEditor::getCurrentEqualizerPreset(std::u16string& presetId,
                                                        std::u16string_view profileId) const {
  if (!isValidSettingsId(profileId)) return err::InvalidParameter;
  EditorAccess a(*this);
  reg::UniqueKey key;
  uint32_t rc = a.open(profilePath(profileId), kReadAccess, key);
  if (rc != err::Success) return rc;
  return readStringValue(key.get(), u"CurrentEqualizerPreset", presetId);
}

// Stores the id alone. The band values are looked up from it later by loadEqualizerData, so a
// change takes effect there only with the next syncEqualizerData.
uint32_t ConfigurationEditor::setCurrentEqualizerPreset(std::u16string_view profileId,
                                                        std::u16string_view presetId) const {
  if (!isValidSettingsId(profileId)) return err::InvalidParameter;
  EditorAccess a(*this);
  EditorAccess::Txn t(a);
  if (t.status() != err::Success) return t.status();
  reg::UniqueKey key;
  uint32_t rc = a.open(profilePath(profileId), kWriteAccess, key);
  if (rc == err::Success) rc = writeString(key.get(), u"CurrentEqualizerPreset", presetId);
  return t.finish(rc);
}

uint32_t ConfigurationEditor::readSystemLightingPresets(KW::LightingPresets& list) const {
  EditorAccess a(*this);
  reg::UniqueKey key;
  uint32_t rc = a.open(kSystemLighting, kReadAccess, key);
  // A missing factory area is reported as an error, whereas a missing list in a profile counts as
  // empty.
  if (rc != err::Success) return rc;
  return readLightingPresetKeys(list, key.get(), true);
}

uint32_t ConfigurationEditor::readSystemEqualizerPresets(KW::EqualizerPresets& list) const {
  EditorAccess a(*this);
  reg::UniqueKey key;
  uint32_t rc = a.open(kSystemEqualizer, kReadAccess, key);
  if (rc != err::Success) return rc;
  return readEqualizerPresetKeys(list, key.get(), true);
}

// An existing key is written over without being emptied first, so zones or frames of an older
// version would remain. createSystemProfiles therefore writes only presets whose id is not there
// yet.
uint32_t ConfigurationEditor::writeSystemLightingPreset(const KW::LightingPreset& preset) const {
  const std::u16string_view id = KW::fieldText(preset.id);
  if (!isValidSettingsId(id)) return err::InvalidParameter;
  EditorAccess a(*this);
  EditorAccess::Txn t(a);
  if (t.status() != err::Success) return t.status();
  reg::UniqueKey key;
  uint32_t rc = a.create(join({kSystemLighting, id}), key);
  if (rc == err::Success) rc = writeLightingPresetValues(key.get(), preset);
  return t.finish(rc);
}

uint32_t ConfigurationEditor::writeSystemEqualizerPreset(const KW::EqualizerPreset& preset) const {
  const std::u16string_view id = KW::fieldText(preset.id);
  if (!isValidSettingsId(id)) return err::InvalidParameter;
  EditorAccess a(*this);
  EditorAccess::Txn t(a);
  if (t.status() != err::Success) return t.status();
  reg::UniqueKey key;
  uint32_t rc = a.create(join({kSystemEqualizer, id}), key);
  if (rc == err::Success) rc = writeEqualizerPresetValues(key.get(), preset);
  return t.finish(rc);
}

// The id has to be given as stored, with its final "~"; the second attempt that readPreset makes
// is not made here.
bool ConfigurationEditor::systemLightingPresetExists(std::u16string_view id) const {
  if (!isValidSettingsId(id)) return false;
  EditorAccess a(*this);
  reg::UniqueKey key;
  return a.open(join({kSystemLighting, id}), kReadAccess, key) == err::Success;
}

bool ConfigurationEditor::systemEqualizerPresetExists(std::u16string_view id) const {
  if (!isValidSettingsId(id)) return false;
  EditorAccess a(*this);
  reg::UniqueKey key;
  return a.open(join({kSystemEqualizer, id}), kReadAccess, key) == err::Success;
}

// ---- other settings --------------------------------------------------------------------------------

uint32_t ConfigurationEditor::getAppLanguage(std::u16string& language) const {
  // The language lies beside the current profile id and not inside a profile, so it stays the same
  // when the user switches profiles.
  EditorAccess a(*this);
  reg::UniqueKey key;
  uint32_t rc = a.open(kUserProfiles, kReadAccess, key);
  if (rc != err::Success) return rc;
  return readStringValue(key.get(), u"AppLanguage", language);
}

uint32_t ConfigurationEditor::setAppLanguage(std::u16string_view language) const {
  EditorAccess a(*this);
  EditorAccess::Txn t(a);
  if (t.status() != err::Success) return t.status();
  reg::UniqueKey key;
  uint32_t rc = a.create(kUserProfiles, key);
  if (rc == err::Success) rc = writeString(key.get(), u"AppLanguage", language);
  return t.finish(rc);
}

uint32_t ConfigurationEditor::getWindowLayout(std::u16string_view profileId, KW::WindowLayout& layout) const {
  if (!isValidSettingsId(profileId)) return err::InvalidParameter;
  EditorAccess a(*this);
  reg::UniqueKey key;
  uint32_t rc = a.open(profilePath(profileId), kReadAccess, key);
  if (rc != err::Success) return rc;
  uint32_t x = 0, y = 0, type = 0;
  // The fields are filled one after another, so a failure at windowY leaves windowX already
  // changed. copyUserProfile uses the layout only when all three were read.
  if ((rc = readDword(key.get(), u"windowX", x)) != err::Success) return rc;
  layout.windowX = static_cast<int32_t>(x);
  if ((rc = readDword(key.get(), u"windowY", y)) != err::Success) return rc;
  layout.windowY = static_cast<int32_t>(y);
  if ((rc = readDword(key.get(), u"windowType", type)) != err::Success) return rc;
  layout.windowType = static_cast<int32_t>(type);
  return err::Success;
}

uint32_t ConfigurationEditor::setWindowLayout(std::u16string_view profileId, const KW::WindowLayout& layout) const {
  if (!isValidSettingsId(profileId)) return err::InvalidParameter;
  EditorAccess a(*this);
  EditorAccess::Txn t(a);
  if (t.status() != err::Success) return t.status();
  reg::UniqueKey key;
  // Coordinates are stored as given: a window left of or above the primary
  // monitor has negative ones.
  uint32_t rc = a.open(profilePath(profileId), kWriteAccess, key);
  // The casts keep the bits, so -1 goes out as 0xFFFFFFFF and getWindowLayout turns it back into
  // -1.
  if (rc == err::Success) rc = writeDword(key.get(), u"windowX", static_cast<uint32_t>(layout.windowX));
  if (rc == err::Success) rc = writeDword(key.get(), u"windowY", static_cast<uint32_t>(layout.windowY));
  if (rc == err::Success) rc = writeDword(key.get(), u"windowType", static_cast<uint32_t>(layout.windowType));
  return t.finish(rc);
}

// ---- set-up, start flag, equalizer data -----------------------------------------------------------

uint32_t ConfigurationEditor::createSystemProfiles() const {
  // Brings the user's store into a usable state: a default profile, the factory presets and a
  // current preset for each empty slot. It adds what is missing, so it can run at every logon.
  // Single failures are passed over and the result is 0 in each case, even when nobody is logged
  // on.
  EditorAccess a(*this);
  EditorAccess::Txn t(a);
  if (t.status() != err::Success) return 0;
  KW::LiteUserProfiles list;
  uint32_t rc = readLiteUserProfiles(list);
  for (const auto& entry : list) {
    // One profile with the legacy id is enough to clear the stored settings. Emptying the list as
    // well leads into the next step, which makes the default profile.
    if (KW::fieldText(entry.id) == kLegacyUserProfileId) {
      (void)clear();
      list.clear();
      break;
    }
  }
  // Reached for a new user too, whose listing fails because there is no UserProfiles key.
  if (rc != err::Success || list.empty()) {
    KW::UserProfile profile;
    KW::initUserProfile(profile);
    KW::setFieldText(profile.id, kDefaultUserProfileId);
    KW::setFieldText(profile.Name, kDefaultUserProfileName);
    if (!userProfileExists(kDefaultUserProfileId)) (void)createUserProfile(profile);
    // Asked a second time, because the creation above may have failed and the current id must not
    // name a profile that is not there.
    if (userProfileExists(kDefaultUserProfileId)) (void)setCurrentUserProfile(kDefaultUserProfileId);
    (void)readLiteUserProfiles(list);
  }

  // Gives the form in which the factory area stores ids: 36 characters become 37 with the "~", and
  // an id that already ends in it stays as it is. The cut leaves room for the terminator in the
  // record's id field.
  auto factoryId = [](std::u16string_view id) {
    std::u16string stored(id);
    if (stored.empty() || stored.back() != u'~') stored += u'~';
    if (stored.size() > KW::kIdCapacity - 1) stored.resize(KW::kIdCapacity - 1);
    return stored;
  };
  KW::LightingPresets lighting;
  // The four models share one list, and nothing is stored unless all four calls return 0. The &&
  // also stops at the first that fails.
  if (factoryLightingPresetsVelmoraBelk(lighting) == 0 && factoryLightingPresetsVelmoraCindra(lighting) == 0 &&
      factoryLightingPresetsVelmoraDask(lighting) == 0 && factoryLightingPresetsVelmoraEvrin(lighting) == 0) {
    for (auto& preset : lighting) {
      preset.setId(factoryId(KW::fieldText(preset.id)));
      // A factory preset already present is left untouched, so changed factory data under the same
      // id does not reach an existing store.
      if (!systemLightingPresetExists(KW::fieldText(preset.id))) (void)writeSystemLightingPreset(preset);
    }
  }
  KW::EqualizerPresets equalizer;
  if (factoryEqualizerPresets(equalizer) == 0) {
    for (auto& preset : equalizer) {
      KW::setFieldText(preset.id, factoryId(KW::fieldText(preset.id)));
      if (!systemEqualizerPresetExists(KW::fieldText(preset.id))) (void)writeSystemEqualizerPreset(preset);
    }
  }

  // The list was read again after a default profile was made, so that profile is covered too.
  for (const auto& entry : list) {
    const std::u16string_view id = KW::fieldText(entry.id);
    KW::UserProfile profile;
    KW::initUserProfile(profile);
    if (readUserProfile(profile, id) != err::Success) continue;
    for (size_t i = 0; i < KW::kModelSlotCount; ++i) {
      // Only empty slots get the model's default; a preset the user has chosen stays.
      if (KW::fieldLength(profile.CurrentLightingPreset[i]) == 0) {
        (void)setCurrentLightingPreset(id, KW::kModelDefaultLightingPreset[i].presetId,
                                       KW::kModelDefaultLightingPreset[i].modelKey);
      }
    }
    if (KW::fieldLength(profile.CurrentEqualizerPreset) == 0) {
      (void)setCurrentEqualizerPreset(id, kFlatEqualizerPresetId);
    }
  }
  (void)t.finish(err::Success);
  return 0;
}

bool ConfigurationEditor::takeRunOnce() const {
  EditorAccess a(*this);
  EditorAccess::Txn t(a);
  if (t.status() != err::Success) return false;
  reg::UniqueKey key;
  if (a.open({}, kWriteAccess, key) != err::Success) return false;
  uint32_t type = 0;
  uint32_t size = 0;
  // Asks for the type and not for the number, so a RunOnce of 0 counts as set just like a 1. What
  // matters is that the value is there.
  if (reg::queryValue(key.get(), u"RunOnce", &type, nullptr, &size) != err::Success || type != reg::RegDword) {
    return false;
  }
  if (reg::deleteValue(key.get(), u"RunOnce") != err::Success) return false;
  // The flag counts as taken only when its deletion was committed. After a failed commit the
  // answer is false, so the caller does not act on a flag that is still stored.
  return t.finish(err::Success) == err::Success;
}

uint32_t ConfigurationEditor::restoreRunOnce() const {
  EditorAccess a(*this);
  EditorAccess::Txn t(a);
  if (t.status() != err::Success) return t.status();
  reg::UniqueKey key;
  // The root is opened and not created: this puts back a flag that takeRunOnce found in that same
  // key, so without the key there is an error to report.
  if (const uint32_t rc = a.open({}, kWriteAccess, key)) return rc;
  const auto one = reg::dwordBytes(1);
  if (const uint32_t rc = reg::setValue(key.get(), u"RunOnce", reg::RegDword, one.data(), static_cast<uint32_t>(one.size())))
    return rc;
  return t.finish(err::Success);
}

// Follows the chain from the current profile to its current preset id and then to the preset,
// which may come from the profile or the factory area. `bands` is filled only after the last read
// succeeded, so false means it was not touched.
bool ConfigurationEditor::loadEqualizerData(KW::EqualizerData& bands) const {
  std::u16string profileId, presetId;
  if (getCurrentUserProfile(profileId) != err::Success) return false;
  if (getCurrentEqualizerPreset(presetId, profileId) != err::Success) return false;
  KW::EqualizerPreset preset;
  if (readEqualizerPreset(preset, profileId, presetId) != err::Success) return false;
  for (size_t i = 0; i < KW::kEqualizerBandCount; ++i) bands.bands[i] = preset.band(i);
  return true;
}

// Uses a new editor for each call, so the interactive user is looked up at that moment and not
// remembered from an earlier one.
bool ConfigurationEditor::takeRunOnceFlag() {
  ConfigurationEditor editor;
  return forInteractiveUser(editor).takeRunOnce();
}

// Looks the user up anew, so the flag goes to whoever is the interactive user now, not necessarily
// the one it was taken from.
uint32_t ConfigurationEditor::restoreRunOnceFlag() {
  ConfigurationEditor editor;
  return forInteractiveUser(editor).restoreRunOnce();
}

// If any step of the lookup fails, `target` keeps the bands it had and is not reset to a flat
// curve.
void ConfigurationEditor::syncEqualizerData(KW::CurrentEqualizerData& target) {
  ConfigurationEditor editor;
  KW::EqualizerData bands;
  if (forInteractiveUser(editor).loadEqualizerData(bands)) target.store(bands);
}

}  // namespace srv
