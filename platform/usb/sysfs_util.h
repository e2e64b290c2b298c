// Small readers for sysfs attribute files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kwplat::usb::sysfs {

// The attribute's text without trailing blanks and newlines; nullopt when the
// file cannot be read.
std::optional<std::string> readText(const std::string& path);
std::optional<std::vector<uint8_t>> readBytes(const std::string& path);
// A hexadecimal attribute such as idVendor ("0ecb").
std::optional<uint32_t> readHex(const std::string& path);
// A decimal attribute such as busnum or bNumInterfaces (" 4").
std::optional<uint32_t> readDec(const std::string& path);

// "usb1", "1-2" or "1-2.3": the kernel name of a USB device.
bool isUsbDeviceName(const std::string& name);
// "1-2:1.0": the kernel name of a USB interface.
bool isUsbInterfaceName(const std::string& name);

}  // namespace kwplat::usb::sysfs
