// The microcontroller engine: flashes a headset's microcontroller through HID
// feature reports (update mode, status, numbered chunks, CRC-16/ARC of the
// image, activation) and counts the update done only when the microcontroller
// says so.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "fwupdater/pellith/engines.h"
#include "fwupdater/pellith/updater_clock.h"
#include "fwupdater/pellith/usb_lookup.h"

enum class McuUpdateStatus : uint16_t {
  Idle = 0, Preparing = 1, Downloading = 2, Downloaded = 3, Verifying = 4, Verified = 5, Upgrading = 6, Done = 7,
  Failed = 8
};
std::u16string mcuUpdateStatusName(uint16_t status);

class McuFramework final : public IFirmwareUpdater {
 public:
  static constexpr uint16_t kVendor = 0x0ECB;
  static constexpr uint32_t kChunk = 54;
  // How long the engine waits for the microcontroller to accept data, and to
  // finish its upgrade, before it gives up.
  static constexpr uint64_t kStatusWaitMs = 60000;

  McuFramework(std::shared_ptr<IUpdaterClock> clock, std::shared_ptr<kwplat::DeviceBackend> devices);

  ChipUpdateResult update(int32_t productType, int32_t chipId, const KW::DeviceInfo& device,
                          const std::u16string& file, KW::IFirmwareProgressCallback* callback,
                          bool testMode) override;

  // One attempt of the flashing protocol on an open device: 0 on a confirmed
  // "Upgrade Done".
  uint32_t flash(ChipUpdateResult& result, int32_t productType, const std::vector<uint8_t>& image,
                 HidFeatureDevice& device, int attempt);

  // The reports, as the microcontroller receives them (before padding).
  static std::vector<uint8_t> chunkReport(uint32_t imageSize, uint32_t offset, const uint8_t* data, uint32_t n);
  static std::vector<uint8_t> crcReport(const std::vector<uint8_t>& image);

 private:
  // Scans until the headset's HID interface is present or `limitMs` passed;
  // then selects it: 0, 1167 or 4 with the result's message set.
  uint32_t findDevice(const KW::DeviceInfo& device, uint64_t limitMs, UsbDeviceRecord& selected,
                      ChipUpdateResult& r, bool logAll);
  // 0 and the status and error bytes widened as signed bytes, or the error.
  uint32_t readStatus(HidFeatureDevice& device, uint16_t& status, uint16_t& error);
  void progress(float percent);

  std::shared_ptr<IUpdaterClock> clock_;
  std::shared_ptr<kwplat::DeviceBackend> devices_;
  std::atomic<int32_t> chipId_{2};
  KW::IFirmwareProgressCallback* callback_ = nullptr;
};
