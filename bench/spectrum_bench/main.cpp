// Prints the spectrum path's figures beside their targets:
//  - cost per 10-ms packet of 48 kHz stereo float (fold to mono, the 1201-point
//    transform every 1201 samples, the 60 bands), as a share of one core;
//  - latency from a tone starting to its band rising, over a private PulseAudio
//    daemon (the loopback capture of the provider's headset client).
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

#include "app/audio_clients.h"
#include "app/audio_dev_provider.h"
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

void packetCost() {
  constexpr int kPackets = 20000;  // 200 s of audio
  std::vector<float> packet(2 * 480);
  FftPlanR2C plan(kSpectrumPoints);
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
      plan.execute(block.data(), spectrum.data(), n);
      sink += spectrumBandHeights(spectrum)[3];
      block.clear();
    }
  }
  const double perPacket = (threadCpuUs() - start) / kPackets;
  std::printf("spectrum path: %.2f us CPU per 10-ms packet = %.3f %% of one core (target < 1 %%)%s\n", perPacket,
              perPacket / 10000.0 * 100.0, sink < 0 ? " " : "");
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

constexpr int kRuns = 15;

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
  // A playback stream of our own, so the start of the tone is known.
  std::unique_ptr<au::IAudioClient> out;
  kwplat::Event ready(kwplat::Event::Reset::Auto);
  const auto fmt = au::makeWaveFormat(2, 48000, 32, true, true);
  uint32_t frames = 0;
  if (game->activateAudioClient(out) != 0 || out->initialize(au::ShareMode::Shared, 0, au::kDevicePeriodHns, 0, fmt) != 0 ||
      out->setEventHandle(&ready) != 0 || out->getBufferSize(frames) != 0 || out->start() != 0) {
    std::printf("tone to band latency: not measured (no playback stream)\n");
    return;
  }
  // A loopback stream of our own on the same output: when the tone reaches
  // the capture side, so the time splits into the sound path and the spectrum's.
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
  std::vector<float> buf(2 * frames);
  std::vector<double> latencies, arrivals;
  for (int run = 0; run < kRuns; ++run) {
    // A second of silence, then the tone until the band rises.
    for (int i = 0; i < 100; ++i) {
      (void)ready.wait(50);
      std::fill(buf.begin(), buf.end(), 0.0f);
      (void)out->writeBuffer(reinterpret_cast<const uint8_t*>(buf.data()), frames, 0);
    }
    {
      std::lock_guard l(watcher.m);
      watcher.risen.reset();
    }
    (void)drainProbe(false);
    const auto start = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> arrived;
    size_t pos = 0;
    for (int i = 0; i < 100; ++i) {
      (void)ready.wait(50);
      for (uint32_t f = 0; f < frames; ++f, ++pos)
        buf[2 * f] = buf[2 * f + 1] = 0.1f * static_cast<float>(std::sin(2 * M_PI * 1000.0 * pos / 48000.0));
      (void)out->writeBuffer(reinterpret_cast<const uint8_t*>(buf.data()), frames, 0);
      if (!arrived && drainProbe(true)) arrived = std::chrono::steady_clock::now();
      std::lock_guard l(watcher.m);
      if (watcher.risen) break;
    }
    std::unique_lock l(watcher.m);
    watcher.cv.wait_for(l, 2s, [&] { return watcher.risen.has_value(); });
    if (watcher.risen) {
      latencies.push_back(std::chrono::duration<double, std::milli>(*watcher.risen - start).count());
      if (arrived) arrivals.push_back(std::chrono::duration<double, std::milli>(*arrived - start).count());
    }
  }
  (void)out->stop();
  if (probing) (void)probe->stop();
  client.stopSession();
  if (latencies.empty()) {
    std::printf("tone to band latency: the band never rose\n");
    return;
  }
  std::sort(latencies.begin(), latencies.end());
  std::printf("tone to band latency: median %.1f ms, worst %.1f ms over %zu runs (target < 50 ms)\n",
              latencies[latencies.size() / 2], latencies.back(), latencies.size());
  if (!arrivals.empty()) {
    std::sort(arrivals.begin(), arrivals.end());
    std::printf("  of which the sound server's path (written to seen by a loopback stream, checked every 10 ms): "
                "median %.1f ms, worst %.1f ms\n",
                arrivals[arrivals.size() / 2], arrivals.back());
  }
}

}  // namespace

int main() {
  packetCost();
  toneLatency();
  return 0;
}
