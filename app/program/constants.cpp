/*
 * Holds the lookups and the language table that need a definition of their own; they are constant
 * data, so callers can share them without copying.
 */
#include "app/program/constants.h"

namespace sorella {

QString lightingEffectName(int effect) {
  if (effect < 0 || effect >= static_cast<int>(kLightingEffects.size())) return {};
  const LightingEffectInfo& e = kLightingEffects[static_cast<size_t>(effect)];
  return QString::fromLatin1(e.name) + QString::fromUtf16(e.suffix);
}

const QMap<uint16_t, QString>& firmwareModelNames() {
  // Built on the first call and kept until the program ends, so the returned reference can be
  // held.
  static const QMap<uint16_t, QString> names = {
      {0x1F46, QStringLiteral("VelmoraCindra")},          {0x1F47, QStringLiteral("VelmoraDask")},
      {0x1F48, QStringLiteral("VelmoraEvrin")},           {0x1F49, QStringLiteral("VelmoraDaskHeadphone")},
      {0x1F4A, QStringLiteral("VelmoraDaskBES")},         {0x1F4B, QStringLiteral("VelmoraCindraHeadphone")},
      {0x1F4C, QStringLiteral("VelmoraBelk")},
  };
  return names;
}

// An entry beyond kLanguageCount does not compile; one too few leaves a last entry with null
// pointers, so change both together.
const std::array<LanguageEntry, kLanguageCount> kLanguages = {{
    {"English", "en", 0x0409},
    {"Deutsch", "de", 0x0407},
    {"Fran\u00e7ais", "fr", 0x040C},
    {"Espa\u00f1ol", "es", 0x040A},
    {"\u7b80\u4f53\u4e2d\u6587", "zh-cn", 0x0804},
    {"\u7e41\u9ad4\u4e2d\u6587", "zh-tw", 0x7C04},
    {"Italiano", "it", 0x0410},
    {"\u0420\u0443\u0441\u0441\u043a\u0438\u0439", "ru", 0x0419},
    {"\ud55c\uad6d\uc5b4", "ko", 0x0412},
    {"\u65e5\u672c\u8a9e", "ja", 0x0411},
    {"Portugu\u00eas", "pt", 0x0816},
    {"Dansk", "da", 0x0406},
    {"Nederlands", "nl", 0x0413},
    {"Polski", "pl", 0x0415},
    {"Suomi", "fi", 0x040B},
    {"Norge", "no", 0x0414},
    {"Svenska", "sv", 0x041D},
    {"T\u00fcrk", "tr", 0x041F},
    {"Magyar", "hu", 0x040E},
    {"Bahasa Indonesia", "id", 0x0421},
}};

}  // namespace sorella
