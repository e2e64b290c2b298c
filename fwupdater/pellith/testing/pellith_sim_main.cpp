// The updater as the end-to-end tests run it: the fixed waits in virtual time
// (a sleep returns at once and moves the clock on; the waits on a running
// download library in real time), the real engines against
// the simulated chips, and "-directly" allowed. Never installed.
#include <unistd.h>

#include "fwupdater/pellith/program.h"

int main(int argc, char** argv) {
  UpdaterEnvironment env;
  auto clock = std::make_shared<VirtualUpdaterClock>();
  env.clock = clock;
  // The download library burns in real time: its polls keep pace with it.
  env.libraryClock = std::make_shared<RealTimeStepClock>(clock);
  env.devices = kwplat::deviceBackend();
  env.vendorFolder = KW_VENDOR_DIR;
  env.requesterPid = uint32_t(::getppid());
  env.allowDirect = true;
  return exitStatusFor(runUpdaterProgram(argc, argv, std::move(env)));
}
