// The simulated headsets as a host sees them through the HID access layer: each
// answers the command reports of its model from a state it keeps, in the
// layouts the report codecs read, and sends its input reports from that state.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "platform/devices/device_backend.h"
#include "platform/hid/hid_access.h"
#include "platform/win32_error.h"
#include "protocol/headset_commands.h"
#include "protocol/report_codecs.h"
#include "tools/devsim/inprocess_backend.h"

using namespace kwplat;
namespace HC = KW::HeadsetCommands;

namespace {

using Report = std::array<uint8_t, KW::kMaxHeadsetReportSize>;

// Runs two different headsets on one simulated bus and reaches them through the same HID calls a
// host uses. Having both open lets a test show that a command to one leaves the other alone.
class HeadsetModel : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = std::make_unique<kwsim::InProcessBackend>(bus_);
    // hidOpenPath takes only a path, so the simulator has to be installed as the process's device
    // backend before anything is opened.
    setDeviceBackend(backend_->backend());
    hidResetLibrary();
    std::string reply;
    ASSERT_EQ(bus_.command("plug headset-1f48 1-1 evrin", reply), 0u) << reply;  // /dev/hidraw0
    ASSERT_EQ(bus_.command("plug headset-1f47 1-2 dask", reply), 0u) << reply;   // /dev/hidraw1
    evrin_ = open("/dev/hidraw0");
    dask_ = open("/dev/hidraw1");
  }
  // The order matters: handles are closed while their backend still exists, and the global backend
  // pointer is cleared before the object behind it is destroyed.
  void TearDown() override {
    hidClose(evrin_);
    hidClose(dask_);
    hidResetLibrary();
    setDeviceBackend(nullptr);
    backend_.reset();
  }

  HidDeviceHandle* open(const char* path) {
    // A failed open is recorded but does not end the test here, because gtest's fatal assertions
    // need a function that returns void; the caller then gets null.
    HidDeviceHandle* h = hidOpenPath(path);
    EXPECT_NE(h, nullptr) << path << " error " << getLastError();
    return h;
  }

  // A command as the host sends it: the whole feature report, zero padded.
  static uint32_t send(HidDeviceHandle* h, const KW::HeadsetCommand& c) {
    // Guards against passing a query by mistake. The return value is the transfer's error code, 0
    // on success, and says nothing of whether the headset acted on the command.
    EXPECT_EQ(c.wireOperation(), KW::OperationType::WriteFeatureReport);
    return h->file->setFeature(std::span<const uint8_t>(c.report.data(), c.report.size()));
  }
  // A query: the request's bytes go out, the headset's answer comes back.
  static Report ask(HidDeviceHandle* h, const KW::HeadsetCommand& c) {
    EXPECT_EQ(c.wireOperation(), KW::OperationType::ReadFeatureReport);
    // The copy serves as both request and reply buffer: its bytes tell the headset what is asked,
    // and the answer overwrites them. The answer must fill the whole report and begin with the
    // same command byte.
    Report r = c.report;
    EXPECT_EQ(hidGetFeatureReport(h, r.data(), r.size()), static_cast<int32_t>(r.size())) << getLastError();
    EXPECT_EQ(r[0], c.commandByte());
    return r;
  }
  static const char* bytes(const Report& r) { return reinterpret_cast<const char*>(r.data()); }

  // Declared before the backend that is built on it, so that the bus is destroyed after it.
  kwsim::SimBus bus_;
  std::unique_ptr<kwsim::InProcessBackend> backend_;
  HidDeviceHandle* evrin_ = nullptr;
  HidDeviceHandle* dask_ = nullptr;
};

// A setting and the query that reads it back, with the reply's codec.
struct SettingRow {
  // Names the row in failure messages through SCOPED_TRACE.
  const char* name;
  KW::HeadsetCommand set;
  KW::HeadsetCommand query;
  std::function<uint32_t(int&, const char*, size_t)> parse;
  int before;  // what a fresh headset answers
  int after;
};

