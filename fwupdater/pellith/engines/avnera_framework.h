// The wireless-chip engine: finds the Avnera chip of the dongle or headset
// through the chip maker's host library, erases its flash, writes the image
// block by block with the first block last, reads every block back, and
// resets the chip. The first block decides whether the chip boots, so a cut
// anywhere before it is written back leaves a chip that stays in its boot
// loader, never a half image that runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fwupdater/pellith/engines.h"
#include "fwupdater/pellith/updater_clock.h"
#include "platform/library.h"
#include "platform/vendor/hostapi_vmi.h"

// One chip as the host library lists it.
struct AvneraDeviceInfo {
  uint32_t deviceType = 0;
  uint32_t chipType = 255;
  uint32_t chipKind = 255;
  uint32_t auxMode = 0;
  uint32_t twiMode = 0;
  uint32_t serial = 0;
  uint32_t version = 0;
  uint32_t deviceId = 0;
  uint32_t port = 0;
  uint32_t revision = 0;
};
static_assert(sizeof(AvneraDeviceInfo) == 40);

// The host library's entries, bound once from the file in the updater's folder.
struct AvneraHostLibrary {
  kwplat::SharedLibrary module;
  avnera::ListChips list = nullptr;
  avnera::FindChip find = nullptr;
  avnera::OpenChip open = nullptr;
  avnera::DeviceInformation information = nullptr;
  avnera::ReadMemory readMemory = nullptr;
  avnera::EnterFlashMode flashMode = nullptr;
  avnera::EraseFlash erase = nullptr;
  avnera::SendRecord send = nullptr;
  avnera::ReadReply reply = nullptr;
  avnera::ResetChip reset = nullptr;
  avnera::CloseChip close = nullptr;
  // 0, 126 (not loadable) or 127 (an entry missing; nothing stays bound).
  uint32_t load(const std::string& folder, std::string& why);
  bool loaded() const { return list != nullptr; }
};

// Parses the image text: one "%x %s" line per byte, each at most 255
// characters. 0, or 30 with the reason for a line that is not of that form.
uint32_t parseAvneraImage(const std::string& text, std::vector<uint8_t>& out, size_t& badLine);

class AvneraFramework final : public IFirmwareUpdater {
 public:
  static constexpr uint32_t kBlock = 1024;

  AvneraFramework(std::shared_ptr<IUpdaterClock> clock, std::string libraryFolder);

  ChipUpdateResult update(int32_t productType, int32_t chipId, const KW::DeviceInfo& device,
                          const std::u16string& file, KW::IFirmwareProgressCallback* callback,
                          bool testMode) override;

  void enumerateDevices(std::vector<AvneraDeviceInfo>& out);
  bool attachDevice(AvneraDeviceInfo& info, uint32_t serial, uint32_t port);
  int writeFlashBlock(avnera::HostDevice* handle, uint32_t chipKind, uint32_t address, uint32_t length,
                      const uint8_t* data);
  int readFlashBlock(avnera::HostDevice* handle, uint32_t chipKind, uint32_t address, uint32_t length,
                     uint8_t* out);
  void reportProgress(uint32_t percentOfPhase);

 private:
  std::shared_ptr<IUpdaterClock> clock_;
  std::string folder_;
  AvneraHostLibrary host_;
  std::atomic<int32_t> chipId_{-1};
  std::atomic<int32_t> phase_{0};
  KW::IFirmwareProgressCallback* callback_ = nullptr;
};
