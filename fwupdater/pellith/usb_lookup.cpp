#include "fwupdater/pellith/usb_lookup.h"

#include <cstring>

#include "platform/text.h"
#include "platform/win32_error.h"

namespace err = kwplat::err;

uint32_t scanUsbDevices(kwplat::DeviceBackend& backend, const std::vector<kwplat::Guid>& classes,
                        const std::vector<uint16_t>& vendorIds, std::vector<UsbDeviceRecord>& out) {
  out.clear();
  const Tamsel::WalkOutcome walk = Tamsel::enumerateUsbHostControllers(backend, out, vendorIds);
  if (walk.status != 0) return walk.status;
  uint32_t first = 0;
  for (const kwplat::Guid& g : classes) {
    const uint32_t a = Tamsel::collectHidDeviceRecords(backend, out, vendorIds, g);
    const uint32_t b = Tamsel::collectInterfaceEntries(backend, out, g);
    // 1168 only says that some other vendor's HID interface was seen.
    if (first == 0 && a != 0 && a != err::NotFound) first = a;
    if (first == 0 && b != 0) first = b;
  }
  return first;
}

uint32_t scanUsbDevicesOfClass(kwplat::DeviceBackend& backend, const kwplat::Guid& interfaceClass,
                               const std::vector<uint16_t>& vendorIds, std::vector<UsbDeviceRecord>& out) {
  out.clear();
  const Tamsel::WalkOutcome walk = Tamsel::enumerateUsbHostControllers(backend, out, vendorIds);
  if (walk.status != 0) return walk.status;
  const uint32_t a = Tamsel::collectHidDeviceRecords(backend, out, vendorIds, interfaceClass);
  const uint32_t b = Tamsel::collectInterfaceEntries(backend, out, interfaceClass);
  if (a != 0 && a != err::NotFound) return a;
  return b;
}

uint32_t HidFeatureDevice::open(const UsbDeviceRecord& record, uint32_t& extendedError) {
  extendedError = 0;
  if (device_) return err::AlreadyExists;
  if (record.interfaces.empty()) return err::InvalidParameter;
  uint32_t result = err::InvalidParameter;
  for (const UsbInterfaceEntry& e : record.interfaces) {
    if (!Tamsel::isHidInterfaceClass(e.interfaceClass) || e.featureReportLength == 0) continue;
    extendedError = 0;
    if (e.path.empty() || e.featureReportLength > kBufferSize) {
      result = err::InvalidParameter;
      continue;
    }
    std::unique_ptr<kwplat::hid::IHidDevice> dev;
    const uint32_t r = backend_->hid->open(kwplat::toUtf8(e.path), true, dev);
    if (r == 0 && dev) {
      device_ = std::move(dev);
      featureLength_ = e.featureReportLength;
      path_ = e.path;
      return err::Success;
    }
    extendedError = err::FilenameExcedRange;
    result = r ? r : err::OpenFailed;
  }
  close();
  return result;
}

void HidFeatureDevice::close() {
  if (device_) device_->cancel();
  device_.reset();
  featureLength_ = 0;
  path_.clear();
}

uint32_t HidFeatureDevice::check(const uint8_t* data, uint32_t length) const {
  if (!data || length == 0) return err::InvalidParameter;
  if (!device_) return err::NotConnected;
  if (length > kBufferSize || length > featureLength_) return err::InvalidParameter;
  return err::Success;
}

uint32_t HidFeatureDevice::setFeature(const uint8_t* data, uint32_t length) {
  if (const uint32_t r = check(data, length)) return r;
  uint8_t buffer[kBufferSize] = {};
  std::memcpy(buffer, data, length);
  return device_->setFeature(std::span<const uint8_t>(buffer, featureLength_));
}

uint32_t HidFeatureDevice::getFeature(uint8_t* data, uint32_t length) {
  if (const uint32_t r = check(data, length)) return r;
  uint8_t buffer[kBufferSize] = {};
  std::memcpy(buffer, data, length);
  size_t count = 0;
  if (const uint32_t r = device_->getFeature(std::span<uint8_t>(buffer, featureLength_), count)) return r;
  std::memcpy(data, buffer, length);
  return err::Success;
}
