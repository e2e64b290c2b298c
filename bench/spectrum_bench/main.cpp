// Prints the spectrum path's figures beside their targets:
//  - cost per 10-ms packet of 48 kHz stereo float (fold to mono, the 1201-point
//    transform every 1201 samples, the 60 bands), as a share of one core;
//  - latency from a tone starting to play to its band rising, over a private
//    PulseAudio daemon (the loopback capture of the provider's headset client),
//    the start taken from the server's timing of the game's stream; also from
//    the moment the game wrote it, its own queue included.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include <pulse/pulseaudio.h>

#include "app/audio/audio_clients.h"
#include "app/audio/audio_dev_provider.h"
#include "platform/audio/pulse_audio.h"
#include "platform/audio/wave_format.h"
#include "platform/audio/tests/pulse_daemon.h"

namespace au = kwplat::audio;
using namespace std::chrono_literals;

namespace {

double threadCpuUs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// CPU per 10-ms packet, the transform planned once (as the client does) or
// for every frame (the anchor: what planning per frame would cost).
double packetCost(bool planEveryFrame) {
  constexpr int kPackets = 20000;  // 200 s of audio
  std::vector<float> packet(2 * 480);
  std::optional<FftPlanR2C> plan(std::in_place, kSpectrumPoints);
  std::vector<float> block;
  block.reserve(kSpectrumPoints);
  std::vector<std::complex<double>> spectrum(kSpectrumVectorSize);
  double sink = 0;
  size_t n = 0;
  const double start = threadCpuUs();
  for (int p = 0; p < kPackets; ++p) {
    for (size_t i = 0; i < 480; ++i)
      packet[2 * i] = packet[2 * i + 1] = static_cast<float>(std::sin((p * 480 + i) * 0.1309));
    for (size_t i = 0; i < 480 && block.size() < static_cast<size_t>(kSpectrumPoints); ++i)
      block.push_back((packet[2 * i] + packet[2 * i + 1]) / 2);
    if (block.size() == static_cast<size_t>(kSpectrumPoints)) {
      if (planEveryFrame) plan.emplace(kSpectrumPoints);
      plan->execute(block.data(), spectrum.data(), n);
      sink += spectrumBandHeights(spectrum)[3];
      block.clear();
    }
  }
  const double perPacket = (threadCpuUs() - start) / kPackets;
  return sink < -1e300 ? 0 : perPacket;  // `sink` keeps the work from being optimised away
}

class Watcher : public IVAudioDeviceVolumeCallbacks {
 public:
  void onSpectrumData(const std::vector<std::complex<double>>& s) override {
    const auto bands = spectrumBandHeights(s);
    if (bands[3] > 20.0) {
      std::lock_guard l(m);
      if (!risen) risen = std::chrono::steady_clock::now();
      cv.notify_all();
    }
  }
  std::mutex m;
  std::condition_variable cv;
  std::optional<std::chrono::steady_clock::time_point> risen;
};

// The game: a playback stream of its own on the headset's output, with the
// server's timing, so the moment a written sample starts to play is known
// (now plus the stream's latency: its queue and the sink's own).
class Game {
 public:
  ~Game() {
    if (ml_ == nullptr) return;
    pa_threaded_mainloop_stop(ml_);
    if (stream_ != nullptr) {
      pa_stream_disconnect(stream_);
      pa_stream_unref(stream_);
    }
    if (ctx_ != nullptr) {
      pa_context_disconnect(ctx_);
      pa_context_unref(ctx_);
    }
    pa_threaded_mainloop_free(ml_);
  }
  bool open(const std::string& server, const char* sink) {
    ml_ = pa_threaded_mainloop_new();
    if (ml_ == nullptr || pa_threaded_mainloop_start(ml_) < 0) return false;
    pa_threaded_mainloop_lock(ml_);
    ctx_ = pa_context_new(pa_threaded_mainloop_get_api(ml_), "spectrum-bench-game");
    pa_context_set_state_callback(ctx_, [](pa_context*, void* ml) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(ml), 0); }, ml_);
    bool ok = pa_context_connect(ctx_, server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
    while (ok && pa_context_get_state(ctx_) != PA_CONTEXT_READY) {
      if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(ctx_))) ok = false;
      else pa_threaded_mainloop_wait(ml_);
    }
    if (ok) {
      const pa_sample_spec ss{PA_SAMPLE_FLOAT32LE, 48000, 2};
      stream_ = pa_stream_new(ctx_, "game", &ss, nullptr);
      pa_stream_set_state_callback(stream_, [](pa_stream*, void* ml) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(ml), 0); }, ml_);
      pa_stream_set_write_callback(stream_, [](pa_stream*, size_t, void* ml) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(ml), 0); }, ml_);
      // A game's usual queue: two 10-ms periods.
      pa_buffer_attr attr;
      attr.maxlength = static_cast<uint32_t>(-1);
      attr.tlength = kPeriodBytes * 2;
      attr.prebuf = static_cast<uint32_t>(-1);
      attr.minreq = kPeriodBytes;
      attr.fragsize = static_cast<uint32_t>(-1);
      const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
                                                        PA_STREAM_AUTO_TIMING_UPDATE);
      ok = pa_stream_connect_playback(stream_, sink, &attr, flags, nullptr, nullptr) >= 0;
      while (ok && pa_stream_get_state(stream_) != PA_STREAM_READY) {
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) ok = false;
        else pa_threaded_mainloop_wait(ml_);
      }
    }
    pa_threaded_mainloop_unlock(ml_);
    return ok;
  }
  struct Written {
    std::chrono::steady_clock::time_point written, plays;
  };
  // Writes one period of stereo frames once the server wants it.
  Written write(const float* frames) {
    pa_threaded_mainloop_lock(ml_);
    while (pa_stream_writable_size(stream_) < kPeriodBytes && pa_stream_get_state(stream_) == PA_STREAM_READY)
      pa_threaded_mainloop_wait(ml_);
    pa_usec_t latency = 0;
    int negative = 0;
    const bool timed = pa_stream_get_latency(stream_, &latency, &negative) == 0 && negative == 0;
    const auto now = std::chrono::steady_clock::now();
    (void)pa_stream_write(stream_, frames, kPeriodBytes, nullptr, 0, PA_SEEK_RELATIVE);
    pa_threaded_mainloop_unlock(ml_);
    return {now, now + std::chrono::microseconds(timed ? latency : 0)};
  }
  static constexpr size_t kPeriodFrames = 480;
  static constexpr size_t kPeriodBytes = kPeriodFrames * 2 * sizeof(float);

 private:
  pa_threaded_mainloop* ml_ = nullptr;
  pa_context* ctx_ = nullptr;
  pa_stream* stream_ = nullptr;
};

