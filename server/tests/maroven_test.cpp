// The service object's logon and logoff handling, on a private registry with a
// fake device manager and a fake session source.
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/audio/sim_audio.h"
#include "platform/audio/wave_format.h"
#include "platform/registry/tests/registry_fixture.h"
#include "platform/service.h"
#include "server/identity.h"
#include "server/maroven.h"

namespace {

namespace svc = kwplat::service;
namespace reg = kwplat::reg;

// Reports a headset when told to, and records the desktop program's starts.
class RecordingDeviceManager final : public srv::NoDeviceManager {
 public:
  // These two fields script the fake: `headset` is the answer to the attachment query, and
  // `startResult` is the launcher's return code, where 0 means started and the tests use 2 for a
  // failure.
  bool headset = false;
  uint32_t startResult = 0;
  // Holds the option of each start request in call order, failed starts included, because the push
  // happens before the result is returned.
  std::vector<std::string> started;
  bool isHeadsetAttached() override { return headset; }
  uint32_t startDesktopProgram(const std::string& option) override {
    started.push_back(option);
    return startResult;
  }
};

// Gives each test a fresh service in service mode, wired to a fake device manager and a scriptable
// session list. A test first sets `sessions`, then sends a notification, since the service
// consults both.
class MarovenTest : public kwtest::RegistryTest {
 protected:
  // The raw pointer is taken before the move because the service then owns the device manager.
  // `devices` is therefore valid only as long as that service object lives.
  void SetUp() override {
    RegistryTest::SetUp();
    auto dm = std::make_unique<RecordingDeviceManager>();
    devices = dm.get();
    service = std::make_unique<srv::Maroven>(std::move(dm), &sessions);
    service->setServiceMode(true);
  }
  // The service goes first, so that it is destroyed while the test registry is still in place.
  void TearDown() override {
    service.reset();
    RegistryTest::TearDown();
  }
  // Builds a session in front at the console: on a seat and active. Tests for remote or background
  // sessions clear `seat` or `active` afterwards.
  kwplat::SessionNotification session(const std::string& id, uid_t uid) {
    kwplat::SessionNotification n;
    n.session.id = id;
    n.session.uid = uid;
    n.session.seat = "seat0";
    n.session.active = true;
    return n;
  }
  // Puts the value under the user's own SID in the Users hive, the same path the logon test reads
  // back.
  void setRunOnce(uid_t uid) {
    reg::Key k = create(reg::Users, srv::sidOfUser(uid) + u"\\Software\\KAV\\Velmorine");
    setDword(k, u"RunOnce", 1);
  }

