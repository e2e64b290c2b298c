// Head-orientation tracks as CSV text, read by the offline renderer and by the
// plug-in host's stand-in service, so that both turn the head alike.
#pragma once

#include <string>
#include <vector>

namespace zp3drender {

// One row of a head-orientation track: from `time` seconds on, the head has
// this orientation in the room (quaternion w, x, y, z; x ahead, y left, z up).
struct OrientationSample {
  double time;
  double w, x, y, z;
};

// Rows "time,w,x,y,z"; blank lines and lines starting with '#' are skipped, and
// a first row that does not start with a number is a header. Times must not go
// back; a quaternion must have a length. False with the line number and the
// reason in `error`.
[[nodiscard]] bool parseOrientationCsv(const std::string& text, std::vector<OrientationSample>& out,
                                       std::string& error);

}  // namespace zp3drender
