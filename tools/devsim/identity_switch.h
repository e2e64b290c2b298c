// Headsets that change their USB identity on command: the mode report 53 <mode>
// sends a headset into a chip's boot loader (it leaves the bus and comes back
// under the loader's vendor and product ids), and the loader's reboot report
// 5A <chip> brings the headset back as it was.
//
// A loader model remembers where it came from in its name:
// "loader-<vid>-<pid>@<home model>", e.g. "loader-170d-0101@headset-1f4a".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kwsim {

struct DeviceSpec;

// The model the device becomes after taking this feature report, if any.
std::optional<std::string> modelAfterFeatureReport(const std::string& model, const std::vector<uint8_t>& report);

// The spec of a loader model (built from `loaderBase`, the plain boot loader),
// or nothing for any other name.
std::optional<DeviceSpec> loaderSpec(const std::string& model, const DeviceSpec& loaderBase);

}  // namespace kwsim
