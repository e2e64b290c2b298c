// apohost_latency: the live path's latency, from a sound rendered by the
// virtual 7.1 sink to the same sound rendered by the headset's sink.
//
// Both sinks' monitors are recorded at once; every block read is stamped with
// the time its last frame was captured (the read time less the stream's
// latency), which puts both recordings on one clock. Short noise bursts are
// played into the virtual sink; each is found in the virtual sink's recording
// and then in the headset's by cross-correlation, and the difference of the
// two times is the path's latency: the host's recording of the virtual sink,
// its 480-frame block, the plug-in, and the margin of silence it keeps queued
// ahead on the headset's sink, with the server's own buffering of both. The
// plug-in runs without a service, on its bypass path, which adds no delay of
// its own. The bursts are listed in turn: a stall that the host did not
// recover from would show as a latency that steps up from one burst to a
// later one and stays. The host's own count of underruns and dropped blocks
// follows the figures.
#include <pulse/error.h>
#include <pulse/simple.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/tests/pulse_daemon.h"
#include "platform/thread.h"
#include "tools/apohost/host.h"
#include "tools/apohost/live.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kRate = apohost::kSampleRate;
constexpr uint32_t kBlock = apohost::kBlockFrames;
constexpr char kChannelOrder[] = "front-left,front-right,front-center,lfe,rear-left,rear-right,side-left,side-right";
constexpr int kBursts = 20;
constexpr size_t kBurstFrames = 256;

struct SimpleCloser {
  void operator()(pa_simple* s) const { pa_simple_free(s); }
};
using Simple = std::unique_ptr<pa_simple, SimpleCloser>;

// One monitor's recording of its first channel, with the clock time at which
// its first frame was captured.
class TimedRecording {
 public:
  bool open(const std::string& server, const std::string& source, uint8_t channels, std::string& why) {
    channels_ = channels;
    pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, apohost::kSampleRate, channels};
    pa_buffer_attr attr{static_cast<uint32_t>(-1), 0, 0, 0, static_cast<uint32_t>(kBlock * channels * sizeof(float))};
    pa_channel_map map;
    if (channels == 8) pa_channel_map_parse(&map, kChannelOrder);
    else pa_channel_map_init_stereo(&map);
    int rc = 0;
    stream_.reset(pa_simple_new(server.c_str(), "apohost_latency", PA_STREAM_RECORD, source.c_str(), "probe", &spec,
                                &map, &attr, &rc));
    if (!stream_) why = source + ": " + pa_strerror(rc);
    return stream_ != nullptr;
  }
  void start() {
    thread_ = kwplat::startThread([this] { run(); });
  }
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  const std::vector<float>& samples() const { return samples_; }
  // The median over all blocks of (capture time of the block's last frame
  // less the frames before it): one clock time for frame 0.
  double startSeconds() const {
    std::vector<double> s = starts_;
    if (s.empty()) return 0;
    std::nth_element(s.begin(), s.begin() + s.size() / 2, s.end());
    return s[s.size() / 2];
  }

 private:
  void run() {
    std::vector<float> block(size_t{kBlock} * channels_);
    int rc = 0;
    while (!stop_) {
      if (pa_simple_read(stream_.get(), block.data(), block.size() * sizeof(float), &rc) < 0) return;
      const pa_usec_t latency = pa_simple_get_latency(stream_.get(), &rc);
      const double now = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
      for (uint32_t f = 0; f < kBlock; ++f) samples_.push_back(block[size_t{f} * channels_]);
      if (latency != static_cast<pa_usec_t>(-1))
        starts_.push_back(now - latency / 1e6 - static_cast<double>(samples_.size() - 1) / kRate);
    }
  }

  Simple stream_;
  uint8_t channels_ = 1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::vector<float> samples_;
  std::vector<double> starts_;
};

