// The dispatcher's view of the settings store: each call binds a fresh editor to
// the interactive user, as the store keeps nothing between calls.
#pragma once

#include "server/interfaces.h"

namespace srv {

class SettingsStore final : public ISettingsStore {
 public:
  uint32_t createSystemProfiles() override;
  void syncEqualizerData() override;
  bool takeRunOnceFlag() override;
  uint32_t restoreRunOnceFlag() override;
  uint32_t getCurrentUserProfile(std::u16string& id) override;
  uint32_t readUserProfile(const std::u16string& id, KW::UserProfile& profile) override;
  uint32_t writeUserProfile(const KW::UserProfile& profile) override;
  uint32_t setBypass3dSound(uint8_t bypass) override;
  uint32_t getInstalledApoClass(int32_t& apoClass) override;
  uint32_t setInstalledApoClass(int32_t apoClass) override;
};

}  // namespace srv
