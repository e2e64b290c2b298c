// The updater's view of the USB devices: the provider library's tree walk with
// the caller's classes and vendor ids, and a HID interface that exchanges
// feature reports of up to 128 bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "modules/deviceprovider/usb_device_tree.h"
#include "platform/devices/device_backend.h"
#include "platform/usb/guid.h"

using Tamsel::UsbDeviceRecord;
using Tamsel::UsbInterfaceEntry;

namespace usbclass {
// The device setup class of serial ports (not an interface class).
inline constexpr kwplat::Guid Ports{0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
}  // namespace usbclass

// Empties `out`, walks the tree for the listed vendors and runs both collection
// passes for every class in order: the walk's error at once, else the first
// error of a pass (every class is still processed).
[[nodiscard]] uint32_t scanUsbDevices(kwplat::DeviceBackend& backend, const std::vector<kwplat::Guid>& classes,
                                      const std::vector<uint16_t>& vendorIds, std::vector<UsbDeviceRecord>& out);
[[nodiscard]] uint32_t scanUsbDevicesOfClass(kwplat::DeviceBackend& backend, const kwplat::Guid& interfaceClass,
                                             const std::vector<uint16_t>& vendorIds,
                                             std::vector<UsbDeviceRecord>& out);

// The "PortName" value of a device node's hardware key ("COM5"): 0, the
// registry's error for a node without that key or value, 87 for a value that
// announces no size.
[[nodiscard]] uint32_t readPortName(kwplat::DeviceBackend& backend, const kwplat::usb::DevNode& node,
                                    std::u16string& out);

class HidFeatureDevice {
 public:
  static constexpr uint32_t kBufferSize = 128;

  explicit HidFeatureDevice(std::shared_ptr<kwplat::DeviceBackend> backend) : backend_(std::move(backend)) {}
  ~HidFeatureDevice() { close(); }
  HidFeatureDevice(const HidFeatureDevice&) = delete;
  HidFeatureDevice& operator=(const HidFeatureDevice&) = delete;

  // The first HID interface of the record with a feature report that opens:
  // 0; 183 when open; 87 without candidates (a feature report longer than the
  // 128-byte buffer is no candidate); else the last open error, with
  // extendedError 206.
  [[nodiscard]] uint32_t open(const UsbDeviceRecord& record, uint32_t& extendedError);
  void close();
  bool isOpen() const { return device_ != nullptr; }
  uint32_t featureLength() const { return featureLength_; }

  // The report (id first) is sent zero-padded to the device's feature length:
  // 0, 87 (no data, length 0 or over 128 or the feature length), 2250 (not open)
  // or the device's error.
  [[nodiscard]] uint32_t setFeature(const uint8_t* data, uint32_t length);
  [[nodiscard]] uint32_t getFeature(uint8_t* data, uint32_t length);

 private:
  uint32_t check(const uint8_t* data, uint32_t length) const;

  std::shared_ptr<kwplat::DeviceBackend> backend_;
  std::unique_ptr<kwplat::hid::IHidDevice> device_;
  uint32_t featureLength_ = 0;
  std::u16string path_;
};
