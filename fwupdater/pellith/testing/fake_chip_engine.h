// A chip engine for tests, in place of the chip makers' libraries: it needs
// the device on the bus under the identity it was handed, reports progress in
// steps, answers "FAIL" files with a failure, and reboots a boot loader back
// into the headset (report 5A <chip>) as a real engine does at its end.
#pragma once

#include <memory>

#include "fwupdater/pellith/engines.h"
#include "fwupdater/pellith/updater_clock.h"
#include "platform/devices/device_backend.h"

class FakeChipEngine final : public IFirmwareUpdater {
 public:
  FakeChipEngine(std::shared_ptr<IUpdaterClock> clock, std::shared_ptr<kwplat::DeviceBackend> devices)
      : clock_(std::move(clock)), devices_(std::move(devices)) {}
  ChipUpdateResult update(int32_t productType, int32_t chipId, const KW::DeviceInfo& device,
                          const std::u16string& file, KW::IFirmwareProgressCallback* callback,
                          bool testMode) override;

 private:
  std::shared_ptr<IUpdaterClock> clock_;
  std::shared_ptr<kwplat::DeviceBackend> devices_;
};
