/*
 * Runs a sound file through the 3D engine in blocks of fixed size and reports how long the blocks
 * took. renderFile checks the options, the orientation track and the input before it builds the
 * engine, and opens its output only once the engine is configured. Samples then go from a run
 * buffer through the engine into a second run buffer and on to a temporary file, which takes the
 * output's name at the end. The timings gather in the caller's RenderStats, which describeStats
 * turns into text afterwards.
 */
#include "render.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "apo/src/zp_commondsp/convolver.h"
#include "apo/src/zp_commondsp/zp3d_magic.h"
#include "apo/src/zp_sysconfig/sysconfig.h"

namespace zp3drender {

namespace {

// Follows symbolic links; a folder or a device of that name counts as missing.
bool fileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Maps a channel count to the engine's layout; kLayoutNone is the answer renderFile turns into an
// error.
uint32_t layoutFor(int channels) {
  switch (channels) {
    case 1: return kLayoutMono;
    case 2: return kLayoutStereo;
    case 6: return kLayout51;
    case 8: return kLayout71;
    default: return kLayoutNone;
  }
}

// unique_ptr skips its deleter on null, so a failed sf_open never reaches sf_close.
struct SndCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};
using SndFile = std::unique_ptr<SNDFILE, SndCloser>;

// Removes a partly written output unless the render got to the end.
struct PendingFile {
  std::string path;
  bool keep = false;
  ~PendingFile() {
    if (!keep && !path.empty()) ::unlink(path.c_str());
  }
};

}  // namespace

// Ignores case and returns the index in the table, so "belk" and "2" both give 2. The text must
// match in full: "02" gives nothing.
std::optional<uint32_t> modelNumber(const std::string& text) {
  static const char* const names[] = {"Yarrin", "Arvo", "Belk", "Cindra", "Dask", "Evrin"};
  for (uint32_t i = 0; i < 6; ++i) {
    std::string lower = names[i], given = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    std::transform(given.begin(), given.end(), given.begin(), ::tolower);
    if (given == lower || given == std::to_string(i)) return i;
  }
  return std::nullopt;
}

