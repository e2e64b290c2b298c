/*
 * Runs a microcontroller update from the file check to a confirmed finish. update() checks the
 * file, looks for a single matching HID interface, reads the whole image into memory and opens the
 * device. It then either plays a progress run in test mode or calls flash() up to four times,
 * finding and opening the device again before each retry. flash() depends on a fixed order: update
 * mode, status 2, the chunks, the checksum, activation, status 7. One result object passes through
 * these steps, and a closing lambda in update() completes it on each way out.
 */
#include "fwupdater/pellith/engines/mcu_framework.h"

#include <algorithm>
#include <fstream>

#include "common/log.h"
#include "fwupdater/pellith/crc.h"
#include "fwupdater/pellith/dumps.h"
#include "fwupdater/pellith/engines/engine_support.h"
#include "platform/text.h"

namespace {

constexpr char kTag[] = "McuFramework";
constexpr uint8_t kModeReport = 0x53, kChunkReport = 0x54, kCrcReport = 0x55, kActivateReport = 0x57,
                  kStatusReport = 0x58, kUpdateMode = 0x02;
constexpr uint32_t kTimeout = 1460;

using engines::number;

std::u16string attemptText(int n) { return u". Attempt: " + number(n); }

// Sign extension keeps 0x07 as 7 but turns 0xFF into 0xFFFF, so a status byte of 0x80 or above
// matches none of the known statuses.
uint16_t widen(uint8_t b) { return uint16_t(int16_t(int8_t(b))); }

// Stores the low byte first: 0x00012345 at index 2 puts 45 23 01 00 into r[2] to r[5]. The vector
// must already hold at least at + 4 bytes.
void putLe32(std::vector<uint8_t>& r, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) r[at + size_t(i)] = uint8_t(v >> (8 * i));
}

}  // namespace

std::u16string mcuUpdateStatusName(uint16_t status) {
  switch (status) {
    case 0: return u"Idle";
    case 1: return u"Pending/Preparing Flash";
    case 2: return u"Download in Progress";
    case 3: return u"Download Complete/Ready for Upgrade";
    case 4: return u"Verifying Firmware";
    case 5: return u"Firmware Verified";
    case 6: return u"Upgrade in Progress";
    case 7: return u"Upgrade Done";
    case 8: return u"Upgrade Failed";
    default: return u"Unknown";
  }
}

McuFramework::McuFramework(std::shared_ptr<IUpdaterClock> clock, std::shared_ptr<kwplat::DeviceBackend> devices)
    : clock_(std::move(clock)), devices_(std::move(devices)) {}

void McuFramework::progress(float percent) {
  if (callback_) callback_->onProgress(chipId_.load(), percent);
}

// The layout fills the 64 bytes exactly: report number, mode, four bytes of image size, four of
// offset and 54 of data. A shorter last chunk leaves zeros behind its data; the report has no
// length field, so only the size and offset show where the image ends.
std::vector<uint8_t> McuFramework::chunkReport(uint32_t imageSize, uint32_t offset, const uint8_t* data, uint32_t n) {
  std::vector<uint8_t> r(64, 0);
  r[0] = kChunkReport;
  r[1] = kUpdateMode;
  putLe32(r, 2, imageSize);
  putLe32(r, 6, offset);
  std::copy(data, data + std::min(n, kChunk), r.begin() + 10);
  return r;
}

// The checksum covers the image bytes alone, without the zeros that pad the last chunk, and
// travels in a four-byte field.
std::vector<uint8_t> McuFramework::crcReport(const std::vector<uint8_t>& image) {
  Crc16x crc;
  crc.update(image.data(), uint32_t(image.size()));
  std::vector<uint8_t> r(6, 0);
  r[0] = kCrcReport;
  r[1] = kUpdateMode;
  putLe32(r, 2, crc.value());
  return r;
}

uint32_t McuFramework::readStatus(HidFeatureDevice& device, uint16_t& status, uint16_t& error) {
  uint8_t report[4] = {kStatusReport, 0, 0, 0};
  if (const uint32_t e = device.getFeature(report, 4)) return e;
  // The buffer is overwritten by the read, so a different first byte means the answer is not a
  // status report. It gives 13, and the caller's status and error stay untouched, as they do when
  // the read itself fails.
  if (report[0] != kStatusReport) return 13;
  status = widen(report[2]);
  error = widen(report[3]);
  return 0;
}

