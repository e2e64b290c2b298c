// The offline binaural renderer: a WAV file through the 3D engine, block by
// block, exactly as the plug-in would run it on the audio thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/zp3d-render/orientation_csv.h"

namespace zp3drender {

inline constexpr uint32_t kSampleRate = 48000;

struct RenderOptions {
  std::string input, output;
  std::string dataFolder;            // ZP3DSystem.bin and the EqConfig files
  std::optional<uint32_t> model;     // 0 Yarrin .. 5 Evrin
  std::optional<float> headSize;     // metres
  std::optional<uint32_t> headPreset;
  std::string orientationFile;
  bool bypass = false;
  uint32_t blockFrames = 480;
  bool stats = false;
  // FFTW wisdom file: read before the engine is built; sizes it lacks are
  // measured while the engine prepares (not while it renders) and the file is
  // written back, so that later runs start with measured plans at once.
  std::string fftWisdom;
};

struct RenderStats {
  uint64_t frames = 0;
  uint32_t channels = 0;
  double initMicros = 0;            // the engine's init, before the first block
  std::vector<double> blockMicros;  // time of each process() call
  double processSeconds = 0;        // sum of blockMicros
  double wallSeconds = 0;           // with file reading and writing
};

// The model number of a name ("Belk") or a number ("2"); nothing when unknown.
std::optional<uint32_t> modelNumber(const std::string& text);

// Renders options.input into options.output (32-bit float stereo WAV). The
// output appears only when the whole render succeeded. False with a reason.
[[nodiscard]] bool renderFile(const RenderOptions& options, RenderStats& stats, std::string& error);

// Mean, median, 99th percentile and maximum of the block times, and the
// real-time factor.
std::string describeStats(const RenderStats& stats, uint32_t blockFrames);

}  // namespace zp3drender
