/*
 * Gives Qt the run-time type names by which a queued connection copies a signal's arguments, posts
 * them and destroys them afterwards. The registration has to run before the first such connection
 * is used, since Qt drops a queued call whose argument type it cannot find.
 */
#include "app/service/meta_types.h"

#include <QQuaternion>

#include "app/audio/audio_library.h"
#include "app/properties/level_properties.h"
#include "app/models/name_validator.h"

namespace sorella {

void registerMetaTypes() {
  qRegisterMetaType<KW::DeviceInfo>("KW::DeviceInfo");
  // The text must match the spelling in the signal declarations, because moc records parameter
  // types as written there.
  qRegisterMetaType<std::u16string>("std::u16string");
  qRegisterMetaType<KW::LiteUserProfile>("KW::LiteUserProfile");
  qRegisterMetaType<KW::LiteUserProfiles>("KW::LiteUserProfiles");
  qRegisterMetaType<KW::LightingPreset>("KW::LightingPreset");
  qRegisterMetaType<KW::LightingPresets>("KW::LightingPresets");
  qRegisterMetaType<KW::EqualizerPreset>("KW::EqualizerPreset");
  qRegisterMetaType<KW::EqualizerPresets>("KW::EqualizerPresets");
  qRegisterMetaType<KW::DeviceLedGroup>("KW::DeviceLedGroup");
  qRegisterMetaType<KW::DeviceLightEffect>("KW::DeviceLightEffect");
  qRegisterMetaType<KW::ApoTypeInfo>("KW::ApoTypeInfo");
  qRegisterMetaType<KW::DeviceFirmwareVersion>("KW::DeviceFirmwareVersion");
  qRegisterMetaType<KW::WindowLayout>("KW::WindowLayout");
  qRegisterMetaType<KW::Adv3dData>("KW::Adv3dData");
  qRegisterMetaType<KW::WindowType>("KW::WindowType");
  qRegisterMetaType<KW::BlueToothState>("KW::BlueToothState");
  qRegisterMetaType<KW::AncState>("KW::AncState");
  qRegisterMetaType<QQuaternion>("QQuaternion");
  // Only the address is copied for these two, so the object must outlive its use.
  qRegisterMetaType<CallbackStore*>("CallbackStore*");
  qRegisterMetaType<NameValidator*>("NameValidator*");
}

}  // namespace sorella
