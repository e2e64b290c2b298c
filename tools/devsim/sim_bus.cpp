/*
 * Simulates a USB bus in memory: a list of devices below one root hub, each built from a spec that
 * modelSpec finds by name. Plugging checks the port, gives the device its chips and node names,
 * adds it to the list and only then announces it; unplugging announces first and removes last.
 * Handles refer to devices by key, so HID writes, feature reports and pushed input find their
 * device through that key. One mutex guards devices, handles and the chip maps, functions ending
 * in Locked expect it held, and the sink is called while it is held. A text command front end
 * drives the same methods.
 */
#include "tools/devsim/sim_bus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

#include "platform/hid/report_descriptor.h"
#include "platform/usb/snapshot_view.h"
#include "platform/usb/sysfs_util.h"
#include "platform/win32_error.h"
#include "protocol/vocabulary.h"
#include "tools/devsim/identity_switch.h"

namespace err = kwplat::err;
using kwplat::usb::DeviceChange;

namespace kwsim {

namespace {

// Each id here gets an input item in the headset descriptor. Id 0x01 is absent because that
// descriptor declares it as the one output report.
constexpr uint8_t kHeadsetInputIds[] = {0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x10};
// Feature report ids written as characters, so 'E' stands for id 0x45, and the doubled backslash
// is the single id 0x5C. The descriptor loop stops at the terminating zero, so an id of 0 cannot
// be listed here.
constexpr char kHeadsetFeatureIds[] = "EGIJKLMNOPQRSTUVWXYZ[\\]^`bcdefghmn";
// Shared by the tracker's descriptor and by tick, which puts it in front of each orientation
// report; the two must agree or the report would carry an undeclared id.
constexpr uint8_t kTrackerOrientationId = 0x26;
constexpr uint8_t kTrackerModeId = 0x07;

void item(std::vector<uint8_t>& d, std::initializer_list<uint8_t> bytes) { d.insert(d.end(), bytes); }

// Vendor page, every report 63 data bytes behind its id.
std::vector<uint8_t> headsetReportDescriptor() {
  std::vector<uint8_t> d;
  // Report size and count are global items and stay in force, so they are given once and each
  // report below adds only its id, a usage and the main item. The maximum 255 needs the two-byte
  // form, because a single 0xFF byte would be read as -1.
  item(d, {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x3F});
  for (uint8_t id : kHeadsetInputIds) item(d, {0x85, id, 0x09, 0x01, 0x81, 0x02});
  for (const char* p = kHeadsetFeatureIds; *p; ++p) item(d, {0x85, static_cast<uint8_t>(*p), 0x09, 0x01, 0xB1, 0x02});
  item(d, {0x85, 0x01, 0x09, 0x01, 0x91, 0x02, 0xC0});
  return d;
}

// Generic desktop, multi-axis controller: 54-byte orientation reports in,
// 12-byte tracking-mode reports out.
std::vector<uint8_t> trackerReportDescriptor() {
  // The counts leave out the id byte: 53 data bytes plus the id make the 54-byte input report, 11
  // plus the id the 12-byte output report. The second count has to replace the first, since a
  // global item stays in force until it is set again.
  return {0x05, 0x01, 0x09, 0x08, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,
          0x85, kTrackerOrientationId, 0x95, 53, 0x09, 0x01, 0x81, 0x02,
          0x85, kTrackerModeId, 0x95, 11, 0x09, 0x01, 0x91, 0x02, 0xC0};
}

// A boot loader without report ids: 64 bytes each way and a 64-byte feature.
std::vector<uint8_t> bootloaderReportDescriptor() {
  // The single count 0x40 serves the input, output and feature items alike. The usage is a local
  // item that ends with each main item, so it is repeated before every one.
  return {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x40,
          0x09, 0x01, 0x81, 0x02, 0x09, 0x01, 0x91, 0x02, 0x09, 0x01, 0xB1, 0x02, 0xC0};
}

// What a freshly plugged headset reports before anyone changes it: powered
// with no fault, chips at firmware 1.2.3, 4.5.6, 7.8.9 and 10.11.12.
KW::SimulatedHeadsetState initialHeadsetState() {
  KW::SimulatedHeadsetState s;
  s.deviceValues = {1, 0};
  for (int i = 0; i < 4; ++i) s.firmware.versions[i] = {3 * i + 1, 3 * i + 2, 3 * i + 3};
  return s;
}

// The HID interface number follows from the audio layout. With one audio function, interfaces 0 to
// 2 are control, playback and capture and HID is 3. With two, the first takes 0 and 1, the second
// 2 to 4, and HID is 5. Changing an audio flag means renumbering the HID interface here.
DeviceSpec headset(uint16_t pid, const char* product, bool oneAudioFunction) {
  DeviceSpec s;
  char model[32];
  // Gives 0x1F45 the name headset-1f45. The name must be one that modelSpec accepts, because
  // replugging and powering on rebuild the spec from it.
  std::snprintf(model, sizeof model, "headset-%04x", pid);
  s.model = model;
  s.behaviour = Behaviour::Headset;
  s.vendorId = 0x0ECB;
  s.productId = pid;
  s.manufacturer = "KAV";
  s.product = product;
  if (oneAudioFunction) {
    s.audio = {{0, true, true}};
    s.hid = {{3, headsetReportDescriptor()}};
  } else {
    s.audio = {{0, true, false}, {2, true, true}};
    s.hid = {{5, headsetReportDescriptor()}};
  }
  return s;
}

// Builds a spec whose only interface is HID interface 0, with no audio functions. Callers add
// serial ports, chips or a second HID interface to the result.
DeviceSpec hidOnly(const char* model, Behaviour b, uint16_t vid, uint16_t pid, const char* maker, const char* product,
                   std::vector<uint8_t> descriptor) {
  DeviceSpec s;
  s.model = model;
  s.behaviour = b;
  s.vendorId = vid;
  s.productId = pid;
  s.manufacturer = maker;
  s.product = product;
  s.hid = {{0, std::move(descriptor)}};
  return s;
}

// Drops white space, colons and commas, then reads the digits in pairs, so "01:0a" and "010a" both
// give 01 0a. When ok comes back false the bytes are of no use, as the pair that failed has been
// appended too. Text without digits gives ok and an empty result, so callers that need bytes test
// for that.
std::vector<uint8_t> parseHex(const std::string& text, bool& ok) {
  std::vector<uint8_t> out;
  std::string digits;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c)) && c != ':' && c != ',') digits += c;
  // An odd number of digits is refused outright: "abc" gives no bytes, instead of a guess at which
  // byte is short.
  ok = digits.size() % 2 == 0;
  for (size_t i = 0; ok && i < digits.size(); i += 2) {
    char* end = nullptr;
    std::string pair = digits.substr(i, 2);
    unsigned long v = std::strtoul(pair.c_str(), &end, 16);
    // strtoul stops at the first character that is no hex digit, so for "4g" end points at the g
    // and the pair is refused.
    if (!end || *end) ok = false;
    out.push_back(static_cast<uint8_t>(v));
  }
  return out;
}

// Two lower-case digits per byte with no separators, a form parseHex reads back. The four-byte
// buffer holds the two digits and the terminator.
std::string hex(const std::vector<uint8_t>& b) {
  std::string s;
  char t[4];
  for (uint8_t v : b) {
    std::snprintf(t, sizeof t, "%02x", v);
    s += t;
  }
  return s;
}

}  // namespace

// An audio function counts one control interface plus one streaming interface for each direction
// it has. headset-1f45 has one HID interface, 2 for its first audio function and 3 for its second,
// 6 in all.
uint8_t DeviceSpec::interfaceCount() const {
  size_t n = hid.size();
  for (const auto& a : audio) n += 1 + (a.playback ? 1 : 0) + (a.capture ? 1 : 0);
  return static_cast<uint8_t>(n + (serialPort ? 1 : 0));
}

// Takes the first number above every HID and audio interface, so the serial function cannot
// collide with them. For bootloader-be57 the HID interface is 0 and the result is 1. The
// descriptors and the snapshot both call this, which keeps their numbers equal.
uint8_t DeviceSpec::serialInterfaceNumber() const {
  uint8_t next = 0;
  for (const auto& h : hid) next = std::max<uint8_t>(next, static_cast<uint8_t>(h.interfaceNumber + 1));
  for (const auto& a : audio)
    next = std::max<uint8_t>(next, static_cast<uint8_t>(a.controlInterface + 1 + (a.playback ? 1 : 0) + (a.capture ? 1 : 0)));
  return next;
}

// The names the models command prints. modelSpec accepts more than these, such as loader names and
// other headset and codec pairs, but a model added there shows up only when it is added here too.
std::vector<std::string> modelNames() {
  std::vector<std::string> names = {"headset-1f45", "headset-1f46", "headset-1f47",    "headset-1f48",   "headset-1f4c",
                                    "headset-1f52", "headset-1f4a", "headset-1f4b", "tracker", "bootloader-170d",
                                    "bootloader-be57"};
  for (auto& c : codecModelNames()) names.push_back(std::move(c));
  names.push_back("codec-20805");
  names.push_back("codec-20805-i2c");
  names.push_back("headset-1f45+codec-2085x");
  names.push_back("headset-1f4c+codec-2085x");
  return names;
}

