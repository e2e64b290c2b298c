// The updater as the end-to-end tests run it: the fixed waits in virtual time
// (a sleep returns at once and moves the clock on), the real engines against
// the simulated chips where this build has them and the fake chip engine for
// the others, and "-directly" allowed. Never installed.
#include <unistd.h>

#include "fwupdater/pellith/program.h"
#include "fwupdater/pellith/testing/fake_chip_engine.h"

int main(int argc, char** argv) {
  UpdaterEnvironment env;
  auto clock = std::make_shared<VirtualUpdaterClock>();
  env.clock = clock;
  env.devices = kwplat::deviceBackend();
  auto engine = std::make_shared<FakeChipEngine>(clock, env.devices);
  env.engine = [engine](SdkType type) -> IFirmwareUpdater* {
    return type == SdkType::Bes ? engine.get() : nullptr;
  };
  env.vendorFolder = KW_VENDOR_DIR;
  env.requesterPid = uint32_t(::getppid());
  env.allowDirect = true;
  return exitStatusFor(runUpdaterProgram(argc, argv, std::move(env)));
}
