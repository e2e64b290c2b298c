// The update worker: the job's chips in their order, each prepared (the
// headset brought into the identity its engine needs) and flashed by its
// engine.
#include <algorithm>

#include "common/log.h"
#include "fwupdater/pellith/dumps.h"
#include "fwupdater/pellith/engines/avnera_framework.h"
#include "fwupdater/pellith/engines/bes_framework.h"
#include "fwupdater/pellith/engines/mcu_framework.h"
#include "fwupdater/pellith/engines/synaptics_framework.h"
#include "fwupdater/pellith/update_manager.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/win32_error.h"

namespace err = kwplat::err;

namespace {

constexpr char kTag[] = "UpdateManager";
// The vendor id of the job's device decides which chip a multi-chip run starts with, and the
// preparation steps search for headsets by these ids.
constexpr uint16_t kVendorHeadset = 0x0ECB, kVendorAvnera = 0x170D, kVendorBes = 0xBE57;

std::u16string num(int64_t v) { return kwplat::toUtf16(std::to_string(v)); }

// The result points into found, so it is valid only until that vector is changed or rescanned;
// null means that no record has both ids.
const UsbDeviceRecord* findIdentity(const std::vector<UsbDeviceRecord>& found, uint16_t vid, uint16_t pid) {
  for (const auto& r : found)
    if (r.vendorId == vid && r.productId == pid) return &r;
  return nullptr;
}

const std::vector<kwplat::Guid> kAllClasses = {kwplat::devclass::Hid, kwplat::devclass::UsbDevice, usbclass::Ports,
                                               kwplat::devclass::ComPort};

// One place in a multi-chip order. chipId is matched against ChipJob::chipId, and logName carries
// its own quotes because it is logged as it stands.
struct ChipStep {
  int32_t chipId;
  const char* logName;
};

}  // namespace

// Gives the engine for a chip family and does not return null. A hook in env_.engine is asked
// first on each call, and if it answers null the cached engine is used. The caller does not own
// the result: cached engines belong to engines_.
IFirmwareUpdater* UpdateManager::engineFor(SdkType type) {
  if (env_.engine)
    if (IFirmwareUpdater* e = env_.engine(type)) return e;
  // One engine per family for the life of the updater, made on first use.
  const size_t slot = size_t(type);
  if (slot < engines_.size() && !engines_[slot]) {
    switch (type) {
      case SdkType::Synaptics: engines_[slot] = std::make_unique<SynapticsFramework>(env_.clock, devicesPtr()); break;
      case SdkType::Mcu: engines_[slot] = std::make_unique<McuFramework>(env_.clock, devicesPtr()); break;
      case SdkType::Avnera:
        engines_[slot] = std::make_unique<AvneraFramework>(
            env_.clock, env_.vendorFolder.empty() ? kwplat::programFolder() : env_.vendorFolder);
        break;
      case SdkType::Bes:
        engines_[slot] = std::make_unique<BesFramework>(
            env_.clock, devicesPtr(), env_.vendorFolder.empty() ? kwplat::programFolder() : env_.vendorFolder,
            env_.libraryClock);
        break;
      default: break;
    }
  }
  if (slot < engines_.size() && engines_[slot]) return engines_[slot].get();
  // Reached for a type without an engine of its own. The stand-by object is static, so the pointer
  // stays valid and the caller can run update on it like on the others.
  static UnavailableEngine unknown(u"unknown chip");
  return &unknown;
}

// The worker's loop: sleep until a job is ready or a stop is asked for, take the job out of the
// slot under the lock, then run it with the lock released, so that a new request can be stored
// while chips are being flashed.
void UpdateManager::updateWorker() {
  while (!stopped_) {
    UpdateJob job;
    {
      std::unique_lock l(jobMutex_);
      jobCondition_.wait(l, [&] { return stopped_ || job_.ready; });
      // A stop wins over a job that is ready but not yet taken: that job is left in the slot and
      // not started.
      if (stopped_) break;
      job = job_;
      job_.chips.clear();
      // Drops the slot's hold on the extracted parts, so from here the slot does not keep them
      // alive once the worker's copy is gone.
      job_.parts.reset();
      job_.ready = false;
      // Marked while the slot is still locked, so no request slips in between.
      updateInProgress_ = !job.chips.empty();
    }
    // A service that is slow to connect is still told to keep away from the
    // headsets before the first chip.
    if (!job.chips.empty()) waitForServiceAnswer();
    runOneJob(job);
  }
}

