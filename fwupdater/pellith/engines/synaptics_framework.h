// The codec-chip engine: finds the headset's codec chip among the chips of the
// codec-chip flashing library, checks the patch file against the chip, writes
// it, and reads the chip back before it calls the update a success.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "fwupdater/codecchip/cx_device.h"
#include "fwupdater/pellith/engines.h"
#include "fwupdater/pellith/updater_clock.h"
#include "platform/devices/device_backend.h"

class SynapticsFramework final : public IFirmwareUpdater {
 public:
  SynapticsFramework(std::shared_ptr<IUpdaterClock> clock, std::shared_ptr<kwplat::DeviceBackend> devices);

  ChipUpdateResult update(int32_t productType, int32_t chipId, const KW::DeviceInfo& device,
                          const std::u16string& file, KW::IFirmwareProgressCallback* callback,
                          bool testMode) override;

  // The library's progress during a patch pass: (bytes done) → the percent
  // the desktop program sees; never 100 outside test mode.
  int onLibraryProgress(uint32_t done);

  // The chip's identity as the service's device record holds it.
  static uint32_t readDeviceInfo(KW::DeviceInfo& info, uint32_t& version0, uint32_t& version1,
                                 cxhid::CxAudioHidDevice* device);

 private:
  // One patch pass with the progress callback installed: the library's code.
  int patchPass(cxhid::CxAudioHidDevice& device, uint32_t mode, const std::string& file,
                cxhid::TransferStatus& status);

  std::shared_ptr<IUpdaterClock> clock_;
  std::shared_ptr<kwplat::DeviceBackend> devices_;
  std::atomic<int32_t> chipId_{-1};
  std::atomic<uint32_t> total_{0};
  KW::IFirmwareProgressCallback* callback_ = nullptr;
  bool verifyPhase_ = false;
  uint32_t verifyCalls_ = 0, verifyDone_ = 0;
  uint32_t writeCalls_ = 0, writeDone_ = 0;
};
