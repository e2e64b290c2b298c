// The Windows-shaped device view: the same from the simulator and from a sysfs
// tree of the same devices, with the levels, ids and folds the walk relies on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "platform/registry/registry.h"
#include "platform/text.h"
#include "platform/usb/instance_id.h"
#include "platform/usb/snapshot_view.h"
#include "platform/usb/sysfs_tree.h"
#include "platform/vendor/com_port.h"
#include "platform/win32_error.h"
#include "tools/devsim/inprocess_backend.h"
#include "tools/devtree/device_tree.h"

using namespace kwplat;
namespace fs = std::filesystem;

namespace {

struct TempDir {
  TempDir() {
    char t[] = "/tmp/kw-view-XXXXXX";
    path = ::mkdtemp(t);
  }
  ~TempDir() { fs::remove_all(path); }
  std::string path;
};

// The checked-in tree holds a Dask headset on port 1 and the tracker on port 2.
void plugCheckedInDevices(kwsim::SimBus& bus) {
  std::string reply;
  ASSERT_EQ(bus.command("plug headset-1f47 1-1", reply), 0u);
  ASSERT_EQ(bus.command("plug tracker 1-2", reply), 0u);
}

std::string listing(DeviceBackend& b) {
  std::ostringstream out;
  EXPECT_EQ(kwtools::printDeviceTree(b, out), 0u);
  return out.str();
}

// HID nodes of a sysfs tree are opened under <dev root>/dev; FIFOs stand in.
std::string copyWithDevNodes(const std::string& tree, const std::string& to) {
  fs::copy(tree, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  fs::create_directories(to + "/dev");
  for (const auto& e : fs::directory_iterator(to + "/class/hidraw"))
    ::mkfifo((to + "/dev/" + e.path().filename().string()).c_str(), 0600);
  return to;
}

TEST(DeviceView, SimulatorAndCheckedInSysfsTreeListAlike) {
  kwsim::SimBus bus;
  plugCheckedInDevices(bus);
  kwsim::InProcessBackend sim(bus);
  TempDir tmp;
  std::string root = copyWithDevNodes(KW_FAKE_SYSFS, tmp.path + "/tree");
  auto real = makeLinuxDeviceBackend(root, root);
  std::string fromSim = listing(*sim.backend());
  EXPECT_EQ(fromSim, listing(*real));
  // And the listing says what the walk needs.
  EXPECT_NE(fromSim.find("USB\\VID_0ECB&PID_1F47&MI_00\\1-1:1.0"), std::string::npos);
  EXPECT_NE(fromSim.find("HID\\VID_0ECB&PID_1F47&MI_05\\hidraw0\n    class HIDClass {745a17a0-74d3-11d0-b6fe-00a0c90f57da} driver hid:hidraw0 level 2"),
            std::string::npos);
  EXPECT_NE(fromSim.find("HID\\VID_1D5A&PID_C0E0\\hidraw1\n    class HIDClass {745a17a0-74d3-11d0-b6fe-00a0c90f57da} driver hid:hidraw1 level 1"),
            std::string::npos)
      << "a device with one interface has no function node";
  EXPECT_NE(fromSim.find("caps usage 0008 page 0001 input 54 output 12 feature 0 ids yes attributes 1d5a:c0e0"),
            std::string::npos);
}

TEST(DeviceView, NestedHubsForeignVendorsAndFaultsThroughTheWalk) {
  kwsim::SimBus bus;
  std::string reply;
  ASSERT_EQ(bus.command("hub 1-3 4", reply), 0u);
  ASSERT_EQ(bus.command("hub 1-3.2 4", reply), 0u);
  ASSERT_EQ(bus.command("plug headset-1f52 1-3.2.4 deep", reply), 0u);
  kwsim::InProcessBackend sim(bus);
  auto& t = *sim.backend()->topology;
  std::vector<usb::HostController> hcs;
  ASSERT_EQ(t.hostControllers(hcs), 0u);
  ASSERT_EQ(hcs.size(), 1u);
  usb::PortConnection c;
  ASSERT_EQ(t.portConnection("usb1", 3, c), 0u);
  EXPECT_TRUE(c.isHub);
  std::string name;
  ASSERT_EQ(t.portHubName("1-3", 2, name), 0u);
  EXPECT_EQ(name, "1-3.2");
  ASSERT_EQ(t.portConnection("1-3.2", 4, c), 0u);
  EXPECT_EQ(c.status, usb::ConnectionStatus::DeviceConnected);
  EXPECT_EQ(c.deviceDescriptor[10] | c.deviceDescriptor[11] << 8, 0x1F52);
  std::string key;
  ASSERT_EQ(t.portDriverKey("1-3.2", 4, key), 0u);
  EXPECT_EQ(key, "usb:1-3.2.4");
  // The device node's DRIVER property is the port's driver key.
  std::string driver;
  ASSERT_EQ(sim.backend()->nodes->property("USB\\VID_0ECB&PID_1F52\\" + std::string("SIM1F52000001"),
                                           usb::NodeProperty::Driver, driver), 0u);
  EXPECT_EQ(driver, key);

  // The configuration descriptor answers exactly the length asked for.
  std::vector<uint8_t> d;
  ASSERT_EQ(t.descriptor("1-3.2", 4, 0x0200, 0, 9, d), 0u);
  ASSERT_EQ(d.size(), 9u);
  EXPECT_EQ(d[4], 4);  // control, two streaming, HID

  // Faults chosen for this instance only.
  ASSERT_EQ(bus.setFault("deep", "descriptorTruncate", 0, 5), 0u);
  ASSERT_EQ(t.hostControllers(hcs), 0u);  // a walk takes a fresh snapshot
  ASSERT_EQ(t.descriptor("1-3.2", 4, 0x0200, 0, 9, d), 0u);
  EXPECT_EQ(d.size(), 5u);
  ASSERT_EQ(bus.setFault("deep", "strings", err::GenFailure), 0u);
  ASSERT_EQ(t.hostControllers(hcs), 0u);
  EXPECT_EQ(t.descriptor("1-3.2", 4, 0x0300, 0, 510, d), err::GenFailure);
  ASSERT_EQ(bus.clearFaults("deep"), 0u);
  ASSERT_EQ(t.hostControllers(hcs), 0u);
  ASSERT_EQ(t.descriptor("1-3.2", 4, 0x0302, 0x0409, 510, d), 0u);
  ASSERT_GE(d.size(), 4u);
  EXPECT_EQ(d[1], 3);
  EXPECT_EQ(d[2], 'V');

  // Empty and out-of-range ports.
  ASSERT_EQ(t.portConnection("1-3", 1, c), 0u);
  EXPECT_EQ(c.status, usb::ConnectionStatus::NoDeviceConnected);
  EXPECT_EQ(t.portConnection("1-3", 5, c), err::InvalidParameter);
  uint32_t ports = 0;
  EXPECT_EQ(t.hubPortCount("1-9", ports), err::FileNotFound);
}

TEST(DeviceView, SysfsTreeRoundTripsTheSnapshot) {
  kwsim::SimBus bus;
  std::string reply;
  ASSERT_EQ(bus.command("hub 1-4 4", reply), 0u);
  for (const char* m : {"headset-1f45 1-1", "headset-1f52 1-4.3", "headset-1f4a 1-2", "bootloader-be57 1-3"})
    ASSERT_EQ(bus.command(std::string("plug ") + m, reply), 0u) << reply;
  TempDir tmp;
  ASSERT_EQ(usb::writeSysfsTree(tmp.path, bus.snapshot()), 0u);
  usb::Snapshot back;
  ASSERT_EQ(usb::readSysfsSnapshot(tmp.path, back), 0u);
  usb::Snapshot expected = bus.snapshot();
  ASSERT_EQ(back.devices.size(), expected.devices.size());
  for (size_t i = 0; i < back.devices.size(); ++i) {
    SCOPED_TRACE(expected.devices[i].name);
    EXPECT_EQ(back.devices[i].name, expected.devices[i].name);
    EXPECT_EQ(back.devices[i].descriptors, expected.devices[i].descriptors);
    EXPECT_EQ(back.devices[i].serial, expected.devices[i].serial);
    EXPECT_EQ(back.devices[i].interfaces.size(), expected.devices[i].interfaces.size());
  }
}

// A walk or a pass reads the tree anew; inside a scan only the first does, so
// the whole scan sees one tree and reads it once.
TEST(DeviceView, AScanReadsTheTreeOnce) {
  kwsim::SimBus bus;
  std::string reply;
  ASSERT_EQ(bus.command("plug headset-1f47 1-1", reply), 0u);
  int reads = 0;
  usb::SnapshotView view([&](usb::Snapshot& s) {
    ++reads;
    s = bus.snapshot();
    return err::Success;
  });
  auto hidNodes = [&] {
    std::vector<usb::DeviceInterface> list;
    EXPECT_EQ(view.interfacesOf(devclass::Hid, list), 0u);
    return list.size();
  };
  std::vector<usb::HostController> hcs;
  std::vector<usb::DevNode> nodes;
  const size_t oneHeadset = hidNodes();
  ASSERT_GT(oneHeadset, 0u);
  ASSERT_EQ(view.hostControllers(hcs), 0u);
  EXPECT_EQ(reads, 2);

  {
    usb::ScanScope scan(view);
    ASSERT_EQ(view.hostControllers(hcs), 0u);
    EXPECT_EQ(reads, 3) << "the scan's first walk reads the tree";
    ASSERT_EQ(bus.command("plug headset-1f47 1-2", reply), 0u);
    {
      usb::ScanScope nested(view);
      EXPECT_EQ(hidNodes(), oneHeadset) << "a scan sees the tree its walk saw";
    }
    ASSERT_EQ(view.allNodes(nodes), 0u);
    EXPECT_EQ(hidNodes(), oneHeadset);
    EXPECT_EQ(reads, 3);
  }
  EXPECT_EQ(hidNodes(), 2 * oneHeadset) << "the next pass reads the tree again";
  EXPECT_EQ(reads, 4);
  usb::ScanScope next(view);
  EXPECT_EQ(hidNodes(), 2 * oneHeadset);
  EXPECT_EQ(reads, 5) << "a new scan takes its own reading";
}

// On a real machine nobody but the backend names a serial function's tty as a
// COM port, and the updater finds a Bluetooth loader only by that name.
TEST(DeviceView, TheLinuxBackendNamesItsTtysAsComPortsThatKeepTheirNumbers) {
  TempDir tmp;
  ::setenv("KW_REGISTRY_ROOT", (tmp.path + "/registry").c_str(), 1);
  fs::create_directories(tmp.path + "/registry");
  reg::resetForTests();
  kwsim::SimBus bus;
  std::string reply;
  ASSERT_EQ(bus.command("plug headset-1f47 1-1", reply), 0u);
  const std::string root = tmp.path + "/tree";
  auto backend = makeLinuxDeviceBackend(root, root);
  // Rewrites the tree with the given ttys, one per interface, and walks it.
  auto present = [&](std::vector<std::string> ttys) {
    usb::Snapshot s = bus.snapshot();
    auto& ifaces = s.devices.back().interfaces;
    ASSERT_GE(ifaces.size(), ttys.size());
    for (size_t i = 0; i < ttys.size(); ++i) ifaces[i].tty = {ttys[i]};
    fs::remove_all(root);
    ASSERT_EQ(usb::writeSysfsTree(root, s), 0u);
    std::vector<usb::HostController> hcs;
    ASSERT_EQ(backend->topology->hostControllers(hcs), 0u);
  };
  auto portOf = [](const std::string& tty) {
    std::string path;
    for (uint32_t n = 1; n <= 9; ++n)
      if (serial::resolveComPort(u"COM" + toUtf16(std::to_string(n)), path) == 0 && path == tty) return n;
    return 0u;
  };
  const std::string dev = root + "/dev/";

  present({"ttyACM0"});
  EXPECT_EQ(portOf(dev + "ttyACM0"), 3u) << "1 and 2 are the board's";
  present({"ttyACM0", "ttyACM1"});
  EXPECT_EQ(portOf(dev + "ttyACM0"), 3u);
  EXPECT_EQ(portOf(dev + "ttyACM1"), 4u);
  present({"ttyUSB0", "ttyACM1"});
  EXPECT_EQ(portOf(dev + "ttyUSB0"), 5u) << "a port that is away keeps its number";
  present({"ttyUSB0", "ttyACM1", "ttyACM0"});
  EXPECT_EQ(portOf(dev + "ttyACM0"), 3u) << "a replugged port gets its number back";

  // A saved number that a present port holds is not handed out twice.
  reg::Key key = reg::NullKey;
  ASSERT_EQ(reg::createKey(reg::LocalMachine, serial::deviceParametersKey(usb::ttyInstanceId("ttyACM2")),
                           reg::KeyAllAccess, &key), 0u);
  const auto com4 = reg::stringBytes(u"COM4");
  ASSERT_EQ(reg::setValue(key, u"PortName", reg::RegSz, com4.data(), uint32_t(com4.size())), 0u);
  reg::closeKey(key);
  present({"ttyUSB0", "ttyACM1", "ttyACM0", "ttyACM2"});
  EXPECT_EQ(portOf(dev + "ttyACM1"), 4u);
  EXPECT_EQ(portOf(dev + "ttyACM2"), 6u);
  reg::resetForTests();
  ::unsetenv("KW_REGISTRY_ROOT");
}

TEST(InstanceIds, OneHelperForBothSides) {
  EXPECT_EQ(usb::usbDeviceInstanceId(0x0ECB, 0x1F45, "ABC123", "1-2.3"), "USB\\VID_0ECB&PID_1F45\\ABC123");
  EXPECT_EQ(usb::usbDeviceInstanceId(0x0ECB, 0x1F45, "", "1-2.3"), "USB\\VID_0ECB&PID_1F45\\1-2.3");
  EXPECT_EQ(usb::usbDeviceInstanceId(0x0ECB, 0x1F45, "a\\b", "1-2"), "USB\\VID_0ECB&PID_1F45\\1-2");
  EXPECT_EQ(usb::usbDeviceInstanceId(0x0ECB, 0x1F45, "a,b", "1-2"), "USB\\VID_0ECB&PID_1F45\\1-2");
  EXPECT_EQ(usb::usbFunctionInstanceId(0x0ECB, 0x1F45, 0, "1-2:1.0"), "USB\\VID_0ECB&PID_1F45&MI_00\\1-2:1.0");
  EXPECT_EQ(usb::hidInstanceId(0x1D5A, 0xC0E0, -1, "hidraw3"), "HID\\VID_1D5A&PID_C0E0\\hidraw3");

  // The audio side derives the id from a sound card's sysfs path; it must carry
  // the same USB part as the function node that the HID side lists.
  TempDir tmp;
  kwsim::SimBus bus;
  std::string reply;
  ASSERT_EQ(bus.command("plug headset-1f47 1-1", reply), 0u);
  ASSERT_EQ(bus.command("plug tracker 1-2", reply), 0u);
  ASSERT_EQ(usb::writeSysfsTree(tmp.path, bus.snapshot()), 0u);
  const std::string card = "/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.2/sound/card2";
  EXPECT_EQ(usb::windowsInstanceId(card, tmp.path), "USB\\VID_0ECB&PID_1F47&MI_02\\1-1:1.2");
  EXPECT_EQ(usb::windowsInstanceId(tmp.path + card, tmp.path), "USB\\VID_0ECB&PID_1F47&MI_02\\1-1:1.2");
  EXPECT_EQ(usb::windowsInstanceId("/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0", tmp.path),
            "USB\\VID_1D5A&PID_C0E0\\1-2");
  EXPECT_EQ(usb::windowsInstanceId("/devices/pci0000:00/0000:00:14.0/usb1/1-1/../1-2", tmp.path), "");
  EXPECT_EQ(usb::windowsInstanceId("/devices/pci0000:00/0000:00:14.0", tmp.path), "");
}

}  // namespace