// Turns a model name into a full spec, or nothing for an unknown name. It must keep giving the
// same device for the same name, since a device that loses power or changes identity is built
// again from its name alone.
std::optional<DeviceSpec> modelSpec(const std::string& model) {
  // Tested before the '+' split, so a name with this prefix reaches loaderSpec whole. The inner
  // lookup always has a value because that name is handled further down.
  if (model.rfind("loader-", 0) == 0) return loaderSpec(model, *modelSpec("bootloader-170d"));
  if (const size_t plus = model.find('+'); plus != std::string::npos) {
    // A headset whose codec chip shows its vendor HID interface next to the
    // headset's own, as the chip that carries the headset's USB functions does.
    auto base = modelSpec(model.substr(0, plus));
    auto chip = modelSpec(model.substr(plus + 1));
    // The first half must be a headset and the second must bring a codecChip. codec-20805 carries
    // a commandChip instead, so headset-1f45+codec-20805 is refused.
    if (!base || base->behaviour != Behaviour::Headset || !chip || !chip->codecChip) return std::nullopt;
    base->model = model;
    // The first interface number above those of the headset: 6 for headset-1f45, whose HID
    // interface is 5 and whose audio ends at 4.
    uint8_t next = 0;
    for (const auto& h : base->hid) next = std::max<uint8_t>(next, static_cast<uint8_t>(h.interfaceNumber + 1));
    for (const auto& a : base->audio)
      next = std::max<uint8_t>(next, static_cast<uint8_t>(a.controlInterface + 1 + (a.playback ? 1 : 0) + (a.capture ? 1 : 0)));
    // Must be read before the push below, when the size is still the index the new interface will
    // get. write compares a handle's HID index with codecHid to decide whether the chip sees a
    // report.
    base->codecHid = base->hid.size();
    base->hid.push_back({next, chip->hid.front().reportDescriptor});
    base->indexedStrings = chip->indexedStrings;
    base->codecChip = chip->codecChip;
    return base;
  }
  if (model == "headset-1f45") return headset(0x1F45, "Velmora Belk", false);
  if (model == "headset-1f46") return headset(0x1F46, "Velmora Cindra", false);
  if (model == "headset-1f47") return headset(0x1F47, "Velmora Dask", false);
  if (model == "headset-1f48") return headset(0x1F48, "Velmora Evrin", false);
  // Shares its product string with 0x1F45, so the string alone does not tell the two apart; the
  // product id does.
  if (model == "headset-1f4c") return headset(0x1F4C, "Velmora Belk", false);
  if (model == "headset-1f52") return headset(0x1F52, "Velmora Arvo", true);
  if (model == "headset-1f4a") {
    // A headset in recovery: only its HID interface answers.
    DeviceSpec s = hidOnly("headset-1f4a", Behaviour::Headset, 0x0ECB, 0x1F4A, "KAV", "Velmora Dask",
                           headsetReportDescriptor());
    return s;
  }
  if (model == "headset-1f4b") {
    // The Cindra headset as its wireless chip shows it: only the chip's HID
    // interface, in the headset's own identity.
    return hidOnly("headset-1f4b", Behaviour::Generic, 0x0ECB, 0x1F4B, "KAV", "Velmora Cindra",
                   bootloaderReportDescriptor());
  }
  if (model == "tracker")
    return hidOnly("tracker", Behaviour::Tracker, 0x1D5A, 0xC0E0, "Freespace", "Freespace Head Tracker",
                   trackerReportDescriptor());
  if (model == "bootloader-170d")
    return hidOnly("bootloader-170d", Behaviour::Generic, 0x170D, 0x0001, "Chip Loader", "Boot Loader",
                   bootloaderReportDescriptor());
  if (model == "bootloader-be57") {
    DeviceSpec s = hidOnly("bootloader-be57", Behaviour::Generic, 0xBE57, 0x0001, "Chip Loader", "Boot Loader",
                           bootloaderReportDescriptor());
    // Makes plugLocked open a serial port for the device, and adds a communications interface to
    // its descriptors behind HID interface 0.
    s.serialPort = true;
    return s;
  }
  if (model == "codec-20805") {
    // The command-protocol chip: output and input report 1 of 61 bytes.
    std::vector<uint8_t> d = {0x06, 0x53, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF,
                              0x00, 0x75, 0x08, 0x85, 0x01, 0x95, 61,   0x09, 0x01, 0x81, 0x02,
                              0x85, 0x01, 0x95, 61,   0x09, 0x01, 0x91, 0x02, 0xC0};
    DeviceSpec s =
        hidOnly("codec-20805", Behaviour::CodecChip, 0x0572, 0x1508, "Conexant", "USB Audio", std::move(d));
    s.indexedStrings = {{41, "CAPE_0101"}};
    // Setting commandChip and leaving codecChip empty makes plugLocked create a CommandChip, whose
    // answers are fetched with getInput, and not a CodecChip, whose answers are sent to the sink.
    s.commandChip = CommandChipSpec{};
    // Its second vendor interface: the chip's notifications, input report 2
    // of 15 bytes (output report 2 of the same size).
    s.hid.push_back({1, {0x06, 0x53, 0xFF, 0x09, 0x02, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75,
                         0x08, 0x85, 0x02, 0x95, 15, 0x09, 0x02, 0x81, 0x02, 0x85, 0x02, 0x95, 15,
                         0x09, 0x02, 0x91, 0x02, 0xC0}});
    return s;
  }
  if (model == "codec-20805-i2c") {
    // The command chip with its I2C bridge and a CX2070x codec behind it.
    DeviceSpec s = *modelSpec("codec-20805");
    // The copied spec still bears the name codec-20805. Without this line a lookup by name after a
    // replug would bring the device back without its bridge.
    s.model = model;
    s.commandChip->bridge = true;
    s.commandChip->secondaryAddress = 0x54;
    return s;
  }
  // Asked after the fixed names, so a name matched above never gets here.
  if (auto chip = codecModelSpec(model)) {
    // Conexant's vendor id; product ids apart from the one the library treats
    // specially.
    const uint16_t pid = static_cast<uint16_t>(0x1500 + static_cast<int>(chip->family));
    DeviceSpec s = hidOnly(model.c_str(), Behaviour::CodecChip, 0x0572, pid, "Conexant", "USB Audio",
                           codecReportDescriptor(*chip));
    // The chip's signature is served as string 41 and its string50 as string 50, next to the usual
    // manufacturer, product and serial strings.
    s.indexedStrings = {{41, chip->signature}, {50, chip->string50}};
    s.codecChip = chip;
    return s;
  }
  return std::nullopt;
}

// Returns the 18-byte device descriptor followed by the whole configuration descriptor. Numbers
// wider than a byte are split low byte first: vendor 0x0ECB becomes CB 0E. An empty string gets
// index 0, which in USB means there is no string.
std::vector<uint8_t> buildDescriptors(const DeviceSpec& s) {
  std::vector<uint8_t> d = {18, 1, 0x00, 0x02, 0, 0, 0, 64,
                            static_cast<uint8_t>(s.vendorId), static_cast<uint8_t>(s.vendorId >> 8),
                            static_cast<uint8_t>(s.productId), static_cast<uint8_t>(s.productId >> 8),
                            static_cast<uint8_t>(s.bcdDevice), static_cast<uint8_t>(s.bcdDevice >> 8),
                            static_cast<uint8_t>(s.manufacturer.empty() ? 0 : 1),
                            static_cast<uint8_t>(s.product.empty() ? 0 : 2),
                            static_cast<uint8_t>(s.serial.empty() ? 0 : 3), 1};
  std::vector<std::vector<uint8_t>> ifaces;
  for (const auto& a : s.audio) {
    // Numbers run on from the control interface: a function at 2 with both directions yields 2, 3
    // and 4. snapshotLocked counts the same way, and the two must stay in step.
    uint8_t n = a.controlInterface;
    ifaces.push_back({9, 4, n++, 0, 0, 0x01, 0x01, 0x00, 0});
    if (a.playback) ifaces.push_back({9, 4, n++, 0, 0, 0x01, 0x02, 0x00, 0});
    if (a.capture) ifaces.push_back({9, 4, n++, 0, 0, 0x01, 0x02, 0x00, 0});
  }
  for (const auto& h : s.hid) {
    // The length goes into the HID descriptor in two bytes, so that a host knows how much report
    // descriptor to ask for. One HID interface takes 25 bytes: 9 for the interface, 9 for the HID
    // descriptor and 7 for its interrupt endpoint.
    auto len = h.reportDescriptor.size();
    ifaces.push_back({9, 4, h.interfaceNumber, 0, 1, 0x03, 0x00, 0x00, 0,
                      9, 0x21, 0x11, 0x01, 0, 1, 0x22, static_cast<uint8_t>(len), static_cast<uint8_t>(len >> 8),
                      7, 5, 0x81, 0x03, 64, 0, 1});
  }
  // CDC ACM: the class a serial port's function shows.
  if (s.serialPort) ifaces.push_back({9, 4, s.serialInterfaceNumber(), 0, 1, 0x02, 0x02, 0x01, 0});
  // The total length field includes the 9-byte configuration header itself. bootloader-170d has
  // one HID interface, so its total is 9 + 25 = 34.
  size_t total = 9;
  for (const auto& i : ifaces) total += i.size();
  // Every entry of ifaces holds exactly one interface, so its size serves as the interface count.
  // 0x80 marks a bus-powered device, and 50 units of 2 mA ask for 100 mA.
  std::vector<uint8_t> cfg = {9, 2, static_cast<uint8_t>(total), static_cast<uint8_t>(total >> 8),
                              static_cast<uint8_t>(ifaces.size()), 1, 0, 0x80, 50};
  for (const auto& i : ifaces) cfg.insert(cfg.end(), i.begin(), i.end());
  d.insert(d.end(), cfg.begin(), cfg.end());
  return d;
}

// The root hub must be the first entry and stay there: plugLocked takes the front of the list as
// the root when it looks for a free port, and unplugLocked refuses to remove the first entry.
SimBus::SimBus() {
  Device root;
  root.key = "usb1";
  root.hub = true;
  root.maxchild = 8;
  root.name = "usb1";
  root.devnum = 1;
  root.spec.vendorId = 0x1D6B;
  root.spec.productId = 0x0002;
  root.spec.bcdDevice = 0x0601;
  root.spec.product = "Simulated Host Controller";
  devices_.push_back(root);
}

// A null sink turns notifications off; the places that call it test for that. Its callbacks run
// with the bus mutex held.
void SimBus::setSink(IBusSink* sink) {
  std::lock_guard lock(mutex_);
  sink_ = sink;
}

// Returns null for an unknown key. The pointer must not be used after unplugLocked has run for
// that device, which includes a power cut and a replug.
SimBus::Device* SimBus::findLocked(const std::string& key) {
  for (auto& d : devices_)
    if (d.key == key) return &d;
  return nullptr;
}
const SimBus::Device* SimBus::findLocked(const std::string& key) const {
  for (const auto& d : devices_)
    if (d.key == key) return &d;
  return nullptr;
}

// A fault counts as set whenever its entry exists, even with code 0. Switches such as writeHang
// and readBlock rely on this, as they need no error code.
const SimBus::Fault* SimBus::faultLocked(const Device& d, const std::string& op) const {
  auto it = d.faults.find(op);
  return it == d.faults.end() ? nullptr : &it->second;
}

