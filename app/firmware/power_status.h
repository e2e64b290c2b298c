// Whether the PC may run a firmware update: on mains power, or on a battery
// that holds enough. Read from the kernel's power-supply class; a machine
// without any supply listed (a desktop, a virtual machine) counts as on mains.
// Supplies of device scope (the batteries of a mouse or a headset) are not the
// PC's and are ignored; a battery without a capacity is measured by its energy
// or charge; an entry that cannot be read is skipped.
#pragma once

#include <string>

struct PowerState {
  bool acOnline = true;
  int batteryPercent = 100;  // the lowest of the batteries; 100 without one
};

// The power of the PC under `root` (the kernel's folder unless a test gives
// one). False when its batteries cannot be read and no mains power is seen.
bool readPowerStatus(PowerState& out, const std::string& root = "/sys/class/power_supply");
