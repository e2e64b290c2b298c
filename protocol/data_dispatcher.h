// DataDispatcher: the one client of the background service in a process.
//
// It owns a message-layer pipe client connected to server 1, keeps a registry of
// application callback objects (IVelmoraCallbacks), connects when the first one
// is registered and disconnects when the last one leaves, reconnects on its own
// every reconnect period (8 seconds) while the service is gone, sends requests
// synchronously on the caller's thread without ever waiting for an answer, and
// decodes every service message into one call of every registered object.
//
// Send failures come back through onErrorReceived(dataType, op, code, detail):
// no pipe client (10, 400), an empty writer (87, 2), not connected (2250, 3), a
// writer failure (code, 301), a refused send (code, 401). While stopping nothing
// is sent and nothing is reported.
//
// Lock order: state lock, then list lock; state lock, then worker lock, device
// lock and the wait for the worker. The collector lock is held across the
// paired-name fan-out and its follow-up request, so a callback must not block
// on a thread that wants it. A callback must never unregister its own object,
// nor call isRunning() while another thread may be unregistering.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "common/codec.h"
#include "common/device_info.h"
#include "common/msg_ipc.h"
#include "common/records.h"
#include "protocol/headset_commands.h"
#include "protocol/paired_name_collector.h"
#include "protocol/velmora_callbacks.h"
#include "protocol/vocabulary.h"

namespace KW {

// A non-owning reference to a payload or report writer: (needed, buffer, size)
// -> result. It never allocates; the callable it refers to must outlive the
// send it is handed to, which holds for a lambda written in the call itself.
class PayloadWriter {
 public:
  PayloadWriter() = default;
  template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, PayloadWriter> &&
             std::is_invocable_v<const F&, size_t&, char*, size_t>)
  PayloadWriter(const F& f)  // NOLINT: implicit on purpose, so a lambda can be passed as is
      : object_(&f), call_(&thunk<F>) {}

  explicit operator bool() const { return call_ != nullptr; }
  uint32_t operator()(size_t& needed, char* buffer, size_t size) const {
    return call_(object_, needed, buffer, size);
  }

 private:
  template <typename F>
  static uint32_t thunk(const void* object, size_t& needed, char* buffer, size_t size) {
    return static_cast<uint32_t>((*static_cast<const F*>(object))(needed, buffer, size));
  }
  const void* object_ = nullptr;
  uint32_t (*call_)(const void*, size_t&, char*, size_t) = nullptr;
};

struct DataDispatcherOptions {
  uint32_t serverId = 1;
  // The time between reconnection checks while the service is gone.
  std::chrono::nanoseconds reconnectPeriod = std::chrono::seconds(8);
  // Makes the ids of new records; the system's UUID generator when empty. An
  // empty result means no id could be made.
  std::function<std::u16string()> idGenerator;
};

class DataDispatcher final : public IMsgIpcCallback {
 public:
  static constexpr size_t kMaxCallbacks = 256;
  static constexpr size_t kStackPayloadSize = 512;

  // The process-wide object, made on first use with a message-layer pipe client.
  static DataDispatcher& instance();

  // Registration through the process-wide object.
  static uint32_t registerCallbacks(IVelmoraCallbacks* callbacks);
  static void unregisterCallbacks(IVelmoraCallbacks* callbacks);
  static bool isRunning();
  static bool isConnected();

  // A dispatcher over a given pipe client (tests inject a fake); a null client
  // gives the behaviour of a client that could not be created.
  DataDispatcher(std::unique_ptr<IMsgIpcClient> client, DataDispatcherOptions options = {});
  ~DataDispatcher() override;
  DataDispatcher(const DataDispatcher&) = delete;
  DataDispatcher& operator=(const DataDispatcher&) = delete;

  // ---- registry and connection ---------------------------------------------
  // 0, 87 (null), 10 (no pipe client), 183 (already registered), 4403 (256
  // entries), or the result of startConnection for the first object. The object
  // stays registered whatever the connection start gave, and the reconnect
  // worker keeps trying.
  uint32_t addCallbacks(IVelmoraCallbacks* callbacks);
  // 0, 87 or 1168. Waits while a fan-out on another thread is calling the object.
  uint32_t removeCallbacks(IVelmoraCallbacks* callbacks);
  // removeCallbacks, and stopConnection when that emptied the list.
  void detachCallbacks(IVelmoraCallbacks* callbacks);
  uint32_t startConnection();
  void stopConnection();
  bool running();
  bool connected() const { return connected_.load(); }
  size_t callbackCount();

  // ---- sending --------------------------------------------------------------
  // Each returns 0 when the message went out, else the code it reported (1223
  // while stopping, when nothing is reported).
  uint32_t sendRequest(uint8_t dataType, uint8_t op);
  uint32_t sendRequestWithPayload(uint8_t dataType, uint8_t op, PayloadWriter writer);
  uint32_t sendHidCommand(uint8_t dataType, uint8_t op, PayloadWriter writer);