// Builds the whole view anew from devices_ on each call, so it shows a device exactly while the
// device is in that list. The callers that announce arrivals and removals depend on this.
kwplat::usb::Snapshot SimBus::snapshotLocked() const {
  kwplat::usb::Snapshot s;
  for (const auto& d : devices_) {
    kwplat::usb::SnapDevice sd;
    sd.name = d.name;
    sd.busnum = 1;
    sd.devnum = d.devnum;
    sd.manufacturer = d.spec.manufacturer;
    sd.product = d.spec.product;
    sd.serial = d.spec.serial;
    sd.strings = d.spec.indexedStrings;
    sd.maxchild = d.maxchild;
    if (d.hub) {
      // Hubs have no interface list in their spec, so their descriptors are written out here. The
      // configuration is 25 bytes long: header 9, hub interface 9 and interrupt endpoint 7.
      sd.descriptors = {18, 1, 0x00, 0x02, 9, 0, 1, 64,
                        static_cast<uint8_t>(d.spec.vendorId), static_cast<uint8_t>(d.spec.vendorId >> 8),
                        static_cast<uint8_t>(d.spec.productId), static_cast<uint8_t>(d.spec.productId >> 8),
                        static_cast<uint8_t>(d.spec.bcdDevice), static_cast<uint8_t>(d.spec.bcdDevice >> 8),
                        0, static_cast<uint8_t>(d.spec.product.empty() ? 0 : 2), 0, 1,
                        9, 2, 25, 0, 1, 1, 0, 0xE0, 0,
                        9, 4, 0, 0, 1, 9, 0, 0, 0,
                        7, 5, 0x81, 0x03, 2, 0, 12};
      // Only the root hub can match, because plugLocked refuses port names that begin with "usb".
      if (d.name.rfind("usb", 0) == 0) sd.controller = "0000:00:14.0";
    } else {
      sd.descriptors = buildDescriptors(d.spec);
    }
    for (const auto& [op, f] : d.faults) {
      // Truncation is described by its argument, not by an error code. A strings fault without a
      // code is given a general failure, so that zero is not taken for success; openHid treats it
      // the same way.
      if (op == "descriptorTruncate") sd.faults[op] = f.arg;
      else if (op == "strings") sd.faults[op] = f.code ? f.code : err::GenFailure;
      else sd.faults[op] = f.code;
    }
    if (!d.hub) {
      for (size_t a = 0; a < d.spec.audio.size(); ++a) {
        const auto& af = d.spec.audio[a];
        uint8_t n = af.controlInterface;
        kwplat::usb::SnapInterface ctl;
        ctl.number = n;
        ctl.interfaceClass = 1;
        ctl.interfaceSubClass = 1;
        // cards runs parallel to spec.audio: plugLocked adds one card per audio function in the
        // same order. The card hangs on the control interface, and the streaming interfaces below
        // carry none.
        ctl.sound.push_back({d.cards[a], af.playback, af.capture});
        sd.interfaces.push_back(ctl);
        // One round per direction. The number is raised before use, so a function at 2 gives its
        // streaming interfaces 3 and 4, as in buildDescriptors.
        for (int k = 0; k < (af.playback ? 1 : 0) + (af.capture ? 1 : 0); ++k) {
          kwplat::usb::SnapInterface st;
          st.number = static_cast<uint8_t>(++n);
          st.interfaceClass = 1;
          st.interfaceSubClass = 2;
          sd.interfaces.push_back(st);
        }
      }
      for (size_t h = 0; h < d.spec.hid.size(); ++h) {
        kwplat::usb::SnapInterface hi;
        hi.number = d.spec.hid[h].interfaceNumber;
        hi.interfaceClass = 3;
        // hidraw runs parallel to spec.hid, with one node name per HID interface, so the same
        // index picks both.
        hi.hid.push_back({d.hidraw[h], d.spec.hid[h].reportDescriptor});
        sd.interfaces.push_back(hi);
      }
      if (d.serial) {
        kwplat::usb::SnapInterface si;
        si.number = d.spec.serialInterfaceNumber();
        si.interfaceClass = 2;
        si.interfaceSubClass = 2;
        si.interfaceProtocol = 1;
        si.tty.push_back(d.serial->tty);
        sd.interfaces.push_back(si);
      }
    } else {
      kwplat::usb::SnapInterface hi;
      hi.interfaceClass = 9;
      sd.interfaces.push_back(hi);
    }
    // Interface names follow sysfs: device 1-3 with interface 0 gives 1-3:1.0. A root hub is
    // written differently there, so usb1 becomes 1-0:1.0.
    for (auto& i : sd.interfaces) i.name = (d.name.rfind("usb", 0) == 0 ? d.name.substr(3) + "-0" : d.name) + ":1." + std::to_string(i.number);
    s.devices.push_back(std::move(sd));
  }
  s.sortDevices();
  return s;
}

kwplat::usb::Snapshot SimBus::snapshot() const {
  std::lock_guard lock(mutex_);
  return snapshotLocked();
}

// Answers a descriptor request for a device node path. Bus 1 and device 5 have the path
// /dev/bus/usb/001/005, and the zero padding matters because the whole text is compared. out is
// emptied first, so a failure leaves no old bytes in it.
uint32_t SimBus::usbfsControl(const std::string& node, uint16_t wValue, uint16_t wIndex, uint16_t wLength,
                              std::vector<uint8_t>& out) {
  (void)wIndex;  // each simulated device speaks one language
  out.clear();
  std::lock_guard lock(mutex_);
  const kwplat::usb::Snapshot s = snapshotLocked();
  for (const auto& d : s.devices) {
    char path[32];
    std::snprintf(path, sizeof path, "/dev/bus/usb/%03u/%03u", d.busnum, d.devnum);
    if (node != path) continue;
    auto f = d.faults.find("descriptor");
    // A descriptor fault with code 0 is passed over here, and the request is answered as usual.
    if (f != d.faults.end() && f->second) return f->second;
    return kwplat::usb::answerGetDescriptor(d, wValue, wLength, out);
  }
  return err::FileNotFound;  // no such node: the device is gone
}

// Finds the interfaces in a fresh snapshot, so the device has to be in devices_ at the time of the
// call: after the push when plugging, before the erase when unplugging. Otherwise there would be
// nothing to announce.
void SimBus::notifyLocked(const std::string& deviceName, bool arrival) {
  if (!sink_) return;
  auto list = kwplat::usb::interfacesOfDevice(snapshotLocked(), deviceName);
  // Removals are told in the opposite order of arrivals, the last interface first.
  if (!arrival) std::reverse(list.begin(), list.end());
  for (const auto& i : list) sink_->onNotify(arrival ? DeviceChange::Arrival : DeviceChange::Removal, i.interfaceClass, i.path);
}

