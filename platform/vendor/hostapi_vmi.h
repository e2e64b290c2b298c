// The Avnera chip maker's host library as the updater sees it: entries chosen
// by ordinal number, and the device structure its open entry hands out. The
// maker's 32-bit structure keeps its fields at fixed byte offsets behind a
// pointer; here it is a named structure both sides compile, so the fields stay
// where the reader looks on a 64-bit build too.
//
// Our stand-in (hostapi_vmi.cpp) is built as "hostapi_vmi.dll" beside the
// updater and exports one C function, `hostapi_vmi_entry`, that gives the
// entry of an ordinal (null for an ordinal it does not have).
#pragma once

#include <cstdint>

namespace avnera {

struct HostDevice;

// The device's own functions; the seventh writes into the chip's transfer
// buffer (handle, buffer offset, length, data): 0 on success.
struct HostDeviceFunctions {
  void* reserved[6];
  int (*writeTransferBuffer)(HostDevice* handle, uint32_t offset, uint32_t length, const uint8_t* data);
};

struct HostDevice {
  const HostDeviceFunctions* functions;
  uint32_t deviceType;    // 1 or 2; anything else counts as 0
  uint32_t reserved0;
  uint32_t revision;
  uint32_t chipKindCode;
  uint32_t auxMode;       // 1 or 2, else 0
  uint32_t reserved1;
  uint32_t twiMode;       // 1 or 2, else 0
};

// The entries by ordinal; 0 is success, anything else the library's error.
using ListChips = int (*)(int zero, int capacity, uint16_t* ports, uint32_t* serials);   // 5: count
using FindChip = int (*)(int one, const uint32_t* query, int* index);                    // 6
using OpenChip = int (*)(const uint32_t* query, int index, HostDevice** handle);         // 7
using DeviceInformation = int (*)(HostDevice* handle, uint32_t* block16);                // 8
using ReadMemory = int (*)(HostDevice* handle, int zero, uint32_t address, uint32_t count, uint8_t* out);  // 41
using EnterFlashMode = int (*)(HostDevice** handle);                                      // 47
using EraseFlash = int (*)(HostDevice* handle, int zero, uint32_t size, const uint8_t* data, int blocks);  // 44
using SendRecord = int (*)(HostDevice* handle, const uint8_t* record);                   // 10
using ReadReply = int (*)(HostDevice* handle, uint8_t* reply24);                          // 11
using ResetChip = int (*)(HostDevice* handle);                                            // 24
using CloseChip = int (*)(HostDevice* handle);                                            // 4

using EntryOfOrdinal = void* (*)(int ordinal);
inline constexpr const char* kEntrySymbol = "hostapi_vmi_entry";
inline constexpr const char* kFileName = "hostapi_vmi.dll";

}  // namespace avnera
