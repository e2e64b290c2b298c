// A picture of the USB devices below the host controllers, as Linux describes
// them in sysfs: devices, their interfaces, and the hidraw, sound and tty nodes
// that drivers hang under the interfaces. The real backend reads it from sysfs;
// the device simulator makes it from its device models. One view turns it into
// the Windows-shaped topology and device nodes, so both backends behave alike.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/usb/wire.h"

namespace kwplat::usb {

struct SnapHid {
  std::string name;  // "hidraw0"
  std::vector<uint8_t> reportDescriptor;
};

struct SnapSound {
  uint32_t card = 0;
  bool playback = false;
  bool capture = false;
};

struct SnapInterface {
  std::string name;  // "1-2:1.3"
  uint8_t number = 0;
  uint8_t interfaceClass = 0;
  uint8_t interfaceSubClass = 0;
  uint8_t interfaceProtocol = 0;
  std::vector<SnapHid> hid;
  std::vector<SnapSound> sound;
  std::vector<std::string> tty;  // "ttyACM0"
};

struct SnapDevice {
  std::string name;  // "usb1", "1-2", "1-2.3"
  uint32_t busnum = 0;
  uint32_t devnum = 0;
  std::vector<uint8_t> descriptors;  // device descriptor, then the configurations
  std::string manufacturer;          // empty: the device has none
  std::string product;
  std::string serial;
  // Further string descriptors by index (a codec chip's 41 and 50); the
  // kernel shows them nowhere, so a sysfs snapshot has none.
  std::map<uint8_t, std::string> strings;
  uint32_t maxchild = 0;             // ports of a hub
  std::string controller;            // root hubs: the host controller's kernel name
  std::vector<SnapInterface> interfaces;
  // Simulated faults of topology and node operations, by operation name; the
  // value is the Win32 number the operation returns.
  std::map<std::string, uint32_t> faults;

  uint16_t vendorId() const;
  uint16_t productId() const;
  uint8_t deviceClass() const;
  bool isHub() const { return deviceClass() == 9; }
  bool isRootHub() const { return name.rfind("usb", 0) == 0; }
  uint8_t interfaceCount() const;  // bNumInterfaces of the first configuration
};

// What the device sends for a standard GET_DESCRIPTOR request (wValue = type
// << 8 | index): its device descriptor, a configuration, its language table
// or a string (in its one language, whatever wIndex asks). GenFailure where a
// device would stall; the fault "strings" stalls every string request.
// "descriptor" faults are the caller's, as they stand for the path to it.
uint32_t answerGetDescriptor(const SnapDevice& d, uint16_t wValue, uint16_t wLength, std::vector<uint8_t>& out);

struct Snapshot {
  std::vector<SnapDevice> devices;

  const SnapDevice* find(const std::string& name) const;
  void sortDevices();  // bus order, ports in ascending order
};

void encode(wire::Writer& w, const Snapshot& s);
[[nodiscard]] bool decode(wire::Reader& r, Snapshot& s);

// Orders kernel device names by bus, then port by port numerically.
bool deviceNameLess(const std::string& a, const std::string& b);

}  // namespace kwplat::usb
