// The Bluetooth-chip engine: finds the chip's ROM loader (vendor 0xBE57) and
// its COM port among the USB devices, checks that the port opens, and has the
// chip maker's download library burn the firmware, following the library's
// states until the burn completes or fails.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fwupdater/pellith/engines.h"
#include "fwupdater/pellith/updater_clock.h"
#include "fwupdater/pellith/usb_lookup.h"
#include "platform/library.h"
#include "platform/vendor/transferdll.h"

std::u16string besNotifyStateName(int state);

// The download library's entries, bound by name in the maker's order.
struct BesTransferLibrary {
  kwplat::SharedLibrary module;
  void* entries[bes::kExportCount] = {};
  bes::DldStart dldstart = nullptr;
  bes::DldStop dldstop = nullptr;
  bes::GetBurnProgress burnProgress = nullptr;
  bes::GetNotify notify = nullptr;
  bool loaded() const { return dldstart != nullptr; }
};

// The download's argument list: "dldtool.exe", "-R1", "-C" + port digits,
// "-r" + the programmer image in the folder's "factory" subfolder, "-b" + the
// firmware file (UTF-8).
std::vector<std::string> besDownloadArguments(const std::u16string& portDigits, const std::string& folder,
                                              const std::u16string& firmware);
// "\\.\COM12" above port 9, "COM9" up to it.
std::u16string besPortPath(const std::u16string& portDigits);

class BesFramework final : public IFirmwareUpdater {
 public:
  static constexpr uint16_t kVendor = 0xBE57;
  static constexpr uint64_t kScanLimitMs = 600000;
  static constexpr uint64_t kPortCheckMs = 60000;
  // The burn is given up when the library's state and progress stand still
  // this long, or when it has run kBurnCapMs in all.
  static constexpr uint64_t kQuietLimitMs = 65000;
  static constexpr uint64_t kBurnCapMs = 30 * 60 * 1000;

  // libraryClock paces the polls of the running library and measures its
  // quiet time; null: the engine's clock.
  BesFramework(std::shared_ptr<IUpdaterClock> clock, std::shared_ptr<kwplat::DeviceBackend> devices,
               std::string folder, std::shared_ptr<IUpdaterClock> libraryClock = nullptr);

  ChipUpdateResult update(int32_t productType, int32_t chipId, const KW::DeviceInfo& device,
                          const std::u16string& file, KW::IFirmwareProgressCallback* callback,
                          bool testMode) override;

  // 0 at once when loaded; else loads "transferdll.dll" from the folder (only
  // an absolute one) and binds all twenty entries: 126 (no such library) or
  // 127 (an entry missing; nothing stays bound).
  uint32_t loadTransferLibrary(const std::string& folder);
  // The COM port digits of one interface entry: from its port name, else from
  // "(COMnn)" in its friendly name, then its description. Only digits count:
  // they end up in a path and in the library's arguments.
  static bool findComPort(const UsbInterfaceEntry& entry, std::u16string& port);

  // Tests drive the engine with a library of their own.
  void useLibraryForTest(bes::DldStart start, bes::DldStop stop, bes::GetBurnProgress progress,
                         bes::GetNotify notify);

 private:
  void progress(float percent);
  // A test run writes nothing, so the library never restarts the chip: the
  // loader's reboot report (5A <chip>) brings the headset back instead.
  void restartLoader(int32_t productType, int32_t chipId);

  std::shared_ptr<IUpdaterClock> clock_;
  std::shared_ptr<IUpdaterClock> libraryClock_;
  std::shared_ptr<kwplat::DeviceBackend> devices_;
  std::string folder_;
  BesTransferLibrary library_;
  std::atomic<int32_t> chipId_{3};
  KW::IFirmwareProgressCallback* callback_ = nullptr;
  float shown_ = 0.0f;
};
