// The settings a user has before changing anything: the default profile, each
// headset model's factory lighting presets and the factory equalizer presets.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/records.h"

namespace srv {

inline constexpr std::u16string_view kDefaultUserProfileId = u"FB500855-26AF-46C2-AB2D-11B711FD25D4";
inline constexpr std::u16string_view kDefaultUserProfileName = u"USER PROFILE";
// A profile id of an earlier release: a store that holds it is started afresh.
inline constexpr std::u16string_view kLegacyUserProfileId = u"2B112FD2-A500-41DD-855C-BCB4DFD1C31C";
inline constexpr std::u16string_view kFlatEqualizerPresetId = u"CF462FEF-8907-4391-A87A-0E1CAE065354";

// Each appends its model's presets in their fixed order and returns 0.
int32_t factoryLightingPresetsVelmoraBelk(KW::LightingPresets& out);
int32_t factoryLightingPresetsVelmoraCindra(KW::LightingPresets& out);
int32_t factoryLightingPresetsVelmoraDask(KW::LightingPresets& out);
int32_t factoryLightingPresetsVelmoraEvrin(KW::LightingPresets& out);
int32_t factoryEqualizerPresets(KW::EqualizerPresets& out);

// Replaces the preset's groups by exactly Logo, Ring and Notch, in that order.
void setLightingGroups(KW::LightingPreset& preset, uint8_t logoTempo,
                       const std::vector<KW::LightingPresetKeyframe>& logo, uint8_t ringTempo,
                       const std::vector<KW::LightingPresetKeyframe>& ring, uint8_t notchTempo,
                       const std::vector<KW::LightingPresetKeyframe>& notch);

}  // namespace srv
