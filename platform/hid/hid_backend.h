// The HID backend: open a HID interface by path and move reports, with the
// semantics the Windows HID class driver gives. Every operation returns a Win32
// number (0 on success).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/hid/report_descriptor.h"

namespace kwplat::hid {

struct HidAttributes {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t versionNumber = 0;
};

// One open HID interface. Reads may run on one thread while writes and feature
// requests run on another; cancel() may be called from any thread.
class IHidDevice {
 public:
  virtual ~IHidDevice() = default;
  [[nodiscard]] virtual uint32_t caps(HidCaps& out) = 0;
  [[nodiscard]] virtual uint32_t attributes(HidAttributes& out) = 0;
  [[nodiscard]] virtual uint32_t manufacturer(std::u16string& out) = 0;
  [[nodiscard]] virtual uint32_t product(std::u16string& out) = 0;
  [[nodiscard]] virtual uint32_t serialNumber(std::u16string& out) = 0;
  // A string descriptor by index (HidD_GetIndexedString). hidraw itself cannot
  // reach these (its backend asks the USB device through usbfs); a backend
  // without them answers NotSupported.
  [[nodiscard]] virtual uint32_t indexedString(uint8_t index, std::u16string& out) {
    (void)index;
    out.clear();
    return 50;  // NotSupported
  }

  // Blocks until an input report arrives; no time-out. The report comes as
  // Windows gives it: the report-id byte first (0 for a device without ids),
  // zero-padded to the input report length, cut to out.size(). Cancelled once
  // cancel() was called, DeviceNotConnected when the device went away.
  [[nodiscard]] virtual uint32_t read(std::span<uint8_t> out, size_t& count) = 0;
  // Byte 0 is the report id (0 without ids); the whole buffer counts, and it
  // must be as long as the output report length. Blocks until the device took
  // the report or cancel() was called.
  [[nodiscard]] virtual uint32_t write(std::span<const uint8_t> report, size_t& written) = 0;
  // write() that gives up after `wait`: Timeout (1460) when the device has not
  // taken the report by then; the write is withdrawn and the device stays
  // usable, so the caller may send the report again. A backend that cannot
  // withdraw a write waits as write() does.
  [[nodiscard]] virtual uint32_t writeWithin(std::span<const uint8_t> report, size_t& written,
                                             std::chrono::milliseconds wait) {
    (void)wait;
    return write(report, written);
  }
  // data[0] holds the report id on entry; the report comes back in `data`.
  // `count` is the number of bytes of the report, its id byte included.
  [[nodiscard]] virtual uint32_t getFeature(std::span<uint8_t> data, size_t& count) = 0;
  [[nodiscard]] virtual uint32_t setFeature(std::span<const uint8_t> data) = 0;
  // Asks the device for its current input report data[0] over the control
  // pipe (HidD_GetInputReport), beside the interrupt reports read() sees.
  // `count` as for getFeature. A backend without it answers NotSupported.
  [[nodiscard]] virtual uint32_t getInputReport(std::span<uint8_t> data, size_t& count) {
    (void)data;
    count = 0;
    return 50;  // NotSupported
  }
  // Wakes a blocked read or write; every later read or write ends at once with
  // Cancelled.
  virtual void cancel() = 0;
};

class IHidBackend {
 public:
  virtual ~IHidBackend() = default;
  // `readWrite` false opens for reading only, as the enumeration passes do.
  [[nodiscard]] virtual uint32_t open(const std::string& path, bool readWrite, std::unique_ptr<IHidDevice>& out) = 0;
};

// Shapes a report as Windows' ReadFile gives it (see IHidDevice::read): `raw` is
// what the kernel delivered; `numbered` whether the device uses report ids.
size_t shapeInputReport(bool numbered, std::span<const uint8_t> raw, size_t inputReportLength,
                        std::span<uint8_t> out);

// The Win32 number of an errno met on a HID device: a vanished device reads as
// DeviceNotConnected, a cancelled request as Cancelled; the rest as the
// platform's table gives them.
uint32_t hidErrorFromErrno(int errnoValue);

}  // namespace kwplat::hid