// Where `pattern` fits `signal` best among the starts from..to (normalised
// cross-correlation), and how well.
std::pair<size_t, double> bestFit(const std::vector<float>& signal, const std::vector<float>& pattern, size_t from,
                                  size_t to) {
  size_t best = from;
  double bestScore = -1;
  double pp = 0;
  for (float v : pattern) pp += double(v) * v;
  for (size_t at = from; at <= to && at + pattern.size() <= signal.size(); ++at) {
    double sp = 0, ss = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
      sp += double(signal[at + i]) * pattern[i];
      ss += double(signal[at + i]) * signal[at + i];
    }
    const double score = ss > 0 && pp > 0 ? sp / std::sqrt(ss * pp) : 0;
    if (score > bestScore) bestScore = score, best = at;
  }
  return {best, bestScore};
}

bool sinkExists(const kwtest::PulseDaemon& d, const std::string& name) {
  return d.run({"pactl", "list", "short", "sinks"}).find(name + "\t") != std::string::npos;
}

}  // namespace

int main() {
  if (!std::filesystem::exists(std::string(KW_DATA_DIR) + "/ZP3DSystem.bin")) {
    std::printf("live path latency: not measured (no HRIR data file was built)\n");
    return 0;
  }
  kwtest::PulseDaemon daemon;
  std::string why;
  if (!daemon.start({"module-null-sink sink_name=kw_hs rate=48000 format=float32le channels=2 "
                     "sink_properties='device.description=\"KAV Velmora Belk Headset\"'"},
                    why)) {
    std::printf("live path latency: not measured (no private %s: %s)\n", kwtest::PulseDaemon::serverName(),
                why.c_str());
    return 0;
  }
  // No service for the plug-in: an empty pipe folder of its own.
  for (const char* d : {"/ipc", "/plugin"}) std::filesystem::create_directory(daemon.dir() + d);
  std::filesystem::permissions(daemon.dir() + "/ipc", std::filesystem::perms(0700));
  ::setenv("KW_IPC_DIR", (daemon.dir() + "/ipc").c_str(), 1);
  for (const char* v : {"KW_REGISTRY_ROOT", "KW_TEMP_DIR", "KW_SERVICE_DIR"})
    ::setenv(v, (daemon.dir() + "/plugin").c_str(), 1);
  ::setenv("KW_ZP3D_SettingsDir", KW_DATA_DIR, 1);

  pid_t host = -1;
  daemon.run({APOHOST_PROGRAM, "live", "--plugin", BRANDLE_PATH, "--sink", "kw_hs", "--seconds", "120"}, &host);
  const std::string virtualSink = apohost::virtualSinkName("kw_hs");
  bool up = false;
  for (int i = 0; i < 400 && !(up = sinkExists(daemon, virtualSink)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  auto endHost = [&] {
    kill(host, SIGTERM);
    int status = 0;
    waitpid(host, &status, 0);
  };
  if (!up) {
    endHost();
    std::printf("live path latency: not measured (the host made no virtual sink)\n");
    return 1;
  }

  TimedRecording in, out;
  if (!in.open(daemon.server(), virtualSink + ".monitor", 8, why) || !out.open(daemon.server(), "kw_hs.monitor", 2, why)) {
    endHost();
    std::printf("live path latency: not measured (%s)\n", why.c_str());
    return 1;
  }
  pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, apohost::kSampleRate, 8};
  pa_channel_map map;
  pa_channel_map_parse(&map, kChannelOrder);
  int rc = 0;
  Simple play(pa_simple_new(daemon.server().c_str(), "apohost_latency", PA_STREAM_PLAYBACK, virtualSink.c_str(),
                            "bursts", &spec, &map, nullptr, &rc));
  if (!play) {
    endHost();
    std::printf("live path latency: not measured (cannot play: %s)\n", pa_strerror(rc));
    return 1;
  }
  in.start();
  out.start();

  // Half a second of silence, then a burst of noise on the front left every
  // half second: far apart, so no burst is taken for another.
  std::mt19937 gen(3);
  std::uniform_real_distribution<float> d(-0.5f, 0.5f);
  std::vector<float> burst(kBurstFrames);
  for (float& v : burst) v = d(gen);
  const size_t gap = 24000;
  std::vector<float> chunk(gap * 8, 0.0f);
  (void)pa_simple_write(play.get(), chunk.data(), chunk.size() * sizeof(float), &rc);
  for (int b = 0; b < kBursts; ++b) {
    std::fill(chunk.begin(), chunk.end(), 0.0f);
    for (size_t i = 0; i < kBurstFrames; ++i) chunk[i * 8] = burst[i];
    (void)pa_simple_write(play.get(), chunk.data(), chunk.size() * sizeof(float), &rc);
  }
  (void)pa_simple_drain(play.get(), &rc);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  in.stop();
  out.stop();
  play.reset();
  endHost();

  // Each burst in the virtual sink's recording, then in the headset's.
  const std::vector<float>& a = in.samples();
  const std::vector<float>& h = out.samples();
  const double inStart = in.startSeconds(), outStart = out.startSeconds();
  std::vector<double> lags;
  double worstFit = 1;
  size_t from = 0, played = 0;
  for (int b = 0; b < kBursts; ++b) {
    size_t onset = from;
    while (onset < a.size() && std::fabs(a[onset]) < 1e-3f) ++onset;
    if (onset + kBurstFrames > a.size()) break;
    const auto [at, fitIn] = bestFit(a, burst, onset > 480 ? onset - 480 : 0, onset + 480);
    const double t = inStart + at / kRate;
    // Up to half a second later on the headset.
    const double first = (t - outStart) * kRate;
    const size_t lo = first > 0 ? static_cast<size_t>(first) : 0;
    const auto [heard, fitOut] = bestFit(h, burst, lo, lo + 24000);
    // A burst cut by an underrun is not taken.
    if (fitIn > 0.99 && fitOut > 0.9) {
      worstFit = std::min(worstFit, fitOut);
      lags.push_back((outStart + heard / kRate - t) * 1000.0);
    }
    ++played;
    from = at + gap / 2;
  }
  if (lags.empty()) {
    std::printf("live path latency: none of %zu bursts reached the headset\n", played);
    return 1;
  }
  std::vector<double> sorted = lags;
  std::sort(sorted.begin(), sorted.end());
  const double blockMs = 1000.0 * kBlock / kRate;
  std::printf("live path latency (%s), virtual sink to headset sink, %zu of %zu bursts found on the headset by "
              "correlation (worst fit %.3f; the others were cut by underruns):\n",
              kwtest::PulseDaemon::serverName(), lags.size(), played, worstFit);
  // Nearest rank: the burst that nine in ten are no later than. The median
  // alone hides a path that is usually quick but often a block late.
  const double median = sorted[sorted.size() / 2];
  const double p90 = sorted[(sorted.size() * 9 + 9) / 10 - 1];
  std::printf("  median %.1f ms (%.1f blocks), 90th percentile %.1f ms (%.1f blocks), best %.1f ms (%.1f blocks), "
              "worst %.1f ms (%.1f blocks)\n",
              median, median / blockMs, p90, p90 / blockMs, sorted.front(), sorted.front() / blockMs, sorted.back(),
              sorted.back() / blockMs);
  std::printf("  each burst in turn (ms):");
  for (double l : lags) std::printf(" %.1f", l);
  std::printf("\n");
  // What the host said of its run (underruns, blocks dropped) is in the daemon's log.
  std::ifstream log(daemon.dir() + "/daemon.log");
  for (std::string line; std::getline(log, line);)
    if (const size_t at = line.find("apohost:"); at != std::string::npos) std::printf("%s\n", line.c_str() + at);
  std::printf("  the host's own share: the block it collects (%.1f ms) and the margin it keeps queued ahead on the "
              "headset's sink (its last width above); the rest is the server's buffering of the host's recording and "
              "playback\n",
              blockMs);
  return 0;
}
