// The pieces of the device manager that reach the system: the desktop program's
// start, the firmware read through the HID access layer, and the service's
// default wiring.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "common/log.h"
#include "platform/audio/sim_audio.h"
#include "platform/devices/device_backend.h"
#include "platform/hid/hid_access.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry/registry.h"
#include "platform/text.h"
#include "platform/win32_error.h"
#include "server/chat_notifier.h"
#include "server/devices/device_manager.h"

namespace srv {
namespace {

namespace err = kwplat::err;

std::string homeFolder(uid_t uid, const std::vector<std::string>& env) {
  for (const auto& v : env)
    if (v.rfind("HOME=", 0) == 0) return v.substr(5);
  struct passwd pw {};
  struct passwd* found = nullptr;
  char buf[4096];
  if (::getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir) return found->pw_dir;
  return "/";
}

FirmwareRead readFirmwareThroughHid(const std::string& path, std::vector<uint8_t>& answer) {
  answer.clear();
  if (hidLoadLibrary() != 0) return FirmwareRead::OpenFailed;
  HidDeviceHandle* h = hidOpenPath(path.c_str());
  if (!h) return FirmwareRead::OpenFailed;
  uint8_t buffer[13] = {0x51};
  const int32_t n = hidGetFeatureReport(h, buffer, sizeof buffer);
  hidClose(h);
  if (n < 0) return FirmwareRead::ReadFailed;
  answer.assign(buffer, buffer + std::min<size_t>(static_cast<size_t>(n), sizeof buffer));
  return FirmwareRead::Ok;
}

std::shared_ptr<kwplat::audio::IAudioSystem> serviceAudioSystem() {
  const char* sim = std::getenv("KW_DEVSIM_DIR");
  if (sim && *sim) {
    // The simulator's headsets bring their endpoints with them.
    auto system = kwplat::audio::SimAudioSystem::create(true);
    // The simulated machine has its render store from the start, as the real
    // one does, so that the effects monitor can watch it before any headset.
    kwplat::reg::UniqueKey store;
    if (const uint32_t rc = kwplat::reg::createKey(kwplat::reg::LocalMachine, kwplat::audio::RenderStoreSubKey,
                                                   kwplat::reg::KeyAllAccess, store.put()))
      KW::LogE() << "Failed to create the simulated render store. Error: " << rc;
    if (const uint32_t rc = system->attachDevices(kwplat::deviceBackend()))
      KW::LogE() << "Failed to follow the simulated devices' audio endpoints. Error: " << rc;
    kwplat::audio::setAudioSystem(system);
    return system;
  }
  return kwplat::audio::audioSystem();
}

}  // namespace

uint32_t DesktopLauncher::start(const std::vector<std::string>& options, bool serviceMode) {
  kwplat::SpawnRequest r;
  r.program = folder_ + "/Sorella";
  r.args = options;
  r.detached = true;
  if (!serviceMode && ::geteuid() != 0) return kwplat::spawnProcess(r);
  return spawnAsConsoleUser(sessions_, r);
}

uint32_t spawnAsConsoleUser(kwplat::SessionSource* sessions, kwplat::SpawnRequest& r, bool keepWorkingFolder) {
  // The service's own account is never the desktop user: the program runs as
  // the user in front of the console, in that user's environment and home.
  if (!sessions) return err::NotFound;
  kwplat::UserSession session;
  if (const uint32_t rc = kwplat::activeConsoleSession(*sessions, session)) return rc;
  if (session.uid == 0) return err::AccessDenied;
  std::vector<std::string> env;
  if (const uint32_t rc = kwplat::userEnvironment(session.uid, session.display, env)) return rc;
  if (!keepWorkingFolder || r.workingFolder.empty()) r.workingFolder = homeFolder(session.uid, env);
  r.environment = std::move(env);
  r.runAsUser = session.uid;
  return kwplat::spawnProcess(r);
}

DeviceManagerSetup defaultDeviceManagerSetup(kwplat::SessionSource* sessions) {
  DeviceManagerSetup s;
  s.libraryFolder = kwplat::programFolder();
  s.listener = std::make_shared<SysAudioListenerAdapter>(serviceAudioSystem());
  s.launcher = std::make_shared<DesktopLauncher>(s.libraryFolder, sessions);
  s.readFirmware = readFirmwareThroughHid;
  auto chat = std::make_shared<ChatClientNotifier>();
  s.notifyChatClient = [chat](const KW::DeviceInfo& d) { chat->notify(d); };
  return s;
}

}  // namespace srv
