// Records what the audio library reports, from whichever of its threads, and
// lets a test wait for it.
#pragma once

#include <atomic>
#include <chrono>
#include <complex>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/audio/audio_clients.h"
#include "common/device_info.h"
#include "platform/audio/sim_audio.h"
#include "platform/audio/wave_format.h"
#include "platform/testing/thread_count.h"

namespace sorellatest {

// An endpoint of a simulated headset (its capture endpoints 16-bit mono).
inline kwplat::audio::SimEndpointSpec endpoint(const char* name, kwplat::audio::DataFlow flow,
                                              const char16_t* instance) {
  kwplat::audio::SimEndpointSpec s;
  s.deviceName = name;
  s.flow = flow;
  s.instanceId = instance;
  if (flow == kwplat::audio::DataFlow::Capture) s.format = kwplat::audio::makeWaveFormat(1, 48000, 16, false, false);
  return s;
}

// The service's record of the headset `name` (a Cindra's ids).
inline KW::DeviceInfo headsetRecord(const char16_t* name) {
  KW::DeviceInfo info;
  info.id = 1;
  info.vendorId = 0x0ECB;
  info.productId = 0x1F46;
  std::char_traits<char16_t>::copy(info.name, name, std::char_traits<char16_t>::length(name));
  return info;
}

using kwtest::threadCount;
using kwtest::threadCountSettlingAt;

class AudioReceiver : public IVAudioDeviceVolumeCallbacks {
 public:
  void onVolumeChanged(float v, bool m) override { note([&] { volume = v, muted = m, ++volumeChanges; }); }
  void onDeviceConnected() override { note([&] { ++connected; }); }
  void onDeviceDisconnected() override { note([&] { ++disconnected; }); }
  void onSpectrumData(const std::vector<std::complex<double>>& s) override {
    const auto bands = spectrumBandHeights(s);
    int top = 0;
    for (int i = 1; i < kSpectrumBands; ++i)
      if (bands[static_cast<size_t>(i)] > bands[static_cast<size_t>(top)]) top = i;
    note([&] {
      ++spectra;
      lastSpectrum = s;
      if (bands[static_cast<size_t>(top)] > 0) ++topBands[top];
    });
  }
  void onCalibrationDataCaptured(const std::vector<float>& s, const std::vector<uint8_t>& f) override {
    note([&] {
      ++recordings;
      recording = s;
      format = f;
    });
  }
  void onCalibrationFinished() override { note([&] { ++finished; }); }
  void onCalibrationFailed(uint32_t e) override {
    note([&] {
      ++failures;
      lastError = e;
    });
  }
  template <typename P>
  bool waitUntil(P pred, std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    std::unique_lock l(m);
    return cv.wait_for(l, limit, [&] { return pred(); });
  }
  template <typename F>
  void note(F f) {
    std::lock_guard l(m);
    f();
    cv.notify_all();
  }

  std::mutex m;
  std::condition_variable cv;
  // Counters are read by the test while the library's threads count.
  std::atomic<int> connected{0}, disconnected{0}, spectra{0}, recordings{0}, finished{0}, failures{0},
      volumeChanges{0};
  float volume = 0;
  bool muted = false;
  uint32_t lastError = 0;
  std::vector<std::complex<double>> lastSpectrum;
  std::map<int, int> topBands;  // band -> how many spectra had it loudest
  std::vector<float> recording;
  std::vector<uint8_t> format;
};

}  // namespace sorellatest
