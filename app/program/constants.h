// The desktop program's constant tables. The tables it shares with the service
// (model keys, product ids to model keys, the headset command table) are those
// of protocol/shared_constants.h.
#pragma once

#include <QMap>
#include <QString>

#include <array>
#include <cstdint>
#include <string_view>

namespace sorella {

// Tokens of a USB device-instance id ("USB\VID_0ECB&PID_1F46&MI_02\...").
inline constexpr std::u16string_view kVidToken = u"VID_";
inline constexpr std::u16string_view kPidToken = u"PID_";
inline constexpr std::u16string_view kMiToken = u"MI_";
inline constexpr std::u16string_view kValueEndChars = u"&\\";

// The lighting effects by number (the value the headset takes): the name
// shown (translated in the context "LightingEffectsProvider"), the direction
// mark after it and the internal name the views and the keyframes speak.
struct LightingEffectInfo {
  const char* name;
  const char16_t* suffix;
  const char* internalName;
};
inline constexpr std::array<LightingEffectInfo, 7> kLightingEffects = {{
    {"Breathing", u"", "breathing"},
    {"Solid", u"", "solid"},
    {"Wave", u"", "wave"},
    {"Glitch", u"", "glitch"},
    {"Spin", u" \u21BB", "spin cw"},
    {"Spin", u" \u21BA", "spin ccw"},
    {"Rise", u"", "rise"},
}};

// The display name of a lighting effect number (0 to 6); empty for others.
QString lightingEffectName(int effect);

inline constexpr uint16_t kFirmwareVendorId = 0x0ECB;
// Product id to the model name of the firmware descriptors; ordered by id.
const QMap<uint16_t, QString>& firmwareModelNames();

struct LanguageEntry {
  const char* nativeName;  // UTF-8
  const char* code;
  uint16_t languageId;
};
inline constexpr size_t kLanguageCount = 20;
extern const std::array<LanguageEntry, kLanguageCount> kLanguages;

// The per-user firmware-update state the update front end keeps.
inline constexpr char kFwUpdateStateGroup[] = "FirmwareUpdateState";
inline constexpr char kFwUpdateProductIdKey[] = "ProductID";
inline constexpr char kFwUpdateDeviceNameKey[] = "DeviceName";
inline constexpr char kFwUpdateSerialNumberKey[] = "SerialNumber";
inline constexpr char kFwUpdateChipIdKey[] = "ChipID";
inline constexpr char kFwUpdateErrorCodeKey[] = "ErrorCode";
inline constexpr char kFwUpdateEngineErrorCodeKey[] = "EngineErrorCode";
inline constexpr char kFwUpdateStartTimeKey[] = "StartTime";

}  // namespace sorella