// The stats are added to, not cleared, so pass a fresh RenderStats for each render.
bool renderFile(const RenderOptions& o, RenderStats& stats, std::string& error) {
  const auto wallStart = std::chrono::steady_clock::now();
  // The upper limit is also the capacity of the stack buffer `whole` in the block loop, so change
  // both together. A block of 0 frames would keep that loop from advancing.
  if (o.blockFrames == 0 || o.blockFrames > 16384) {
    error = "block size must be 1..16384 frames";
    return false;
  }
  std::vector<OrientationSample> track;
  if (!o.orientationFile.empty()) {
    std::ifstream f(o.orientationFile, std::ios::binary);
    if (!f) {
      error = "cannot read orientation file " + o.orientationFile;
      return false;
    }
    std::stringstream text;
    text << f.rdbuf();
    std::string why;
    if (!parseOrientationCsv(text.str(), track, why)) {
      error = o.orientationFile + ": " + why;
      return false;
    }
  }
  // Written as a negated range so that NaN, which fails every comparison, is refused too.
  if (o.headSize && !(*o.headSize > 0.0f && *o.headSize < 1.0f)) {
    error = "head size must be in metres, above 0 and below 1";
    return false;
  }
  if (o.headPreset && *o.headPreset > 2) {
    error = "head size preset must be 0, 1 or 2";
    return false;
  }

  SF_INFO inInfo{};
  SndFile in(sf_open(o.input.c_str(), SFM_READ, &inInfo));
  if (in == nullptr) {
    error = "cannot read " + o.input + ": " + sf_strerror(nullptr);
    return false;
  }
  if (inInfo.samplerate != static_cast<int>(kSampleRate)) {
    error = o.input + ": " + std::to_string(inInfo.samplerate) + " Hz; the renderer takes 48000 Hz";
    return false;
  }
  const uint32_t layout = layoutFor(inInfo.channels);
  if (layout == kLayoutNone) {
    error = o.input + ": " + std::to_string(inInfo.channels) +
            " channels; the renderer takes mono, stereo, 5.1 or 7.1";
    return false;
  }
  // Bypass may run without the HRIR file.
  if (!o.bypass && !fileExists(o.dataFolder + "/" + kSystemDataFileName)) {
    error = "no HRIR data: " + o.dataFolder + "/" + kSystemDataFileName + " is missing";
    return false;
  }

  ZPSysConfig::setLocalFolder(o.dataFolder);
  ZPSysConfig::setRegistryReader(
      [](const std::string&, const std::string&, uint32_t&, std::vector<uint8_t>&) { return false; });
  if (!o.fftWisdom.empty()) {
    importFftWisdom(o.fftWisdom);  // a first run has none yet
    setFftPlansMeasured(true);
  }
  auto engine = std::make_unique<ZP3DMagic>();
  const uint32_t B = o.blockFrames;
  const auto initStart = std::chrono::steady_clock::now();
  const bool initialised = engine->init(kSampleRate, B, 2, layout);
  // With a wisdom file this time includes measuring the plans that the file lacks.
  stats.initMicros =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - initStart).count();
  if (!o.fftWisdom.empty()) {
    // Done before the result of init is looked at, so a refused stream also leaves measuring
    // switched off. The output is not open yet, so a failed export cannot touch it.
    setFftPlansMeasured(false);
    if (!exportFftWisdom(o.fftWisdom)) {
      error = "cannot write the FFT wisdom file " + o.fftWisdom;
      return false;
    }
  }
  if (!initialised) {
    error = "the engine refused the stream";
    return false;
  }
  if (o.model && !engine->setHeadphoneType(*o.model)) {
    error = "cannot load the equaliser file of model " + std::to_string(*o.model) + " from " +
            o.dataFolder;
    return false;
  }
  // When both are given, the size in metres is set last.
  if (o.headPreset) engine->setHeadSizePreset(*o.headPreset);
  if (o.headSize) engine->setHeadSize(*o.headSize);
  engine->setBypass(o.bypass);

  // Written beside the output and renamed at the end, so that a failed render
  // leaves any earlier output (or the input, named as output) untouched.
  PendingFile pending{o.output + ".part"};
  SF_INFO outInfo{};
  outInfo.samplerate = static_cast<int>(kSampleRate);
  outInfo.channels = 2;
  outInfo.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  // Declared after `pending` and so destroyed before it: on an early return the file is closed
  // first, then unlinked.
  SndFile out(sf_open(pending.path.c_str(), SFM_WRITE, &outInfo));
  if (out == nullptr) {
    error = "cannot write " + o.output + ": " + sf_strerror(nullptr);
    return false;
  }

  const auto channels = static_cast<uint32_t>(inInfo.channels);
  stats.channels = channels;
  // The file is read and written a run of blocks at a time: one call per
  // block (a system call each way) took as long as a fifth of the engine's
  // work on a 60-second file.
  constexpr uint32_t kBlocksPerRun = 64;
  // With the default of 480 frames a run is 30720 frames, or 0.64 s.
  const size_t runFrames = size_t{B} * kBlocksPerRun;
  std::vector<float> inRun(runFrames * channels), outRun(runFrames * 2);
  std::vector<float> inBlock(size_t{B} * channels);
  const auto totalFrames = static_cast<uint64_t>(std::max<sf_count_t>(inInfo.frames, 0));
  // Only a reservation from the header's frame count; the loop itself goes by what the reads
  // deliver.
  stats.blockMicros.reserve(totalFrames / B + 2);
  size_t next = 0;  // next orientation row
  uint64_t done = 0;
  for (;;) {
    const sf_count_t gotRun = sf_readf_float(in.get(), inRun.data(), static_cast<sf_count_t>(runFrames));
    if (gotRun <= 0) break;
    // A run of 1000 frames with blocks of 480 gives steps at 0, 480 and 960, the last with 40
    // frames.
    for (sf_count_t at = 0; at < gotRun; at += B) {
      const sf_count_t got = std::min<sf_count_t>(B, gotRun - at);
      const float* block = &inRun[size_t(at) * channels];
      if (got < static_cast<sf_count_t>(B)) {
        // The file's last, partial block: the rest is silence.
        std::copy(block, block + size_t(got) * channels, inBlock.begin());
        std::fill(inBlock.begin() + got * channels, inBlock.end(), 0.0f);
        block = inBlock.data();
      }
      // The latest row that has begun by the start of this block. The engine
      // turns the loudspeakers, so it gets the head's rotation undone.
      const double t = static_cast<double>(done) / kSampleRate;
      bool turn = false;
      // Times never go back within a track, so one forward pass is enough. If several rows fall
      // due within one block, only the last of them reaches the engine; a row at time 0 applies
      // before the first block.
      while (next < track.size() && track[next].time <= t) {
        ++next;
        turn = true;
      }
      if (turn) {
        const OrientationSample& s = track[next - 1];
        // The conjugate is the inverse rotation up to scale; the track reader does not normalise
        // its rows.
        engine->setHeadOrientation(float(s.w), float(-s.x), float(-s.y), float(-s.z));
      }
      // A partial block still renders a whole one; only its frames are kept.
      float* outBlock = &outRun[size_t(at) * 2];
      float whole[2 * 16384];
      float* target = got < static_cast<sf_count_t>(B) ? whole : outBlock;
      // Only process() is timed, without the orientation update or the copying.
      const auto t0 = std::chrono::steady_clock::now();
      engine->process(block, target);
      const auto t1 = std::chrono::steady_clock::now();
      stats.blockMicros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      if (target != outBlock) std::copy(target, target + size_t(got) * 2, outBlock);
      done += static_cast<uint64_t>(got);
    }
    // Writes as many frames as were read, so the padding of a partial block stays out of the
    // output.
    if (sf_writef_float(out.get(), outRun.data(), gotRun) != gotRun) {
      error = "cannot write " + o.output + ": " + sf_strerror(out.get());
      return false;
    }
  }
  // A read of zero frames ends the loop both at the end of the file and on an error; this tells
  // them apart.
  if (sf_error(in.get()) != SF_ERR_NO_ERROR) {
    error = "cannot read " + o.input + ": " + sf_strerror(in.get());
    return false;
  }
  engine.reset();
  // Closing completes the WAV header, so it must come before the rename.
  out.reset();
  if (std::rename(pending.path.c_str(), o.output.c_str()) != 0) {
    error = "cannot write " + o.output;
    return false;
  }
  pending.keep = true;
  stats.frames = done;
  for (double us : stats.blockMicros) stats.processSeconds += us * 1e-6;
  stats.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  return true;
}

