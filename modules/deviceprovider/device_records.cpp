/*
 * Turns USB device records into the fixed-size DeviceInfo given to the host, and keeps a list of
 * records in step with new scans. diffDeviceRecords compares a scan with the list and gives new
 * records their ids; fillDeviceInfo then builds an info from scratch, while mergeDeviceInfo
 * updates an existing one with as little slot movement as it can. Paths are compared as UTF-16
 * without regard to ASCII case. Apart from the atomic id counter the functions work on their
 * arguments alone, so callers must do any locking.
 */
#include "modules/deviceprovider/device_records.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include "platform/text.h"

namespace Tamsel {

namespace {

std::atomic<uint64_t> gDeviceIds{0};

bool eq(std::u16string_view a, std::u16string_view b) { return kwplat::equalsIgnoreAsciiCase(a, b); }

// A narrow field compared with an entry string, as UTF-16 ignoring case.
bool fieldEquals(const char* field, const std::u16string& text) { return eq(toWideString(field), text); }

struct AudioSlot {
  char* path;
  char16_t* name;
};

// The slots point into info itself: writing through them changes it, and they must not outlive it.
std::array<AudioSlot, 3> audioSlots(KW::DeviceInfo& info) {
  return {AudioSlot{info.audioPath1, info.audioName1}, AudioSlot{info.audioPath2, info.audioName2},
          AudioSlot{info.audioPath3, info.audioName3}};
}

void setNarrow(char (&field)[KW::kDeviceNarrowTextCapacity], const std::u16string& text) {
  KW::DeviceInfo::setText(field, toNarrowString(text).c_str());
}

// The cast gives the pointer its array size back for setText, so field must be the start of a
// buffer with the full kDeviceNarrowTextCapacity. setWidePtr relies on the same rule for wide
// fields.
void setNarrowPtr(char* field, const std::u16string& text) {
  auto& f = *reinterpret_cast<char(*)[KW::kDeviceNarrowTextCapacity]>(field);
  setNarrow(f, text);
}

void setWidePtr(char16_t* field, const std::u16string& text) {
  auto& f = *reinterpret_cast<char16_t(*)[KW::kDeviceWideTextCapacity]>(field);
  KW::DeviceInfo::setText(f, text.c_str());
}

void clearNarrow(char* field) { std::memset(field, 0, KW::kDeviceNarrowTextCapacity); }
void clearWide(char16_t* field) { std::memset(field, 0, KW::kDeviceWideTextCapacity * sizeof(char16_t)); }

// Rebalances up to three slots against the entries of one kind: a slot whose
// entry has a lower level than the best unused entry gives way to it.
template <typename Key, typename Assign>
void rebalance(std::vector<const UsbInterfaceEntry*> entries, std::vector<std::u16string> slotKeys, Key key,
               Assign assign) {
  // An empty slot, or one whose key matches no entry, stays at level 0 and so yields to any entry
  // with a higher level.
  std::vector<uint32_t> slotLevel(slotKeys.size(), 0);
  for (size_t s = 0; s < slotKeys.size(); ++s) {
    if (slotKeys[s].empty()) continue;
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const UsbInterfaceEntry* e) { return eq(key(*e), slotKeys[s]); });
    if (it == entries.end()) continue;
    slotLevel[s] = (*it)->level;
    // Entries already shown are taken out, so none can be assigned to a second slot. The vector is
    // a copy; the caller's list stays whole.
    entries.erase(it);
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const UsbInterfaceEntry* a, const UsbInterfaceEntry* b) { return a->level > b->level; });
  size_t next = 0;
  // Slots at levels 5, 1, 3 with unused entries at 4 and 2: the first stays, the second takes the
  // 4, and the third stays because 3 is not below 2. The result is 5, 4, 3.
  for (size_t s = 0; s < slotKeys.size() && next < entries.size(); ++s) {
    if (slotLevel[s] < entries[next]->level) assign(s, *entries[next++]);
  }
}

}  // namespace

// Null, empty and undecodable text all give an empty string, so callers must treat empty as no
// match, as attachDevice does with its wanted path.
std::u16string toWideString(const char* text) {
  if (!text || !*text) return {};
  std::u16string out;
  if (!kwplat::decodeUtf8(text, out)) return {};
  if (auto z = out.find(u'\0'); z != std::u16string::npos) out.resize(z);
  return out;
}

std::string toNarrowString(const char16_t* text) {
  if (!text || !*text) return {};
  return kwplat::toUtf8(std::u16string_view(text));
}

std::string toNarrowString(const std::u16string& text) { return toNarrowString(text.c_str()); }

// fetch_add returns the old value, so the first id is 1. Zero stands for no id: mergeDeviceInfo
// ignores it and attachedDeviceId returns it when nothing is open.
uint64_t nextDeviceId() { return gDeviceIds.fetch_add(1) + 1; }

