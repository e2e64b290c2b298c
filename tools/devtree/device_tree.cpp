/*
 * Writes a backend's devices as text in three sections, asking its topology, nodes and hid parts
 * in turn. The topology section starts at each controller's root hub and goes down hub by hub; the
 * nodes section works the other way and climbs parents to find each node's level. An error on one
 * hub, port or HID device is printed in its place and the listing goes on, while a failed list of
 * controllers, nodes or interfaces ends it with that error. Lines go straight to the stream, so an
 * early end leaves the part already written.
 */
#include "tools/devtree/device_tree.h"

#include <cstdio>

#include "platform/text.h"
#include "platform/win32_error.h"

namespace kwtools {

namespace {

// Keeps the low 16 bits and pads to four lowercase digits: 0x1F gives "001f".
std::string hex4(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof b, "%04x", v & 0xFFFF);
  return b;
}

// Fetches the list of languages first and then the string in the first language listed. Index 0
// means that the device has no such string; a failed request or malformed answer also gives an
// empty text, so the caller cannot tell these apart.
std::string stringDescriptor(kwplat::usb::IUsbTopology& t, const std::string& hub, uint32_t port, uint8_t index) {
  if (index == 0) return "";
  std::vector<uint8_t> langs, s;
  // The high byte of 0x0300 is the descriptor type, 3 for strings, and the low byte the index. A
  // usable answer needs four bytes: length, type and one language id, such as 09 04 for 0x0409.
  if (t.descriptor(hub, port, 0x0300, 0, 510, langs) || langs.size() < 4 || langs[1] != 3) return "";
  uint16_t lang = static_cast<uint16_t>(langs[2] | langs[3] << 8);
  if (t.descriptor(hub, port, static_cast<uint16_t>(0x0300 | index), lang, 510, s) || s.size() < 2 || s[1] != 3) return "";
  std::u16string text;
  // Stops at the end of the bytes received or at the length the descriptor states in byte 0,
  // whichever comes first; i + 1 keeps an odd last byte from being read as half a unit.
  for (size_t i = 2; i + 1 < s.size() && i < s[0]; i += 2) {
    char16_t c = static_cast<char16_t>(s[i] | s[i + 1] << 8);
    if (!c) break;
    text += c;
  }
  return kwplat::toUtf8(text);
}

// Prints one hub and its connected ports, and calls itself for each hub found on a port. The
// indent follows the level: the root hub at level 0 has 2 spaces and its ports 4, a hub below it 4
// and 6.
void walkHub(kwplat::usb::IUsbTopology& t, const std::string& hub, unsigned level, std::ostream& out) {
  uint32_t ports = 0;
  if (uint32_t rc = t.hubPortCount(hub, ports)) {
    out << std::string(2 * level + 2, ' ') << "hub " << hub << " error " << rc << "\n";
    return;
  }
  out << std::string(2 * level + 2, ' ') << "hub " << hub << " level " << level << " ports " << ports << "\n";
  // Ports are numbered from 1. The second bound limits the loop whatever count the hub reports.
  for (uint32_t p = 1; p <= ports && p <= 999; ++p) {
    kwplat::usb::PortConnection c;
    std::string indent(2 * level + 4, ' ');
    if (uint32_t rc = t.portConnection(hub, p, c)) {
      out << indent << "port " << p << " error " << rc << "\n";
      continue;
    }
    if (c.status != kwplat::usb::ConnectionStatus::DeviceConnected) continue;
    std::string key;
    // The error is kept and printed where the key would stand, so a device without a readable
    // driver key still gets its line.
    uint32_t keyRc = t.portDriverKey(hub, p, key);
    const auto& d = c.deviceDescriptor;
    // Fixed offsets of the USB device descriptor: vendor id at 8, product id at 10, both low byte
    // first, and the string indexes for manufacturer, product and serial at 14, 15 and 16.
    out << indent << "port " << p << " " << hex4(d[8] | d[9] << 8) << ":" << hex4(d[10] | d[11] << 8)
        << (c.isHub ? " hub" : " device") << " driver " << (keyRc ? "error " + std::to_string(keyRc) : key);
    if (c.isHub) {
      std::string name;
      // Ends the port's line before the recursion, so that the lower hub starts on a line of its
      // own.
      out << "\n";
      if (t.portHubName(hub, p, name) == 0) walkHub(t, name, level + 1, out);
      continue;
    }
    std::vector<uint8_t> cfg;
    // Asks only for the 9-byte header of the first configuration, where byte 4 is the number of
    // interfaces. A failed or short answer prints "?".
    uint32_t cfgRc = t.descriptor(hub, p, 0x0200, 0, 9, cfg);
    out << " interfaces " << (cfgRc || cfg.size() < 9 ? std::string("?") : std::to_string(cfg[4]))
        << " manufacturer \"" << stringDescriptor(t, hub, p, d[14]) << "\" product \""
        << stringDescriptor(t, hub, p, d[15]) << "\" serial \"" << stringDescriptor(t, hub, p, d[16]) << "\"\n";
  }
}

// Level 0 is the USB device node itself, 1 a node directly below it, and so on. The result is 99
// if no such node is found within 8 steps up; the limit also ends the walk if parents form a loop.
unsigned levelOf(kwplat::usb::IDeviceNodes& n, const std::string& node) {
  // Parent steps up to the USB device node (driver key "usb:...").
  std::string cur = node, driver;
  for (unsigned level = 0; level <= 8; ++level) {
    if (n.property(cur, kwplat::usb::NodeProperty::Driver, driver) == 0 && driver.rfind("usb:", 0) == 0) return level;
    std::string parent;
    if (n.parent(cur, parent)) break;
    cur = parent;
  }
  return 99;
}

}  // namespace

