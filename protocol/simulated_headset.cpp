/*
 * Answers headset commands from one in-memory state. Reads, writes and self-sent reports each look
 * up the first byte's kind in DeviceCommandTable before switching on it, so a byte sent the wrong
 * way is refused before the state is touched. Switches stored by setFeature show in later reads
 * and input reports: after 4B 00, both the read 0x4A and the input report 0x07 carry 0. No lock
 * guards the state, so threads sharing a headset need their own.
 */
#include "protocol/simulated_headset.h"

#include "platform/win32_error.h"
#include "protocol/shared_constants.h"

namespace KW {

namespace err = kwplat::err;

namespace {

// The command comes first, as the host expects it back: battery level 80 read with 0x49 gives 49
// 50. Callers narrow their ints to uint8_t, so a value must lie in 0 to 255 to arrive unchanged.
std::vector<uint8_t> valueReport(uint8_t command, uint8_t value) { return {command, value}; }

uint8_t flag(bool on) { return on ? 1 : 0; }

template <typename Build>
std::vector<uint8_t> built(Build build) {
  // The builder gets a zero-filled buffer of the largest report size and sets needed, to which the
  // vector is then cut. A builder that fails gives an empty vector.
  std::vector<uint8_t> out(kMaxHeadsetReportSize);
  size_t needed = 0;
  if (build(needed, reinterpret_cast<char*>(out.data()), out.size()) != err::Success) return {};
  out.resize(needed);
  return out;
}

}  // namespace

SimulatedHeadset::SimulatedHeadset(uint16_t productId, SimulatedHeadsetState initial)
    : productId_(productId), state_(std::move(initial)) {
  // The host asks for a name piece with a one-byte offset, hence the limit. The cut covers only
  // the initial state; a name assigned later through state() keeps its length.
  if (state_.pairedDeviceName.size() > 255) state_.pairedDeviceName.resize(255);
}

// Gates the tracking switch (0x4E, 0x4F) and the input report 0x05. The recenter command 0x5E and
// report 0x04 don't ask it.
bool SimulatedHeadset::hasHeadTracker() const { return productId_ == kProductIdEvrin; }

uint32_t SimulatedHeadset::getFeature(const uint8_t* request, size_t size, std::vector<uint8_t>& reply) {
  if (request == nullptr || size == 0) return err::InvalidParameter;
  const uint8_t command = request[0];
  // Each error return in this method comes before reply is written, so the caller's old bytes stay
  // in it.
  if (DeviceCommandTable::kindOf(command) != HidReportKind::GetFeatureReport) return err::InvalidFunction;
  SimulatedHeadsetState& s = state_;
  switch (command) {
    case 0x62:
      reply = valueReport(command, static_cast<uint8_t>(s.gameChatBalance));
      return err::Success;
    case 0x45:
      reply = valueReport(command, static_cast<uint8_t>(s.anc));
      return err::Success;
    case 0x47:
      reply = valueReport(command, static_cast<uint8_t>(s.bluetooth));
      return err::Success;
    case 0x49:
      reply = valueReport(command, static_cast<uint8_t>(s.batteryLevel));
      return err::Success;
    case 0x4A:
      reply = valueReport(command, flag(s.lightingOn));
      return err::Success;
    case 0x4E:
      if (!hasHeadTracker()) return err::InvalidFunction;
      reply = valueReport(command, flag(s.headTrackingOn));
      return err::Success;
    case 0x50:
      reply = built(
          [&](size_t& n, char* r, size_t z) { return buildDeviceValuesReply(n, r, z, s.deviceValues); });
      return err::Success;
    case 0x51:
      reply =
          built([&](size_t& n, char* r, size_t z) { return buildFirmwareVersionReply(n, r, z, s.firmware); });
      return err::Success;
    case 0x58:
      reply = built(
          [&](size_t& n, char* r, size_t z) { return buildUpgradeStatusReply(n, r, z, s.upgradeStatus); });
      return err::Success;
    case 0x5B: {
      // The host tells how much has arrived (byte 2); the next piece starts there.
      const size_t offset = size >= 3 ? request[2] : 0;
      const std::string& name = s.pairedDeviceName;
      // An offset equal to the length passes, which an empty name read from 0 needs. With a
      // 40-byte name, 40 is accepted and 41 refused.
      if (offset > name.size()) return err::InvalidParameter;
      reply = built([&](size_t& n, char* r, size_t z) {
        return buildPairedDevNamePiece(n, r, z, name.data(), name.size(), offset);
      });
      return err::Success;
    }
    case 0x5C:
      reply = valueReport(command, s.sidetoneLevel);
      return err::Success;
    case 0x63:
      reply = valueReport(command, flag(s.noiseReduction));
      return err::Success;
    case 0x65:
      reply = valueReport(command, flag(s.volumeLeveler));
      return err::Success;
    case 0x67:
      reply = valueReport(command, flag(s.micOn));
      return err::Success;
    case 0x68:
      reply = valueReport(command, flag(s.wirelessConnected));
      return err::Success;
    case 0x6D:
      reply = valueReport(command, flag(s.speechAudioCues));
      return err::Success;
    default:
      // 0x52 and 0x55 carry nothing this headset reports.
      return err::InvalidFunction;
  }
}

uint32_t SimulatedHeadset::setFeature(const uint8_t* report, size_t size) {
  if (report == nullptr || size == 0) return err::InvalidParameter;
  const uint8_t command = report[0];
  if (DeviceCommandTable::kindOf(command) != HidReportKind::SetFeatureReport) return err::InvalidFunction;
  SimulatedHeadsetState& s = state_;
  const size_t needs = command == 0x4C   ? kLightingGroupReportSize
                       : command == 0x4D ? kLightingFrameReportSize
                                         : kValueReportSize;
  // Has to run before the switch, whose cases read fixed positions, up to report[7] for a frame.
  // Commands that ignore their value, such as 0x59 and 0x60, still need kValueReportSize bytes.
  if (size < needs) return err::InvalidParameter;
  switch (command) {
    case 0x4B:
      s.lightingOn = report[1] != 0;
      return err::Success;
    case 0x4C: {
      if (report[1] > 2) return err::InvalidParameter;
      auto& group = s.lighting[report[1]];
      group.tempo = report[2];
      group.keyframeCount = report[3];
      return err::Success;
    }
    case 0x4D: {
      // Group 0 to 2 and frame 0 to 15 index arrays; effect may be 0 to 6. So 4D 01 02 FF 00 00 03
      // 0A stores red 255, effect 3 and start time 10 in frame 2 of group 1.
      if (report[1] > 2 || report[2] >= std::size(s.lighting[0].frames) || report[6] > 6) {
        return err::InvalidParameter;
      }
      auto& frame = s.lighting[report[1]].frames[report[2]];
      frame = {report[3], report[4], report[5], report[6], report[7]};
      return err::Success;
    }
    case 0x4F:
      if (!hasHeadTracker()) return err::InvalidFunction;
      s.headTrackingOn = report[1] != 0;
      return err::Success;
    case 0x59:
      ++s.rebootCount;
      return err::Success;
    case 0x5D:
      s.sidetoneLevel = report[1];
      return err::Success;
    case 0x5E:
      ++s.recenterCount;
      return err::Success;
    case 0x60: {
      // Copied out first, since s refers to the state that the assignment below overwrites. After
      // 2 reboots and 0 resets the counts become 2 and 1, while recenterCount returns to 0.
      const int reboots = s.rebootCount;
      const int resets = s.factoryResetCount;
      const DeviceFirmwareVersion firmware = s.firmware;
      s = SimulatedHeadsetState{};
      s.firmware = firmware;  // a factory reset keeps the firmware
      s.rebootCount = reboots;
      s.factoryResetCount = resets + 1;
      return err::Success;
    }
    case 0x64:
      s.noiseReduction = report[1] != 0;
      return err::Success;
    case 0x66:
      s.volumeLeveler = report[1] != 0;
      return err::Success;
    case 0x6E:
      s.speechAudioCues = report[1] != 0;
      return err::Success;
    default:
      // The upgrade reports (0x53 to 0x57) and 0x5A belong to the updater's
      // own device model.
      return err::InvalidFunction;
  }
}

std::vector<uint8_t> SimulatedHeadset::inputReport(uint8_t reportId, uint64_t timeMs) const {
  if (DeviceCommandTable::kindOf(reportId) != HidReportKind::InputReport) return {};
  const SimulatedHeadsetState& s = state_;
  switch (reportId) {
    case 0x02:
      return valueReport(reportId, static_cast<uint8_t>(s.anc));
    case 0x03:
      return valueReport(reportId, static_cast<uint8_t>(s.bluetooth));
    case 0x04:
      return valueReport(reportId, 0);
    case 0x05: {
      if (!hasHeadTracker()) return {};
      HeadTrackingSample sample;
      sample.time = timeMs;
      return built([&](size_t& n, char* r, size_t z) { return buildHeadTrackingReport(n, r, z, sample); });
    }
    case 0x06:
      return valueReport(reportId, flag(s.micOn));
    case 0x07:
      return valueReport(reportId, flag(s.lightingOn));
    case 0x08:
      return valueReport(reportId, static_cast<uint8_t>(s.batteryLevel));
    case 0x09:
      return valueReport(reportId, flag(s.wirelessConnected));
    case 0x10:
      return valueReport(reportId, static_cast<uint8_t>(s.gameChatBalance));
    default:
      return {};
  }
}

}  // namespace KW