uint32_t McuFramework::findDevice(const KW::DeviceInfo& device, uint64_t limitMs, UsbDeviceRecord& selected,
                                  ChipUpdateResult& r, bool logAll) {
  // The whole protocol runs over feature reports, so an interface without them cannot be used for
  // flashing.
  auto usable = [](const UsbInterfaceEntry& e) {
    return Tamsel::isHidInterfaceClass(e.interfaceClass) && !e.path.empty() && e.featureReportLength > 0;
  };
  std::vector<UsbDeviceRecord> list;
  const uint64_t start = clock_->nowMs();
  // The time limit is tested after a scan, so at least one scan is made even with a limit of 0. A
  // requested vendor other than kVendor never counts as present: the loop then runs to its limit
  // and the search ends with 1167.
  for (;;) {
    (void)scanUsbDevicesOfClass(*devices_, kwplat::devclass::Hid, {kVendor}, list);
    bool present = false;
    if (device.vendorId == kVendor)
      for (const auto& rec : list)
        if (rec.vendorId == kVendor && rec.productId == device.productId)
          for (const auto& e : rec.interfaces)
            present = present ||
                      (usable(e) && e.vendorId == device.vendorId && e.productId == device.productId);
    if (present || clock_->nowMs() - start >= limitMs) break;
    clock_->sleepMs(200);
  }
  if (list.empty()) {
    r.error = 1167;
    r.message = u"Device is not found!";
    dumpUsbDevices(list, u"Device to upgrade MCU is not found! Connected devices.");
    return 1167;
  }
  // Usable interfaces are counted, not records, so two of them on one record also give 4. The
  // selected record is meaningful only when the method returns 0.
  int count = 0;
  for (const auto& rec : list) {
    if (logAll) dumpUsbDeviceInfo(rec, u"McuFramework: device information");
    if (rec.vendorId != kVendor || rec.vendorId != device.vendorId || rec.productId != device.productId) continue;
    for (const auto& e : rec.interfaces)
      if (usable(e)) ++count;
    selected = rec;
  }
  if (count == 0) {
    r.error = 1167;
    r.message = u"Device is not found!";
    return 1167;
  }
  if (count > 1) {
    r.error = 4;
    r.message = u"More than one device connected!";
    return 4;
  }
  if (logAll) dumpUsbDeviceInfo(selected, u"McuFramework: Selected device to upgrade");
  return 0;
}

