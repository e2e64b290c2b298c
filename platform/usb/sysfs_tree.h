// Reads a snapshot of the USB devices from a sysfs tree, and writes one out in
// the kernel's layout. The root is configurable, so the real backend runs on a
// fake tree in tests; writing lets the simulator's devices be checked against
// the same reader.
#pragma once

#include <string>

#include "platform/usb/usb_snapshot.h"

namespace kwplat::usb {

// Every device under <root>/bus/usb/devices. 0, or PathNotFound when the root
// has no USB bus.
[[nodiscard]] uint32_t readSysfsSnapshot(const std::string& sysfsRoot, Snapshot& out);

// Creates the folders, attribute files and links of `snapshot` below `root`
// (devices/, bus/usb/devices/, class/hidraw/, class/sound/). 0 or the Win32
// error of the failing file operation.
[[nodiscard]] uint32_t writeSysfsTree(const std::string& root, const Snapshot& snapshot);

// The sysfs folder of a hidraw node ("hidraw0") and of the HID device, USB
// interface and USB device above it; empty strings when the node is unknown.
struct HidrawLocation {
  std::string hidDevice;
  std::string usbInterface;
  std::string usbDevice;
};
HidrawLocation locateHidraw(const std::string& sysfsRoot, const std::string& hidrawName);

}  // namespace kwplat::usb
