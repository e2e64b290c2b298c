// Device-interface notifications from udev, shaped like the Windows ones: a
// hidraw node is a HID interface, a sound card's control and PCM nodes are the
// kernel-streaming, render and capture interfaces, a USB device is a USB-device
// interface.
#pragma once

#include "platform/usb/device_notifier.h"

namespace kwplat {

class UdevNotifier : public usb::IDeviceNotifier {
 public:
  uint32_t subscribe(std::optional<Guid> filter, usb::DeviceChangeCallback callback,
                     std::unique_ptr<usb::ISubscription>& out) override;
};

}  // namespace kwplat
