// The external command: a program of the installation run with the service's
// rights at the desktop program's request, or, behind the reboot guard, the bit
// depth of the headset's endpoints changed and the machine restarted.
#include "common/log.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/win32_error.h"
#include "server/command_line.h"
#include "server/ipc_dispatcher.h"

namespace srv {
namespace {

namespace err = kwplat::err;
constexpr char kTag[] = "IPC Dispatcher";

struct VidPid {
  uint16_t vendorId, productId;
};

}  // namespace

void IpcDispatcher::handleExternalCommand(uint32_t clientId, const char* data, uint64_t size) {
  KW::ExternalCmd command;
  if (const uint32_t rc = KW::readExternalCmd(command, data, size)) {
    KW::LogE(kTag) << "Failed to parse 'ExternalCmd' data. Error: " << rc;
    sendStatus(clientId, rc, kStatusParseFailed);
    return;
  }
  KW::LogI(kTag) << "The 'ExternalCmd' was received.\r\n"
                 << "    File        : " << command.File << "\r\n"
                 << "    Args        : " << command.Args << "\r\n"
                 << "    Impersonate : " << command.Impersonate << "\r\n"
                 << "    Show        : " << command.Show << "\r\n"
                 << "    Param       : " << command.Param;
  if (!isDesktopProgram(clientId)) {
    KW::LogE(kTag) << "The 'ExternalCmd' was refused: client " << clientId
                   << " is not the desktop program of this installation";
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
  std::string program;
  if (resolveInstallationFile(command.File, installationFolder_, program) != err::Success) {
    KW::LogE(kTag) << "Failed to run external cmd: the file is not a program of the installation: " << command.File;
    return err::AccessDenied;
  }
  const uint32_t rc = startExternalProgram(program, command.Args);
  if (rc == err::Success)
    KW::LogI(kTag) << "The EXE was started: " << program << " " << command.Args;
  else
    KW::LogE(kTag) << "Failed to run EXE.! Error: " << rc << ". Cmd: " << program << " " << command.Args;
  return rc;
}

uint32_t IpcDispatcher::startExternalProgram(const std::string& program, const std::u16string& args) {
  // The program runs from its arguments, never through a shell; the service does
  // not wait for it. Windows' show state has no meaning here.
  kwplat::SpawnRequest r;
  r.program = program;
  for (const auto& a : splitCommandLine(args)) r.args.push_back(kwplat::toUtf8(a));
  r.detached = true;
  return kwplat::spawnProcess(r);
}

}  // namespace srv
