/*
 * Implements the HID backend on Linux hidraw nodes. Opening checks the path, opens the node
 * without blocking, creates an eventfd for cancelling and parses the report descriptor once; the
 * resulting device owns both descriptors. Reads and writes sleep in waitFor, which polls the
 * eventfd beside the node, and return there when the system call finds nothing to do yet. Feature
 * and input-report requests go straight to an ioctl, so a cancel does not interrupt them. Names
 * and ids come from sysfs where the device is on USB.
 */
#include "platform/hid/hidraw_backend.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/text.h"
#include "platform/usb/sysfs_tree.h"
#include "platform/usb/sysfs_util.h"
#include "platform/usb/usbfs.h"
#include "platform/win32_error.h"

namespace kwplat::hid {

namespace {

namespace sysfs = kwplat::usb::sysfs;

// The largest report hidraw delivers.
constexpr size_t kMaxRawReport = 16384;

class HidrawDevice : public IHidDevice {
 public:
  HidrawDevice(int fd, int cancelFd, HidCaps caps, uint32_t capsError, std::string usbDevice,
               HidrawBackend::UsbControl control)
      : fd_(fd),
        cancelFd_(cancelFd),
        caps_(caps),
        capsError_(capsError),
        usbDevice_(std::move(usbDevice)),
        control_(std::move(control)) {}
  ~HidrawDevice() override {
    ::close(fd_);
    ::close(cancelFd_);
  }

  uint32_t caps(HidCaps& out) override {
    // The result of parsing is kept from open, so a device whose descriptor could not be used
    // opens normally and reports the error here.
    out = caps_;
    return capsError_;
  }

  uint32_t attributes(HidAttributes& out) override {
    out = {};
    if (!usbDevice_.empty()) {
      auto vid = sysfs::readHex(usbDevice_ + "/idVendor");
      auto pid = sysfs::readHex(usbDevice_ + "/idProduct");
      // Both ids are needed, otherwise the ioctl below answers. A missing bcdDevice only leaves
      // the version at 0.
      if (vid && pid) {
        out.vendorId = static_cast<uint16_t>(*vid);
        out.productId = static_cast<uint16_t>(*pid);
        out.versionNumber = static_cast<uint16_t>(sysfs::readHex(usbDevice_ + "/bcdDevice").value_or(0));
        return err::Success;
      }
    }
    hidraw_devinfo info{};
    if (::ioctl(fd_, HIDIOCGRAWINFO, &info) < 0) return hidErrorFromErrno(errno);
    // hidraw declares these ids as signed 16-bit numbers; the cast brings back values above
    // 0x7FFF.
    out.vendorId = static_cast<uint16_t>(info.vendor);
    out.productId = static_cast<uint16_t>(info.product);
    return err::Success;
  }

  uint32_t manufacturer(std::u16string& out) override { return usbString("manufacturer", out); }
  uint32_t product(std::u16string& out) override { return usbString("product", out); }
  uint32_t serialNumber(std::u16string& out) override {
    if (usbString("serial", out) == err::Success) return err::Success;
    char uniq[256] = {};
    // Asking for one byte less than the buffer keeps its last zero as the terminator.
    if (::ioctl(fd_, HIDIOCGRAWUNIQ(sizeof uniq - 1), uniq) > 0 && uniq[0]) {
      out = toUtf16(uniq);
      return err::Success;
    }
    return err::GenFailure;
  }

  // Asked of the USB device itself each time, as the HID class driver does:
  // these strings are not cached anywhere the kernel shows them.
  uint32_t indexedString(uint8_t index, std::u16string& out) override {
    out.clear();
    const std::string node = usb::usbfsNodeOf(usbDevice_);
    if (node.empty()) return err::NotSupported;  // not a USB device (Bluetooth, I2C)
    return usb::readStringDescriptor(
        [&](uint16_t wValue, uint16_t wIndex, uint16_t wLength, std::vector<uint8_t>& raw) {
          return control_(node, wValue, wIndex, wLength, raw);
        },
        index, out);
  }

