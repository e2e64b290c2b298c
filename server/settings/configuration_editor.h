// The settings store of the interactive user: profiles with their lighting and
// equalizer presets, the factory presets, the current profile, the interface
// language, the window placement and the one-time start flag, all kept in the
// user's registry hive below "Software\KAV\Velmorine".
//
// Nothing is cached: every operation opens its keys, reads or writes and closes
// them again, and returns a Win32 error number (0 for success). Each operation
// that writes runs as one registry transaction, so the service's threads (pipe
// reads, logon, device manager) and other processes never interleave inside a
// read-modify-write, and an operation that fails leaves the store as it was.
//
// Profile and preset ids become key names. Every id that goes into a key path
// must be a GUID text (8-4-4-4-12 hexadecimal digits, any letter case) with an
// optional final "~" (the factory copies); any other id is refused with 87
// before the registry is touched, so a client cannot address other keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/records.h"
#include "platform/registry/registry.h"
#include "protocol/current_equalizer_data.h"

namespace srv {

// The store's key below the user's hive.
inline constexpr std::u16string_view kSettingsRootPath = u"Software\\KAV\\Velmorine";

// Whether `id` may name a profile or preset key.
bool isValidSettingsId(std::u16string_view id);

class ConfigurationEditor {
 public:
  ConfigurationEditor() = default;
  // An editor on HKEY_USERS\<sid> (empty: HKEY_CURRENT_USER).
  explicit ConfigurationEditor(std::u16string sidText) : sid(std::move(sidText)) {}

  // Binds the editor to the interactively logged-on user. In service mode with
  // no such user every operation fails with 1245 (not logged on), so nothing is
  // stored in the service account's own hive where it would be lost.
  static ConfigurationEditor& forInteractiveUser(ConfigurationEditor& editor);

  std::u16string sid;

  // "HKEY_USERS\<sid>\Software\KAV\Velmorine" or "HKEY_CURRENT_USER\Software\KAV\Velmorine".
  std::u16string rootPath() const;
  // rootPath() + "\" + sub (sub not empty).
  std::u16string keyPath(std::u16string_view sub) const;

  // ---- profiles --------------------------------------------------------------
  [[nodiscard]] uint32_t readLiteUserProfiles(KW::LiteUserProfiles& list) const;
  [[nodiscard]] uint32_t getCurrentUserProfile(std::u16string& id) const;
  [[nodiscard]] uint32_t setCurrentUserProfile(std::u16string_view id) const;
  [[nodiscard]] uint32_t createUserProfile(const KW::UserProfile& profile) const;
  [[nodiscard]] uint32_t readUserProfile(KW::UserProfile& profile, std::u16string_view id) const;
  [[nodiscard]] uint32_t writeUserProfile(const KW::UserProfile& profile) const;
  [[nodiscard]] uint32_t copyUserProfile(std::u16string_view sourceId, std::u16string_view newId,
                                         std::u16string_view newName) const;
  [[nodiscard]] uint32_t deleteUserProfile(std::u16string_view id) const;
  bool userProfileExists(std::u16string_view id) const;
  // Sets the Name value as given (not cut).
  [[nodiscard]] uint32_t renameUserProfile(std::u16string_view id, std::u16string_view name) const;
  [[nodiscard]] uint32_t clear() const;

  // ---- switches of the current profile ------------------------------------------
  [[nodiscard]] uint32_t getLightingOn(bool& on) const;
  [[nodiscard]] uint32_t setLightingOn(uint8_t value) const;
  [[nodiscard]] uint32_t getHeadTrackingOn(bool& on) const;
  [[nodiscard]] uint32_t setHeadTrackingOn(uint8_t value) const;
  [[nodiscard]] uint32_t getSpatialSoundType(uint8_t& value) const;
  [[nodiscard]] uint32_t setSpatialSoundType(uint8_t value) const;
  [[nodiscard]] uint32_t getInstalledApoClass(int16_t& value) const;
  [[nodiscard]] uint32_t setInstalledApoClass(int16_t value) const;
  [[nodiscard]] uint32_t setBypass3dSound(uint8_t value) const;

