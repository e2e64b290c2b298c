// devtree: lists the device tree as the suite sees it.
//
//   devtree                         the process's backend (KW_DEVSIM_DIR, else /sys)
//   devtree --sim FOLDER            the device simulator serving in FOLDER
//   devtree --sysfs ROOT [--dev ROOT]  a sysfs tree (and the folder holding dev/)
#include <iostream>
#include <string>

#include "platform/win32_error.h"
#include "tools/devtree/device_tree.h"

int main(int argc, char** argv) {
  std::string sim, sysfs, dev;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--sim" && i + 1 < argc) sim = argv[++i];
    else if (a == "--sysfs" && i + 1 < argc) sysfs = argv[++i];
    else if (a == "--dev" && i + 1 < argc) dev = argv[++i];
    else {
      std::cerr << "usage: devtree [--sim FOLDER | --sysfs ROOT [--dev ROOT]]\n";
      return 2;
    }
  }
  std::shared_ptr<kwplat::DeviceBackend> backend;
  if (!sim.empty()) {
    if (uint32_t rc = kwplat::makeSimulatedDeviceBackend(sim, backend)) {
      std::cerr << "devtree: cannot reach the simulator in " << sim << ": error " << rc << "\n";
      return 1;
    }
  } else if (!sysfs.empty()) {
    backend = kwplat::makeLinuxDeviceBackend(sysfs, dev);
  } else {
    backend = kwplat::deviceBackend();
  }
  if (uint32_t rc = kwtools::printDeviceTree(*backend, std::cout)) {
    std::cerr << "devtree: error " << rc << " (" << kwplat::errorText(rc) << ")\n";
    return 1;
  }
  return 0;
}
