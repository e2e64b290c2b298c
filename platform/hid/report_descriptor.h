// Our own HID report-descriptor parser: it gives the capabilities Windows
// reports for a HID interface, which hidraw does not compute for us.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kwplat::hid {

struct HidCaps {
  uint16_t usage = 0;
  uint16_t usagePage = 0;
  // Report lengths in bytes as Windows counts them: the longest report of the
  // kind plus the report-id byte, which Windows counts even for a device that
  // uses no ids; 0 when the device has no report of the kind.
  uint16_t inputReportLength = 0;
  uint16_t outputReportLength = 0;
  uint16_t featureReportLength = 0;
  bool usesReportIds = false;
};

// 0, or InvalidData for a descriptor that is truncated, pops more than it
// pushed, names report id 0 or declares a report longer than 65534 bytes.
[[nodiscard]] uint32_t parseReportDescriptor(std::span<const uint8_t> descriptor, HidCaps& caps);

}  // namespace kwplat::hid