  // ---- presets -------------------------------------------------------------------
  [[nodiscard]] uint32_t readLightingPresets(KW::LightingPresets& list, std::u16string_view profileId) const;
  [[nodiscard]] uint32_t readEqualizerPresets(KW::EqualizerPresets& list, std::u16string_view profileId) const;
  [[nodiscard]] uint32_t readLightingPreset(KW::LightingPreset& preset, std::u16string_view profileId,
                                            std::u16string_view presetId) const;
  [[nodiscard]] uint32_t readEqualizerPreset(KW::EqualizerPreset& preset, std::u16string_view profileId,
                                             std::u16string_view presetId) const;
  // Replaces the preset as a whole (an older preset of that id goes first).
  [[nodiscard]] uint32_t writeLightingPreset(std::u16string_view profileId, const KW::LightingPreset& preset) const;
  [[nodiscard]] uint32_t createEqualizerPreset(std::u16string_view profileId,
                                               const KW::EqualizerPreset& preset) const;
  [[nodiscard]] uint32_t updateEqualizerPreset(std::u16string_view profileId,
                                               const KW::EqualizerPreset& preset) const;
  [[nodiscard]] uint32_t renameLightingPreset(std::u16string_view profileId, std::u16string_view presetId,
                                              std::u16string_view name) const;
  [[nodiscard]] uint32_t renameEqualizerPreset(std::u16string_view profileId, std::u16string_view presetId,
                                               std::u16string_view name) const;
  [[nodiscard]] uint32_t deleteLightingPreset(std::u16string_view profileId, std::u16string_view presetId) const;
  [[nodiscard]] uint32_t deleteEqualizerPreset(std::u16string_view profileId, std::u16string_view presetId) const;
  [[nodiscard]] uint32_t getCurrentLightingPreset(std::u16string& presetId, std::u16string_view profileId,
                                                  std::u16string_view modelKey) const;
  [[nodiscard]] uint32_t setCurrentLightingPreset(std::u16string_view profileId, std::u16string_view presetId,
                                                  std::u16string_view modelKey) const;
  [[nodiscard]] uint32_t getCurrentEqualizerPreset(std::u16string& presetId, std::u16string_view profileId) const;
  [[nodiscard]] uint32_t setCurrentEqualizerPreset(std::u16string_view profileId,
                                                   std::u16string_view presetId) const;
  [[nodiscard]] uint32_t readSystemLightingPresets(KW::LightingPresets& list) const;
  [[nodiscard]] uint32_t readSystemEqualizerPresets(KW::EqualizerPresets& list) const;
  [[nodiscard]] uint32_t writeSystemLightingPreset(const KW::LightingPreset& preset) const;
  [[nodiscard]] uint32_t writeSystemEqualizerPreset(const KW::EqualizerPreset& preset) const;
  bool systemLightingPresetExists(std::u16string_view id) const;
  bool systemEqualizerPresetExists(std::u16string_view id) const;

  // ---- other settings ------------------------------------------------------------
  [[nodiscard]] uint32_t getAppLanguage(std::u16string& language) const;
  [[nodiscard]] uint32_t setAppLanguage(std::u16string_view language) const;
  [[nodiscard]] uint32_t getWindowLayout(std::u16string_view profileId, KW::WindowLayout& layout) const;
  // The profile must exist (2 otherwise): a placement alone never makes a profile.
  [[nodiscard]] uint32_t setWindowLayout(std::u16string_view profileId, const KW::WindowLayout& layout) const;

  // Legacy migration, default profile, factory presets and default current
  // presets; always 0.
  uint32_t createSystemProfiles() const;

  // Reads and deletes RunOnce of this editor's store.
  bool takeRunOnce() const;
  // Puts RunOnce back after a start of the desktop program that failed; 0 or
  // the registry error.
  uint32_t restoreRunOnce() const;
  // The current profile's current equalizer preset's bands into `target` when
  // all three reads succeed; true when they did.
  bool loadEqualizerData(KW::EqualizerData& bands) const;

  // Both on the store of the interactive user.
  static bool takeRunOnceFlag();
  static uint32_t restoreRunOnceFlag();
  static void syncEqualizerData(KW::CurrentEqualizerData& target = KW::currentEqualizerData());

 private:
  friend class EditorAccess;
  bool noUser_ = false;
};

}  // namespace srv
