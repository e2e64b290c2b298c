/*
 * Turns a USB snapshot into device nodes and interfaces shaped as Windows shows them, and answers
 * topology and node queries from the result. addDevice writes the nodes of one device,
 * buildDeviceView runs it over the whole snapshot and then indexes the ids, and SnapshotView keeps
 * the snapshot and its view as a pair under one mutex. Calls that start a walk or a pass may fetch
 * a new pair; the others use the pair at hand, so a walk can look up the names it was given at its
 * start. Methods ending in Locked expect the caller to hold the mutex.
 */
#include "platform/usb/snapshot_view.h"

#include <cstdio>

#include "platform/text.h"
#include "platform/usb/instance_id.h"
#include "platform/win32_error.h"

namespace kwplat::usb {

namespace {

std::string hex4(uint32_t v) {
  char b[8];
  std::snprintf(b, sizeof b, "%04X", v & 0xFFFF);
  return b;
}

// Bytes 12 and 13 of the device descriptor, low byte first: 0x34, 0x12 gives 0x1234 and later
// "REV_1234". A descriptor shorter than 18 bytes gives 0.
uint16_t bcdDevice(const SnapDevice& d) {
  return d.descriptors.size() >= 18 ? static_cast<uint16_t>(d.descriptors[12] | d.descriptors[13] << 8) : 0;
}

std::string parentDeviceName(const std::string& name) {
  // "1-2.3" -> "1-2"; "1-2" -> "usb1"
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) return name.substr(0, dot);
  size_t dash = name.find('-');
  if (dash == std::string::npos) return {};
  return "usb" + name.substr(0, dash);
}

// Holds views only, so it must be filled from literals or constants that outlive it.
struct FunctionClass {
  std::string_view name, guid, description;
};

FunctionClass functionClass(uint8_t interfaceClass) {
  switch (interfaceClass) {
    case 0x01: return {setupclass::MediaName, setupclass::MediaGuid, "USB Audio Device"};
    case 0x03: return {setupclass::HidName, setupclass::HidGuid, "USB Input Device"};
    // 0x02 and 0x0A are the control and data sides of a CDC serial function; both are shown as
    // Ports.
    case 0x02:
    case 0x0A: return {setupclass::PortsName, setupclass::PortsGuid, "USB Serial Device"};
    default: return {setupclass::UsbName, setupclass::UsbGuid, "USB Device"};
  }
}

// The card gets no node of its own; its interfaces point to `node`, the function or device that
// owns it. The control interface is listed even for a card without playback or capture, and the
// PCM paths name device 0: card 1 with playback gives "/dev/snd/pcmC1D0p".
void addSoundInterfaces(std::vector<ViewInterface>& out, const SnapInterface& i, const std::string& node) {
  for (const auto& card : i.sound) {
    out.push_back({devclass::KsAudio, "/dev/snd/controlC" + std::to_string(card.card), node});
    if (card.playback) out.push_back({devclass::AudioRender, "/dev/snd/pcmC" + std::to_string(card.card) + "D0p", node});
    if (card.capture) out.push_back({devclass::AudioCapture, "/dev/snd/pcmC" + std::to_string(card.card) + "D0c", node});
  }
}

// Appends one device in a fixed order: the controller for a root hub, the device, then for each
// interface its function node, sound interfaces, HID nodes and serial nodes. Parents are linked by
// id text, so the snapshot is needed only to find the hub above; when that hub is absent the
// parent stays empty.
void addDevice(DeviceView& v, const Snapshot& s, const SnapDevice& d) {
  const uint16_t vid = d.vendorId(), pid = d.productId();
  const std::string rev = hex4(bcdDevice(d));
  ViewNode dev;
  dev.id = usbDeviceInstanceId(vid, pid, d.serial, d.name);
  dev.deviceName = d.name;
  // A root hub has nothing above it on the bus, so a controller node is made from its name.
  // hostControllers builds the same "usbhc:" and "hcd:" strings, and the two places must stay
  // equal for a controller to be found among the nodes.
  if (d.isRootHub()) {
    dev.parent = "USBHC\\" + d.name;
    ViewNode hc;
    hc.id = dev.parent;
    hc.className = setupclass::UsbName;
    hc.classGuid = setupclass::UsbGuid;
    hc.driver = "hcd:" + d.name;
    hc.description = "USB Host Controller " + (d.controller.empty() ? d.name : d.controller);
    v.nodes.push_back(hc);
    v.interfaces.push_back({devclass::UsbHostController, "usbhc:" + d.name, hc.id});
  } else if (const SnapDevice* hub = s.find(parentDeviceName(d.name))) {
    dev.parent = usbDeviceInstanceId(hub->vendorId(), hub->productId(), hub->serial, hub->name);
  }
  const bool composite = !d.isHub() && d.interfaceCount() > 1;
  dev.className = setupclass::UsbName;
  dev.classGuid = setupclass::UsbGuid;
  // Must equal what portDriverKey returns, as that string ties a port to its node.
  dev.driver = "usb:" + d.name;
  dev.hardwareId = "USB\\VID_" + hex4(vid) + "&PID_" + hex4(pid) + "&REV_" + rev;
  if (d.isRootHub()) dev.description = "USB Root Hub";
  else if (d.isHub()) dev.description = "Generic USB Hub";
  else if (composite) dev.description = "USB Composite Device";
  else if (!d.interfaces.empty()) dev.description = std::string(functionClass(d.interfaces[0].interfaceClass).description);
  else dev.description = "USB Device";
  v.nodes.push_back(dev);
  char busPath[32];
  // The remainders keep both numbers to three digits, so the path fits; bus 1, device 7 gives
  // "/dev/bus/usb/001/007".
  std::snprintf(busPath, sizeof busPath, "/dev/bus/usb/%03u/%03u", d.busnum % 1000, d.devnum % 1000);
  v.interfaces.push_back({devclass::UsbDevice, busPath, dev.id});
  if (d.isHub()) return;

  for (const auto& i : d.interfaces) {
    // Whatever hangs below this interface belongs to the function node of a composite device,
    // otherwise to the device itself.
    std::string owner = dev.id;
    if (composite) {
      ViewNode fn;
      fn.id = usbFunctionInstanceId(vid, pid, i.number, i.name);
      fn.parent = dev.id;
      fn.deviceName = d.name;
      FunctionClass fc = functionClass(i.interfaceClass);
      fn.className = fc.name;
      fn.classGuid = fc.guid;
      fn.description = fc.description;
      char mi[8];
      std::snprintf(mi, sizeof mi, "&MI_%02X", i.number);
      fn.hardwareId = dev.hardwareId + mi;
      fn.driver = "usbif:" + i.name;
      v.nodes.push_back(fn);
      owner = fn.id;
    }
    addSoundInterfaces(v.interfaces, i, owner);
    for (const auto& h : i.hid) {
      ViewNode hn;
      hn.id = hidInstanceId(vid, pid, composite ? i.number : -1, h.name);
      hn.parent = owner;
      hn.deviceName = d.name;
      hn.className = setupclass::HidName;
      hn.classGuid = setupclass::HidGuid;
      hn.description = "HID-compliant device";
      hn.hardwareId = "HID\\VID_" + hex4(vid) + "&PID_" + hex4(pid) + "&REV_" + rev;
      if (composite) {
        char mi[8];
        std::snprintf(mi, sizeof mi, "&MI_%02X", i.number);
        hn.hardwareId += mi;
      }
      hn.driver = "hid:" + h.name;
      v.nodes.push_back(hn);
      v.interfaces.push_back({devclass::Hid, "/dev/" + h.name, hn.id});
    }
    for (const auto& t : i.tty) {
      ViewNode tn;
      tn.id = ttyInstanceId(t);
      tn.parent = owner;
      tn.deviceName = d.name;
      tn.className = setupclass::PortsName;
      tn.classGuid = setupclass::PortsGuid;
      tn.description = "USB Serial Device (" + t + ")";
      tn.hardwareId = dev.hardwareId;
      tn.driver = "tty:" + t;
      v.nodes.push_back(tn);
      v.interfaces.push_back({devclass::ComPort, "/dev/" + t, tn.id});
    }
  }
}

}  // namespace

