// The decoder row by row, the paired-name collection, a randomized run, and the
// exact bytes of every request.
#include <random>

#include <gtest/gtest.h>

#include "common/codec.h"
#include "protocol/tests/dispatcher_test_support.h"

using namespace dispatchertest;

namespace {

std::string wide(const std::u16string& s) {
  std::string out(4 + 2 * s.size(), '\0');
  size_t n = 0;
  EXPECT_EQ(KW::writeWideString(n, out.data(), out.size(), s), 0u);
  return out;
}

std::string deviceBytes(uint8_t connected, bool withFlag, uint16_t pid = 0x1F48) {
  KW::DeviceInfo d;
  d.vendorId = 0x0ECB;
  d.productId = pid;
  d.setSerialNumber(u"S1");
  std::string rec(reinterpret_cast<const char*>(&d), sizeof d);
  return withFlag ? std::string(1, static_cast<char>(connected)) + rec : rec;
}

const std::string kDev = "0ECB:1F48 \"\" serial \"S1\"";

}  // namespace

TEST(Decoder, EveryRow) {
  struct Row {
    uint8_t type;
    uint8_t op;
    std::string payload;
    std::vector<std::string> expected;  // empty: nothing at all
  };
  const std::string unknownShort = "onUnknownDataReceived(";
  KW::EqualizerPreset eq;
  eq.Band_1 = 3;
  const std::string eqRaw(reinterpret_cast<const char*>(&eq), sizeof eq);
  const std::vector<Row> rows = {
      {1, 2, bytes("03 00 00 00 61 62 63"), {"onTextMessageReceived(\"abc\")"}},
      {1, 2, bytes("05 00 00 00 61"), {"onUnknownDataReceived(05 00 00 00 61)"}},
      {2, 2, wide(u"hi"), {"onWideTextMessageReceived(\"hi\")"}},
      {3, 2, bytes("01"), {"onServiceConnected()"}},
      {3, 2, bytes("00"), {"onServiceDisconnected()"}},
      {4, 2, deviceBytes(1, true), {"onDeviceConnected(" + kDev + ")", "onDeviceStatusReceived(true)"}},
      {4, 2, deviceBytes(1, true).substr(0, 2840), {"onUnknownDataReceived"}},
      {5, 2, deviceBytes(1, true), {"onDeviceConnected(" + kDev + ")"}},
      {6, 2, deviceBytes(0, false), {"onDevInfoReceived(" + kDev + ")"}},
      {6, 2, deviceBytes(0, false).substr(0, 2839), {"onUnknownDataReceived"}},
      {7, 2, bytes("02 00 00 00 CB 00 00 00 1B 01 00 00"), {"onErrorReceived(27, 1, 2, 203)"}},
      {7, 2, bytes("02 00 00 00 CB 00 00 00 1B 01 00"), {"onUnknownDataReceived"}},
      {8, 2, bytes("01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00 09 00 F4 FF"),
       {"onEqualizerDataReceived(1 2 3 4 5 6 7 8 9 -12)"}},
      {9, 2, bytes("02"), {"onApoInstalledStateReceived(2)"}},
      {10, 2, bytes("07"), {"onReservedFlagReceived(7)"}},
      {11, 1, bytes("00 01"), {"onUnknownDataReceived(00 01)"}},
      {12, 4, wide(u"P2"), {"onUserProfileCloned(P2)"}},
      {12, 5, wide(u"P2"), {"onUserProfileRenamed(P2)"}},
      {12, 6, wide(u"P2"), {"onUserProfileRemoved(P2)"}},
      {12, 3, wide(u"P2"), {}},
      {13, 1, wide(u"P1"), {"onCurrentUserProfileIdReceived(P1)"}},
      {13, 2, wide(u"P1"), {"onCurrentUserProfileChanged(P1)"}},
      {14, 1, "", {}},
      {14, 1, std::string(129, '\0'), {"onUnknownDataReceived"}},
      {15, 1, wide(u"P") + bytes("00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"),
       {"onLightingPresetReceived(P,  \"\"  groups 0)"}},
      {16, 3, wide(u"P") + wide(u"L"), {"onLightingPresetAdded(P, L)"}},
      {16, 4, wide(u"P") + wide(u"L"), {"onLightingPresetCloned(P, L)"}},
      {16, 5, wide(u"P") + wide(u"L"), {"onLightingPresetRenamed(P, L)"}},
      {16, 6, wide(u"P") + wide(u"L"), {"onLightingPresetRemoved(P, L)"}},
      {16, 2, wide(u"P") + wide(u"L"), {"onLightingPresetChanged(P, L)"}},
      {16, 3, wide(u"P"), {"onUnknownDataReceived"}},
      {17, 1, wide(u"P") + wide(u"L"), {"onCurrentLightingPresetIdReceived(P, L)"}},
      // The service announces a Set as [profile, model key, preset id].
      {17, 2, wide(u"P") + wide(u"VelmoraEvrin") + wide(u"L"), {"onCurrentLightingPresetChanged(P, L)"}},
      {17, 2, wide(u"P") + wide(u"L"), {"onCurrentLightingPresetChanged(P, L)"}},
      {17, 3, wide(u"P") + wide(u"L"), {}},
      {18, 1, wide(u"P"), {"onLightingPresetsReceived(P, 0)"}},
      {19, 1, wide(u"P") + eqRaw, {"onEqualizerPresetReceived(P,  \"\" bands 3 0 0 0 0 0 0 0 0 0)"}},
      {19, 1, wide(u"P") + eqRaw.substr(0, 149), {"onUnknownDataReceived"}},
      {20, 3, wide(u"P") + wide(u"E"), {"onEqualizerPresetAdded(P, E)"}},
      {20, 4, wide(u"P") + wide(u"E"), {"onEqualizerPresetCloned(P, E)"}},
      {20, 5, wide(u"P") + wide(u"E"), {"onEqualizerPresetRenamed(P, E)"}},
      {20, 6, wide(u"P") + wide(u"E"), {"onEqualizerPresetRemoved(P, E)"}},
      {20, 2, wide(u"P") + wide(u"E"), {"onEqualizerPresetChanged(P, E)"}},
      {21, 1, wide(u"P") + wide(u"E"), {"onCurrentEqualizerPresetIdReceived(P, E)"}},
      {21, 2, wide(u"P") + wide(u"E"), {"onCurrentEqualizerPresetChanged(P, E)"}},
      {22, 1, wide(u"P") + eqRaw + eqRaw, {"onEqualizerPresetsReceived(P, 2"}},
      {23, 1, bytes("01"), {"onSpatialAudioStateReceived(1)"}},
      {24, 1, bytes("05"), {"onUserProfileLightingStateReceived(true)"}},
      {25, 2, bytes("02 01"), {"onUnknownDataReceived(02 01)"}},
      {27, 1, wide(u"de"), {"onLanguageReceived(de)"}},
      {28, 1, bytes("0A 00 00 00 14 00 00 00 01 00 00 00"), {"onWindowLayoutReceived(10, 20, 1)"}},
      {28, 1, bytes("0A 00 00 00 14 00 00 00 01 00 00"), {"onUnknownDataReceived"}},
      {29, 2, bytes("01 00 02 00 00 00 70 41 00 00 2A 43"), {"onAdv3dDataReceived(1, 2, 15.0, 170.0)"}},
      {30, 2, deviceBytes(0, false), {"onDevInfoChanged(" + kDev + ")"}},
      {31, 2, bytes("6D 01"), {"onSpeechAudioCueStateReceived(true)"}},
      {31, 2, bytes("6E 01"), {"onUnknownDataReceived(6E 01)"}},
      {34, 2, bytes("00"), {"onBypass3dSoundReceived(false)"}},
      {35, 2, deviceBytes(1, true), {"onRawDeviceConnected(" + kDev + ")"}},
      {35, 2, deviceBytes(0, true), {"onRawDeviceDisconnected(" + kDev + ")"}},
      {36, 2, deviceBytes(0, false), {"onRawDeviceInfoChanged(" + kDev + ")"}},
      {37, 1, bytes("03 00 00 00"), {"onUnsupportedDeviceCountReceived(3)"}},
      {37, 1, bytes("03 00 00"), {"onUnknownDataReceived"}},
      {38, 2, deviceBytes(0, false), {"onDeviceListReceived(1, " + kDev + ")"}},
      {40, 1, bytes("01 00"), {"onUnknownDataReceived(01 00)"}},
      {41, 1, bytes("01"), {"onUserProfileHeadTrackingStateReceived(true)"}},
      {100, 2, bytes("58 00 00 00"), {}},
      {103, 2, bytes("01"), {}},
      {104, 2, bytes("10 C8"), {"onGameChatBalanceReceived(200)"}},
      {104, 2, bytes("62 05"), {"onGameChatBalanceReceived(5)"}},
      {105, 2, bytes("02 02"), {"onNoiseCancellationStateReceived(2)"}},
      {105, 2, bytes("45 01"), {"onNoiseCancellationStateReceived(1)"}},
      {105, 2, bytes("02 03"), {"onUnknownDataReceived(02 03)"}},
      {106, 2, bytes("03 02"), {"onBluetoothStateReceived(2)"}},
      {106, 2, bytes("47 01"), {"onBluetoothStateReceived(1)"}},
      {107, 2, bytes("49 C8"), {"onBatteryLevelReceived(200)"}},
      {108, 2, bytes("07 01"), {"onLightingStateReceived(true)"}},
      {108, 2, bytes("4A 00"), {"onLightingStateReceived(false)"}},
      {109, 2, bytes("4C 00 00 00"), {"onUnknownDataReceived(4C 00 00 00)"}},
      {111, 2, bytes("4E 01"), {"onHeadTrackingStateReceived(true)"}},
      {112, 2, bytes("04"), {"onHeadTrackerRecentered()"}},
      {112, 2, "", {}},
      {113, 2, bytes("05 AA BB 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 40 00 00"),
       {"onHeadTrackingDataReceived(AA BB, w 1.0000 x 0.0000 y 0.0000 z 0.0000)"}},
      {113, 2, bytes("05 AA BB"), {"onUnknownDataReceived(05 AA BB)"}},
      {114, 2, bytes("50 FF 01"), {"onDeviceValuesReceived(-1, 1)"}},
      {114, 2, bytes("51 FF 01"), {"onUnknownDataReceived(51 FF 01)"}},
      {115, 2, bytes("51 01 02 03 04 05 06 07 08 09 0A 0B 0C"), {"onFirmwareVersionReceived(3.2.1, 6.5.4, 9.8.7, 12.11.10)"}},
      {116, 2, bytes("59 00"), {"onUnknownDataReceived(59 00)"}},
      {118, 2, bytes("5C 10"), {"onSidetoneLevelReceived(16)"}},
      {119, 2, bytes("63 01"), {"onNoiseReductionStateReceived(true)"}},
      {120, 2, bytes("65 00"), {"onVolumeLevelerStateReceived(false)"}},
      {121, 2, bytes("06 01"), {"onMicStateReceived(true)"}},
      {121, 2, bytes("67 00"), {"onMicStateReceived(false)"}},
      {122, 2, bytes("60 00"), {"onUnknownDataReceived(60 00)"}},
      {123, 2, bytes("09 01"), {"onWirelessConnectionStateReceived(true)"}},
      {123, 2, bytes("68 00"), {"onWirelessConnectionStateReceived(false)"}},
      {107, 100, bytes("08 01"), {}},
      {107, 101, bytes("08 01"), {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.type) + "/" + std::to_string(r.op) + " " + hex(r.payload));
    Harness h;
    h.deliver(r.type, r.op, r.payload);
    const auto lines = h.recorder.lines();
    ASSERT_EQ(lines.size(), r.expected.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(r.expected[i], 0), 0u) << lines[i];
  }
}