bool fillDeviceInfo(KW::DeviceInfo& info, const UsbDeviceRecord& record) {
  info.clear();
  info.id = record.id;
  info.vendorId = record.vendorId;
  info.productId = record.productId;
  info.setName(record.product.c_str());
  info.setSerialNumber(record.serialNumber.c_str());
  info.setManufacturer(record.manufacturer.c_str());
  std::vector<const UsbInterfaceEntry*> sorted;
  for (const auto& e : record.interfaces) sorted.push_back(&e);
  // The highest levels win the two HID and three audio slots: HID entries at levels 1, 3, 2 give
  // path 1 the 3 and path 2 the 2, and the 1 is left out. The stable sort keeps record order among
  // equals.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const UsbInterfaceEntry* a, const UsbInterfaceEntry* b) { return a->level > b->level; });
  size_t hid = 0, audio = 0;
  auto slots = audioSlots(info);
  for (const UsbInterfaceEntry* e : sorted) {
    if (isHidInterfaceClass(e->interfaceClass) && !e->path.empty()) {
      if (hid == 0) setNarrow(info.devicePath1, e->path);
      if (hid == 1) setNarrow(info.devicePath2, e->path);
      ++hid;
    } else if (isAudioInterfaceClass(e->interfaceClass) && !e->instanceId.empty()) {
      if (audio < 3) {
        setNarrowPtr(slots[audio].path, e->instanceId);
        setWidePtr(slots[audio].name, e->name);
      }
      ++audio;
    }
  }
  return true;
}

// Zero or empty record fields leave the old values in info. The slot steps depend on their order:
// vanished entries are dropped first, free slots are filled next, and only then may higher levels
// displace what is shown.
bool mergeDeviceInfo(KW::DeviceInfo& info, const UsbDeviceRecord& record) {
  if (record.id) info.id = record.id;
  if (record.vendorId) info.vendorId = record.vendorId;
  if (record.productId) info.productId = record.productId;
  if (!record.product.empty()) info.setName(record.product.c_str());
  if (!record.serialNumber.empty()) info.setSerialNumber(record.serialNumber.c_str());
  if (!record.manufacturer.empty()) info.setManufacturer(record.manufacturer.c_str());
  auto slots = audioSlots(info);
  // A record without interfaces empties every path and audio slot, while the ids and names merged
  // above remain.
  if (record.interfaces.empty()) {
    clearNarrow(info.devicePath1);
    clearNarrow(info.devicePath2);
    for (auto& s : slots) {
      clearNarrow(s.path);
      clearWide(s.name);
    }
    return true;
  }
  std::vector<const UsbInterfaceEntry*> hidEntries, audioEntries;
  for (const auto& e : record.interfaces) {
    if (isHidInterfaceClass(e.interfaceClass)) hidEntries.push_back(&e);
    else if (isAudioInterfaceClass(e.interfaceClass)) audioEntries.push_back(&e);
  }
  // Drop what is gone.
  for (char* path : {info.devicePath1, info.devicePath2}) {
    if (!*path) continue;
    bool present = std::any_of(record.interfaces.begin(), record.interfaces.end(),
                               [&](const UsbInterfaceEntry& e) { return fieldEquals(path, e.path); });
    if (!present) clearNarrow(path);
  }
  for (auto& s : slots) {
    if (!*s.path) continue;
    bool present = std::any_of(record.interfaces.begin(), record.interfaces.end(),
                               [&](const UsbInterfaceEntry& e) { return fieldEquals(s.path, e.instanceId); });
    if (!present) {
      clearNarrow(s.path);
      clearWide(s.name);
    }
  }
  // Fill empty audio slots in record order.
  for (const UsbInterfaceEntry* e : audioEntries) {
    if (e->instanceId.empty()) continue;
    // Entries that share an instance id take one slot between them; the slots are read anew for
    // each entry, so one filled a moment ago counts.
    if (std::any_of(slots.begin(), slots.end(), [&](const AudioSlot& s) { return fieldEquals(s.path, e->instanceId); }))
      continue;
    for (auto& s : slots) {
      if (*s.path) continue;
      setNarrowPtr(s.path, e->instanceId);
      setWidePtr(s.name, e->name);
      break;
    }
  }
  // Up to three audio entries fit the three slots, so levels matter only from the fourth on. The
  // HID step below does the same from the third entry.
  if (audioEntries.size() >= 4) {
    std::vector<std::u16string> keys;
    for (auto& s : slots) keys.push_back(toWideString(s.path));
    rebalance(audioEntries, keys, [](const UsbInterfaceEntry& e) -> const std::u16string& { return e.instanceId; },
              [&](size_t s, const UsbInterfaceEntry& e) {
                setNarrowPtr(slots[s].path, e.instanceId);
                setWidePtr(slots[s].name, e.name);
              });
  }
  // Fill empty HID slots in record order.
  for (const UsbInterfaceEntry* e : hidEntries) {
    if (e->path.empty() || fieldEquals(info.devicePath1, e->path) || fieldEquals(info.devicePath2, e->path)) continue;
    if (!*info.devicePath1) setNarrow(info.devicePath1, e->path);
    else if (!*info.devicePath2) setNarrow(info.devicePath2, e->path);
  }
  if (hidEntries.size() >= 3) {
    std::vector<std::u16string> keys{toWideString(info.devicePath1), toWideString(info.devicePath2)};
    char* paths[2] = {info.devicePath1, info.devicePath2};
    rebalance(hidEntries, keys, [](const UsbInterfaceEntry& e) -> const std::u16string& { return e.path; },
              [&](size_t s, const UsbInterfaceEntry& e) { setNarrowPtr(paths[s], e.path); });
  }
  return true;
}