const ViewNode* DeviceView::find(const std::string& id) const {
  auto it = byId.find(id);
  return it == byId.end() ? nullptr : &nodes[it->second];
}

// The index is built after the last node is added, and hasChild after the index, since a node's
// children may come from a device further on in the snapshot.
DeviceView buildDeviceView(const Snapshot& snapshot) {
  DeviceView v;
  for (const auto& d : snapshot.devices) addDevice(v, snapshot, d);
  v.byId.reserve(v.nodes.size());
  // The first node of an id answers, as the search through the list did.
  for (size_t i = 0; i < v.nodes.size(); ++i) v.byId.emplace(v.nodes[i].id, i);
  for (const auto& m : v.nodes) {
    auto parent = v.byId.find(m.parent);
    if (parent != v.byId.end()) v.nodes[parent->second].hasChild = true;
  }
  return v;
}

// Runs addDevice on a view of its own, so the order is the same as in the full view; the
// controller interface that comes with a root hub is dropped, as it is not the device's own. An
// unknown name gives an empty list.
std::vector<ViewInterface> interfacesOfDevice(const Snapshot& snapshot, const std::string& deviceName) {
  std::vector<ViewInterface> out;
  const SnapDevice* d = snapshot.find(deviceName);
  if (!d) return out;
  DeviceView v;
  addDevice(v, snapshot, *d);
  for (const auto& i : v.interfaces)
    if (i.interfaceClass != devclass::UsbHostController) out.push_back(i);
  return out;
}

