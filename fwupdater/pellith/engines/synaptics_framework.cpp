#include "fwupdater/pellith/engines/synaptics_framework.h"

#include <algorithm>

#include "common/fixed_text.h"
#include "common/log.h"
#include "fwupdater/codecchip/cx_discovery.h"
#include "fwupdater/pellith/dumps.h"
#include "fwupdater/pellith/engines/engine_support.h"
#include "platform/text.h"

namespace {

constexpr char kTag[] = "SynapticsFramework";
constexpr uint32_t kVerify = 2, kWrite = 1;

using engines::number;

// Runs of one update: a single late answer costs one more run, a chip that
// stays silent (unplugged, out of power) fails after a bounded wait.
constexpr int kAttempts = 3;

// The library's codes of a transfer the chip did not answer or take in time,
// and of a chip whose EEPROM size start-up could not read.
bool isTransferFault(int e) {
  return e == cxhid::rc::NoInputReport || e == cxhid::rc::OutputNotSent || e == cxhid::rc::DoesNotFit;
}

}  // namespace

SynapticsFramework::SynapticsFramework(std::shared_ptr<IUpdaterClock> clock,
                                       std::shared_ptr<kwplat::DeviceBackend> devices)
    : clock_(std::move(clock)), devices_(std::move(devices)) {}

int SynapticsFramework::onLibraryProgress(uint32_t done) {
  const uint32_t total = total_.load();
  float base = 5.0f, span = 45.0f;
  if (verifyPhase_) {
    ++verifyCalls_;
    verifyDone_ = done;
  } else {
    ++writeCalls_;
    writeDone_ = done;
    base = 50.0f;
    span = 50.0f;
  }
  float percent = total == 0 ? 0.0f : base + span * float(done) / float(total);
  percent = std::min(percent, 99.49f);
  if (callback_) callback_->onProgress(chipId_.load(), percent);
  return 0;
}

int SynapticsFramework::patchPass(cxhid::CxAudioHidDevice& device, uint32_t mode, const std::string& file,
                                  cxhid::TransferStatus& status) {
  status = {};
  status.size = sizeof status;
  device.SetProgressCallback(
      0, [this](uintptr_t, uint32_t done, const cxhid::TransferStatus*) { return onLibraryProgress(done); });
  const int r = device.EepromPatch(mode, file, &status);
  device.SetProgressCallback(0, nullptr);
  return r;
}

uint32_t SynapticsFramework::readDeviceInfo(KW::DeviceInfo& info, uint32_t& version0, uint32_t& version1,
                                            cxhid::CxAudioHidDevice* device) {
  if (!device) return 12;
  const cxhid::CxHidInterface& record = device->GetDeviceInfo();
  info.vendorId = record.vendorId;
  info.productId = record.productId;
  KW::setFieldText(info.devicePath1, kwplat::toUtf8(record.devicePath));
  cxhid::FirmwareVersion v;
  if (device->GetFirmwareVersion(v) == cxhid::rc::Ok) {
    version0 = v.v[0];
    version1 = v.v[1];
  }
  std::u16string text;
  if (device->GetProductString(text) == cxhid::rc::Ok) KW::setFieldText(info.name, text);
  if (device->GetManufacturerString(text) == cxhid::rc::Ok) KW::setFieldText(info.manufacturer, text);
  if (device->GetSerialNumberString(text) == cxhid::rc::Ok) KW::setFieldText(info.serialNumber, text);
  return 0;
}

