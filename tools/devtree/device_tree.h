// Prints the device tree a backend shows: the USB topology (controllers, hubs,
// ports, levels), the device nodes (instance ids, classes, driver keys) and the
// interfaces with the HID capabilities, in one stable text form, so the listing
// of the simulator and of a sysfs tree of the same devices can be compared.
#pragma once

#include <ostream>

#include "platform/devices/device_backend.h"

namespace kwtools {

// 0, or the Win32 error that ended the listing early.
uint32_t printDeviceTree(kwplat::DeviceBackend& backend, std::ostream& out);

}  // namespace kwtools
