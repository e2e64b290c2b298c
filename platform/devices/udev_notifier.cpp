#include "platform/devices/udev_notifier.h"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/thread.h"
#include "platform/win32_error.h"

namespace kwplat {

namespace {

bool classOf(udev_device* dev, Guid& cls, std::string& path) {
  const char* subsystem = udev_device_get_subsystem(dev);
  const char* node = udev_device_get_devnode(dev);
  const char* sysname = udev_device_get_sysname(dev);
  const char* devtype = udev_device_get_devtype(dev);
  if (!subsystem || !sysname) return false;
  std::string sub = subsystem, name = sysname;
  if (sub == "hidraw") {
    cls = devclass::Hid;
  } else if (sub == "usb" && devtype && std::strcmp(devtype, "usb_device") == 0) {
    cls = devclass::UsbDevice;
  } else if (sub == "sound" && name.rfind("controlC", 0) == 0) {
    cls = devclass::KsAudio;
  } else if (sub == "sound" && name.rfind("pcmC", 0) == 0) {
    cls = name.back() == 'c' ? devclass::AudioCapture : devclass::AudioRender;
  } else if (sub == "tty" && (name.rfind("ttyACM", 0) == 0 || name.rfind("ttyUSB", 0) == 0)) {
    cls = devclass::ComPort;
  } else {
    return false;
  }
  path = node ? node : "/dev/" + name;
  return true;
}

class UdevSubscription : public usb::ISubscription {
 public:
  UdevSubscription(udev* u, udev_monitor* m, int stopFd, std::optional<Guid> filter, usb::DeviceChangeCallback cb)
      : udev_(u), monitor_(m), stopFd_(stopFd), filter_(filter), callback_(std::move(cb)) {
    thread_ = startThread([this] { run(); });
  }
  ~UdevSubscription() override {
    uint64_t one = 1;
    ssize_t rc = ::write(stopFd_, &one, sizeof one);
    (void)rc;
    thread_.join();
    udev_monitor_unref(monitor_);
    udev_unref(udev_);
    ::close(stopFd_);
  }

 private:
  void run() {
    pollfd fds[2] = {{stopFd_, POLLIN, 0}, {udev_monitor_get_fd(monitor_), POLLIN, 0}};
    for (;;) {
      int rc = ::poll(fds, 2, -1);
      if (rc < 0 && errno == EINTR) continue;
      if (rc < 0 || fds[0].revents) return;
      udev_device* dev = udev_monitor_receive_device(monitor_);
      if (!dev) continue;
      const char* action = udev_device_get_action(dev);
      Guid cls;
      std::string path;
      usb::DeviceChange kind = usb::DeviceChange::Other;
      if (action && std::strcmp(action, "add") == 0) kind = usb::DeviceChange::Arrival;
      if (action && std::strcmp(action, "remove") == 0) kind = usb::DeviceChange::Removal;
      if (kind != usb::DeviceChange::Other && classOf(dev, cls, path) && (!filter_ || *filter_ == cls))
        callback_(kind, cls, path);
      udev_device_unref(dev);
    }
  }
  udev* udev_;
  udev_monitor* monitor_;
  int stopFd_;
  std::optional<Guid> filter_;
  usb::DeviceChangeCallback callback_;
  std::thread thread_;
};

}  // namespace

uint32_t UdevNotifier::subscribe(std::optional<Guid> filter, usb::DeviceChangeCallback callback,
                                 std::unique_ptr<usb::ISubscription>& out) {
  out.reset();
  if (!callback) return err::InvalidParameter;
  udev* u = udev_new();
  if (!u) return err::NotEnoughMemory;
  udev_monitor* m = udev_monitor_new_from_netlink(u, "udev");
  int stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  uint32_t rc = err::Success;
  if (!m || stopFd < 0) rc = m ? fromErrno(errno) : err::NotSupported;
  for (const char* s : {"usb", "hidraw", "sound", "tty"})
    if (!rc && udev_monitor_filter_add_match_subsystem_devtype(m, s, nullptr) < 0) rc = err::GenFailure;
  if (!rc && udev_monitor_enable_receiving(m) < 0) rc = err::AccessDenied;
  if (rc) {
    if (m) udev_monitor_unref(m);
    udev_unref(u);
    if (stopFd >= 0) ::close(stopFd);
    return rc;
  }
  out = std::make_unique<UdevSubscription>(u, m, stopFd, filter, std::move(callback));
  return err::Success;
}

}  // namespace kwplat