std::string childName(const std::string& hub, uint32_t port) {
  if (hub.rfind("usb", 0) == 0) return hub.substr(3) + "-" + std::to_string(port);
  return hub + "." + std::to_string(port);
}

SnapshotView::SnapshotView(Source source) : source_(std::move(source)) {}

// Fills a local snapshot first, so a failed source leaves the old snapshot and view in place.
// Sorting comes before the view is built because the nodes take their order from the devices.
uint32_t SnapshotView::refreshLocked() {
  Snapshot s;
  uint32_t rc = source_(s);
  if (rc != err::Success) return rc;
  s.sortDevices();
  snapshot_ = std::move(s);
  view_ = buildDeviceView(snapshot_);
  have_ = true;
  return err::Success;
}

uint32_t SnapshotView::ensureLocked() { return have_ ? err::Success : refreshLocked(); }

// In a scan, a first hostControllers call refreshes and sets the flag, and a following
// interfacesOf answers from the same snapshot. A failed refresh leaves the flag clear, so the next
// pass tries again; outside a scan each pass refreshes.
uint32_t SnapshotView::beginPassLocked() {
  if (scanDepth_ > 0 && scanHasSnapshot_ && have_) return err::Success;
  uint32_t rc = refreshLocked();
  if (rc == err::Success && scanDepth_ > 0) scanHasSnapshot_ = true;
  return rc;
}

// Scans nest, and the depth is shared by all threads using the object, so only the outermost begin
// asks for a new snapshot.
void SnapshotView::beginScan() {
  std::lock_guard lock(mutex_);
  if (scanDepth_++ == 0) scanHasSnapshot_ = false;
}

void SnapshotView::endScan() {
  std::lock_guard lock(mutex_);
  if (scanDepth_ > 0 && --scanDepth_ == 0) scanHasSnapshot_ = false;
}

// `f` runs under the mutex, so it must not call back into this object, which would lock the mutex
// twice, and must not keep the reference, since the next refresh replaces the snapshot.
uint32_t SnapshotView::withCurrent(const std::function<void(const Snapshot&)>& f) {
  std::lock_guard lock(mutex_);
  if (uint32_t rc = ensureLocked()) return rc;
  f(snapshot_);
  return err::Success;
}

// A fault recorded under an operation's name replaces the answer of that operation; Success means
// none is recorded.
uint32_t SnapshotView::fault(const SnapDevice& d, const char* op) const {
  auto it = d.faults.find(op);
  return it == d.faults.end() ? err::Success : it->second;
}

// Ports count from 1 to maxchild. Three results are possible: null with an error, null with
// Success for an empty port, or the device, so callers test `error` before the pointer.
const SnapDevice* SnapshotView::portDevice(const std::string& hub, uint32_t port, uint32_t& error) const {
  const SnapDevice* h = snapshot_.find(hub);
  if (!h || !h->isHub()) {
    error = err::FileNotFound;
    return nullptr;
  }
  if (port == 0 || port > h->maxchild) {
    error = err::InvalidParameter;
    return nullptr;
  }
  error = err::Success;
  return snapshot_.find(childName(hub, port));
}

uint32_t SnapshotView::hostControllers(std::vector<HostController>& out) {
  std::lock_guard lock(mutex_);
  out.clear();
  if (uint32_t rc = beginPassLocked()) return rc;
  for (const auto& d : snapshot_.devices)
    if (d.isRootHub()) out.push_back({"usbhc:" + d.name, "hcd:" + d.name, d.name});
  return err::Success;
}

uint32_t SnapshotView::hubPortCount(const std::string& hub, uint32_t& ports) {
  std::lock_guard lock(mutex_);
  ports = 0;
  if (uint32_t rc = ensureLocked()) return rc;
  const SnapDevice* h = snapshot_.find(hub);
  if (!h || !h->isHub()) return err::FileNotFound;
  if (uint32_t rc = fault(*h, "hubPortCount")) return rc;
  ports = h->maxchild;
  return err::Success;
}

uint32_t SnapshotView::portConnection(const std::string& hub, uint32_t port, PortConnection& out) {
  std::lock_guard lock(mutex_);
  out = {};
  if (uint32_t rc = ensureLocked()) return rc;
  uint32_t rc;
  const SnapDevice* d = portDevice(hub, port, rc);
  if (rc) return rc;
  // An empty port is a valid answer here and leaves `out` at its defaults; the other port queries
  // report DeviceNotConnected.
  if (!d) return err::Success;
  if (uint32_t f = fault(*d, "portConnection")) return f;
  out.status = ConnectionStatus::DeviceConnected;
  out.isHub = d->isHub();
  for (size_t i = 0; i < out.deviceDescriptor.size() && i < d->descriptors.size(); ++i)
    out.deviceDescriptor[i] = d->descriptors[i];
  return err::Success;
}