// Adapts a codec that yields a bool to the int signature of the table, with on as 1 and off as 0.
// The parser's error code is passed through, and the function pointer is captured by value so the
// result can outlive this call.
std::function<uint32_t(int&, const char*, size_t)> asInt(uint32_t (*parse)(bool&, const char*, size_t)) {
  return [parse](int& out, const char* r, size_t n) {
    bool on = false;
    const uint32_t rc = parse(on, r, n);
    out = on ? 1 : 0;
    return rc;
  };
}

TEST_F(HeadsetModel, SettingsAreKeptAndReadBackInTheCodecsLayout) {
  // Each row sets a value that differs from the fresh one, so a command that was ignored would be
  // noticed. Lighting and speech cues start on and are therefore switched off; the others start at
  // 0.
  const SettingRow rows[] = {
      {"sidetone", HC::setSidetoneLevel(9), HC::requestSidetoneLevel(), KW::parseSidetoneLevelReply, 0, 9},
      {"lighting", HC::setLightingState(false), HC::requestLightingState(), asInt(KW::parseLightingStateReply), 1, 0},
      {"head tracking", HC::setHeadTrackingState(true), HC::requestHeadTrackingState(),
       asInt(KW::parseHeadTrackingStateReply), 0, 1},
      {"noise reduction", HC::setNoiseReductionState(true), HC::requestNoiseReductionState(),
       asInt(KW::parseNoiseReductionStateReply), 0, 1},
      {"volume leveler", HC::setVolumeLevelerState(true), HC::requestVolumeLevelerState(),
       asInt(KW::parseVolumeLevelerStateReply), 0, 1},
      {"speech cues", HC::setSpeechAudioCueState(false), HC::requestSpeechAudioCueState(),
       asInt(KW::parseSpeechAudioCueStateReply), 1, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // No row expects -1, so a parser that reports success without storing a value fails the
    // comparison.
    int value = -1;
    Report r = ask(evrin_, row.query);
    ASSERT_EQ(row.parse(value, bytes(r), r.size()), 0u);
    EXPECT_EQ(value, row.before);
    ASSERT_EQ(send(evrin_, row.set), 0u);
    r = ask(evrin_, row.query);
    ASSERT_EQ(row.parse(value, bytes(r), r.size()), 0u);
    EXPECT_EQ(value, row.after);
  }
  // The state belongs to the device, not to the open file, and each headset
  // keeps its own.
  hidClose(evrin_);
  // A new handle to the same node must still read the 9 set through the closed one, while the
  // other headset still answers its initial 0.
  evrin_ = open("/dev/hidraw0");
  int level = -1;
  Report r = ask(evrin_, HC::requestSidetoneLevel());
  ASSERT_EQ(KW::parseSidetoneLevelReply(level, bytes(r), r.size()), 0u);
  EXPECT_EQ(level, 9);
  r = ask(dask_, HC::requestSidetoneLevel());
  ASSERT_EQ(KW::parseSidetoneLevelReply(level, bytes(r), r.size()), 0u);
  EXPECT_EQ(level, 0);
}

TEST_F(HeadsetModel, ValuesTheHeadsetReportsComeFromItsState) {
  // Changes the model's state directly, without a host command, so the queries below show that
  // replies are built from the current state.
  ASSERT_EQ(bus_.withHeadset("evrin",
                             [](KW::SimulatedHeadset& h) {
                               h.state().batteryLevel = 42;
                               h.state().anc = KW::AncState::TalkThrough;
                               h.state().pairedDeviceName = "Pocket phone";
                             }),
            0u);
  int battery = 0;
  Report r = ask(evrin_, HC::requestBatteryLevel());
  ASSERT_EQ(KW::parseBatteryLevelReply(battery, bytes(r), r.size()), 0u);
  EXPECT_EQ(battery, 42);

  // Starts as a different value from the one expected, so TalkThrough can only come from the
  // parsed reply.
  KW::AncState anc = KW::AncState::Off;
  r = ask(evrin_, HC::requestNoiseCancellationState());
  ASSERT_EQ(KW::parseNoiseCancellationStateReply(anc, bytes(r), r.size()), 0u);
  EXPECT_EQ(anc, KW::AncState::TalkThrough);

  KW::DeviceFirmwareVersion fw;
  r = ask(evrin_, HC::requestFirmwareVersion());
  ASSERT_EQ(KW::parseFirmwareVersionReply(fw, bytes(r), r.size()), 0u);
  // The twelve numbers run from 1 to 12 in reply order; for i = 2 the triple is 7, 8, 9. A swapped
  // or shifted byte would therefore show.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(fw.versions[i].first, 3 * i + 1);
    EXPECT_EQ(fw.versions[i].second, 3 * i + 2);
    EXPECT_EQ(fw.versions[i].third, 3 * i + 3);
  }

  KW::DeviceValues values;
  r = ask(evrin_, HC::requestDeviceValues());
  ASSERT_EQ(KW::parseDeviceValuesReply(values, bytes(r), r.size()), 0u);
  EXPECT_EQ(values.first, 1);
  EXPECT_EQ(values.second, 0);

  // The first piece of the paired device's name, as the codec builds it.
  r = ask(evrin_, HC::requestBluetoothPairedDevName());
  // The codec's own builder makes the expected bytes, starting at offset 0 of the name. Only the
  // `needed` bytes it reports are compared, because the reply is always a full-size report.
  std::vector<char> expected(KW::kMaxHeadsetReportSize);
  size_t needed = 0;
  const std::string name = "Pocket phone";
  ASSERT_EQ(KW::buildPairedDevNamePiece(needed, expected.data(), expected.size(), name.data(), name.size(), 0), 0u);
  EXPECT_EQ(std::vector<char>(bytes(r), bytes(r) + needed), std::vector<char>(expected.begin(), expected.begin() + needed));
}