uint32_t printDeviceTree(kwplat::DeviceBackend& b, std::ostream& out) {
  std::vector<kwplat::usb::HostController> hcs;
  if (uint32_t rc = b.topology->hostControllers(hcs)) return rc;
  out << "topology\n";
  for (const auto& hc : hcs) {
    out << "  controller " << hc.path << " hcd " << hc.hcdDriverKey << " root " << hc.rootHubName << "\n";
    walkHub(*b.topology, hc.rootHubName, 0, out);
  }
  std::vector<kwplat::usb::DevNode> nodes;
  if (uint32_t rc = b.nodes->allNodes(nodes)) return rc;
  out << "nodes\n";
  for (const auto& node : nodes) {
    // Declared inside the loop so that no value carries over from the node before. The results of
    // the calls are ignored because a node may lack some of these properties and should still be
    // listed.
    std::string id, cls, guid, driver, parent, desc, hw;
    (void)b.nodes->instanceId(node, id);
    (void)b.nodes->property(node, kwplat::usb::NodeProperty::Class, cls);
    (void)b.nodes->property(node, kwplat::usb::NodeProperty::ClassGuid, guid);
    (void)b.nodes->property(node, kwplat::usb::NodeProperty::Driver, driver);
    (void)b.nodes->property(node, kwplat::usb::NodeProperty::DeviceDesc, desc);
    (void)b.nodes->property(node, kwplat::usb::NodeProperty::HardwareId, hw);
    (void)b.nodes->parent(node, parent);
    bool child = false;
    (void)b.nodes->hasChild(node, child);
    out << "  " << id << "\n    class " << cls << " " << guid << " driver " << driver << " level "
        << levelOf(*b.nodes, node) << (child ? " has-children" : "") << "\n    parent " << parent << "\n    desc \""
        << desc << "\" hwid " << hw << "\n";
  }
  out << "interfaces\n";
  // The fixed order of this array sets the order of the section's classes, which keeps listings of
  // two backends comparable.
  const kwplat::Guid classes[] = {kwplat::devclass::UsbHostController, kwplat::devclass::UsbDevice,
                                  kwplat::devclass::Hid, kwplat::devclass::KsAudio, kwplat::devclass::AudioRender,
                                  kwplat::devclass::AudioCapture, kwplat::devclass::ComPort};
  for (const auto& cls : classes) {
    std::vector<kwplat::usb::DeviceInterface> list;
    if (uint32_t rc = b.nodes->interfacesOf(cls, list)) return rc;
    for (const auto& i : list) {
      out << "  " << kwplat::guidToString(cls) << " " << i.path << " node " << i.node << "\n";
      if (cls != kwplat::devclass::Hid) continue;
      // Belongs to one pass of the loop, so each device is released before the next is opened.
      std::unique_ptr<kwplat::hid::IHidDevice> dev;
      kwplat::hid::HidCaps caps;
      kwplat::hid::HidAttributes attrs;
      std::u16string product;
      if (uint32_t rc = b.hid->open(i.path, false, dev)) {
        out << "    open error " << rc << "\n";
      } else if (uint32_t crc = dev->caps(caps)) {
        out << "    caps error " << crc << "\n";
      } else {
        (void)dev->attributes(attrs);
        (void)dev->product(product);
        out << "    caps usage " << hex4(caps.usage) << " page " << hex4(caps.usagePage) << " input "
            << caps.inputReportLength << " output " << caps.outputReportLength << " feature "
            << caps.featureReportLength << " ids " << (caps.usesReportIds ? "yes" : "no") << " attributes "
            << hex4(attrs.vendorId) << ":" << hex4(attrs.productId) << " product \"" << kwplat::toUtf8(product)
            << "\"\n";
      }
    }
  }
  return kwplat::err::Success;
}

}  // namespace kwtools
