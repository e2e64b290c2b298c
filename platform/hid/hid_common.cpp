/*
 * Gives raw reports and errno values their Windows form: an id byte in front, zero padding to a
 * fixed length, and Win32 error numbers.
 */
#include <cerrno>
#include <algorithm>
#include <cstring>

#include "platform/hid/hid_backend.h"
#include "platform/win32_error.h"

namespace kwplat::hid {

size_t shapeInputReport(bool numbered, std::span<const uint8_t> raw, size_t inputReportLength,
                        std::span<uint8_t> out) {
  size_t pos = 0;
  if (!numbered && pos < out.size()) out[pos++] = 0;
  size_t n = std::min(raw.size(), out.size() - pos);
  if (n) std::memcpy(out.data() + pos, raw.data(), n);
  pos += n;
  // Without ids, 8 raw bytes, a report length of 65 and 65 bytes of room give pos 9 and total 65,
  // so 56 zeros follow.
  size_t total = std::min(std::max(pos, inputReportLength), out.size());
  if (total > pos) std::memset(out.data() + pos, 0, total - pos);
  return total;
}

uint32_t hidErrorFromErrno(int e) {
  switch (e) {
    case EIO:
    case ENODEV:
    case ENXIO:
    case ESHUTDOWN:
    case EPIPE: return err::DeviceNotConnected;
    case ECANCELED: return err::Cancelled;
    case EACCES:
    case EPERM: return err::AccessDenied;
    case ENOENT: return err::FileNotFound;
    case ENOMEM: return err::NotEnoughMemory;
    case EINVAL: return err::InvalidParameter;
    default: return fromErrno(e);
  }
}

}  // namespace kwplat::hid
