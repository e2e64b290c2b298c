// Our stand-in for the Avnera host library: it lists the wireless chips among
// the HID interfaces of the headset and boot-loader vendors, and drives one
// chip through feature reports of id 0xA1 (the chip side is devsim's
// AvneraChip, which documents the wire form).
#include "platform/vendor/hostapi_vmi.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/devices/device_backend.h"
#include "platform/usb/guid.h"

namespace {

using avnera::HostDevice;

constexpr uint8_t kReport = 0xA1;
constexpr int kNotFound = -1, kNoDevice = -2, kBadArgument = -3, kTransfer = -4, kRefused = -5;

// The serial here is built from the USB ids in listChips; findChip matches against it.
struct Listed {
  std::string path;
  uint32_t serial = 0;
};

// The result of the latest listChips call. findChip and openChip work on it by index, so a new
// listing can change what an index means. The mutex guards the vector.
struct Library {
  std::mutex mutex;
  std::vector<Listed> chips;
};

Library& library() {
  static Library l;
  return l;
}

// What the library keeps behind the maker's structure.
struct Device : HostDevice {
  // Owned by the handle: deleting the Device in closeChip also destroys this object.
  std::unique_ptr<kwplat::hid::IHidDevice> hid;
  uint16_t featureLength = 0;
};

int writeTransferBuffer(HostDevice* handle, uint32_t offset, uint32_t length, const uint8_t* data);

// The table is shared by every handle openChip gives out. The six reserved slots are null and must
// not be called.
const avnera::HostDeviceFunctions kFunctions = {{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
                                               &writeTransferBuffer};

// Sends one request as a feature report and, if answer is given, reads the reply and checks its
// status in byte 1: zero is success, anything else kRefused. With a null answer only the transfer
// itself is checked, so a refusal by the chip goes unseen here.
int exchange(kwplat::hid::IHidDevice& hid, uint16_t featureLength, const std::vector<uint8_t>& request,
             std::vector<uint8_t>* answer) {
  std::vector<uint8_t> report = request;
  if (report.size() > featureLength) return kBadArgument;
  // Shorter requests are filled with zeros to the full feature report length of the device.
  report.resize(featureLength, 0);
  if (hid.setFeature(report) != 0) return kTransfer;
  if (!answer) return 0;
  answer->assign(featureLength, 0);
  (*answer)[0] = kReport;
  size_t got = 0;
  // Fewer than two bytes would leave out the status byte, so that counts as a failed transfer.
  if (hid.getFeature(*answer, got) != 0 || got < 2) return kTransfer;
  return (*answer)[1] == 0 ? 0 : kRefused;
}

int exchange(HostDevice* handle, const std::vector<uint8_t>& request, std::vector<uint8_t>* answer) {
  auto* d = static_cast<Device*>(handle);
  if (!d || !d->hid) return kBadArgument;
  return exchange(*d->hid, d->featureLength, request, answer);
}

// Appends the low bytes of v, lowest first: put(r, 0x1234, 2) adds 34 12.
void put(std::vector<uint8_t>& r, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) r.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Splits the data into pieces of at most 56 bytes, which with the five header bytes makes a
// request of up to 61. For 100 bytes at offset 0 it sends 56 at offset 0 and 44 at offset 56. It
// stops at the first error, with the earlier pieces already sent. A length of 0 sends nothing and
// succeeds.
int writeTransferBuffer(HostDevice* handle, uint32_t offset, uint32_t length, const uint8_t* data) {
  if (!data && length) return kBadArgument;
  for (uint32_t done = 0; done < length;) {
    const uint32_t n = std::min<uint32_t>(56, length - done);
    std::vector<uint8_t> r = {kReport, 0x04};
    put(r, offset + done, 2);
    r.push_back(static_cast<uint8_t>(n));
    r.insert(r.end(), data + done, data + done + n);
    if (int e = exchange(handle, r, nullptr)) return e;
    done += n;
  }
  return 0;
}

// Asks each HID interface of the two vendors to identify itself and keeps those whose reply has
// "AV" in bytes 2 and 3. Interfaces that fail to open or answer are skipped. The result is the
// number found, or kNoDevice when the interfaces cannot be listed at all.
int listChips(int, int capacity, uint16_t* ports, uint32_t* serials) {
  auto backend = kwplat::deviceBackend();
  std::vector<kwplat::usb::DeviceInterface> interfaces;
  if (!backend || !backend->nodes || !backend->hid ||
      backend->nodes->interfacesOf(kwplat::devclass::Hid, interfaces) != 0)
    return kNoDevice;
  std::vector<Listed> found;
  for (const auto& itf : interfaces) {
    if (static_cast<int>(found.size()) >= capacity) break;
    std::unique_ptr<kwplat::hid::IHidDevice> hid;
    if (itf.path.empty() || backend->hid->open(itf.path, true, hid) != 0 || !hid) continue;
    kwplat::hid::HidAttributes attr;
    kwplat::hid::HidCaps caps;
    // The identify reply is read up to byte 8 by openChip, so devices with shorter feature reports
    // are left out.
    if (hid->attributes(attr) != 0 || hid->caps(caps) != 0 || caps.featureReportLength < 16) continue;
    if (attr.vendorId != 0x0ECB && attr.vendorId != 0x170D) continue;
    std::vector<uint8_t> answer;
    if (exchange(*hid, caps.featureReportLength, {kReport, 0x07}, &answer) != 0 || answer[2] != 'A' ||
        answer[3] != 'V')
      continue;
    // Vendor id in the upper half, product id in the lower: 0x0ECB and 0x1234 give 0x0ECB1234.
    found.push_back({itf.path, uint32_t(attr.vendorId) << 16 | attr.productId});
  }
  for (size_t i = 0; i < found.size(); ++i) {
    // Port numbers count from 1, while the index that findChip returns and openChip takes counts
    // from 0.
    if (ports) ports[i] = static_cast<uint16_t>(i + 1);
    if (serials) serials[i] = found[i].serial;
  }
  // Locked only for the swap, so the slow device traffic above does not hold up findChip or
  // openChip.
  std::lock_guard l(library().mutex);
  library().chips = found;
  return static_cast<int>(found.size());
}

// Only the second word of the query is compared, with the serial from listChips; call that first,
// or nothing is found.
int findChip(int, const uint32_t* query, int* index) {
  if (!query || !index) return kBadArgument;
  *index = -1;
  std::lock_guard l(library().mutex);
  for (size_t i = 0; i < library().chips.size(); ++i)
    if (library().chips[i].serial == query[1]) {
      *index = static_cast<int>(i);
      return 0;
    }
  return kNotFound;
}

int openChip(const uint32_t*, int index, HostDevice** handle) {
  if (!handle) return kBadArgument;
  *handle = nullptr;
  std::string path;
  {
    std::lock_guard l(library().mutex);
    if (index < 0 || static_cast<size_t>(index) >= library().chips.size()) return kNotFound;
    // The path is copied so the lock can be dropped before the device is opened.
    path = library().chips[static_cast<size_t>(index)].path;
  }
  auto backend = kwplat::deviceBackend();
  // Until release at the end, every early return closes the device. After that the caller owns the
  // handle and must give it to closeChip.
  auto d = std::make_unique<Device>();
  kwplat::hid::HidCaps caps;
  if (!backend || !backend->hid || backend->hid->open(path, true, d->hid) != 0 || !d->hid || d->hid->caps(caps) != 0)
    return kNoDevice;
  d->featureLength = caps.featureReportLength;
  std::vector<uint8_t> answer;
  if (int e = exchange(*d->hid, d->featureLength, {kReport, 0x07}, &answer)) return e;
  d->functions = &kFunctions;
  d->deviceType = 1;
  d->chipKindCode = answer[4];
  // Bytes 7 and 8, low byte first: 34 12 reads as 0x1234. deviceInformation returns the same field
  // in block[3].
  d->revision = answer[7] | answer[8] << 8;
  d->auxMode = 1;
  d->twiMode = 1;
  *handle = d.release();
  return 0;
}

// Asks the chip anew rather than using what openChip stored. The caller's block must have room for
// four words.
int deviceInformation(HostDevice* handle, uint32_t* block) {
  if (!block) return kBadArgument;
  std::vector<uint8_t> answer;
  if (int e = exchange(handle, {kReport, 0x07}, &answer)) return e;
  block[0] = 0;
  block[1] = answer[5] | answer[6] << 8;
  block[2] = 0;
  block[3] = answer[7] | answer[8] << 8;
  return 0;
}

int readMemory(HostDevice* handle, int, uint32_t address, uint32_t count, uint8_t* out) {
  // One request reads 1 to 32 bytes; longer ranges need several calls.
  if (!out || count == 0 || count > 32) return kBadArgument;
  std::vector<uint8_t> r = {kReport, 0x01};
  put(r, address, 4);
  r.push_back(static_cast<uint8_t>(count));
  std::vector<uint8_t> answer;
  if (int e = exchange(handle, r, &answer)) return e;
  if (answer.size() < 2 + count) return kTransfer;
  std::copy(answer.begin() + 2, answer.begin() + 2 + count, out);
  return 0;
}

int enterFlashMode(HostDevice** handle) {
  if (!handle) return kBadArgument;
  std::vector<uint8_t> answer;
  // The answer is requested for its status byte, so that a refusal comes back as kRefused.
  // eraseFlash does the same.
  return exchange(*handle, {kReport, 0x02}, &answer);
}

// Only the size goes to the chip; the data pointer and block count are ignored.
int eraseFlash(HostDevice* handle, int, uint32_t size, const uint8_t*, int) {
  std::vector<uint8_t> r = {kReport, 0x03};
  put(r, size, 4);
  std::vector<uint8_t> answer;
  return exchange(handle, r, &answer);
}

int sendRecord(HostDevice* handle, const uint8_t* record) {
  // With 16 in byte 4 the record is 20 bytes long, so at least that many must be readable at the
  // pointer.
  if (!record) return kBadArgument;
  // A record is as long as its byte 4 says, from byte 4 on.
  const size_t n = 4 + size_t(record[4]);
  std::vector<uint8_t> r = {kReport, 0x05};
  r.insert(r.end(), record, record + n);
  // No reply is read here; the caller fetches it with readReply.
  return exchange(handle, r, nullptr);
}

// Copies the first 24 raw bytes, report id and status included, and does so even when the status
// then makes the result kRefused. The caller's buffer must hold 24 bytes.
int readReply(HostDevice* handle, uint8_t* reply) {
  if (!reply) return kBadArgument;
  auto* d = static_cast<Device*>(handle);
  if (!d || !d->hid) return kBadArgument;
  std::vector<uint8_t> answer(d->featureLength, 0);
  answer[0] = kReport;
  size_t got = 0;
  if (d->hid->getFeature(answer, got) != 0 || answer.size() < 24) return kTransfer;
  std::copy(answer.begin(), answer.begin() + 24, reply);
  return answer[1] == 0 ? 0 : kRefused;
}

int resetChip(HostDevice* handle) { return exchange(handle, {kReport, 0x06}, nullptr); }

int closeChip(HostDevice* handle) {
  // HostDevice has no virtual destructor, so the delete has to go through Device to release the
  // HID object. A null handle is harmless.
  delete static_cast<Device*>(handle);
  return 0;
}

}  // namespace

// The caller must cast the pointer to the function type that the header gives for that ordinal.
extern "C" __attribute__((visibility("default"))) void* hostapi_vmi_entry(int ordinal) {
  switch (ordinal) {
    case 4: return reinterpret_cast<void*>(&closeChip);
    case 5: return reinterpret_cast<void*>(&listChips);
    case 6: return reinterpret_cast<void*>(&findChip);
    case 7: return reinterpret_cast<void*>(&openChip);
    case 8: return reinterpret_cast<void*>(&deviceInformation);
    case 10: return reinterpret_cast<void*>(&sendRecord);
    case 11: return reinterpret_cast<void*>(&readReply);
    case 24: return reinterpret_cast<void*>(&resetChip);
    case 41: return reinterpret_cast<void*>(&readMemory);
    case 44: return reinterpret_cast<void*>(&eraseFlash);
    case 47: return reinterpret_cast<void*>(&enterFlashMode);
    default: return nullptr;
  }
}
