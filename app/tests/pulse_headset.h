// A headset on a private PulseAudio daemon, as the audio library sees one:
// null sinks carrying the headset's USB properties for its game and chat
// outputs, and a microphone remapped from the game output's monitor, so it
// hears what the headset plays. With the helpers the tests use to unplug it.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/audio/audio.h"
#include "platform/audio/tests/pulse_daemon.h"

namespace sorellatest {

inline const char* const kPulseGame =
    "module-null-sink sink_name=kw_game rate=48000 sink_properties='device.bus=usb device.vendor.id=0ecb "
    "device.product.id=1f46 device.bus_path=pci-0000:00:14.0-usb-0:1:1.0 device.description=Game'";
inline const char* const kPulseChat =
    "module-null-sink sink_name=kw_chat rate=48000 sink_properties='device.bus=usb device.vendor.id=0ecb "
    "device.product.id=1f46 device.bus_path=pci-0000:00:14.0-usb-0:1:1.2 device.description=Chat'";
inline const char* const kPulseMic =
    "module-remap-source source_name=kw_mic master=kw_game.monitor source_properties='device.bus=usb "
    "device.vendor.id=0ecb device.product.id=1f46 device.bus_path=pci-0000:00:14.0-usb-0:1:1.2 "
    "device.description=Mic'";

// The index of the loaded module whose arguments hold `argument`; empty when
// none does.
inline std::string pulseModuleIndex(const kwtest::PulseDaemon& daemon, const std::string& argument) {
  const std::string modules = daemon.run({"pactl", "list", "short", "modules"});
  for (size_t at = 0; at < modules.size();) {
    const size_t end = modules.find('\n', at);
    const std::string line = modules.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (line.find(argument) != std::string::npos) return line.substr(0, line.find('\t'));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return {};
}

// Waits until something plays to the daemon (the calibration's sweep: no
// other program plays while it is waited for); false after 15 seconds.
inline bool waitForPlayback(const kwtest::PulseDaemon& daemon) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (daemon.run({"pactl", "list", "short", "sink-inputs"}).empty()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The system's enumerator, asked for again while the daemon does not answer
// within the library's connection time: a short one, so that a hung server
// holds nobody, which a daemon starved by a busy machine can outlast. The
// program's own workers ask again the same way.
inline uint32_t createEnumeratorOnceServed(kwplat::audio::IAudioSystem& sys,
                                           std::shared_ptr<kwplat::audio::IDeviceEnumerator>& e) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    const uint32_t rc = sys.createEnumerator(e);
    if (rc != kwplat::audio::E_ServiceNotRunning || std::chrono::steady_clock::now() > end) return rc;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace sorellatest
