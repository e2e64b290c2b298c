#include "app/stand_ins.h"

#include "app/service.h"
#include "app/startup.h"

QHash<int, QByteArray> EmptyListModel::roleNames() const {
  QHash<int, QByteArray> roles = QAbstractListModel::roleNames();
  roles.insert(Qt::UserRole + 1, "name");
  return roles;
}

EqualizerPresetsModel::EqualizerPresetsModel(QObject* parent) : EmptyListModel(parent) {}
void EqualizerPresetsModel::onEqualizerPresetsReceived(std::u16string, KW::EqualizerPresets) {}
void EqualizerPresetsModel::onCurrentEqualizerPresetIdReceived(std::u16string, std::u16string) {}
void EqualizerPresetsModel::onEqualizerPresetReceived(std::u16string, KW::EqualizerPreset) {}
void EqualizerPresetsModel::onCurrentEqualizerPresetChanged(std::u16string, std::u16string) {}
void EqualizerPresetsModel::onEqualizerPresetChanged(std::u16string, std::u16string) {}
void EqualizerPresetsModel::onEqualizerPresetAdded(std::u16string, std::u16string) {}
void EqualizerPresetsModel::onEqualizerPresetCloned(std::u16string, std::u16string) {}
void EqualizerPresetsModel::onEqualizerPresetRenamed(std::u16string, std::u16string) {}
void EqualizerPresetsModel::onEqualizerPresetRemoved(std::u16string, std::u16string) {}

LightingPresetModel::LightingPresetModel(QObject* parent) : EmptyListModel(parent) {}
void LightingPresetModel::onLightingPresetsReceived(std::u16string, KW::LightingPresets) {}
void LightingPresetModel::onCurrentLightingPresetIdReceived(std::u16string, std::u16string) {}
void LightingPresetModel::onLightingPresetReceived(std::u16string, KW::LightingPreset) {}
void LightingPresetModel::onCurrentLightingPresetChanged(std::u16string, std::u16string) {}
void LightingPresetModel::onLightingPresetChanged(std::u16string, std::u16string) {}
void LightingPresetModel::onLightingPresetAdded(std::u16string, std::u16string) {}
void LightingPresetModel::onLightingPresetCloned(std::u16string, std::u16string) {}
void LightingPresetModel::onLightingPresetRenamed(std::u16string, std::u16string) {}
void LightingPresetModel::onLightingPresetRemoved(std::u16string, std::u16string) {}

UserProfilesModel::UserProfilesModel(QObject* parent) : EmptyListModel(parent) {}
void UserProfilesModel::onUserProfilesReceived(KW::LiteUserProfiles) {}
void UserProfilesModel::onCurrentUserProfileIdReceived(std::u16string) {}
void UserProfilesModel::onCurrentUserProfileChanged(std::u16string) {}
void UserProfilesModel::onUserProfileCloned(std::u16string) {}
void UserProfilesModel::onUserProfileRenamed(std::u16string) {}
void UserProfilesModel::onUserProfileRemoved(std::u16string) {}
void UserProfilesModel::onUserProfileLightingStateReceived(bool) {}
void UserProfilesModel::onDeviceLightingStateReceived(bool) {}
void UserProfilesModel::onDeviceDisconnected() {}

UpdateManagerProperty::UpdateManagerProperty(QObject* parent) : QObject(parent) { sorella::setProgramLogFile(); }

void UpdateManagerProperty::restoreFactorySettings(bool hardwareReset) {
  sorella::service().restoreFactorySettings();
  sorella::service().requestAppLanguage();
  if (hardwareReset) sorella::service().resetDeviceToFactorySettings();
}

void SpectrumAnalizerDataSource::slotSetAudioLibrary(CallbackStore* library) {
  if (library) library->spectrumCallbacks = this;
}

void CalibrationProperty::slotSetAudioLibrary(CallbackStore* library) {
  if (library) library->calibrationCallbacks = this;
}
