#include "app/stand_ins.h"

#include "app/service.h"
#include "app/startup.h"

QHash<int, QByteArray> EmptyListModel::roleNames() const {
  QHash<int, QByteArray> roles = QAbstractListModel::roleNames();
  roles.insert(Qt::UserRole + 1, "name");
  return roles;
}

LightingPresetModel::LightingPresetModel(QObject* parent) : EmptyListModel(parent) {}
void LightingPresetModel::setProfileId(const std::u16string& profileId) {
  profileId_ = profileId;
  sorella::service().requestLightingPresets();
}
void LightingPresetModel::onLightingPresetsReceived(std::u16string, KW::LightingPresets) {}
void LightingPresetModel::onCurrentLightingPresetIdReceived(std::u16string, std::u16string) {}
void LightingPresetModel::onLightingPresetReceived(std::u16string, KW::LightingPreset) {}
void LightingPresetModel::onCurrentLightingPresetChanged(std::u16string, std::u16string) {}
void LightingPresetModel::onLightingPresetChanged(std::u16string, std::u16string) {}
void LightingPresetModel::onLightingPresetAdded(std::u16string, std::u16string) {}
void LightingPresetModel::onLightingPresetCloned(std::u16string, std::u16string) {}
void LightingPresetModel::onLightingPresetRenamed(std::u16string, std::u16string) {}
void LightingPresetModel::onLightingPresetRemoved(std::u16string, std::u16string) {}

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
