/*
 * Builds Windows-style instance ids as plain strings, either from values the caller already has or
 * from a sysfs path. The path route strips the root, climbs from the deepest folder to the nearest
 * USB interface or device, reads the ids from its attribute files and then calls the same two USB
 * builders, so both routes give one spelling. An empty result from the path route means that no id
 * could be made.
 */
#include "platform/usb/instance_id.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/usb/sysfs_util.h"

namespace kwplat::usb {

namespace {

std::string vidPid(const char* bus, uint16_t vendorId, uint16_t productId) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s\\VID_%04X&PID_%04X", bus, vendorId, productId);
  return buf;
}

// A serial becomes part of the id only when it is plain printable text that
// cannot be mistaken for a separator; otherwise the bus position stands in, as
// Windows makes up an id for a device without a usable serial.
bool usableSerial(std::string_view serial) {
  if (serial.empty()) return false;
  for (char c : serial) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x21 || u > 0x7E || c == ',' || c == '\\') return false;
  }
  return true;
}

}  // namespace

std::string usbDeviceInstanceId(uint16_t vendorId, uint16_t productId, std::string_view serial,
                                std::string_view deviceName) {
  std::string id = vidPid("USB", vendorId, productId);
  id += '\\';
  id += usableSerial(serial) ? serial : deviceName;
  return id;
}

std::string usbFunctionInstanceId(uint16_t vendorId, uint16_t productId, uint8_t interfaceNumber,
                                  std::string_view interfaceName) {
  // Six characters and the terminator fit, as a uint8_t prints as two digits: 3 gives "&MI_03".
  char mi[8];
  std::snprintf(mi, sizeof mi, "&MI_%02X", interfaceNumber);
  std::string id = vidPid("USB", vendorId, productId) + mi;
  id += '\\';
  id += interfaceName;
  return id;
}

std::string ttyInstanceId(std::string_view ttyName) {
  std::string id = "ACM\\" + std::string(ttyName);
  for (char& c : id)
    if (c == '/') c = '#';
  return id;
}

std::string hidInstanceId(uint16_t vendorId, uint16_t productId, int interfaceNumber, std::string_view hidrawName) {
  std::string id = vidPid("HID", vendorId, productId);
  if (interfaceNumber >= 0) {
    char mi[8];
    // The mask keeps the number to two digits, so `mi` is long enough for an int as well.
    std::snprintf(mi, sizeof mi, "&MI_%02X", interfaceNumber & 0xFF);
    id += mi;
  }
  id += '\\';
  id += hidrawName;
  return id;
}

std::string windowsInstanceId(std::string_view sysfsPath, std::string_view sysfsRoot) {
  // Split into components; ".." never appears in a kernel path, and refusing it
  // keeps a path handed in from outside below the root.
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= sysfsPath.size()) {
    size_t slash = sysfsPath.find('/', start);
    size_t end = slash == std::string_view::npos ? sysfsPath.size() : slash;
    std::string part(sysfsPath.substr(start, end - start));
    if (part == "..") return {};
    if (!part.empty() && part != ".") parts.push_back(part);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  std::string root(sysfsRoot);
  while (!root.empty() && root.back() == '/') root.pop_back();
  // A path that already starts with the root keeps it; a kernel path ("/devices/...") gets it.
  std::vector<std::string> rootParts;
  {
    size_t s = 0;
    while (s < root.size()) {
      size_t sl = root.find('/', s);
      size_t e = sl == std::string::npos ? root.size() : sl;
      if (e > s) rootParts.push_back(root.substr(s, e - s));
      if (sl == std::string::npos) break;
      s = sl + 1;
    }
  }
  // Whole components are compared, so with the root "/sys" a path below "/sysfs" does not count as
  // rooted; an empty root matches and removes nothing.
  bool hasRoot = parts.size() >= rootParts.size() &&
                 std::equal(rootParts.begin(), rootParts.end(), parts.begin());
  if (hasRoot) parts.erase(parts.begin(), parts.begin() + static_cast<long>(rootParts.size()));

  // Goes from the deepest component upwards, so ".../1-2/1-2:1.0/sound/card1" stops at "1-2:1.0"
  // before it reaches "1-2". Root hubs ("usb1") are passed over, and a path with nothing else ends
  // in the empty result.
  for (size_t i = parts.size(); i-- > 0;) {
    bool isInterface = sysfs::isUsbInterfaceName(parts[i]);
    bool isDevice = !isInterface && sysfs::isUsbDeviceName(parts[i]) && parts[i].rfind("usb", 0) != 0;
    if (!isInterface && !isDevice) continue;
    // For i == 0 the subtraction wraps around; the next line returns before deviceIndex is used as
    // an index.
    size_t deviceIndex = isInterface ? i - 1 : i;
    if (isInterface && (i == 0 || !sysfs::isUsbDeviceName(parts[deviceIndex]))) return {};
    std::string devicePath = root;
    for (size_t k = 0; k <= deviceIndex; ++k) devicePath += "/" + parts[k];
    auto vid = sysfs::readHex(devicePath + "/idVendor");
    auto pid = sysfs::readHex(devicePath + "/idProduct");
    if (!vid || !pid) return {};
    auto count = sysfs::readDec(devicePath + "/bNumInterfaces");
    auto serial = sysfs::readText(devicePath + "/serial");
    std::string serialText = serial ? *serial : std::string();
    // A function id needs more than one interface, as the device view also requires, or the ids
    // would not match that view. Interface "1-2:1.3" with number 3 then ends in "&MI_03\1-2:1.3";
    // with one interface, or a count that cannot be read, the device id is used.
    if (isInterface && count && *count > 1) {
      auto number = sysfs::readHex(devicePath + "/" + parts[i] + "/bInterfaceNumber");
      if (!number) return {};
      return usbFunctionInstanceId(static_cast<uint16_t>(*vid), static_cast<uint16_t>(*pid),
                                   static_cast<uint8_t>(*number), parts[i]);
    }
    return usbDeviceInstanceId(static_cast<uint16_t>(*vid), static_cast<uint16_t>(*pid), serialText,
                               parts[deviceIndex]);
  }
  return {};
}

}  // namespace kwplat::usb