uint32_t SnapshotView::portDriverKey(const std::string& hub, uint32_t port, std::string& out) {
  std::lock_guard lock(mutex_);
  out.clear();
  if (uint32_t rc = ensureLocked()) return rc;
  uint32_t rc;
  const SnapDevice* d = portDevice(hub, port, rc);
  if (rc) return rc;
  if (!d) return err::DeviceNotConnected;
  if (uint32_t f = fault(*d, "portDriverKey")) return f;
  out = "usb:" + d->name;
  return err::Success;
}

uint32_t SnapshotView::portHubName(const std::string& hub, uint32_t port, std::string& out) {
  std::lock_guard lock(mutex_);
  out.clear();
  if (uint32_t rc = ensureLocked()) return rc;
  uint32_t rc;
  const SnapDevice* d = portDevice(hub, port, rc);
  if (rc) return rc;
  if (!d) return err::DeviceNotConnected;
  if (!d->isHub()) return err::InvalidParameter;
  // The name serves as `hub` in the next calls, which lets a walk go one level down.
  out = d->name;
  return err::Success;
}

uint32_t SnapshotView::descriptor(const std::string& hub, uint32_t port, uint16_t wValue, uint16_t wIndex,
                                  uint16_t wLength, std::vector<uint8_t>& out) {
  (void)wIndex;  // the kernel already chose the first language, as the walk does
  std::lock_guard lock(mutex_);
  out.clear();
  if (uint32_t rc = ensureLocked()) return rc;
  uint32_t rc;
  const SnapDevice* d = portDevice(hub, port, rc);
  if (rc) return rc;
  if (!d) return err::DeviceNotConnected;
  if (uint32_t f = fault(*d, "descriptor")) return f;
  return answerGetDescriptor(*d, wValue, wLength, out);
}

uint32_t SnapshotView::interfacesOf(const Guid& interfaceClass, std::vector<DeviceInterface>& out) {
  std::lock_guard lock(mutex_);
  out.clear();
  if (uint32_t rc = beginPassLocked()) return rc;
  for (const auto& i : view_.interfaces)
    if (i.interfaceClass == interfaceClass) out.push_back({i.path, i.node});
  return err::Success;
}

uint32_t SnapshotView::allNodes(std::vector<DevNode>& out) {
  std::lock_guard lock(mutex_);
  out.clear();
  if (uint32_t rc = beginPassLocked()) return rc;
  for (const auto& n : view_.nodes) out.push_back(n.id);
  return err::Success;
}

uint32_t SnapshotView::instanceId(const DevNode& node, std::string& out) {
  std::lock_guard lock(mutex_);
  out.clear();
  if (uint32_t rc = ensureLocked()) return rc;
  if (!view_.find(node)) return err::FileNotFound;
  out = node;
  return err::Success;
}

uint32_t SnapshotView::parent(const DevNode& node, DevNode& out) {
  std::lock_guard lock(mutex_);
  out.clear();
  if (uint32_t rc = ensureLocked()) return rc;
  const ViewNode* n = view_.find(node);
  if (!n || n->parent.empty()) return err::FileNotFound;
  out = n->parent;
  return err::Success;
}

uint32_t SnapshotView::hasChild(const DevNode& node, bool& out) {
  std::lock_guard lock(mutex_);
  out = false;
  if (uint32_t rc = ensureLocked()) return rc;
  const ViewNode* n = view_.find(node);
  if (!n) return err::FileNotFound;
  out = n->hasChild;
  return err::Success;
}

uint32_t SnapshotView::property(const DevNode& node, NodeProperty which, std::string& out) {
  std::lock_guard lock(mutex_);
  out.clear();
  if (uint32_t rc = ensureLocked()) return rc;
  const ViewNode* n = view_.find(node);
  if (!n) return err::FileNotFound;
  if (const SnapDevice* d = snapshot_.find(n->deviceName))
    if (uint32_t f = fault(*d, "property")) return f;
  switch (which) {
    case NodeProperty::DeviceDesc: out = n->description; break;
    case NodeProperty::HardwareId: out = n->hardwareId; break;
    case NodeProperty::Class: out = n->className; break;
    case NodeProperty::ClassGuid: out = n->classGuid; break;
    case NodeProperty::Driver: out = n->driver; break;
    case NodeProperty::FriendlyName: break;
  }
  // An empty text counts as absent: FriendlyName is never filled, and a controller node has no
  // hardware id.
  return out.empty() ? err::NotFound : err::Success;
}

}  // namespace kwplat::usb
