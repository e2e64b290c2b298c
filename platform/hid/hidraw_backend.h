// The HID backend on Linux hidraw nodes. Capabilities come from the report
// descriptor in sysfs (or the HIDIOCGRDESC ioctl), strings from the parent USB
// device's sysfs attributes; reads and writes wait in poll() beside an eventfd,
// so another thread can cancel them.
#pragma once

#include <string>

#include "platform/hid/hid_backend.h"

namespace kwplat::hid {

class HidrawBackend : public IHidBackend {
 public:
  // `devRoot` is prefixed to device paths ("" on a real machine).
  explicit HidrawBackend(std::string sysfsRoot = "/sys", std::string devRoot = "");
  uint32_t open(const std::string& path, bool readWrite, std::unique_ptr<IHidDevice>& out) override;

 private:
  std::string sysfsRoot_;
  std::string devRoot_;
};

}  // namespace kwplat::hid
