/*
 * Plays a chip update without hardware libraries: it waits for the device, reads the file, reports
 * progress and builds a result from the bytes. Time comes from the injected clock and devices from
 * the injected backend, so a test controls both. The device record found at the start is used
 * again at the end to send the reboot report.
 */
#include "fwupdater/pellith/testing/fake_chip_engine.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "fwupdater/pellith/crc.h"
#include "fwupdater/pellith/usb_lookup.h"
#include "platform/text.h"

namespace {

const std::vector<kwplat::Guid> kClasses = {kwplat::devclass::Hid, kwplat::devclass::UsbDevice};

}  // namespace

ChipUpdateResult FakeChipEngine::update(int32_t, int32_t chipId, const KW::DeviceInfo& device,
                                        const std::u16string& file, KW::IFirmwareProgressCallback* callback,
                                        bool testMode) {
  ChipUpdateResult r;
  // The chip is reached only under the identity the engine was told.
  std::vector<UsbDeviceRecord> found;
  const UsbDeviceRecord* target = nullptr;
  const uint64_t start = clock_->nowMs();
  while (!target) {
    (void)scanUsbDevices(*devices_, kClasses, {device.vendorId}, found);
    // The pointer refers into found, so the loop must end before another scan refills that vector.
    for (const auto& d : found)
      if (d.productId == device.productId) target = &d;
    if (target) break;
    // A real engine waits longer; 5 s of virtual time keep the failing tests short.
    if (clock_->nowMs() - start >= 5000) {
      r.error = 1167;
      r.engineError = 1;
      r.message = u"No device " + kwplat::toUtf16(std::to_string(device.vendorId)) + u"/" +
                  kwplat::toUtf16(std::to_string(device.productId));
      return r;
    }
    clock_->sleepMs(100);
  }

  std::ifstream in(kwplat::toUtf8(file), std::ios::binary);
  // A file that cannot be opened yields no bytes, and the run continues with size 0.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  r.fileSize = bytes.size();
  // Reports 0, 25, 50, 75 and 100, which takes 300 ms on the clock.
  for (int step = 0; step <= 4; ++step) {
    if (callback) callback->onProgress(chipId, float(step * 25));
    clock_->sleepMs(60);
  }
  Crc32x crc;
  crc.update(bytes.data(), uint32_t(bytes.size()));
  char text[96];
  std::snprintf(text, sizeof text, "Chip %d written through %04x/%04x, CRC %08x%s", chipId, device.vendorId,
                device.productId, crc.value(), testMode ? " (test mode)" : "");
  r.message = kwplat::toUtf16(text);
  // Checked after the progress steps, so a refused image has already reported 100. The size test
  // keeps shorter files from being read past their end.
  if (bytes.size() >= 4 && std::string(bytes.begin(), bytes.begin() + 4) == "FAIL") {
    r.error = 31;
    r.engineError = 7;
    r.failedBytes = uint32_t(bytes.size());
    r.message = u"The chip refused the image";
    return r;
  }
  r.handledBytes = uint32_t(bytes.size());
  r.isVerified = true;
  // A boot loader is rebooted into the headset.
  if (device.vendorId == 0x170D || device.vendorId == 0xBE57) {
    HidFeatureDevice hid(devices_);
    uint32_t extended = 0;
    // If the open fails, isRebooted keeps its initial value and the update still counts as
    // written.
    if (hid.open(*target, extended) == 0) {
      const uint8_t reboot[2] = {0x5A, uint8_t(chipId)};
      r.isRebooted = hid.setFeature(reboot, 2) == 0;
    }
  } else {
    r.isRebooted = true;
  }
  return r;
}