// Checks the port and the key first, then completes the device, and adds it to devices_ only when
// nothing can fail any more. A refusal therefore leaves the device list unchanged and puts its
// reason in why; outKey is written only on success.
uint32_t SimBus::plugLocked(Device d, const std::string& portText, std::string& outKey, std::string& why) {
  std::string port = portText;
  // Without a port, the lowest free one on the root hub is taken. Ports of other hubs are not
  // tried, so a device goes behind such a hub only by name.
  if (port.empty()) {
    const Device& root = devices_.front();
    for (uint32_t p = 1; p <= root.maxchild && port.empty(); ++p) {
      std::string n = kwplat::usb::childName(root.name, p);
      bool used = std::any_of(devices_.begin(), devices_.end(), [&](const Device& x) { return x.name == n; });
      if (!used) port = n;
    }
    if (port.empty()) {
      why = "no free port on the root hub";
      return err::NoMoreItems;
    }
  }
  if (!kwplat::usb::sysfs::isUsbDeviceName(port) || port.rfind("usb", 0) == 0) {
    why = "bad port name '" + port + "' (like 1-3 or 1-2.1)";
    return err::InvalidParameter;
  }
  // The last dot separates the port from its hub: 1-2.1 is port 1 of hub 1-2. Without a dot the
  // device sits on the root hub: 1-3 is port 3 of usb1.
  size_t dot = port.rfind('.');
  std::string parentName = dot != std::string::npos ? port.substr(0, dot) : "usb" + port.substr(0, port.find('-'));
  uint32_t portNumber = static_cast<uint32_t>(std::strtoul(port.substr((dot != std::string::npos ? dot : port.find('-')) + 1).c_str(), nullptr, 10));
  // The parent must be a hub that is plugged already. Hence a hub always stands before its
  // children in devices_, an order unplugLocked builds on.
  auto parent = std::find_if(devices_.begin(), devices_.end(), [&](const Device& x) { return x.name == parentName && x.hub; });
  if (parent == devices_.end()) {
    why = "no hub at " + parentName;
    return err::FileNotFound;
  }
  if (portNumber == 0 || portNumber > parent->maxchild) {
    why = "hub " + parentName + " has ports 1.." + std::to_string(parent->maxchild);
    return err::InvalidParameter;
  }
  if (std::any_of(devices_.begin(), devices_.end(), [&](const Device& x) { return x.name == port; })) {
    why = "port " + port + " is in use";
    return err::AlreadyExists;
  }
  // Numbers devices per model: tracker-1, then tracker-2. The count only goes up here, so a freed
  // number is not given out again, but a key chosen by the caller can still clash, which the next
  // test catches.
  if (d.key.empty()) d.key = d.spec.model + "-" + std::to_string(++instanceCounts_[d.spec.model]);
  if (findLocked(d.key)) {
    why = "a device named " + d.key + " is plugged";
    return err::AlreadyExists;
  }
  d.name = port;
  // Each plug draws a new device number, so a device that comes back on the same port has a
  // different node path than before.
  d.devnum = nextDevnum_++;
  // A headset without a serial gets one made of its product id and a running number: product
  // 0x1F45 and number 7 give SIM1F45000007.
  if (!d.hub && d.spec.serial.empty() && d.spec.behaviour == Behaviour::Headset) {
    char serial[24];
    std::snprintf(serial, sizeof serial, "SIM%04X%06u", d.spec.productId, nextSerial_++);
    d.spec.serial = serial;
  }
  if (!d.hub && d.spec.behaviour == Behaviour::Headset && !d.headset)
    d.headset.emplace(d.spec.productId, initialHeadsetState());
  startBehaviourLocked(d);
  // The flash is formatted only for a chip created here; a Device that already brings a chip keeps
  // that chip's contents.
  if (!d.hub && d.spec.commandChip && !d.commandChip) {
    d.commandChip = std::make_shared<CommandChip>(*d.spec.commandChip);
    d.commandChip->formatFlash();
  }
  if (!d.hub && d.spec.codecChip && !d.chip) {
    d.chip = std::make_shared<CodecChip>(*d.spec.codecChip);
    char serial[24];
    std::snprintf(serial, sizeof serial, "CX%04X%06u", d.spec.productId, nextSerial_++);
    d.chip->formatEeprom(d.spec.vendorId, d.spec.productId, serial);
    // The EEPROM always gets the CX serial, but the device shows it only if it has none yet. A
    // headset with a codec chip got its own serial above and keeps it.
    if (d.spec.serial.empty()) d.spec.serial = serial;
  }
  if (!d.hub && d.headset && (d.spec.productId == 0x1F4A || d.spec.productId == 0x1F48)) {
    // The microcontroller's firmware starts as 4.5.6, the version the headset
    // reports for its second chip.
    auto& mcu = mcus_[d.key];
    // The loader is kept by key outside the device, so a replug or a power cycle finds it again
    // with the firmware written so far. The default image is made only the first time.
    if (!mcu) {
      std::vector<uint8_t> firmware(4096);
      // A filler that wraps at 256, so position 3 holds 24 and position 37 holds 6. The first
      // three bytes are then replaced by the version.
      for (size_t i = 0; i < firmware.size(); ++i) firmware[i] = static_cast<uint8_t>(i * 7 + 3);
      firmware[0] = 4;
      firmware[1] = 5;
      firmware[2] = 6;
      mcu = std::make_shared<McuLoader>(std::move(firmware));
    }
    d.mcu = mcu;
  }
  if (!d.hub) {
    // The wireless chip: a dongle's (kind 12) answers in the dongle's own
    // identity, the Cindra headset's (kind 13) in its own; the Dask headset's
    // (kind 13) only in its boot loader's or in its repair identity 0x1F49.
    // Each answers in its wireless loader's identity (0x170D), whose kind is
    // the one of the device the loader belongs to.
    const size_t at = d.spec.model.find('@');
    // The text after '@' names the device a loader belongs to, and a name without '@' is its own
    // home. A chip is thus recognised by its home whichever identity the device shows at the
    // moment.
    const std::string home = at == std::string::npos ? d.spec.model : d.spec.model.substr(at + 1);
    const bool own = at == std::string::npos;
    const bool dongle = home == "headset-1f46" || home == "headset-1f47";
    const bool cindraHeadset = home == "headset-1f4b";
    const bool daskRepair = d.spec.model.rfind("loader-0ecb-1f49@", 0) == 0;
    // Wireless loaders whose home is neither a dongle nor the Cindra headset are counted here too,
    // so a loader-170d name with any other home still gets a chip of kind 13.
    const bool daskHeadset =
        home == "headset-1f4a" || (d.spec.model.rfind("loader-170d-", 0) == 0 && !dongle && !cindraHeadset);
    if (dongle || cindraHeadset || daskHeadset) {
      // Like the microcontroller, the chip is stored by key and outlives the Device, so flash
      // contents survive the change from headset to loader and back.
      auto& chip = avneras_[d.key];
      if (!chip) chip = std::make_shared<AvneraChip>(dongle ? 12 : 13);
      // The chip may exist without being reachable through reports. headset-1f4a in its own
      // identity gets an entry in avneras_, but d.avnera stays empty until the device shows its
      // repair or loader identity.
      if ((own && (dongle || cindraHeadset)) || daskRepair || d.spec.vendorId == 0x170D) d.avnera = chip;
    }
  }
  // Collects the node names and cards in use. Names given to this device are added as they are
  // handed out, since it is not in devices_ yet and two of its own interfaces could otherwise get
  // the same one.
  std::set<std::string> rawUsed;
  std::set<uint32_t> cardsUsed;
  for (const auto& x : devices_) {
    rawUsed.insert(x.hidraw.begin(), x.hidraw.end());
    cardsUsed.insert(x.cards.begin(), x.cards.end());
  }
  for (size_t h = 0; h < d.spec.hid.size(); ++h) {
    // Takes the lowest free number: with hidraw0 and hidraw2 in use the next is hidraw1. The loop
    // ends because only finitely many names are taken.
    for (unsigned k = 0;; ++k) {
      std::string n = "hidraw" + std::to_string(k);
      if (!rawUsed.count(n)) {
        d.hidraw.push_back(n);
        rawUsed.insert(n);
        break;
      }
    }
  }
  for (size_t a = 0; a < d.spec.audio.size(); ++a) {
    // Cards are numbered from 1, again taking the lowest free one.
    for (uint32_t c = 1;; ++c)
      if (!cardsUsed.count(c)) {
        d.cards.push_back(c);
        cardsUsed.insert(c);
        break;
      }
  }
  // The last step that can fail. It runs before the device joins the list, so a failure needs no
  // unplugging.
  if (!d.hub && d.spec.serialPort) {
    if (const uint32_t rc = openSerialLocked(d)) {
      why = "no serial port for the device";
      return rc;
    }
  }
  // Copied out before the device is moved into the list. The announcement comes after the move
  // because it reads the device from there.
  outKey = d.key;
  devices_.push_back(std::move(d));
  notifyLocked(port, true);
  return err::Success;
}

// An empty port means the first free one on the root hub, an empty key a generated one. The reason
// text of a refusal is dropped here; the plug command calls plugLocked directly to show it.
uint32_t SimBus::plug(const DeviceSpec& spec, const std::string& port, const std::string& key, std::string& outKey) {
  std::lock_guard lock(mutex_);
  Device d;
  d.spec = spec;
  d.key = key;
  std::string why;
  return plugLocked(std::move(d), port, outKey, why);
}

uint32_t SimBus::addHub(const std::string& port, uint32_t ports, const std::string& key, std::string& outKey) {
  // A hub can have 1 to 15 ports; plugLocked later checks each child's port number against this
  // count.
  if (ports == 0 || ports > 15) return err::InvalidParameter;
  std::lock_guard lock(mutex_);
  Device d;
  d.hub = true;
  d.maxchild = ports;
  d.key = key;
  d.spec.model = "hub";
  d.spec.vendorId = 0x1D6B;  // the same stand-in maker as the root hub
  d.spec.productId = 0x0010;
  d.spec.product = "Simulated Hub";
  std::string why;
  return plugLocked(std::move(d), port, outKey, why);
}

// Removes a device and all that hangs below it, but keeps the entries in mcus_, avneras_ and
// besChips_, which is what lets a power cut or a replug carry chip contents over. The root hub is
// refused as not found.
uint32_t SimBus::unplugLocked(const std::string& key) {
  auto it = std::find_if(devices_.begin(), devices_.end(), [&](const Device& d) { return d.key == key; });
  if (it == devices_.end() || it == devices_.begin()) return err::FileNotFound;
  const std::string name = it->name;
  // Children of a hub go first, deepest first.
  std::vector<std::string> below;
  // The dot in the prefix matters: for hub 1-2.1 it takes 1-2.1.3 but not its neighbour 1-2.10.
  // Keys are collected first because the removals below change devices_.
  for (const auto& d : devices_)
    if (d.name.rfind(name + ".", 0) == 0) below.push_back(d.key);
  // A deeper device always has a longer name than the hub it hangs on, so sorting by length puts
  // 1-2.1.3 before 1-2.1, and no hub is removed ahead of its children.
  std::sort(below.begin(), below.end(), [&](const std::string& a, const std::string& b) {
    return findLocked(a)->name.size() > findLocked(b)->name.size();
  });
  // Children stand behind their hub in devices_, so erasing them leaves the entry at it where it
  // was, and it can still be used further down.
  for (const auto& k : below) unplugLocked(k);
  // The sink learns of each handle before it is dropped. After this loop no handle refers to the
  // key, a rule that write, getFeature, getInput and setFeature use when they look up a handle's
  // device without testing for null.
  for (auto h = handles_.begin(); h != handles_.end();) {
    if (h->second.key == key) {
      if (sink_) sink_->onGone(h->first);
      h = handles_.erase(h);
    } else {
      ++h;
    }
  }
  // Has to come before the erase, while the snapshot still contains the device.
  notifyLocked(name, false);
  closeSerialLocked(*it);
  devices_.erase(std::find_if(devices_.begin(), devices_.end(), [&](const Device& d) { return d.key == key; }));
  return err::Success;
}

// A deliberate unplug also forgets the chips stored under the key, so a later device with that key
// starts with new ones. This is the difference from unplugLocked.
uint32_t SimBus::unplug(const std::string& key) {
  std::lock_guard lock(mutex_);
  mcus_.erase(key);
  avneras_.erase(key);
  besChips_.erase(key);
  // A device whose power was cut is off the bus already; dropping its record is all that is left
  // to do.
  if (unpowered_.erase(key)) return err::Success;
  return unplugLocked(key);
}

// Takes the device off the bus and notes its model and port, so that powerOn can put it back. The
// reference d is dead afterwards, and callers must return without touching it.
void SimBus::cutPowerLocked(Device& d) {
  unpowered_[d.key] = {d.spec.model, d.name};
  // A copy, because unplugLocked takes the key by reference and erases the device that owns the
  // original.
  const std::string key = d.key;
  (void)unplugLocked(key);
}

// Works in two ways. A device still on the bus stays plugged and only its chips restart; one that
// lost its power is built again from its model name and plugged at its old port under its old key.
uint32_t SimBus::powerOn(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto it = unpowered_.find(key);
  if (it == unpowered_.end()) {
    Device* d = findLocked(key);
    if (!d) return err::FileNotFound;
    if (d->mcu) d->mcu->powerOn();
    if (d->chip) d->chip->powerOn();
    if (d->avnera) d->avnera->powerOn();
    if (d->serial) d->serial->chip->powerOn();
    return err::Success;
  }
  // Model and port are read from the record before it is erased. The stored model must be a name
  // modelSpec knows, since the result is used without a test below.
  auto spec = modelSpec(it->second.first);
  const std::string port = it->second.second;
  unpowered_.erase(it);
  // The stored chips are restarted before the plug, because plugLocked attaches these same objects
  // to the new device.
  if (auto m = mcus_.find(key); m != mcus_.end()) m->second->powerOn();
  if (auto a = avneras_.find(key); a != avneras_.end()) a->second->powerOn();
  if (auto b = besChips_.find(key); b != besChips_.end()) b->second->powerOn();
  Device d;
  d.spec = *spec;
  d.key = key;
  std::string outKey, why;
  return plugLocked(std::move(d), port, outKey, why);
}

// Runs f on the chip stored under the key. With create set, a missing chip is made first, but only
// for a device on the bus, so a mistyped key leaves no entry behind. f runs with the mutex held.
uint32_t SimBus::withBes(const std::string& key, const std::function<void(BesChip&)>& f, bool create) {
  std::lock_guard lock(mutex_);
  auto it = besChips_.find(key);
  if (it == besChips_.end() && create && findLocked(key)) it = besChips_.emplace(key, std::make_shared<BesChip>()).first;
  if (it == besChips_.end()) return err::FileNotFound;
  f(*it->second);
  return err::Success;
}

