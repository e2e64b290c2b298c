// Builds the plug-in's HRIR and VBAP data file from a SOFA HRTF set:
//   zp3d-mkdata <set.sofa> <ZP3DSystem.bin>
//   zp3d-mkdata --unit-calibration <file.cal>   (a calibration pair of unit impulses)
//
// The renderer adds the interaural and distance delays itself and fades in the
// first ten samples of every shifted response, so the stored responses are
// time-aligned (each ear's onset moved to one common pre-delay) with that onset
// well after the fade-in. Directions get a closed triangle mesh (the convex hull
// of the unit vectors, with a synthetic vertex at the bottom where the set has
// no measurements) and each triangle the inverse of its vertex matrix. The set
// is diffuse-field equalised (see diffuse_field.h).
#include <mysofa.h>

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "apo/src/zp_sysconfig/system_data.h"
#include "diffuse_field.h"

namespace {

constexpr double kOutputRate = 48000.0;
constexpr int kPreDelay = 24;           // common onset, samples
constexpr double kOnsetThreshold = 0.1;  // of the response's peak magnitude
// The diffuse-field equaliser and the length of an equalised response. With
// the interaural delay added (at most about 75 samples) a response stays within
// two partitions of a 480-frame block, as the raw ones did, so the equalised
// set costs the renderer nothing.
constexpr size_t kEqualiserTaps = 512;
constexpr double kEqualiserLowHz = 120.0;
constexpr double kEqualiserHighHz = 16000.0;
constexpr double kEqualiserMaxDb = 24.0;
constexpr size_t kResponseTaps = 880;
constexpr size_t kResponseFade = 64;

struct Direction {
  Eigen::Vector3d unit;
  double azimuthDeg;
  double elevationDeg;
  std::vector<float> left, right;
};

int onsetOf(const std::vector<float>& h) {
  float peak = 0;
  for (float v : h) peak = std::max(peak, std::abs(v));
  for (size_t i = 0; i < h.size(); ++i) {
    if (std::abs(h[i]) >= kOnsetThreshold * peak) return static_cast<int>(i);
  }
  return 0;
}

std::vector<float> aligned(const float* ir, size_t n) {
  std::vector<float> src(ir, ir + n);
  const int shift = kPreDelay - onsetOf(src);
  std::vector<float> out(kHrirLength, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    const long j = static_cast<long>(i) + shift;
    if (j >= 0 && j < static_cast<long>(kHrirLength)) out[j] = src[i];
  }
  return out;
}

// Incremental 3-D convex hull; faces wound anticlockwise seen from outside.
std::vector<std::array<int, 3>> convexHull(const std::vector<Eigen::Vector3d>& p) {
  struct Face {
    std::array<int, 3> v;
    Eigen::Vector3d n;
    double d;
    bool alive;
  };
  const double eps = 1e-10;
  auto makeFace = [&](int a, int b, int c) {
    Face f{{a, b, c}, (p[b] - p[a]).cross(p[c] - p[a]).normalized(), 0, true};
    f.d = f.n.dot(p[a]);
    return f;
  };
  const int n = static_cast<int>(p.size());
  // A first tetrahedron from well-spread points.
  int i0 = 0, i1 = 0, i2 = 0, i3 = 0;
  double best = -1;
  for (int i = 1; i < n; ++i) {
    if ((p[i] - p[i0]).norm() > best) best = (p[i] - p[i0]).norm(), i1 = i;
  }
  best = -1;
  for (int i = 0; i < n; ++i) {
    const double dist = (p[i] - p[i0]).cross(p[i1] - p[i0]).norm();
    if (dist > best) best = dist, i2 = i;
  }
  const Eigen::Vector3d nrm = (p[i1] - p[i0]).cross(p[i2] - p[i0]);
  best = -1;
  for (int i = 0; i < n; ++i) {
    const double dist = std::abs(nrm.dot(p[i] - p[i0]));
    if (dist > best) best = dist, i3 = i;
  }
  std::vector<Face> faces;
  const Eigen::Vector3d centre = (p[i0] + p[i1] + p[i2] + p[i3]) / 4.0;
  for (auto tri : {std::array<int, 3>{i0, i1, i2}, {i0, i1, i3}, {i0, i2, i3}, {i1, i2, i3}}) {
    Face f = makeFace(tri[0], tri[1], tri[2]);
    if (f.n.dot(centre) - f.d > 0) f = makeFace(tri[0], tri[2], tri[1]);
    faces.push_back(f);
  }
  for (int i = 0; i < n; ++i) {
    if (i == i0 || i == i1 || i == i2 || i == i3) continue;
    std::map<std::pair<int, int>, int> edges;  // directed edges of visible faces
    bool any = false;
    for (Face& f : faces) {
      if (!f.alive || f.n.dot(p[i]) - f.d <= eps) continue;
      any = true;
      f.alive = false;
      for (int k = 0; k < 3; ++k) edges[{f.v[k], f.v[(k + 1) % 3]}]++;
    }
    if (!any) continue;
    for (const auto& [e, count] : edges) {
      if (edges.count({e.second, e.first}) == 0) faces.push_back(makeFace(e.first, e.second, i));
    }
    faces.erase(std::remove_if(faces.begin(), faces.end(), [](const Face& f) { return !f.alive; }),
                faces.end());
  }
  std::vector<std::array<int, 3>> out;
  for (const Face& f : faces) out.push_back(f.v);
  return out;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

int unitCalibration(const std::string& path) {
  std::vector<float> both(2 * kHrirLength, 0.0f);
  both[0] = 1.0f;
  both[kHrirLength] = 1.0f;
  std::vector<uint8_t> bytes(both.size() * sizeof(float));
  std::memcpy(bytes.data(), both.data(), bytes.size());
  if (!writeFile(path, bytes)) {
    std::fprintf(stderr, "zp3d-mkdata: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--unit-calibration") return unitCalibration(argv[2]);
  if (argc != 3) {
    std::fprintf(stderr, "usage: zp3d-mkdata <set.sofa> <ZP3DSystem.bin>\n"
                         "       zp3d-mkdata --unit-calibration <file.cal>\n");
    return 2;
  }
  int err = 0;
  MYSOFA_HRTF* hrtf = mysofa_load(argv[1], &err);
  if (hrtf == nullptr || err != MYSOFA_OK) {
    std::fprintf(stderr, "zp3d-mkdata: cannot read %s (libmysofa error %d)\n", argv[1], err);
    return 1;
  }
  if (hrtf->R != 2 || hrtf->M == 0) {
    std::fprintf(stderr, "zp3d-mkdata: expected two receivers\n");
    mysofa_free(hrtf);
    return 1;
  }
  if (mysofa_resample(hrtf, static_cast<float>(kOutputRate)) != MYSOFA_OK) {
    std::fprintf(stderr, "zp3d-mkdata: resampling to 48000 Hz failed\n");
    mysofa_free(hrtf);
    return 1;
  }
  mysofa_tocartesian(hrtf);
  const unsigned N = hrtf->N;
  std::vector<Direction> dirs;
  for (unsigned m = 0; m < hrtf->M; ++m) {
    const float* c = &hrtf->SourcePosition.values[3 * m];
    Eigen::Vector3d u(c[0], c[1], c[2]);
    if (u.norm() <= 0) continue;
    u.normalize();
    bool duplicate = false;
    for (const Direction& d : dirs) duplicate = duplicate || d.unit.dot(u) > 1.0 - 1e-9;
    if (duplicate) continue;
    Direction d;
    d.unit = u;
    d.azimuthDeg = std::fmod(std::atan2(u.y(), u.x()) * 180.0 / M_PI + 360.0, 360.0);
    d.elevationDeg = std::asin(std::clamp(u.z(), -1.0, 1.0)) * 180.0 / M_PI;
    const float* ir = &hrtf->DataIR.values[size_t(m) * 2 * N];
    d.left = aligned(ir, N);
    d.right = aligned(ir + N, N);
    dirs.push_back(std::move(d));
  }
  mysofa_free(hrtf);

  // Close the sphere: a vertex straight down with the mean of the lowest ring.
  double lowest = 90;
  for (const Direction& d : dirs) lowest = std::min(lowest, d.elevationDeg);
  if (lowest > -89.0) {
    Direction nadir;
    nadir.unit = Eigen::Vector3d(0, 0, -1);
    nadir.azimuthDeg = 0;
    nadir.elevationDeg = -90;
    nadir.left.assign(kHrirLength, 0.0f);
    nadir.right.assign(kHrirLength, 0.0f);
    int count = 0;
    for (const Direction& d : dirs) {
      if (d.elevationDeg > lowest + 0.5) continue;
      ++count;
      for (size_t i = 0; i < kHrirLength; ++i) {
        nadir.left[i] += d.left[i];
        nadir.right[i] += d.right[i];
      }
    }
    for (size_t i = 0; i < kHrirLength; ++i) {
      nadir.left[i] /= float(count);
      nadir.right[i] /= float(count);
    }
    dirs.push_back(std::move(nadir));
  }

  // Diffuse-field equalisation: the set divided by its power average over every
  // direction and both ears, so that sound from everywhere at once keeps its
  // timbre and only the differences between directions remain.
  zp3ddata::PowerAverage average;
  for (const Direction& d : dirs) {
    average.add(d.left.data(), d.left.size());
    average.add(d.right.data(), d.right.size());
  }
  const std::vector<double> equaliser = zp3ddata::diffuseFieldEqualiser(
      average.mean(), kEqualiserTaps, kEqualiserLowHz, kEqualiserHighHz, kEqualiserMaxDb);
  for (Direction& d : dirs) {
    d.left = zp3ddata::equalise(d.left, equaliser, kResponseTaps, kResponseFade);
    d.right = zp3ddata::equalise(d.right, equaliser, kResponseTaps, kResponseFade);
  }

  std::vector<Eigen::Vector3d> points;
  for (const Direction& d : dirs) points.push_back(d.unit);
  const auto hull = convexHull(points);

  SystemData data;
  std::memcpy(data.tag, "ZP3D", 4);
  data.name = "MIT KEMAR normal pinna, 48 kHz, time-aligned, diffuse-field equalised";
  data.hrirLength = kHrirLength;
  for (const Direction& d : dirs) {
    data.tableA.push_back(static_cast<float>(d.azimuthDeg));
    data.tableB.push_back(static_cast<float>(d.elevationDeg));
    data.left.insert(data.left.end(), d.left.begin(), d.left.end());
    data.right.insert(data.right.end(), d.right.begin(), d.right.end());
  }
  for (const auto& f : hull) {
    TriangleRecord t{};
    Eigen::Matrix3d m;
    for (int j = 0; j < 3; ++j) {
      t.indices[j] = f[j] + 1;
      m.col(j) = points[f[j]];
    }
    const Eigen::Matrix3d inv = m.inverse();
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) t.matrix[3 * r + c] = static_cast<float>(inv(r, c));
    }
    data.triangles.push_back(t);
  }
  data.text = "Built from the MIT KEMAR HRTF measurements (Gardner and Martin), resampled to "
              "48000 Hz, onsets aligned at sample 24, diffuse-field equalised (minimum phase).";
  if (!writeFile(argv[2], serializeSystemData(data))) {
    std::fprintf(stderr, "zp3d-mkdata: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("zp3d-mkdata: %zu directions, %zu triangles -> %s\n", dirs.size(), hull.size(), argv[2]);
  return 0;
}
