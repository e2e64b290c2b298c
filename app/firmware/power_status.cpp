#include "app/firmware/power_status.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

bool readWord(const std::filesystem::path& file, std::string& out) {
  std::ifstream f(file);
  return bool(f >> out);
}

}  // namespace

bool readPowerStatus(PowerState& out, const std::string& root) {
  out = PowerState{};
  std::error_code ec;
  std::filesystem::directory_iterator it(root, ec);
  if (ec) return true;  // no power-supply class: nothing runs on a battery here
  bool anyMains = false, mainsOnline = false, anyBattery = false;
  int lowest = 100;
  for (const auto& entry : it) {
    std::string type;
    if (!readWord(entry.path() / "type", type)) return false;
    if (type == "Mains") {
      anyMains = true;
      std::string online;
      if (!readWord(entry.path() / "online", online)) return false;
      mainsOnline = mainsOnline || online == "1";
    } else if (type == "Battery") {
      std::string capacity;
      if (!readWord(entry.path() / "capacity", capacity)) return false;
      try {
        lowest = std::min(lowest, std::stoi(capacity));
      } catch (const std::exception&) {
        return false;
      }
      anyBattery = true;
    }
  }
  out.acOnline = mainsOnline || (!anyMains && !anyBattery);
  out.batteryPercent = anyBattery ? lowest : 100;
  return true;
}
