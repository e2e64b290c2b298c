// Pellith: started by the desktop program with "-id <its server id>" for one
// firmware update.
#include <unistd.h>

#include <cstdio>

#include "fwupdater/pellith/program.h"

int main(int argc, char** argv) {
  UpdaterEnvironment env;
  env.requesterPid = uint32_t(::getppid());
  const uint32_t result = runUpdaterProgram(argc, argv, std::move(env));
  const int status = exitStatusFor(result);
  if (uint32_t(status) != result) std::fprintf(stderr, "Pellith: result %u\n", result);
  return status;
}