TEST_F(HeadsetModel, EachModelAnswersOnlyItsOwnCommands) {
  // The head tracker's switch exists only on the Evrin: the Dask takes the
  // report and stays off.
  ASSERT_EQ(send(dask_, HC::setHeadTrackingState(true)), 0u);
  // The same command to the Evrin is the control: it proves the report is valid and that the
  // Dask's unchanged state is due to its model.
  ASSERT_EQ(send(evrin_, HC::setHeadTrackingState(true)), 0u);
  // Begins as true so that the false expected from the Dask has to come from its reply.
  bool on = true;
  Report r = ask(dask_, HC::requestHeadTrackingState());
  ASSERT_EQ(KW::parseHeadTrackingStateReply(on, bytes(r), r.size()), 0u);
  EXPECT_FALSE(on);
  r = ask(evrin_, HC::requestHeadTrackingState());
  ASSERT_EQ(KW::parseHeadTrackingStateReply(on, bytes(r), r.size()), 0u);
  EXPECT_TRUE(on);
}

TEST_F(HeadsetModel, LightingFramesAreKeptAndBadOnesRefusedWithoutAChange) {
  // Group 2 gets tempo 7 and 3 keyframes, then its frame 1 gets a colour, an effect and a start
  // time. The values all differ, so fields stored in the wrong place would be caught below.
  ASSERT_EQ(send(evrin_, HC::setDeviceLightingGroup(2, 7, 3)), 0u);
  ASSERT_EQ(send(evrin_, HC::setDeviceLightingFrame(2, 1, 10, 20, 30, 4, 5)), 0u);
  // A frame index past the headset's 16 frames is refused and logs nothing.
  const size_t logged = bus_.writeLog("evrin").size();
  // Valid frame indexes are 0 to 15, which makes 16 the first one refused. The unchanged log
  // length shows that the refused write left no entry.
  EXPECT_EQ(send(evrin_, HC::setDeviceLightingFrame(2, 16, 1, 1, 1, 1, 1)), err::InvalidParameter);
  EXPECT_EQ(bus_.writeLog("evrin").size(), logged);
  ASSERT_EQ(bus_.withHeadset("evrin",
                             [](KW::SimulatedHeadset& h) {
                               // Read after the refused frame, so this also shows that the bad
                               // write did not disturb the group or its frame 1.
                               const auto& g = h.state().lighting[2];
                               EXPECT_EQ(g.tempo, 7);
                               EXPECT_EQ(g.keyframeCount, 3);
                               EXPECT_EQ(g.frames[1].red, 10);
                               EXPECT_EQ(g.frames[1].green, 20);
                               EXPECT_EQ(g.frames[1].blue, 30);
                               EXPECT_EQ(g.frames[1].effect, 4);
                               EXPECT_EQ(g.frames[1].startTime, 5);
                             }),
            0u);
  // A factory reset forgets the settings but not the firmware.
  ASSERT_EQ(send(evrin_, HC::setSidetoneLevel(4)), 0u);
  ASSERT_EQ(send(evrin_, HC::resetDeviceToFactorySettings()), 0u);
  int level = -1;
  Report r = ask(evrin_, HC::requestSidetoneLevel());
  ASSERT_EQ(KW::parseSidetoneLevelReply(level, bytes(r), r.size()), 0u);
  EXPECT_EQ(level, 0);
  KW::DeviceFirmwareVersion fw;
  r = ask(evrin_, HC::requestFirmwareVersion());
  ASSERT_EQ(KW::parseFirmwareVersionReply(fw, bytes(r), r.size()), 0u);
  // The last number of the last triple, 3 * 3 + 3 = 12, is the same as before the reset.
  EXPECT_EQ(fw.versions[3].third, 12);
}

