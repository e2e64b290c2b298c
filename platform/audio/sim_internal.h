// What the simulated system's parts share inside the library.
#pragma once

#include <map>
#include <string>

#include "platform/audio/sim_audio.h"

namespace kwplat::audio {

struct SimAudioSystem::Endpoint {
  std::u16string id;
  std::u16string guid;
  SimEndpointSpec spec;
  std::map<std::u16string, PropVariant> props;  // keys as given; looked up without case
};

// Endpoint ids compare without regard to letter case.
inline bool sameId(std::u16string_view a, std::u16string_view b) { return samePropertyKey(a, b); }

}  // namespace kwplat::audio
