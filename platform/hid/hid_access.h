// The HID access layer: opens one HID interface and moves reports with the
// Windows HID class driver's semantics. Used by both provider libraries, the
// service and the updater.
//
// Results follow the C run time (a count or -1, a pointer or null), with the
// Win32 code through an out-parameter or the thread's last error
// (kwplat::getLastError()).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/hid/hid_backend.h"

// The longest report a read hands back.
inline constexpr size_t kHidReadMax = 512;
// Feature reports up to this length go through the short path.
inline constexpr size_t kHidFeatureStaging = 256;

struct HidDeviceHandle {
  // The open interface. A read's completion and the cancel event live in it:
  // `file->cancel()` is the cancel event, and a read waits for it and for data
  // together.
  std::unique_ptr<kwplat::hid::IHidDevice> file;
  uint16_t outputReportLength = 0;  // report id byte included
  size_t inputReportLength = 0;     // report id byte included; size of inputBuffer
  size_t featureReportLength = 0;   // report id byte included
  std::mutex lastErrorLock;         // the reader and a writer may both store a text
  std::u16string lastErrorText;
  std::atomic<bool> readPending{false};
  // Set by the closer or an engine that ends the device while the reader may be
  // blocked, so it is atomic.
  std::atomic<bool> cancelled{false};
  std::vector<uint8_t> inputBuffer;
};

// 0 when the HID backend of the process is available, -1 when not (a later
// call tries again).
int32_t hidLoadLibrary();
// The loaded backend (the table of HID calls), or null before hidLoadLibrary.
std::shared_ptr<kwplat::hid::IHidBackend> hidBackend();
// Forgets the loaded backend, so the next hidLoadLibrary takes the process's
// current one; for tests that switch backends.
void hidResetLibrary();

// Opens `path` for reading and writing. Null on failure, with the reason as the
// thread's last error; nothing is left open.
HidDeviceHandle* hidOpenPath(const char* path);

// Blocks until an input report arrives; no time-out. Returns the bytes placed in
// `out` (room for kHidReadMax): the report without its leading 0 for a device
// without report ids, with its id byte otherwise, cut at kHidReadMax. -1 with
// `*error` = Cancelled (1223) once the handle is cancelled, or the device's
// error (DeviceNotConnected when it went away).
int32_t hidRead(uint32_t* error, HidDeviceHandle* handle, uint8_t* out);

// data[0] holds the report id; the report comes back in `data`. A feature
// report of 1..256 bytes is read whole into a staging buffer and at most
// min(length, featureReportLength) bytes are returned; a longer one (or an
// unknown length) is read into `data` directly and its full length, id byte
// included, is returned. -1 on failure (thread's last error).
int32_t hidGetFeatureReport(HidDeviceHandle* handle, uint8_t* data, size_t length);

// Marks the handle cancelled and wakes a blocked read or write; every later read
// fails at once with Cancelled. Any thread may call it.
void hidCancel(HidDeviceHandle* handle);

// Cancels and frees; null does nothing. Call only after every other thread has
// left the handle's calls.
void hidClose(HidDeviceHandle* handle);

// Stores the text of the calling thread's last error in `lastErrorText`, cut at
// its first carriage return; empty when the code has no text.
void hidRegisterError(HidDeviceHandle* handle);
