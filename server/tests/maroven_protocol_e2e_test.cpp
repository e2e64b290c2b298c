// The protocol client against the real service: two DataDispatchers, one that
// asks and changes, one that only listens, drive the service program's settings
// requests and compare the decoded callbacks with what each request means. A
// fake service that speaks otherwise than the service hides faults; this
// conversation has nobody in between.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "common/fixed_text.h"
#include "common/msg_ipc.h"
#include "common/records.h"
#include "platform/process.h"
#include "platform/text.h"
#include "protocol/data_dispatcher.h"
#include "protocol/testing/callback_recorder.h"
#include "server/testing/maroven_process.h"

namespace fs = std::filesystem;

namespace {

using D = KW::DataDispatcher;
using Recorder = KW::testing::CallbackRecorder;
// The bound on one wait, not on a whole test. A step whose line does not come costs up to the full
// 20 seconds, and run still goes on to the next step.
constexpr auto kWait = std::chrono::seconds(20);

// Each test gets a service process of its own and two clients connected to it, so what one test
// stores cannot reach the next. A recorder sits on each client and keeps the decoded callbacks as
// lines of text, and the tests compare those lines, not bytes.
class ProtocolAgainstMaroven : public ::testing::Test {
 protected:
  // The order matters: the service must be up before the clients attach. A failed ASSERT here
  // skips the test body, but GoogleTest still calls TearDown, which therefore has to cope with a
  // service that did not start.
  void SetUp() override {
    ASSERT_FALSE(service_.root().empty());
    ASSERT_EQ(service_.start(MAROVEN_PROGRAM), "");
    ASSERT_EQ(actor.addCallbacks(&actorLines), 0u);
    ASSERT_EQ(listener.addCallbacks(&listenerLines), 0u);
    // A zero from addCallbacks is not yet a connection. The test body may send once both recorders
    // have heard onServiceConnected(), so both are awaited here.
    ASSERT_TRUE(actorLines.waitFor("onServiceConnected()", kWait));
    ASSERT_TRUE(listenerLines.waitFor("onServiceConnected()", kWait));
  }
  // The recorders are declared after the dispatchers and so are destroyed before them. Detaching
  // here keeps a dispatcher from calling into a recorder that is already gone.
  void TearDown() override {
    actor.detachCallbacks(&actorLines);
    listener.detachCallbacks(&listenerLines);
    // When start failed in SetUp there is nothing to quit, and a second failure would only hide
    // the first.
    if (service_.running()) {
      EXPECT_EQ(service_.quit(), 0);
    }
    // Printed after the quit, so that what the service wrote while shutting down can be part of
    // it.
    if (HasFailure()) std::cerr << "The service's console, its end:\n" << service_.consoleTail() << '\n';
  }

  // One request and the single line that proves it worked. The hearer is the listener where a
  // change is announced to others, and the actor where the service answers the one who asked.
  struct Step {
    const char* what;
    std::function<void()> send;
    Recorder* hearer;
    std::function<std::string()> line;  // evaluated after the request, ids may be made by it
  };

  // Each request in turn, waiting for the line it must cause; then nothing the
  // service said may have been beyond the client's understanding.
  template <size_t N>
  void run(const Step (&steps)[N]) {
    // The steps share one store and build on each other, so their order is part of the test. A
    // missing line is an EXPECT, not an ASSERT: the later steps still run, and some may then fail
    // only because of the earlier one.
    for (const Step& s : steps) {
      // Taken before the request goes out, so that an equal line heard earlier cannot satisfy the
      // wait. "set lighting off" and "lighting", for example, both wait for
      // onUserProfileLightingStateReceived(false) on the actor; without the mark the second would
      // pass on the line of the first.
      const size_t from = s.hearer->count();
      s.send();
      const std::string want = s.line();
      // The wanted text may be just the beginning of a line, as in "onEqualizerPresetsReceived(" +
      // profile + ", 7, ", where the presets that follow are left open.
      EXPECT_TRUE(s.hearer->waitFor(want, kWait, from))
          << s.what << ": wanted " << want << "\n  heard:\n    " << [&] {
               // GoogleTest evaluates the streamed message only when the check fails, so passing
               // steps do not copy the recorded lines. The list starts at the mark and shows just
               // what came since this request.
               std::string all;
               const auto lines = s.hearer->lines();
               for (size_t i = from; i < lines.size(); ++i) all += lines[i] + "\n    ";
               return all;
             }();
    }
    // This looks at the whole recording of both clients, back to the connection, not only at the
    // lines the steps waited for. A message the client could not decode fails the test even if
    // every wanted line came.
    for (Recorder* r : {&actorLines, &listenerLines})
      for (const auto& l : r->lines()) {
        // With a start position of 0, rfind can match only at the beginning of the line: it gives
        // 0 for a line with this prefix and npos for the others.
        EXPECT_EQ(l.rfind("onUnknownDataReceived", 0), std::string::npos) << l;
        EXPECT_EQ(l.rfind("onErrorReceived", 0), std::string::npos) << l;
      }
  }

