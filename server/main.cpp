// The background service. Under systemd it runs as a notify service; started
// from a console it runs the same steps until a line "q" is typed or a stop
// signal arrives.
#include "common/log.h"
#include "platform/service.h"
#include "server/maroven.h"

int main(int argc, char** argv) {
  // Before any thread starts, so that only the control loop takes the stop signals.
  kwplat::blockStopSignals();

  const std::u16string logFile = srv::buildLogFilePath();
  if (!logFile.empty()) KW::setLogFile(logFile, KW::kDefaultMaxLogFileSize);
  KW::setLogLevel(KW::LogLevelTrace);
  KW::enableDebuggerLog();
  KW::startLogging(u"Maroven");

  srv::Maroven& service = srv::Maroven::instance();
  uint32_t result = service.runAsService(argc, argv);
  if (result == kwplat::service::NotAService) {
    KW::enableConsoleLog();
    result = service.runAsConsole(argc, argv);
  }
  KW::stopLogging();
  return static_cast<int>(result);
}