TEST(Decoder, ProfileIdCacheFollowsTheServiceIgnoringCase) {
  Harness h;
  h.deliver(13, 1, wide(u"abc"));
  EXPECT_EQ(h.dispatcher->currentUserProfileId(), u"abc");
  h.deliver(13, 2, wide(u"ABC"));  // differs only in case: kept
  EXPECT_EQ(h.dispatcher->currentUserProfileId(), u"abc");
  h.deliver(13, 3, wide(u"XYZ"));  // any op updates the cache, no slot
  EXPECT_EQ(h.dispatcher->currentUserProfileId(), u"XYZ");
  h.deliver(13, 2, wide(u""));
  EXPECT_EQ(h.dispatcher->currentUserProfileId(), u"XYZ");
  EXPECT_EQ(h.recorder.lines(), (std::vector<std::string>{"onCurrentUserProfileIdReceived(abc)",
                                                          "onCurrentUserProfileChanged(ABC)",
                                                          "onCurrentUserProfileChanged()"}));
}

TEST(Decoder, PairedNameInTwoPiecesAsksOnceForTheRest) {
  Harness h;
  const std::string name(100, 'n');
  h.dispatcher->requestBluetoothPairedDevName();
  auto sent = h.pipe->takeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(hex(sent[0].payload), hex(bytes("5B") + std::string(63, '\0')));
  h.deliver(117, 2, bytes("5B 64 00") + name.substr(0, 61));
  sent = h.pipe->takeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].op, 200);
  EXPECT_EQ(hex(sent[0].payload), hex(bytes("5B 64 3D") + std::string(61, '\0')));
  h.deliver(117, 2, bytes("5B 64 3D") + name.substr(61) + std::string(22, '\0'));
  EXPECT_EQ(h.recorder.countOf("onBluetoothPairedDevNameReceived(\"" + name + "\")"), 1u);
  EXPECT_EQ(h.recorder.countOf("onUnknownDataReceived"), 1u);  // the first piece
}

