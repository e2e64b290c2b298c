// The external command: a program of the installation run with the service's
// rights at the desktop program's request, or, behind the reboot guard, the bit
// depth of the headset's endpoints changed and the machine restarted.
#include "common/log.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/win32_error.h"
#include "server/command_line.h"
#include "server/ipc_dispatcher.h"
#include "server/system_helpers.h"

namespace srv {
namespace {

namespace err = kwplat::err;
constexpr char kTag[] = "IPC Dispatcher";

struct VidPid {
  uint16_t vendorId, productId;
};

// The commands the suite asks for: the name a client gives, the program file
// of the installation that runs, and whether it needs root. No arguments are
// passed on to any of them.
struct ListedCommand {
  std::u16string_view name;
  const char* program;
  bool needsRoot;
};
// After a firmware update of some models the desktop program asks for this
// script beside it; it works on the user's own audio session.
constexpr ListedCommand kListedCommands[] = {{u"post-fw-update.bat", "post-fw-update.bat", false}};

bool sameNameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
    if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
    if (x != y) return false;
  }
  return true;
}

// The listed command a client's File names: a listed name alone, or a path to
// it inside the installation folder (either separator). The program, the
// installation folder and every folder above it must be safe from other users.
uint32_t resolveListedCommand(std::u16string_view file, const std::string& folder, const ListedCommand*& listed,
                              std::string& program) {
  std::u16string name(file);
  if (name.size() >= 2 && name.front() == u'"' && name.back() == u'"') name = name.substr(1, name.size() - 2);
  for (auto& c : name)
    if (c == u'\\') c = u'/';
  if (name.find(u'/') != std::u16string::npos) {
    std::string resolved;
    if (resolveInstallationFile(name, folder, resolved) != err::Success) return err::AccessDenied;
    name = kwplat::toUtf16(resolved.substr(resolved.find_last_of('/') + 1));
  }
  listed = nullptr;
  for (const auto& c : kListedCommands)
    if (sameNameIgnoringCase(name, c.name)) listed = &c;
  if (!listed || folder.empty()) return err::AccessDenied;
  program = folder + "/" + listed->program;
  if (kwplat::checkTrustedPath(program) != err::Success) return err::AccessDenied;
  return err::Success;
}

}  // namespace

void IpcDispatcher::handleExternalCommand(uint32_t clientId, const char* data, uint64_t size) {
  KW::ExternalCmd command;
  if (const uint32_t rc = KW::readExternalCmd(command, data, size)) {
    KW::LogE(kTag) << "Failed to parse 'ExternalCmd' data. Error: " << rc;
    sendStatus(clientId, rc, kStatusParseFailed);
    return;
  }
  KW::LogI(kTag) << "The 'ExternalCmd' was received.\r\n"
                 << "    File        : " << logSafeText(command.File) << "\r\n"
                 << "    Args        : " << logSafeText(command.Args) << "\r\n"
                 << "    Impersonate : " << command.Impersonate << "\r\n"
                 << "    Show        : " << command.Show << "\r\n"
                 << "    Param       : " << command.Param;
  // Only the installation's desktop program, run by the console user (or
  // root), may ask: a program of that name started by another account may not.
  if (!isDesktopProgram(clientId) || !actsForConsoleUser(clientId)) {
    KW::LogE(kTag) << "The 'ExternalCmd' was refused: client " << clientId
                   << " is not the console user's desktop program of this installation";
    sendStatus(clientId, err::AccessDenied, kStatusCommandFailed);
    return;
  }
  if (const uint32_t rc = runExternalCommand(command)) sendStatus(clientId, rc, kStatusCommandFailed);
}

bool IpcDispatcher::isDesktopProgram(uint32_t clientId) {
  kwplat::PeerCredentials peer;
  if (desktopProgram_.empty() || server_->clientCredentials(clientId, peer) != err::Success) return false;
  return peer.programPath == desktopProgram_;
}

uint32_t IpcDispatcher::runExternalCommand(const KW::ExternalCmd& command) {
  if (command.Param == kRebootGuard) {
    std::vector<VidPid> pairs;
    uint16_t vid = 0, pid = 0;
    if (parseVidPidArguments(command.Args, vid, pid)) {
      KW::LogI(kTag) << "The 'ExternalCmd' arguments were parsed. VID: " << vid << ". PID: " << pid;
      pairs = {{vid, pid}};
    } else {
      KW::LogE(kTag) << "Failed to parse 'ExternalCmd' arguments!";
      pairs = {{0x0ECB, 0x1F4C}, {0x0ECB, 0x1F48}};
    }
    uint32_t rc = err::Success;
    bool anyFound = false;
    for (const auto& p : pairs) {
      uint32_t found = 0, updated = 0;
      rc = tuner_ ? tuner_->updateBitrate(p.vendorId, p.productId, found, updated) : err::NotSupported;
      anyFound = anyFound || found > 0;
      if (rc == err::Success)
        KW::LogI(kTag) << "Attempt to update device bitrate. VID: " << p.vendorId << ". PID: " << p.productId
                       << ". Found devices: " << found << ". Updated devices: " << updated;
      else
        KW::LogE(kTag) << "Failed to update bitrate! Error: " << rc << ". VID: " << p.vendorId
                       << ". PID: " << p.productId << ". Found devices: " << found << ". Updated devices: " << updated;
    }
    if (anyFound) {
      const uint32_t restartRc = restart_ ? restart_->restart(300) : err::NotSupported;
      if (restartRc) {
        KW::LogE(kTag) << "Failed to reboot system! Error: " << restartRc;
        rc = restartRc;
      }
    }
    return rc;
  }

  if (command.File.empty() && command.Args.empty()) {
    KW::LogE(kTag) << "Failed to run external cmd. Empty data!";
    return err::InvalidParameter;
  }
  const ListedCommand* listed = nullptr;
  std::string program;
  if (const uint32_t rc = resolveListedCommand(command.File, installationFolder_, listed, program)) {
    KW::LogE(kTag) << "Failed to run external cmd: the file is not a command of the installation: "
                   << logSafeText(command.File);
    return rc;
  }
  // The service builds the whole command line; a client's arguments would
  // steer a program that runs with more rights than the client has.
  if (!command.Args.empty()) {
    KW::LogE(kTag) << "Failed to run external cmd: the command takes no arguments: " << logSafeText(command.Args);
    return err::InvalidParameter;
  }
  kwplat::SpawnRequest request;
  request.program = program;
  request.workingFolder = installationFolder_;
  request.detached = true;
  uint32_t rc = err::Success;
  if (listed->needsRoot)
    rc = kwplat::spawnProcess(request);
  else
    rc = userProgramStarter_ ? userProgramStarter_(request) : kwplat::spawnProcess(request);
  if (rc == err::Success)
    KW::LogI(kTag) << "The EXE was started: " << logSafeText(kwplat::toUtf16(program));
  else
    KW::LogE(kTag) << "Failed to run EXE.! Error: " << rc << ". Cmd: " << logSafeText(kwplat::toUtf16(program));
  return rc;
}

}  // namespace srv