  // Both clients agree on the current profile; its id.
  std::string currentProfile() {
    // The listener asks first on purpose. Its answer comes after the service has taken everything
    // the listener sent before, so a test that subscribes and then calls this knows its
    // subscriptions are in force before the actor changes anything.
    size_t mark = listenerLines.count();
    listener.requestCurrentUserProfileId();
    const std::string heard = lineAfter(listenerLines, mark, "onCurrentUserProfileIdReceived(");
    mark = actorLines.count();
    actor.requestCurrentUserProfileId();
    const std::string own = lineAfter(actorLines, mark, "onCurrentUserProfileIdReceived(");
    // A difference fails the test but does not stop it; the actor's own answer is the one
    // returned.
    EXPECT_EQ(own, heard);
    const std::string prefix = "onCurrentUserProfileIdReceived(";
    // After a timeout the line is empty, and substr with a start past the end would throw. The
    // empty id returned instead is for the caller to check.
    if (own.size() <= prefix.size()) return {};
    return own.substr(prefix.size(), own.size() - prefix.size() - 1);
  }

  // The first line after `from` that starts with `prefix`, or "".
  static std::string lineAfter(Recorder& r, size_t from, const std::string& prefix) {
    // The caller takes from, the recorder's count, before sending its request, which makes it the
    // index of the first line that can be the answer. The wait tells only that such a line came;
    // the text is then looked up in a copy of the lines.
    if (!r.waitFor(prefix, kWait, from)) return {};
    const auto lines = r.lines();
    for (size_t i = from; i < lines.size(); ++i)
      if (lines[i].rfind(prefix, 0) == 0) return lines[i];
    return {};
  }