  void storeCurrentDevice(uint8_t connected, const DeviceInfo& info);
  DeviceInfo currentDevice();
  std::u16string currentUserProfileId();
  std::u16string generateId();

  // Calls one slot on every active object; 0, or 1223 while stopping.
  template <typename... P, typename... A>
  uint32_t notifyCallbacks(void (IVelmoraCallbacks::*slot)(P...), const A&... args);

  // ---- message layer --------------------------------------------------------
  void onMessageReceived(uint32_t clientId, uint8_t dataType, uint8_t op, const char* data,
                         size_t size) override;
  void onClientConnected(uint32_t clientId) override;
  void onClientDisconnected(uint32_t clientId, uint32_t error, uint32_t extendedError) override;
  void onIpcError(uint32_t clientId, uint32_t error, uint32_t extendedError) override;

  // ---- device and connection ------------------------------------------------
  void requestDeviceStatus();
  void requestCurrentDeviceInfo();
  void requestDeviceList();
  void requestUnsupportedDeviceCount();

  // ---- audio, 3D and switches -----------------------------------------------
  void requestApoInstalledState();
  void setApoInstalledState(ApoTypeInfo state);
  void setEqualizerData(const EqualizerData& bands);
  void requestAdv3dData();
  void setAdv3dData(const Adv3dData& data);
  void requestSpatialSoundType();
  void setSpatialSoundType(ApoTypeInfo type);
  void requestBypass3dSound();
  void setBypass3dSound(bool bypass);
  void requestLightingOn();
  void setLightingOn(bool on);
  void requestHeadTrackingOn();
  void setHeadTrackingOn(bool on);

  // ---- user profiles --------------------------------------------------------
  void requestUserProfiles();
  void requestCurrentUserProfileId();
  void setCurrentUserProfileId(const std::u16string& profileId);
  void renameCurrentUserProfile(const std::u16string& name);
  // newId always receives a fresh id first.
  void cloneCurrentUserProfile(std::u16string& newId, const std::u16string& name);
  void removeUserProfile(const std::u16string& profileId);
  void restoreFactorySettings();

  // ---- lighting presets of the current profile -------------------------------
  void requestLightingPresets();
  void requestCurrentLightingPreset(const std::u16string& modelKey);
  void setCurrentLightingPreset(const std::u16string& presetId, const std::u16string& modelKey);
  void requestLightingPreset(const std::u16string& presetId);
  void updateLightingPreset(const std::u16string& presetId, const LightingPreset& preset);
  void addLightingPreset(std::u16string& presetId, const LightingPreset& preset);
  void cloneLightingPreset(std::u16string& newId, const std::u16string& sourceId, const std::u16string& name);
  void renameLightingPreset(const std::u16string& presetId, const std::u16string& name);
  void removeLightingPreset(const std::u16string& presetId);

  // ---- equalizer presets of the current profile ------------------------------
  void requestEqualizerPresets();
  void requestCurrentEqualizerPreset();
  void setCurrentEqualizerPreset(const std::u16string& presetId);
  void requestEqualizerPreset(const std::u16string& presetId);
  void updateEqualizerPreset(const std::u16string& presetId, const EqualizerPreset& preset);
  void addEqualizerPreset(std::u16string& presetId, const EqualizerPreset& preset);
  void cloneEqualizerPreset(std::u16string& newId, const std::u16string& sourceId, const std::u16string& name);
  void renameEqualizerPreset(const std::u16string& presetId, const std::u16string& name);
  void removeEqualizerPreset(const std::u16string& presetId);

  // ---- application settings, external command, texts ---------------------------
  void requestAppLanguage();
  void setAppLanguage(const std::u16string& language);
  void requestWindowLayout();
  void setWindowLayout(const WindowLayout& layout);
  void runExternalCommand(const ExternalCmd& command);
  void sendTextMessage(const std::string& text);
  void sendWideTextMessage(const std::u16string& text);
  void setReservedFlag(uint8_t value);

  // ---- headset commands --------------------------------------------------------
  void requestGameChatBalance();
  void requestNoiseCancellationState();
  void requestBluetoothState();
  void requestBatteryLevel();
  void requestLightingState();
  void setLightingState(bool on);
  void setDeviceLightingGroup(uint8_t zone, uint8_t tempo, uint8_t frameCount);
  void setDeviceLightingFrame(uint8_t zone, uint8_t frameIndex, uint8_t red, uint8_t green, uint8_t blue,
                              uint8_t effect, uint8_t start);
  void requestHeadTrackingState();
  void setHeadTrackingState(bool on);
  void recenterHeadTracker();
  void requestDeviceValues();
  void requestFirmwareVersion();
  void rebootDevice();
  void requestBluetoothPairedDevName();
  void requestSidetoneLevel();
  void setSidetoneLevel(int level);
  void requestNoiseReductionState();
  void setNoiseReductionState(bool on);
  void requestVolumeLevelerState();
  void setVolumeLevelerState(bool on);
  void requestMicState();
  void resetDeviceToFactorySettings();
  void requestWirelessConnectionState();
  void requestSpeechAudioCueState();
  void setSpeechAudioCueState(bool on);

