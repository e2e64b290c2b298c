#include "tools/devsim/identity_switch.h"

#include <cstdio>

#include "tools/devsim/sim_bus.h"

namespace kwsim {

namespace {

constexpr uint8_t kModeReport = 0x53;
constexpr uint8_t kRebootReport = 0x5A;

struct ModeSwitch {
  const char* home;
  uint8_t mode;
  const char* loader;  // vid-pid
};

// The Dask headset: mode 0 its wireless chip's loader, mode 3 its Bluetooth
// chip's; mode 2 (the microcontroller's own update mode) keeps the identity.
// The Evrin headset: mode 0 its Bluetooth chip's loader.
constexpr ModeSwitch kSwitches[] = {
    {"headset-1f4a", 0, "170d-0101"},
    {"headset-1f4a", 3, "be57-0101"},
    {"headset-1f48", 0, "be57-0238"},
};

}  // namespace

std::optional<std::string> modelAfterFeatureReport(const std::string& model, const std::vector<uint8_t>& report) {
  if (report.size() < 2) return std::nullopt;
  if (report[0] == kModeReport)
    for (const auto& s : kSwitches)
      if (model == s.home && report[1] == s.mode) return std::string("loader-") + s.loader + "@" + s.home;
  const size_t at = model.find('@');
  if (report[0] == kRebootReport && model.rfind("loader-", 0) == 0 && at != std::string::npos)
    return model.substr(at + 1);
  return std::nullopt;
}

std::optional<DeviceSpec> loaderSpec(const std::string& model, const DeviceSpec& loaderBase) {
  unsigned vid = 0, pid = 0;
  char home[64] = {};
  if (model.rfind("loader-", 0) != 0 || std::sscanf(model.c_str(), "loader-%4x-%4x@%63s", &vid, &pid, home) != 3)
    return std::nullopt;
  DeviceSpec s = loaderBase;
  s.model = model;
  s.vendorId = uint16_t(vid);
  s.productId = uint16_t(pid);
  // The Bluetooth chip's loader talks through a COM port.
  s.serialPort = vid == 0xBE57;
  return s;
}

}  // namespace kwsim
