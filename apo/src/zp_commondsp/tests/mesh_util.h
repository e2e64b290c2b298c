// Small meshes for the VBAP and HRTF tests.
#pragma once

#include <Eigen/Dense>

#include <array>
#include <cstring>
#include <vector>

#include "apo/src/zp_sysconfig/system_data.h"

// Vertex numbers start at 1. The three directions must not lie in one plane through the origin, or
// the matrix has no inverse.
inline TriangleRecord triangleOf(const std::vector<std::array<float, 3>>& dirs, int a, int b, int c) {
  TriangleRecord t{};
  t.indices[0] = a;
  t.indices[1] = b;
  t.indices[2] = c;
  // With the corners as columns, the inverse times a direction gives the weights that rebuild it
  // from those corners. The result is stored row by row.
  Eigen::Matrix3d m;
  for (int j = 0; j < 3; ++j) {
    const auto& v = dirs[t.indices[j] - 1];
    m.col(j) << v[0], v[1], v[2];
  }
  const Eigen::Matrix3d inv = m.inverse();
  for (int r = 0; r < 3; ++r) {
    for (int c2 = 0; c2 < 3; ++c2) t.matrix[3 * r + c2] = static_cast<float>(inv(r, c2));
  }
  return t;
}

// The octahedron: pairs 1..6 at +x, -x, +y, -y, +z, -z; pair i has left[0] = i
// and right[1] = -i.
inline SystemData octahedron(bool closed = true) {
  const std::vector<std::array<float, 3>> dirs = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0},
                                                  {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  SystemData d;
  std::memcpy(d.tag, "TEST", 4);
  d.hrirLength = kHrirLength;
  d.tableA.assign(6, 0.0f);
  d.tableB.assign(6, 0.0f);
  d.left.assign(6 * kHrirLength, 0.0f);
  d.right.assign(6 * kHrirLength, 0.0f);
  for (int i = 0; i < 6; ++i) {
    d.left[i * kHrirLength] = float(i + 1);
    d.right[i * kHrirLength + 1] = -float(i + 1);
  }
  const int faces[8][3] = {{1, 3, 5}, {3, 2, 5}, {2, 4, 5}, {4, 1, 5},
                           {3, 1, 6}, {2, 3, 6}, {4, 2, 6}, {1, 4, 6}};
  // The open mesh leaves out the last two faces, those between -y and -z, so directions such as
  // (-1, -1, -1) have no triangle.
  for (int f = 0; f < (closed ? 8 : 6); ++f) d.triangles.push_back(triangleOf(dirs, faces[f][0], faces[f][1], faces[f][2]));
  // Runs last because neighbours are found among the faces already in the list.
  buildTriangleAdjacency(d);
  return d;
}
