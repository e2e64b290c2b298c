// The chip engines: one per chip family, each flashing one file into one chip
// and reporting progress on the calling thread.
#pragma once

#include <cstdint>
#include <string>

#include "common/device_info.h"
#include "fwupdater/fwproto/update_reply.h"

enum class SdkType : int32_t { Unknown = 0, Synaptics = 1, Avnera = 2, Bes = 3, Mcu = 4 };

class IFirmwareUpdater {
 public:
  virtual ~IFirmwareUpdater() = default;
  // Engines call `callback` only on the calling thread and start no threads of
  // their own: the progress rate limit relies on it.
  virtual ChipUpdateResult update(int32_t productType, int32_t chipId, const KW::DeviceInfo& device,
                                  const std::u16string& file, KW::IFirmwareProgressCallback* callback,
                                  bool testMode) = 0;
};

// Stands in for an engine that this build does not have: every chip fails with
// 120 and says so.
class UnavailableEngine final : public IFirmwareUpdater {
 public:
  explicit UnavailableEngine(std::u16string name) : name_(std::move(name)) {}
  ChipUpdateResult update(int32_t, int32_t, const KW::DeviceInfo&, const std::u16string&,
                          KW::IFirmwareProgressCallback*, bool) override {
    ChipUpdateResult r;
    r.error = 120;
    r.message = u"The " + name_ + u" engine is not part of this build";
    return r;
  }

 private:
  std::u16string name_;
};