  // Declared first, so it is destroyed last: the clients are gone before the service object is.
  kwsvc::testing::MarovenProcess service_{"kwpe"};
  // Each dispatcher owns a connection of its own, so the service sees two separate clients and can
  // tell the sender from the other subscribers.
  D actor{std::make_unique<KW::MsgIpcClient>()};
  D listener{std::make_unique<KW::MsgIpcClient>()};
  Recorder actorLines, listenerLines;
};

// Runs a chain of requests on the one profile of a fresh store. The profile id is read first
// because nearly all the expected lines contain it, and the steps that replace the current profile
// come last because the earlier lines depend on it.
TEST_F(ProtocolAgainstMaroven, EverySettingsRequestIsUnderstoodByTheClient) {
  // The listener hears every change of the settings store.
  listener.subscribeUserProfileChanges(true);
  listener.subscribeCurrentUserProfile(true);
  listener.subscribeLightingPresetChanges(true);
  listener.subscribeCurrentLightingPreset(true);
  listener.subscribeEqualizerPresetChanges(true);
  listener.subscribeCurrentEqualizerPreset(true);
  listener.subscribeAppLanguage(true);
  listener.subscribeLightingOn(true);
  listener.subscribeEqualizerData(true);
  listener.subscribeReservedFlag(true);
  // Subscriptions are taken in order with the requests below: a request of the
  // listener's own fences them.
  size_t mark = listenerLines.count();
  listener.requestCurrentUserProfileId();
  const std::string current = lineAfter(listenerLines, mark, "onCurrentUserProfileIdReceived(");
  ASSERT_FALSE(current.empty());

  mark = actorLines.count();
  actor.requestCurrentUserProfileId();
  const std::string own = lineAfter(actorLines, mark, "onCurrentUserProfileIdReceived(");
  // Both clients must name the same profile, as the lines expected of either are built from this
  // one id.
  ASSERT_EQ(own, current);
  const std::string profile = own.substr(std::string("onCurrentUserProfileIdReceived(").size(),
                                         own.size() - std::string("onCurrentUserProfileIdReceived(").size() - 1);
  // The actor's dispatcher must have kept the id from the answer it decoded. The preset requests
  // below pass no profile, yet their expected lines name this one.
  ASSERT_EQ(kwplat::toUtf16(profile), actor.currentUserProfileId());

  // No step adds a preset with this id. The steps expect it to be announced and read back just as
  // it was given.
  const std::u16string lightingId = u"0B1C2D3E-4F50-6172-8394-A5B6C7D8E9F0";
  const std::string lighting = kwplat::toUtf8(lightingId);
  const std::string flat = "CF462FEF-8907-4391-A87A-0E1CAE065354";
  // Empty until the clone steps fill them. The lambdas below capture them by reference, so the
  // rename and remove steps use the id that the clone step produced.
  std::u16string eqClone, lightClone, profileClone;
  KW::WindowLayout layout;
  layout.windowX = 120;
  // A negative coordinate shows whether the sign survives the way to the service and back.
  layout.windowY = -40;
  layout.windowType = 1;
  KW::Adv3dData adv;
  // Four different values, so that two fields swapped on the way would change the line "1, 2,
  // 16.0, 181.0".
  adv.AdvBodyMode = 1;
  adv.HeadSizeGroup = 2;
  adv.HeadSize = 16.0f;
  adv.BodyHeight = 181.0f;

  KW::EqualizerData bands;
  // Signs alternate and each band has its own value: band 3 gives -30, band 4 gives 40, band 0
  // stays 0. A shifted, swapped or unsigned band would show in the relayed line.
  for (size_t i = 0; i < KW::kEqualizerBandCount; ++i) bands.bands[i] = int16_t(i % 2 ? -int(i) * 10 : int(i) * 10);

  const Step steps[] = {
      // The live bands and the reserved flag are relayed to the other subscribers.
      {"set equalizer bands", [&] { actor.setEqualizerData(bands); }, &listenerLines,
       [] { return "onEqualizerDataReceived(0 -10 20 -30 40 -50 60 -70 80 -90)"; }},
      {"set reserved flag", [&] { actor.setReservedFlag(1); }, &listenerLines,
       [] { return "onReservedFlagReceived(1)"; }},
      // Data type 17 op 2: the listener must learn the preset, not the model key.
      {"set current lighting preset", [&] { actor.setCurrentLightingPreset(lightingId, u"VelmoraDask"); },
       &listenerLines, [&] { return "onCurrentLightingPresetChanged(" + profile + ", " + lighting + ")"; }},
      {"current lighting preset", [&] { actor.requestCurrentLightingPreset(u"VelmoraDask"); }, &actorLines,
       [&] { return "onCurrentLightingPresetIdReceived(" + profile + ", " + lighting + ")"; }},
      {"set current equalizer preset", [&] { actor.setCurrentEqualizerPreset(kwplat::toUtf16(flat)); },
       &listenerLines, [&] { return "onCurrentEqualizerPresetChanged(" + profile + ", " + flat + ")"; }},
      {"current equalizer preset", [&] { actor.requestCurrentEqualizerPreset(); }, &actorLines,
       [&] { return "onCurrentEqualizerPresetIdReceived(" + profile + ", " + flat + ")"; }},
      {"clone equalizer preset", [&] { actor.cloneEqualizerPreset(eqClone, kwplat::toUtf16(flat), u"Mine"); },
       &listenerLines, [&] { return "onEqualizerPresetCloned(" + profile + ", " + kwplat::toUtf8(eqClone) + ")"; }},
      {"rename equalizer preset", [&] { actor.renameEqualizerPreset(eqClone, u"Ours"); }, &listenerLines,
       [&] { return "onEqualizerPresetRenamed(" + profile + ", " + kwplat::toUtf8(eqClone) + ")"; }},
      {"remove equalizer preset", [&] { actor.removeEqualizerPreset(eqClone); }, &listenerLines,
       [&] { return "onEqualizerPresetRemoved(" + profile + ", " + kwplat::toUtf8(eqClone) + ")"; }},
      {"clone lighting preset",
       [&] { actor.cloneLightingPreset(lightClone, u"DA46DA5F-40CB-488a-8AEE-0DE11182776D", u"Glow"); },
       &listenerLines, [&] { return "onLightingPresetCloned(" + profile + ", " + kwplat::toUtf8(lightClone) + ")"; }},
      {"rename lighting preset", [&] { actor.renameLightingPreset(lightClone, u"Shine"); }, &listenerLines,
       [&] { return "onLightingPresetRenamed(" + profile + ", " + kwplat::toUtf8(lightClone) + ")"; }},
      {"remove lighting preset", [&] { actor.removeLightingPreset(lightClone); }, &listenerLines,
       [&] { return "onLightingPresetRemoved(" + profile + ", " + kwplat::toUtf8(lightClone) + ")"; }},
      {"set language", [&] { actor.setAppLanguage(u"sv"); }, &listenerLines, [] { return "onLanguageReceived(sv)"; }},
      {"language", [&] { actor.requestAppLanguage(); }, &actorLines, [] { return "onLanguageReceived(sv)"; }},
      {"set window layout then ask", [&] {
         // Storing a layout brings no reply, so the step asks for it at once. The requests of one
         // client are handled in order, and the answer therefore shows the new layout.
         actor.setWindowLayout(layout);
         actor.requestWindowLayout();
       },
       &actorLines, [] { return "onWindowLayoutReceived(120, -40, 1)"; }},
      {"set 3D values then ask", [&] {
         actor.setAdv3dData(adv);
         actor.requestAdv3dData();
       },
       &actorLines, [] { return "onAdv3dDataReceived(1, 2, 16.0, 181.0)"; }},
      {"set spatial type then ask", [&] {
         // Stored without a reply as well; the question that follows is what makes the change
         // visible.
         actor.setSpatialSoundType(KW::ApoTypeInfo{1});
         actor.requestSpatialSoundType();
       },
       &actorLines, [] { return "onSpatialAudioStateReceived(1)"; }},
      // Only the sender is answered; no other client is told.
      {"set lighting off", [&] { actor.setLightingOn(false); }, &actorLines,
       [] { return "onUserProfileLightingStateReceived(false)"; }},
      {"lighting", [&] { actor.requestLightingOn(); }, &actorLines,
       [] { return "onUserProfileLightingStateReceived(false)"; }},
      {"set head tracking then ask", [&] {
         actor.setHeadTrackingOn(true);
         actor.requestHeadTrackingOn();
       },
       &actorLines, [] { return "onUserProfileHeadTrackingStateReceived(true)"; }},
      // Profiles last: the clone becomes the current profile.
      {"rename current profile", [&] { actor.renameCurrentUserProfile(u"Evening"); }, &listenerLines,
       [&] { return "onUserProfileRenamed(" + profile + ")"; }},
      {"clone current profile", [&] { actor.cloneCurrentUserProfile(profileClone, u"Night"); }, &listenerLines,
       [&] { return "onUserProfileCloned(" + kwplat::toUtf8(profileClone) + ")"; }},
      {"remove profile", [&] { actor.removeUserProfile(profileClone); }, &listenerLines,
       [&] { return "onUserProfileRemoved(" + kwplat::toUtf8(profileClone) + ")"; }},
  };
  run(steps);
}

// The list answers, presets added and edited, the current profile chosen, the
// installed-APO state and the bypass flag, and a factory reset.
TEST_F(ProtocolAgainstMaroven, ListsAddsUpdatesSelectionApoStateAndFactoryResetAreUnderstood) {
  listener.subscribeUserProfileChanges(true);
  listener.subscribeCurrentUserProfile(true);
  listener.subscribeLightingPresetChanges(true);
  listener.subscribeEqualizerPresetChanges(true);
  // Needed for the count after the run: the installed state that the actor sets is relayed to
  // subscribers of this type.
  listener.subscribeApoInstalledState(true);
  listener.subscribeBypass3dSound(true);
  // Besides giving the id, this call fences the six subscriptions above it.
  const std::string profile = currentProfile();
  ASSERT_FALSE(profile.empty());

  // No id is set here. The add step gets it through eqId, which the later steps use to find the
  // preset again.
  KW::EqualizerPreset mine;
  KW::setFieldText(mine.Name, u"Mine");
  // The first and the last band are set and the rest stay 0, so a list that lost or shifted a band
  // at either end would not read "3 0 0 0 0 0 0 0 0 -4".
  mine.Band_1 = 3;
  mine.Band_10 = -4;
  KW::EqualizerPreset louder = mine;
  // The single difference from the added preset: the answer after the update must read "3 0 0 0 6
  // 0 0 0 0 -4".
  louder.Band_5 = 6;
  KW::LightingPreset glow;
  glow.setName(u"Glow");
  glow.setProductName(u"VelmoraDask");
  KW::LightingGroup ring;
  ring.group = static_cast<uint8_t>(KW::DeviceLedGroup::Ring);
  ring.tempo = 4;
  ring.keyframes.push_back({0xFF, 0x00, 0xB3, 6, 4});
  // The group is copied into the preset, so its keyframe has to be in place before this line.
  glow.groups.push_back(ring);
  KW::LightingPreset brighter = glow;
  // The line awaited after the update shows the name, the model and the number of groups, so the
  // new name is what tells it from the preset as added.
  brighter.setName(u"Brighter");
  brighter.groups[0].keyframes[0].green = 0x40;
  std::u16string eqId, lightId, clone;
  const auto u8 = [](const std::u16string& t) { return kwplat::toUtf8(t); };

  // The equalizer count follows the store: 7 factory presets, 8 after the add, 7 again after the
  // reset. The clone step makes the copy current, which is why selecting the first profile
  // afterwards is a real change. The reset brings the default profile back under the same id, so
  // profile still fits the last line.
  const Step steps[] = {
      {"user profiles", [&] { actor.requestUserProfiles(); }, &actorLines,
       [&] { return "onUserProfilesReceived(1, " + profile + " \"USER PROFILE\")"; }},
      // A new profile holds the factory presets as reference copies.
      {"equalizer presets", [&] { actor.requestEqualizerPresets(); }, &actorLines,
       [&] { return "onEqualizerPresetsReceived(" + profile + ", 7, "; }},
      {"lighting presets", [&] { actor.requestLightingPresets(); }, &actorLines,
       [&] { return "onLightingPresetsReceived(" + profile + ", "; }},
      {"add equalizer preset", [&] { actor.addEqualizerPreset(eqId, mine); }, &listenerLines,
       [&] { return "onEqualizerPresetAdded(" + profile + ", " + u8(eqId) + ")"; }},
      {"equalizer presets after the add", [&] { actor.requestEqualizerPresets(); }, &actorLines,
       [&] { return "onEqualizerPresetsReceived(" + profile + ", 8, "; }},
      // An update is announced with operation 2, which the client leaves alone:
      // the change shows when the preset is read again.
      {"update equalizer preset then ask", [&] {
         actor.updateEqualizerPreset(eqId, louder);
         actor.requestEqualizerPreset(eqId);
       },
       &actorLines,
       [&] { return "onEqualizerPresetReceived(" + profile + ", " + u8(eqId) + " \"Mine\" bands 3 0 0 0 6 0 0 0 0 -4)"; }},
      {"add lighting preset", [&] { actor.addLightingPreset(lightId, glow); }, &listenerLines,
       [&] { return "onLightingPresetAdded(" + profile + ", " + u8(lightId) + ")"; }},
      {"lighting presets after the add", [&] { actor.requestLightingPresets(); }, &actorLines,
       [&] { return "onLightingPresetsReceived(" + profile + ", "; }},
      {"update lighting preset then ask", [&] {
         actor.updateLightingPreset(lightId, brighter);
         actor.requestLightingPreset(lightId);
       },
       &actorLines,
       [&] { return "onLightingPresetReceived(" + profile + ", " + u8(lightId) + " \"Brighter\" VelmoraDask groups 1"; }},
      // The bypass notice goes out first, then the relayed Set (checked below).
      {"installed APO state clears the bypass",
       [&] { actor.setApoInstalledState(KW::ApoTypeInfo::ApoVelmora); }, &listenerLines,
       [] { return "onBypass3dSoundReceived(false)"; }},
      {"installed APO state asked", [&] { actor.requestApoInstalledState(); }, &actorLines,
       [] { return "onApoInstalledStateReceived(2)"; }},
      {"bypass on", [&] { actor.setBypass3dSound(true); }, &listenerLines,
       [] { return "onBypass3dSoundReceived(true)"; }},
      {"bypass asked", [&] { actor.requestBypass3dSound(); }, &actorLines,
       [] { return "onBypass3dSoundReceived(true)"; }},
      {"clone profile", [&] { actor.cloneCurrentUserProfile(clone, u"Night"); }, &listenerLines,
       [&] { return "onUserProfileCloned(" + u8(clone) + ")"; }},
      {"select the first profile again", [&] { actor.setCurrentUserProfileId(kwplat::toUtf16(profile)); },
       &listenerLines, [&] { return "onCurrentUserProfileChanged(" + profile + ")"; }},
      {"current profile asked", [&] { actor.requestCurrentUserProfileId(); }, &actorLines,
       [&] { return "onCurrentUserProfileIdReceived(" + profile + ")"; }},
      {"factory reset", [&] { actor.restoreFactorySettings(); }, &listenerLines,
       [&] { return "onCurrentUserProfileChanged("; }},
      {"user profiles after the reset", [&] { actor.requestUserProfiles(); }, &actorLines,
       [&] { return "onUserProfilesReceived(1, "; }},
      {"equalizer presets after the reset", [&] { actor.requestEqualizerPresets(); }, &actorLines,
       [&] { return "onEqualizerPresetsReceived(" + profile + ", 7, "; }},
  };
  run(steps);
  // The step itself waited only for the bypass notice, and the relayed Set comes after that. By
  // now the listener has heard the lines of later steps too, so the relay must have arrived, and
  // exactly once.
  EXPECT_EQ(listenerLines.countOf("onApoInstalledStateReceived(2)"), 1u);
  // The reset leaves one profile and no equalizer preset of the user's own.
  const auto lines = actorLines.lines();
  // Searches from the end, because the same lists were also asked for before the reset and the
  // checks below are about the newest answer. Without a match it gives an empty string.
  const auto last = [&](const std::string& prefix) {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
      if (it->rfind(prefix, 0) == 0) return *it;
    return std::string();
  };
  const std::string profiles = last("onUserProfilesReceived(");
  // Also catches a missing answer: an empty string would pass the two not-found checks that
  // follow, but it fails this one.
  EXPECT_NE(profiles.find(" \"USER PROFILE\")"), std::string::npos) << profiles;
  // The profile cloned before the reset must be gone from the list, not merely no longer current.
  EXPECT_EQ(profiles.find(u8(clone)), std::string::npos) << profiles;
  EXPECT_EQ(last("onEqualizerPresetsReceived(").find("\"Mine\""), std::string::npos);
  // Before the reset the lists held what was added, as it was added.
  bool sawMine = false, sawGlow = false;
  // The steps waited only for the beginnings of the lists. Here the recorded lines are searched
  // for the entries themselves, and one matching line for each flag is enough.
  for (const auto& l : lines) {
    // Both conditions must hold in the same line. That list was requested before the update, so
    // band 5 is still 0 here and not the 6 of the later edit.
    sawMine |= l.rfind("onEqualizerPresetsReceived(" + profile + ", 8, ", 0) == 0 &&
               l.find(u8(eqId) + " \"Mine\" bands 3 0 0 0 0 0 0 0 0 -4") != std::string::npos;
    // The awaited prefix of the lighting list carries no count, unlike that of the equalizer list,
    // so this is where the added preset is shown to be listed, under the name it had before the
    // update.
    sawGlow |= l.rfind("onLightingPresetsReceived(", 0) == 0 &&
               l.find(u8(lightId) + " \"Glow\" VelmoraDask groups 1") != std::string::npos;
  }
  EXPECT_TRUE(sawMine);
  EXPECT_TRUE(sawGlow);
}

}  // namespace
