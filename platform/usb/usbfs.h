// Standard requests to a USB device through usbfs (/dev/bus/usb/BBB/DDD),
// for what the kernel's drivers do not pass on: a string descriptor by index,
// which hidraw cannot reach. The device keeps its driver; a control transfer
// on endpoint 0 needs no claimed interface. Every operation returns a Win32
// number (0 on success).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace kwplat::usb {

// The usbfs node of the USB device whose sysfs folder is `usbDeviceDir`
// ("/dev/bus/usb/001/004", from its busnum and devnum); empty when the
// folder does not say.
std::string usbfsNodeOf(const std::string& usbDeviceDir);

// A standard GET_DESCRIPTOR request: wValue = type << 8 | index, wIndex the
// language of a string. `out` holds what the device sent (at most wLength).
using DescriptorRequest =
    std::function<uint32_t(uint16_t wValue, uint16_t wIndex, uint16_t wLength, std::vector<uint8_t>& out)>;

// GET_DESCRIPTOR over the usbfs node at `path` (USBDEVFS_CONTROL, one second
// at most). Opened for writing where allowed, else read-only.
uint32_t usbfsGetDescriptor(const std::string& path, uint16_t wValue, uint16_t wIndex, uint16_t wLength,
                            std::vector<uint8_t>& out);

// The text of a string descriptor: its length byte must cover at least its
// two header bytes and an even count, its type must be 3; the text ends at
// its length or at a zero unit. InvalidData otherwise.
uint32_t parseStringDescriptor(std::span<const uint8_t> raw, std::u16string& out);

// String `index` in the device's first language (0x0409 when the device has
// no language table), as the HID class driver asks for an indexed string.
uint32_t readStringDescriptor(const DescriptorRequest& request, uint8_t index, std::u16string& out);

}  // namespace kwplat::usb
