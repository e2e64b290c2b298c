/*
 * Finds the supported audio chips among the HID interfaces of the system and keeps the devices
 * made for them. Connect compares each interface with the chip-type table, opens the first that
 * fits and, outside the walk over every chip, adds further interfaces of the same chip.
 * EnumerateDevices calls Connect until it finds nothing new, and the shared table remembers the
 * paths already taken, so each call moves on to the next chip. GetDevice then hands out the
 * results by index. DisconnectAllDevices must run before a chip already listed can be enumerated
 * again.
 */
#include "fwupdater/codecchip/cx_discovery.h"

#include <array>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "fwupdater/codecchip/cx_trace.h"
#include "platform/text.h"
#include "platform/usb/guid.h"
#include "platform/win32_error.h"

namespace err = kwplat::err;

namespace cxhid {

namespace {

// Holds one reference for each device in slots and in earlier. The first count slots are filled
// without gaps, which GetDevice relies on.
struct Table {
  std::array<CxAudioHidDevice*, kMaxDevices> slots{};
  // Devices of earlier enumerations: the table keeps its reference to them
  // until DisconnectAllDevices, though their slots hold the newer ones.
  std::vector<CxAudioHidDevice*> earlier;
  // These paths outlive a single Connect call: they are how the next one knows which interfaces to
  // pass over.
  std::vector<std::string> paths;  // recorded by mode 9, at most kMaxDevices
  unsigned count = 0;
  std::shared_ptr<kwplat::DeviceBackend> backend;
};

// Created on first use and shared by all functions here. Its device pointers are plain ones, so
// their references are given up by DisconnectAllDevices and not by its destruction.
Table& table() {
  static Table t;
  return t;
}

// A backend set through setDiscoveryBackend takes precedence; otherwise the platform's own is
// fetched on every call.
std::shared_ptr<kwplat::DeviceBackend> backendNow() {
  auto& t = table();
  return t.backend ? t.backend : kwplat::deviceBackend();
}

// The row of the chip-type table this interface matches, or -1.
int matchRow(const kwplat::hid::HidCaps& caps, bool haveSignature, const std::u16string& signature, int from) {
  // The start index lets Connect go on behind a row it has turned down, as one interface can fit
  // several rows.
  for (int i = from; i < kChipTypeCount; ++i) {
    const ChipRow& row = kChipTypes[static_cast<size_t>(i)];
    // Usage page 0x000C is accepted for every row, any other page only where it equals the row's
    // own. The usage and the three report lengths must then agree exactly.
    if (caps.usagePage != row.usagePage && caps.usagePage != 0x000C) continue;
    if (caps.usage != row.usage || caps.featureReportLength != row.featureLength ||
        caps.inputReportLength != row.inputLength || caps.outputReportLength != row.outputLength)
      continue;
    if (haveSignature) {
      // The row's signature has to be a prefix of the device's string, so text may follow it. A
      // device string shorter than the signature does not match.
      if (signature.compare(0, row.signature.size(), row.signature) != 0) continue;
    } else if (row.signatureRequired) {
      continue;
    }
    return i;
  }
  return -1;
}

CxHidInterface interfaceRecord(int chip, uint32_t flags, const std::string& path,
                               const kwplat::hid::HidAttributes& attr, const kwplat::hid::HidCaps& caps) {
  CxHidInterface rec;
  rec.chipType = chip;
  rec.flags = flags;
  rec.devicePath = kwplat::toUtf16(path);
  rec.vendorId = attr.vendorId;
  rec.productId = attr.productId;
  rec.versionNumber = attr.versionNumber;
  rec.usagePage = caps.usagePage;
  rec.usage = caps.usage;
  rec.featureLength = caps.featureReportLength;
  rec.inputLength = caps.inputReportLength;
  rec.outputLength = caps.outputReportLength;
  return rec;
}

// A failed platform call, traced under the name of the system call it stands for.
void traceFailure(uint32_t error, const char* call) {
  // The code has to be stored before the trace call, which is given only the name of the call and
  // not the error.
  kwplat::setLastError(error);
  trace::emit(trace::Error | trace::KeepError | trace::Connection, call);
}

void traceInterface(const kwplat::hid::HidAttributes& attr, const kwplat::hid::HidCaps& caps) {
  constexpr uint32_t c = trace::Connection;
  trace::value(c, "VendorID", attr.vendorId);
  trace::value(c, "ProductID", attr.productId);
  trace::value(c, "VersionNumber", attr.versionNumber);
  trace::value(c, "UsagePage", caps.usagePage);
  trace::value(c, "Usage", caps.usage);
  trace::value(c, "FeatureReportByteLength", caps.featureReportLength);
  trace::value(c, "InputReportByteLength", caps.inputReportLength);
  trace::value(c, "OutputReportByteLength", caps.outputReportLength);
}

}  // namespace

// Looks for another interface of the same vendor and product whose usage or report lengths differ
// from the main one. Finding none is no error: the result is rc::Ok with found false, and record
// and link are left alone.
int findAdditionalInterface(const CxHidInterface& main, CxHidInterface& record, std::unique_ptr<HidLink>& link,
                            bool& found) {
  found = false;
  auto backend = backendNow();
  if (!backend || !backend->nodes || !backend->hid) return rc::SystemCall;
  std::vector<kwplat::usb::DeviceInterface> interfaces;
  if (backend->nodes->interfacesOf(kwplat::devclass::Hid, interfaces) != err::Success) return rc::SystemCall;
  for (const auto& itf : interfaces) {
    if (itf.path.empty()) continue;
    std::unique_ptr<kwplat::hid::IHidDevice> query;
    // The first open is only for asking about attributes and capabilities; the second, with true,
    // is made just for the interface that is wanted.
    if (backend->hid->open(itf.path, false, query) != err::Success || !query) continue;
    kwplat::hid::HidAttributes attr;
    kwplat::hid::HidCaps caps;
    if (query->attributes(attr) != err::Success || query->caps(caps) != err::Success) continue;
    if (attr.vendorId != main.vendorId || attr.productId != main.productId) continue;
    // The main interface is recognised by its shape and not by its path, so another one of the
    // same shape is passed over as well.
    if (caps.usagePage == main.usagePage && caps.usage == main.usage &&
        caps.featureReportLength == main.featureLength && caps.inputReportLength == main.inputLength &&
        caps.outputReportLength == main.outputLength)
      continue;
    std::unique_ptr<kwplat::hid::IHidDevice> io;
    if (backend->hid->open(itf.path, true, io) != err::Success || !io) continue;
    // The chip type is taken over from the main interface, since no table row is matched here.
    record = interfaceRecord(main.chipType, 0, itf.path, attr, caps);
    link = std::make_unique<HidLink>(std::move(io));
    found = true;
    return rc::Ok;
  }
  return rc::Ok;
}

// Passing null goes back to the platform's backend.
void setDiscoveryBackend(std::shared_ptr<kwplat::DeviceBackend> backend) { table().backend = std::move(backend); }

// Returns a device with one reference that the caller must release, or null. A vendor or product
// id of 0 accepts any. The error pointer may be null, and it can carry an error even when a device
// is returned, because the result of the last AddInterface is kept.
CxAudioHidDevice* Connect(int chipType, uint16_t vendorId, uint16_t productId, int* error) {
  auto set = [&](int e) {
    if (error) *error = e;
  };
  set(rc::Ok);
  trace::emit(trace::Connection, std::string("====== Lib Version: ") + kLibraryVersion);
  trace::emit(trace::Connection, "Connect()");
  auto backend = backendNow();
  if (!backend || !backend->nodes || !backend->hid) {
    traceFailure(err::GenFailure, "SetupDiGetClassDevs");
    set(rc::SystemCall);
    return nullptr;
  }
  std::vector<kwplat::usb::DeviceInterface> interfaces;
  if (uint32_t e = backend->nodes->interfacesOf(kwplat::devclass::Hid, interfaces); e != err::Success) {
    traceFailure(e, "SetupDiEnumDeviceInterfaces");
    // A machine without a USB bus has no HID interface: nothing is found,
    // no call failed.
    if (e != err::PathNotFound && e != err::FileNotFound) {
      set(rc::SystemCall);
      return nullptr;
    }
    // With an empty list the loop is skipped and the call ends as rc::NotFound.
    interfaces.clear();
  }
  auto& t = table();
  CxAudioHidDevice* found = nullptr;
  int result = rc::Ok;
  for (const auto& itf : interfaces) {
    if (itf.path.empty()) continue;
    std::unique_ptr<kwplat::hid::IHidDevice> query;
    // An interface that cannot be opened or queried is traced and skipped, so that one busy device
    // does not hide the others.
    if (uint32_t e = backend->hid->open(itf.path, false, query); e != err::Success || !query) {
      traceFailure(e, "CreateFile(Device)");
      continue;
    }
    kwplat::hid::HidAttributes attr;
    kwplat::hid::HidCaps caps;
    if (uint32_t e = query->attributes(attr); e != err::Success) {
      traceFailure(e, "HidD_GetAttributes");
      continue;
    }
    if (uint32_t e = query->caps(caps); e != err::Success) {
      traceFailure(e, "HidP_GetCaps");
      continue;
    }
    traceInterface(attr, caps);
    // Once a device is found the loop only collects interfaces for it, so those that join it come
    // later in the list than its main one.
    if (found) {
      // Outside the every-chip-once walk, a further interface of the chip
      // just found (same vendor and product id) joins its device.
      if (chipType != kEveryChipOnce && attr.vendorId == found->mainInterface().vendorId &&
          attr.productId == found->mainInterface().productId) {
        std::unique_ptr<kwplat::hid::IHidDevice> io;
        if (uint32_t e = backend->hid->open(itf.path, true, io); e != err::Success || !io) {
          traceFailure(e, "CreateFile(WriteReport)");
          continue;
        }
        CxHidInterface rec = interfaceRecord(found->mainInterface().chipType, 0, itf.path, attr, caps);
        result = found->AddInterface(std::move(rec), std::make_unique<HidLink>(std::move(io)));
      }
      continue;
    }
    std::u16string sig;
    const bool haveSignature = query->indexedString(41, sig) == err::Success;
    if (!haveSignature) trace::emit(trace::Connection, "  HidD_GetIndexedString(41) is undefined");
    int chip = -1;
    uint32_t flags = 0;
    // Rows are tried until one also satisfies the request. If an interface fits rows 2 and 5 and
    // type 5 is asked for, row 2 is turned down and the search resumes at 3.
    for (int from = 0; from < kChipTypeCount;) {
      const int row = matchRow(caps, haveSignature, sig, from);
      if (row < 0) break;
      from = row + 1;
      if (chipType == kEveryChipOnce) {
        bool seen = false;
        for (const auto& p : t.paths) seen = seen || p == itf.path;
        // Moving on to the next row ends the same way for a recorded path, so chip stays -1 and
        // the interface is skipped.
        if (seen) continue;
      }
      int type = row;
      uint32_t f = 0;
      // This one vendor and product pair matches row 0 but is handled as type 1. The change comes
      // before the type test, so a request for type 1 finds the device and a request for type 0
      // does not.
      if (row == 0 && attr.vendorId == 0x0572 && attr.productId == 0x1410) {
        type = 1;
        f = kFlagForced2070x;
        trace::emit(trace::Connection, "  Device type forced to CX20562-like CX2070x");
      }
      const bool vendorOk = vendorId == 0 || vendorId == attr.vendorId;
      const bool productOk = productId == 0 || productId == attr.productId;
      const bool typeOk = chipType == kAnyChip || chipType == kEveryChipOnce || chipType == type;
      if (vendorOk && productOk && typeOk) {
        chip = type;
        flags = f;
        break;
      }
    }
    if (chip < 0) continue;
    // With the list of paths full the walk ends with no device, which stops EnumerateDevices.
    if (chipType == kEveryChipOnce && t.paths.size() >= static_cast<size_t>(kMaxDevices)) break;
    std::unique_ptr<kwplat::hid::IHidDevice> io;
    if (uint32_t e = backend->hid->open(itf.path, true, io); e != err::Success || !io) {
      traceFailure(e, "CreateFile(WriteReport)");
      continue;
    }
    CxHidInterface rec = interfaceRecord(chip, flags, itf.path, attr, caps);
    found = createDevice(chip, flags, std::move(rec), std::make_unique<HidLink>(std::move(io)));
    // This is the reference handed to the caller; EnumerateDevices leaves it with the table.
    found->AddRef();
    // The path is recorded only once the device exists, so an interface that failed to open is
    // tried again by the next call.
    if (chipType == kEveryChipOnce) t.paths.push_back(itf.path);
  }
  if (!found && result == rc::Ok) {
    trace::emit(trace::Connection, "Requested Conexant HID Audio device is not found");
    result = rc::NotFound;
  }
  set(result);
  return found;
}

// Gives rc::Ok as soon as one device is in the table, even if the last Connect failed. With none,
// the error of that Connect is returned. The count may be null.
int EnumerateDevices(unsigned* count) {
  auto& t = table();
  if (count) *count = 0;
  int error = rc::NotFound;
  // Slot i holds the i-th device of this enumeration; the devices of an
  // earlier one stay the table's until DisconnectAllDevices.
  for (unsigned i = 0; i < t.count; ++i)
    if (t.slots[i]) t.earlier.push_back(std::exchange(t.slots[i], nullptr));
  t.count = 0;
  unsigned n = 0;
  // The recorded paths are not cleared here, so a second enumeration without DisconnectAllDevices
  // lists only chips not seen before, numbered from 0 again.
  while (n < static_cast<unsigned>(kMaxDevices)) {
    int e = rc::Ok;
    CxAudioHidDevice* d = Connect(kEveryChipOnce, 0, 0, &e);
    if (!d) {
      error = e;
      break;
    }
    t.slots[n] = d;
    ++n;
  }
  t.count = n;
  if (count) *count = n;
  return n > 0 ? rc::Ok : error;
}

// The pointer is borrowed: no reference is added, so a caller that keeps it past
// DisconnectAllDevices needs its own. Indexes refer to the latest enumeration.
CxAudioHidDevice* GetDevice(int index) {
  auto& t = table();
  if (index < 0 || static_cast<unsigned>(index) >= t.count || !t.slots[static_cast<size_t>(index)]) return nullptr;
  return t.slots[static_cast<size_t>(index)];
}

// Clearing the paths makes every chip available to the next enumeration. Just the table's own
// references are released, so a device held elsewhere lives on, and those from a direct Connect
// call are not touched.
int DisconnectAllDevices() {
  auto& t = table();
  t.paths.clear();
  for (auto& s : t.slots) {
    if (s) s->Release();
    s = nullptr;
  }
  for (auto* d : t.earlier) d->Release();
  t.earlier.clear();
  t.count = 0;
  return rc::Ok;
}

}  // namespace cxhid
