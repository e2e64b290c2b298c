/*
 * Reads a sysfs-shaped folder tree into a Snapshot, finds the devices above a hidraw node, and
 * writes a Snapshot out as such a tree. Reading goes from the entries on the USB bus to each
 * device's real folder, then to its interfaces and what hangs below them; most missing attributes
 * become zero or empty instead of an error. Writing creates the files and links that the reader
 * follows, and needs parents before children, the order sortDevices gives.
 */
#include "platform/usb/sysfs_tree.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/usb/sysfs_util.h"
#include "platform/win32_error.h"

namespace fs = std::filesystem;

namespace kwplat::usb {

namespace {

// Four groups of four characters and three separators make 19; the length is tested first so that
// the fixed indexes exist.
bool isHidDeviceName(const std::string& n) {
  // "0003:0ECB:1F45.0001"
  return n.size() == 19 && n[4] == ':' && n[9] == ':' && n[14] == '.';
}

// Gives a fixed order whatever order the folder yields. A missing folder gives an empty list, and
// an error on the way ends the list early, so neither is reported to the caller.
std::vector<std::string> childrenSorted(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end(), deviceNameLess);
  return names;
}

void readInterface(const fs::path& dir, SnapInterface& i) {
  const std::string p = dir.string();
  i.number = static_cast<uint8_t>(sysfs::readHex(p + "/bInterfaceNumber").value_or(0));
  i.interfaceClass = static_cast<uint8_t>(sysfs::readHex(p + "/bInterfaceClass").value_or(0));
  i.interfaceSubClass = static_cast<uint8_t>(sysfs::readHex(p + "/bInterfaceSubClass").value_or(0));
  i.interfaceProtocol = static_cast<uint8_t>(sysfs::readHex(p + "/bInterfaceProtocol").value_or(0));
  for (const auto& child : childrenSorted(dir)) {
    if (isHidDeviceName(child)) {
      auto desc = sysfs::readBytes(p + "/" + child + "/report_descriptor");
      for (const auto& raw : childrenSorted(dir / child / "hidraw"))
        if (raw.rfind("hidraw", 0) == 0) i.hid.push_back({raw, desc.value_or(std::vector<uint8_t>{})});
    } else if (child == "sound") {
      for (const auto& card : childrenSorted(dir / "sound")) {
        if (card.rfind("card", 0) != 0) continue;
        SnapSound s;
        auto n = sysfs::readDec(p + "/sound/" + card + "/number");
        // Without a readable number file the digits after "card" are used: "card1" gives 1.
        s.card = n ? *n : static_cast<uint32_t>(std::strtoul(card.c_str() + 4, nullptr, 10));
        for (const auto& node : childrenSorted(dir / "sound" / card)) {
          // PCM folders end in their direction: "pcmC1D0p" is playback, "pcmC1D0c" capture.
          if (node.rfind("pcmC", 0) != 0 || node.empty()) continue;
          if (node.back() == 'p') s.playback = true;
          if (node.back() == 'c') s.capture = true;
        }
        i.sound.push_back(s);
      }
    } else if (child == "tty") {
      for (const auto& t : childrenSorted(dir / "tty")) i.tty.push_back(t);
    }
  }
}

}  // namespace

