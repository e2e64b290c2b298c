/*
 * Builds the device tree in passes over one backend. enumerateUsbHostControllers goes first and
 * fills the tree with records; the two collect passes then hang interfaces and device nodes under
 * them, matching by driver key, so on an empty tree they attach nothing. Both end in
 * attachInterfaceEntry, which either appends an entry or completes an equal one. Read failures
 * below the controller list don't stop the walk: they are noted in the WalkOutcome, whose mayHide
 * later tells whether a missing device may merely be unread.
 */
#include "modules/deviceprovider/usb_device_tree.h"

#include <algorithm>

#include "platform/text.h"
#include "platform/win32_error.h"

namespace err = kwplat::err;
using kwplat::usb::NodeProperty;

namespace Tamsel {

namespace {

// Bounds the port loop whatever count a hub reports: a count of 5000 walks ports 1 to 999.
constexpr uint32_t kMaxPorts = 999;
constexpr uint32_t kMaxParentSteps = 8;
// A string descriptor's length is one byte, so it can't exceed 255 bytes; this request leaves room
// for a whole one.
constexpr uint16_t kStringRequestLength = 510;

std::u16string wide(const std::string& s) { return kwplat::toUtf16(s); }

bool equalNoCase(const std::u16string& a, const std::u16string& b) { return kwplat::equalsIgnoreAsciiCase(a, b); }

// An empty vendor list accepts every vendor.
bool accepted(const std::vector<uint16_t>& vendors, uint16_t vendorId) {
  return vendors.empty() || std::find(vendors.begin(), vendors.end(), vendorId) != vendors.end();
}

// USB descriptors store 16-bit values low byte first: bytes 34 12 give 0x1234.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Index 0 means the device has no such string, so nothing is requested. A failed request or a
// malformed answer also gives empty text, and the record is kept without it.
std::u16string readString(kwplat::DeviceBackend& b, const std::string& hub, uint32_t port, uint8_t index,
                          uint16_t language) {
  if (index == 0) return {};
  std::vector<uint8_t> raw;
  if (b.topology->descriptor(hub, port, static_cast<uint16_t>(0x0300 | index), language, kStringRequestLength, raw))
    return {};
  std::u16string out;
  if (!parseStringDescriptor(raw, out)) return {};
  return out;
}

// Empty text stands for both a missing property and a failed read; callers can't tell the two
// apart.
std::u16string nodeProperty(kwplat::DeviceBackend& b, const kwplat::usb::DevNode& node, NodeProperty which) {
  std::string value;
  if (b.nodes->property(node, which, value)) return {};
  return wide(value);
}

std::u16string nodeInstanceId(kwplat::DeviceBackend& b, const kwplat::usb::DevNode& node) {
  std::string value;
  if (b.nodes->instanceId(node, value)) return {};
  return wide(value);
}

// Each part is read on its own, so an entry comes back even when some reads fail, with those
// fields empty. Path, interface class and the numbers are left for the caller.
UsbInterfaceEntry nodeEntry(kwplat::DeviceBackend& b, const kwplat::usb::DevNode& node) {
  UsbInterfaceEntry e;
  e.instanceId = nodeInstanceId(b, node);
  kwplat::usb::DevNode parent;
  if (b.nodes->parent(node, parent) == err::Success) e.parentInstanceId = nodeInstanceId(b, parent);
  e.hardwareId = nodeProperty(b, node, NodeProperty::HardwareId);
  e.deviceClass = nodeProperty(b, node, NodeProperty::Class);
  e.classGuid = nodeProperty(b, node, NodeProperty::ClassGuid);
  e.name = nodeProperty(b, node, NodeProperty::FriendlyName);
  e.description = nodeProperty(b, node, NodeProperty::DeviceDesc);
  return e;
}

// Up to eight parents, trying each one's driver key.
void attachThroughParents(kwplat::DeviceBackend& b, UsbDeviceTree& tree, const UsbInterfaceEntry& entry,
                          const kwplat::usb::DevNode& node) {
  // Starts at the node's parent, never the node itself, so an entry attached here has level 1 to
  // 8. The climb ends early at the top of the tree or at the first parent without a readable
  // driver key, and the entry is then dropped.
  kwplat::usb::DevNode current = node;
  for (uint32_t level = 1; level <= kMaxParentSteps; ++level) {
    kwplat::usb::DevNode parent;
    if (b.nodes->parent(current, parent)) return;
    std::string key;
    if (b.nodes->property(parent, NodeProperty::Driver, key)) return;
    if (attachInterfaceEntry(tree, entry, wide(key), level)) return;
    current = parent;
  }
}

// The test is one-sided: an empty field in `add` matches anything, but an empty field in `have`
// doesn't match a filled one. A bare node without a path therefore merges into an interface entry
// already there, while an interface with a path arriving after its bare node becomes a second
// entry.
bool sameEntry(const UsbInterfaceEntry& have, const UsbInterfaceEntry& add) {
  if (have.vendorId != add.vendorId || have.productId != add.productId) return false;
  auto matches = [](const std::u16string& mine, const std::u16string& theirs) {
    return theirs.empty() || equalNoCase(mine, theirs);
  };
  return matches(have.instanceId, add.instanceId) && matches(have.hardwareId, add.hardwareId) &&
         matches(have.classGuid, add.classGuid) && matches(have.path, add.path) &&
         matches(have.serialNumber, add.serialNumber) && matches(have.parentInstanceId, add.parentInstanceId) &&
         matches(have.deviceDriverKey, add.deviceDriverKey);
}

// Fills only what is still empty or zero, so the first value found wins. The existing entry also
// keeps its own level and interface class.
void complete(UsbInterfaceEntry& have, const UsbInterfaceEntry& add) {
  auto fill = [](std::u16string& mine, const std::u16string& theirs) {
    if (mine.empty()) mine = theirs;
  };
  auto fillNumber = [](uint16_t& mine, uint16_t theirs) {
    if (mine == 0) mine = theirs;
  };
  fill(have.path, add.path);
  fill(have.serialNumber, add.serialNumber);
  fill(have.name, add.name);
  fill(have.description, add.description);
  fill(have.hardwareId, add.hardwareId);
  fill(have.manufacturer, add.manufacturer);
  fill(have.portName, add.portName);
  fillNumber(have.vendorId, add.vendorId);
  fillNumber(have.productId, add.productId);
  fillNumber(have.usage, add.usage);
  fillNumber(have.usagePage, add.usagePage);
  fillNumber(have.inputReportLength, add.inputReportLength);
  fillNumber(have.outputReportLength, add.outputReportLength);
  fillNumber(have.featureReportLength, add.featureReportLength);
}

}  // namespace

std::u16string guidToString(const kwplat::Guid& g) { return wide(kwplat::guidToString(g)); }

bool isAudioInterfaceClass(const std::u16string& interfaceClass) {
  // Bare nodes carry no interface class and are never audio.
  if (interfaceClass.empty()) return false;
  return equalNoCase(interfaceClass, Tamsel::guidToString(kwplat::devclass::AudioRender)) ||
         equalNoCase(interfaceClass, Tamsel::guidToString(kwplat::devclass::AudioCapture)) ||
         equalNoCase(interfaceClass, u"{6994ad04-93ef-11d0-a3cc-00a0c9223196}");
}

bool isHidInterfaceClass(const std::u16string& interfaceClass) {
  return equalNoCase(interfaceClass, u"{4d1e55b2-f16f-11cf-88cb-001111000030}");
}

bool parseStringDescriptor(std::span<const uint8_t> raw, std::u16string& out) {
  out.clear();
  if (raw.size() < 2) return false;
  const size_t bLength = raw[0];
  if (bLength < 2 || raw[1] != 3) return false;
  // Trusts neither length alone. With bLength 10 but 6 bytes returned, usable is 6 and 2 units are
  // read; an odd trailing byte is dropped by the division.
  const size_t usable = std::min(bLength, raw.size());
  const size_t units = (usable - 2) / 2;
  for (size_t i = 0; i < units; ++i) {
    char16_t c = le16(&raw[2 + 2 * i]);
    if (c == 0) break;
    out.push_back(c);
  }
  return true;
}

bool parseLanguageIds(std::span<const uint8_t> raw, uint16_t& firstLanguage) {
  // Four bytes are the two-byte header plus one language id. The output is written only on
  // success.
  if (raw.size() < 4 || raw[0] < 4 || raw[1] != 3) return false;
  firstLanguage = le16(&raw[2]);
  return true;
}

bool parseConfigurationHeader(std::span<const uint8_t> raw, uint16_t& totalLength) {
  if (raw.size() != 9 || raw[1] != 2) return false;
  uint16_t total = le16(&raw[2]);
  // The total counts the 9-byte header itself, so a smaller value can't be valid. It becomes the
  // length of the second request in walkUsbHubPorts.
  if (total < 9) return false;
  totalLength = total;
  return true;
}

bool WalkOutcome::mayHide(const UsbDeviceRecord& listed) const {
  auto walked = [&](const std::u16string& hub) {
    return std::any_of(walkedHubs.begin(), walkedHubs.end(), [&](const std::u16string& h) { return equalNoCase(h, hub); });
  };
  for (const auto& g : gapList) {
    // A gap with a driver key concerns that one device, so it must not fall through to the hub and
    // controller tests, which would spare its neighbours too.
    if (!g.driverKey.empty()) {
      if (equalNoCase(listed.driverKey, g.driverKey)) return true;
      continue;
    }
    if (!equalNoCase(listed.controllerPath, g.controllerPath)) continue;
    if (g.hubName.empty()) return true;  // the whole controller
    // A port of this hub, or a hub below it: its devices, and those on hubs the
    // walk never reached.
    if (equalNoCase(listed.hubName, g.hubName) || !walked(listed.hubName)) return true;
  }
  return false;
}

WalkOutcome enumerateUsbHostControllers(kwplat::DeviceBackend& backend, UsbDeviceTree& tree,
                                        const std::vector<uint16_t>& acceptedVendorIds) {
  WalkOutcome outcome;
  std::vector<kwplat::usb::HostController> controllers;
  // Only a failed controller list sets the status. Later failures become gaps, so the other
  // controllers are still walked.
  if (uint32_t rc = backend.topology->hostControllers(controllers)) {
    outcome.status = rc;
    return outcome;
  }
  for (const auto& hc : controllers) {
    // Without a driver key or root hub name there is nothing to walk. The gap names only the
    // controller, so mayHide covers every device listed on it.
    if (hc.hcdDriverKey.empty() || hc.rootHubName.empty()) {
      outcome.gap(err::FileNotFound, {wide(hc.path), {}, {}});
      continue;
    }
    uint32_t ports = 0;
    if (uint32_t rc = backend.topology->hubPortCount(hc.rootHubName, ports)) {
      outcome.gap(rc, {wide(hc.path), {}, {}});
      continue;
    }
    (void)walkUsbHubPorts(backend, tree, acceptedVendorIds, wide(hc.path), wide(hc.hcdDriverKey), hc.rootHubName, 0,
                          ports, outcome);
  }
  return outcome;
}

uint32_t walkUsbHubPorts(kwplat::DeviceBackend& backend, UsbDeviceTree& tree,
                         const std::vector<uint16_t>& acceptedVendorIds, const std::u16string& controllerPath,
                         const std::u16string& hubDriverKey, const std::string& hubName, uint16_t level,
                         uint32_t portCount, WalkOutcome& outcome) {
  auto& topo = *backend.topology;
  uint32_t status = 0;
  const std::u16string hubText = wide(hubName);
  // Entered before its ports are read: a hub with failing ports still counts as walked, and its
  // own devices are covered by the gaps that name it.
  outcome.walkedHubs.push_back(hubText);
  for (uint32_t port = 1; port <= std::min(portCount, kMaxPorts); ++port) {
    kwplat::usb::PortConnection conn;
    if ((status = topo.portConnection(hubName, port, conn))) {
      outcome.gap(status, {controllerPath, hubText, {}});
      continue;
    }
    // Empty ports and devices that aren't in the connected state are passed over without a gap, so
    // a device missing there counts as absent.
    if (!conn.isHub && conn.status != kwplat::usb::ConnectionStatus::DeviceConnected) continue;
    std::string driverKey;
    if ((status = topo.portDriverKey(hubName, port, driverKey))) {
      outcome.gap(status, {controllerPath, hubText, {}});
      continue;
    }
    // A hub gets no record of its own, whatever its vendor. Its driver key is handed down as the
    // hubDriverKey of the devices plugged into it.
    if (conn.isHub) {
      std::string childHub;
      uint32_t childPorts = 0;
      // The second call needs the name from the first and is skipped when that fails. If the
      // child's name is known the gap goes on the child, so devices plugged straight into this hub
      // can still be seen as removed; without a name the gap falls on this hub.
      if ((status = topo.portHubName(hubName, port, childHub)) ||
          (status = topo.hubPortCount(childHub, childPorts))) {
        outcome.gap(status, {controllerPath, childHub.empty() ? hubText : wide(childHub), {}});
        continue;
      }
      (void)walkUsbHubPorts(backend, tree, acceptedVendorIds, controllerPath, wide(driverKey), childHub,
                            static_cast<uint16_t>(level + 1), childPorts, outcome);
      continue;
    }
    // Offsets follow the USB device descriptor: vendor at 8, product at 10, the string indexes at
    // 14 to 16 and the number of configurations at 17.
    const uint8_t* dd = conn.deviceDescriptor.data();
    const uint16_t vendorId = le16(dd + 8);
    // Checked before any descriptor request, so devices of other vendors are not queried further
    // and can't leave descriptor gaps.
    if (!accepted(acceptedVendorIds, vendorId)) continue;

    // Configuration 0: its header for the total length, then the whole of it
    // for bNumInterfaces.
    std::vector<uint8_t> header, config;
    uint16_t total = 0;
    // The high byte of 0x0200 is the descriptor type, 2 for a configuration, and the low byte is
    // the index. A header with bytes 20 00 at offset 2 gives a total of 32, which the next request
    // asks for.
    if ((status = topo.descriptor(hubName, port, 0x0200, 0, 9, header)) == 0 &&
        !parseConfigurationHeader(header, total))
      status = err::InvalidData;
    // Byte 4 holds the interface count, so at least 5 bytes must have come back; a configuration
    // shorter than its total is still accepted.
    if (status == 0 && (status = topo.descriptor(hubName, port, 0x0200, 0, total, config)) == 0 && config.size() < 5)
      status = err::InvalidData;
    // The driver key in the gap limits its effect to this one device.
    if (status) {
      // An accepted device we could not read: still plugged in.
      outcome.gap(status, {controllerPath, hubText, wide(driverKey)});
      continue;
    }

    UsbDeviceRecord r;
    r.controllerPath = controllerPath;
    r.hubDriverKey = hubDriverKey;
    r.hubName = wide(hubName);
    r.driverKey = wide(driverKey);
    r.vendorId = vendorId;
    r.productId = le16(dd + 10);
    r.level = level;
    r.configurationCount = dd[17];
    r.interfaceCount = config[4];
    std::vector<uint8_t> langs;
    uint16_t language = 0;
    // Strings are requested in the first language the device lists. If that list can't be read the
    // texts stay empty, but the device is still recorded and no gap is noted.
    if (topo.descriptor(hubName, port, 0x0300, 0, kStringRequestLength, langs) == 0 &&
        parseLanguageIds(langs, language)) {
      r.manufacturer = readString(backend, hubName, port, dd[14], language);
      r.product = readString(backend, hubName, port, dd[15], language);
      r.serialNumber = readString(backend, hubName, port, dd[16], language);
    }
    tree.push_back(std::move(r));
  }
  // Each port overwrites the status, so an earlier failure can be followed by 0 here. The walk's
  // own callers ignore it and go by the gaps.
  return status;
}

bool attachInterfaceEntry(UsbDeviceTree& tree, UsbInterfaceEntry entry, const std::u16string& driverKey,
                          uint32_t level) {
  // Only the first record with this key is used. A false result lets attachThroughParents try the
  // next parent up.
  auto record = std::find_if(tree.begin(), tree.end(),
                             [&](const UsbDeviceRecord& r) { return equalNoCase(r.driverKey, driverKey); });
  if (record == tree.end()) return false;
  entry.deviceDriverKey = record->driverKey;
  // Must come before the comparison below: sameEntry requires equal ids, and a device node brings
  // none of its own. Ids read from a HID interface are kept.
  if (entry.vendorId == 0) entry.vendorId = record->vendorId;
  if (entry.productId == 0) entry.productId = record->productId;
  entry.level = level;
  for (auto& have : record->interfaces) {
    if (sameEntry(have, entry)) {
      complete(have, entry);
      return true;
    }
  }
  record->interfaces.push_back(std::move(entry));
  return true;
}

uint32_t collectHidDeviceRecords(kwplat::DeviceBackend& backend, UsbDeviceTree& tree,
                                 const std::vector<uint16_t>& acceptedVendorIds, const kwplat::Guid& interfaceClass,
                                 const std::u16string* path, const PortNameReader& readPortName) {
  // Port names are read only for these two classes and only when a reader was passed in.
  const bool portClass = readPortName && (interfaceClass == kwplat::devclass::UsbDevice ||
                                          interfaceClass == kwplat::devclass::ComPort);
  const std::u16string classText = Tamsel::guidToString(interfaceClass);
  std::vector<kwplat::usb::DeviceInterface> list;
  if (uint32_t rc = backend.nodes->interfacesOf(interfaceClass, list)) return rc;
  const bool hidClass = interfaceClass == kwplat::devclass::Hid;
  uint32_t status = 0;
  for (const auto& iface : list) {
    const std::u16string ifacePath = wide(iface.path);
    // The path filters the full class list, so a path that is no longer present attaches nothing
    // and still returns 0.
    if (path && !equalNoCase(ifacePath, *path)) continue;
    UsbInterfaceEntry entry = nodeEntry(backend, iface.node);
    if (portClass) (void)readPortName(backend, iface.node, entry.portName);
    entry.interfaceClass = classText;
    entry.path = ifacePath;
    if (hidClass) {
      std::unique_ptr<kwplat::hid::IHidDevice> dev;
      if (backend.hid->open(iface.path, false, dev)) continue;  // not ours to read: skipped
      // Resets the result for each HID interface that opens, so the last one opened decides it: a
      // foreign vendor followed by an accepted one gives 0, the reverse gives NotFound with the
      // accepted one still attached.
      status = 0;
      // Drops the friendly name taken from the node, so a HID entry's name is the product string
      // or nothing.
      entry.name.clear();
      entry.serialNumber.clear();
      entry.manufacturer.clear();
      kwplat::hid::HidAttributes attrs;
      // An interface whose attributes cannot be read is skipped on its own; it
      // must not decide the outcome of the scan for every other device.
      if (dev->attributes(attrs)) continue;
      if (!accepted(acceptedVendorIds, attrs.vendorId)) {
        status = err::NotFound;
        continue;
      }
      kwplat::hid::HidCaps caps;
      // Unreadable capabilities leave usage and report lengths at 0; the entry is attached all the
      // same.
      if (dev->caps(caps) == 0) {
        entry.usage = caps.usage;
        entry.usagePage = caps.usagePage;
        entry.inputReportLength = caps.inputReportLength;
        entry.outputReportLength = caps.outputReportLength;
        entry.featureReportLength = caps.featureReportLength;
      }
      std::u16string text;
      if (dev->product(text) == 0) entry.name = text;
      if (dev->manufacturer(text) == 0) entry.manufacturer = text;
      if (dev->serialNumber(text) == 0) entry.serialNumber = text;
      entry.vendorId = attrs.vendorId;
      entry.productId = attrs.productId;
    }
    bool hasChild = false;
    // Only leaf nodes are attached. If the child query itself fails, the node is treated as a
    // leaf.
    if (backend.nodes->hasChild(iface.node, hasChild) == 0 && hasChild) continue;
    // Tested this late so that the vendor result above is worked out even when no record exists.
    if (tree.empty()) continue;
    attachThroughParents(backend, tree, entry, iface.node);
  }
  return status;
}

uint32_t collectInterfaceEntries(kwplat::DeviceBackend& backend, UsbDeviceTree& tree, const kwplat::Guid& interfaceClass,
                                 const PortNameReader& readPortName) {
  std::vector<kwplat::usb::DevNode> nodes;
  // Listed before the empty-tree test, so a failing node list is reported even when there is
  // nothing to attach to.
  if (uint32_t rc = backend.nodes->allNodes(nodes)) return rc;
  if (tree.empty()) return 0;
  const bool portClass = readPortName && (interfaceClass == kwplat::devclass::UsbDevice ||
                                          interfaceClass == kwplat::devclass::ComPort);
  for (const auto& node : nodes) {
    UsbInterfaceEntry entry = nodeEntry(backend, node);
    if (portClass) (void)readPortName(backend, node, entry.portName);
    // The node's own driver key comes first, at level 0, which catches the device's own node.
    // Other nodes, such as those of its interfaces, reach the record through a parent; nodes that
    // find none are dropped.
    if (attachInterfaceEntry(tree, entry, nodeProperty(backend, node, NodeProperty::Driver), 0)) continue;
    attachThroughParents(backend, tree, entry, node);
  }
  return 0;
}

}  // namespace Tamsel
