// Windows-shaped device instance ids made from a device's position on the bus.
//
// The HID side and the audio side both make their ids here, so the service can
// find a headset's audio endpoints from its HID record: both carry the same
// "USB\VID_xxxx&PID_xxxx&MI_xx" part.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kwplat::usb {

// "USB\VID_0ECB&PID_1F45\<serial>", or the kernel device name ("1-2.3") when the
// serial is empty or not usable in an id.
std::string usbDeviceInstanceId(uint16_t vendorId, uint16_t productId, std::string_view serial,
                                std::string_view deviceName);

// "USB\VID_0ECB&PID_1F45&MI_03\<interface name>" for one function of a composite
// device; the interface name is the kernel's ("1-2.3:1.3").
std::string usbFunctionInstanceId(uint16_t vendorId, uint16_t productId, uint8_t interfaceNumber,
                                  std::string_view interfaceName);

// "HID\VID_0ECB&PID_1F45&MI_03\hidraw0"; without "&MI_xx" for a device that is
// not composite (interfaceNumber < 0).
std::string hidInstanceId(uint16_t vendorId, uint16_t productId, int interfaceNumber, std::string_view hidrawName);

// "ACM\<tty name>" for a serial port's node ("ttyACM0"; a "/" in the name, as
// in "pts/3", becomes "#").
std::string ttyInstanceId(std::string_view ttyName);

// The instance id of the USB function (or, for a device with one interface, the
// USB device) that a sysfs device path lies below, such as the "sysfs.path" of a
// sound card ("/devices/pci0000:00/.../1-2/1-2:1.0/sound/card1"). `sysfsRoot` is
// the folder that holds "devices" ("/sys" on a real machine). Empty when the path
// is not below a USB device or its attributes cannot be read.
std::string windowsInstanceId(std::string_view sysfsPath, std::string_view sysfsRoot = "/sys");

}  // namespace kwplat::usb