// Runs one job from the started message to the completed message. The two counts are filled by
// runJob and stay 0 when the job is refused before a chip is tried.
void UpdateManager::runOneJob(UpdateJob& job) {
  // A job without chips is dropped without a reply.
  if (job.chips.empty()) {
    updateInProgress_ = false;
    return;
  }
  updateInProgress_ = true;
  int successful = 0, faults = 0;
  lastProgressTime_ = 0;
  KW::LogI(kTag) << "Try to update ...";
  dumpUpdateJob(job);
  onUpdateStarted();
  runJob(job, successful, faults);
  KW::LogI(kTag) << "Upgrade complete. Successful: " << successful << ". Faults: " << faults;
  onUpdateCompleted(successful, faults);
  job = UpdateJob{};  // the extracted parts go with it
  // Lowered last, after the completion message and the release of the parts, so a reader who sees
  // false does not meet a job that is still being wound up.
  updateInProgress_ = false;
}

// Chooses the path by product type: 400 and 600 flash the first chip directly, 1000 runs the
// multi-chip order, and 800 does either, depending on its chips. front() needs a job with chips,
// which runOneJob has checked.
void UpdateManager::runJob(const UpdateJob& job, int& successful, int& faults) {
  // The direct path hands the job's device to the engine as it is, without the pause, the
  // preparation or the change of identity that multi-chip runs have. It runs once per job, so the
  // count is set to 1 and not added to.
  auto single = [&](const ChipJob& c, SdkType engine) {
    onChipUpdateStarted(c.chipId);
    const ChipUpdateResult r =
        engineFor(engine)->update(job.productType, c.chipId, job.device, c.file, this, c.testMode);
    onChipUpdateCompleted(c.chipId, r);
    (r.error == 0 ? successful : faults) = 1;
  };
  switch (job.productType) {
    case 400: single(job.chips.front(), SdkType::Synaptics); return;
    case 600: single(job.chips.front(), SdkType::Avnera); return;
    case 800:
      // A chip 1 entry anywhere in the list turns the whole job into a direct run: with chips 2
      // and 1, only chip 1 is flashed.
      for (const ChipJob& c : job.chips)
        if (c.chipId == 1) {
          single(c, SdkType::Avnera);
          return;
        }
      runMultiChipJob(job, successful, faults);
      return;
    case 1000: runMultiChipJob(job, successful, faults); return;
    default:
      KW::LogE(kTag) << "Failed to start update. Invalid product type: " << productTypeName(uint32_t(job.productType));
      sendError(87, 0, u"Failed to start firmware update. Invalid initial product type.");
  }
}

// Flashes the chips in an order fixed by product and vendor id, whatever order the job lists them
// in. The headset shows one identity at a time, so the order begins with the chip that matches the
// vendor id it has at the start.
void UpdateManager::runMultiChipJob(const UpdateJob& job, int& successful, int& faults) {
  const bool dask = job.productType == 800;
  std::vector<ChipStep> order;
  const uint16_t vendor = job.device.vendorId;
  if (dask) {
    if (vendor == kVendorHeadset) order = {{2, "'MCU (Headset)'"}, {3, "'BES (Headset)'"}, {0, "'Avnera (Headset)'"}};
    if (vendor == kVendorAvnera) order = {{0, "'Avnera (Headset)'"}, {2, "'MCU (Headset)'"}, {3, "'BES (Headset)'"}};
    if (vendor == kVendorBes) order = {{3, "'BES (Headset)'"}, {2, "'MCU (Headset)'"}, {0, "'Avnera (Headset)'"}};
  } else {
    if (vendor == kVendorHeadset) order = {{2, "'MCU'"}, {0, "'BES'"}};
    if (vendor == kVendorBes) order = {{0, "'BES'"}, {2, "'MCU'"}};
  }
  // Still empty when the vendor has no order for this product: 0x170D is accepted for product 800,
  // but with product 1000 it ends here.
  if (order.empty()) {
    KW::LogE(kTag) << (dask ? "Failed to start update Velmora Dask (Headset). Invalid vendor type: "
                            : "Failed to start update Velmora Evrin. Invalid vendor type: ")
                   << vendor;
    sendError(87, 0, u"Failed to start firmware update. Invalid initial vendor type.");
    return;
  }
  const char* product = dask ? "Trying to upgrade Velmora Dask " : "Trying to upgrade Velmora Evrin ";
  bool ran = false;
  for (const ChipStep& step : order) {
    // Chips of the order that the job lacks are passed over, and job entries whose id is not in
    // the order are not run. If an id is listed twice, the first entry counts.
    auto entry = std::find_if(job.chips.begin(), job.chips.end(), [&](const ChipJob& c) { return c.chipId == step.chipId; });
    if (entry == job.chips.end()) continue;
    if (faults > 0 && job.exitOnError) {
      KW::LogW(kTag) << product << step.logName << ": exit because previous operation was failed.";
      // Moves on instead of leaving the loop, so each remaining chip gets its own log line.
      // Skipped chips are not counted: if chip 2 of 2, 3, 0 fails with exitOnError set, the result
      // is 0 successful and 1 fault.
      continue;
    }
    // The desktop program has gone: the chip that ran is finished, the rest
    // are left for a repair.
    if (stopped_) {
      KW::LogW(kTag) << product << step.logName << ": skipped because the updater is stopping.";
      continue;
    }
    KW::LogI(kTag) << product << step.logName << " ...";
    const uint32_t r = dask ? updateChip800(job.device, step.chipId, entry->file, ran, entry->testMode)
                            : updateChip1000(job.device, step.chipId, entry->file, ran, entry->testMode);
    // Set after a failure as well, so each chip after the first one tried waits 5 seconds before
    // its preparation. A chip cancelled by a stop returns an error and is therefore counted as a
    // fault.
    ran = true;
    (r == 0 ? successful : faults) += 1;
  }
}