// Gives the port's Windows name, COM and its number. Unknown devices and devices without a serial
// port both count as not found.
uint32_t SimBus::comPortOf(const std::string& key, std::string& out) const {
  std::lock_guard lock(mutex_);
  const Device* d = findLocked(key);
  if (!d || !d->serial) return err::FileNotFound;
  out = "COM" + std::to_string(d->serial->com);
  return err::Success;
}

// Brings the device back as another model under the same key and on the same port. Open handles
// are gone afterwards, and faults, stored answers and the write log start empty, while chips
// stored by key carry over. d must not be used after the call.
uint32_t SimBus::replugLocked(Device& d, const std::string& model) {
  Device other;
  other.key = d.key;
  other.spec = *modelSpec(model);
  // Read before the unplug, which destroys d along with its name.
  const std::string port = d.name;
  std::string key, why;
  (void)unplugLocked(other.key);
  return plugLocked(std::move(other), port, key, why);
}

// Looks in avneras_ and not in the device, so the chip can be reached while the device is without
// power or shows an identity that hides it. withMcu works the same way.
uint32_t SimBus::withAvnera(const std::string& key, const std::function<void(AvneraChip&)>& f) {
  std::lock_guard lock(mutex_);
  auto it = avneras_.find(key);
  if (it == avneras_.end()) return err::FileNotFound;
  f(*it->second);
  return err::Success;
}

uint32_t SimBus::withMcu(const std::string& key, const std::function<void(McuLoader&)>& f) {
  std::lock_guard lock(mutex_);
  auto it = mcus_.find(key);
  if (it == mcus_.end()) return err::FileNotFound;
  f(*it->second);
  return err::Success;
}

// Without an index it returns the handles on every HID interface of the device; with one, only
// those opened on that interface.
std::vector<uint64_t> SimBus::handlesOfLocked(const std::string& key, std::optional<size_t> hidIndex) const {
  std::vector<uint64_t> out;
  for (const auto& [id, h] : handles_)
    if (h.key == key && (!hidIndex || h.hidIndex == *hidIndex)) out.push_back(id);
  return out;
}

// The list of names setFault accepts. A fault tested anywhere with faultLocked must be listed here
// too, or it could never be set.
const std::set<std::string>& faultOperations() {
  static const std::set<std::string> ops = {"open", "caps", "attributes", "strings", "read", "readBlock", "write",
                                            "shortWrite", "writeHang", "featureHang", "getFeature", "setFeature", "getInput",
                                            "portConnection", "portDriverKey", "descriptor", "descriptorTruncate",
                                            "property", "hubPortCount"};
  return ops;
}

// Replaces an earlier fault of the same operation. An unknown operation gives InvalidParameter and
// an unknown device FileNotFound; the fault command uses that difference to choose its message.
// arg is the byte count for shortWrite and the value for descriptorTruncate.
uint32_t SimBus::setFault(const std::string& key, const std::string& op, uint32_t code, uint32_t arg) {
  if (!faultOperations().count(op)) return err::InvalidParameter;
  std::lock_guard lock(mutex_);
  Device* d = findLocked(key);
  if (!d) return err::FileNotFound;
  d->faults[op] = {code, arg};
  // A read error ends the reads that are waiting, as a failing device does.
  if (op == "read" && code && sink_)
    for (uint64_t h : handlesOfLocked(key, std::nullopt)) sink_->onReadError(h, code);
  return err::Success;
}

uint32_t SimBus::clearFaults(const std::string& key) {
  std::lock_guard lock(mutex_);
  Device* d = findLocked(key);
  if (!d) return err::FileNotFound;
  // Noted before the clear, which wipes the entries. Waiting writes are released only if a hang
  // fault was set.
  bool hung = d->faults.count("writeHang") != 0 || d->faults.count("featureHang") != 0;
  d->faults.clear();
  if (hung && sink_)
    for (uint64_t h : handlesOfLocked(key, std::nullopt)) sink_->onWritesReleased(h);
  return err::Success;
}

// Lifts only the two hang faults and leaves the others in place. The sink is told to release the
// writes whether or not a hang was set.
uint32_t SimBus::releaseWrites(const std::string& key) {
  std::lock_guard lock(mutex_);
  Device* d = findLocked(key);
  if (!d) return err::FileNotFound;
  d->faults.erase("writeHang");
  d->faults.erase("featureHang");
  if (sink_)
    for (uint64_t h : handlesOfLocked(key, std::nullopt)) sink_->onWritesReleased(h);
  return err::Success;
}

// Opens by node path, such as /dev/hidraw0. Only the open fault makes the call fail; caps,
// attributes and strings faults are put in info, and the open still succeeds. On failure handle
// stays 0.
uint32_t SimBus::openHid(const std::string& path, bool readWrite, kwplat::sim::SimOpenInfo& info, uint64_t& handle) {
  std::lock_guard lock(mutex_);
  info = {};
  handle = 0;
  for (auto& d : devices_) {
    for (size_t h = 0; h < d.hidraw.size(); ++h) {
      if ("/dev/" + d.hidraw[h] != path) continue;
      if (const Fault* f = faultLocked(d, "open")) return f->code;
      info.reportDescriptor = d.spec.hid[h].reportDescriptor;
      if (const Fault* f = faultLocked(d, "caps")) info.capsStatus = f->code;
      if (const Fault* f = faultLocked(d, "attributes")) info.attributesStatus = f->code;
      if (const Fault* f = faultLocked(d, "strings")) info.stringsStatus = f->code ? f->code : err::GenFailure;
      info.vendorId = d.spec.vendorId;
      info.productId = d.spec.productId;
      info.versionNumber = d.spec.bcdDevice;
      info.manufacturer = d.spec.manufacturer;
      info.product = d.spec.product;
      info.serial = d.spec.serial;
      info.indexedStrings.assign(d.spec.indexedStrings.begin(), d.spec.indexedStrings.end());
      handle = nextHandle_++;
      // Stores the key and the interface index, not a pointer, so changes to devices_ do not
      // affect the handle.
      handles_[handle] = {d.key, h, readWrite};
      return err::Success;
    }
  }
  return err::FileNotFound;
}

// Closing an unknown handle, or one that went away with its device, does nothing.
void SimBus::closeHid(uint64_t handle) {
  std::lock_guard lock(mutex_);
  handles_.erase(handle);
}

bool SimBus::handleOpen(uint64_t handle) const {
  std::lock_guard lock(mutex_);
  return handles_.count(handle) != 0;
}

// A descriptor that does not parse counts as having no feature reports. Callers turn the resulting
// 0 into InvalidFunction.
uint16_t SimBus::featureLengthLocked(const Device& d, size_t hidIndex) const {
  kwplat::hid::HidCaps caps;
  if (kwplat::hid::parseReportDescriptor(d.spec.hid[hidIndex].reportDescriptor, caps)) return 0;
  return caps.featureReportLength;
}

// Checks the handle, its access, the write fault and the length in that order; a report refused by
// one of these is not logged. A report that is cut short or hangs is logged and still reaches the
// device.
WriteResult SimBus::write(uint64_t handle, const std::vector<uint8_t>& report) {
  std::lock_guard lock(mutex_);
  WriteResult r;
  auto h = handles_.find(handle);
  if (h == handles_.end()) return {err::DeviceNotConnected, 0, false};
  if (!h->second.readWrite) return {err::AccessDenied, 0, false};
  Device* d = findLocked(h->second.key);
  if (const Fault* f = faultLocked(*d, "write")) return {f->code, 0, false};
  kwplat::hid::HidCaps caps;
  (void)kwplat::hid::parseReportDescriptor(d->spec.hid[h->second.hidIndex].reportDescriptor, caps);
  // Windows takes only whole output reports.
  if (report.empty() || report.size() != caps.outputReportLength) return {err::InvalidParameter, 0, false};
  notePacingLocked(*d);
  d->writes.push_back(report);
  r.written = report.size();
  // A limit above the report's size changes nothing: for a 12-byte report, 5 gives 5 and 100 gives
  // 12. Only the reported count changes, not what the device receives.
  if (const Fault* f = faultLocked(*d, "shortWrite")) r.written = std::min<size_t>(f->arg, report.size());
  if (faultLocked(*d, "writeHang")) r.hang = true;
  // Byte 8 switches tracking: 0x40 turns it on and any other value off. tick sends nothing for a
  // tracker while this is off.
  if (d->spec.behaviour == Behaviour::Tracker && report[0] == kTrackerModeId && report.size() > 8)
    d->trackingOn = report[8] == 0x40;
  if (d->commandChip && h->second.hidIndex == d->spec.codecHid) d->commandChip->onOutput(report);
  if (d->chip && h->second.hidIndex == d->spec.codecHid && sink_ && !faultLocked(*d, "readBlock")) {
    const Fault* readFault = faultLocked(*d, "read");
    // The codec chip answers within the write itself. Each answer goes to every handle open on the
    // same HID interface, the writer's included, and a read fault turns each delivery into an
    // error.
    for (const auto& in : d->chip->onOutput(report))
      for (uint64_t other : handlesOfLocked(d->key, h->second.hidIndex)) {
        if (readFault) sink_->onReadError(other, readFault->code);
        else sink_->onReport(other, in);
      }
  }
  return r;
}

// The first source that applies gives the answer: the wireless chip, the microcontroller, a stored
// answer, the headset's state, and last a report of zeros. An injected fault comes before all of
// them.
uint32_t SimBus::getFeature(uint64_t handle, const std::vector<uint8_t>& request, std::vector<uint8_t>& answer) {
  std::lock_guard lock(mutex_);
  answer.clear();
  auto h = handles_.find(handle);
  if (h == handles_.end()) return err::DeviceNotConnected;
  if (request.empty()) return err::InvalidParameter;
  Device* d = findLocked(h->second.key);
  if (const Fault* f = faultLocked(*d, "getFeature")) return f->code;
  const uint16_t length = featureLengthLocked(*d, h->second.hidIndex);
  if (length == 0) return err::InvalidFunction;
  notePacingLocked(*d);
  const uint8_t id = request[0];
  if (d->avnera && id == AvneraChip::kReport) {
    if (d->avnera->stalled()) return err::Timeout;
    answer = d->avnera->answer();
    answer.resize(length, 0);
    if (answer.size() > request.size()) answer.resize(request.size());
    return err::Success;
  }
  if (d->mcu && d->mcu->takesGet(id)) {
    // A false result means the power failed during the request. cutPowerLocked removes the device,
    // so the function must return at once.
    if (!d->mcu->onGet(answer)) {
      cutPowerLocked(*d);
      return err::DeviceNotConnected;
    }
    answer.resize(length, 0);
    if (answer.size() > request.size()) answer.resize(request.size());
    return err::Success;
  }
  // An answer stored with setFeatureAnswer takes precedence over the headset's own state for that
  // id.
  auto stored = d->features.find(id);
  if (stored != d->features.end()) {
    answer = stored->second;
  } else if (d->headset) {
    mirrorChipVersionsLocked(*d);
    const uint32_t rc = d->headset->getFeature(request.data(), request.size(), answer);
    // A report id the headset has no read answer for (a write command, the
    // updater's reports) reads back as zeros, as the device's firmware does.
    if (rc == err::InvalidFunction) answer = {id};
    else if (rc != err::Success) return rc;
  } else {
    answer = {id};
  }
  // Fills up to the declared length, then cuts to the caller's buffer. With a length of 64, a
  // 3-byte answer to a 10-byte request comes back as 10 bytes, and a 100-byte request gets 64.
  answer.resize(length, 0);
  if (answer.size() > request.size()) answer.resize(request.size());
  return err::Success;
}

