// Sets the shared-mode device format of a USB audio device's render endpoints
// to 16 bits per sample. Stateless; runs on the caller's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/audio.h"
#include "server/audio/sys_audio_device_listener.h"

namespace srv {

class AudioDeviceTuner {
 public:
  struct Candidate {
    std::shared_ptr<kwplat::audio::IDevice> endpoint;
    AudioEndpointInfo info;
  };
  struct UpdateResult {
    uint32_t result = 0;
    uint64_t found = 0;
    uint64_t updated = 0;
  };

  static UpdateResult updateBitrate(kwplat::audio::IAudioSystem& system, uint32_t vendorId, uint32_t productId);
  static uint32_t findDevices(kwplat::audio::IAudioSystem& system, uint32_t vendorId, uint32_t productId,
                              std::vector<Candidate>& out);
  static bool matchesVidPid(const AudioEndpointInfo& info, uint32_t vendorId, uint32_t productId);
  // 0 and `changed`, 87 without an endpoint, 13 for a missing or too short
  // format record, or the low 16 bits of a failing store call.
  static uint32_t setBitsPerSample(const Candidate& candidate, bool& changed);
};

}  // namespace srv