// Takes one chip of product 800 through pause, preparation, settling time, choice of target
// identity and engine. Returns 0 or the error of the step that ended it.
uint32_t UpdateManager::updateChip800(const KW::DeviceInfo& device, int32_t chipId, const std::u16string& file,
                                      bool waitFirst, bool testMode) {
  onChipUpdateStarted(chipId);
  if (waitFirst && !pause(5000)) return chipSkipped(chipId);
  UsbDeviceRecord chosen;
  if (const uint32_t r = prepareChip800(chosen, chipId)) {
    // A stop also ends the device wait and makes the preparation fail. Without this test such a
    // stop would be reported to the client as a chip in an invalid state.
    if (stopped_) return chipSkipped(chipId);
    logConnectedDevices(u"Failed to start firmware update for Velmora Dask headset! Devices:");
    const char16_t* name = chipId == 0   ? u"Dask RI6302 (Headphone)"
                           : chipId == 2 ? u"Dask MCU"
                           : chipId == 3 ? u"Dask BES2300Y"
                                         : u"Unknown";
    const std::u16string message =
        u"Failed to start firmware update. Invalid initial state (" + std::u16string(name) + u"). Error: " + num(r);
    KW::LogE(kTag) << message;
    sendChipFailure(chipId, int(r), message);
    return r;
  }
  // The engine gets a copy because its ids are changed below; the job's own device must keep the
  // ids it started with, as later chips are judged by them.
  KW::DeviceInfo copy = device;
  env_.clock->sleepMs(3000);
  SdkType engine = SdkType::Unknown;
  if (chipId == 0) {
    // A headset found as 0x1F49 is flashed under that identity. In the other cases, including
    // 0x1F4A, which was just sent a mode report, the engine is pointed at 0x170D:0x0101.
    if (chosen.vendorId == kVendorHeadset && chosen.productId == 0x1F49) {
      KW::LogW(kTag) << "Trying to upgrade Avnera chip for Velmora Dask Headset as VID: " << chosen.vendorId
                     << ", PID: " << chosen.productId;
      copy.vendorId = chosen.vendorId;
      copy.productId = chosen.productId;
    } else {
      copy.vendorId = kVendorAvnera;
      copy.productId = 0x0101;
    }
    engine = SdkType::Avnera;
  } else if (chipId == 2) {
    // The preparation accepted only 0x0ECB:0x1F4A, so a job that began under another vendor id
    // must have its target changed to that. A job that began as 0x0ECB keeps its own ids.
    if (device.vendorId == kVendorAvnera || device.vendorId == kVendorBes) {
      copy.vendorId = kVendorHeadset;
      copy.productId = 0x1F4A;
    }
    env_.clock->sleepMs(3000);
    engine = SdkType::Mcu;
  } else if (chipId == 3) {
    std::vector<UsbDeviceRecord> ports;
    // Gives the serial port up to 30 seconds to appear. The list is not looked at afterwards: on a
    // timeout the engine still runs and its own result decides.
    waitForDevice(ports, {usbclass::Ports, kwplat::devclass::ComPort}, {kVendorBes}, {0x0101});
    copy.vendorId = kVendorBes;
    copy.productId = 0x0101;
    engine = SdkType::Bes;
  }
  ChipUpdateResult result;
  if (engine == SdkType::Unknown) {
    result.error = 87;
    result.message = u"Invalid chip ID";
  } else {
    result = engineFor(engine)->update(800, chipId, copy, file, this, testMode);
  }
  onChipUpdateCompleted(chipId, result);
  return uint32_t(result.error);
}