uint32_t readSysfsSnapshot(const std::string& root, Snapshot& out) {
  out = {};
  const fs::path bus = fs::path(root) / "bus/usb/devices";
  std::error_code ec;
  if (!fs::is_directory(bus, ec)) return err::PathNotFound;
  for (const auto& name : childrenSorted(bus)) {
    if (!sysfs::isUsbDeviceName(name)) continue;
    // The bus folder holds links; the real path is needed because its parent folder names the
    // controller of a root hub.
    fs::path dir = fs::canonical(bus / name, ec);
    if (ec) continue;  // the device left while we listed it
    const std::string p = dir.string();
    SnapDevice d;
    d.name = name;
    d.busnum = sysfs::readDec(p + "/busnum").value_or(0);
    d.devnum = sysfs::readDec(p + "/devnum").value_or(0);
    auto desc = sysfs::readBytes(p + "/descriptors");
    // The device descriptor is 18 bytes long; a device without a whole one is left out, while the
    // other attributes may be absent.
    if (!desc || desc->size() < 18) continue;
    d.descriptors = std::move(*desc);
    d.manufacturer = sysfs::readText(p + "/manufacturer").value_or("");
    d.product = sysfs::readText(p + "/product").value_or("");
    d.serial = sysfs::readText(p + "/serial").value_or("");
    d.maxchild = sysfs::readDec(p + "/maxchild").value_or(0);
    if (d.isRootHub()) d.controller = dir.parent_path().filename().string();
    // A root hub's interfaces are named after its bus: "1-0:1.0" below "usb1".
    const std::string prefix = (d.isRootHub() ? name.substr(3) + "-0" : name) + ":";
    // The colon keeps a hub's child devices out: for "1-2" the prefix "1-2:" takes "1-2:1.0" but
    // not "1-2.3".
    for (const auto& child : childrenSorted(dir)) {
      if (child.rfind(prefix, 0) != 0) continue;
      SnapInterface i;
      i.name = child;
      readInterface(dir / child, i);
      d.interfaces.push_back(std::move(i));
    }
    out.devices.push_back(std::move(d));
  }
  out.sortDevices();
  return err::Success;
}

// Resolves the class link and climbs by position: from
// ".../1-2/1-2:1.3/0003:0ECB:1F45.0001/hidraw/hidraw0" two levels up is the HID device, three the
// interface, four the USB device. A name without the prefix, with a slash or without an entry
// gives an empty location.
HidrawLocation locateHidraw(const std::string& root, const std::string& hidrawName) {
  HidrawLocation loc;
  if (hidrawName.rfind("hidraw", 0) != 0 || hidrawName.find('/') != std::string::npos) return loc;
  std::error_code ec;
  fs::path raw = fs::canonical(fs::path(root) / "class/hidraw" / hidrawName, ec);
  if (ec) return loc;
  fs::path hid = raw.parent_path().parent_path();
  loc.hidDevice = hid.string();
  loc.usbInterface = hid.parent_path().string();
  loc.usbDevice = hid.parent_path().parent_path().string();
  return loc;
}

// ---- writing --------------------------------------------------------------

namespace {

// Keeps the first error and lets later steps run, so the caller can chain writes and look at
// `error` once per device.
struct TreeWriter {
  fs::path root;
  uint32_t error = 0;

  void fail(const std::error_code& ec) {
    if (!error && ec) error = fromErrno(ec.value());
  }
  void mkdirs(const fs::path& p) {
    std::error_code ec;
    fs::create_directories(p, ec);
    fail(ec);
  }
  void file(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
    if (!out && !error) error = err::WriteFault;
  }
  void bytes(const fs::path& p, const std::vector<uint8_t>& data) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out && !error) error = err::WriteFault;
  }
  // The link is relative, so the tree still works after it is moved: "bus/usb/devices/usb1" points
  // to "../../../devices/...". An entry that already exists at `at` is an error, so a tree has to
  // go into a root that has none yet.
  void link(const fs::path& at, const fs::path& target) {
    mkdirs(at.parent_path());
    std::error_code ec;
    fs::create_directory_symlink(fs::relative(target, at.parent_path()), at, ec);
    fail(ec);
  }
};

std::string fmt(const char* f, unsigned v) {
  char b[32];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

}  // namespace