// Makes sure info names the path the device is open on. If A is open but the slots hold B and C,
// they become A and C; if A is already in either slot, nothing changes.
void applyOpenPath(KW::DeviceInfo& info, const std::string& openPath) {
  if (openPath.empty()) return;
  const std::u16string open = toWideString(openPath.c_str());
  if (eq(open, toWideString(info.devicePath1)) || eq(open, toWideString(info.devicePath2))) return;
  info.setDevicePath1(openPath.c_str());
}

bool isEqualDevices(const KW::DeviceInfo* a, const KW::DeviceInfo* b) {
  if (!a || !b) return false;
  if (a->vendorId != b->vendorId || a->productId != b->productId) return false;
  if (!eq(a->name, b->name) || !eq(a->serialNumber, b->serialNumber)) return false;
  const char* pa[2] = {a->devicePath1, a->devicePath2};
  const char* pb[2] = {b->devicePath1, b->devicePath2};
  // Both paths are compared crosswise, so slot order does not matter. One shared path is enough,
  // and devices without paths are never equal.
  for (const char* x : pa)
    for (const char* y : pb)
      if (*x && *y && eq(toWideString(x), toWideString(y))) return true;
  return false;
}

// Level, name and interface class are not compared, so an entry that differs only in those counts
// as already known and is not appended by diffDeviceRecords.
bool sameDiffEntry(const UsbInterfaceEntry& a, const UsbInterfaceEntry& b) {
  return a.vendorId == b.vendorId && a.productId == b.productId && eq(a.instanceId, b.instanceId) &&
         eq(a.deviceDriverKey, b.deviceDriverKey) && eq(a.hardwareId, b.hardwareId) && eq(a.classGuid, b.classGuid) &&
         eq(a.path, b.path) && eq(a.serialNumber, b.serialNumber);
}

// Identity rests on ids, interface count and the place in the USB tree, not on the serial number.
// A changed interface count therefore shows up as a different device.
bool sameDevice(const UsbDeviceRecord& listed, const UsbDeviceRecord& scanned) {
  return listed.vendorId == scanned.vendorId && listed.productId == scanned.productId &&
         listed.interfaceCount == scanned.interfaceCount && eq(listed.controllerPath, scanned.controllerPath) &&
         eq(listed.hubDriverKey, scanned.hubDriverKey) && eq(listed.driverKey, scanned.driverKey);
}

// Updates list in place and returns what moved. With A and B listed and a scan of C and of B with
// a new interface, added holds C's id, changed holds B's id and removed holds the record of A.
// Interfaces missing from a scan stay in the listed record.
DiffResult diffDeviceRecords(std::vector<UsbDeviceRecord>& list, const std::vector<UsbDeviceRecord>& scanned,
                             const std::function<bool(const UsbDeviceRecord&)>& keepUnseen) {
  DiffResult result;
  for (auto& r : list) r.diffMark = kUnseenMark;
  for (const auto& s : scanned) {
    auto found = std::find_if(list.begin(), list.end(), [&](const UsbDeviceRecord& l) { return sameDevice(l, s); });
    if (found == list.end()) {
      // A new device without interfaces is not listed yet; a later scan that finds some adds it
      // then.
      if (s.interfaces.empty()) continue;
      UsbDeviceRecord copy = s;
      copy.id = nextDeviceId();
      copy.diffMark = 0;
      result.added.push_back(copy.id);
      // Listed at once, so a second scanned record of the same device matches it instead of being
      // added twice. If that one brings new interfaces, the id is in both added and changed.
      list.push_back(std::move(copy));
      continue;
    }
    found->diffMark = 0;
    bool appended = false;
    for (const auto& e : s.interfaces) {
      if (std::any_of(found->interfaces.begin(), found->interfaces.end(),
                      [&](const UsbInterfaceEntry& have) { return sameDiffEntry(have, e); }))
        continue;
      found->interfaces.push_back(e);
      appended = true;
    }
    if (appended && std::find(result.changed.begin(), result.changed.end(), found->id) == result.changed.end())
      result.changed.push_back(found->id);
  }
  std::vector<UsbDeviceRecord> kept;
  for (auto& r : list) {
    // An empty keepUnseen keeps nothing, so every unseen record is removed. The mark is reset
    // either way and never leaves this function.
    if (r.diffMark == kUnseenMark && !(keepUnseen && keepUnseen(r))) {
      r.diffMark = 0;
      result.removed.push_back(std::move(r));
    } else {
      r.diffMark = 0;
      kept.push_back(std::move(r));
    }
  }
  list = std::move(kept);
  return result;
}

}  // namespace Tamsel