TEST(Decoder, MalformedPiecesNeverWritePastTheName) {
  Harness h;
  h.dispatcher->requestBluetoothPairedDevName();
  h.deliver(117, 2, bytes("5B 64 00") + std::string(61, 'a'));
  // An offset ahead of what arrived, with a full piece: would run past the
  // announced total if it were written where it says.
  h.deliver(117, 2, bytes("5B 64 5A") + std::string(61, 'b'));
  h.deliver(117, 2, bytes("5B"));
  h.deliver(117, 2, bytes("5B FF F0") + std::string(61, 'c'));
  for (const auto& line : h.recorder.lines())
    if (line.rfind("onBluetoothPairedDevNameReceived", 0) == 0) {
      EXPECT_LE(line.size(), 36u + 100u) << line;
    }
  // A request starts over and completes cleanly.
  h.recorder.clear();
  h.dispatcher->requestBluetoothPairedDevName();
  h.deliver(117, 2, bytes("5B 02 00 68 69"));
  EXPECT_EQ(h.recorder.countOf("onBluetoothPairedDevNameReceived(\"hi\")"), 1u);
}

TEST(Decoder, RandomMessagesNeverCrashAndEndInOneKindOfOutcome) {
  Harness h;
  std::mt19937 rng(20240611);
  for (int i = 0; i < 60000; ++i) {
    const auto type = static_cast<uint8_t>(rng() % 130);
    const auto op = static_cast<uint8_t>(rng() % 8);
    std::string payload(rng() % 300, '\0');
    for (auto& c : payload) c = static_cast<char>(rng());
    if (!payload.empty() && rng() % 2) payload[0] = static_cast<char>(type == 117 ? 0x5B : payload[0]);
    h.recorder.clear();
    h.pipe->takeSent();
    h.deliver(type, op, payload);
    const auto lines = h.recorder.lines();
    const size_t unknown = h.recorder.countOf("onUnknownDataReceived");
    // Unknown is never mixed with a decoded slot, except for a paired name
    // that ended early (delivered and also passed on).
    if (unknown && type != 117) {
      EXPECT_EQ(lines.size(), 1u);
    }
    EXPECT_LE(unknown, 1u);
  }
}

