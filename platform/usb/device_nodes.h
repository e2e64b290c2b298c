// Device nodes and the device interfaces they expose, shaped like the Windows
// device tree so that levels, instance ids and driver keys behave the same.
// Every operation returns a Win32 number (0 on success).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/usb/guid.h"

namespace kwplat::usb {

// A device node is named by its instance id.
using DevNode = std::string;

// The registry properties the walk reads, numbered as the configuration manager
// numbers them.
enum class NodeProperty : uint32_t {
  DeviceDesc = 1,
  HardwareId = 2,
  Class = 8,
  ClassGuid = 9,
  Driver = 10,
  FriendlyName = 13,
};

struct DeviceInterface {
  std::string path;
  DevNode node;
};

class IDeviceNodes {
 public:
  virtual ~IDeviceNodes() = default;
  // The present interfaces of one class, in a stable order.
  [[nodiscard]] virtual uint32_t interfacesOf(const Guid& interfaceClass, std::vector<DeviceInterface>& out) = 0;
  // Every present node.
  [[nodiscard]] virtual uint32_t allNodes(std::vector<DevNode>& out) = 0;
  [[nodiscard]] virtual uint32_t instanceId(const DevNode& node, std::string& out) = 0;
  // FileNotFound for a node without a parent.
  [[nodiscard]] virtual uint32_t parent(const DevNode& node, DevNode& out) = 0;
  [[nodiscard]] virtual uint32_t hasChild(const DevNode& node, bool& out) = 0;
  // NotFound when the node has no such value.
  [[nodiscard]] virtual uint32_t property(const DevNode& node, NodeProperty which, std::string& out) = 0;
};

}  // namespace kwplat::usb
