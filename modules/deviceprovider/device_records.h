// Device records for the host: a KW::DeviceInfo built from a UsbDeviceRecord,
// kept stable for the open device, compared, and the device list diffed
// against a fresh scan.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/device_info.h"
#include "modules/deviceprovider/usb_device_tree.h"

namespace Tamsel {

// The list diff marks records it has not yet matched with this value.
inline constexpr uint32_t kUnseenMark = 54321;

// UTF-8 <-> UTF-16. Null, empty or malformed input gives an empty string; the
// result ends at the first zero character.
std::u16string toWideString(const char* text);
std::string toNarrowString(const char16_t* text);
std::string toNarrowString(const std::u16string& text);

// The next device id of this process: 1 first, never reused while loaded.
uint64_t nextDeviceId();

bool fillDeviceInfo(KW::DeviceInfo& info, const UsbDeviceRecord& record);
// Updates the open device's record from a newer record of the same device,
// keeping its paths in their slots.
bool mergeDeviceInfo(KW::DeviceInfo& info, const UsbDeviceRecord& record);
// When `openPath` is neither device path of `info`, it becomes devicePath1, so
// the host always finds the path it opened.
void applyOpenPath(KW::DeviceInfo& info, const std::string& openPath);

// Same vendor, product, name and serial number (names ignoring case), and one
// common non-empty device path. Two empty paths say nothing about the device:
// two headsets of one model with one HID interface each would otherwise be one.
bool isEqualDevices(const KW::DeviceInfo* a, const KW::DeviceInfo* b);

struct DiffResult {
  std::vector<UsbDeviceRecord> removed;
  std::vector<uint64_t> added;
  std::vector<uint64_t> changed;
};

// Updates `list` from `scanned`. A listed record missing from the scan for
// which `keepUnseen` holds (the scan could not see the part of the tree where it
// sits) stays listed.
DiffResult diffDeviceRecords(std::vector<UsbDeviceRecord>& list, const std::vector<UsbDeviceRecord>& scanned,
                             const std::function<bool(const UsbDeviceRecord&)>& keepUnseen = {});

bool sameDiffEntry(const UsbInterfaceEntry& a, const UsbInterfaceEntry& b);
bool sameDevice(const UsbDeviceRecord& listed, const UsbDeviceRecord& scanned);

}  // namespace Tamsel
