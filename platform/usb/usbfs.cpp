/*
 * Fetches descriptors from a USB device through its usbfs node and turns string descriptors into
 * UTF-16 text. usbfsNodeOf derives the node path from a sysfs folder, and usbfsGetDescriptor opens
 * that path for a single control transfer. readStringDescriptor takes the transfer as a callable,
 * so it does not depend on usbfs: it asks for the language table, then for the string, and passes
 * the reply to parseStringDescriptor.
 */
#include "platform/usb/usbfs.h"

#include <fcntl.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/usb/sysfs_util.h"
#include "platform/win32_error.h"

namespace kwplat::usb {

namespace {

constexpr uint8_t kDeviceToHost = 0x80;  // standard request, to the device
constexpr uint8_t kGetDescriptor = 6;
constexpr uint8_t kStringDescriptor = 3;
constexpr uint16_t kEnglishUs = 0x0409;
constexpr unsigned kControlTimeoutMs = 1000;

uint32_t controlError(int e) {
  switch (e) {
    case EPIPE: return err::GenFailure;  // the device stalled: it has no such descriptor
    case ENODEV:
    case ESHUTDOWN: return err::DeviceNotConnected;
    case ETIMEDOUT: return err::SemTimeout;
    default: return fromErrno(e);
  }
}

}  // namespace

std::string usbfsNodeOf(const std::string& usbDeviceDir) {
  if (usbDeviceDir.empty()) return {};
  auto bus = sysfs::readDec(usbDeviceDir + "/busnum");
  auto dev = sysfs::readDec(usbDeviceDir + "/devnum");
  // Node names have three digits per part, so 0 and anything above 999 count as unknown.
  if (!bus || !dev || *bus == 0 || *dev == 0 || *bus > 999 || *dev > 999) return {};
  char node[32];
  std::snprintf(node, sizeof node, "/dev/bus/usb/%03u/%03u", *bus, *dev);
  return node;
}

uint32_t usbfsGetDescriptor(const std::string& path, uint16_t wValue, uint16_t wIndex, uint16_t wLength,
                            std::vector<uint8_t>& out) {
  out.clear();
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fromErrno(errno);
  // The kernel writes the reply into this buffer through ctrl.data, so it must keep its size and
  // place until the ioctl is done.
  std::vector<uint8_t> buf(wLength);
  usbdevfs_ctrltransfer ctrl{};
  ctrl.bRequestType = kDeviceToHost;
  ctrl.bRequest = kGetDescriptor;
  ctrl.wValue = wValue;
  ctrl.wIndex = wIndex;
  ctrl.wLength = wLength;
  ctrl.timeout = kControlTimeoutMs;
  ctrl.data = buf.data();
  int n;
  // A signal can interrupt the transfer; the same request is then sent again.
  do {
    n = ::ioctl(fd, USBDEVFS_CONTROL, &ctrl);
  } while (n < 0 && errno == EINTR);
  // Saved before close, which may overwrite errno.
  const int e = errno;
  ::close(fd);
  if (n < 0) return controlError(e);
  // n is the number of bytes received, which may be less than wLength.
  buf.resize(static_cast<size_t>(n));
  out = std::move(buf);
  return err::Success;
}

uint32_t parseStringDescriptor(std::span<const uint8_t> raw, std::u16string& out) {
  out.clear();
  if (raw.size() < 2 || raw[1] != kStringDescriptor) return err::InvalidData;
  const size_t length = raw[0];
  // Bytes beyond the stated length are ignored: 04 03 41 00 FF gives "A". A length of 2 is a valid
  // empty text.
  if (length < 2 || (length & 1) || length > raw.size()) return err::InvalidData;
  for (size_t i = 2; i + 1 < length; i += 2) {
    const char16_t unit = static_cast<char16_t>(raw[i] | raw[i + 1] << 8);
    if (unit == 0) break;
    out.push_back(unit);
  }
  return err::Success;
}

uint32_t readStringDescriptor(const DescriptorRequest& request, uint8_t index, std::u16string& out) {
  out.clear();
  if (index == 0) return err::InvalidParameter;  // the language table is not a text
  uint16_t language = kEnglishUs;
  std::vector<uint8_t> raw;
  // Failing to get the table is not an error; the default language stays. A reply of 04 03 07 04
  // selects 0x0407. Asking for 255 bytes covers the longest descriptor a length byte can state.
  if (request(kStringDescriptor << 8, 0, 255, raw) == err::Success && raw.size() >= 4 && raw[0] >= 4 &&
      raw[1] == kStringDescriptor)
    language = static_cast<uint16_t>(raw[2] | raw[3] << 8);
  if (uint32_t rc = request(static_cast<uint16_t>(kStringDescriptor << 8 | index), language, 255, raw)) return rc;
  return parseStringDescriptor(raw, out);
}

}  // namespace kwplat::usb