  // Declared before `service`, which holds its address, so that it is destroyed after it.
  kwplat::FakeSessionSource sessions;
  RecordingDeviceManager* devices = nullptr;
  std::unique_ptr<srv::Maroven> service;
};

TEST_F(MarovenTest, LogonStartsTheDesktopProgramOnlyWithAHeadset) {
  const uid_t me = ::geteuid();
  const struct {
    bool headset, runOnce;
    uint32_t startResult;
    std::vector<std::string> started;
    // Whether RunOnce still exists after the logon. It is used up only when a foreground start
    // succeeds, and stays when there is no headset or the launcher fails.
    bool runOnceLeft;
  } table[] = {
      {false, true, 0, {}, true},
      // The launcher failed: the one-time foreground start is still owed.
      {true, true, 2, {"-FOREGROUND"}, true},
      {true, true, 0, {"-FOREGROUND"}, false},
      {true, false, 0, {"-TRAY"}, false},
      {true, false, 2, {"-TRAY"}, false},
  };
  // The rows share one registry and run in order. `runOnce` false only means the value is not
  // written, so the fourth row relies on the third having removed it: a successful -FOREGROUND
  // start clears it, and the next logon gets -TRAY.
  for (const auto& row : table) {
    devices->headset = row.headset;
    devices->startResult = row.startResult;
    devices->started.clear();
    if (row.runOnce) setRunOnce(me);
    auto note = session("5", me);
    sessions.setSessions({note.session});
    EXPECT_EQ(service->onSessionChange(svc::SessionLogon, &note), 0u);
    EXPECT_EQ(devices->started, row.started);
    EXPECT_EQ(service->identity().sid, srv::sidOfUser(me));
    reg::Key k = reg::NullKey;
    uint32_t type = 0, size = 0;
    // Passing no data buffer makes this a pure existence check. A key that cannot be opened also
    // counts as no value left.
    const bool left = reg::openKey(reg::Users, srv::sidOfUser(me) + u"\\Software\\KAV\\Velmorine", reg::KeyRead, &k) ==
                          0 &&
                      reg::queryValue(k, u"RunOnce", &type, nullptr, &size) == 0;
    if (k != reg::NullKey) reg::closeKey(k);
    EXPECT_EQ(left, row.runOnceLeft);
  }
  // The logon made the user's factory profiles.
  reg::Key k = reg::NullKey;
  EXPECT_EQ(reg::openKey(reg::Users, srv::sidOfUser(me) + u"\\Software\\KAV\\Velmorine\\UserProfiles", reg::KeyRead, &k),
            0u);
  reg::closeKey(k);
}

TEST_F(MarovenTest, LogoffForgetsOnlyItsOwnSessionsUser) {
  const uid_t me = ::geteuid();
  // Both sessions belong to the same uid, so only the session id can tell the two logoffs apart.
  auto mine = session("5", me), other = session("9", me);
  sessions.setSessions({mine.session});
  service->onSessionChange(svc::SessionLogon, &mine);
  ASSERT_TRUE(service->identityKnown());
  service->onSessionChange(svc::SessionLogoff, &other);
  EXPECT_TRUE(service->identityKnown()) << "another session's logoff";
  service->onSessionChange(svc::SessionLogoff, &mine);
  EXPECT_FALSE(service->identityKnown());
  EXPECT_EQ(service->onSessionChange(svc::SessionLogon, nullptr), 0u);
  EXPECT_FALSE(service->identityKnown()) << "a logon without data does nothing";

  // The store asks again while nobody is known, and finds the console user.
  const srv::InteractiveUser user = service->interactiveUser();
  EXPECT_TRUE(user.serviceMode);
  EXPECT_TRUE(user.known);
  EXPECT_EQ(user.sid, srv::sidOfUser(me));
  // With no session to fall back on, the query after the logoff has to report an unknown user.
  sessions.setSessions({});
  service->onSessionChange(svc::SessionLogoff, &mine);
  EXPECT_FALSE(service->interactiveUser().known);
}

TEST_F(MarovenTest, ARemoteLogonLeavesTheConsoleUsersIdentity) {
  const uid_t me = ::geteuid();
  devices->headset = true;
  auto console = session("5", me);
  sessions.setSessions({console.session});
  service->onSessionChange(svc::SessionLogon, &console);
  ASSERT_EQ(service->identity().sid, srv::sidOfUser(me));
  ASSERT_EQ(devices->started.size(), 1u);

  // An ssh logon of another user: no seat, and logind calls it active.
  auto remote = session("c7", 65534);
  remote.session.seat.clear();
  // The remote session is listed first and is active, so taking the first active entry would pick
  // the wrong user; the missing seat has to rule it out.
  sessions.setSessions({remote.session, console.session});
  EXPECT_EQ(service->onSessionChange(svc::SessionLogon, &remote), 0u);
  EXPECT_EQ(service->identity().sid, srv::sidOfUser(me));
  EXPECT_EQ(service->interactiveUser().uid, me);
  EXPECT_EQ(devices->started.size(), 1u) << "no desktop program for a remote logon";

  // A second seat session that is not in front does not take over either.
  auto behind = session("7", 65534);
  behind.session.active = false;
  // Again the console session comes last, behind one without a seat and one that is inactive.
  sessions.setSessions({behind.session, remote.session, console.session});
  service->onSessionChange(svc::SessionLogon, &behind);
  EXPECT_EQ(service->identity().sid, srv::sidOfUser(me));
}

// The identity is that of the session in front at the console, followed through
// logons and seat switches. A is the running user, B the account "nobody".
TEST_F(MarovenTest, IdentityFollowsTheSessionInFront) {
  const uid_t a = ::geteuid(), b = 65534;
  struct Step {
    uint32_t event;
    const char* session;
    bool aActive, bActive;  // who is in front on the seat after the step
  };
  const struct {
    const char* name;
    std::vector<Step> steps;
    uid_t identity;
    // Counts starts after the setup logon of A. For example, B logging on in the background adds
    // 0, B coming to the front 1 and A returning 1, which gives 2.
    size_t desktopStarts;
  } table[] = {
      {"B logs on inactive", {{svc::SessionLogon, "b", true, false}}, a, 0},
      {"B logs on inactive, then becomes active",
       {{svc::SessionLogon, "b", true, false}, {svc::SessionConsoleConnect, "b", false, true}}, b, 1},
      {"B logs on active", {{svc::SessionLogon, "b", false, true}}, b, 1},
      {"B comes to the front, then A again",
       {{svc::SessionLogon, "b", true, false},
        {svc::SessionConsoleConnect, "b", false, true},
        {svc::SessionConsoleConnect, "a", true, false}},
       a, 2},
      {"a console-connect of a session not in front", {{svc::SessionConsoleConnect, "b", true, false}}, a, 0},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    devices->headset = true;
    auto first = session("a", a);
    // An earlier row may have left B as the identity, so each row begins with A alone in the list
    // and a fresh logon of A.
    sessions.setSessions({first.session});
    ASSERT_EQ(service->onSessionChange(svc::SessionLogon, &first), 0u);
    ASSERT_EQ(service->identity().sid, srv::sidOfUser(a));
    // Drops the start caused by A's setup logon, so that only the steps are counted.
    devices->started.clear();
    for (const auto& step : row.steps) {
      auto sa = session("a", a), sb = session("b", b);
      sa.session.active = step.aActive;
      sb.session.active = step.bActive;
      // The list is updated before the event, because the service has to see the seat as it stands
      // after the switch.
      sessions.setSessions({sa.session, sb.session});
      auto note = std::string(step.session) == "a" ? sa : sb;
      EXPECT_EQ(service->onSessionChange(step.event, &note), 0u);
    }
    EXPECT_EQ(service->identity().sid, srv::sidOfUser(row.identity));
    EXPECT_EQ(service->interactiveUser().uid, row.identity);
    EXPECT_EQ(devices->started.size(), row.desktopStarts) << "the desktop program in the session come to the front";
  }
}

TEST_F(MarovenTest, ConsoleModeWorksForTheUserRunningIt) {
  // Undoes the mode chosen in SetUp. No session is listed here, so the known identity cannot come
  // from the session source.
  service->setServiceMode(false);
  service->impersonateInteractiveUser({});
  const srv::InteractiveUser user = service->interactiveUser();
  EXPECT_FALSE(user.serviceMode);
  EXPECT_TRUE(service->identityKnown());
  EXPECT_EQ(service->serviceName(), u"DORLIN.Maroven");
  EXPECT_EQ(service->handleControl(200, 0, nullptr), 0u);
  EXPECT_EQ(service->handleControl(20, 0, nullptr), 120u);
}

TEST_F(MarovenTest, RestartPathOfTheExternalCommandTunesTheServiceAudioSystem) {
  // The machine here is simulated: the restart that follows is only logged.
  ::setenv("KW_DEVSIM_DIR", "/nonexistent-kw-sim", 1);
  auto audio = kwplat::audio::SimAudioSystem::create();
  kwplat::audio::SimEndpointSpec spec;
  spec.deviceName = "hs";
  spec.flow = kwplat::audio::DataFlow::Render;
  // The ids are hexadecimal here but decimal in the command: 0x0ECB is 3787 and 0x1F47 is 8007.
  // They must agree for the command to find this endpoint.
  spec.instanceId = u"USB\\VID_0ECB&PID_1F47&MI_00\\7&1&0&0000";
  spec.association = spec.instanceId;
  spec.friendlyName = u"Speakers (KAV Velmora Dask)";
  const std::u16string id = audio->addEndpoint(spec);
  // Starts at 24 bits, so that the 16 bits expected at the end prove the command changed the
  // format; channels and rate stay at 2 and 48000.
  ASSERT_EQ(audio->setFormat(id, kwplat::audio::makeWaveFormat(2, 48000, 24, false, false)), 0u);
  // This destroys the device manager behind `devices` too, so that pointer must not be used in the
  // rest of this test.
  service.reset();
  auto dm = std::make_unique<RecordingDeviceManager>();
  service = std::make_unique<srv::Maroven>(std::move(dm), &sessions, audio);

  KW::ExternalCmd command;
  command.Args = u"-vid 3787 -pid 8007";  // 0x0ECB, 0x1F47
  command.Param = srv::kRebootGuard;
  EXPECT_EQ(service->dispatcher().runExternalCommand(command), 0u);
  // Read through the test's own handle to the audio system that was given to the service.
  EXPECT_EQ(audio->format(id), kwplat::audio::makeWaveFormat(2, 48000, 16, false, false));
  ::unsetenv("KW_DEVSIM_DIR");
}

}  // namespace
