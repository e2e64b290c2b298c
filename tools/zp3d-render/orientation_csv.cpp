#include "tools/zp3d-render/orientation_csv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace zp3drender {

namespace {

bool trailingBlanksOnly(const char* p, const char* end) {
  while (p != end && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
  return p == end;
}

// One cell as strtod reads it: a number, then nothing but blanks. A plain
// decimal number (every row of a recorded track) is read by from_chars, which
// rounds alike and costs a fraction of strtod; anything else (a sign, hex,
// leading blanks of other kinds) goes through strtod on a copy of the cell.
bool parseCell(const char* begin, const char* end, double& v) {
  const auto [next, ec] = std::from_chars(begin, end, v);
  if (ec == std::errc() && next != begin && trailingBlanksOnly(next, end)) return std::isfinite(v);
  const std::string cell(begin, end);
  char* stop = nullptr;
  v = std::strtod(cell.c_str(), &stop);
  if (stop == cell.c_str()) return false;
  while (*stop == ' ' || *stop == '\t' || *stop == '\r') ++stop;
  return *stop == '\0' && std::isfinite(v);
}

// The cells of one line split at commas (an empty last cell after a final
// comma is no cell, as getline splits).
bool parseNumbers(std::string_view line, double (&v)[5]) {
  int n = 0;
  size_t at = 0;
  while (at < line.size()) {
    const size_t comma = std::min(line.find(',', at), line.size());
    if (n == 5) return false;
    if (!parseCell(line.data() + at, line.data() + comma, v[n])) return false;
    ++n;
    at = comma + 1;
  }
  return n == 5;
}

}  // namespace

bool parseOrientationCsv(const std::string& text, std::vector<OrientationSample>& out,
                         std::string& error) {
  out.clear();
  int number = 0;
  bool first = true;
  size_t at = 0;
  while (at < text.size()) {
    const size_t newline = std::min(text.find('\n', at), text.size());
    const std::string_view line(text.data() + at, newline - at);
    at = newline + 1;
    ++number;
    const size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string_view::npos || line[start] == '#') continue;
    double v[5];
    if (!parseNumbers(line, v)) {
      // A header names its columns; a first row that starts with a number is
      // a broken row, not a header.
      const std::string rest(line.substr(start));
      char* end = nullptr;
      std::strtod(rest.c_str(), &end);
      if (first && end == rest.c_str()) {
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
