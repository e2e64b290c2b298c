// What a stand-in headset does with the command reports of the headset
// protocol: it keeps its state and answers every command as the report codecs
// and the command table define it, and builds the input reports it sends on
// its own. Pure logic with no transport, so the device simulator, a scripted
// fake service and unit tests all drive the same headset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/report_codecs.h"

namespace KW {

struct SimulatedHeadsetState {
  int batteryLevel = 80;  // 0 to 255 as reported
  int gameChatBalance = 8;  // 0 (chat) to 16 (game), 8 the middle
  AncState anc = AncState::Off;
  BlueToothState bluetooth = BlueToothState::Disconnected;
  std::string pairedDeviceName;  // at most 255 bytes travel
  bool lightingOn = true;
  bool headTrackingOn = false;
  bool micOn = true;
  bool wirelessConnected = true;
  bool noiseReduction = false;
  bool volumeLeveler = false;
  bool speechAudioCues = true;
  uint8_t sidetoneLevel = 0;
  DeviceValues deviceValues;
  DeviceFirmwareVersion firmware;
  UpgradeStatus upgradeStatus;

  struct LightingGroupSetting {
    uint8_t tempo = 0;
    uint8_t keyframeCount = 0;
    struct Frame {
      uint8_t red = 0, green = 0, blue = 0, effect = 0, startTime = 0;
    };
    Frame frames[16];
  };
  LightingGroupSetting lighting[3];  // Logo, Ring, Notch

  int recenterCount = 0;
  int rebootCount = 0;
  int factoryResetCount = 0;
};

class SimulatedHeadset {
 public:
  explicit SimulatedHeadset(uint16_t productId, SimulatedHeadsetState initial = {});

  uint16_t productId() const { return productId_; }
  // Only the Velmora Evrin carries the head tracker and answers its switch.
  bool hasHeadTracker() const;

  // A feature report read: request is what the host wrote (report id first),
  // reply receives the answer, starting with the same byte. 0 on success; 1
  // (invalid function) for a byte that is not a read command of this headset;
  // 87 for a request shorter than its layout.
  [[nodiscard]] uint32_t getFeature(const uint8_t* request, size_t size, std::vector<uint8_t>& reply);

  // A feature report write. 0 on success; 1 for a byte that is not a write
  // command of this headset; 87 for a report shorter than its layout.
  [[nodiscard]] uint32_t setFeature(const uint8_t* report, size_t size);

  // The input report the headset sends on its own for one of the input report
  // ids (0x02 to 0x10) from its current state; empty for other ids. Head
  // tracking (0x05) gives the identity orientation with the given time stamp.
  std::vector<uint8_t> inputReport(uint8_t reportId, uint64_t timeMs = 0) const;

  SimulatedHeadsetState& state() { return state_; }
  const SimulatedHeadsetState& state() const { return state_; }

 private:
  uint16_t productId_;
  SimulatedHeadsetState state_;
};

}  // namespace KW
