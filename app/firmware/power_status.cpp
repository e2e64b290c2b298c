#include "app/firmware/power_status.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

bool readWord(const std::filesystem::path& file, std::string& out) {
  std::ifstream f(file);
  return bool(f >> out);
}

std::optional<double> readNumber(const std::filesystem::path& file) {
  std::string word;
  if (!readWord(file, word)) return std::nullopt;
  try {
    size_t used = 0;
    const double v = std::stod(word, &used);
    if (used != word.size() || !std::isfinite(v)) return std::nullopt;
    return v;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The battery's level in percent: its capacity, else what it holds of its full
// energy or charge (drivers that give no capacity). None when it cannot be read.
std::optional<int> batteryLevel(const std::filesystem::path& supply) {
  if (const auto capacity = readNumber(supply / "capacity")) return int(std::lround(std::clamp(*capacity, 0.0, 100.0)));
  for (const char* kind : {"energy", "charge"}) {
    const auto now = readNumber(supply / (std::string(kind) + "_now"));
    const auto full = readNumber(supply / (std::string(kind) + "_full"));
    if (now && full && *full > 0) return int(std::lround(std::clamp(*now * 100 / *full, 0.0, 100.0)));
  }
  return std::nullopt;
}

}  // namespace

bool readPowerStatus(PowerState& out, const std::string& root) {
  out = PowerState{};
  std::error_code ec;
  std::filesystem::directory_iterator it(root, ec);
  if (ec) return true;  // no power-supply class: nothing runs on a battery here
  bool anyMains = false, mainsOnline = false, anyBattery = false, unreadableBattery = false;
  int lowest = 100;
  for (const auto& entry : it) {
    std::string type, scope, present;
    // An entry that cannot be read says nothing about the PC's power: skipped.
    if (!readWord(entry.path() / "type", type)) continue;
    // Batteries of devices (a mouse, a headset) do not power the PC.
    if (readWord(entry.path() / "scope", scope) && scope == "Device") continue;
    if (type == "Mains" || type == "USB") {
      std::string online;
      if (!readWord(entry.path() / "online", online)) continue;
      anyMains = true;
      mainsOnline = mainsOnline || online == "1";
    } else if (type == "Battery") {
      if (readWord(entry.path() / "present", present) && present == "0") continue;
      const auto level = batteryLevel(entry.path());
      if (!level) {
        unreadableBattery = true;
        continue;
      }
      lowest = std::min(lowest, *level);
      anyBattery = true;
    }
  }
  // The PC's only batteries cannot be read and no mains is seen: nothing tells
  // whether it has enough power.
  if (!mainsOnline && !anyBattery && unreadableBattery) return false;
  out.acOnline = mainsOnline || (!anyMains && !anyBattery);
  out.batteryPercent = anyBattery ? lowest : 100;
  return true;
}
