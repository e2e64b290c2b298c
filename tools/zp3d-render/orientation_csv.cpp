#include "tools/zp3d-render/orientation_csv.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace zp3drender {

namespace {

bool parseNumbers(const std::string& line, double (&v)[5]) {
  std::string cell;
  std::istringstream row(line);
  int n = 0;
  while (std::getline(row, cell, ',')) {
    if (n == 5) return false;
    const char* begin = cell.c_str();
    char* end = nullptr;
    v[n] = std::strtod(begin, &end);
    if (end == begin) return false;
    while (*end == ' ' || *end == '\t' || *end == '\r') ++end;
    if (*end != '\0' || !std::isfinite(v[n])) return false;
    ++n;
  }
  return n == 5;
}

}  // namespace

bool parseOrientationCsv(const std::string& text, std::vector<OrientationSample>& out,
                         std::string& error) {
  out.clear();
  std::istringstream in(text);
  std::string line;
  int number = 0;
  bool first = true;
  while (std::getline(in, line)) {
    ++number;
    const size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#') continue;
    double v[5];
    if (!parseNumbers(line, v)) {
      // A header names its columns; a first row that starts with a number is
      // a broken row, not a header.
      const char* cell = line.c_str() + start;
      char* end = nullptr;
      std::strtod(cell, &end);
      if (first && end == cell) {
        first = false;
        continue;
      }
      error = "line " + std::to_string(number) + ": expected time,w,x,y,z";
      return false;
    }
    first = false;
    if (!out.empty() && v[0] < out.back().time) {
      error = "line " + std::to_string(number) + ": time goes back";
      return false;
    }
    if (v[0] < 0) {
      error = "line " + std::to_string(number) + ": negative time";
      return false;
    }
    if (!(v[1] * v[1] + v[2] * v[2] + v[3] * v[3] + v[4] * v[4] > 1e-12)) {
      error = "line " + std::to_string(number) + ": zero quaternion";
      return false;
    }
    out.push_back({v[0], v[1], v[2], v[3], v[4]});
  }
  return true;
}

}  // namespace zp3drender
