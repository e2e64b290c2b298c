// An IVelmoraCallbacks that turns every call into one line of text, such as
// "onBatteryLevelReceived(200)" or "onErrorReceived(7, 0, 2, 101)", and keeps the
// lines. The protocol probe prints them; tests compare them and wait for them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "protocol/velmora_callbacks.h"

namespace KW::testing {

class CallbackRecorder : public IVelmoraCallbacks {
 public:
  // Called with every line as it is recorded (outside the recorder's lock).
  void setSink(std::function<void(const std::string&)> sink);

  std::vector<std::string> lines();
  size_t count();
  void clear();
  // Waits until at least n lines are recorded in all; false on time-out.
  bool waitForCount(size_t n, std::chrono::milliseconds timeout);
  // Waits until a line starting with prefix is recorded at index >= from.
  bool waitFor(const std::string& prefix, std::chrono::milliseconds timeout, size_t from = 0);
  // Lines that start with prefix.
  size_t countOf(const std::string& prefix);

  void onDeviceConnected(const DeviceInfo& device) override;
  void onDeviceDisconnected(const DeviceInfo& device) override;
  void onDevInfoReceived(const DeviceInfo& device) override;
  void onDevInfoChanged(const DeviceInfo& device) override;
  void onDeviceStatusReceived(bool connected) override;
  void onServiceDisconnected() override;
  void onServiceConnected() override;
  void onErrorReceived(uint8_t dataType, uint8_t op, uint32_t code, uint32_t detail) override;
  void onNoiseCancellationStateReceived(const AncState& state) override;
  void onBatteryLevelReceived(int level) override;
  void onGameChatBalanceReceived(int balance) override;
  void onHeadTrackingDataReceived(const HeadTrackingSample& sample) override;
  void onHeadTrackerRecentered() override;
  void onBluetoothStateReceived(const BlueToothState& state) override;
  void onBluetoothPairedDevNameReceived(const std::string& name) override;
  void onLightingStateReceived(bool on) override;
  void onWirelessConnectionStateReceived(bool connected) override;
  void onHeadTrackingStateReceived(bool on) override;
  void onDeviceValuesReceived(const DeviceValues& values) override;
  void onFirmwareVersionReceived(const DeviceFirmwareVersion& version) override;
  void reserved21() override;
  void reserved22() override;
  void reserved23() override;
  void reserved24() override;
  void reserved25() override;
  void onAdv3dDataReceived(const Adv3dData& data) override;
  void onEqualizerDataReceived(const EqualizerData& bands) override;
  void onReservedFlagReceived(uint8_t value) override;
  void onWideTextMessageReceived(const std::u16string& text) override;
  void onTextMessageReceived(const std::string& text) override;
  void onUnknownDataReceived(const char* data, size_t size) override;
  void onApoInstalledStateReceived(const ApoTypeInfo& state) override;
  void reserved33() override;
  void onSpatialAudioStateReceived(const ApoTypeInfo& type) override;
  void onUserProfilesReceived(const LiteUserProfiles& profiles) override;
  void onCurrentUserProfileIdReceived(const std::u16string& profileId) override;
  void onCurrentUserProfileChanged(const std::u16string& profileId) override;
  void onUserProfileCloned(const std::u16string& profileId) override;
  void onUserProfileRenamed(const std::u16string& profileId) override;
  void onUserProfileRemoved(const std::u16string& profileId) override;
  void onUserProfileLightingStateReceived(bool on) override;
  void onUserProfileHeadTrackingStateReceived(bool on) override;
  void onLightingPresetsReceived(const std::u16string& profileId, const LightingPresets& presets) override;
  void onCurrentLightingPresetIdReceived(const std::u16string& profileId, const std::u16string& presetId) override;
  void onLightingPresetReceived(const std::u16string& profileId, const LightingPreset& preset) override;
  void onCurrentLightingPresetChanged(const std::u16string& profileId, const std::u16string& presetId) override;
  void onLightingPresetChanged(const std::u16string& profileId, const std::u16string& presetId) override;
  void onLightingPresetAdded(const std::u16string& profileId, const std::u16string& presetId) override;
  void onLightingPresetCloned(const std::u16string& profileId, const std::u16string& presetId) override;
  void onLightingPresetRenamed(const std::u16string& profileId, const std::u16string& presetId) override;
  void onLightingPresetRemoved(const std::u16string& profileId, const std::u16string& presetId) override;
  void onEqualizerPresetsReceived(const std::u16string& profileId, const EqualizerPresets& presets) override;
  void onCurrentEqualizerPresetIdReceived(const std::u16string& profileId, const std::u16string& presetId) override;
  void onEqualizerPresetReceived(const std::u16string& profileId, const EqualizerPreset& preset) override;
  void onCurrentEqualizerPresetChanged(const std::u16string& profileId, const std::u16string& presetId) override;
  void onEqualizerPresetChanged(const std::u16string& profileId, const std::u16string& presetId) override;
  void onEqualizerPresetAdded(const std::u16string& profileId, const std::u16string& presetId) override;
  void onEqualizerPresetCloned(const std::u16string& profileId, const std::u16string& presetId) override;
  void onEqualizerPresetRenamed(const std::u16string& profileId, const std::u16string& presetId) override;
  void onEqualizerPresetRemoved(const std::u16string& profileId, const std::u16string& presetId) override;
  void onSidetoneLevelReceived(int level) override;
  void onNoiseReductionStateReceived(bool on) override;
  void onVolumeLevelerStateReceived(bool on) override;
  void onMicStateReceived(bool on) override;
  void onLanguageReceived(const std::u16string& language) override;
  void onWindowLayoutReceived(const WindowLayout& layout) override;
  void onBypass3dSoundReceived(bool bypass) override;
  void onRawDeviceConnected(const DeviceInfo& device) override;
  void onRawDeviceDisconnected(const DeviceInfo& device) override;
  void onRawDeviceInfoChanged(const DeviceInfo& device) override;
  void onUnsupportedDeviceCountReceived(uint32_t count) override;
  void onDeviceListReceived(const std::vector<DeviceInfo>& devices) override;
  void onSpeechAudioCueStateReceived(bool on) override;

 protected:
  virtual void record(std::string line);

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
  std::function<void(const std::string&)> sink_;
};

// Text forms used in the lines.
std::string describe(const DeviceInfo& device);
std::string describe(const LightingPreset& preset);
std::string describe(const EqualizerPreset& preset);
std::string hexBytes(const char* data, size_t size);

}  // namespace KW::testing
