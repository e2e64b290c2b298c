/*
 * Opens devices through one backend kept for the whole process and moves reports through the
 * handle's own device object. hidOpenPath loads the backend on first use and copies the report
 * lengths into the handle, and the later calls choose their path by those lengths. A failed
 * transfer leaves its code as the thread's last error and its text in the handle. Cancelling is a
 * flag on the handle together with a wake-up of the device.
 */
#include "platform/hid/hid_access.h"

#include <algorithm>
#include <cstring>

#include "platform/devices/device_backend.h"
#include "platform/text.h"
#include "platform/win32_error.h"

namespace err = kwplat::err;

namespace {

std::mutex gTableLock;
// Guarded by gTableLock. hidBackend hands out a shared copy, so a backend in use outlives
// hidResetLibrary.
std::shared_ptr<kwplat::hid::IHidBackend> gTable;

// The order matters: hidRegisterError takes the code from the thread's last error.
void storeError(HidDeviceHandle* handle, uint32_t code) {
  kwplat::setLastError(code);
  hidRegisterError(handle);
}

}  // namespace

int32_t hidLoadLibrary() {
  std::lock_guard lock(gTableLock);
  if (gTable) return 0;
  auto backend = kwplat::deviceBackend();
  if (!backend || !backend->hid) return -1;
  gTable = backend->hid;
  return 0;
}

std::shared_ptr<kwplat::hid::IHidBackend> hidBackend() {
  std::lock_guard lock(gTableLock);
  return gTable;
}

void hidResetLibrary() {
  std::lock_guard lock(gTableLock);
  gTable.reset();
}

HidDeviceHandle* hidOpenPath(const char* path) {
  if (hidLoadLibrary() != 0) {
    kwplat::setLastError(err::ModNotFound);
    return nullptr;
  }
  if (!path) {
    kwplat::setLastError(err::InvalidParameter);
    return nullptr;
  }
  auto table = hidBackend();
  std::unique_ptr<kwplat::hid::IHidDevice> file;
  if (uint32_t rc = table->open(path, true, file)) {
    kwplat::setLastError(rc);
    return nullptr;
  }
  kwplat::hid::HidCaps caps;
  // `file` still owns the device here, so an early return closes it.
  if (uint32_t rc = file->caps(caps)) {
    kwplat::setLastError(rc);
    return nullptr;
  }
  auto* handle = new HidDeviceHandle;
  handle->file = std::move(file);
  handle->outputReportLength = caps.outputReportLength;
  handle->inputReportLength = caps.inputReportLength;
  handle->featureReportLength = caps.featureReportLength;
  handle->inputBuffer.assign(handle->inputReportLength, 0);
  return handle;
}

int32_t hidRead(uint32_t* error, HidDeviceHandle* handle, uint8_t* out) {
  if (error) *error = 0;
  auto fail = [&](uint32_t code) {
    if (error) *error = code;
    return -1;
  };
  if (!handle || !out) return fail(err::InvalidHandle);
  if (handle->cancelled) return fail(err::Cancelled);
  if (handle->inputReportLength == 0) return fail(err::InvalidFunction);  // the device sends no input reports

  handle->readPending = true;
  std::fill(handle->inputBuffer.begin(), handle->inputBuffer.end(), 0);
  size_t n = 0;
  uint32_t rc = handle->file->read(handle->inputBuffer, n);
  handle->readPending = false;
  // Whatever woke the read, a cancel that came meanwhile wins.
  if (handle->cancelled || rc == err::Cancelled) {
    // Also records a cancel that only the device reported, so the next read fails before reaching
    // it.
    handle->cancelled = true;
    return fail(err::Cancelled);
  }
  if (rc) {
    storeError(handle, rc);
    return fail(rc);
  }
  if (n == 0) return 0;
  const uint8_t* from = handle->inputBuffer.data();
  // With 65 bytes that start with 0 the caller gets 64; with 65 bytes that start with id 3 it gets
  // all 65.
  if (from[0] == 0) {  // a device without report ids: drop the id byte Windows puts first
    ++from;
    --n;
  }
  n = std::min(n, kHidReadMax);
  std::memcpy(out, from, n);
  return static_cast<int32_t>(n);
}

int32_t hidGetFeatureReport(HidDeviceHandle* handle, uint8_t* data, size_t length) {
  if (!handle || !data || length == 0) {
    kwplat::setLastError(err::InvalidParameter);
    return -1;
  }
  const size_t f = handle->featureReportLength;
  if (f >= 1 && f <= kHidFeatureStaging) {
    uint8_t staging[kHidFeatureStaging] = {};
    // With length 8 and a 64-byte report, 8 bytes go in, 64 are read and 8 come back; with length
    // 300, 64 come back. The bound keeps the copy inside the staging buffer.
    std::memcpy(staging, data, std::min(length, kHidFeatureStaging));
    size_t got = 0;
    if (uint32_t rc = handle->file->getFeature(std::span(staging, f), got)) {
      storeError(handle, rc);
      return -1;
    }
    size_t n = std::min(length, f);
    std::memcpy(data, staging, n);
    return static_cast<int32_t>(n);
  }
  size_t count = 0;  // the backend counts the id byte, which the driver's own count leaves out
  if (uint32_t rc = handle->file->getFeature(std::span(data, length), count)) {
    storeError(handle, rc);
    return -1;
  }
  return static_cast<int32_t>(count);
}

void hidCancel(HidDeviceHandle* handle) {
  if (!handle) return;
  // Set before the wake-up, so a reader that wakes already sees it.
  handle->cancelled = true;
  handle->file->cancel();
}

void hidClose(HidDeviceHandle* handle) {
  if (!handle) return;
  hidCancel(handle);
  delete handle;
}

void hidRegisterError(HidDeviceHandle* handle) {
  if (!handle) return;
  std::string_view text = kwplat::errorText(kwplat::getLastError());
  if (auto cr = text.find('\r'); cr != std::string_view::npos) text = text.substr(0, cr);
  std::u16string wide = kwplat::toUtf16(text);
  // The text is built before locking, so the lock covers only the move.
  std::lock_guard lock(handle->lastErrorLock);
  handle->lastErrorText = std::move(wide);
}
