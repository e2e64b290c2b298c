// Discovery on the Linux backend: sysfs for the device nodes, hidraw nodes
// for the interfaces (FIFOs here), and the chip's signature string read from
// its USB device through usbfs, which the simulator serves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "fwupdater/codecchip/cx_discovery.h"
#include "platform/hid/hidraw_backend.h"
#include "platform/usb/snapshot_view.h"
#include "platform/usb/sysfs_tree.h"
#include "platform/text.h"
#include "platform/win32_error.h"
#include "tools/devsim/sim_bus.h"

using namespace cxhid;
namespace fs = std::filesystem;

namespace {

class ChipsOverHidraw : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = defaultTransferSettings();
    // Nothing answers on a FIFO: the start-up's reads end at their wait.
    defaultTransferSettings().readWait = std::chrono::milliseconds(20);
    char tmpl[] = "/tmp/cx-hidraw-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    std::string key;
    ASSERT_EQ(bus_.plug(*kwsim::modelSpec("codec-2085x"), "", "chip", key), 0u);
    ASSERT_EQ(kwplat::usb::writeSysfsTree(root_, bus_.snapshot()), 0u);
    fs::create_directories(root_ + "/dev");
    ASSERT_EQ(::mkfifo((root_ + "/dev/hidraw0").c_str(), 0600), 0);
  }
  void TearDown() override {
    DisconnectAllDevices();
    setDiscoveryBackend(nullptr);
    fs::remove_all(root_);
    defaultTransferSettings() = saved_;
  }
  // The Linux backend below root_; `served` says whether the USB device
  // answers GET_DESCRIPTOR for its strings.
  std::shared_ptr<kwplat::DeviceBackend> backend(bool served) {
    const std::string root = root_;
    auto view = std::make_shared<kwplat::usb::SnapshotView>(
        [root](kwplat::usb::Snapshot& s) { return kwplat::usb::readSysfsSnapshot(root, s); });
    auto b = std::make_shared<kwplat::DeviceBackend>();
    b->topology = view;
    b->nodes = view;
    b->hid = std::make_shared<kwplat::hid::HidrawBackend>(
        root_, root_,
        [this, served](const std::string& node, uint16_t v, uint16_t i, uint16_t l, std::vector<uint8_t>& out) {
          out.clear();
          return served ? bus_.usbfsControl(node, v, i, l, out) : kwplat::err::GenFailure;
        });
    return b;
  }

  TransferSettings saved_;
  kwsim::SimBus bus_;
  std::string root_;
};

}  // namespace

TEST_F(ChipsOverHidraw, TheSignatureStringDecidesTheFamily) {
  // The CX2085x shares its report lengths with the CX2070x; only the
  // signature in string 41 tells them apart.
  struct Case {
    bool served;
    int chipType;
  } cases[] = {{true, 4}, {false, 1}};
  for (const auto& c : cases) {
    setDiscoveryBackend(backend(c.served));
    int e = -1;
    CxAudioHidDevice* d = Connect(kAnyChip, 0, 0, &e);
    ASSERT_NE(d, nullptr) << c.served;
    EXPECT_EQ(e, rc::Ok);
    EXPECT_EQ(d->chipType(), c.chipType) << c.served;
    EXPECT_EQ(kwplat::toUtf8(d->GetDeviceInfo().devicePath), "/dev/hidraw0");
    d->Release();
    d->Release();
    DisconnectAllDevices();
  }
}
