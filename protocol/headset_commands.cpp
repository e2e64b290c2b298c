/*
 * Turns each headset query or setting into a finished HeadsetCommand that can be sent later. A
 * command function picks the data type and Get or Set and hands make() a report builder, which
 * fills the command's own buffer at once. The sender then calls write() to copy the report out.
 * Commands are plain values that share no state, so they can be built in any order and on any
 * thread.
 */
#include "protocol/headset_commands.h"

#include <cstring>

#include "platform/win32_error.h"
#include "protocol/report_codecs.h"

namespace KW {

// Copies only the first length bytes, not the whole buffer. needed is set before the check, so a
// refused caller still learns the size: with a report of length 20 and a buffer of 10, needed is
// 20 and nothing is copied.
uint32_t HeadsetCommand::write(size_t& needed, char* buffer, size_t size) const {
  needed = length;
  if (buffer == nullptr || size < length) return kwplat::err::InvalidParameter;
  std::memcpy(buffer, report.data(), length);
  return kwplat::err::Success;
}

namespace HeadsetCommands {
namespace {

// Every command is written by its report builder, so the bytes a client sends
// are the ones the codecs define.
template <typename Build>
HeadsetCommand make(DataType dataType, OperationType operation, Build build) {
  // The member initialisers zero the report, so bytes that a builder does not write are 0.
  HeadsetCommand c;
  c.dataType = dataType;
  c.operation = operation;
  size_t needed = 0;
  // The builder gets the full capacity of the array, and the size it reports in needed becomes the
  // length of the command.
  [[maybe_unused]] const uint32_t result =
      build(needed, reinterpret_cast<char*>(c.report.data()), c.report.size());
  // Every report fits the 64-byte buffer, so the builders cannot refuse.
  c.length = static_cast<uint8_t>(needed);
  return c;
}

// Get or Set as the caller means it; the wire operation is derived separately from the command
// byte by wireOperation().
constexpr OperationType kGet = OperationType::Get;
constexpr OperationType kSet = OperationType::Set;

}  // namespace

HeadsetCommand requestGameChatBalance() {
  // Builders without arguments already have the signature make() calls, so they are passed
  // directly.
  return make(DataType::GameChatBalance, kGet, buildGameChatBalanceRequest);
}
HeadsetCommand requestNoiseCancellationState() {
  return make(DataType::NoiseCancellationState, kGet, buildNoiseCancellationStateRequest);
}
HeadsetCommand requestBluetoothState() {
  return make(DataType::BluetoothState, kGet, buildBluetoothStateRequest);
}
HeadsetCommand requestBatteryLevel() { return make(DataType::BatteryLevel, kGet, buildBatteryLevelRequest); }
HeadsetCommand requestLightingState() {
  return make(DataType::LightingState, kGet, buildLightingStateRequest);
}
// A builder that takes a value is wrapped in a lambda that adds it as the last argument. make()
// runs the lambda before it returns, so the value is already in the report bytes.
HeadsetCommand setLightingState(bool on) {
  return make(DataType::LightingState, kSet,
              [on](size_t& n, char* r, size_t s) { return buildSetLightingState(n, r, s, on); });
}
HeadsetCommand setDeviceLightingGroup(uint8_t zone, uint8_t tempo, uint8_t frameCount) {
  return make(DataType::DeviceLightingGroup, kSet, [=](size_t& n, char* r, size_t s) {
    return buildSetDeviceLightingGroup(n, r, s, zone, tempo, frameCount);
  });
}
HeadsetCommand setDeviceLightingFrame(uint8_t zone, uint8_t frameIndex, uint8_t red, uint8_t green,
                                      uint8_t blue, uint8_t effect, uint8_t start) {
  return make(DataType::DeviceLightingFrame, kSet, [=](size_t& n, char* r, size_t s) {
    // The arguments are passed in the order of the parameters; all are uint8_t, so the compiler
    // would not notice a swap.
    return buildSetDeviceLightingFrame(n, r, s, zone, frameIndex, red, green, blue, effect, start);
  });
}
HeadsetCommand requestHeadTrackingState() {
  return make(DataType::HeadTrackingState, kGet, buildHeadTrackingStateRequest);
}
HeadsetCommand setHeadTrackingState(bool on) {
  return make(DataType::HeadTrackingState, kSet,
              [on](size_t& n, char* r, size_t s) { return buildSetHeadTrackingState(n, r, s, on); });
}
// An action without a value still counts as Set, as do the reboot and the factory reset.
HeadsetCommand recenterHeadTracker() {
  return make(DataType::HeadTrackerRecenter, kSet, buildHeadTrackerRecenter);
}
HeadsetCommand requestDeviceValues() { return make(DataType::DeviceValues, kGet, buildDeviceValuesRequest); }
HeadsetCommand requestFirmwareVersion() {
  return make(DataType::FirmwareVersion, kGet, buildFirmwareVersionRequest);
}
HeadsetCommand rebootDevice() { return make(DataType::RebootDevice, kSet, buildRebootDevice); }
HeadsetCommand requestBluetoothPairedDevName() {
  return make(DataType::BluetoothPairedDevName, kGet, buildPairedDevNameRequest);
}
HeadsetCommand requestSidetoneLevel() {
  return make(DataType::SidetoneLevel, kGet, buildSidetoneLevelRequest);
}
// No range check is made here. As only the low 8 bits travel, a level of 300 would arrive as 44
// (300 - 256).
HeadsetCommand setSidetoneLevel(int level) {
  return make(DataType::SidetoneLevel, kSet,
              [level](size_t& n, char* r, size_t s) { return buildSetSidetoneLevel(n, r, s, level); });
}
HeadsetCommand requestNoiseReductionState() {
  return make(DataType::NoiseReductionState, kGet, buildNoiseReductionStateRequest);
}
HeadsetCommand setNoiseReductionState(bool on) {
  return make(DataType::NoiseReductionState, kSet,
              [on](size_t& n, char* r, size_t s) { return buildSetNoiseReductionState(n, r, s, on); });
}
HeadsetCommand requestVolumeLevelerState() {
  return make(DataType::VolumeLevelerState, kGet, buildVolumeLevelerStateRequest);
}
HeadsetCommand setVolumeLevelerState(bool on) {
  return make(DataType::VolumeLevelerState, kSet,
              [on](size_t& n, char* r, size_t s) { return buildSetVolumeLevelerState(n, r, s, on); });
}
HeadsetCommand requestMicState() { return make(DataType::MicState, kGet, buildMicStateRequest); }
// Uses DeviceFactoryReset, which is distinct from the FactoryReset type of the service request.
HeadsetCommand resetDeviceToFactorySettings() {
  return make(DataType::DeviceFactoryReset, kSet, buildDeviceFactoryReset);
}
HeadsetCommand requestWirelessConnectionState() {
  return make(DataType::WirelessConnectionState, kGet, buildWirelessConnectionStateRequest);
}
HeadsetCommand requestSpeechAudioCueState() {
  return make(DataType::SpeechAudioCueState, kGet, buildSpeechAudioCueStateRequest);
}
HeadsetCommand setSpeechAudioCueState(bool on) {
  return make(DataType::SpeechAudioCueState, kSet,
              [on](size_t& n, char* r, size_t s) { return buildSetSpeechAudioCueState(n, r, s, on); });
}

}  // namespace HeadsetCommands
}  // namespace KW
