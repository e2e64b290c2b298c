// The USB device tree as the provider sees it: one record per connected device
// of an accepted vendor, found by walking host controllers, hubs and ports, with
// every interface and device node below the device hung under its record.
//
// The updater builds the same tree, so the two passes keep their shared names.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/devices/device_backend.h"
#include "platform/usb/guid.h"

namespace Tamsel {

struct UsbInterfaceEntry {
  std::u16string instanceId;
  std::u16string parentInstanceId;
  std::u16string deviceDriverKey;  // driverKey of the record the entry hangs under
  std::u16string name;             // friendly name; a HID interface's product string
  std::u16string description;
  std::u16string hardwareId;
  std::u16string deviceClass;
  std::u16string classGuid;
  std::u16string interfaceClass;   // braced lower-case text; empty for a bare node
  std::u16string path;             // empty for a bare node
  std::u16string serialNumber;     // HID interfaces only
  std::u16string manufacturer;     // HID interfaces only
  std::u16string portName;         // the updater's serial ports
  uint32_t level = 0;              // parent steps up to the device's own node
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t usage = 0;
  uint16_t usagePage = 0;
  uint16_t inputReportLength = 0;  // report id byte included
  uint16_t outputReportLength = 0;
  uint16_t featureReportLength = 0;
};

struct UsbDeviceRecord {
  uint64_t id = 0;
  std::u16string controllerPath;
  std::u16string hubDriverKey;
  std::u16string hubName;
  std::u16string driverKey;
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t level = 0;  // tier of the hub the device is plugged into
  std::u16string manufacturer;
  std::u16string product;
  std::u16string serialNumber;
  uint16_t configurationCount = 0;
  uint16_t interfaceCount = 0;
  std::vector<UsbInterfaceEntry> interfaces;
  uint32_t diffMark = 0;
};

using UsbDeviceTree = std::vector<UsbDeviceRecord>;

// The part of the tree a walk could not read: a whole controller (only
// `controllerPath`), a port of `hubName` (and whatever hangs below it), or the
// device with `driverKey` whose descriptors failed.
struct WalkGap {
  std::u16string controllerPath;
  std::u16string hubName;
  std::u16string driverKey;
};

// A walk finds the devices; `gaps` counts the controllers, hubs and ports it
// could not read. A gap may hide devices that are still plugged in, so a caller
// must not take the absence of a device below a gap as a removal; devices
// elsewhere are seen or not seen as usual.
struct WalkOutcome {
  uint32_t status = 0;  // the controller list's error, else 0
  uint32_t gaps = 0;
  uint32_t firstGapError = 0;
  std::vector<WalkGap> gapList;
  std::vector<std::u16string> walkedHubs;  // every hub whose ports were walked
  void gap(uint32_t error, WalkGap where = {}) {
    if (gaps++ == 0) firstGapError = error;
    gapList.push_back(std::move(where));
  }
  // Whether a listed device missing from this walk may only be hidden by a gap.
  bool mayHide(const UsbDeviceRecord& listed) const;
};

WalkOutcome enumerateUsbHostControllers(kwplat::DeviceBackend& backend, UsbDeviceTree& tree,
                                        const std::vector<uint16_t>& acceptedVendorIds);

// Ports 1..portCount of one hub, depth first; the status of the last port.
uint32_t walkUsbHubPorts(kwplat::DeviceBackend& backend, UsbDeviceTree& tree,
                         const std::vector<uint16_t>& acceptedVendorIds, const std::u16string& controllerPath,
                         const std::u16string& hubDriverKey, const std::string& hubName, uint16_t level,
                         uint32_t portCount, WalkOutcome& outcome);

// Reads the COM port name of a device node into the text (the updater's
// collections fill `portName` with it for the USB device and COM port classes).
using PortNameReader =
    std::function<uint32_t(kwplat::DeviceBackend& backend, const kwplat::usb::DevNode& node, std::u16string& out)>;

// The interface pass: the present interfaces of one class (only `path` when it
// is given), HID interfaces opened for their attributes, capabilities and
// strings, each hung under its record. 0, 1168 when the last HID interface
// examined belongs to a vendor that is not accepted, or the error that ended the
// interface list. A single interface that cannot be read is skipped.
uint32_t collectHidDeviceRecords(kwplat::DeviceBackend& backend, UsbDeviceTree& tree,
                                 const std::vector<uint16_t>& acceptedVendorIds, const kwplat::Guid& interfaceClass,
                                 const std::u16string* path = nullptr, const PortNameReader& readPortName = {});

// The device-node pass: every present device node hung under its record. 0 or
// the error that ended the node list.
uint32_t collectInterfaceEntries(kwplat::DeviceBackend& backend, UsbDeviceTree& tree,
                                 const kwplat::Guid& interfaceClass, const PortNameReader& readPortName = {});

// Hangs `entry` under the record whose driverKey is `driverKey`, or completes an
// equal entry already there. False when no record has that key.
bool attachInterfaceEntry(UsbDeviceTree& tree, UsbInterfaceEntry entry, const std::u16string& driverKey,
                          uint32_t level);

std::u16string guidToString(const kwplat::Guid& g);
bool isAudioInterfaceClass(const std::u16string& interfaceClass);
bool isHidInterfaceClass(const std::u16string& interfaceClass);

// Descriptor parsing of bytes that come from the device. A string descriptor
// gives (bLength - 2) / 2 UTF-16 units, cut at the first zero, never reading past
// what came back; false for a short answer, bLength < 2 or another type.
bool parseStringDescriptor(std::span<const uint8_t> raw, std::u16string& out);
// The first LANGID of string descriptor 0; false without one.
bool parseLanguageIds(std::span<const uint8_t> raw, uint16_t& firstLanguage);
// wTotalLength of a 9-byte configuration header; false unless exactly 9 bytes of
// a configuration descriptor came back with wTotalLength >= 9.
bool parseConfigurationHeader(std::span<const uint8_t> raw, uint16_t& totalLength);

}  // namespace Tamsel