// Keeps each device's folder in `dirs`, so that a child can be placed below its hub; a child that
// comes before its hub, or whose hub is absent, ends the call with InvalidData. What was written
// up to then remains.
uint32_t writeSysfsTree(const std::string& rootText, const Snapshot& s) {
  TreeWriter w{fs::path(rootText)};
  std::map<std::string, fs::path> dirs;
  unsigned hidSequence = 0;
  for (const auto& d : s.devices) {  // devices come parents first (sortDevices)
    fs::path dir;
    if (d.isRootHub()) {
      // Without a known controller an address is made from the bus number: bus 3 gives
      // "0000:00:03.0".
      std::string controller = d.controller.empty() ? "0000:00:" + fmt("%02x.0", d.busnum) : d.controller;
      dir = w.root / "devices/pci0000:00" / controller / d.name;
    } else {
      size_t dot = d.name.rfind('.');
      std::string parent = dot != std::string::npos ? d.name.substr(0, dot) : "usb" + d.name.substr(0, d.name.find('-'));
      auto it = dirs.find(parent);
      if (it == dirs.end()) return err::InvalidData;
      dir = it->second / d.name;
    }
    dirs[d.name] = dir;
    w.mkdirs(dir);
    const std::string hex = fmt("%04x\n", d.vendorId());
    w.file(dir / "idVendor", hex);
    w.file(dir / "idProduct", fmt("%04x\n", d.productId()));
    w.file(dir / "bDeviceClass", fmt("%02x\n", d.deviceClass()));
    w.file(dir / "bNumInterfaces", fmt("%2u\n", d.interfaceCount()));
    w.file(dir / "bNumConfigurations", fmt("%u\n", d.descriptors.size() >= 18 ? d.descriptors[17] : 0));
    w.file(dir / "busnum", fmt("%u\n", d.busnum));
    w.file(dir / "devnum", fmt("%u\n", d.devnum));
    w.file(dir / "maxchild", fmt("%u\n", d.maxchild));
    w.bytes(dir / "descriptors", d.descriptors);
    if (!d.manufacturer.empty()) w.file(dir / "manufacturer", d.manufacturer + "\n");
    if (!d.product.empty()) w.file(dir / "product", d.product + "\n");
    if (!d.serial.empty()) w.file(dir / "serial", d.serial + "\n");
    w.link(w.root / "bus/usb/devices" / d.name, dir);
    for (const auto& i : d.interfaces) {
      fs::path idir = dir / i.name;
      w.mkdirs(idir);
      w.file(idir / "bInterfaceNumber", fmt("%02x\n", i.number));
      w.file(idir / "bInterfaceClass", fmt("%02x\n", i.interfaceClass));
      w.file(idir / "bInterfaceSubClass", fmt("%02x\n", i.interfaceSubClass));
      w.file(idir / "bInterfaceProtocol", fmt("%02x\n", i.interfaceProtocol));
      w.link(w.root / "bus/usb/devices" / i.name, idir);
      for (const auto& h : i.hid) {
        char hidName[32];
        // The sequence runs over the whole tree, not per device, so two HID folders with the same
        // vendor and product still differ; the shape is the one isHidDeviceName accepts.
        std::snprintf(hidName, sizeof hidName, "0003:%04X:%04X.%04X", d.vendorId(), d.productId(), ++hidSequence);
        fs::path hdir = idir / hidName;
        w.mkdirs(hdir / "hidraw" / h.name);
        w.bytes(hdir / "report_descriptor", h.reportDescriptor);
        char uevent[160];
        std::snprintf(uevent, sizeof uevent, "HID_ID=0003:%08X:%08X\nHID_NAME=%s\nHID_UNIQ=%s\n", d.vendorId(),
                      d.productId(), d.product.c_str(), d.serial.c_str());
        w.file(hdir / "uevent", uevent);
        // The number after the colon is what follows "hidraw", so "hidraw3" gives 3; substr throws
        // for a name shorter than six characters.
        w.file(hdir / "hidraw" / h.name / "dev", "247:" + h.name.substr(6) + "\n");
        w.link(w.root / "class/hidraw" / h.name, hdir / "hidraw" / h.name);
      }
      for (const auto& c : i.sound) {
        std::string card = "card" + std::to_string(c.card);
        fs::path cdir = idir / "sound" / card;
        // Every node folder gets its "dev" file, as in the kernel's tree; a tree kept
        // in git also needs it, since git keeps no empty folders.
        auto node = [&](const std::string& name) {
          w.mkdirs(cdir / name);
          w.file(cdir / name / "dev", "116:" + std::to_string(c.card) + "\n");
        };
        node("controlC" + std::to_string(c.card));
        // readInterface takes the card number from here before it turns to the folder name.
        w.file(cdir / "number", std::to_string(c.card) + "\n");
        if (c.playback) node("pcmC" + std::to_string(c.card) + "D0p");
        if (c.capture) node("pcmC" + std::to_string(c.card) + "D0c");
        w.link(w.root / "class/sound" / card, cdir);
      }
      for (const auto& t : i.tty) {
        w.mkdirs(idir / "tty" / t);
        w.link(w.root / "class/tty" / t, idir / "tty" / t);
      }
    }
    // Stops after the first device that failed, so its children are not built on missing folders.
    if (w.error) return w.error;
  }
  return w.error;
}

}  // namespace kwplat::usb