TEST_F(HeadsetModel, ScriptedAnswerStillOverridesTheHeadset) {
  std::string reply;
  // The hex digits are the reply's first bytes: 49 is the command byte that ask() checks for, and
  // 15 is the battery value, 21 in decimal, returned in place of the one in the state.
  ASSERT_EQ(bus_.command("feature evrin 4915", reply), 0u) << reply;
  int battery = 0;
  Report r = ask(evrin_, HC::requestBatteryLevel());
  ASSERT_EQ(KW::parseBatteryLevelReply(battery, bytes(r), r.size()), 0u);
  EXPECT_EQ(battery, 0x15);
}

TEST_F(HeadsetModel, InputReportsAreSentFromTheState) {
  ASSERT_EQ(bus_.withHeadset("evrin", [](KW::SimulatedHeadset& h) { h.state().batteryLevel = 33; }), 0u);
  std::string reply;
  // The report has to be emitted before the read below, which then finds it waiting on the handle
  // opened in SetUp.
  ASSERT_EQ(bus_.command("emit evrin 08", reply), 0u) << reply;
  std::vector<uint8_t> in(kHidReadMax);
  uint32_t error = 0;
  const int32_t n = hidRead(&error, evrin_, in.data());
  ASSERT_EQ(n, static_cast<int32_t>(KW::kMaxHeadsetReportSize)) << error;
  int battery = 0;
  // The battery level sent as an input report has its own parser, separate from the one for the
  // reply to a battery query.
  ASSERT_EQ(KW::parseBatteryLevelReport(battery, reinterpret_cast<const char*>(in.data()), static_cast<size_t>(n)),
            0u);
  EXPECT_EQ(battery, 33);

  EXPECT_EQ(bus_.command("emit evrin 49", reply), err::InvalidParameter);  // a feature, not an input report
  // An unknown headset name gives FileNotFound, both from a command and from withHeadset, while a
  // known headset with an unsuitable report id gives InvalidParameter.
  EXPECT_EQ(bus_.command("emit nobody 08", reply), err::FileNotFound);
  EXPECT_EQ(bus_.withHeadset("nobody", [](KW::SimulatedHeadset&) {}), err::FileNotFound);
}

}  // namespace
