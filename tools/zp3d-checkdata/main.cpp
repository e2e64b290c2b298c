// Checks an HRIR and VBAP data file the way the renderer will use it:
//   zp3d-checkdata <ZP3DSystem.bin> [random directions, default 100000]
// It reads the file with the plug-in's own reader, checks that the mesh closes
// around the sphere (three neighbours per triangle, V - E + F = 2, every pair
// used), that the triangle walk from the first triangle places every random
// direction within T + 1 steps, and that a direction at a vertex gives back
// that vertex's pair, and that the set's diffuse-field average is flat. Exit
// code 0 when all hold.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>

#include "apo/src/zp_commondsp/hrtf.h"
#include "diffuse_field.h"

namespace {
constexpr double kFlatFromHz = 200.0;
constexpr double kFlatToHz = 10000.0;
constexpr double kFlatDb = 2.0;
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: zp3d-checkdata <ZP3DSystem.bin> [directions]\n");
    return 2;
  }
  const long directions = argc == 3 ? std::atol(argv[2]) : 100000;
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  SystemData d;
  std::string error;
  if (!parseSystemData(bytes.data(), bytes.size(), d, error)) {
    std::printf("FAIL read: %s\n", error.c_str());
    return 1;
  }
  int failures = 0;
  const int32_t N = d.pairCount();
  const auto T = static_cast<int64_t>(d.triangles.size());
  std::printf("name \"%s\": N %d, L %u, T %lld\n", d.name.c_str(), N, d.hrirLength, (long long)T);

  int64_t open = 0;
  std::set<std::pair<int32_t, int32_t>> edges;
  std::set<int32_t> used;
  for (int64_t t = 0; t < T; ++t) {
    for (int k = 0; k < 3; ++k) {
      if (d.nodes[t].neighbours[k] < 0) ++open;
      const int32_t a = d.triangles[t].indices[k], b = d.triangles[t].indices[(k + 1) % 3];
      edges.insert({std::min(a, b), std::max(a, b)});
      used.insert(a);
    }
  }
  const int64_t euler = static_cast<int64_t>(used.size()) - static_cast<int64_t>(edges.size()) + T;
  std::printf("mesh: %lld open edges, V %zu, E %zu, F %lld, V - E + F = %lld\n", (long long)open,
              used.size(), edges.size(), (long long)T, (long long)euler);
  if (open != 0 || euler != 2) {
    std::printf("FAIL mesh is not closed\n");
    ++failures;
  } else {
    std::printf("mesh closed\n");
  }
  if (static_cast<int32_t>(used.size()) != N) {
    std::printf("FAIL %d pairs are in no triangle\n", N - static_cast<int32_t>(used.size()));
    ++failures;
  }

  std::mt19937 rng(20240601);
  std::normal_distribution<float> g(0.0f, 1.0f);
  long located = 0;
  uint32_t maxSteps = 0;
  for (long i = 0; i < directions; ++i) {
    float v[3] = {g(rng), g(rng), g(rng)};
    if (v[0] == 0 && v[1] == 0 && v[2] == 0) v[0] = 1;
    const VbapResult r = ZPVbap::walk(d, v);
    if (r.found && r.steps <= T + 1) ++located;
    maxSteps = std::max(maxSteps, r.steps);
  }
  std::printf("walk: %ld of %ld random directions located, at most %u steps\n", located, directions,
              maxSteps);
  if (located != directions) {
    std::printf("FAIL some directions were not located\n");
    ++failures;
  }

  // A vertex's own direction gives its own pair back.
  int32_t badVertices = 0;
  float worst = 0;
  for (int32_t k = 1; k <= N; ++k) {
    const float az = d.tableA[k - 1] * static_cast<float>(M_PI / 180.0);
    const float el = d.tableB[k - 1] * static_cast<float>(M_PI / 180.0);
    const float v[3] = {std::cos(el) * std::cos(az), std::cos(el) * std::sin(az), std::sin(el)};
    const VbapResult r = ZPVbap::walk(d, v);
    if (!r.found) {
      ++badVertices;
      continue;
    }
    for (uint32_t i = 0; i < d.hrirLength; ++i) {
      float l = 0;
      for (int j = 0; j < 3; ++j) l += r.gains[j] * d.left[uint64_t(r.vertices[j] - 1) * d.hrirLength + i];
      worst = std::max(worst, std::abs(l - d.left[uint64_t(k - 1) * d.hrirLength + i]));
    }
  }
  std::printf("vertices: %d not reproduced, largest sample error %g\n", badVertices, worst);
  if (badVertices != 0 || worst > 1e-3f) {
    std::printf("FAIL vertex directions do not reproduce their pairs\n");
    ++failures;
  }
  // The renderer fades in the first ten samples of every shifted response and adds
  // the interaural delay itself: onsets must come later, and line up across ears.
  int32_t early = 0, spread = 0;
  for (int32_t k = 0; k < N; ++k) {
    int onset[2] = {0, 0};
    for (int ear = 0; ear < 2; ++ear) {
      const float* h = (ear == 0 ? d.left.data() : d.right.data()) + uint64_t(k) * d.hrirLength;
      float peak = 0;
      for (uint32_t i = 0; i < d.hrirLength; ++i) peak = std::max(peak, std::abs(h[i]));
      while (onset[ear] < int(d.hrirLength) && std::abs(h[onset[ear]]) < 0.1f * peak) ++onset[ear];
      if (onset[ear] < 10) ++early;
    }
    if (std::abs(onset[0] - onset[1]) > 2) ++spread;
  }
  std::printf("onsets: %d responses before sample 10, %d pairs with ears more than 2 samples apart\n",
              early, spread);
  if (early != 0 || spread != 0) {
    std::printf("FAIL responses are not time-aligned after the fade-in\n");
    ++failures;
  }
  // The set is diffuse-field equalised: its power average over every direction
  // and both ears is flat at 0 dB, so the high band meets the low band, which
  // bypasses the rendering at 0 dB, and sound keeps its timbre.
  zp3ddata::PowerAverage average;
  for (int32_t k = 0; k < N; ++k) {
    average.add(d.left.data() + uint64_t(k) * d.hrirLength, d.hrirLength);
    average.add(d.right.data() + uint64_t(k) * d.hrirLength, d.hrirLength);
  }
  const auto bands = zp3ddata::thirdOctaveBands(average.mean(), 100.0, 16000.0);
  std::printf("diffuse-field average (third octaves, dB):");
  int32_t outside = 0;
  for (size_t i = 0; i < bands.size(); ++i) {
    std::printf("%s%.0f Hz %+.1f", i % 6 == 0 ? "\n  " : ", ", bands[i].centreHz, bands[i].levelDb);
    const bool checked = bands[i].centreHz >= kFlatFromHz * 0.99 && bands[i].centreHz <= kFlatToHz * 1.01;
    if (checked && std::abs(bands[i].levelDb) > kFlatDb) ++outside;
  }
  std::printf("\n");
  if (outside != 0) {
    std::printf("FAIL diffuse-field average outside +-%.0f dB in %d bands from %.0f Hz to %.0f Hz\n",
                kFlatDb, outside, kFlatFromHz, kFlatToHz);
    ++failures;
  } else {
    std::printf("diffuse-field average within +-%.0f dB from %.0f Hz to %.0f Hz\n", kFlatDb,
                kFlatFromHz, kFlatToHz);
  }
  std::printf(failures == 0 ? "OK\n" : "FAILED\n");
  return failures == 0 ? 0 : 1;
}