// Follows the same steps as updateChip800 for the two chips of product 1000. No record comes back
// from the preparation, because the target ids are fixed per chip.
uint32_t UpdateManager::updateChip1000(const KW::DeviceInfo& device, int32_t chipId, const std::u16string& file,
                                       bool waitFirst, bool testMode) {
  onChipUpdateStarted(chipId);
  if (waitFirst && !pause(5000)) return chipSkipped(chipId);
  if (const uint32_t r = prepareChip1000(chipId)) {
    if (stopped_) return chipSkipped(chipId);
    logConnectedDevices(u"Failed to start firmware update for Velmora Evrin! Devices:");
    const char16_t* name = chipId == 2 ? u"Velmora Evrin MCU" : chipId == 0 ? u"Velmora Evrin BES3303P" : u"Unknown";
    const std::u16string message =
        u"Failed to start firmware update. Invalid initial state (" + std::u16string(name) + u"). Error: " + num(r);
    KW::LogE(kTag) << message;
    sendChipFailure(chipId, int(r), message);
    return r;
  }
  KW::DeviceInfo copy = device;
  env_.clock->sleepMs(3000);
  SdkType engine = SdkType::Unknown;
  if (chipId == 2) {
    // The chip is prepared as 0x0ECB:0x1F48, so a job that started under the BES vendor id needs
    // its target changed to that.
    if (device.vendorId == kVendorBes) {
      copy.vendorId = kVendorHeadset;
      copy.productId = 0x1F48;
    }
    env_.clock->sleepMs(3000);
    engine = SdkType::Mcu;
  } else if (chipId == 0) {
    std::vector<UsbDeviceRecord> ports;
    // Either product id ends the wait, but the engine is given 0x0238 in both cases.
    waitForDevice(ports, {usbclass::Ports, kwplat::devclass::ComPort}, {kVendorBes}, {0x0101, 0x0238});
    copy.vendorId = kVendorBes;
    copy.productId = 0x0238;
    engine = SdkType::Bes;
  }
  ChipUpdateResult result;
  if (engine == SdkType::Unknown) {
    result.error = 87;
    result.message = u"Invalid chip ID";
  } else {
    result = engineFor(engine)->update(1000, chipId, copy, file, this, testMode);
  }
  onChipUpdateCompleted(chipId, result);
  return uint32_t(result.error);
}

// --- chip preparation ----------------------------------------------------------------

bool UpdateManager::pause(uint32_t ms) {
  // In steps, so that a desktop program that leaves is heard within one.
  constexpr uint32_t kStepMs = 100;
  // The last step is cut to what is left: 250 ms is slept as 100, 100 and 50.
  for (uint32_t left = ms; left > 0;) {
    if (stopped_) return false;
    const uint32_t step = left < kStepMs ? left : kStepMs;
    env_.clock->sleepMs(step);
    left -= step;
  }
  // Catches a stop that came during the last step, after the loop's own test.
  return !stopped_;
}

// Logs the skip and supplies the error for it. Unlike a failed preparation, it sends no failure
// message for the chip.
uint32_t UpdateManager::chipSkipped(int32_t chipId) {
  KW::LogW(kTag) << "Chip '" << chipId << "' is not started: the updater is stopping.";
  return err::Cancelled;
}

