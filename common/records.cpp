/*
 * Copies the fixed records field by field, compares lighting presets, fills in new profiles and
 * recognises stored factory ids. The copy constructors delegate to the assignments, and the
 * header's recordToBytes and recordFromBytes go through those constructors, so the assignments
 * decide what crosses the pipe in both directions. A field added to a record but not to its
 * assignment arrives as zero.
 */
#include "common/records.h"

namespace KW {

UserProfile::UserProfile(const UserProfile& other) : UserProfile() { *this = other; }

UserProfile& UserProfile::operator=(const UserProfile& other) {
  // Without this check, clear() would wipe the source of a self-assignment before anything was
  // copied.
  if (this == &other) return *this;
  clear();
  copyFieldText(id, other.id);
  copyFieldText(Name, other.Name);
  Preloaded = other.Preloaded;
  VolumeLevel = other.VolumeLevel;
  SpatialSoundType = other.SpatialSoundType;
  HeadSizeGroup = other.HeadSizeGroup;
  HeadSize = other.HeadSize;
  BodyHeight = other.BodyHeight;
  AdvBodyMode = other.AdvBodyMode;
  MicrophoneOn = other.MicrophoneOn;
  MicrophoneLevel = other.MicrophoneLevel;
  MicrophoneSensitivity = other.MicrophoneSensitivity;
  MicrophoneSidetone = other.MicrophoneSidetone;
  MicrophoneNoiseReduction = other.MicrophoneNoiseReduction;
  microphoneVoiceLeveler = other.microphoneVoiceLeveler;
  headTrackingOn = other.headTrackingOn;
  Bypass3dSound = other.Bypass3dSound;
  InstalledApoClass = other.InstalledApoClass;
  copyFieldText(CurrentEqualizerPreset, other.CurrentEqualizerPreset);
  lightingOn = other.lightingOn;
  // Each slot is copied as a text field of its own, so an unterminated slot cannot run into the
  // next one.
  for (size_t i = 0; i < kModelSlotCount; ++i) {
    copyFieldText(CurrentLightingPreset[i], other.CurrentLightingPreset[i]);
  }
  return *this;
}

LiteUserProfile::LiteUserProfile(const LiteUserProfile& other) : LiteUserProfile() { *this = other; }

LiteUserProfile& LiteUserProfile::operator=(const LiteUserProfile& other) {
  if (this == &other) return *this;
  clear();
  copyFieldText(id, other.id);
  copyFieldText(Name, other.Name);
  Preloaded = other.Preloaded;
  isCurrent = other.isCurrent;
  return *this;
}

EqualizerPreset::EqualizerPreset(const EqualizerPreset& other) : EqualizerPreset() { *this = other; }

EqualizerPreset& EqualizerPreset::operator=(const EqualizerPreset& other) {
  if (this == &other) return *this;
  clear();
  copyFieldText(id, other.id);
  copyFieldText(Name, other.Name);
  // The reserved byte is left out on purpose: it keeps the zero from clear(), whatever the source
  // holds.
  Preloaded = other.Preloaded;
  for (size_t i = 0; i < kEqualizerBandCount; ++i) setBand(i, other.band(i));
  return *this;
}

// The pointer table lets loops index the separately named members: 0 gives Band_1 and 9 gives
// Band_10. An index of 10 or more reads as 0.
int16_t EqualizerPreset::band(size_t i) const {
  const int16_t* bands[kEqualizerBandCount] = {&Band_1, &Band_2, &Band_3, &Band_4, &Band_5,
                                               &Band_6, &Band_7, &Band_8, &Band_9, &Band_10};
  return i < kEqualizerBandCount ? *bands[i] : 0;
}

void EqualizerPreset::setBand(size_t i, int16_t value) {
  int16_t* bands[kEqualizerBandCount] = {&Band_1, &Band_2, &Band_3, &Band_4, &Band_5,
                                         &Band_6, &Band_7, &Band_8, &Band_9, &Band_10};
  // An index out of range is ignored and leaves the record unchanged.
  if (i < kEqualizerBandCount) *bands[i] = value;
}

Adv3dData::Adv3dData(const Adv3dData& other) : Adv3dData() { *this = other; }

Adv3dData& Adv3dData::operator=(const Adv3dData& other) {
  if (this == &other) return *this;
  // Also wipes the 15 and 170 that the default constructor sets, so a copy carries the source's
  // sizes even when they are zero.
  clear();
  AdvBodyMode = other.AdvBodyMode;
  HeadSizeGroup = other.HeadSizeGroup;
  // Bit copies: a float that went through a register may not keep a signalling NaN.
  std::memcpy(&HeadSize, &other.HeadSize, sizeof HeadSize);
  std::memcpy(&BodyHeight, &other.BodyHeight, sizeof BodyHeight);
  return *this;
}

bool operator==(const LightingPreset& a, const LightingPreset& b) {
  return fieldText(a.id) == fieldText(b.id) && fieldText(a.Name) == fieldText(b.Name) &&
         fieldText(a.ProductName) == fieldText(b.ProductName) && a.Preloaded == b.Preloaded &&
         a.SyncAllLights == b.SyncAllLights && a.groups == b.groups;
}

void initUserProfile(UserProfile& profile) {
  // Whatever is not set below stays zero, the id and name included, so the caller has to fill
  // those in afterwards.
  profile.clear();
  profile.HeadSizeGroup = 1;
  profile.HeadSize = 150;
  profile.BodyHeight = 1500;
  profile.MicrophoneLevel = 50;
  profile.MicrophoneSensitivity = 50;
  profile.MicrophoneSidetone = 50;
}

bool isStoredFactoryCopy(std::u16string_view storedId, std::u16string_view factoryId) {
  // The empty test must come first, as back() on an empty view is undefined. With factory id "ab",
  // "ab~" matches but "ab" does not.
  return !storedId.empty() && storedId.back() == u'~' && storedId.starts_with(factoryId);
}

}  // namespace KW
