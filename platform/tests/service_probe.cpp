// A minimal service for the service-frame tests: in service mode it reports
// running, answers the stop control by reporting stopped; in console mode it waits
// for "q". Every step is one line on standard output.
#include <cstdio>

#include "platform/service.h"

int main(int argc, char** argv) {
  kwplat::blockStopSignals();
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  if (!kwplat::startedByServiceManager(argc, argv)) {
    std::printf("Print 'q' to exit this program.\n");
    const auto how = kwplat::waitForConsoleQuit();
    std::printf("console end %s\n", how == kwplat::ConsoleExit::Quit ? "quit" : "signal");
    return 0;
  }
  kwplat::ServiceDispatcher dispatcher;
  const uint32_t rc = dispatcher.run(
      [&] {
        dispatcher.setStatus(kwplat::service::StateRunning);
        std::printf("running\n");
      },
      [&](uint32_t control, uint32_t, void*) -> uint32_t {
        std::printf("control %u\n", control);
        if (control == kwplat::service::ControlStop) dispatcher.setStatus(kwplat::service::StateStopped);
        return 0;
      });
  std::printf("dispatcher returned %u\n", rc);
  return static_cast<int>(rc);
}
