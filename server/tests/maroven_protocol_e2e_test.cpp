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
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "common/msg_ipc.h"
#include "platform/process.h"
#include "platform/text.h"
#include "protocol/data_dispatcher.h"
#include "protocol/testing/callback_recorder.h"

namespace fs = std::filesystem;

namespace {

using D = KW::DataDispatcher;
using Recorder = KW::testing::CallbackRecorder;
constexpr auto kWait = std::chrono::seconds(20);

class ProtocolAgainstMaroven : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/kwpe-XXXXXX";
    root_ = ::mkdtemp(templ);
    for (const char* d : {"/ipc", "/reg", "/state"}) fs::create_directory(root_ + d);
    fs::permissions(root_ + "/ipc", fs::perms(0711));
    ::setenv("KW_IPC_DIR", (root_ + "/ipc").c_str(), 1);
    ::setenv("KW_SERVICE_UID", std::to_string(::geteuid()).c_str(), 1);
    int in[2];
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    const int out = ::open((root_ + "/console.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    kwplat::SpawnRequest r;
    r.program = MAROVEN_PROGRAM;
    r.environment = std::vector<std::string>{
        "KW_IPC_DIR=" + root_ + "/ipc", "KW_REGISTRY_ROOT=" + root_ + "/reg", "KW_SERVICE_DIR=" + root_ + "/state",
        "KW_TEMP_DIR=" + root_ + "/state", "KW_SERVICE_UID=" + std::to_string(::geteuid()), "PATH=/usr/bin:/bin"};
    // The service is checked by the same sanitizer options as the test,
    // suppressions of uninstrumented libraries included.
    for (const char* name : {"TSAN_OPTIONS", "ASAN_OPTIONS", "UBSAN_OPTIONS"})
      if (const char* v = ::getenv(name)) r.environment->push_back(std::string(name) + "=" + v);
    r.stdinFd = in[0];
    r.stdoutFd = out;
    r.stderrFd = out;
    ASSERT_EQ(kwplat::spawnProcess(r, &service_), 0u);
    ::close(in[0]);
    ::close(out);
    in_ = in[1];
    bool up = false;
    for (int i = 0; i < 400 && !up; ++i) {
      up = fs::exists(root_ + "/ipc/IPC_A29E63DC-3E4E-4422-A302-41943DD9339F_1");
      if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(up) << "the service did not open its pipe";
    ASSERT_EQ(actor.addCallbacks(&actorLines), 0u);
    ASSERT_EQ(listener.addCallbacks(&listenerLines), 0u);
    ASSERT_TRUE(actorLines.waitFor("onServiceConnected()", kWait));
    ASSERT_TRUE(listenerLines.waitFor("onServiceConnected()", kWait));
  }
  void TearDown() override {
    actor.detachCallbacks(&actorLines);
    listener.detachCallbacks(&listenerLines);
    if (service_ > 0) {
      const ssize_t w = ::write(in_, "q\n", 2);
      EXPECT_EQ(w, 2);
      ::close(in_);
      int code = -1;
      EXPECT_EQ(kwplat::waitProcess(service_, code), 0u);
      EXPECT_EQ(code, 0);
    }
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // The first line after `from` that starts with `prefix`, or "".
  static std::string lineAfter(Recorder& r, size_t from, const std::string& prefix) {
    if (!r.waitFor(prefix, kWait, from)) return {};
    const auto lines = r.lines();
    for (size_t i = from; i < lines.size(); ++i)
      if (lines[i].rfind(prefix, 0) == 0) return lines[i];
    return {};
  }

  std::string root_;
  pid_t service_ = 0;
  int in_ = -1;
  D actor{std::make_unique<KW::MsgIpcClient>()};
  D listener{std::make_unique<KW::MsgIpcClient>()};
  Recorder actorLines, listenerLines;
};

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
  // Subscriptions are taken in order with the requests below: a request of the
  // listener's own fences them.
  size_t mark = listenerLines.count();
  listener.requestCurrentUserProfileId();
  const std::string current = lineAfter(listenerLines, mark, "onCurrentUserProfileIdReceived(");
  ASSERT_FALSE(current.empty());

  mark = actorLines.count();
  actor.requestCurrentUserProfileId();
  const std::string own = lineAfter(actorLines, mark, "onCurrentUserProfileIdReceived(");
  ASSERT_EQ(own, current);
  const std::string profile = own.substr(std::string("onCurrentUserProfileIdReceived(").size(),
                                         own.size() - std::string("onCurrentUserProfileIdReceived(").size() - 1);
  ASSERT_EQ(kwplat::toUtf16(profile), actor.currentUserProfileId());

  const std::u16string lightingId = u"0B1C2D3E-4F50-6172-8394-A5B6C7D8E9F0";
  const std::string lighting = kwplat::toUtf8(lightingId);
  const std::string flat = "CF462FEF-8907-4391-A87A-0E1CAE065354";
  std::u16string eqClone, lightClone, profileClone;
  KW::WindowLayout layout;
  layout.windowX = 120;
  layout.windowY = -40;
  layout.windowType = 1;
  KW::Adv3dData adv;
  adv.AdvBodyMode = 1;
  adv.HeadSizeGroup = 2;
  adv.HeadSize = 16.0f;
  adv.BodyHeight = 181.0f;

  struct Step {
    const char* what;
    std::function<void()> send;
    Recorder* hearer;
    std::function<std::string()> line;  // evaluated after the request, ids may be made by it
  };
  const Step steps[] = {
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
  for (const Step& s : steps) {
    const size_t from = s.hearer->count();
    s.send();
    const std::string want = s.line();
    EXPECT_TRUE(s.hearer->waitFor(want, kWait, from))
        << s.what << ": wanted " << want << "\n  heard:\n    " << [&] {
             std::string all;
             const auto lines = s.hearer->lines();
             for (size_t i = from; i < lines.size(); ++i) all += lines[i] + "\n    ";
             return all;
           }();
  }
  // Nothing the service said was beyond the client's understanding.
  for (Recorder* r : {&actorLines, &listenerLines})
    for (const auto& l : r->lines()) {
      EXPECT_EQ(l.rfind("onUnknownDataReceived", 0), std::string::npos) << l;
      EXPECT_EQ(l.rfind("onErrorReceived", 0), std::string::npos) << l;
    }
}

}  // namespace
