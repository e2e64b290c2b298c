// The desktop program's audio library: finds the attached headset's endpoints
// among the audio system's endpoints, keeps a controller (volume, mute, peak,
// volume notifications) per kind of headset endpoint, runs the stream clients
// for the spectrum and the ear calibration, and follows the audio service and
// default-device changes.
//
// Threads: the GUI thread (the application object's calls, the CallbackStore
// slots, quit); the device worker (discovery, release, stream check); the
// audio-service watcher; the calibration worker; the audio system's threads
// (notifications and volume callbacks, which reach the receivers there). Every
// wait of a worker also watches the quit event, so quit ends every worker
// promptly from any state.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "app/audio/audio_clients.h"
#include "app/audio/audio_library.h"
#include "common/device_info.h"
#include "platform/audio/audio.h"
#include "platform/sync.h"

class AudioDevProvider : public CallbackStore, public kwplat::audio::IMMNotificationClient {
 public:
  struct Options {
    std::shared_ptr<kwplat::audio::IAudioSystem> system;  // null: the process's audio system
    uint32_t retryMs = 1000;                              // discovery retry
    uint32_t serviceCheckMs = 1000;  // the watcher asks a system that tells of no change this often (else after one)
    uint32_t sweepTimeoutMs = 3000;                       // the sweep's second plus two
    uint32_t micTailMs = 70;                              // recording after the sweep's end
  };
  enum State : uint8_t { Constructed = 0, Released = 1, Discovering = 2, Running = 3, StreamCheck = 4, Releasing = 5 };

  AudioDevProvider();
  explicit AudioDevProvider(Options options);
  ~AudioDevProvider();
  AudioDevProvider(const AudioDevProvider&) = delete;
  AudioDevProvider& operator=(const AudioDevProvider&) = delete;

  // Starts the audio-service watcher and the device worker; false when a
  // thread cannot be started.
  bool startWorkers();
  void activateAudioUI(bool active);
  // Whether a window shows the levels, as the last activateAudioUI said.
  bool audioUiActive() { return uiActiveEvent.tryConsume(); }
  // The connected headset's record (copied), or null when none.
  void setDevice(const KW::DeviceInfo* info);
  // Ends every worker, releasing the endpoints; a second call only logs.
  void quit();

  State state() const { return m_state.load(); }
  // A calibration measurement runs (the calibration worker's).
  bool calibrating() const { return m_calibrating.load(); }
  uint32_t expectedDevicesCount() const { return m_expectedDevicesCount.load(); }
  // The headset endpoints found by the last complete discovery (empty otherwise).
  size_t controllerCount();

  // CallbackStore (GUI thread).
  bool getVolume(ControllerType endpoint, float& level, bool& muted) override;
  bool setMicVolume(double level) override;
  bool getPeakLevel(ControllerType endpoint, float& level) override;
  void deactivateCallbacks() override;
  void activateCallbacks() override;
  int ProcessCalibration() override;
  void startCalibration() override;
  void stopCalibration() override;

  // IMMNotificationClient (the audio system's thread).
  uint32_t QueryInterface(std::string_view iid, void** out) override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  uint32_t OnDeviceStateChanged(const char16_t*, uint32_t) override { return 0; }
  uint32_t OnDeviceAdded(const char16_t*) override { return 0; }
  uint32_t OnDeviceRemoved(const char16_t*) override { return 0; }
  uint32_t OnDefaultDeviceChanged(kwplat::audio::DataFlow flow, uint32_t role, const char16_t* id) override;
  uint32_t OnPropertyValueChanged(const char16_t*, std::u16string_view) override { return 0; }

  // One number of a device instance id after `token`, up to the next '&' or
  // '\', as hexadecimal; 65535 when absent or not a number.
  static uint16_t parseIdValue(std::u16string_view token, std::u16string_view instanceId);

  class Controller;

 private:
  void deviceWorker();
  void audioServiceWatcher();
  void calibrationWorker();
  void measure();
  // True once all of `events` are set; false when quit came first.
  bool waitAll(std::initializer_list<kwplat::Event*> events);
  uint32_t enumerateEndpoints();
  void releaseEndpoints();
  void sessionMonitor();
  std::shared_ptr<Controller> controller(ControllerType type);

  Options options_;
  std::shared_ptr<kwplat::audio::IAudioSystem> system_;

  std::thread m_deviceWorker;
  std::atomic<uint32_t> m_expectedDevicesCount{3};
  std::thread m_audioSrvWorker;
  std::thread m_calibrationWorker;
  std::shared_ptr<VelmoraHeadsetAudioClient> m_headsetClient;
  std::shared_ptr<VelmoraMicAudioClient> m_micClient;
  std::atomic<bool> m_calibrating{false};
  std::map<ControllerType, std::shared_ptr<Controller>> m_controllers;
  std::recursive_mutex m_mutex;
  // Start and stop of the clients: the device worker and the calibration
  // worker never drive a client at the same time.
  std::mutex m_clientsMutex;
  std::atomic<State> m_state{Constructed};
  std::atomic<bool> m_quitDone{false};
  std::mutex m_calibrationThreadMutex;

  kwplat::Event quitEvent{kwplat::Event::Reset::Manual};
  kwplat::Event rescanEvent{kwplat::Event::Reset::Auto};
  kwplat::Event calibrationEvent{kwplat::Event::Reset::Auto};
  kwplat::Event calibrationStopEvent{kwplat::Event::Reset::Manual};
  kwplat::Event uiActiveEvent{kwplat::Event::Reset::Manual};
  kwplat::Event uiInactiveEvent{kwplat::Event::Reset::Manual};
  kwplat::Event deviceSetEvent{kwplat::Event::Reset::Manual};
  kwplat::Event deviceClearedEvent{kwplat::Event::Reset::Manual, true};
  kwplat::Event serviceRunningEvent{kwplat::Event::Reset::Manual};
  kwplat::Event serviceStoppedEvent{kwplat::Event::Reset::Manual};
  int m_lastServiceState = -1;  // watcher thread only
  std::atomic<uint32_t> m_refs{1};
  std::shared_ptr<kwplat::audio::IDeviceEnumerator> m_registeredWith;  // device worker only
};
