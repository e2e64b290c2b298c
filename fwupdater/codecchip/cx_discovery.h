// Discovery of the codec chips among the HID interfaces of the machine (or of
// the device simulator): the chip-type table decides the family of each
// interface, and each chip becomes one device object in the library's table.
#pragma once

#include <cstdint>
#include <memory>

#include "fwupdater/codecchip/cx_device.h"
#include "platform/devices/device_backend.h"

namespace cxhid {

inline constexpr int kMaxDevices = 50;
inline constexpr const char* kLibraryVersion = "1.0.60.43";

// Fills the device table with every chip not found before (mode 9). 0 when at
// least one device was stored, else the last Connect error (3: nothing found).
int EnumerateDevices(unsigned* count);
// The device in slot `index`, carrying the reference Connect added for the
// caller (give it back with Release); null for an index outside the table.
CxAudioHidDevice* GetDevice(int index);
// Releases the table's references and forgets the recorded paths.
int DisconnectAllDevices();
// One chip: `chipType` -1 any family, 0..8 one family, 9 any family not yet
// recorded; vendor and product id 0 match any.
CxAudioHidDevice* Connect(int chipType, uint16_t vendorId, uint16_t productId, int* error);

// The first HID interface of the machine with the vendor and product id of
// `main` whose usage page, usage or a report length differs from it, opened
// for reading and writing. rc::Ok with `found` false when there is none, 2
// when the interfaces cannot be listed.
int findAdditionalInterface(const CxHidInterface& main, CxHidInterface& record, std::unique_ptr<HidLink>& link,
                            bool& found);

// The device platform discovery uses (the process's by default).
void setDiscoveryBackend(std::shared_ptr<kwplat::DeviceBackend> backend);

}  // namespace cxhid
