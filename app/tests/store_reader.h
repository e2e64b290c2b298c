// What the service's store holds, read through a service client of its own (a
// second program), never from a program's cache: the user profiles, the
// current profile and that profile's equalizer presets, and on request its
// lighting presets with the current one of a headset model. It only asks; it
// sends nothing that changes the store.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/fixed_text.h"
#include "common/msg_ipc.h"
#include "protocol/data_dispatcher.h"

namespace sorellatest {

struct StoreSnapshot {
  KW::LiteUserProfiles profiles;
  std::u16string currentProfile;
  KW::EqualizerPresets presets;  // of the current profile
  KW::LightingPresets lighting;  // of the current profile (readLighting only)
  std::u16string currentLighting;  // the current lighting preset of the model asked for

  // The user lighting preset of that name.
  const KW::LightingPreset* userLighting(std::u16string_view name) const {
    for (const auto& p : lighting)
      if (KW::fieldText(p.Name) == name && !p.Preloaded) return &p;
    return nullptr;
  }
  bool hasBackupOf(const KW::LightingPreset& preset) const {
    const std::u16string backup = std::u16string(KW::fieldText(preset.id)) + u"~";
    for (const auto& p : lighting)
      if (KW::fieldText(p.id) == backup) return true;
    return false;
  }

  const KW::LiteUserProfile* profile(std::u16string_view name) const {
    for (const auto& p : profiles)
      if (KW::fieldText(p.Name) == name) return &p;
    return nullptr;
  }
  std::u16string currentProfileName() const {
    for (const auto& p : profiles)
      if (KW::fieldText(p.id) == currentProfile) return std::u16string(KW::fieldText(p.Name));
    return {};
  }
  // The user (not factory) preset of that name.
  const KW::EqualizerPreset* userPreset(std::u16string_view name) const {
    for (const auto& p : presets)
      if (KW::fieldText(p.Name) == name && !p.Preloaded) return &p;
    return nullptr;
  }
  // Whether the reference copy of an edit ("id~") of that preset is kept.
  bool hasBackupOf(const KW::EqualizerPreset& preset) const {
    const std::u16string backup = std::u16string(KW::fieldText(preset.id)) + u"~";
    for (const auto& p : presets)
      if (KW::fieldText(p.id) == backup) return true;
    return false;
  }
  static std::vector<int> bands(const KW::EqualizerPreset& preset) {
    std::vector<int> out;
    for (size_t i = 0; i < 10; ++i) out.push_back(preset.band(i));
    return out;
  }
};

class StoreReader : public KW::IVelmoraCallbacks {
 public:
  StoreReader() : service_(std::make_unique<KW::MsgIpcClient>(), KW::DataDispatcherOptions{}) {
    (void)service_.addCallbacks(this);
  }
  ~StoreReader() override { service_.detachCallbacks(this); }
  StoreReader(const StoreReader&) = delete;
  StoreReader& operator=(const StoreReader&) = delete;

  // Nothing when the service did not answer within `timeout`.
  std::optional<StoreSnapshot> read(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    std::unique_lock g(lock_);
    if (!changed_.wait_until(g, until, [&] { return connected_; })) return std::nullopt;
    const int profiles = profileAnswers_, current = currentAnswers_;
    g.unlock();
    service_.requestUserProfiles();
    service_.requestCurrentUserProfileId();
    g.lock();
    if (!changed_.wait_until(g, until, [&] { return profileAnswers_ > profiles && currentAnswers_ > current; }))
      return std::nullopt;
    // The presets' request names the profile the last answer made current.
    const int presets = presetAnswers_;
    g.unlock();
    service_.requestEqualizerPresets();
    g.lock();
    if (!changed_.wait_until(g, until, [&] { return presetAnswers_ > presets; })) return std::nullopt;
    if (presetsProfile_ != snapshot_.currentProfile) return std::nullopt;
    return snapshot_;
  }

  // read(), then the current profile's lighting presets and the current
  // lighting preset of headset model `modelKey`.
  std::optional<StoreSnapshot> readLighting(const std::u16string& modelKey,
                                            std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    if (!read(timeout)) return std::nullopt;
    const auto until = std::chrono::steady_clock::now() + timeout;
    std::unique_lock g(lock_);
    const int lists = lightingAnswers_, currents = currentLightingAnswers_;
    g.unlock();
    service_.requestLightingPresets();
    service_.requestCurrentLightingPreset(modelKey);
    g.lock();
    if (!changed_.wait_until(g, until,
                             [&] { return lightingAnswers_ > lists && currentLightingAnswers_ > currents; }))
      return std::nullopt;
    if (lightingProfile_ != snapshot_.currentProfile || currentLightingProfile_ != snapshot_.currentProfile)
      return std::nullopt;
    return snapshot_;
  }

  // The window layout stored for the current profile.
  std::optional<KW::WindowLayout> readWindowLayout(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    std::unique_lock g(lock_);
    if (!changed_.wait_until(g, until, [&] { return connected_; })) return std::nullopt;
    const int layouts = layoutAnswers_;
    g.unlock();
    service_.requestWindowLayout();
    g.lock();
    if (!changed_.wait_until(g, until, [&] { return layoutAnswers_ > layouts; })) return std::nullopt;
    return layout_;
  }

  void onWindowLayoutReceived(const KW::WindowLayout& layout) override {
    std::lock_guard g(lock_);
    layout_ = layout;
    ++layoutAnswers_;
    changed_.notify_all();
  }
  void onServiceConnected() override {
    std::lock_guard g(lock_);
    connected_ = true;
    changed_.notify_all();
  }
  void onUserProfilesReceived(const KW::LiteUserProfiles& profiles) override {
    std::lock_guard g(lock_);
    snapshot_.profiles = profiles;
    ++profileAnswers_;
    changed_.notify_all();
  }
  void onCurrentUserProfileIdReceived(const std::u16string& id) override {
    std::lock_guard g(lock_);
    snapshot_.currentProfile = id;
    ++currentAnswers_;
    changed_.notify_all();
  }
  void onEqualizerPresetsReceived(const std::u16string& profileId, const KW::EqualizerPresets& presets) override {
    std::lock_guard g(lock_);
    presetsProfile_ = profileId;
    snapshot_.presets = presets;
    ++presetAnswers_;
    changed_.notify_all();
  }
  void onLightingPresetsReceived(const std::u16string& profileId,
                                 const KW::LightingPresets& presets) override {
    std::lock_guard g(lock_);
    lightingProfile_ = profileId;
    snapshot_.lighting = presets;
    ++lightingAnswers_;
    changed_.notify_all();
  }
  void onCurrentLightingPresetIdReceived(const std::u16string& profileId,
                                         const std::u16string& presetId) override {
    std::lock_guard g(lock_);
    currentLightingProfile_ = profileId;
    snapshot_.currentLighting = presetId;
    ++currentLightingAnswers_;
    changed_.notify_all();
  }

 private:
  KW::DataDispatcher service_;
  std::mutex lock_;
  std::condition_variable changed_;
  bool connected_ = false;
  int profileAnswers_ = 0, currentAnswers_ = 0, presetAnswers_ = 0;
  int lightingAnswers_ = 0, currentLightingAnswers_ = 0, layoutAnswers_ = 0;
  KW::WindowLayout layout_;
  std::u16string presetsProfile_, lightingProfile_, currentLightingProfile_;
  StoreSnapshot snapshot_;
};

}  // namespace sorellatest
