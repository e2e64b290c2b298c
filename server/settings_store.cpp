/*
 * Passes each call on to ConfigurationEditor and returns its result code or flag unchanged. The
 * profile, bypass and APO class calls each use an editor made for that one call, while the
 * equalizer sync and the two run-once calls are static and bind no user.
 */
#include "server/settings_store.h"

#include "server/settings/configuration_editor.h"

namespace srv {
namespace {

ConfigurationEditor editor() {
  ConfigurationEditor e;
  ConfigurationEditor::forInteractiveUser(e);
  return e;
}

}  // namespace

uint32_t SettingsStore::createSystemProfiles() { return editor().createSystemProfiles(); }
void SettingsStore::syncEqualizerData() { ConfigurationEditor::syncEqualizerData(); }
bool SettingsStore::takeRunOnceFlag() { return ConfigurationEditor::takeRunOnceFlag(); }
uint32_t SettingsStore::restoreRunOnceFlag() { return ConfigurationEditor::restoreRunOnceFlag(); }
uint32_t SettingsStore::getCurrentUserProfile(std::u16string& id) { return editor().getCurrentUserProfile(id); }
uint32_t SettingsStore::readUserProfile(const std::u16string& id, KW::UserProfile& profile) {
  return editor().readUserProfile(profile, id);
}
uint32_t SettingsStore::writeUserProfile(const KW::UserProfile& profile) { return editor().writeUserProfile(profile); }
uint32_t SettingsStore::setBypass3dSound(uint8_t bypass) { return editor().setBypass3dSound(bypass); }
uint32_t SettingsStore::getInstalledApoClass(int32_t& apoClass) {
  // The editor's value is 16 bits wide and is widened with its sign, so -1 stays -1. apoClass is
  // written even when rc reports a failure.
  int16_t value = 0;
  const uint32_t rc = editor().getInstalledApoClass(value);
  apoClass = value;
  return rc;
}
uint32_t SettingsStore::setInstalledApoClass(int32_t apoClass) {
  return editor().setInstalledApoClass(static_cast<int16_t>(apoClass));
}

}  // namespace srv