  // ---- subscriptions: Subscribe when on, Unsubscribe when off ------------------
  void subscribeEqualizerData(bool on);
  void subscribeApoInstalledState(bool on);
  void subscribeReservedFlag(bool on);
  void subscribeUserProfileChanges(bool on);
  void subscribeCurrentUserProfile(bool on);
  void subscribeLightingPresetChanges(bool on);
  void subscribeCurrentLightingPreset(bool on);
  void subscribeEqualizerPresetChanges(bool on);
  void subscribeCurrentEqualizerPreset(bool on);
  void subscribeLightingOn(bool on);
  void subscribeAppLanguage(bool on);
  void subscribeAdv3dData(bool on);
  void subscribeSpeechAudioCueState(bool on);
  void subscribeBypass3dSound(bool on);
  void subscribeRawDeviceConnectionState(bool on);
  void subscribeRawDeviceInfo(bool on);
  void subscribeGameChatBalance(bool on);
  void subscribeNoiseCancellationState(bool on);
  void subscribeBluetoothState(bool on);
  void subscribeBatteryLevel(bool on);
  void subscribeLightingState(bool on);
  void subscribeHeadTrackingState(bool on);
  void subscribeHeadTrackerRecenter(bool on);
  void subscribeHeadTrackingData(bool on);
  void subscribeNoiseReductionState(bool on);
  void subscribeVolumeLevelerState(bool on);
  void subscribeMicState(bool on);
  void subscribeWirelessConnectionState(bool on);
  // Any data type, for tools: the same message as the switches above.
  void subscribe(DataType dataType, bool on);

 private:
  struct Entry {
    IVelmoraCallbacks* callbacks;
    bool active;
    unsigned busy;  // fan-outs calling it right now
  };

  void workerLoop();
  void reportSendError(uint8_t dataType, uint8_t op, uint32_t code, uint32_t detail);
  void sendStrings(DataType dataType, OperationType op, const std::vector<std::u16string>& strings);
  void sendHeadsetCommand(const HeadsetCommand& command);
  void decode(uint8_t dataType, uint8_t op, const char* data, size_t size);
  void decodePairedDevName(const char* data, size_t size);
  bool newIdOrReport(std::u16string& id, DataType dataType, OperationType op, bool always);

  std::atomic<bool> stopping_{false};
  bool running_ = false;
  std::atomic<bool> connected_{false};
  std::unique_ptr<IMsgIpcClient> client_;
  DataDispatcherOptions options_;

  std::recursive_mutex stateLock_;

  std::mutex workerLock_;
  std::condition_variable workerCondition_;
  std::future<void> worker_;
  bool connectNeeded_ = false;

  std::shared_mutex deviceLock_;
  DeviceInfo currentDevice_;

  std::shared_mutex profileIdLock_;
  std::u16string currentUserProfileId_;

  std::mutex listLock_;
  std::condition_variable releaseCondition_;
  std::vector<Entry> callbacks_;

  std::recursive_mutex collectorLock_;
  PairedDevNameCollector collector_;
};

template <typename... P, typename... A>
uint32_t DataDispatcher::notifyCallbacks(void (IVelmoraCallbacks::*slot)(P...), const A&... args) {
  if (stopping_.load()) return 1223;
  // The list never holds more than kMaxCallbacks entries, so the snapshot fits
  // on the stack: a head-tracking sample a millisecond must not touch the heap.
  std::array<IVelmoraCallbacks*, kMaxCallbacks> snapshot;
  size_t count = 0;
  {
    std::lock_guard lock(listLock_);
    for (const Entry& e : callbacks_)
      if (e.active && count < snapshot.size()) snapshot[count++] = e.callbacks;
  }
  for (size_t i = 0; i < count; ++i) {
    IVelmoraCallbacks* cb = snapshot[i];
    {
      std::lock_guard lock(listLock_);
      Entry* found = nullptr;
      for (Entry& e : callbacks_)
        if (e.callbacks == cb && e.active) found = &e;
      if (!found) continue;
      ++found->busy;
    }
    if (!stopping_.load()) {
      try {
        (cb->*slot)(args...);
      } catch (...) {
        // One object's failure must not keep the others from hearing the event.
      }
    }
    {
      std::lock_guard lock(listLock_);
      for (Entry& e : callbacks_)
        if (e.callbacks == cb && e.busy > 0) --e.busy;
    }
    releaseCondition_.notify_all();
  }
  {
    std::lock_guard lock(listLock_);
    std::erase_if(callbacks_, [](const Entry& e) { return !e.active && e.busy == 0; });
  }
  return 0;
}

}  // namespace KW

using DataDispatcher = KW::DataDispatcher;
