// The settings and state records that the service and its clients exchange.
//
// The fixed records travel over the pipes as their raw bytes, so each one is laid
// out exactly as its peers expect: little-endian, every padding byte spelled out
// as a member, wide text as UTF-16 code units (char16_t, never wchar_t). Every
// constructor and assignment starts from an all-zero record and copies fields one
// by one, so padding always goes out as zero and text fields always end in a
// terminator, whatever a peer sent.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/fixed_text.h"

static_assert(std::endian::native == std::endian::little,
              "the fixed records are sent as their memory image, which is little-endian");

namespace KW {

// Capacities of the fixed text fields (terminator included).
inline constexpr size_t kIdCapacity = 39;           // GUID text of 36, room for a "~" mark
inline constexpr size_t kNameCapacity = 25;
inline constexpr size_t kProductNameCapacity = 16;  // a model key
inline constexpr size_t kModelSlotCount = 4;        // one current lighting preset per model

enum class ApoTypeInfo : uint8_t {
  ApoNone = 0,
  ApoDts = 1,
  ApoVelmora = 2,
};

enum class DeviceLedGroup : uint8_t {
  Logo = 0,
  Ring = 1,
  Notch = 2,
};

enum class DeviceLightEffect : uint8_t {
  Breathing = 0,
  Solid = 1,
  Wave = 2,
  Glitch = 3,
  SpinClockwise = 4,
  SpinCounterClockwise = 5,
  Rise = 6,
};

enum class WindowType : int32_t {
  Full = 0,
  Compact = 1,
};

// The settings of one user profile; 560 bytes.
struct UserProfile {
  char16_t id[kIdCapacity];
  char16_t Name[kNameCapacity];
  uint8_t Preloaded;
  uint8_t pad0_[3];
  uint32_t VolumeLevel;
  uint8_t SpatialSoundType;  // an ApoTypeInfo value
  uint8_t pad1_;
  uint16_t HeadSizeGroup;
  int16_t HeadSize;
  int16_t BodyHeight;
  uint8_t AdvBodyMode;
  uint8_t MicrophoneOn;
  uint8_t pad2_[2];
  uint32_t MicrophoneLevel;
  uint32_t MicrophoneSensitivity;
  uint32_t MicrophoneSidetone;
  uint8_t MicrophoneNoiseReduction;
  uint8_t microphoneVoiceLeveler;
  uint8_t headTrackingOn;
  uint8_t Bypass3dSound;
  int16_t InstalledApoClass;  // an ApoTypeInfo value
  char16_t CurrentEqualizerPreset[kIdCapacity];
  uint8_t lightingOn;
  uint8_t pad3_;
  char16_t CurrentLightingPreset[kModelSlotCount][kIdCapacity];
  uint8_t pad4_[2];

  UserProfile() { clear(); }
  UserProfile(const UserProfile& other);
  UserProfile& operator=(const UserProfile& other);
  void clear() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

// One entry of the profile list; 130 bytes.
struct LiteUserProfile {
  char16_t id[kIdCapacity];
  char16_t Name[kNameCapacity];
  uint8_t Preloaded;
  uint8_t isCurrent;

  LiteUserProfile() { clear(); }
  LiteUserProfile(const LiteUserProfile& other);
  LiteUserProfile& operator=(const LiteUserProfile& other);
  void clear() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

inline constexpr size_t kEqualizerBandCount = 10;

// One equalizer preset; 150 bytes.
struct EqualizerPreset {
  char16_t id[kIdCapacity];
  char16_t Name[kNameCapacity];
  uint8_t Preloaded;
  uint8_t reserved;  // always sent as 0
  int16_t Band_1;
  int16_t Band_2;
  int16_t Band_3;
  int16_t Band_4;
  int16_t Band_5;
  int16_t Band_6;
  int16_t Band_7;
  int16_t Band_8;
  int16_t Band_9;
  int16_t Band_10;

  EqualizerPreset() { clear(); }
  EqualizerPreset(const EqualizerPreset& other);
  EqualizerPreset& operator=(const EqualizerPreset& other);
  void clear() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

  // Band i (0 = Band_1) for loops over the ten values.
  int16_t band(size_t i) const;
  void setBand(size_t i, int16_t value);
};

// Placement of the desktop program's window; 12 bytes.
struct WindowLayout {
  int32_t windowX;
  int32_t windowY;
  int32_t windowType;  // a WindowType value

  WindowLayout() { clear(); }
  WindowLayout(const WindowLayout& other) = default;
  WindowLayout& operator=(const WindowLayout& other) = default;
  void clear() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

// The 3D sound values of the current profile as they travel; 12 bytes.
struct Adv3dData {
  uint8_t AdvBodyMode;
  uint8_t reserved;  // always sent as 0
  int16_t HeadSizeGroup;  // 0 small, 1 medium, 2 large
  float HeadSize;
  float BodyHeight;

  // A fresh record is the desktop program's starting point: an average head
  // and body, not a zero-sized one.
  Adv3dData() {
    clear();
    HeadSize = 15.0f;
    BodyHeight = 170.0f;
  }
  Adv3dData(const Adv3dData& other);
  Adv3dData& operator=(const Adv3dData& other);
  void clear() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

// The ten band gains of the current equalizer, band 1 first; 20 bytes.
struct EqualizerData {
  int16_t bands[kEqualizerBandCount];

  EqualizerData() { clear(); }
  EqualizerData(const EqualizerData& other) = default;
  EqualizerData& operator=(const EqualizerData& other) = default;
  void clear() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

// One step of a lighting animation; 5 bytes, copied as they are into a preset's
// encoding. A new keyframe is black, length 1, effect Solid.
struct LightingPresetKeyframe {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t length = 1;  // tempo steps, 1 to 10
  uint8_t effect = 1;  // a DeviceLightEffect value