// blockFrames must be the size used for the render, as the budget is worked out from it.
std::string describeStats(const RenderStats& s, uint32_t blockFrames) {
  std::vector<double> t = s.blockMicros;
  if (t.empty()) return "no blocks rendered\n";
  // Taken before the sort, which loses the order of the blocks.
  const double first = t.front();  // what a start costs: the engine's stores are empty
  std::sort(t.begin(), t.end());
  double sum = 0;
  for (double v : t) sum += v;
  const double mean = sum / double(t.size());
  // Nearest rank: 150 blocks give ceil(148.5) = 149, so index 148; a single block gives index 0.
  const double p99 = t[std::min(t.size() - 1, size_t(std::ceil(0.99 * double(t.size()))) - 1)];
  const double median = t[t.size() / 2];
  const double audio = double(s.frames) / kSampleRate;
  // The microseconds of audio in one block: 480 frames give 10000.
  const double budget = 1e6 * blockFrames / kSampleRate;
  char line[512];
  std::snprintf(line, sizeof line,
                "blocks %zu of %u frames (%u channels in): per block mean %.1f us, median %.1f "
                "us, p99 %.1f us, max %.1f us, first %.1f us (budget %.0f us); init %.1f ms\n"
                "audio %.2f s, engine %.3f s, wall %.3f s: real-time factor %.1f (engine), %.1f "
                "(wall)\n",
                t.size(), blockFrames, s.channels, mean, median, p99, t.back(), first, budget, s.initMicros / 1000, audio,
                s.processSeconds, s.wallSeconds,
                s.processSeconds > 0 ? audio / s.processSeconds : 0.0,
                s.wallSeconds > 0 ? audio / s.wallSeconds : 0.0);
  return line;
}

}  // namespace zp3drender
