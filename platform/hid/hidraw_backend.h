// The HID backend on Linux hidraw nodes. Capabilities come from the report
// descriptor in sysfs (or the HIDIOCGRDESC ioctl), strings from the parent USB
// device's sysfs attributes, and indexed strings (which hidraw cannot reach) by
// GET_DESCRIPTOR on that device's usbfs node; reads and writes wait in poll()
// beside an eventfd, so another thread can cancel them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/hid/hid_backend.h"

namespace kwplat::hid {

class HidrawBackend : public IHidBackend {
 public:
  // GET_DESCRIPTOR to the USB device behind usbfs node `node`
  // ("/dev/bus/usb/001/004"); see usb/usbfs.h for the arguments.
  using UsbControl = std::function<uint32_t(const std::string& node, uint16_t wValue, uint16_t wIndex,
                                            uint16_t wLength, std::vector<uint8_t>& out)>;

  // `devRoot` is prefixed to device paths ("" on a real machine). Without
  // `control` the request goes to the usbfs node under `devRoot`.
  explicit HidrawBackend(std::string sysfsRoot = "/sys", std::string devRoot = "", UsbControl control = {});
  uint32_t open(const std::string& path, bool readWrite, std::unique_ptr<IHidDevice>& out) override;

 private:
  std::string sysfsRoot_;
  std::string devRoot_;
  UsbControl control_;
};

}  // namespace kwplat::hid