  friend bool operator==(const LightingPresetKeyframe&, const LightingPresetKeyframe&) = default;
};

// The lighting of one zone.
struct LightingGroup {
  uint8_t group = 0;   // a DeviceLedGroup value
  uint8_t tempo = 10;  // 2 to 10 when read from the store
  std::vector<LightingPresetKeyframe> keyframes;

  friend bool operator==(const LightingGroup&, const LightingGroup&) = default;
};

// A lighting preset (in memory; its pipe encoding is the codec's).
struct LightingPreset {
  char16_t id[kIdCapacity] = {};
  char16_t Name[kNameCapacity] = {};
  char16_t ProductName[kProductNameCapacity] = {};
  uint8_t Preloaded = 0;
  uint8_t SyncAllLights = 0;
  std::vector<LightingGroup> groups;

  void setId(std::u16string_view text) { setFieldText(id, text); }
  void setName(std::u16string_view text) { setFieldText(Name, text); }
  void setProductName(std::u16string_view text) { setFieldText(ProductName, text); }

  // Compares the texts (not what may lie behind a terminator), the bytes and the groups.
  friend bool operator==(const LightingPreset& a, const LightingPreset& b);
};

using LiteUserProfiles = std::vector<LiteUserProfile>;
using EqualizerPresets = std::vector<EqualizerPreset>;
using LightingPresets = std::vector<LightingPreset>;

// Sets a profile to the values a new profile gets.
void initUserProfile(UserProfile& profile);

// Whether `storedId` is the stored factory copy of `factoryId`: not empty, its last
// character "~", and it begins with `factoryId`.
bool isStoredFactoryCopy(std::u16string_view storedId, std::u16string_view factoryId);

// Raw image of a fixed record: a copy first, so padding is zero and every text
// field is bounded and terminated, whatever was written into the fields.
template <typename Record>
void recordToBytes(const Record& record, char* out) {
  const Record clean(record);
  std::memcpy(out, static_cast<const void*>(&clean), sizeof(Record));
}

// A fixed record from its raw image; text fields are cut and terminated and the
// padding zeroed, so no reader can run past a field a peer left unterminated.
template <typename Record>
Record recordFromBytes(const char* in) {
  Record raw;
  std::memcpy(static_cast<void*>(&raw), in, sizeof(Record));
  return Record(raw);
}

// The wire layouts.
static_assert(sizeof(UserProfile) == 560);
static_assert(offsetof(UserProfile, Name) == 78);
static_assert(offsetof(UserProfile, Preloaded) == 128);
static_assert(offsetof(UserProfile, VolumeLevel) == 132);
static_assert(offsetof(UserProfile, SpatialSoundType) == 136);
static_assert(offsetof(UserProfile, HeadSizeGroup) == 138);
static_assert(offsetof(UserProfile, HeadSize) == 140);
static_assert(offsetof(UserProfile, BodyHeight) == 142);
static_assert(offsetof(UserProfile, AdvBodyMode) == 144);
static_assert(offsetof(UserProfile, MicrophoneOn) == 145);
static_assert(offsetof(UserProfile, MicrophoneLevel) == 148);
static_assert(offsetof(UserProfile, MicrophoneSensitivity) == 152);
static_assert(offsetof(UserProfile, MicrophoneSidetone) == 156);
static_assert(offsetof(UserProfile, MicrophoneNoiseReduction) == 160);
static_assert(offsetof(UserProfile, microphoneVoiceLeveler) == 161);
static_assert(offsetof(UserProfile, headTrackingOn) == 162);
static_assert(offsetof(UserProfile, Bypass3dSound) == 163);
static_assert(offsetof(UserProfile, InstalledApoClass) == 164);
static_assert(offsetof(UserProfile, CurrentEqualizerPreset) == 166);
static_assert(offsetof(UserProfile, lightingOn) == 244);
static_assert(offsetof(UserProfile, CurrentLightingPreset) == 246);
static_assert(offsetof(UserProfile, pad4_) == 558);

static_assert(sizeof(LiteUserProfile) == 130);
static_assert(offsetof(LiteUserProfile, Name) == 78);
static_assert(offsetof(LiteUserProfile, Preloaded) == 128);
static_assert(offsetof(LiteUserProfile, isCurrent) == 129);

static_assert(sizeof(EqualizerPreset) == 150);
static_assert(offsetof(EqualizerPreset, Name) == 78);
static_assert(offsetof(EqualizerPreset, Preloaded) == 128);
static_assert(offsetof(EqualizerPreset, reserved) == 129);
static_assert(offsetof(EqualizerPreset, Band_1) == 130);
static_assert(offsetof(EqualizerPreset, Band_3) == 134);
static_assert(offsetof(EqualizerPreset, Band_10) == 148);

static_assert(sizeof(WindowLayout) == 12);
static_assert(offsetof(WindowLayout, windowY) == 4);
static_assert(offsetof(WindowLayout, windowType) == 8);

static_assert(sizeof(Adv3dData) == 12);
static_assert(offsetof(Adv3dData, reserved) == 1);
static_assert(offsetof(Adv3dData, HeadSizeGroup) == 2);
static_assert(offsetof(Adv3dData, HeadSize) == 4);
static_assert(offsetof(Adv3dData, BodyHeight) == 8);
static_assert(sizeof(float) == 4);

static_assert(sizeof(EqualizerData) == 20);
static_assert(sizeof(LightingPresetKeyframe) == 5);

}  // namespace KW

// The service's own names for two of the records.
using EqualizerData = KW::EqualizerData;
