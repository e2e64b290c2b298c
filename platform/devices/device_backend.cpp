/*
 * Builds the device platform and keeps the process's current one. deviceBackend builds it from the
 * environment on first use, unless setDeviceBackend has stored one; both work on gBackend under
 * gMutex. A backend is a bundle of shared pointers to interfaces, so one object can fill several
 * of them: the snapshot view serves topology and nodes, and FailingBackend serves all four.
 */
#include "platform/devices/device_backend.h"

#include <cstdlib>
#include <mutex>

#include "platform/devices/udev_notifier.h"
#include "platform/hid/hidraw_backend.h"
#include "platform/usb/instance_id.h"
#include "platform/usb/snapshot_view.h"
#include "platform/usb/sysfs_tree.h"
#include "platform/vendor/com_port.h"
#include "platform/win32_error.h"

namespace kwplat {

namespace {

// Stands in when the backend that was asked for cannot be had: every call fails
// with the reason, and nothing falls back to another device source.
class FailingBackend : public usb::IUsbTopology,
                       public usb::IDeviceNodes,
                       public hid::IHidBackend,
                       public usb::IDeviceNotifier {
 public:
  explicit FailingBackend(uint32_t e) : e_(e) {}
  // Like the methods below, it clears its output before returning the code, so no old value is
  // left for the caller to take as a result.
  uint32_t hostControllers(std::vector<usb::HostController>& out) override { out.clear(); return e_; }
  uint32_t hubPortCount(const std::string&, uint32_t& p) override { p = 0; return e_; }
  uint32_t portConnection(const std::string&, uint32_t, usb::PortConnection& o) override { o = {}; return e_; }
  uint32_t portDriverKey(const std::string&, uint32_t, std::string& o) override { o.clear(); return e_; }
  uint32_t portHubName(const std::string&, uint32_t, std::string& o) override { o.clear(); return e_; }
  uint32_t descriptor(const std::string&, uint32_t, uint16_t, uint16_t, uint16_t, std::vector<uint8_t>& o) override {
    o.clear();
    return e_;
  }
  uint32_t interfacesOf(const Guid&, std::vector<usb::DeviceInterface>& o) override { o.clear(); return e_; }
  uint32_t allNodes(std::vector<usb::DevNode>& o) override { o.clear(); return e_; }
  uint32_t instanceId(const usb::DevNode&, std::string& o) override { o.clear(); return e_; }
  uint32_t parent(const usb::DevNode&, usb::DevNode& o) override { o.clear(); return e_; }
  uint32_t hasChild(const usb::DevNode&, bool& o) override { o = false; return e_; }
  uint32_t property(const usb::DevNode&, usb::NodeProperty, std::string& o) override { o.clear(); return e_; }
  uint32_t open(const std::string&, bool, std::unique_ptr<hid::IHidDevice>& o) override { o.reset(); return e_; }
  uint32_t subscribe(std::optional<Guid>, usb::DeviceChangeCallback, std::unique_ptr<usb::ISubscription>& o) override {
    o.reset();
    return e_;
  }

 private:
  uint32_t e_;
};

std::mutex gMutex;
std::shared_ptr<DeviceBackend> gBackend;

std::shared_ptr<DeviceBackend> fromEnvironment() {
  // A variable set to an empty string counts as unset, here and for KW_SYSFS_ROOT below.
  if (const char* folder = std::getenv("KW_DEVSIM_DIR"); folder && *folder) {
    std::shared_ptr<DeviceBackend> b;
    uint32_t rc = makeSimulatedDeviceBackend(folder, b);
    if (rc == err::Success) return b;
    auto f = std::make_shared<FailingBackend>(rc);
    b = std::make_shared<DeviceBackend>();
    b->topology = f;
    b->nodes = f;
    b->hid = f;
    b->notifier = f;
    b->description = std::string("simulator unavailable ") + folder;
    b->unavailable = rc;
    return b;
  }
  const char* root = std::getenv("KW_SYSFS_ROOT");
  return makeLinuxDeviceBackend(root && *root ? root : "/sys");
}

// The system names a serial function's tty as a COM port in the registry; here
// the backend does it whenever it looks at the bus. A registry that cannot be
// written (a user's process and the machine hive) leaves the ports unnamed,
// which only the firmware updater notices.
void announcePorts(const usb::Snapshot& s, const std::string& devRoot) {
  // With an empty devRoot, ttyACM0 gets the path /dev/ttyACM0; another root goes in front of /dev.
  std::vector<serial::TtyPort> ports;
  for (const auto& d : s.devices)
    for (const auto& i : d.interfaces)
      for (const auto& t : i.tty) ports.push_back({usb::ttyInstanceId(t), devRoot + "/dev/" + t});
  (void)serial::mirrorTtyPorts(ports);
}

}  // namespace

std::shared_ptr<DeviceBackend> makeLinuxDeviceBackend(const std::string& sysfsRoot, const std::string& devRoot) {
  // The roots are captured by copy, because the loader lives in the view and outlasts the
  // references passed in.
  auto view = std::make_shared<usb::SnapshotView>([sysfsRoot, devRoot](usb::Snapshot& s) {
    const uint32_t rc = usb::readSysfsSnapshot(sysfsRoot, s);
    // Ports are announced only after a snapshot was read without error, and the outcome does not
    // change rc.
    if (rc == 0) announcePorts(s, devRoot);
    return rc;
  });
  auto b = std::make_shared<DeviceBackend>();
  b->topology = view;
  b->nodes = view;
  b->hid = std::make_shared<hid::HidrawBackend>(sysfsRoot, devRoot);
  b->notifier = std::make_shared<UdevNotifier>();
  b->description = "linux sysfs=" + sysfsRoot;
  return b;
}

std::shared_ptr<DeviceBackend> deviceBackend() {
  // The lock is held while the backend is built, so two first callers cannot build one each.
  // Nothing called from fromEnvironment may come back here, as that would lock the same mutex
  // twice.
  std::lock_guard lock(gMutex);
  if (!gBackend) gBackend = fromEnvironment();
  return gBackend;
}

// Callers that hold the old backend keep it alive through their own pointer; later calls get the
// new one. After a null pointer, the next deviceBackend call builds from the environment again.
void setDeviceBackend(std::shared_ptr<DeviceBackend> backend) {
  std::lock_guard lock(gMutex);
  gBackend = std::move(backend);
}

uint32_t useSimulatedDevices(const std::string& runtimeFolder) {
  std::shared_ptr<DeviceBackend> b;
  uint32_t rc = makeSimulatedDeviceBackend(runtimeFolder, b);
  // A failure leaves the current backend in place.
  if (rc == err::Success) setDeviceBackend(std::move(b));
  return rc;
}

}  // namespace kwplat