// Only a command chip on its own interface gives real contents; any other interface answers with
// the requested id and zeros. An interface without input reports is refused.
uint32_t SimBus::getInput(uint64_t handle, const std::vector<uint8_t>& request,
                          std::vector<uint8_t>& answer) {
  std::lock_guard lock(mutex_);
  answer.clear();
  auto h = handles_.find(handle);
  if (h == handles_.end()) return err::DeviceNotConnected;
  if (request.empty()) return err::InvalidParameter;
  Device* d = findLocked(h->second.key);
  if (const Fault* f = faultLocked(*d, "getInput")) return f->code;
  kwplat::hid::HidCaps caps;
  (void)kwplat::hid::parseReportDescriptor(d->spec.hid[h->second.hidIndex].reportDescriptor, caps);
  if (caps.inputReportLength == 0) return err::InvalidFunction;
  notePacingLocked(*d);
  if (d->commandChip && h->second.hidIndex == d->spec.codecHid)
    answer = d->commandChip->onGetInput(request[0]);
  else
    answer = {request[0]};
  answer.resize(caps.inputReportLength, 0);
  if (answer.size() > request.size()) answer.resize(request.size());
  return err::Success;
}

// Offers the report to the wireless chip, the microcontroller, the identity switch and the headset
// in that order. The first three may take the device off the bus, after which d is dead, so each
// of those paths returns directly.
uint32_t SimBus::setFeature(uint64_t handle, const std::vector<uint8_t>& report) {
  std::lock_guard lock(mutex_);
  auto h = handles_.find(handle);
  if (h == handles_.end()) return err::DeviceNotConnected;
  if (report.empty()) return err::InvalidParameter;
  Device* d = findLocked(h->second.key);
  if (const Fault* f = faultLocked(*d, "setFeature")) return f->code;
  if (featureLengthLocked(*d, h->second.hidIndex) == 0) return err::InvalidFunction;
  notePacingLocked(*d);
  if (d->avnera && report[0] == AvneraChip::kReport) {
    // A silent chip: the control transfer times out, as the kernel reports it.
    if (!d->avnera->receive(report)) return err::Timeout;
    // A false result means the chip lost its power while handling the report; the device stays off
    // the bus until powerOn.
    if (!d->avnera->onSet(report)) {
      cutPowerLocked(*d);
      return err::DeviceNotConnected;
    }
    // Here the device restarts as the same model and the transfer fails. A requested reset,
    // handled next, also replugs the device but reports success if the replug works.
    if (d->avnera->takeBrownOut()) {
      const std::string model = d->spec.model;
      (void)replugLocked(*d, model);
      return err::DeviceNotConnected;
    }
    if (d->avnera->takeResetRequest()) {
      // The chip restarts: a boot loader whose chip now boots comes back as
      // the headset it belongs to; anything else comes back as it was.
      const size_t at = d->spec.model.find('@');
      // A loader name ending in @headset-1f46 comes back as headset-1f46 once its chip can boot;
      // until then the same loader appears again.
      const std::string next =
          at != std::string::npos && d->avnera->bootable() ? d->spec.model.substr(at + 1) : d->spec.model;
      return replugLocked(*d, next);
    }
    return err::Success;
  }
  if (d->mcu && d->mcu->takesSet(report)) {
    if (!d->mcu->onSet(report)) {
      cutPowerLocked(*d);
      return err::DeviceNotConnected;
    }
    d->writes.push_back(report);
    return err::Success;
  }
  // Tested before the headset sees the report, so a report that switches identity is not treated
  // as a headset command. It is missing from the log too, as the new device starts with an empty
  // one.
  if (auto next = modelAfterFeatureReport(d->spec.model, report)) {
    // The device leaves the bus and comes back on the same port as another one.
    return replugLocked(*d, *next);
  }
  if (d->headset) {
    // The updater's reports and ids that are no command of this headset are
    // taken and only logged; a command with a bad value is refused unchanged.
    const uint32_t rc = d->headset->setFeature(report.data(), report.size());
    if (rc != err::Success && rc != err::InvalidFunction) return rc;
  }
  d->writes.push_back(report);
  return err::Success;
}

// Builds the report from the headset's state and sends it through pushInput, so read faults apply
// to it as to other input. An id the headset has no report for gives InvalidParameter.
uint32_t SimBus::emitHeadsetInput(const std::string& key, uint8_t reportId) {
  std::vector<uint8_t> raw;
  {
    std::lock_guard lock(mutex_);
    Device* d = findLocked(key);
    if (!d || !d->headset) return err::FileNotFound;
    raw = d->headset->inputReport(reportId);
    if (raw.empty()) return err::InvalidParameter;
    // The kernel hands over whole reports: the id and 63 data bytes.
    raw.resize(KW::kMaxHeadsetReportSize, 0);
  }
  // pushInput takes the mutex itself, so the block above has to end first. The device may go away
  // in between, and pushInput therefore looks it up again.
  return pushInput(key, raw);
}

// Runs f on the headset with the mutex held. f must not keep the reference, which ends with the
// device, nor call bus methods that take the mutex. The same holds for the codec and command chip
// versions below.
uint32_t SimBus::withHeadset(const std::string& key, const std::function<void(KW::SimulatedHeadset&)>& f) {
  std::lock_guard lock(mutex_);
  Device* d = findLocked(key);
  if (!d || !d->headset) return err::FileNotFound;
  f(*d->headset);
  return err::Success;
}

uint32_t SimBus::withCodecChip(const std::string& key, const std::function<void(CodecChip&)>& f) {
  std::lock_guard lock(mutex_);
  Device* d = findLocked(key);
  if (!d || !d->chip) return err::FileNotFound;
  f(*d->chip);
  return err::Success;
}

uint32_t SimBus::withCommandChip(const std::string& key, const std::function<void(CommandChip&)>& f) {
  std::lock_guard lock(mutex_);
  Device* d = findLocked(key);
  if (!d || !d->commandChip) return err::FileNotFound;
  f(*d->commandChip);
  return err::Success;
}

// Delivers one input report to every handle on the interface. Having no sink, no open handle or a
// readBlock fault still counts as success, and the report is then lost. A bad interface index is
// refused in any case.
uint32_t SimBus::pushInput(const std::string& key, const std::vector<uint8_t>& raw, size_t hidIndex) {
  std::lock_guard lock(mutex_);
  Device* d = findLocked(key);
  if (!d) return err::FileNotFound;
  if (hidIndex >= d->hidraw.size() || raw.empty()) return err::InvalidParameter;
  if (!sink_) return err::Success;
  const Fault* readFault = faultLocked(*d, "read");
  if (faultLocked(*d, "readBlock")) return err::Success;
  for (uint64_t h : handlesOfLocked(key, hidIndex)) {
    if (readFault) sink_->onReadError(h, readFault->code);
    else sink_->onReport(h, raw);
  }
  return err::Success;
}

// The first byte is the report id and serves as the key, so a second answer for the same id
// replaces the first. getFeature later pads it to the report's length.
uint32_t SimBus::setFeatureAnswer(const std::string& key, const std::vector<uint8_t>& data) {
  if (data.empty()) return err::InvalidParameter;
  std::lock_guard lock(mutex_);
  Device* d = findLocked(key);
  if (!d) return err::FileNotFound;
  d->features[data[0]] = data;
  return err::Success;
}

uint32_t SimBus::setOrientation(const std::string& key, float w, float x, float y, float z) {
  std::lock_guard lock(mutex_);
  Device* d = findLocked(key);
  if (!d || d->spec.behaviour != Behaviour::Tracker) return err::FileNotFound;
  const float v[4] = {w, x, y, z};
  for (int i = 0; i < 4; ++i) {
    // With 14 fraction bits 1.0 is 16384, so 1.99 becomes 32604 and -2 becomes -32768, both within
    // 16 bits, while 2.0 would give 32768 and not fit. The test is written as a negated range so
    // that NaN fails it too.
    if (!(v[i] >= -2.0f && v[i] <= 1.99f)) return err::InvalidParameter;
    d->q14[i] = static_cast<int16_t>(std::lround(v[i] * 16384.0f));
  }
  return err::Success;
}

namespace {
// The same scaling for one pose of a motion. out may be partly filled when this returns false, so
// setMotion converts into a local first.
bool toQ14(const std::array<float, 4>& v, std::array<int16_t, 4>& out) {
  for (int i = 0; i < 4; ++i) {
    if (!(v[i] >= -2.0f && v[i] <= 1.99f)) return false;
    out[i] = static_cast<int16_t>(std::lround(v[i] * 16384.0f));
  }
  return true;
}
}  // namespace

// Converts every pose before the device is touched, so one bad value leaves the running motion as
// it was. An empty list ends the motion, and the tracker keeps sending the last pose it reached.
uint32_t SimBus::setMotion(const std::string& key, const std::vector<std::array<float, 4>>& poses) {
  std::vector<std::array<int16_t, 4>> q14;
  for (const auto& p : poses) {
    std::array<int16_t, 4> q{};
    if (!toQ14(p, q)) return err::InvalidParameter;
    q14.push_back(q);
  }
  std::lock_guard lock(mutex_);
  Device* d = findLocked(key);
  if (!d || d->spec.behaviour != Behaviour::Tracker) return err::FileNotFound;
  d->motion = std::move(q14);
  d->motionStep = 0;
  return err::Success;
}

