// The records and enumerations that travel through queued signals, known to
// Qt's meta-type system by the names the connections use.
#pragma once

#include <QMetaType>

#include <string>

#include "common/device_info.h"
#include "common/records.h"
#include "protocol/report_codecs.h"

Q_DECLARE_METATYPE(KW::DeviceInfo)
Q_DECLARE_METATYPE(std::u16string)
Q_DECLARE_METATYPE(KW::LiteUserProfile)
Q_DECLARE_METATYPE(KW::LiteUserProfiles)
Q_DECLARE_METATYPE(KW::LightingPreset)
Q_DECLARE_METATYPE(KW::LightingPresets)
Q_DECLARE_METATYPE(KW::EqualizerPreset)
Q_DECLARE_METATYPE(KW::EqualizerPresets)
Q_DECLARE_METATYPE(KW::DeviceLedGroup)
Q_DECLARE_METATYPE(KW::DeviceLightEffect)
Q_DECLARE_METATYPE(KW::ApoTypeInfo)
Q_DECLARE_METATYPE(KW::DeviceFirmwareVersion)
Q_DECLARE_METATYPE(KW::WindowLayout)
Q_DECLARE_METATYPE(KW::Adv3dData)
Q_DECLARE_METATYPE(KW::WindowType)
Q_DECLARE_METATYPE(KW::BlueToothState)
Q_DECLARE_METATYPE(KW::AncState)

namespace sorella {
// Registers every type above by its name (once per process; repeats are harmless).
void registerMetaTypes();
}