ChipUpdateResult SynapticsFramework::update(int32_t, int32_t chipId, const KW::DeviceInfo& device,
                                            const std::u16string& file,
                                            KW::IFirmwareProgressCallback* callback, bool testMode) {
  ChipUpdateResult r;
  chipId_ = chipId;
  callback_ = callback;
  verifyPhase_ = false;
  verifyCalls_ = verifyDone_ = writeCalls_ = writeDone_ = 0;
  total_ = 0;
  if (callback) callback->onProgress(chipId, 5.0f);
  bool wrote = false;

  uint64_t size = 0;
  if (engines::checkFirmwareFile(file, engines::MissingFileText::Plain, r, size) != 0) {
    KW::LogE(kTag) << r.message;
  } else {
    total_ = uint32_t(std::min<uint64_t>(size, UINT32_MAX));
    cxhid::setDiscoveryBackend(devices_);
    // A simulated chip answers through the simulator's socket, which a busy
    // machine can hold up far longer than a USB chip would take; a bus in
    // this process answers at once.
    if (devices_->description.rfind("simulator", 0) == 0 && devices_->description != "simulator in process") {
      auto& wait = cxhid::defaultTransferSettings().readWait;
      wait = std::max(wait, std::chrono::milliseconds(3000));
    }
    const std::u16string wanted1 = kwplat::toUtf16(KW::fieldText(device.devicePath1));
    const std::u16string wanted2 = kwplat::toUtf16(KW::fieldText(device.devicePath2));
    // A chip's answer that a busy machine holds up past the library's wait
    // fails that transfer, and one lost at start-up leaves the chip without a
    // known EEPROM size. The chip is enumerated afresh and the whole run done
    // again: the write pass rewrites the patch from its first byte, so a run
    // cut short is repaired, not left half written.
    for (int attempt = 1;; ++attempt) {
      r = ChipUpdateResult{};
      wrote = false;
      unsigned count = 0;
      int engineError = 0;
      cxhid::CxAudioHidDevice* chosen = nullptr;
      if (const int e = cxhid::EnumerateDevices(&count); e != cxhid::rc::Ok) {
        KW::LogE(kTag) << "Failed to enumerate devices. Error: " << e;
        engineError = e;
        count = 0;
      }
      for (unsigned i = 0; i < count; ++i) {
        cxhid::CxAudioHidDevice* d = cxhid::GetDevice(int(i));
        if (!d) continue;
        KW::DeviceInfo info{};
        uint32_t v0 = 0, v1 = 0;
        if (const uint32_t e = readDeviceInfo(info, v0, v1, d)) {
          d->Release();
          KW::LogE(kTag) << "Failed to get enumerated device info. Error: " << e;
          engineError = int(e);
          continue;
        }
        engineError = 0;
        const std::u16string path = kwplat::toUtf16(KW::fieldText(info.devicePath1));
        const bool samePath = (!wanted1.empty() && kwplat::equalsIgnoreAsciiCase(path, wanted1)) ||
                              (!wanted2.empty() && kwplat::equalsIgnoreAsciiCase(path, wanted2));
        if (!chosen && info.vendorId == device.vendorId && info.productId == device.productId && samePath) {
          chosen = d;
        } else {
          d->Release();
        }
      }
      if (!chosen) {
        cxhid::DisconnectAllDevices();
        r.error = 1631;
        r.engineError = engineError;
        r.message = u"Device (to firmware upgrade) is not found";
        KW::LogE(kTag) << r.message;
      } else if (testMode) {
        for (int p = 10; p <= 100; ++p) {
          if (callback) callback->onProgress(chipId, float(p));
          if (p < 100) clock_->sleepMs(100);
        }
        r.message = u"SUCCESS";
      } else {
        const std::string path = kwplat::toUtf8(file);
        cxhid::TransferStatus status{};
        verifyPhase_ = true;
        if (const int e = patchPass(*chosen, kVerify, path, status)) {
          KW::LogE(kTag) << "Failed to verify patch. Error: " << e;
          r.error = 13;
          r.engineError = e;
          r.message = u"Failed to verify patch";
        } else {
          verifyPhase_ = false;
          wrote = true;
          if (const int e = patchPass(*chosen, kWrite, path, status)) {
            KW::LogE(kTag) << "Failed to write patch. Error: " << e << ". " << chosen->lastError();
            r.error = 13;
            r.engineError = e;
            r.failedBytes = status.errorCount;
            r.message = u"Failed to write patch";
          } else {
            // The chip is read back against the file: only a chip that holds
            // every byte of the patch counts as verified. The read-back does not
            // move the bar (the write ended it at its last value).
            const uint32_t written = writeDone_;
            KW::IFirmwareProgressCallback* shown = callback_;
            callback_ = nullptr;
            verifyPhase_ = true;
            const int back = patchPass(*chosen, kVerify, path, status);
            callback_ = shown;
            writeDone_ = written;
            if (back != 0 || status.errorCount != 0 || status.mismatchCount != 0) {
              r.error = 13;
              r.engineError = back;
              r.failedBytes = std::max(status.errorCount, status.mismatchCount);
              r.message = u"Failed to verify the written patch";
              KW::LogE(kTag) << r.message << ". Error: " << back << ". Differing bytes: " << r.failedBytes;
            } else {
              r.isVerified = true;
              r.message = u"SUCCESS";
            }
          }
        }
      }
      r.handledBytes = wrote ? writeDone_ : verifyDone_;
      if (chosen) {
        chosen->Release();
        cxhid::DisconnectAllDevices();
      }
      if (attempt >= kAttempts || !chosen || !isTransferFault(r.engineError)) break;
      KW::LogW(kTag) << "The chip did not answer in time; running the update again (attempt " << attempt + 1
                     << " of " << kAttempts << ")";
      verifyPhase_ = false;
      verifyCalls_ = verifyDone_ = writeCalls_ = writeDone_ = 0;
    }
  }
  KW::LogI(kTag) << "Firmware upgrade complete";
  dumpUpdateResult(r, kTag);
  return r;
}
