// The USB topology as the device-tree walk sees it: host controllers, hubs, ports
// and the descriptors of the device on a port. Every operation returns a Win32
// number (0 on success).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kwplat::usb {

struct HostController {
  std::string path;          // the controller's device-interface path
  std::string hcdDriverKey;  // driver key name of the controller
  std::string rootHubName;   // hub name of its root hub
};

// Connection status of a port, numbered as the hub driver numbers it.
enum class ConnectionStatus : uint32_t { NoDeviceConnected = 0, DeviceConnected = 1 };

struct PortConnection {
  ConnectionStatus status = ConnectionStatus::NoDeviceConnected;
  bool isHub = false;
  std::array<uint8_t, 18> deviceDescriptor{};
};

class IUsbTopology {
 public:
  virtual ~IUsbTopology() = default;
  [[nodiscard]] virtual uint32_t hostControllers(std::vector<HostController>& out) = 0;
  [[nodiscard]] virtual uint32_t hubPortCount(const std::string& hub, uint32_t& ports) = 0;
  [[nodiscard]] virtual uint32_t portConnection(const std::string& hub, uint32_t port, PortConnection& out) = 0;
  [[nodiscard]] virtual uint32_t portDriverKey(const std::string& hub, uint32_t port, std::string& out) = 0;
  [[nodiscard]] virtual uint32_t portHubName(const std::string& hub, uint32_t port, std::string& out) = 0;
  // A standard GET_DESCRIPTOR request to the device on the port; `out` holds at
  // most wLength bytes.
  [[nodiscard]] virtual uint32_t descriptor(const std::string& hub, uint32_t port, uint16_t wValue,
                                            uint16_t wIndex, uint16_t wLength, std::vector<uint8_t>& out) = 0;

  // One scan of the tree, from the walk of the hubs to the last pass over the
  // device nodes: between the two calls the source is read once, so a scan sees
  // one consistent tree and does not pay for reading it again and again. Calls
  // nest; a topology that reads live ignores them.
  virtual void beginScan() {}
  virtual void endScan() {}
};

// beginScan/endScan for a block.
class ScanScope {
 public:
  explicit ScanScope(IUsbTopology& topology) : topology_(topology) { topology_.beginScan(); }
  ~ScanScope() { topology_.endScan(); }
  ScanScope(const ScanScope&) = delete;
  ScanScope& operator=(const ScanScope&) = delete;

 private:
  IUsbTopology& topology_;
};

}  // namespace kwplat::usb