// Scans about every 100 ms until a record has one of the product ids or, with an empty id list,
// until there is a record at all. There is no return code: after a timeout found holds the last
// scan, possibly with unwanted devices, so callers search it for the exact identity.
void UpdateManager::waitForDevice(std::vector<UsbDeviceRecord>& found, const std::vector<kwplat::Guid>& classes,
                                  const std::vector<uint16_t>& vendorIds, const std::vector<uint16_t>& productIds) {
  found.clear();
  const uint64_t start = env_.clock->nowMs();
  for (;;) {
    (void)scanUsbDevices(devices(), classes, vendorIds, found);
    // Only the product id is compared here. The pairing with a vendor is left to findIdentity,
    // which matters where several vendors are searched at once.
    if (!found.empty() && productIds.empty()) return;
    for (const auto& r : found)
      if (std::find(productIds.begin(), productIds.end(), r.productId) != productIds.end()) return;
    // A stop ends the wait with nothing wanted found.
    if (!pause(100)) {
      found.clear();
      return;
    }
    // Tested after the pause, so at least one scan takes place. If scans took no time, the wait
    // would end after 300 pauses of 100 ms; slow scans use up the same 30 seconds.
    if (env_.clock->nowMs() - start >= 30000) return;
  }
}

// Sends a headset the two-byte report that asks for another identity. It returns once the report
// is written and does not wait for the device to reappear; that is left to the callers' later
// waits.
uint32_t UpdateManager::sendChipModeReport(const UsbDeviceRecord& device, int32_t product, int32_t partCode) {
  // Once the desktop program has gone no chip starts, so no headset leaves
  // its identity either.
  if (stopped_) {
    KW::LogW(kTag) << "Preparing for upgrade. The mode report is not sent: the updater is stopping.";
    return err::Cancelled;
  }
  // Checked before the device is opened, so that an open failure cannot hide
  // a request that could never be written.
  uint32_t invalid = 0;
  uint8_t mode = 0;
  if (product != 800 && product != 1000) {
    invalid = err::NotSupported;
  } else {
    // partCode is a numbering apart from the job's chip ids: prepareChip800 passes 2 for chip 0
    // and 5 for chip 3, which give modes 0 and 3, and prepareChip1000 passes 1 for chip 0, which
    // gives mode 0.
    switch (partCode) {
      case 1:
      case 2: mode = 0; break;
      case 4: mode = 2; break;
      case 5: mode = 3; break;
      case 6: mode = 1; break;
      default: invalid = err::InvalidParameter;
    }
  }
  if (invalid) {
    KW::LogE(kTag) << "Preparing for upgrade. Failed to serialize HID command. Error: " << invalid;
    return invalid;
  }
  HidFeatureDevice hid(devicesPtr());
  uint32_t extended = 0;
  if (const uint32_t r = hid.open(device, extended)) {
    KW::LogE(kTag) << "Preparing for upgrade. Failed to open device. Error: " << r << ". Extended error: " << extended;
    return r;
  }
  // The report id comes first, as setFeature expects, which also pads the rest to the device's
  // feature length.
  const uint8_t report[2] = {0x53, mode};
  char16_t hex[4];
  (void)hexDigit(hex[0], report[0] >> 4);
  (void)hexDigit(hex[1], report[0] & 15);
  (void)hexDigit(hex[2], report[1] >> 4);
  (void)hexDigit(hex[3], report[1] & 15);
  // hex has no terminator, so the view is given its length of 4. Mode 3 is logged as 5303.
  KW::LogI(kTag) << "Trying to write HID. Chip ID: " << partCode << ". Product: " << productTypeName(uint32_t(product))
                 << ". Data size: " << 2 << ".\r\n    Data (HEX): " << std::u16string_view(hex, 4);
  const uint32_t r = hid.setFeature(report, sizeof report);
  if (r) KW::LogE(kTag) << "Preparing for upgrade. Failed to write command. Error: " << r;
  hid.close();
  return r;
}