ChipUpdateResult McuFramework::update(int32_t productType, int32_t chipId, const KW::DeviceInfo& device,
                                      const std::u16string& file, KW::IFirmwareProgressCallback* callback,
                                      bool testMode) {
  KW::LogI(kTag) << "Prepare to upgrade. Product type: " << productTypeName(uint32_t(productType))
                 << ". VID to upgrade: " << device.vendorId << ". PID to upgrade: " << device.productId
                 << ". Test mode: " << (testMode ? 1 : 0) << ". File with firmware: " << file;
  ChipUpdateResult r;
  chipId_ = chipId;
  // Kept as a plain pointer, so the callback must stay valid while the update runs. Null is
  // accepted and simply turns progress off.
  callback_ = callback;
  progress(0.0f);
  HidFeatureDevice hid(devices_);
  uint64_t fileSize = 0;
  // Each return goes through here, so the result is logged and dumped and the device closed on
  // success and failure alike. After a failure, handledBytes keeps what the last flash() call
  // reached.
  auto finish = [&]() {
    r.fileSize = fileSize & 0xFFFFFFFFu;
    if (r.error == 0) {
      r.handledBytes = uint32_t(r.fileSize);
      r.failedBytes = 0;
      r.isVerified = true;
      r.isRebooted = true;
      r.message = u"SUCCESS";
    } else {
      KW::LogE(kTag) << r.message;
    }
    KW::LogI(kTag) << "Firmware upgrade complete";
    dumpUpdateResult(r, kTag);
    hid.close();
    return r;
  };

  KW::LogI(kTag) << "Check file with firmware. File: " << file;
  uint64_t size = 0;
  if (engines::checkFirmwareFile(file, engines::MissingFileText::WithPath, r, size) != 0) return finish();
  fileSize = size;

  KW::LogI(kTag) << "Search devices ...";
  UsbDeviceRecord selected;
  if (findDevice(device, kStatusWaitMs, selected, r, true) != 0) return finish();

  KW::LogI(kTag) << "Reading file ...";
  // The image stays in memory, so each retry sends the same bytes without reading the file again.
  std::vector<uint8_t> image;
  {
    std::ifstream in(kwplat::toUtf8(file), std::ios::binary);
    if (!in) {
      r.error = 110;
      r.message = u"Failed to open file with firmware!";
      return finish();
    }
    char block[1024];
    // The last, short block makes read() fail, yet gcount() still reports its bytes. A file of
    // 2500 bytes arrives as 1024, 1024 and 452; the next read yields 0 and ends the loop.
    while (in.read(block, sizeof block) || in.gcount() > 0)
      image.insert(image.end(), block, block + in.gcount());
  }
  // The file passed the size check earlier but can have been emptied since. flash() divides by the
  // image size, so an empty image must not reach it.
  if (image.empty()) {
    r.error = 13;
    r.message = u"Empty data in the file with firmware!";
    return finish();
  }
  KW::LogI(kTag) << "The number of bytes read from the file: " << image.size();

  auto open = [&]() -> uint32_t {
    KW::LogI(kTag) << "Opening device ...";
    uint32_t extended = 0;
    if (const uint32_t e = hid.open(selected, extended)) {
      r.error = int32_t(e);
      r.message = u"Failed to open selected device! Error: " + number(e) + u". Extended error: " + number(extended);
      return e;
    }
    return 0;
  };
  // The device is opened before the test-mode branch, so a test run also shows that it can be
  // opened. A failure of this first open ends the update without a retry.
  if (open() != 0) return finish();
  KW::LogI(kTag) << "Writing data to the device ...";

  if (testMode) {
    // Sends no report to the device. The 99 pauses of 100 ms make the run last about 9.9 seconds.
    for (int p = 1; p <= 100; ++p) {
      progress(float(p));
      if (p < 100) clock_->sleepMs(100);
    }
    return finish();
  }
  // A failed search or open uses up an attempt too. Each failure leaves its code in r.error, so
  // when the attempts run out the result describes the last one.
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (attempt > 0) {
      clock_->sleepMs(1000);
      // A microcontroller that lost power or restarted comes back as a new
      // device: the old handle would fail every later attempt.
      hid.close();
      // The search writes into its own result, so the byte count of the earlier attempt survives
      // and the message can be given the attempt number.
      ChipUpdateResult found;
      if (const uint32_t e = findDevice(device, 10000, selected, found, false)) {
        r.error = int32_t(e);
        r.engineError = 0;
        r.message = found.message + attemptText(attempt);
        continue;
      }
      if (open() != 0) continue;
    }
    r.error = int32_t(flash(r, productType, image, hid, attempt));
    if (r.error == 0) break;
  }
  return finish();
}