std::vector<std::array<float, 4>> SimBus::turnPoses(char axis, float degrees, uint32_t ticks) {
  std::vector<std::array<float, 4>> poses;
  // Index of the axis within W, X, Y, Z. Since W is 0, that value is free to mark an unknown axis.
  const int component = axis == 'x' ? 1 : axis == 'y' ? 2 : axis == 'z' ? 3 : 0;
  // The empty result also covers zero ticks, which would otherwise lead to a division by zero
  // below.
  if (component == 0 || ticks == 0) return poses;
  constexpr double kPi = 3.14159265358979323846;
  for (uint32_t i = 0; i < ticks; ++i) {
    // The angle follows one full sine wave. For 90 degrees in 4 ticks it runs 0, 90, 0, -90 and
    // then starts again at 0, so the repeated motion has no jump.
    const double angle = degrees * kPi / 180.0 * std::sin(2.0 * kPi * i / ticks);
    // A rotation quaternion holds half the angle: a turn of 90 degrees around y gives about 0.707,
    // 0, 0.707, 0.
    std::array<float, 4> q{static_cast<float>(std::cos(angle / 2)), 0.0f, 0.0f, 0.0f};
    q[component] = static_cast<float>(std::sin(angle / 2));
    poses.push_back(q);
  }
  return poses;
}

// Sends one orientation report for each tracker that has tracking switched on. Returns true if a
// handle was given something, and a read error counts as well.
bool SimBus::tick() {
  std::lock_guard lock(mutex_);
  bool sent = false;
  for (auto& d : devices_) {
    if (d.spec.behaviour != Behaviour::Tracker || !d.trackingOn) continue;
    if (!d.motion.empty()) {
      // The step counts on and the remainder wraps it: with 3 poses, steps 0 to 3 use poses 0, 1,
      // 2 and 0. It advances even if the report is blocked below, so a blocked tracker keeps
      // moving.
      const auto& pose = d.motion[d.motionStep++ % d.motion.size()];
      std::copy(pose.begin(), pose.end(), d.q14);
    }
    std::vector<uint8_t> report(54, 0);
    report[0] = kTrackerOrientationId;
    // W, X, Y and Z start at bytes 10, 12, 14 and 16, low byte first: 1.0 is 0x4000 and is sent as
    // 00 40.
    for (int i = 0; i < 4; ++i) {
      report[10 + 2 * i] = static_cast<uint8_t>(d.q14[i] & 0xFF);
      report[11 + 2 * i] = static_cast<uint8_t>((d.q14[i] >> 8) & 0xFF);
    }
    if (!sink_ || faultLocked(d, "readBlock")) continue;
    const Fault* readFault = faultLocked(d, "read");
    for (uint64_t h : handlesOfLocked(d.key, 0)) {
      if (readFault) sink_->onReadError(h, readFault->code);
      else sink_->onReport(h, report);
      sent = true;
    }
  }
  return sent;
}

// Returns a copy. An unknown key gives an empty list, the same as a device that has received
// nothing.
std::vector<std::vector<uint8_t>> SimBus::writeLog(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const Device* d = findLocked(key);
  return d ? d->writes : std::vector<std::vector<uint8_t>>{};
}