// ---- requests: exact bytes ---------------------------------------------------------

TEST(Requests, ExactBytes) {
  using D = KW::DataDispatcher;
  struct Row {
    const char* name;
    std::function<void(D&)> call;
    std::vector<std::string> expected;  // "type/op: hex"
  };
  auto s = [](const std::string& head, const std::string& payload) { return head + ": " + hex(payload); };
  const std::vector<Row> rows = {
      {"requestDeviceStatus", [](D& d) { d.requestDeviceStatus(); }, {"4/1: "}},
      {"requestCurrentDeviceInfo", [](D& d) { d.requestCurrentDeviceInfo(); }, {"6/1: "}},
      {"requestDeviceList", [](D& d) { d.requestDeviceList(); }, {"38/1: "}},
      {"requestUnsupportedDeviceCount", [](D& d) { d.requestUnsupportedDeviceCount(); }, {"37/1: "}},
      {"setApoInstalledState", [](D& d) { d.setApoInstalledState(KW::ApoTypeInfo{2}); }, {"9/2: 02"}},
      {"setEqualizerData",
       [](D& d) {
         KW::EqualizerData e;
         e.bands[0] = 1;
         e.bands[9] = -12;
         d.setEqualizerData(e);
       },
       {"8/2: 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 F4 FF"}},
      {"setAdv3dData", [](D& d) { d.setAdv3dData(KW::Adv3dData{}); }, {"29/2: 00 00 00 00 00 00 70 41 00 00 2A 43"}},
      {"setSpatialSoundType", [](D& d) { d.setSpatialSoundType(KW::ApoTypeInfo{1}); }, {"23/2: 01"}},
      {"setBypass3dSound", [](D& d) { d.setBypass3dSound(true); }, {"34/2: 01"}},
      {"setLightingOn", [](D& d) { d.setLightingOn(false); }, {"24/2: 00"}},
      {"setHeadTrackingOn", [](D& d) { d.setHeadTrackingOn(true); }, {"41/2: 01"}},
      {"requestUserProfiles", [](D& d) { d.requestUserProfiles(); }, {"14/1: "}},
      {"setCurrentUserProfileId", [](D& d) { d.setCurrentUserProfileId(u"Q"); }, {s("13/2", wide(u"Q"))}},
      {"renameCurrentUserProfile", [](D& d) { d.renameCurrentUserProfile(u"N"); }, {s("11/5", wide(u"ABC") + wide(u"N"))}},
      {"cloneCurrentUserProfile",
       [](D& d) {
         std::u16string id = u"KEEP";
         d.cloneCurrentUserProfile(id, u"N");
       },
       {s("11/4", wide(u"ABC") + wide(u"NEW-ID") + wide(u"N"))}},
      {"removeUserProfile", [](D& d) { d.removeUserProfile(u"R"); }, {s("11/6", wide(u"R"))}},
      {"restoreFactorySettings", [](D& d) { d.restoreFactorySettings(); }, {"26/6: "}},
      {"requestLightingPresets", [](D& d) { d.requestLightingPresets(); }, {"18/1: 06 00 00 00 41 00 42 00 43 00"}},
      {"requestCurrentLightingPreset", [](D& d) { d.requestCurrentLightingPreset(u"M"); }, {s("17/1", wide(u"ABC") + wide(u"M"))}},
      {"setCurrentLightingPreset", [](D& d) { d.setCurrentLightingPreset(u"L", u"M"); },
       {s("17/2", wide(u"ABC") + wide(u"L") + wide(u"M"))}},
      {"requestLightingPreset", [](D& d) { d.requestLightingPreset(u"L"); }, {s("15/1", wide(u"ABC") + wide(u"L"))}},
      {"cloneLightingPreset keeps a given id",
       [](D& d) {
         std::u16string id = u"GIVEN";
         d.cloneLightingPreset(id, u"S", u"N");
       },
       {s("15/4", wide(u"ABC") + wide(u"S") + wide(u"GIVEN") + wide(u"N"))}},
      {"cloneLightingPreset fills an empty id",
       [](D& d) {
         std::u16string id;
         d.cloneLightingPreset(id, u"S", u"N");
       },
       {s("15/4", wide(u"ABC") + wide(u"S") + wide(u"NEW-ID") + wide(u"N"))}},
      {"renameLightingPreset", [](D& d) { d.renameLightingPreset(u"L", u"N"); }, {s("15/5", wide(u"ABC") + wide(u"L") + wide(u"N"))}},
      {"removeLightingPreset", [](D& d) { d.removeLightingPreset(u"L"); }, {s("15/6", wide(u"ABC") + wide(u"L"))}},
      {"requestEqualizerPresets", [](D& d) { d.requestEqualizerPresets(); }, {s("22/1", wide(u"ABC"))}},
      {"requestCurrentEqualizerPreset", [](D& d) { d.requestCurrentEqualizerPreset(); }, {s("21/1", wide(u"ABC"))}},
      {"setCurrentEqualizerPreset", [](D& d) { d.setCurrentEqualizerPreset(u"E"); }, {s("21/2", wide(u"ABC") + wide(u"E"))}},
      {"requestEqualizerPreset", [](D& d) { d.requestEqualizerPreset(u"E"); }, {s("19/1", wide(u"ABC") + wide(u"E"))}},
      {"cloneEqualizerPreset", [](D& d) { std::u16string id; d.cloneEqualizerPreset(id, u"S", u"N"); },
       {s("19/4", wide(u"ABC") + wide(u"S") + wide(u"NEW-ID") + wide(u"N"))}},
      {"renameEqualizerPreset", [](D& d) { d.renameEqualizerPreset(u"E", u"N"); }, {s("19/5", wide(u"ABC") + wide(u"E") + wide(u"N"))}},
      {"removeEqualizerPreset", [](D& d) { d.removeEqualizerPreset(u"E"); }, {s("19/6", wide(u"ABC") + wide(u"E"))}},
      {"requestAppLanguage", [](D& d) { d.requestAppLanguage(); }, {"27/1: "}},
      {"setAppLanguage", [](D& d) { d.setAppLanguage(u"fr"); }, {s("27/2", wide(u"fr"))}},
      {"requestWindowLayout", [](D& d) { d.requestWindowLayout(); }, {"28/1: "}},
      {"setWindowLayout", [](D& d) { KW::WindowLayout w; w.windowX = 1; d.setWindowLayout(w); },
       {"28/2: 01 00 00 00 00 00 00 00 00 00 00 00"}},
      {"runExternalCommand", [](D& d) { KW::ExternalCmd c; c.File = u"a"; d.runExternalCommand(c); },
       {"50/2: 02 00 00 00 61 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"}},
      {"sendTextMessage", [](D& d) { d.sendTextMessage("ok"); }, {"1/2: 02 00 00 00 6F 6B"}},
      {"sendTextMessage empty", [](D& d) { d.sendTextMessage(""); }, {}},
      {"sendWideTextMessage empty", [](D& d) { d.sendWideTextMessage(u""); }, {}},
      {"setReservedFlag", [](D& d) { d.setReservedFlag(9); }, {"10/2: 09"}},
      // Headset commands: data type / wire op: report.
      {"requestGameChatBalance", [](D& d) { d.requestGameChatBalance(); }, {"104/200: 62 00"}},
      {"requestNoiseCancellationState", [](D& d) { d.requestNoiseCancellationState(); }, {"105/200: 45 00"}},
      {"requestBluetoothState", [](D& d) { d.requestBluetoothState(); }, {"106/200: 47 00"}},
      {"requestBatteryLevel", [](D& d) { d.requestBatteryLevel(); }, {"107/200: 49 00"}},
      {"requestLightingState", [](D& d) { d.requestLightingState(); }, {"108/200: 4A 00"}},
      {"setLightingState", [](D& d) { d.setLightingState(true); }, {"108/201: 4B 01"}},
      {"setDeviceLightingGroup", [](D& d) { d.setDeviceLightingGroup(2, 50, 4); }, {"109/201: 4C 02 32 04"}},
      {"setDeviceLightingGroup bad zone", [](D& d) { d.setDeviceLightingGroup(3, 50, 4); }, {"109/201: 4C 00 32 04"}},
      {"setDeviceLightingFrame", [](D& d) { d.setDeviceLightingFrame(1, 2, 3, 4, 5, 7, 9); }, {"110/201: 4D 01 02 03 04 05 00 09"}},
      {"requestHeadTrackingState", [](D& d) { d.requestHeadTrackingState(); }, {"111/200: 4E 00"}},
      {"setHeadTrackingState", [](D& d) { d.setHeadTrackingState(false); }, {"111/201: 4F 00"}},
      {"recenterHeadTracker", [](D& d) { d.recenterHeadTracker(); }, {"112/2: 01", "112/201: 5E 00"}},
      {"requestDeviceValues", [](D& d) { d.requestDeviceValues(); }, {"114/200: 50 00 00"}},
      {"requestFirmwareVersion", [](D& d) { d.requestFirmwareVersion(); }, {"115/200: 51 00 00 00 00 00 00 00 00 00 00 00 00"}},
      {"rebootDevice", [](D& d) { d.rebootDevice(); }, {"116/201: 59 00"}},
      {"requestSidetoneLevel", [](D& d) { d.requestSidetoneLevel(); }, {"118/200: 5C 00"}},
      {"setSidetoneLevel", [](D& d) { d.setSidetoneLevel(258); }, {"118/201: 5D 02"}},
      {"requestNoiseReductionState", [](D& d) { d.requestNoiseReductionState(); }, {"119/200: 63 00"}},
      {"setNoiseReductionState", [](D& d) { d.setNoiseReductionState(true); }, {"119/201: 64 01"}},
      {"requestVolumeLevelerState", [](D& d) { d.requestVolumeLevelerState(); }, {"120/200: 65 00"}},
      {"setVolumeLevelerState", [](D& d) { d.setVolumeLevelerState(true); }, {"120/201: 66 01"}},
      {"requestMicState", [](D& d) { d.requestMicState(); }, {"121/200: 67 00"}},
      {"resetDeviceToFactorySettings", [](D& d) { d.resetDeviceToFactorySettings(); }, {"122/201: 60 00"}},
      {"requestWirelessConnectionState", [](D& d) { d.requestWirelessConnectionState(); }, {"123/200: 68 00"}},
      {"requestSpeechAudioCueState", [](D& d) { d.requestSpeechAudioCueState(); }, {"31/200: 6D 00"}},
      {"setSpeechAudioCueState", [](D& d) { d.setSpeechAudioCueState(true); }, {"31/201: 6E 01"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Harness h;
    h.deliver(13, 1, wide(u"ABC"));
    h.recorder.clear();
    r.call(*h.dispatcher);
    std::vector<std::string> got;
    for (const Sent& m : h.pipe->takeSent())
      got.push_back(std::to_string(m.dataType) + "/" + std::to_string(m.op) + ": " + hex(m.payload));
    EXPECT_EQ(got, r.expected);
    EXPECT_TRUE(h.recorder.lines().empty());
  }
}

TEST(Requests, RecordIdsAreCutAndTheCallersRecordIsKept) {
  Harness h;
  KW::EqualizerPreset eq;
  eq.id[0] = u'Z';
  h.dispatcher->updateEqualizerPreset(std::u16string(40, u'I'), eq);
  auto sent = h.pipe->takeSent();
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].payload.size(), 4u + 150u);
  KW::EqualizerPreset out;
  ASSERT_EQ(KW::readRecord(out, sent[0].payload.data() + 4, 150), 0u);
  EXPECT_EQ(std::u16string(out.id, 38), std::u16string(38, u'I'));
  EXPECT_EQ(out.id[38], 0);
  EXPECT_EQ(eq.id[0], u'Z');

  // A lighting preset longer than the stack buffer reaches the service whole.
  KW::LightingPreset big;
  for (int g = 0; g < 3; ++g) {
    KW::LightingGroup grp;
    grp.keyframes.assign(40, KW::LightingPresetKeyframe{});
    big.groups.push_back(grp);
  }
  std::u16string id;
  h.dispatcher->addLightingPreset(id, big);
  EXPECT_EQ(id, u"NEW-ID");
  sent = h.pipe->takeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_GT(sent[0].payload.size(), 512u);
  std::u16string profile;
  KW::LightingPreset back;
  ASSERT_EQ(KW::readProfileLightingPreset(profile, back, sent[0].payload.data(), sent[0].payload.size()), 0u);
  EXPECT_EQ(back.groups.size(), 3u);
  EXPECT_EQ(back.id[0], u'N');
}

