// The desktop program's receiver of service events. DataDispatcher calls it on
// the service client's threads (decoded messages on the read thread, send
// failures on the thread that sent); it touches no model or view, only turns
// each event into a Qt signal. Every receiver lives on the GUI thread and is
// connected queued, so the events reach the property objects there, in order.
// A few events first send follow-up requests.
#pragma once

#include <QObject>
#include <QQuaternion>
#include <QString>

#include <atomic>
#include <string>

#include "app/service/meta_types.h"
#include "protocol/velmora_callbacks.h"

class VelmoraCallbacksImpl : public QObject, public KW::IVelmoraCallbacks {
  Q_OBJECT

 public:
  explicit VelmoraCallbacksImpl(QObject* parent = nullptr);

  // The paired-device name as the views show it: a name cut short (a trailing
  // 0xFF) loses its broken end and gets an ellipsis. Empty input gives nothing.
  static QString cleanPairedDevName(const std::string& name);

  // Whether a window is open that shows head-tracking samples. Only then does
  // the program subscribe to them: the subscription keeps the service's
  // tracker streaming and would wake the program for every sample while it
  // sits in the tray. Set on the GUI thread, read on the service's thread.
  void setHeadTrackingWanted(bool wanted) { headTrackingWanted_ = wanted; }
  bool headTrackingWanted() const { return headTrackingWanted_; }

  // ---- KW::IVelmoraCallbacks ----
  void onDeviceConnected(const KW::DeviceInfo& device) override;
  void onDeviceDisconnected(const KW::DeviceInfo& device) override;
  void onDevInfoReceived(const KW::DeviceInfo& device) override;
  void onServiceConnected() override;
  void onServiceDisconnected() override;
  void onErrorReceived(uint8_t dataType, uint8_t op, uint32_t code, uint32_t detail) override;
  void onNoiseCancellationStateReceived(const KW::AncState& state) override;
  void onBatteryLevelReceived(int level) override;
  void onGameChatBalanceReceived(int balance) override;
  void onHeadTrackingDataReceived(const KW::HeadTrackingSample& sample) override;
  void onBluetoothStateReceived(const KW::BlueToothState& state) override;
  void onBluetoothPairedDevNameReceived(const std::string& name) override;
  void onLightingStateReceived(bool on) override;
  void onWirelessConnectionStateReceived(bool connected) override;
  void onHeadTrackingStateReceived(bool on) override;
  void onFirmwareVersionReceived(const KW::DeviceFirmwareVersion& version) override;
  void onAdv3dDataReceived(const KW::Adv3dData& data) override;
  void onApoInstalledStateReceived(const KW::ApoTypeInfo& state) override;
  void onSpatialAudioStateReceived(const KW::ApoTypeInfo& type) override;
  void onUserProfilesReceived(const KW::LiteUserProfiles& profiles) override;
  void onCurrentUserProfileIdReceived(const std::u16string& profileId) override;
  void onCurrentUserProfileChanged(const std::u16string& profileId) override;
  void onUserProfileCloned(const std::u16string& profileId) override;
  void onUserProfileRenamed(const std::u16string& profileId) override;
  void onUserProfileRemoved(const std::u16string& profileId) override;
  void onUserProfileLightingStateReceived(bool on) override;
  void onUserProfileHeadTrackingStateReceived(bool on) override;
  void onLightingPresetsReceived(const std::u16string& profileId, const KW::LightingPresets& presets) override;
  void onCurrentLightingPresetIdReceived(const std::u16string& profileId, const std::u16string& presetId) override;
  void onLightingPresetReceived(const std::u16string& profileId, const KW::LightingPreset& preset) override;
  void onCurrentLightingPresetChanged(const std::u16string& profileId, const std::u16string& presetId) override;
  void onLightingPresetChanged(const std::u16string& profileId, const std::u16string& presetId) override;
  void onLightingPresetAdded(const std::u16string& profileId, const std::u16string& presetId) override;
  void onLightingPresetCloned(const std::u16string& profileId, const std::u16string& presetId) override;
  void onLightingPresetRenamed(const std::u16string& profileId, const std::u16string& presetId) override;
  void onLightingPresetRemoved(const std::u16string& profileId, const std::u16string& presetId) override;
  void onEqualizerPresetsReceived(const std::u16string& profileId, const KW::EqualizerPresets& presets) override;
  void onCurrentEqualizerPresetIdReceived(const std::u16string& profileId, const std::u16string& presetId) override;
  void onEqualizerPresetReceived(const std::u16string& profileId, const KW::EqualizerPreset& preset) override;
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
  void onWindowLayoutReceived(const KW::WindowLayout& layout) override;
  void onRawDeviceConnected(const KW::DeviceInfo& device) override;
  void onRawDeviceDisconnected(const KW::DeviceInfo& device) override;
  void onDeviceListReceived(const std::vector<KW::DeviceInfo>& devices) override;
  void onSpeechAudioCueStateReceived(bool on) override;

