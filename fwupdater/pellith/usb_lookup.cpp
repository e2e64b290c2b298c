/*
 * Finds USB devices by vendor and class, reads the port name of a device node and exchanges
 * feature reports with one HID interface. Both scans fill the record list by walking the host
 * controllers, then run a HID pass and an interface pass over the same list, with readPortName
 * handed to both as a callback. A record from such a scan is what HidFeatureDevice::open takes.
 * The device and feature length it stores are what setFeature and getFeature depend on, so reports
 * can be exchanged only between a successful open and the next close.
 */
#include "fwupdater/pellith/usb_lookup.h"

#include <cstring>

#include "platform/registry/registry.h"
#include "platform/text.h"
#include "platform/vendor/com_port.h"
#include "platform/win32_error.h"

namespace err = kwplat::err;

uint32_t scanUsbDevices(kwplat::DeviceBackend& backend, const std::vector<kwplat::Guid>& classes,
                        const std::vector<uint16_t>& vendorIds, std::vector<UsbDeviceRecord>& out) {
  out.clear();
  const Tamsel::WalkOutcome walk = Tamsel::enumerateUsbHostControllers(backend, out, vendorIds);
  if (walk.status != 0) return walk.status;
  uint32_t first = 0;
  for (const kwplat::Guid& g : classes) {
    const uint32_t a = Tamsel::collectHidDeviceRecords(backend, out, vendorIds, g, nullptr, readPortName);
    const uint32_t b = Tamsel::collectInterfaceEntries(backend, out, g, readPortName);
    // 1168 only says that some other vendor's HID interface was seen.
    if (first == 0 && a != 0 && a != err::NotFound) first = a;
    if (first == 0 && b != 0) first = b;
  }
  // An error here does not mean an empty list: out keeps the records gathered by the walk and the
  // passes, so a caller may still search it.
  return first;
}

uint32_t scanUsbDevicesOfClass(kwplat::DeviceBackend& backend, const kwplat::Guid& interfaceClass,
                               const std::vector<uint16_t>& vendorIds, std::vector<UsbDeviceRecord>& out) {
  out.clear();
  const Tamsel::WalkOutcome walk = Tamsel::enumerateUsbHostControllers(backend, out, vendorIds);
  if (walk.status != 0) return walk.status;
  const uint32_t a = Tamsel::collectHidDeviceRecords(backend, out, vendorIds, interfaceClass, nullptr, readPortName);
  const uint32_t b = Tamsel::collectInterfaceEntries(backend, out, interfaceClass, readPortName);
  // Both passes have run by now. The HID error outranks the interface error, except NotFound,
  // which is dropped in favour of b, even when b is 0.
  if (a != 0 && a != err::NotFound) return a;
  return b;
}

uint32_t readPortName(kwplat::DeviceBackend& backend, const kwplat::usb::DevNode& node, std::u16string& out) {
  namespace reg = kwplat::reg;
  out.clear();
  std::string instanceId;
  if (const uint32_t rc = backend.nodes->instanceId(node, instanceId)) return rc;
  reg::Key key = reg::NullKey;
  if (const uint32_t rc =
          reg::openKey(reg::LocalMachine, kwplat::serial::deviceParametersKey(instanceId), reg::KeyQueryValue, &key))
    return rc;
  // The registry is told of two bytes fewer than the buffer holds, so a value stored without a
  // terminator is still followed by a zero character.
  std::vector<uint8_t> data(2050, 0);
  uint32_t size = 2048;
  uint32_t rc = reg::queryValue(key, u"PortName", nullptr, data.data(), &size);
  if (rc == err::MoreData) {
    if (size == 0) {
      reg::closeKey(key);
      return err::InvalidParameter;
    }
    data.assign(size_t(size) + 2, 0);
    // size now holds the length the first query asked for. If this query fails too, its error is
    // returned after the key is closed.
    rc = reg::queryValue(key, u"PortName", nullptr, data.data(), &size);
  }
  reg::closeKey(key);
  if (rc) return rc;
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    const char16_t c = char16_t(data[i] | data[i + 1] << 8);
    if (c == 0) break;
    out.push_back(c);
  }
  return 0;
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
    // A call that reports 0 but hands over no device counts as OpenFailed, so a failed open cannot
    // end up returning success.
    result = r ? r : err::OpenFailed;
  }
  close();
  return result;
}

// May be called with nothing open, as the destructor can do. cancel comes first because it needs
// the device object that reset destroys.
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
  // The span covers the full feature length: with a length of 64, a 2-byte report goes out with 62
  // zeros behind it. open refuses lengths above kBufferSize, so the span stays inside the buffer.
  return device_->setFeature(std::span<const uint8_t>(buffer, featureLength_));
}

// data works both ways: its bytes, report id first, seed the request, and the answer overwrites
// them only on success.
uint32_t HidFeatureDevice::getFeature(uint8_t* data, uint32_t length) {
  if (const uint32_t r = check(data, length)) return r;
  uint8_t buffer[kBufferSize] = {};
  std::memcpy(buffer, data, length);
  size_t count = 0;
  if (const uint32_t r = device_->getFeature(std::span<uint8_t>(buffer, featureLength_), count)) return r;
  std::memcpy(data, buffer, length);
  return err::Success;
}
