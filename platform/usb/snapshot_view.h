// The Windows-shaped topology and device nodes made from a snapshot of the USB
// devices (usb_snapshot.h).
//
// Nodes: a USB device ("USB\VID_..&PID_..\<serial>", driver key "usb:1-2.3"),
// one function node per interface of a composite device ("..&MI_0N\1-2.3:1.N",
// "usbif:1-2.3:1.N"; folded into the device node when the device has one
// interface, as Windows does without its composite driver), and one HID node per
// hidraw node ("HID\VID_..&PID_..&MI_0N\hidrawK", "hid:hidrawK"). A sound card is
// folded into the function that owns it: that node exposes the card's control
// and PCM nodes as kernel-streaming, render and capture interfaces.
#pragma once

#include <functional>
#include <mutex>
#include <unordered_map>

#include "platform/usb/device_nodes.h"
#include "platform/usb/usb_snapshot.h"
#include "platform/usb/usb_topology.h"

namespace kwplat::usb {

struct ViewNode {
  std::string id;
  std::string parent;
  std::string deviceName;  // the USB device the node belongs to ("" for a controller)
  std::string className;
  std::string classGuid;
  std::string driver;
  std::string description;
  std::string hardwareId;
  bool hasChild = false;
};

struct ViewInterface {
  Guid interfaceClass;
  std::string path;
  std::string node;
};

// The nodes and interfaces of a snapshot, in a stable order: each device is
// followed by its functions and their HID nodes.
struct DeviceView {
  std::vector<ViewNode> nodes;
  std::vector<ViewInterface> interfaces;
  // Every property read of a scan looks a node up; a tree of a few hundred
  // nodes makes a linear search the larger part of the scan.
  std::unordered_map<std::string, size_t> byId;
  const ViewNode* find(const std::string& id) const;
};
DeviceView buildDeviceView(const Snapshot& snapshot);

// The interfaces of one USB device, in the order Windows announces them when the
// device arrives: the device's own interface first, then each function's.
std::vector<ViewInterface> interfacesOfDevice(const Snapshot& snapshot, const std::string& deviceName);

class SnapshotView : public IUsbTopology, public IDeviceNodes {
 public:
  // `source` fills a fresh snapshot or returns a Win32 error. A new snapshot is
  // taken when a walk or a pass begins (hostControllers, interfacesOf, allNodes);
  // the calls in between answer from it, as one walk sees one tree. Inside a
  // scan (beginScan/endScan) only the first walk or pass takes one.
  using Source = std::function<uint32_t(Snapshot&)>;
  explicit SnapshotView(Source source);

  uint32_t hostControllers(std::vector<HostController>& out) override;
  uint32_t hubPortCount(const std::string& hub, uint32_t& ports) override;
  uint32_t portConnection(const std::string& hub, uint32_t port, PortConnection& out) override;
  uint32_t portDriverKey(const std::string& hub, uint32_t port, std::string& out) override;
  uint32_t portHubName(const std::string& hub, uint32_t port, std::string& out) override;
  uint32_t descriptor(const std::string& hub, uint32_t port, uint16_t wValue, uint16_t wIndex, uint16_t wLength,
                      std::vector<uint8_t>& out) override;
  void beginScan() override;
  void endScan() override;

  uint32_t interfacesOf(const Guid& interfaceClass, std::vector<DeviceInterface>& out) override;
  uint32_t allNodes(std::vector<DevNode>& out) override;
  uint32_t instanceId(const DevNode& node, std::string& out) override;
  uint32_t parent(const DevNode& node, DevNode& out) override;
  uint32_t hasChild(const DevNode& node, bool& out) override;
  uint32_t property(const DevNode& node, NodeProperty which, std::string& out) override;

  // Runs `f` on the snapshot the current walk or pass sees (taking one when
  // there is none yet), so other facts about its devices need no new trip to
  // the source.
  uint32_t withCurrent(const std::function<void(const Snapshot&)>& f);

 private:
  uint32_t refreshLocked();
  uint32_t ensureLocked();
  // The start of a walk or a pass: a fresh snapshot, unless the scan around it
  // has one already.
  uint32_t beginPassLocked();
  // The device on a port, or null with `error` set.
  const SnapDevice* portDevice(const std::string& hub, uint32_t port, uint32_t& error) const;
  uint32_t fault(const SnapDevice& d, const char* op) const;

  Source source_;
  std::mutex mutex_;
  bool have_ = false;
  int scanDepth_ = 0;
  bool scanHasSnapshot_ = false;
  Snapshot snapshot_;
  DeviceView view_;
};

// The name of the device on port `port` of hub `hub` ("usb1", 2 -> "1-2";
// "1-2", 3 -> "1-2.3").
std::string childName(const std::string& hub, uint32_t port);

}  // namespace kwplat::usb
