// Samples per second through the head tracker's orientation stage, raw and
// recentred (the relative path does three more quaternion products).
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "modules/headtracker/orientation.h"

namespace {

// Times one run of synthetic reports through sampleFromReport and returns reports per second. main
// calls it twice on the same object, switching to the relative path in between with
// recenter(true), so the raw run has to come first. The sum of the results goes out through sink,
// which main prints, so the optimizer cannot drop the work.
double samplesPerSecond(Wendrel::HeadOrientation& o, int count, float& sink) {
  std::array<uint8_t, 54> report{};
  report[0] = 0x26;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    // Varies the input from round to round: i = 1 gives 16383 (0x3FFF), stored low byte first as
    // FF, 3F.
    const int16_t w = static_cast<int16_t>(16384 - (i & 255));
    report[10] = static_cast<uint8_t>(w & 0xFF);
    report[11] = static_cast<uint8_t>(w >> 8);
    report[12] = static_cast<uint8_t>(i & 0x7F);
    Wendrel::Quaternion q;
    o.sampleFromReport(report.data(), report.size(), q);
    sink += q.w + q.x;
  }
  return count / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 10'000'000;
  float sink = 0;
  Wendrel::HeadOrientation o;
  const double raw = samplesPerSecond(o, count, sink);
  o.recenter(true);
  const double relative = samplesPerSecond(o, count, sink);
  std::printf("orientation stage, %d reports each\n", count);
  std::printf("raw       %12.0f samples/s\n", raw);
  std::printf("recentred %12.0f samples/s\n", relative);
  std::printf("(checksum %g)\n", double(sink));
  return 0;
}
