// zp3d-render: renders a mono, stereo, 5.1 or 7.1 WAV file at 48000 Hz to
// binaural stereo with the plug-in's 3D engine, without the plug-in frame.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/paths.h"
#include "render.h"

namespace {

const char kUsage[] =
    "usage: zp3d-render [options] INPUT.wav OUTPUT.wav\n"
    "  --data DIR          folder with ZP3DSystem.bin and the EqConfig files\n"
    "                      (default: the build's data folder beside the tools)\n"
    "  --model NAME|N      headset model: Yarrin, Arvo, Belk, Cindra, Dask, Evrin or 0..5\n"
    "                      (default: the model-independent EqConfig.xml)\n"
    "  --head-size METRES  head size, for example 0.152\n"
    "  --head-preset N     0 small (0.1143 m), 1 medium (0.1524 m), 2 large (0.1778 m)\n"
    "  --orientation CSV   head orientation track: rows of time,w,x,y,z (seconds; the head's\n"
    "                      rotation in the room, x ahead, y left, z up)\n"
    "  --bypass            plain stereo downmix with the bypass equalisers\n"
    "  --block N           frames per block (default 480)\n"
    "  --stats             print the time per block and the real-time factor\n"
    "  --fft-wisdom FILE   measured FFT plans: read FILE, measure the sizes it lacks while\n"
    "                      preparing (about a second each) and write FILE back\n";

// Accepts a whole decimal number of at most 32 bits and leaves out untouched on failure.
bool parseUnsigned(const std::string& s, uint32_t& out) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(s.c_str(), &end, 10);
  // strtoul stops at the first odd character, so "480x" leaves end on the x. An empty string would
  // pass that test and needs its own, and a leading minus is refused because strtoul would wrap it
  // to a large positive value.
  if (s.empty() || *end != '\0' || v > 0xffffffffUL || s[0] == '-') return false;
  out = static_cast<uint32_t>(v);
  return true;
}

}  // namespace

// Exit code 2 means a bad command line, 1 a failed render and 0 success or help. Options and file
// names may be mixed in any order, and a repeated option overrides the earlier one.
int main(int argc, char** argv) {
  zp3drender::RenderOptions o;
  // Relative to the program rather than the working directory, and set before the loop so that
  // --data can replace it.
  o.dataFolder = kwplat::programFolder() + "/../../data";
  std::string files[2];
  int fileCount = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Captures i by reference, so taking a value also moves the loop past it. The next word is
    // taken even if it starts with a dash, and a missing one ends the program here.
    auto value = [&](std::string& v) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "zp3d-render: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      v = argv[++i];
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--data") {
      value(o.dataFolder);
    } else if (a == "--model") {
      value(v);
      o.model = zp3drender::modelNumber(v);
      if (!o.model) {
        std::fprintf(stderr, "zp3d-render: unknown model %s\n", v.c_str());
        return 2;
      }
    } else if (a == "--head-size") {
      value(v);
      char* end = nullptr;
      const float m = std::strtof(v.c_str(), &end);
      // Refuses trailing text such as "0.152m", which strtof alone would read as 0.152.
      if (v.empty() || *end != '\0') {
        std::fprintf(stderr, "zp3d-render: head size %s is no number\n", v.c_str());
        return 2;
      }
      o.headSize = m;
    } else if (a == "--head-preset") {
      value(v);
      uint32_t p;
      if (!parseUnsigned(v, p)) {
        std::fprintf(stderr, "zp3d-render: head preset %s is no number\n", v.c_str());
        return 2;
      }
      o.headPreset = p;
    } else if (a == "--orientation") {
      value(o.orientationFile);
    } else if (a == "--bypass") {
      o.bypass = true;
    } else if (a == "--block") {
      value(v);
      if (!parseUnsigned(v, o.blockFrames)) {
        std::fprintf(stderr, "zp3d-render: block size %s is no number\n", v.c_str());
        return 2;
      }
    } else if (a == "--fft-wisdom") {
      value(o.fftWisdom);
    } else if (a == "--stats") {
      // Must follow the known options, since it catches whatever else starts with a dash. A lone
      // "-" is let through as a file name.
      o.stats = true;
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      std::fprintf(stderr, "zp3d-render: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    } else if (fileCount < 2) {
      // The first name is the input, the second the output.
      files[fileCount++] = a;
    } else {
      std::fprintf(stderr, "zp3d-render: too many files\n%s", kUsage);
      return 2;
    }
  }
  // Only too few names can get here, as a third one already ended the loop.
  if (fileCount != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  o.input = files[0];
  o.output = files[1];
  zp3drender::RenderStats stats;
  std::string error;
  if (!zp3drender::renderFile(o, stats, error)) {
    std::fprintf(stderr, "zp3d-render: %s\n", error.c_str());
    return 1;
  }
  // Statistics go to stdout and errors to stderr, so the two can be redirected apart.
  if (o.stats) std::fputs(zp3drender::describeStats(stats, o.blockFrames).c_str(), stdout);
  return 0;
}
