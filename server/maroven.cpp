#include "server/maroven.h"

#include <cstdio>

#include "common/crash_handler_loader.h"
#include "common/log.h"
#include "platform/devices/device_backend.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/win32_error.h"
#include "server/audio/audio_device_tuner.h"
#include "server/devices/device_manager.h"
#include "server/system_helpers.h"

namespace srv {
namespace {

namespace err = kwplat::err;
namespace service = kwplat::service;

CrashHandlerLoader& crashHandler() {
  static CrashHandlerLoader loader;
  return loader;
}

std::unique_ptr<kwplat::SessionSource>& logindSessions() {
  static std::unique_ptr<kwplat::SessionSource> source = kwplat::makeLogindSessionSource();
  return source;
}

// The real device manager over the provider libraries in the service's folder.
// A start that cannot bind them is logged by the manager and leaves the rest of
// the service (settings, pipes) running.
std::unique_ptr<IDeviceManager> makeServiceDeviceManager() {
  DeviceManagerSetup setup = defaultDeviceManagerSetup(logindSessions().get());
  setup.takeRunOnceFlag = [] { return SettingsStore().takeRunOnceFlag(); };
  setup.restoreRunOnceFlag = [] {
    if (const uint32_t rc = SettingsStore().restoreRunOnceFlag())
      KW::LogE("Service") << "Failed to keep the one-time foreground start. Error: " << rc;
  };
  return std::make_unique<DeviceManager>(std::move(setup));
}

}  // namespace

std::u16string appFolderName() { return u"_KAVVelmorine_"; }

std::u16string buildLogFilePath() {
  std::string logs;
  if (kwplat::suiteFolder(kwplat::SuiteFolder::Logs, logs) != err::Success) return {};
  return kwplat::toUtf16(logs + "/VelmoraServer.log");
}

Maroven& Maroven::instance() {
  // The device manager's set-up chooses the process's audio system (the
  // simulator's or the machine's), which the audio manager then shares.
  static Maroven service = [] {
    auto deviceManager = makeServiceDeviceManager();
    return Maroven(std::move(deviceManager), logindSessions().get(), kwplat::audio::audioSystem());
  }();
  return service;
}

uint32_t ServiceAudioTuner::updateBitrate(uint16_t vendorId, uint16_t productId, uint32_t& found, uint32_t& updated) {
  found = updated = 0;
  if (!system_) return err::NotSupported;
  const AudioDeviceTuner::UpdateResult r = AudioDeviceTuner::updateBitrate(*system_, vendorId, productId);
  found = static_cast<uint32_t>(r.found);
  updated = static_cast<uint32_t>(r.updated);
  return r.result;
}

Maroven::Maroven(std::unique_ptr<IDeviceManager> deviceManager, kwplat::SessionSource* sessions,
                 std::shared_ptr<kwplat::audio::IAudioSystem> audioSystem)
    : deviceManager_(std::move(deviceManager)),
      sessions_(sessions),
      audioSystem_(std::move(audioSystem)),
      audioManager_(std::make_unique<AudioManager>(audioSystem_)),
      audioLink_(*audioManager_),
      tuner_(audioSystem_),
      settingsHandler_(&dispatcher_) {
  dispatcher_.setDeviceManager(deviceManager_.get());
  dispatcher_.setAudio(&audioLink_, &tuner_);
  dispatcher_.setSystemRestart(&restart_);
  dispatcher_.setDataProvider(this);
  dispatcher_.setSettings(&store_, &settingsHandler_);
  deviceManager_->setDispatcher(&dispatcher_);
  deviceManager_->setDataProvider(this);
  settingsHandler_.setClientCredentials(this);
  const std::string folder = kwplat::programFolder();
  dispatcher_.setInstallation(folder, folder + "/Sorella");
  dispatcher_.setConsoleUserCheck([](uid_t uid) { return actsForConsoleUser(uid); });
  // A listed command runs as the console user; a console run works for the
  // user who runs it, as its identity does.
  dispatcher_.setUserProgramStarter([this](kwplat::SpawnRequest& request) {
    if (!serviceMode()) return kwplat::spawnProcess(request);
    return spawnAsConsoleUser(sessions_, request, true);
  });
  setInteractiveUserSource(this);
}

Maroven::~Maroven() {
  if (interactiveUserSource() == this) setInteractiveUserSource(nullptr);
  dispatcher_.stop();
}

void Maroven::setServiceMode(bool on) {
  dispatcher_.setServiceMode(on);
  deviceManager_->setServiceMode(on);
}

void Maroven::impersonateInteractiveUser(const std::string& sessionId) {
  std::lock_guard lock(identityLock_);
  identity_ = {};
  if (!serviceMode()) {
    // A console run works on the settings of the user who runs it.
    identityKnown_ = true;
    return;
  }
  uint32_t rc = err::NotFound;
  kwplat::UserSession session;
  if (sessions_) {
    if (sessionId.empty()) {
      rc = interactiveUserSession(*sessions_, session);
    } else {
      rc = err::NotFound;
      for (auto& s : sessions_->sessions())
        if (s.id == sessionId && s.active && !s.seat.empty()) {
          session = s;
          rc = err::Success;
        }
    }
  }
  if (rc == err::Success) rc = getTokenUserInfo(session, identity_);
  identityKnown_ = rc == err::Success;
  if (identityKnown_)
    KW::LogI() << "Impersonation. User name: " << identity_.userName << ". Domain name: " << identity_.domainName
               << ". User SID: " << identity_.sid;
  else
    KW::LogE() << "Failed to get interactive user! Error: " << rc;
}

InteractiveUser Maroven::interactiveUser() {
  InteractiveUser user;
  user.serviceMode = serviceMode();
  bool known;
  {
    std::lock_guard lock(identityLock_);
    known = identityKnown_;
  }
  // While nobody is known, the store asks again: somebody may have logged on.
  if (!known && user.serviceMode) impersonateInteractiveUser({});
  std::lock_guard lock(identityLock_);
  user.known = identityKnown_;
  user.sid = identity_.sid;
  user.uid = identity_.uid;
  return user;
}

std::optional<uid_t> Maroven::clientUid(uint32_t clientId) {
  kwplat::PeerCredentials peer;
  if (dispatcher_.clientCredentials(clientId, peer) != err::Success) return std::nullopt;
  return peer.uid;
}

UserIdentity Maroven::identity() {
  std::lock_guard lock(identityLock_);
  return identity_;
}

bool Maroven::identityKnown() {
  std::lock_guard lock(identityLock_);
  return identityKnown_;
}

uint32_t Maroven::onStart(int, char**) {
  std::lock_guard lock(startStopLock_);
  PrivilegesManager privileges;
  const struct {
    const char16_t* name;
    const char* line;
  } wanted[] = {{u"SeDebugPrivilege", "Failed to add 'SE_DEBUG_NAME' privilege. Error: "},
                {u"SeTcbPrivilege", "Failed to add 'SE_TCB_NAME' privilege. Error: "},
                {u"SeImpersonatePrivilege", "Failed to add 'SE_IMPERSONATE_NAME' privilege. Error: "},
                {u"SeShutdownPrivilege", "Failed to add 'SE_SHUTDOWN_NAME' privilege. Error: "}};
  for (const auto& w : wanted)
    if (const uint32_t rc = privileges.enablePrivilege(w.name)) KW::LogE("Service") << w.line << rc;
  impersonateInteractiveUser({});
  // A simulator asked for by name that cannot serve is a mistake of whoever
  // started the service: it ends the start here, in the log, rather than running
  // on without devices.
  if (const auto devices = kwplat::deviceBackend(); devices->unavailable) {
    KW::LogE("Service") << "Failed to use the device simulator: " << devices->description
                        << ". Error: " << devices->unavailable << ". " << systemErrorText(devices->unavailable)
                        << " Its folder must belong to root or to the service's account, be closed to everyone"
                           " else (mode 0700), and a simulator must serve there.";
    return devices->unavailable;
  }
  (void)deviceManager_->start();
  (void)dispatcher_.start();
  // Once, after the dispatcher: a Set of the 3D mode that arrives before this
  // sees family 0 and installs nothing.
  if (!audioStarted_) audioManager_->start();
  audioStarted_ = true;
  store_.syncEqualizerData();
  started_ = true;
  return err::Success;
}

uint32_t Maroven::onStop() {
  std::lock_guard lock(startStopLock_);
  KW::LogD("Service") << "[onStop] Try to stop service ...";
  deviceManager_->requestStop();
  dispatcher_.stopSending();
  deviceManager_->stop();
  KW::LogD("Service") << "[onStop] Device manager was stopped";
  dispatcher_.stop();
  KW::LogD("Service") << "[onStop] Service was stopped";
  if (started_) KW::stopLogging();
  started_ = false;
  reportStatus(service::StateStopped);
  return err::Success;
}

uint32_t Maroven::onSessionChange(uint32_t eventType, void* eventData) {
  if (!eventData) return err::Success;
  const auto* note = static_cast<const kwplat::SessionNotification*>(eventData);
  if (eventType == service::SessionLogon || eventType == service::SessionConsoleConnect) {
    // The identity follows the session in front on its seat, the one the
    // desktop program is started in: a remote or seatless logon (ssh) changes
    // neither. A session that logged on behind another and comes to the front
    // later (a seat switch) is followed then, as if it logged on at that moment.
    kwplat::UserSession front;
    if (!sessions_ || kwplat::activeConsoleSession(*sessions_, front) != err::Success ||
        front.id != note->session.id) {
      KW::LogI("Service") << "[onSessionChange] A session outside the console was ignored. Session: "
                          << note->session.id;
      return err::Success;
    }
    if (eventType == service::SessionConsoleConnect)
      KW::LogI("Service") << "[onSessionChange] Session came to the console. Session: " << note->session.id;
    impersonateInteractiveUser(note->session.id);
    if (const uint32_t rc = store_.createSystemProfiles())
      KW::LogE("Service") << "[onSessionChange] Failed to create system profiles.Error: " << rc;
    store_.syncEqualizerData();
    if (deviceManager_->isHeadsetAttached()) {
      const bool once = store_.takeRunOnceFlag();
      // A start that failed still owes the one-time foreground start.
      if (deviceManager_->startDesktopProgram(once ? "-FOREGROUND" : "-TRAY") && once)
        if (const uint32_t rc = store_.restoreRunOnceFlag())
          KW::LogE("Service") << "Failed to keep the one-time foreground start. Error: " << rc;
    }
  } else if (eventType == service::SessionLogoff) {
    // Only the logoff of the session whose user the service works for forgets it;
    // with several sessions another user's logoff changes nothing.
    std::lock_guard lock(identityLock_);
    if (identity_.sessionId.empty() || identity_.sessionId == note->session.id) {
      identity_ = {};
      identityKnown_ = false;
    }
  }
  return err::Success;
}

void Maroven::loadCrashHandler() {
  // Nothing is loaded from a folder that another account could change.
  if (const uint32_t rc = kwplat::checkTrustedPath(kwplat::programFolder())) {
    KW::LogE("main") << "Failed to create crash handler. Error code: " << rc
                     << ". The program folder may be changed by another account: " << kwplat::programFolder();
    return;
  }
  std::string dumps;
  if (kwplat::suiteFolder(kwplat::SuiteFolder::Dumps, dumps) != err::Success) return;
  KW::LogI("main") << "Dump directory : " << dumps;
  // All four hooks; the library masks the dump type to what its writer supports.
  if (!crashHandler().load(kwplat::toUtf16(dumps), u"VelmoraSrv_", u"_0.0.00", 15, 0x4FFFFF)) {
    const uint32_t rc = crashHandler().lastError();
    KW::LogE("main") << "Failed to create crash handler. Error code: " << rc << ". " << systemErrorText(rc);
  }
}

void Maroven::closeCrashHandler() { crashHandler().close(); }

uint32_t Maroven::runAsService(int argc, char** argv) {
  loadCrashHandler();
  setServiceMode(true);
  impersonateInteractiveUser({});
  const uint32_t rc = runDispatcher(argc, argv, sessions_);
  if (rc) KW::LogE("main") << "Failed to run service.Error code: " << rc << ". " << systemErrorText(rc);
  closeCrashHandler();
  return rc;
}

uint32_t Maroven::runAsConsole(int argc, char** argv) {
  loadCrashHandler();
  KW::LogI("main") << "Trying to run as regular application ...";
  setServiceMode(false);
  impersonateInteractiveUser({});
  if (const uint32_t rc = onStart(argc, argv)) {
    KW::LogE("main") << "Failed to run as regular application. Error code: " << rc << ". " << systemErrorText(rc);
    closeCrashHandler();
    return rc;
  }
  std::printf("Print 'q' to exit this program.\n");
  std::fflush(stdout);
  kwplat::waitForConsoleQuit();
  onStop();
  closeCrashHandler();
  return err::Success;
}

}  // namespace srv