  uint32_t read(std::span<uint8_t> out, size_t& count) override {
    count = 0;
    // One read returns one report and drops what does not fit, so the buffer takes the largest,
    // whatever the size of `out`.
    std::vector<uint8_t> raw(kMaxRawReport);
    for (;;) {
      uint32_t rc = waitFor(POLLIN);
      if (rc) return rc;
      ssize_t n = ::read(fd_, raw.data(), raw.size());
      if (n > 0) {
        // hidraw puts an id byte in front only for devices that use report ids; shaping adds the 0
        // for the others.
        count = shapeInputReport(caps_.usesReportIds, std::span(raw.data(), static_cast<size_t>(n)),
                                 caps_.inputReportLength, out);
        return err::Success;
      }
      if (n == 0) return err::DeviceNotConnected;
      // The node is non-blocking, so a report seen by poll may be gone by now; the loop then waits
      // again.
      if (errno == EAGAIN || errno == EINTR) continue;
      return hidErrorFromErrno(errno);
    }
  }

  uint32_t write(std::span<const uint8_t> report, size_t& written) override {
    return writeWithin(report, written, std::chrono::milliseconds(-1));
  }

  // A negative wait waits for good. Once the node takes the report the
  // kernel sends it; only the wait for room can be bounded.
  uint32_t writeWithin(std::span<const uint8_t> report, size_t& written, std::chrono::milliseconds wait) override {
    written = 0;
    // Windows takes only whole output reports; keeping the rule here keeps the
    // callers' padding honest on both platforms.
    if (report.empty() || report.size() != caps_.outputReportLength) return err::InvalidParameter;
    for (;;) {
      // poll takes an int, so long waits are capped at 2^30 ms, about 12 days. A wait of -1 passes
      // through the minimum unchanged and means no limit.
      uint32_t rc = waitFor(POLLOUT, static_cast<int>(std::min<int64_t>(wait.count(), 1 << 30)));
      if (rc) return rc;
      ssize_t n = ::write(fd_, report.data(), report.size());
      if (n >= 0) {
        written = static_cast<size_t>(n);
        return err::Success;
      }
      if (errno == EAGAIN || errno == EINTR) continue;
      return hidErrorFromErrno(errno);
    }
  }

  uint32_t getFeature(std::span<uint8_t> data, size_t& count) override {
    count = 0;
    if (data.empty()) return err::InvalidParameter;
    // The request number carries the buffer's length, and a successful call returns the number of
    // bytes in the report.
    int n = ::ioctl(fd_, HIDIOCGFEATURE(data.size()), data.data());
    if (n < 0) return hidErrorFromErrno(errno);
    count = static_cast<size_t>(n);
    return err::Success;
  }

  uint32_t getInputReport(std::span<uint8_t> data, size_t& count) override {
    count = 0;
    if (data.empty()) return err::InvalidParameter;
    int n = ::ioctl(fd_, HIDIOCGINPUT(data.size()), data.data());
    if (n < 0) return hidErrorFromErrno(errno);
    count = static_cast<size_t>(n);
    return err::Success;
  }

  uint32_t setFeature(std::span<const uint8_t> data) override {
    if (data.empty()) return err::InvalidParameter;
    // The ioctl is given a writable copy, since `data` is const.
    std::vector<uint8_t> copy(data.begin(), data.end());
    if (::ioctl(fd_, HIDIOCSFEATURE(copy.size()), copy.data()) < 0) return hidErrorFromErrno(errno);
    return err::Success;
  }

  void cancel() override {
    uint64_t one = 1;
    // Nothing ever reads this eventfd, so after the first write it stays readable and every later
    // waitFor ends with Cancelled too.
    ssize_t rc = ::write(cancelFd_, &one, sizeof one);
    (void)rc;  // the counter cannot overflow from a few cancels
  }

 private:
  // Returns Success when the node is ready for `events`. A negative timeout waits without limit,
  // so Timeout can come only from a bounded write.
  uint32_t waitFor(short events, int timeoutMs = -1) {
    pollfd fds[2] = {{cancelFd_, POLLIN, 0}, {fd_, events, 0}};
    for (;;) {
      int rc = ::poll(fds, 2, timeoutMs);
      if (rc == 0) return err::Timeout;
      if (rc < 0) {
        if (errno == EINTR) continue;
        return hidErrorFromErrno(errno);
      }
      // Looked at first, so a cancel wins even when a report is ready.
      if (fds[0].revents) return err::Cancelled;
      // Tested before the hang-up flags, so data that is still readable is delivered before the
      // device counts as gone.
      if (fds[1].revents & events) return err::Success;
      if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) return err::DeviceNotConnected;
    }
  }