constexpr int kRuns = 40;

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}
double median(const std::vector<double>& v) { return percentile(v, 0.5); }

void toneLatency() {
  kwtest::PulseDaemon daemon;
  std::string why;
  if (!daemon.start({"module-null-sink sink_name=kw_game rate=48000 sink_properties='device.bus=usb "
                     "device.vendor.id=0ecb device.product.id=1f46 device.bus_path=pci-0000:00:14.0-usb-0:1:1.0'"},
                    why)) {
    std::printf("tone to band latency: not measured (no private PulseAudio daemon: %s)\n", why.c_str());
    return;
  }
  auto sys = au::makePulseAudioSystem(daemon.server());
  std::shared_ptr<au::IDeviceEnumerator> e;
  std::shared_ptr<au::IDevice> game;
  if (sys->createEnumerator(e) != 0 || e->getDevice(au::endpointId("kw_game", au::DataFlow::Render), game) != 0) {
    std::printf("tone to band latency: not measured (no game output)\n");
    return;
  }
  VelmoraHeadsetAudioClient client;
  Watcher watcher;
  client.setCallbacks(&watcher);
  if (client.startSession(game, SessionMode::Capture) != 0) {
    std::printf("tone to band latency: not measured (loopback capture did not start)\n");
    return;
  }
  Game out;
  if (!out.open(daemon.server(), "kw_game")) {
    std::printf("tone to band latency: not measured (no playback stream)\n");
    return;
  }
  // A loopback stream of our own on the same output: when the tone reaches
  // the capture side, so the time splits into the sound server's path and
  // the spectrum's.
  std::unique_ptr<au::IAudioClient> probe;
  kwplat::Event probeReady(kwplat::Event::Reset::Auto);
  std::vector<uint8_t> mix;
  const bool probing = game->activateAudioClient(probe) == 0 && probe->getMixFormat(mix) == 0 &&
                       probe->initialize(au::ShareMode::Shared, au::StreamFlagLoopback | au::StreamFlagEventCallback,
                                         au::kDevicePeriodHns, 0, mix) == 0 &&
                       probe->setEventHandle(&probeReady) == 0 && probe->start() == 0;
  auto drainProbe = [&](bool wantTone) -> bool {
    std::vector<uint8_t> data;
    uint32_t n = 0, fl = 0;
    bool tone = false;
    while (probing && probe->readPacket(data, n, fl) == 0 && n > 0)
      if (wantTone && fl == 0) tone = true;
    return tone;
  };
  std::vector<float> buf(2 * Game::kPeriodFrames);
  const auto fill = [&](double hz, float amplitude, size_t& pos) {
    for (size_t f = 0; f < Game::kPeriodFrames; ++f, ++pos)
      buf[2 * f] = buf[2 * f + 1] = amplitude * static_cast<float>(std::sin(2 * M_PI * hz * pos / 48000.0));
  };
  std::vector<double> fromPlay, fromWrite, arrivals, spectrumSide;
  for (int run = 0; run < kRuns; ++run) {
    // 100 ms of a tone of another band first: the capture's partly filled
    // block then holds no 1 kHz from the run before, which would lift the
    // band with the first new packet. Then a second of silence.
    size_t pos = 0;
    for (int i = 0; i < 10; ++i) {
      fill(5000.0, 0.1f, pos);
      (void)out.write(buf.data());
    }
    std::fill(buf.begin(), buf.end(), 0.0f);
    for (int i = 0; i < 100; ++i) (void)out.write(buf.data());
    {
      std::lock_guard l(watcher.m);
      watcher.risen.reset();
    }
    (void)drainProbe(false);
    std::optional<Game::Written> toneStart;
    std::optional<std::chrono::steady_clock::time_point> arrived;
    pos = 0;
    for (int i = 0; i < 100; ++i) {
      fill(1000.0, 0.1f, pos);
      const auto w = out.write(buf.data());
      if (!toneStart) toneStart = w;
      if (!arrived && drainProbe(true)) arrived = std::chrono::steady_clock::now();
      std::lock_guard l(watcher.m);
      if (watcher.risen) break;
    }
    std::unique_lock l(watcher.m);
    watcher.cv.wait_for(l, 2s, [&] { return watcher.risen.has_value(); });
    if (watcher.risen && toneStart) {
      using ms = std::chrono::duration<double, std::milli>;
      fromPlay.push_back(ms(*watcher.risen - toneStart->plays).count());
      fromWrite.push_back(ms(*watcher.risen - toneStart->written).count());
      if (arrived) {
        arrivals.push_back(ms(*arrived - toneStart->plays).count());
        spectrumSide.push_back(ms(*watcher.risen - *arrived).count());
      }
    }
  }
  if (probing) (void)probe->stop();
  client.stopSession();
  if (fromPlay.empty()) {
    std::printf("tone to band latency: the band never rose\n");
    return;
  }
  std::printf("tone to band latency, from the tone starting to play: median %.1f ms, 90th percentile %.1f ms, worst "
              "%.1f ms over %zu tones (target < 50 ms)\n",
              median(fromPlay), percentile(fromPlay, 0.9), *std::max_element(fromPlay.begin(), fromPlay.end()),
              fromPlay.size());
  std::printf("  from the game writing it (its own 20-ms queue included): median %.1f ms, worst %.1f ms\n",
              median(fromWrite), *std::max_element(fromWrite.begin(), fromWrite.end()));
  if (!arrivals.empty())
    std::printf("  of which the sound server's path (playing to seen by a loopback stream, checked every 10 ms): "
                "median %.1f ms, worst %.1f ms\n",
                median(arrivals), *std::max_element(arrivals.begin(), arrivals.end()));
  if (!spectrumSide.empty())
    std::printf("  and the spectrum's (seen by a loopback stream to the band risen: the 1201-sample block from 10-ms "
                "packets): median %.1f ms, worst %.1f ms\n",
                median(spectrumSide), *std::max_element(spectrumSide.begin(), spectrumSide.end()));
}

}  // namespace

int main() {
  const double once = packetCost(false), everyFrame = packetCost(true);
  std::printf("spectrum path: %.2f us CPU per 10-ms packet = %.3f %% of one core (target < 1 %%); planned for every "
              "frame instead: %.2f us = %.3f %%\n",
              once, once / 10000.0 * 100.0, everyFrame, everyFrame / 10000.0 * 100.0);
  toneLatency();
  return 0;
}