// Splits the line at white space and picks the branch by the first word and, for commands with
// arguments, the word count. The mutex is not held here, because the methods called take it
// themselves; the plug and list branches lock it on their own.
uint32_t SimBus::command(const std::string& line, std::string& reply) {
  std::istringstream in(line);
  std::vector<std::string> a;
  for (std::string w; in >> w;) a.push_back(w);
  reply.clear();
  auto arg = [&](size_t i) { return i < a.size() ? a[i] : std::string(); };
  auto number = [](const std::string& s, uint32_t& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    // Base 0 lets the prefix choose: 16, 0x10 and 020 all mean sixteen. Text after the digits and
    // values beyond 32 bits are refused.
    unsigned long x = std::strtoul(s.c_str(), &end, 0);
    if (*end || x > 0xFFFFFFFFul) return false;
    v = static_cast<uint32_t>(x);
    return true;
  };
  if (a.empty()) return err::Success;
  const std::string& cmd = a[0];
  uint32_t rc = err::Success;
  if (cmd == "models") {
    for (const auto& m : modelNames()) reply += m + "\n";
  } else if (cmd == "plug" && a.size() >= 2) {
    auto spec = modelSpec(a[1]);
    if (!spec) {
      reply = "unknown model " + a[1] + " (see: models)";
      return err::InvalidParameter;
    }
    // Locks and calls plugLocked instead of plug, because only that gives the reason for a
    // refusal.
    std::lock_guard lock(mutex_);
    Device d;
    d.spec = *spec;
    d.key = arg(3);
    std::string key, why;
    rc = plugLocked(std::move(d), arg(2), key, why);
    reply = rc ? why : key;
  } else if (cmd == "hub" && a.size() >= 2) {
    uint32_t ports = 4;
    // The comma operator sets the reply first and then returns the code after it; the error
    // returns below use the same form.
    if (a.size() >= 3 && !number(a[2], ports)) return reply = "bad port count", err::InvalidParameter;
    std::string key;
    rc = addHub(a[1], ports, arg(3), key);
    reply = rc ? "cannot add a hub at " + a[1] : key;
  } else if (cmd == "unplug" && a.size() == 2) {
    rc = unplug(a[1]);
    if (rc) reply = "no device " + a[1];
  } else if (cmd == "fault" && a.size() >= 4) {
    uint32_t code = 0, extra = 0;
    if (!number(a[3], code) || (a.size() >= 5 && !number(a[4], extra))) return reply = "bad number", err::InvalidParameter;
    rc = setFault(a[1], a[2], code, extra);
    if (rc == err::InvalidParameter) reply = "unknown operation " + a[2];
    else if (rc) reply = "no device " + a[1];
  } else if (cmd == "clear" && a.size() == 2) {
    rc = clearFaults(a[1]);
    if (rc) reply = "no device " + a[1];
  } else if (cmd == "release" && a.size() == 2) {
    rc = releaseWrites(a[1]);
    if (rc) reply = "no device " + a[1];
  } else if ((cmd == "push" || cmd == "feature") && a.size() >= 3) {
    bool ok;
    auto bytes = parseHex(a[2], ok);
    uint32_t index = 0;
    if (!ok || bytes.empty() || (a.size() >= 4 && !number(a[3], index))) return reply = "bad hex bytes", err::InvalidParameter;
    // Only push uses the interface index; for feature it is parsed and then has no effect.
    rc = cmd == "push" ? pushInput(a[1], bytes, index) : setFeatureAnswer(a[1], bytes);
    if (rc) reply = "no device or interface " + a[1];
  } else if (cmd == "emit" && a.size() == 3) {
    // emit NAME ID: the headset sends its input report ID (hex) from its state.
    bool ok;
    auto id = parseHex(a[2], ok);
    if (!ok || id.size() != 1) return reply = "bad report id", err::InvalidParameter;
    rc = emitHeadsetInput(a[1], id[0]);
    if (rc == err::InvalidParameter) reply = "no input report " + a[2];
    else if (rc) reply = "no headset " + a[1];
  } else if (cmd == "orient" && a.size() == 6) {
    float q[4];
    for (int i = 0; i < 4; ++i) {
      char* end = nullptr;
      q[i] = std::strtof(a[2 + i].c_str(), &end);
      if (*end) return reply = "bad number", err::InvalidParameter;
    }
    // The four values are passed as W, X, Y, Z, the order used by setOrientation and the pose
    // lists.
    rc = setOrientation(a[1], q[0], q[1], q[2], q[3]);
    if (rc) reply = "no tracker " + a[1] + " or value out of range";
  } else if (cmd == "motion" && a.size() >= 2) {
    // motion NAME turn AXIS DEGREES TICKS | motion NAME W,X,Y,Z ... | motion NAME (hold)
    std::vector<std::array<float, 4>> poses;
    // Without any poses the other branch leaves the list empty, which setMotion takes as the order
    // to hold still. A turn makes one pose per tick, so the limit of 100000 bounds the memory
    // used.
    if (a.size() == 6 && a[2] == "turn") {
      char* end = nullptr;
      const float degrees = std::strtof(a[4].c_str(), &end);
      uint32_t ticks = 0;
      if (*end || a[3].size() != 1 || !number(a[5], ticks) || ticks == 0 || ticks > 100000)
        return reply = "usage: motion NAME turn x|y|z DEGREES TICKS", err::InvalidParameter;
      poses = turnPoses(a[3][0], degrees, ticks);
      if (poses.empty()) return reply = "axis must be x, y or z", err::InvalidParameter;
    } else {
      for (size_t i = 2; i < a.size(); ++i) {
        std::array<float, 4> q{};
        if (std::sscanf(a[i].c_str(), "%f,%f,%f,%f", &q[0], &q[1], &q[2], &q[3]) != 4)
          return reply = "bad pose " + a[i] + " (W,X,Y,Z)", err::InvalidParameter;
        poses.push_back(q);
      }
    }
    rc = setMotion(a[1], poses);
    if (rc == err::InvalidParameter) reply = "pose out of range";
    else if (rc) reply = "no tracker " + a[1];
  } else if (cmd == "cmdchip" && a.size() >= 3) {
    // cmdchip NAME dump ADDRESS LENGTH | image | cut N | stuck ADDR MASK VALUE | polls N | never on|off |
    //         erasefail on|off | power
    uint32_t x = 0, y = 0, z = 0;
    bool ok = true;
    const std::string& what = a[2];
    // rc tells whether the chip exists, ok whether the words made sense. The numbers are parsed
    // inside the conditions, so a malformed one falls through to the last branch and gives the
    // usage text.
    rc = withCommandChip(a[1], [&](CommandChip& c) {
      // The sum is taken in 64 bits: in 32 bits, address 0xFFFFFFFF plus length 2 would wrap to 1
      // and pass the test.
      if (what == "dump" && a.size() == 5 && number(a[3], x) && number(a[4], y) && y <= 64 * 1024 &&
          uint64_t{x} + y <= c.flash().size()) {
        reply = hex(std::vector<uint8_t>(c.flash().bytes().begin() + x, c.flash().bytes().begin() + x + y));
      } else if (what == "image" && a.size() == 3) {
        reply = (c.imageEnded() ? "ended " : "open ") + hex(c.imageData());
      } else if (what == "cut" && a.size() == 4 && number(a[3], x) && x > 0) {
        c.flash().cutPowerAt(x);
      } else if (what == "stuck" && a.size() == 6 && number(a[3], x) && number(a[4], y) && number(a[5], z) &&
                 y <= 0xFF && z <= 0xFF) {
        c.flash().stickBits(x, static_cast<uint8_t>(y), static_cast<uint8_t>(z));
      } else if (what == "polls" && a.size() == 4 && number(a[3], x)) {
        c.finishAfterPolls(x);
      } else if ((what == "never" || what == "erasefail") && a.size() == 4 &&
                 (a[3] == "on" || a[3] == "off")) {
        if (what == "never")
          c.neverFinish(a[3] == "on");
        else
          c.eraseReportsFailure(a[3] == "on");
      } else if (what == "power" && a.size() == 3) {
        c.powerOn();
      } else {
        ok = false;
      }
    });
    if (rc)
      reply = "no command chip " + a[1];
    else if (!ok) {
      reply =
          "usage: cmdchip NAME dump ADDRESS LENGTH | image | cut N | stuck ADDR MASK VALUE | polls N | "
          "never on|off | erasefail on|off | power";
      rc = err::InvalidParameter;
    }
  } else if (cmd == "i2c" && a.size() >= 3) {
    // The bus behind a codec chip's I2C master or a command chip's bridge:
    // i2c NAME attach ADDR | get ADDR REG LEN | set ADDR REG HEX |
    //         codec eeprom ADDRESS LEN | codec busy N|never
    uint32_t x = 0, y = 0, z = 0;
    // Starts false, unlike in the other chip commands, so a form that matches no branch ends as an
    // error without a branch of its own.
    bool ok = false;
    // One set of commands for both kinds of bus. codec is null for a codec chip, which makes the
    // codec forms fail there; they need a command chip with a codec behind its bridge.
    auto run = [&](I2cBus& bus, I2cCodec* codec) {
      const std::string& what = a[2];
      if (what == "attach" && a.size() == 4 && number(a[3], x) && x <= 0x7F) {
        bus.attach(static_cast<uint8_t>(x), std::make_shared<I2cRegisterFile>());
        ok = true;
      } else if (what == "get" && a.size() == 6 && number(a[3], x) && x <= 0x7F && number(a[4], y) &&
                 number(a[5], z) && z <= 4096) {
        std::vector<uint8_t> v(z);
        ok = bus.read(static_cast<uint8_t>(x), y, v.data(), z);
        reply = ok ? hex(v) : "nothing answers at " + a[3];
      } else if (what == "set" && a.size() == 6 && number(a[3], x) && x <= 0x7F && number(a[4], y)) {
        bool hexOk = false;
        const auto v = parseHex(a[5], hexOk);
        ok = hexOk && bus.write(static_cast<uint8_t>(x), y, v.data(), v.size());
        if (!ok) reply = "bad hex bytes or nothing answers at " + a[3];
      } else if (what == "codec" && codec && a.size() == 6 && a[3] == "eeprom" && number(a[4], x) &&
                 number(a[5], y) && uint64_t{x} + y <= codec->chip().eeprom().size()) {
        reply = hex(std::vector<uint8_t>(codec->chip().eeprom().begin() + x, codec->chip().eeprom().begin() + x + y));
        ok = true;
      } else if (what == "codec" && codec && a.size() == 5 && a[3] == "busy" && (a[4] == "never" || number(a[4], x))) {
        // For never, x keeps its 0, because the comparison succeeds before a number is parsed.
        codec->stayBusy(a[4] == "never");
        codec->busyFor(x);
        ok = true;
      }
    };
    // Tries the codec chip first and turns to the command chip only if the device has none, so a
    // device with either kind can be named.
    rc = withCodecChip(a[1], [&](CodecChip& c) { run(c.i2c(), nullptr); });
    if (rc) rc = withCommandChip(a[1], [&](CommandChip& c) { run(c.i2c(), c.secondary()); });
    if (rc) {
      reply = "no codec chip " + a[1];
    } else if (!ok) {
      // A failed get or set has left its own message, which is kept; the usage text is only for
      // forms that set none.
      if (reply.empty())
        reply = "usage: i2c NAME attach ADDR | get ADDR REG LEN | set ADDR REG HEX | codec eeprom ADDRESS LEN | "
                "codec busy N|never";
      rc = err::InvalidParameter;
    }
  } else if (cmd == "chip" && a.size() >= 3) {
    // chip NAME dump eeprom|memory|region5 | cut N | stuck ADDR MASK VALUE | drop N | power
    uint32_t x = 0, y = 0, z = 0;
    const std::string& what = a[2];
    rc = withCodecChip(a[1], [&](CodecChip& c) {
      if (what == "dump" && a.size() == 4 && (a[3] == "eeprom" || a[3] == "memory" || a[3] == "region5")) {
        reply = hex(a[3] == "eeprom" ? c.eeprom() : a[3] == "memory" ? c.memory() : c.region5());
      } else if (what == "cut" && a.size() == 4 && number(a[3], x) && x > 0) {
        c.cutPowerAtWrite(x);
      } else if (what == "stuck" && a.size() == 6 && number(a[3], x) && number(a[4], y) && number(a[5], z) &&
                 y <= 0xFF && z <= 0xFF) {
        c.stickBits(x, static_cast<uint8_t>(y), static_cast<uint8_t>(z));
      } else if (what == "drop" && a.size() == 4 && number(a[3], x) && x > 0) {
        c.dropAnswer(x);
      } else if (what == "power" && a.size() == 3) {
        c.powerOn();
      } else {
        reply = "usage: chip NAME dump eeprom|memory|region5 | cut N | stuck ADDR MASK VALUE | drop N | power";
        // Carries the usage error out of the callback; the test after the call turns it into
        // InvalidParameter.
        x = 0xFFFFFFFF;
      }
    });
    if (rc) reply = "no codec chip " + a[1];
    else if (x == 0xFFFFFFFF) rc = err::InvalidParameter;
  } else if (cmd == "mcu" && a.size() >= 3) {
    // mcu NAME dump | cut N | corrupt N | never-ready | fail | stall | clear | power
    uint32_t n = 0;
    // Handled ahead of withMcu, since powerOn takes the mutex itself and must not run inside the
    // callback, where it is held. The avnera and bes branches do likewise.
    if (a[2] == "power") {
      rc = powerOn(a[1]);
      if (rc) reply = "no device " + a[1];
      return rc;
    }
    bool ok = true;
    rc = withMcu(a[1], [&](McuLoader& m) {
      if (a[2] == "dump" && a.size() == 3) reply = hex(m.firmware());
      else ok = (a.size() == 3 || number(a[3], n)) && m.fault(a[2], n);
    });
    if (rc) reply = "no microcontroller " + a[1];
    else if (!ok) rc = err::InvalidParameter, reply = "usage: mcu NAME dump | cut N | corrupt N | never-ready | fail | stall | clear | power";
  } else if (cmd == "avnera" && a.size() >= 3) {
    // avnera NAME dump [BYTES] | cut N | stall N | glitch N | flip ADDR MASK | clear | power
    if (a[2] == "power") {
      rc = powerOn(a[1]);
      if (rc) reply = "no device " + a[1];
      return rc;
    }
    uint32_t x = 0, y = 0;
    bool ok = true;
    rc = withAvnera(a[1], [&](AvneraChip& c) {
      if (a[2] == "dump" && (a.size() == 3 || (a.size() == 4 && number(a[3], x)))) {
        // A byte count of 0, or none, dumps everything; a larger count than the flash holds is cut
        // down to its size.
        const size_t n = x ? std::min<size_t>(x, c.flash().size()) : c.flash().size();
        reply = hex(std::vector<uint8_t>(c.flash().begin(), c.flash().begin() + static_cast<long>(n)));
      } else {
        // Missing numbers are passed on as 0. A number that does not parse stops the chain before
        // the chip is touched.
        ok = (a.size() < 4 || number(a[3], x)) && (a.size() < 5 || number(a[4], y)) && c.fault(a[2], x, y);
      }
    });
    if (rc) reply = "no wireless chip " + a[1];
    else if (!ok) rc = err::InvalidParameter, reply = "usage: avnera NAME dump [BYTES] | cut N | stall N | glitch N | flip ADDR MASK | clear | power";
  } else if (cmd == "bes" && a.size() >= 3) {
    // bes NAME dump [BYTES] | cut N | stall N | garble N | refuse N | hold N | release | clear | power | port
    if (a[2] == "release" && a.size() == 3) {
      rc = releaseBes(a[1]);
      if (rc) reply = "no Bluetooth chip " + a[1];
      return rc;
    }
    if (a[2] == "power") {
      rc = powerOn(a[1]);
      if (rc) reply = "no device " + a[1];
      return rc;
    }
    if (a[2] == "port") {
      rc = comPortOf(a[1], reply);
      if (rc) reply = "no serial port on " + a[1];
      return rc;
    }
    uint32_t x = 0;
    bool ok = true;
    // The last argument lets any form except dump create the chip on first use, so a fault can be
    // set before the chip has been talked to, while dump on a device without a chip reports that
    // there is none.
    rc = withBes(a[1], [&](BesChip& c) {
      if (a[2] == "dump" && (a.size() == 3 || (a.size() == 4 && number(a[3], x)))) {
        const size_t n = x ? std::min<size_t>(x, c.firmware().size()) : c.firmware().size();
        reply = hex(std::vector<uint8_t>(c.firmware().begin(), c.firmware().begin() + static_cast<long>(n)));
      } else {
        ok = (a.size() == 3 || (a.size() == 4 && number(a[3], x))) && c.fault(a[2], x);
      }
    }, a[2] != "dump");
    if (rc) reply = "no Bluetooth chip " + a[1];
    else if (!ok) rc = err::InvalidParameter, reply = "usage: bes NAME dump [BYTES] | cut N | stall N | garble N | refuse N | hold N | release | clear | power | port";
  } else if (cmd == "writes" && a.size() == 2) {
    for (const auto& w : writeLog(a[1])) reply += hex(w) + "\n";
  } else if (cmd == "list") {
    // One line per device: key, model, port, ids, nodes and then faults, for example tracker-1
    // tracker 1-1 1d5a:c0e0 /dev/hidraw0.
    std::lock_guard lock(mutex_);
    for (const auto& d : devices_) {
      char ids[16];
      std::snprintf(ids, sizeof ids, "%04x:%04x", d.spec.vendorId, d.spec.productId);
      reply += d.key + " " + (d.hub ? "hub" : d.spec.model) + " " + d.name + " " + ids;
      for (const auto& h : d.hidraw) reply += " /dev/" + h;
      if (d.serial) reply += " COM" + std::to_string(d.serial->com) + "=/dev/" + d.serial->tty;
      for (const auto& [op, f] : d.faults) reply += " fault:" + op + "=" + std::to_string(f.code);
      reply += "\n";
    }
  } else if (!behaviourCommand(a, reply, rc)) {
    // A known word with the wrong number of arguments, such as unplug without a name, also ends
    // here unless behaviourCommand takes it.
    reply = "unknown command: " + line;
    return err::BadCommand;
  }
  return rc;
}

}  // namespace kwsim
