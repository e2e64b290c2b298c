// What a simulated headset was sent for its lighting, read from the device
// simulator's log of the reports written to it.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tools/devsim/testing/devsim_process.h"

namespace sorellatest {

// The lighting reports (K, L, M) the headset `name` got, in order, as hex,
// each cut to its own length (K 2 bytes, L 4, M 8).
inline std::vector<std::string> headsetLighting(const kwsim::testing::DevsimProcess& devsim,
                                                const std::string& name) {
  std::string out;
  if (devsim.cli({"writes", name}, &out) != 0) return {};
  std::vector<std::string> reports;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("4b", 0) == 0)
      reports.push_back(line.substr(0, 2 * 2));
    else if (line.rfind("4c", 0) == 0)
      reports.push_back(line.substr(0, 2 * 4));
    else if (line.rfind("4d", 0) == 0)
      reports.push_back(line.substr(0, 2 * 8));
  }
  return reports;
}

// The last complete group (L and the M reports it announces) of `zone` among
// `reports`; empty when there is none.
inline std::vector<std::string> lastLightingGroup(const std::vector<std::string>& reports, int zone) {
  const std::string zoneHex = std::string(zone < 16 ? "0" : "") + "0123456789abcdef"[zone & 15];
  for (size_t i = reports.size(); i-- > 0;) {
    if (reports[i].rfind("4c" + zoneHex, 0) != 0 || reports[i].size() < 8) continue;
    const size_t frames = std::strtoul(reports[i].substr(6, 2).c_str(), nullptr, 16);
    std::vector<std::string> group{reports[i]};
    for (size_t j = i + 1; j < reports.size() && group.size() <= frames; ++j)
      if (reports[j].rfind("4d" + zoneHex, 0) == 0) group.push_back(reports[j]);
    if (group.size() == frames + 1) return group;
  }
  return {};
}

}  // namespace sorellatest
