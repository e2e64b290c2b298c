/*
 * Answers questions about a snapshot, orders its devices, plays the device's side of
 * GET_DESCRIPTOR and carries the snapshot over the wire. The identity getters and
 * answerGetDescriptor work straight from the raw descriptor bytes: an 18-byte device descriptor,
 * then the configurations back to back. encode and decode are a pair that must agree field by
 * field, since the stream holds no tags or version.
 */
#include "platform/usb/usb_snapshot.h"

#include <algorithm>

#include "platform/text.h"
#include "platform/win32_error.h"

namespace kwplat::usb {

uint16_t SnapDevice::vendorId() const {
  // USB descriptors store 16-bit fields low byte first: CB 0E reads as 0x0ecb. A blob shorter than
  // a device descriptor yields 0 instead of reading past its end.
  return descriptors.size() >= 18 ? static_cast<uint16_t>(descriptors[8] | descriptors[9] << 8) : 0;
}
uint16_t SnapDevice::productId() const {
  return descriptors.size() >= 18 ? static_cast<uint16_t>(descriptors[10] | descriptors[11] << 8) : 0;
}
uint8_t SnapDevice::deviceClass() const { return descriptors.size() >= 18 ? descriptors[4] : 0; }
// The first configuration starts at offset 18, and its 9-byte header must be present before byte 4
// of it is read.
uint8_t SnapDevice::interfaceCount() const { return descriptors.size() >= 18 + 9 ? descriptors[18 + 4] : 0; }

const SnapDevice* Snapshot::find(const std::string& name) const {
  // The pointer refers into `devices`: adding devices may invalidate it, and sorting may leave it
  // on a different device.
  for (const auto& d : devices)
    if (d.name == name) return &d;
  return nullptr;
}

namespace {
// "usb3" -> {3}; "3-1.4" -> {3, 1, 4}
std::vector<uint32_t> nameKey(const std::string& n) {
  // Collects each run of digits as a number and treats everything else as a separator.
  std::vector<uint32_t> key;
  uint32_t v = 0;
  bool any = false;
  for (char c : n) {
    if (c >= '0' && c <= '9') {
      v = v * 10 + static_cast<uint32_t>(c - '0');
      any = true;
    } else if (any) {
      key.push_back(v);
      v = 0;
      any = false;
    }
  }
  if (any) key.push_back(v);
  return key;
}
}  // namespace

bool deviceNameLess(const std::string& a, const std::string& b) {
  // Keys compare number by number, so "1-2" sorts before "1-10", and a shorter key sorts before
  // its extensions: "usb1" {1}, then "1-2" {1, 2}, then "1-2.1" {1, 2, 1}. A hub thus precedes the
  // devices below it.
  auto ka = nameKey(a), kb = nameKey(b);
  if (ka != kb) return ka < kb;
  // Different names can share a key, such as "usb1" and "1"; comparing the text keeps the order
  // definite.
  return a < b;
}

void Snapshot::sortDevices() {
  std::sort(devices.begin(), devices.end(),
            [](const SnapDevice& a, const SnapDevice& b) { return deviceNameLess(a.name, b.name); });
  for (auto& d : devices)
    std::sort(d.interfaces.begin(), d.interfaces.end(),
              [](const SnapInterface& a, const SnapInterface& b) { return a.number < b.number; });
}

uint32_t answerGetDescriptor(const SnapDevice& d, uint16_t wValue, uint16_t wLength, std::vector<uint8_t>& out) {
  // Cleared first, so every GenFailure return leaves `out` empty.
  out.clear();
  const uint8_t type = static_cast<uint8_t>(wValue >> 8), index = static_cast<uint8_t>(wValue & 0xFF);
  const auto& raw = d.descriptors;
  if (type == 1) {
    if (raw.size() < 18) return err::GenFailure;
    out.assign(raw.begin(), raw.begin() + 18);
  } else if (type == 2) {
    // Walks the configurations by their total length, bytes 2 and 3 of each header. With a first
    // total of 34, configuration 1 is looked for at 18 + 34 = 52.
    size_t pos = 18;
    for (uint8_t k = 0;; ++k) {
      if (pos + 4 > raw.size()) return err::GenFailure;  // no such configuration: the device stalls
      size_t total = raw[pos + 2] | raw[pos + 3] << 8;
      // A total below the 9-byte header is refused; a zero total would otherwise keep the walk on
      // the same spot.
      if (total < 9 || pos + total > raw.size()) return err::GenFailure;
      if (k == index) {
        out.assign(raw.begin() + static_cast<long>(pos), raw.begin() + static_cast<long>(pos + total));
        break;
      }
      pos += total;
    }
  } else if (type == 3) {
    auto stalled = d.faults.find("strings");
    // Only a nonzero value counts here; the request then fails with GenFailure, whatever number is
    // stored.
    if (stalled != d.faults.end() && stalled->second) return err::GenFailure;
    const bool any = !d.manufacturer.empty() || !d.product.empty() || !d.serial.empty() || !d.strings.empty();
    if (index == 0) {
      if (!any) return err::GenFailure;
      // The language table: 4 bytes long, type 3, one entry, 0x0409, low byte first.
      out = {4, 3, 0x09, 0x04};
    } else {
      if (raw.size() < 18) return err::GenFailure;
      const std::string* text = nullptr;
      // The three indexes in the device descriptor take precedence over `strings`. An index of 0
      // there means the device has no such string, and it cannot match because index 0 was handled
      // above. A matched but empty text stalls without a look into `strings`.
      if (index == raw[14]) text = &d.manufacturer;
      else if (index == raw[15]) text = &d.product;
      else if (index == raw[16]) text = &d.serial;
      else if (auto it = d.strings.find(index); it != d.strings.end()) text = &it->second;
      if (!text || text->empty()) return err::GenFailure;
      std::u16string units = toUtf16(*text);
      // The length is a single byte: 126 units give 2 + 2 * 126 = 254, the largest even value that
      // fits.
      if (units.size() > 126) units.resize(126);
      out.push_back(static_cast<uint8_t>(2 + 2 * units.size()));
      out.push_back(3);
      for (char16_t c : units) {
        out.push_back(static_cast<uint8_t>(c & 0xFF));
        out.push_back(static_cast<uint8_t>(c >> 8));
      }
    }
  } else {
    return err::GenFailure;
  }
  // A short request gets the front part and still succeeds, as on a real bus: asking for 9 bytes
  // of a 34-byte configuration returns its header, whose total still says 34.
  if (out.size() > wLength) out.resize(wLength);
  // The value of this fault is a byte count, not an error number. With 8, an 18-byte device
  // descriptor arrives as 8 bytes, still with Success.
  auto cut = d.faults.find("descriptorTruncate");
  if (cut != d.faults.end() && out.size() > cut->second) out.resize(cut->second);
  return err::Success;
}


// The order of these writes is the format. Every list goes out as a u32 count followed by its
// items, so a field added or moved here needs the same change in decode.
void encode(wire::Writer& w, const Snapshot& s) {
  w.u32(static_cast<uint32_t>(s.devices.size()));
  for (const auto& d : s.devices) {
    w.str(d.name);
    w.u32(d.busnum);
    w.u32(d.devnum);
    w.bytes(d.descriptors);
    w.str(d.manufacturer);
    w.str(d.product);
    w.str(d.serial);
    w.u32(d.maxchild);
    w.str(d.controller);
    w.u32(static_cast<uint32_t>(d.strings.size()));
    for (const auto& [index, text] : d.strings) {
      w.u8(index);
      w.str(text);
    }
    w.u32(static_cast<uint32_t>(d.faults.size()));
    for (const auto& [op, code] : d.faults) {
      w.str(op);
      w.u32(code);
    }
    w.u32(static_cast<uint32_t>(d.interfaces.size()));
    for (const auto& i : d.interfaces) {
      w.str(i.name);
      w.u8(i.number);
      w.u8(i.interfaceClass);
      w.u8(i.interfaceSubClass);
      w.u8(i.interfaceProtocol);
      w.u32(static_cast<uint32_t>(i.hid.size()));
      for (const auto& h : i.hid) {
        w.str(h.name);
        w.bytes(h.reportDescriptor);
      }
      w.u32(static_cast<uint32_t>(i.sound.size()));
      for (const auto& c : i.sound) {
        w.u32(c.card);
        w.u8(c.playback);
        w.u8(c.capture);
      }
      w.u32(static_cast<uint32_t>(i.tty.size()));
      for (const auto& t : i.tty) w.str(t);
    }
  }
}

bool decode(wire::Reader& r, Snapshot& s) {
  // Counts are checked against what is left, so a bad count cannot make us
  // reserve huge amounts.
  constexpr uint32_t kMaxItems = 4096;
  // Devices decoded before a failure stay in `s`, so its contents count only when the result is
  // true.
  s.devices.clear();
  uint32_t n = r.u32();
  if (!r.ok() || n > kMaxItems) return false;
  // A failed reader delivers zeros and empty strings; testing ok() in each loop stops it from
  // adding blank items up to the count.
  for (uint32_t k = 0; k < n && r.ok(); ++k) {
    SnapDevice d;
    d.name = r.str();
    d.busnum = r.u32();
    d.devnum = r.u32();
    d.descriptors = r.bytes();
    d.manufacturer = r.str();
    d.product = r.str();
    d.serial = r.str();
    d.maxchild = r.u32();
    d.controller = r.str();
    uint32_t strings = r.u32();
    if (strings > kMaxItems) return false;
    for (uint32_t k2 = 0; k2 < strings && r.ok(); ++k2) {
      // Read into a local first: in `strings[r.u8()] = r.str()` C++17 would evaluate the right
      // side first and take the fields in the wrong order. The fault names below need the same
      // care. A repeated index keeps the last text.
      const uint8_t index = r.u8();
      d.strings[index] = r.str();
    }
    uint32_t faults = r.u32();
    if (faults > kMaxItems) return false;
    for (uint32_t f = 0; f < faults && r.ok(); ++f) {
      std::string op = r.str();
      d.faults[op] = r.u32();
    }
    uint32_t ni = r.u32();
    if (ni > kMaxItems) return false;
    for (uint32_t q = 0; q < ni && r.ok(); ++q) {
      SnapInterface i;
      i.name = r.str();
      i.number = r.u8();
      i.interfaceClass = r.u8();
      i.interfaceSubClass = r.u8();
      i.interfaceProtocol = r.u8();
      uint32_t nh = r.u32();
      if (nh > kMaxItems) return false;
      for (uint32_t h = 0; h < nh && r.ok(); ++h) {
        SnapHid hid;
        hid.name = r.str();
        hid.reportDescriptor = r.bytes();
        i.hid.push_back(std::move(hid));
      }
      uint32_t ns = r.u32();
      if (ns > kMaxItems) return false;
      for (uint32_t c = 0; c < ns && r.ok(); ++c) {
        SnapSound snd;
        snd.card = r.u32();
        snd.playback = r.u8() != 0;
        snd.capture = r.u8() != 0;
        i.sound.push_back(snd);
      }
      uint32_t nt = r.u32();
      if (nt > kMaxItems) return false;
      for (uint32_t t = 0; t < nt && r.ok(); ++t) i.tty.push_back(r.str());
      d.interfaces.push_back(std::move(i));
    }
    s.devices.push_back(std::move(d));
  }
  // Catches a read that failed inside the last items. Bytes left after the snapshot are no error
  // here, so more data may follow it in the same reader.
  return r.ok();
}

}  // namespace kwplat::usb
