// Whether the PC may run a firmware update: on mains power, or on a battery
// that holds enough. Read from the kernel's power-supply class; a machine
// without any supply listed (a desktop, a virtual machine) counts as on mains.
#pragma once

#include <string>

struct PowerState {
  bool acOnline = true;
  int batteryPercent = 100;  // the lowest of the batteries; 100 without one
};

// False when a listed supply cannot be read.
bool readPowerStatus(PowerState& out, const std::string& root = "/sys/class/power_supply");
