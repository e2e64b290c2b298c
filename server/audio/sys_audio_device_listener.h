// Follows the system's audio endpoints for the device manager: matches every
// active render and capture endpoint against the headset's audio interface paths
// on its own rescan thread and reports matches, removals and its failures.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"

namespace srv {

// One matched endpoint.
struct SysAudioEndpoint {
  std::u16string usbId;    // the watched interface path that matched
  std::u16string audioId;  // the endpoint id
  std::u16string name;     // friendly name
  uint8_t capture = 0;
  uint32_t error = 0;  // result of the volume and meter reads
};

// What is read about one endpoint.
struct AudioEndpointInfo {
  std::u16string id;
  std::u16string name;
  std::u16string description;
  std::u16string instance;
  std::u16string association;
  bool capture = false;
  float volume = 0.0f;
  float peak = 0.0f;
  bool muted = false;
  uint32_t error = 0;
};

// Error stages of onAudioDeviceError.
inline constexpr uint32_t kAudioStageComInit = 5;
inline constexpr uint32_t kAudioStageEnumerator = 6;
inline constexpr uint32_t kAudioStageRescan = 7;

// Implemented by the device manager. Called on the rescan thread (changes,
// errors) and on the audio system's notification thread (removals), never with
// the listener's lock held.
class ISysAudioDevicesCallback {
 public:
  virtual ~ISysAudioDevicesCallback() = default;
  virtual void onAudioDeviceArrived(const SysAudioEndpoint& endpoint) = 0;
  virtual void onAudioDeviceRemoved(const std::u16string& id) = 0;
  virtual void onAudioDeviceChanged(const std::vector<SysAudioEndpoint>& endpoints) = 0;
  virtual void onAudioDeviceError(uint32_t code, uint32_t stage) = 0;
};

// Reads an endpoint's information by id: 87 for an empty id, the low 16 bits of
// a failing open or flow query, else 0 (volume, property and topology failures
// only leave their fields empty; `error` holds the volume reads' result).
uint32_t readAudioEndpointInfo(kwplat::audio::IAudioSystem& system, const std::u16string& id, AudioEndpointInfo& info);
// The property and topology part of the read, from an endpoint object.
void readEndpointProperties(kwplat::audio::IDeviceEnumerator& enumerator, kwplat::audio::IDevice& device,
                            AudioEndpointInfo& info);

class SysAudioDeviceListener : public kwplat::audio::IMMNotificationClient {
 public:
  explicit SysAudioDeviceListener(std::shared_ptr<kwplat::audio::IAudioSystem> system);
  ~SysAudioDeviceListener() override;
  SysAudioDeviceListener(const SysAudioDeviceListener&) = delete;
  SysAudioDeviceListener& operator=(const SysAudioDeviceListener&) = delete;

  // 0; 183 while the thread of an earlier start still runs; 1631 when the
  // thread cannot be started.
  uint32_t start(ISysAudioDevicesCallback* callback);
  // Waits for the rescan thread, which unregisters from the notifications (and
  // so waits for a notification in progress) before it ends. Must not be called
  // from a callback.
  void stop();
  void requestRescan();
  void requestFullRescan();
  void clearFullRescan();
  void setWatchedDevices(const std::set<std::u16string>& paths);
  void setIgnoreEvents(bool ignore) { ignoreEvents_ = ignore; }

  // Endpoint notifications.
  uint32_t QueryInterface(std::string_view iid, void** out) override;
  uint32_t AddRef() override { return ++refCount_; }
  uint32_t Release() override { return --refCount_; }
  uint32_t OnDeviceStateChanged(const char16_t* id, uint32_t newState) override;
  uint32_t OnDeviceAdded(const char16_t* id) override;
  uint32_t OnDeviceRemoved(const char16_t* id) override;
  uint32_t OnDefaultDeviceChanged(kwplat::audio::DataFlow, uint32_t, const char16_t*) override { return 0; }
  uint32_t OnPropertyValueChanged(const char16_t*, std::u16string_view) override { return 0; }

  // Full-rescan pacing (tests may shorten it).
  std::chrono::milliseconds fullRescanPeriod{500};

 private:
  void rescanThread();
  uint32_t rescan();
  bool match(const std::u16string& id, SysAudioEndpoint& out);
  void wake();

  std::shared_ptr<kwplat::audio::IAudioSystem> system_;
  std::atomic<uint32_t> refCount_{0};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> ignoreEvents_{false};
  std::atomic<ISysAudioDevicesCallback*> callback_{nullptr};
  std::mutex mutex_;
  std::condition_variable wakeup_;
  std::future<void> rescanTask_;
  std::atomic<std::thread::id> rescanThreadId_{};
  std::set<std::u16string> watched_;
  bool rescanRequested_ = false;
  bool fullRescan_ = false;
};

}  // namespace srv