 signals:
  void signalDevInfoReceived(KW::DeviceInfo info);
  void signalServiceConnected();
  void signalServiceDisconnected();
  void signalHeadTrackingDataReceived(QQuaternion quaternion);
  void signalHeadTrackingStateReceived(bool state);
  void signalDeviceConnected(KW::DeviceInfo info);
  void signalDeviceDisconnected();
  void signalGameChatBalanceReceived(int level);
  void signalBluetoothStateReceived(KW::BlueToothState state);
  void signalBluetoothPairedDevNameReceived(QString name);
  void signalBatteryLevelChanged(int level);
  void signalNoiseCancellationStateReceived(KW::AncState state);
  void volumeChanged(float volume, bool muted);
  void micVolumeChanged(float volume, bool muted);
  void signalSidetoneLevelReceived(int level);
  void signalNoiseReductionStateReceived(bool state);
  void signalVolumeLevelerStateReceived(bool state);
  void signalApoInstalledStateReceived(KW::ApoTypeInfo state);
  void signalSpatialAudioStateReceived(KW::ApoTypeInfo state);
  void signalFirmwareVersionReceived(KW::DeviceFirmwareVersion version);
  void signalLightingStateReceived(bool state);
  void signalMicStateReceived(bool state);
  void signalWirelessConnectionStateReceived(bool state);
  void signalUserProfilesReceived(KW::LiteUserProfiles profiles);
  void signalCurrentUserProfileIdReceived(std::u16string profileId);
  void signalCurrentUserProfileChanged(std::u16string profileId);
  void signalUserProfileCloned(std::u16string profileId);
  void signalUserProfileRenamed(std::u16string profileId);
  void signalUserProfileRemoved(std::u16string profileId);
  void signalUserProfileLightingStateReceived(bool state);
  void signalUserProfileHeadTrackingStateReceived(bool state);
  void signalLightingPresetsReceived(std::u16string profileId, KW::LightingPresets presets);
  void signalCurrentLightingPresetIdReceived(std::u16string profileId, std::u16string presetId);
  void signalLightingPresetReceived(std::u16string profileId, KW::LightingPreset preset);
  void signalCurrentLightingPresetChanged(std::u16string profileId, std::u16string presetId);
  void signalLightingPresetChanged(std::u16string profileId, std::u16string presetId);
  void signalLightingPresetAdded(std::u16string profileId, std::u16string presetId);
  void signalLightingPresetCloned(std::u16string profileId, std::u16string presetId);
  void signalLightingPresetRenamed(std::u16string profileId, std::u16string presetId);
  void signalLightingPresetRemoved(std::u16string profileId, std::u16string presetId);
  void signalEqualizerPresetsReceived(std::u16string profileId, KW::EqualizerPresets presets);
  void signalCurrentEqualizerPresetIdReceived(std::u16string profileId, std::u16string presetId);
  void signalEqualizerPresetReceived(std::u16string profileId, KW::EqualizerPreset preset);
  void signalCurrentEqualizerPresetChanged(std::u16string profileId, std::u16string presetId);
  void signalEqualizerPresetChanged(std::u16string profileId, std::u16string presetId);
  void signalEqualizerPresetAdded(std::u16string profileId, std::u16string presetId);
  void signalEqualizerPresetCloned(std::u16string profileId, std::u16string presetId);
  void signalEqualizerPresetRenamed(std::u16string profileId, std::u16string presetId);
  void signalEqualizerPresetRemoved(std::u16string profileId, std::u16string presetId);
  // A change of an equalizer preset, or a pick of the current one, that the
  // service refused or that was never sent: its change notice will not come.
  void signalEqualizerPresetRequestRefused();
  // A change or pick of a lighting preset was refused by the service.
  void signalLightingPresetRequestRefused();
  void signalLanguageReceived(std::u16string language);
  void signalGetLanguageRegistryError();
  void signalAdv3dDataChanged(KW::Adv3dData data);
  void signalWindowLayoutReceived(KW::WindowLayout windowLayout);
  void signalRawDeviceConnected(KW::DeviceInfo info);
  void signalRawDeviceDisconnected(KW::DeviceInfo info);
  void signalSpeechAudioCueStateReceived(bool state);
  void signalSpeechAudioCueStateSupported(bool state);

 private:
  std::atomic<bool> headTrackingWanted_{false};
};