TEST(Requests, SubscriptionSwitches) {
  using D = KW::DataDispatcher;
  const std::vector<std::pair<void (D::*)(bool), int>> switches = {
      {&D::subscribeEqualizerData, 8},           {&D::subscribeApoInstalledState, 9},
      {&D::subscribeReservedFlag, 10},           {&D::subscribeUserProfileChanges, 12},
      {&D::subscribeCurrentUserProfile, 13},     {&D::subscribeLightingPresetChanges, 16},
      {&D::subscribeCurrentLightingPreset, 17},  {&D::subscribeEqualizerPresetChanges, 20},
      {&D::subscribeCurrentEqualizerPreset, 21}, {&D::subscribeLightingOn, 24},
      {&D::subscribeAppLanguage, 27},            {&D::subscribeAdv3dData, 29},
      {&D::subscribeSpeechAudioCueState, 31},    {&D::subscribeBypass3dSound, 34},
      {&D::subscribeRawDeviceConnectionState, 35}, {&D::subscribeRawDeviceInfo, 36},
      {&D::subscribeGameChatBalance, 104},       {&D::subscribeNoiseCancellationState, 105},
      {&D::subscribeBluetoothState, 106},        {&D::subscribeBatteryLevel, 107},
      {&D::subscribeLightingState, 108},         {&D::subscribeHeadTrackingState, 111},
      {&D::subscribeHeadTrackerRecenter, 112},   {&D::subscribeHeadTrackingData, 113},
      {&D::subscribeNoiseReductionState, 119},   {&D::subscribeVolumeLevelerState, 120},
      {&D::subscribeMicState, 121},              {&D::subscribeWirelessConnectionState, 123},
  };
  ASSERT_EQ(switches.size(), 28u);
  Harness h;
  for (const auto& [fn, type] : switches) {
    (h.dispatcher.get()->*fn)(true);
    (h.dispatcher.get()->*fn)(false);
    auto sent = h.pipe->takeSent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].dataType, type);
    EXPECT_EQ(sent[0].op, 100);
    EXPECT_EQ(sent[1].op, 101);
    EXPECT_TRUE(sent[0].payload.empty() && sent[1].payload.empty());
  }
  // Not connected: errors carry the caller's op.
  h.dispatcher->onClientDisconnected(5, 0, 0);
  h.recorder.clear();
  h.dispatcher->subscribeMicState(false);
  h.dispatcher->setLightingState(true);
  EXPECT_EQ(h.recorder.lines(),
            (std::vector<std::string>{"onErrorReceived(121, 101, 2250, 3)", "onErrorReceived(108, 2, 2250, 3)"}));
}