  // A device that is not on USB and a missing attribute give the same error; serialNumber then
  // goes on to ask hidraw.
  uint32_t usbString(const char* attr, std::u16string& out) {
    out.clear();
    if (usbDevice_.empty()) return err::GenFailure;
    auto text = sysfs::readText(usbDevice_ + "/" + attr);
    if (!text) return err::GenFailure;
    out = toUtf16(*text);
    return err::Success;
  }

  int fd_;
  int cancelFd_;
  HidCaps caps_;
  uint32_t capsError_;
  // The device's sysfs directory, empty when it is not a USB device.
  std::string usbDevice_;
  HidrawBackend::UsbControl control_;
};

}  // namespace

HidrawBackend::HidrawBackend(std::string sysfsRoot, std::string devRoot, UsbControl control)
    : sysfsRoot_(std::move(sysfsRoot)), devRoot_(std::move(devRoot)), control_(std::move(control)) {
  // The default reads descriptors through usbfs under devRoot. The lambda holds its own copy of
  // the root, so devices that carry it do not depend on the backend's lifetime.
  if (!control_)
    control_ = [root = devRoot_](const std::string& node, uint16_t wValue, uint16_t wIndex, uint16_t wLength,
                                 std::vector<uint8_t>& out) {
      return usb::usbfsGetDescriptor(root + node, wValue, wIndex, wLength, out);
    };
}

uint32_t HidrawBackend::open(const std::string& path, bool readWrite, std::unique_ptr<IHidDevice>& out) {
  out.reset();
  // Only "/dev/hidrawN": a path from a peer never reaches another file.
  const std::string prefix = "/dev/hidraw";
  // Requires one to six characters after the prefix; the loop below then accepts digits only.
  if (path.rfind(prefix, 0) != 0 || path.size() == prefix.size() || path.size() > prefix.size() + 6)
    return err::FileNotFound;
  for (size_t i = prefix.size(); i < path.size(); ++i)
    if (path[i] < '0' || path[i] > '9') return err::FileNotFound;
  // Drops "/dev/", so "/dev/hidraw3" becomes "hidraw3", the name looked up in sysfs.
  const std::string name = path.substr(5);

  // O_NONBLOCK leaves all the waiting to waitFor, where a cancel can end it.
  int fd = ::open((devRoot_ + path).c_str(), (readWrite ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return hidErrorFromErrno(errno);
  int cancelFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (cancelFd < 0) {
    // Converted before close, which may change errno.
    uint32_t rc = hidErrorFromErrno(errno);
    ::close(fd);
    return rc;
  }

  auto loc = usb::locateHidraw(sysfsRoot_, name);
  std::vector<uint8_t> descriptor;
  if (!loc.hidDevice.empty()) descriptor = sysfs::readBytes(loc.hidDevice + "/report_descriptor").value_or(descriptor);
  // Falls back to asking the node itself when sysfs gave no descriptor. The size is checked
  // against the fixed array before use.
  if (descriptor.empty()) {
    int size = 0;
    hidraw_report_descriptor rd{};
    if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) == 0 && size > 0 && size <= HID_MAX_DESCRIPTOR_SIZE) {
      rd.size = static_cast<uint32_t>(size);
      if (::ioctl(fd, HIDIOCGRDESC, &rd) == 0) descriptor.assign(rd.value, rd.value + size);
    }
  }
  HidCaps caps;
  uint32_t capsError = descriptor.empty() ? err::GenFailure : parseReportDescriptor(descriptor, caps);
  // From here the device closes both descriptors.
  out = std::make_unique<HidrawDevice>(fd, cancelFd, caps, capsError, loc.usbDevice, control_);
  return err::Success;
}

}  // namespace kwplat::hid