// Needs an open device and an image that is not empty. Each attempt starts again at offset 0 and
// clears the message and chip error left by the one before.
uint32_t McuFramework::flash(ChipUpdateResult& r, int32_t productType, const std::vector<uint8_t>& image,
                             HidFeatureDevice& device, int n) {
  r.engineError = 0;
  r.message.clear();
  r.handledBytes = 0;
  auto failWith = [&](uint32_t e, std::u16string message) {
    r.message = std::move(message);
    KW::LogE(kTag) << r.message;
    return e;
  };
  KW::LogI(kTag) << "Enter update mode (MCU) .... Attempt: " << n;
  // Other product types are refused before anything is sent to the device.
  if (productType != 800 && productType != 1000)
    return failWith(50, u"Failed to serialize HId command to enter upgrade mode. Error: 50" + attemptText(n));
  const uint8_t mode[2] = {kModeReport, kUpdateMode};
  if (const uint32_t e = device.setFeature(mode, 2))
    return failWith(e, u"Failed to write bytes (enter upgrade mode). Error: " + number(e) + attemptText(n));

  KW::LogI(kTag) << "Waiting of the 'Download in Progress' status .... Attempt: " << n;
  const uint64_t waitStart = clock_->nowMs();
  // A failed read or status 8 ends the attempt at once; other statuses, unknown ones included, are
  // polled again after 50 ms. The limit is tested last, so a status 2 read just past it still
  // counts.
  for (;;) {
    uint16_t status = 0, error = 0;
    const uint32_t e = readStatus(device, status, error);
    if (e == 13) KW::LogE(kTag) << "Failed to deserialize HId command to get upgrade status. Error: 13" << attemptText(n);
    else if (e) KW::LogE(kTag) << "Failed to read HId command (get upgrade status). Error: " << e << attemptText(n);
    if (e) return failWith(e, u"Failed to get valid firmware update status. Error: " + number(e) + attemptText(n));
    KW::LogI(kTag) << "Status was received: '" << mcuUpdateStatusName(status) << "'. Status number: " << status
                   << ". Error: " << error;
    if (status == 2) break;
    if (status == 8) {
      r.engineError = error;
      KW::LogE(kTag) << "The 'Upgrade Failed' status was received. Firmware upgrade failed!" << attemptText(n);
      return failWith(29, u"Failed to get valid firmware update status. Error: 29" + attemptText(n));
    }
    // Data sent to a microcontroller that never said it takes them would be
    // lost: give up instead.
    if (clock_->nowMs() - waitStart >= kStatusWaitMs)
      return failWith(kTimeout, u"No 'Download in Progress' status" + attemptText(n));
    clock_->sleepMs(50);
  }

  KW::LogI(kTag) << "Writing data to the device .... Attempt: " << n;
  const uint32_t size = uint32_t(image.size());
  // handledBytes is both the next offset and the count of accepted bytes, so it moves only after a
  // successful write. An image of 120 bytes goes out as 54, 54 and 12 bytes at offsets 0, 54 and
  // 108, and the bar shows 36, 72 and 80 percent.
  while (r.handledBytes < size) {
    const uint32_t len = std::min(kChunk, size - r.handledBytes);
    const auto report = chunkReport(size, r.handledBytes, image.data() + r.handledBytes, len);
    if (const uint32_t e = device.setFeature(report.data(), uint32_t(report.size())))
      return failWith(e, u"Failed to write firmware bytes. Error: " + number(e) + attemptText(n));
    r.handledBytes += len;
    progress(float(r.handledBytes) * 80.0f / float(size));
    clock_->sleepMs(25);
  }

  KW::LogI(kTag) << "Calculationg of CRC .... Attempt: " << n;
  const auto crc = crcReport(image);
  KW::LogI(kTag) << "Sending CRC to the device.... Attempt: " << n;
  if (const uint32_t e = device.setFeature(crc.data(), uint32_t(crc.size())))
    return failWith(e, u"Failed to write CRC. Error: " + number(e) + attemptText(n));

  KW::LogI(kTag) << "Activate firmware update .... Attempt: " << n;
  clock_->sleepMs(300);
  const uint8_t activate[2] = {kActivateReport, kUpdateMode};
  if (const uint32_t e = device.setFeature(activate, 2))
    return failWith(e, u"Failed to activate firmware update. Error: " + number(e) + attemptText(n));

  KW::LogI(kTag) << "Checking update status.... Attempt: " << n;
  clock_->sleepMs(300);
  const uint64_t checkStart = clock_->nowMs();
  // Continues from the 80 percent where the chunks ended. Steps of 0.25 stop at 99.25, since 99.25
  // + 0.25 is no longer below 99.5; that takes 77 polls, about 23 seconds, after which the bar
  // stands still. Only status 7 brings it to 100.
  float shown = 80.0f;
  for (;;) {
    uint16_t status = 0, error = 0;
    const uint32_t e = readStatus(device, status, error);
    if (e == 13)
      return failWith(13, u"Failed to deserialize HId command to get upgrade status. Error: 13" + attemptText(n));
    if (e) return failWith(e, u"Failed to read HId command (get upgrade status). Error: " + number(e) + attemptText(n));
    KW::LogI(kTag) << "Update status was received: '" << mcuUpdateStatusName(status) << "'. Status number: " << status
                   << ". Error: " << error;
    if (status == 7) {
      KW::LogI(kTag) << "The 'Upgrade Done' status was received.";
      progress(100.0f);
      return 0;
    }
    // The chip's own error byte goes into engineError, while the returned 29 marks a failure that
    // the chip reported itself, as opposed to a failed transfer or a timeout.
    if (status == 8) {
      r.engineError = error;
      KW::LogE(kTag) << "The 'Upgrade Failed' status was received. Firmware upgrade will be terminated." << attemptText(n);
      return failWith(29, u"The 'Upgrade Failed' status was received");
    }
    // Without "Upgrade Done" nothing says the new firmware runs: a chip that
    // hangs or loses power here is not flashed.
    if (clock_->nowMs() - checkStart >= kStatusWaitMs)
      return failWith(kTimeout, u"No 'Upgrade Done' status" + attemptText(n));
    clock_->sleepMs(300);
    if (shown + 0.25f < 99.5f) {
      shown += 0.25f;
      progress(shown);
    }
  }
}