// Finds the headset in an identity from which the chip can be flashed, or asks it to change into
// one. out is written only on success and holds the record as seen before any mode report.
uint32_t UpdateManager::prepareChip800(UsbDeviceRecord& out, int32_t chipId) {
  KW::LogI(kTag) << "Preparing chip '" << chipId << "' (Dask Headset) for upgrading";
  std::vector<UsbDeviceRecord> found;
  auto take = [&](const UsbDeviceRecord& r, const char16_t* line) {
    dumpUsbDeviceInfo(r, line);
    out = r;
    return err::Success;
  };
  switch (chipId) {
    case 1: return err::Success;
    case 0: {
      waitForDevice(found, {kwplat::devclass::Hid}, {kVendorAvnera, kVendorHeadset}, {0x1F49, 0x0101, 0x1F4A});
      constexpr auto line = u"Preparing for upgrade (Avnera headset). Device for updating.";
      // The order of the lookups is a preference: identities that can be flashed as they are come
      // before 0x1F4A, so a mode report is sent only when neither of them is present.
      if (const auto* r = findIdentity(found, kVendorHeadset, 0x1F49)) return take(*r, line);
      if (const auto* r = findIdentity(found, kVendorAvnera, 0x0101)) return take(*r, line);
      if (const auto* r = findIdentity(found, kVendorHeadset, 0x1F4A)) {
        dumpUsbDeviceInfo(*r, line);
        const uint32_t m = sendChipModeReport(*r, 800, 2);
        if (m == 0) out = *r;
        return m;
      }
      return err::DeviceNotConnected;
    }
    case 3: {
      waitForDevice(found, kAllClasses, {kVendorHeadset, kVendorBes}, {0x1F4A, 0x0101});
      constexpr auto line = u"Preparing for upgrade (BES). Device for updating.";
      // A headset already showing the BES identity is taken as it is; sending it a report is
      // needed only from 0x1F4A.
      if (const auto* r = findIdentity(found, kVendorBes, 0x0101)) return take(*r, line);
      if (const auto* r = findIdentity(found, kVendorHeadset, 0x1F4A)) {
        dumpUsbDeviceInfo(*r, line);
        const uint32_t m = sendChipModeReport(*r, 800, 5);
        if (m == 0) out = *r;
        return m;
      }
      return err::DeviceNotConnected;
    }
    case 2: {
      // No report is sent for this chip, so the headset has to show 0x1F4A by itself within the
      // wait, also after another chip was flashed before it.
      waitForDevice(found, {kwplat::devclass::Hid}, {kVendorHeadset}, {0x1F4A});
      if (const auto* r = findIdentity(found, kVendorHeadset, 0x1F4A))
        return take(*r, u"Preparing for upgrade (MCU). Device for updating.");
      return err::DeviceNotConnected;
    }
    default: return err::DeviceNotConnected;
  }
}

// The counterpart of prepareChip800 for product 1000. It returns only a status, as updateChip1000
// sets the engine's target ids itself.
uint32_t UpdateManager::prepareChip1000(int32_t chipId) {
  KW::LogI(kTag) << "Preparing chip '" << chipId << "' (Velmora Evrin) for upgrading";
  std::vector<UsbDeviceRecord> found;
  switch (chipId) {
    case 0: {
      waitForDevice(found, {kwplat::devclass::UsbDevice, kwplat::devclass::Hid}, {kVendorHeadset, kVendorBes},
                    {0x1F48, 0x0101, 0x0238});
      constexpr auto line = u"Preparing for upgrade BES. Device for updating.";
      if (const auto* r = findIdentity(found, kVendorBes, 0x0101)) {
        dumpUsbDeviceInfo(*r, line);
        return err::Success;
      }
      // The plan accepts this identity and the engine targets it, so a headset
      // that already shows it is ready, not refused.
      if (const auto* r = findIdentity(found, kVendorBes, 0x0238)) {
        dumpUsbDeviceInfo(*r, line);
        return err::Success;
      }
      if (const auto* r = findIdentity(found, kVendorHeadset, 0x1F48)) {
        dumpUsbDeviceInfo(*r, line);
        // The new identity is not awaited here; updateChip1000 does that with its wait for the
        // serial port.
        return sendChipModeReport(*r, 1000, 1);
      }
      return err::DeviceNotConnected;
    }
    case 2: {
      waitForDevice(found, {kwplat::devclass::Hid}, {kVendorHeadset}, {0x1F48});
      if (const auto* r = findIdentity(found, kVendorHeadset, 0x1F48)) {
        dumpUsbDeviceInfo(*r, u"Preparing for upgrade MCU. Device for updating.");
        return err::Success;
      }
      return err::DeviceNotConnected;
    }
    default: return err::DeviceNotConnected;
  }
}

void UpdateManager::logConnectedDevices(const std::u16string& title) {
  std::vector<UsbDeviceRecord> found;
  // With no product ids given, the first device of these vendors ends the wait. If none is
  // connected, the failure is logged with an empty list after up to 30 seconds.
  waitForDevice(found, kAllClasses, {kVendorHeadset, kVendorAvnera, kVendorBes}, {});
  dumpUsbDevices(found, title);
}
