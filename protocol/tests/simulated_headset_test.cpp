// The client's command reports sent to the simulated headset, and its answers
// read back with the client's parsers: both ends of every command meet here.
#include "protocol/simulated_headset.h"

#include <gtest/gtest.h>

#include "platform/win32_error.h"
#include "protocol/headset_commands.h"
#include "protocol/paired_name_collector.h"

namespace KW {
namespace {

namespace err = kwplat::err;
namespace HC = HeadsetCommands;

// Sends one command the way the service forwards it: a read for kind 3, a write
// for kind 4.
uint32_t send(SimulatedHeadset& headset, const HeadsetCommand& cmd, std::vector<uint8_t>& reply) {
  // A write leaves the reply empty, so a test cannot parse bytes left over from an earlier query
  // by mistake.
  reply.clear();
  if (cmd.wireOperation() == OperationType::ReadFeatureReport) {
    return headset.getFeature(cmd.report.data(), cmd.length, reply);
  }
  // EXPECT is used because the ASSERT macros need a function returning void. Any other operation
  // is recorded as a failure, but the report still goes on to setFeature.
  EXPECT_EQ(cmd.wireOperation(), OperationType::WriteFeatureReport);
  return headset.setFeature(cmd.report.data(), cmd.length);
}

// The parsers take char pointers while the headset works in uint8_t. The result points into the
// vector, so it is valid only until the vector is changed or destroyed.
const char* chars(const std::vector<uint8_t>& v) { return reinterpret_cast<const char*>(v.data()); }

// Gives the tests known values to compare with. The battery level of 200 is above 127 on purpose
// of range: read as a signed byte it would come back as -56. The first device value really is -56,
// so there the sign has to survive.
SimulatedHeadsetState sane() {
  SimulatedHeadsetState s;
  s.batteryLevel = 200;
  s.gameChatBalance = 17;
  s.anc = AncState::TalkThrough;
  s.bluetooth = BlueToothState::Pairing;
  s.micOn = false;
  s.sidetoneLevel = 9;
  s.noiseReduction = true;
  s.deviceValues = {-56, 1};
  // Only slots 0 and 3 are filled, each with different numbers, so a reply that mixes up slots or
  // the parts within one shows in the checks.
  s.firmware.versions[0] = {1, 2, 3};
  s.firmware.versions[3] = {4, 5, 6};
  return s;
}

// Each query goes through three steps: send returns 0, the Win32 success code, the matching parser
// accepts the reply, and the parsed value equals the one set in sane(). The ASSERTs stop the test
// before a failed step can leave an old value in a shared variable.
TEST(SimulatedHeadset, QueriesAnswerTheState) {
  SimulatedHeadset headset(kProductIdEvrin, sane());
  std::vector<uint8_t> reply;
  int v = 0;
  // Starts true so that the microphone check, which expects false, passes only if the parser wrote
  // to it. The noise reduction check then expects true and flips it back.
  bool b = true;

  ASSERT_EQ(send(headset, HC::requestBatteryLevel(), reply), 0u);
  ASSERT_EQ(parseBatteryLevelReply(v, chars(reply), reply.size()), 0u);
  EXPECT_EQ(v, 200);
  ASSERT_EQ(send(headset, HC::requestGameChatBalance(), reply), 0u);
  ASSERT_EQ(parseGameChatBalanceReply(v, chars(reply), reply.size()), 0u);
  EXPECT_EQ(v, 17);
  AncState anc{};
  ASSERT_EQ(send(headset, HC::requestNoiseCancellationState(), reply), 0u);
  ASSERT_EQ(parseNoiseCancellationStateReply(anc, chars(reply), reply.size()), 0u);
  EXPECT_EQ(anc, AncState::TalkThrough);
  BlueToothState bt{};
  ASSERT_EQ(send(headset, HC::requestBluetoothState(), reply), 0u);
  ASSERT_EQ(parseBluetoothStateReply(bt, chars(reply), reply.size()), 0u);
  EXPECT_EQ(bt, BlueToothState::Pairing);
  ASSERT_EQ(send(headset, HC::requestMicState(), reply), 0u);
  ASSERT_EQ(parseMicStateReply(b, chars(reply), reply.size()), 0u);
  EXPECT_FALSE(b);
  ASSERT_EQ(send(headset, HC::requestSidetoneLevel(), reply), 0u);
  ASSERT_EQ(parseSidetoneLevelReply(v, chars(reply), reply.size()), 0u);
  EXPECT_EQ(v, 9);
  ASSERT_EQ(send(headset, HC::requestNoiseReductionState(), reply), 0u);
  ASSERT_EQ(parseNoiseReductionStateReply(b, chars(reply), reply.size()), 0u);
  EXPECT_TRUE(b);
  DeviceValues values;
  ASSERT_EQ(send(headset, HC::requestDeviceValues(), reply), 0u);
  ASSERT_EQ(parseDeviceValuesReply(values, chars(reply), reply.size()), 0u);
  EXPECT_EQ(values.first, -56);
  EXPECT_EQ(values.second, 1);
  DeviceFirmwareVersion fw;
  ASSERT_EQ(send(headset, HC::requestFirmwareVersion(), reply), 0u);
  ASSERT_EQ(parseFirmwareVersionReply(fw, chars(reply), reply.size()), 0u);
  EXPECT_EQ(fw.versions[0].first, 1);
  EXPECT_EQ(fw.versions[0].third, 3);
  EXPECT_EQ(fw.versions[3].second, 5);
}

// Most settings are written, queried again and parsed, so both the write and the read command must
// agree on the same piece of state. The steps share one headset, and the factory reset comes last
// because it wipes what the earlier steps set.
TEST(SimulatedHeadset, SettingsChangeTheStateAndReadBack) {
  SimulatedHeadset headset(kProductIdEvrin, sane());
  std::vector<uint8_t> reply;
  bool b = false;
  int v = 0;

  ASSERT_EQ(send(headset, HC::setLightingState(false), reply), 0u);
  ASSERT_EQ(send(headset, HC::requestLightingState(), reply), 0u);
  ASSERT_EQ(parseLightingStateReply(b, chars(reply), reply.size()), 0u);
  EXPECT_FALSE(b);

  ASSERT_EQ(send(headset, HC::setHeadTrackingState(true), reply), 0u);
  ASSERT_EQ(send(headset, HC::requestHeadTrackingState(), reply), 0u);
  ASSERT_EQ(parseHeadTrackingStateReply(b, chars(reply), reply.size()), 0u);
  EXPECT_TRUE(b);

  // Only the low byte of the level is carried: 258 is 0x102, so 0x02 is stored and the query below
  // returns 2, not a value clamped to 255.
  ASSERT_EQ(send(headset, HC::setSidetoneLevel(258), reply), 0u);
  ASSERT_EQ(send(headset, HC::requestSidetoneLevel(), reply), 0u);
  ASSERT_EQ(parseSidetoneLevelReply(v, chars(reply), reply.size()), 0u);
  EXPECT_EQ(v, 2);

  ASSERT_EQ(send(headset, HC::setVolumeLevelerState(true), reply), 0u);
  ASSERT_EQ(send(headset, HC::requestVolumeLevelerState(), reply), 0u);
  ASSERT_EQ(parseVolumeLevelerStateReply(b, chars(reply), reply.size()), 0u);
  EXPECT_TRUE(b);

  ASSERT_EQ(send(headset, HC::setSpeechAudioCueState(false), reply), 0u);
  ASSERT_EQ(send(headset, HC::requestSpeechAudioCueState(), reply), 0u);
  ASSERT_EQ(parseSpeechAudioCueStateReply(b, chars(reply), reply.size()), 0u);
  EXPECT_FALSE(b);

  // The arguments are the lighting slot, its tempo and its keyframe count. The call after it fills
  // frame 1 of the same slot.
  ASSERT_EQ(send(headset, HC::setDeviceLightingGroup(2, 5, 3), reply), 0u);
  ASSERT_EQ(send(headset, HC::setDeviceLightingFrame(2, 1, 10, 20, 30, 4, 50), reply), 0u);
  // The command table has no read row for the lighting group and frame commands, so the result is
  // checked in the simulator's state instead of through a query.
  const auto& notch = headset.state().lighting[2];
  EXPECT_EQ(notch.tempo, 5);
  EXPECT_EQ(notch.keyframeCount, 3);
  EXPECT_EQ(notch.frames[1].green, 20);
  EXPECT_EQ(notch.frames[1].effect, 4);

  ASSERT_EQ(send(headset, HC::recenterHeadTracker(), reply), 0u);
  ASSERT_EQ(send(headset, HC::rebootDevice(), reply), 0u);
  // These two commands have no value to read back, so the simulator counts them, and one send of
  // each must give exactly one.
  EXPECT_EQ(headset.state().recenterCount, 1);
  EXPECT_EQ(headset.state().rebootCount, 1);

  ASSERT_EQ(send(headset, HC::resetDeviceToFactorySettings(), reply), 0u);
  EXPECT_EQ(headset.state().factoryResetCount, 1);
  // The level was 2 before the reset, so 0 shows that the setting was really cleared.
  EXPECT_EQ(headset.state().sidetoneLevel, 0);
  EXPECT_EQ(headset.state().firmware.versions[3].second, 5);  // firmware survives
}

// A name too long for one reply arrives in pieces. The collector keeps the text so far and writes
// the request for the next piece, and the loop carries requests and replies between it and the
// headset until the name is complete.
TEST(SimulatedHeadset, PairedNameThroughTheCollector) {
  SimulatedHeadsetState s = sane();
  // Adds 100 characters, enough to need a second piece. The running alphabet makes lost or
  // misplaced characters visible in the final comparison.
  for (int i = 0; i < 100; ++i) s.pairedDeviceName += static_cast<char>('a' + i % 26);
  SimulatedHeadset headset(kProductIdDask, s);
  PairedDevNameCollector collector;
  std::vector<uint8_t> reply;
  ASSERT_EQ(send(headset, HC::requestBluetoothPairedDevName(), reply), 0u);
  std::string name;
  uint32_t result = collector.addPiece(chars(reply), reply.size(), name);
  int followUps = 0;
  // Any code other than Continue ends the loop, a failure included, so the check for Success after
  // it is what tells a complete name from a rejected piece.
  while (result == err::Continue) {
    uint8_t request[64];
    size_t needed = 0;
    ASSERT_EQ(collector.writeFollowUp(needed, reinterpret_cast<char*>(request), sizeof request), 0u);
    // Calls getFeature directly because the follow-up is raw bytes from the collector, not a
    // HeadsetCommand. Only the needed bytes are sent, not the whole 64-byte buffer.
    ASSERT_EQ(headset.getFeature(request, needed, reply), 0u);
    result = collector.addPiece(chars(reply), reply.size(), name);
    ++followUps;
  }
  EXPECT_EQ(result, err::Success);
  // One follow-up means the name took exactly two pieces. Changing its length or the amount
  // carried per piece can change this count.
  EXPECT_EQ(followUps, 1);
  EXPECT_EQ(name, s.pairedDeviceName);
}

// Two refusals are kept apart: InvalidFunction when the model or the transfer direction does not
// support the command, and InvalidParameter when the command is known but its bytes are unusable.
TEST(SimulatedHeadset, RefusesWhatItDoesNotDo) {
  SimulatedHeadset belk(kProductIdBelk, sane());
  std::vector<uint8_t> reply;
  // No head tracker on this model.
  EXPECT_EQ(send(belk, HC::requestHeadTrackingState(), reply), err::InvalidFunction);
  EXPECT_EQ(send(belk, HC::setHeadTrackingState(true), reply), err::InvalidFunction);
  EXPECT_TRUE(belk.inputReport(0x05).empty());
  // A write command sent as a read, a read sent as a write, an unknown byte.
  const uint8_t setLight[2] = {0x4B, 1};
  // 0x4B exists only as a write and 0x49, below, only as a read, so each is refused in the other
  // direction even though the byte itself is known.
  EXPECT_EQ(belk.getFeature(setLight, 2, reply), err::InvalidFunction);
  const uint8_t battery[2] = {0x49, 0};
  EXPECT_EQ(belk.setFeature(battery, 2), err::InvalidFunction);
  const uint8_t unknown[2] = {0x01, 0};
  EXPECT_EQ(belk.getFeature(unknown, 2, reply), err::InvalidFunction);
  // Short reports and out-of-range lighting fields.
  const uint8_t shortGroup[3] = {0x4C, 1, 5};
  // The command byte is followed by only two of the three values that a lighting group needs.
  EXPECT_EQ(belk.setFeature(shortGroup, 3), err::InvalidParameter);
  const uint8_t badFrame[8] = {0x4D, 1, 99, 0, 0, 0, 0, 0};
  // The report has its full eight bytes, so length is not the reason for refusal: the frame index
  // of 99 is out of range.
  EXPECT_EQ(belk.setFeature(badFrame, 8), err::InvalidParameter);
  // A null pointer with a nonzero size must be refused before anything is read through it.
  EXPECT_EQ(belk.setFeature(nullptr, 2), err::InvalidParameter);
}

// Input reports use other ids than the queries for the same state: the battery level is 0x08 here
// but 0x49 when asked for. Both routes must give the values set in sane().
TEST(SimulatedHeadset, InputReportsParseAsTheClientReadsThem) {
  SimulatedHeadset headset(kProductIdEvrin, sane());
  int v = 0;
  bool b = true;
  AncState anc{};
  auto r = headset.inputReport(0x08);
  ASSERT_EQ(parseBatteryLevelReport(v, chars(r), r.size()), 0u);
  EXPECT_EQ(v, 200);
  r = headset.inputReport(0x02);
  ASSERT_EQ(parseNoiseCancellationStateReport(anc, chars(r), r.size()), 0u);
  EXPECT_EQ(anc, AncState::TalkThrough);
  r = headset.inputReport(0x06);
  ASSERT_EQ(parseMicStateReport(b, chars(r), r.size()), 0u);
  EXPECT_FALSE(b);
  r = headset.inputReport(0x10);
  ASSERT_EQ(parseGameChatBalanceReport(v, chars(r), r.size()), 0u);
  EXPECT_EQ(v, 17);
  r = headset.inputReport(0x05, 1234);
  HeadTrackingSample sample;
  ASSERT_EQ(parseHeadTrackingReportAt(sample, chars(r), r.size(), 0), 0u);
  // In a unit quaternion, w of 1 means no rotation, so the simulated head faces straight ahead
  // here.
  EXPECT_FLOAT_EQ(sample.w, 1.0f);
  // 0x45 is the feature read for noise cancellation, whose input report is 0x02. An id that cannot
  // be served gives an empty vector, as the head tracking id does on a model without a tracker.
  EXPECT_TRUE(headset.inputReport(0x45).empty());  // not an input report id
}

}  // namespace
}  // namespace KW
