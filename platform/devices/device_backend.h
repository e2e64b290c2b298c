// The device platform of one process: USB topology, device nodes, the HID backend
// and the notifier, all from one source. The Linux backend reads sysfs and
// hidraw; the simulated one talks to the device simulator. The simulator is used
// only when asked for by name (useSimulatedDevices, or KW_DEVSIM_DIR), never by
// default.
#pragma once

#include <memory>
#include <string>

#include "platform/hid/hid_backend.h"
#include "platform/usb/device_nodes.h"
#include "platform/usb/device_notifier.h"
#include "platform/usb/usb_topology.h"

namespace kwplat {

struct DeviceBackend {
  std::shared_ptr<usb::IUsbTopology> topology;
  std::shared_ptr<usb::IDeviceNodes> nodes;
  std::shared_ptr<hid::IHidBackend> hid;
  std::shared_ptr<usb::IDeviceNotifier> notifier;
  std::string description;  // "linux sysfs=/sys" or "simulator <folder>"
  // Why the simulator the environment names cannot serve (every call then fails
  // with it); 0 for a usable backend.
  uint32_t unavailable = 0;
};

// sysfs and hidraw below the given roots; the notifier listens to udev.
std::shared_ptr<DeviceBackend> makeLinuxDeviceBackend(const std::string& sysfsRoot = "/sys",
                                                      const std::string& devRoot = "");

// The device simulator serving from `runtimeFolder`: the folder must be a real
// folder owned by this process's user (or root) that nobody else may enter, and
// the simulator must run as this user or as root. 0 or the Win32 error
// (AccessDenied for a folder or peer that fails a check, FileNotFound when no
// simulator listens).
[[nodiscard]] uint32_t makeSimulatedDeviceBackend(const std::string& runtimeFolder,
                                                  std::shared_ptr<DeviceBackend>& out);

// The process's backend: the one set last, else the simulator when KW_DEVSIM_DIR
// names its folder, else Linux (sysfs root from KW_SYSFS_ROOT, default /sys).
// Never null; when the simulator named by the environment cannot be reached, a
// backend that fails every call with that error is returned, so the process
// never falls back to real devices behind the tester's back.
std::shared_ptr<DeviceBackend> deviceBackend();
void setDeviceBackend(std::shared_ptr<DeviceBackend> backend);

// Selects the simulator for this process (the console mode's option).
[[nodiscard]] uint32_t useSimulatedDevices(const std::string& runtimeFolder);

}  // namespace kwplat
