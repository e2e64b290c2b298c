// The service's connection to the headsets: binds the two provider libraries,
// attaches one supported headset at a time, re-attaches it after failures, lets
// a client stop and resume the use of devices, checks a recovery-capable
// headset's firmware, matches the headset's audio endpoints, pushes device
// events, input reports and head orientation to the pipe clients, carries
// clients' headset commands, and starts the desktop program.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "platform/session.h"
#include "server/audio/sys_audio_device_listener.h"
#include "server/device_manager.h"
#include "server/devices/head_tracking_logic.h"
#include "server/devices/provider_binding.h"

namespace srv {

// What the device manager uses of the audio endpoint listener.
class IAudioEndpointListener {
 public:
  virtual ~IAudioEndpointListener() = default;
  virtual uint32_t start(ISysAudioDevicesCallback* callback) = 0;
  virtual void stop() = 0;
  virtual void requestRescan() = 0;
  virtual void requestFullRescan() = 0;
  virtual void clearFullRescan() = 0;
  virtual void setWatchedDevices(const std::set<std::u16string>& paths) = 0;
  virtual void setIgnoreEvents(bool ignore) = 0;
  virtual bool ignoreEvents() const = 0;
};

// The listener over the process's audio system.
class SysAudioListenerAdapter final : public IAudioEndpointListener {
 public:
  explicit SysAudioListenerAdapter(std::shared_ptr<kwplat::audio::IAudioSystem> system) : listener_(std::move(system)) {}
  uint32_t start(ISysAudioDevicesCallback* callback) override {
    ignore_ = false;
    return listener_.start(callback);
  }
  void stop() override { listener_.stop(); }
  void requestRescan() override { listener_.requestRescan(); }
  void requestFullRescan() override { listener_.requestFullRescan(); }
  void clearFullRescan() override { listener_.clearFullRescan(); }
  void setWatchedDevices(const std::set<std::u16string>& paths) override { listener_.setWatchedDevices(paths); }
  void setIgnoreEvents(bool ignore) override {
    ignore_ = ignore;
    listener_.setIgnoreEvents(ignore);
  }
  bool ignoreEvents() const override { return ignore_; }

 private:
  SysAudioDeviceListener listener_;
  std::atomic<bool> ignore_{false};
};

// Starts the desktop program with its options (already split into words).
class IDesktopLauncher {
 public:
  virtual ~IDesktopLauncher() = default;
  virtual uint32_t start(const std::vector<std::string>& options, bool serviceMode) = 0;
};

// "Sorella" from the service's folder, never through a shell and never as root:
// in service mode (and in a console run by root) as the user of the session at
// the console, with that user's environment and home folder; in a console run
// by a user, as that user.
class DesktopLauncher final : public IDesktopLauncher {
 public:
  DesktopLauncher(std::string programFolder, kwplat::SessionSource* sessions)
      : folder_(std::move(programFolder)), sessions_(sessions) {}
  uint32_t start(const std::vector<std::string>& options, bool serviceMode) override;

 private:
  std::string folder_;
  kwplat::SessionSource* sessions_;
};

// Starts a program as the user of the session in front of the console (the
// same session the desktop program is started in), with that user's
// environment; in the user's home unless `keepWorkingFolder`. NotFound when
// nobody sits at the console.
[[nodiscard]] uint32_t spawnAsConsoleUser(kwplat::SessionSource* sessions, kwplat::SpawnRequest& request,
                                          bool keepWorkingFolder = false);

enum class FirmwareRead { Ok, OpenFailed, ReadFailed };

struct DeviceManagerTimings {
  std::chrono::milliseconds firmwareCheckDelay{1000};
  std::chrono::milliseconds reconnectInterval{5000};
  int reconnectAttempts = 8;
  std::chrono::milliseconds reportGap{25};
  uint64_t headTrackingTraceIntervalMs = 10000;
};

struct DeviceManagerSetup {
  std::string libraryFolder;  // the service's folder
  DeviceManagerTimings timings;
  std::shared_ptr<IAudioEndpointListener> listener;
  std::shared_ptr<IDesktopLauncher> launcher;
  // Reads feature report 0x51 of the device at `path` through the HID access
  // layer (open, read 13 bytes, close).
  std::function<FirmwareRead(const std::string& path, std::vector<uint8_t>& answer)> readFirmware;
  std::function<void(const KW::DeviceInfo&)> notifyChatClient;
  // The one-time "-FOREGROUND" flag of the settings store: taken when the
  // headset is recognized, put back when the program could not be started.
  std::function<bool()> takeRunOnceFlag;
  std::function<void()> restoreRunOnceFlag;
  std::function<uint64_t()> tickCount;  // milliseconds
  // Already bound records (tests); binding then loads nothing.
  DeviceProviderBinding deviceProvider;
  HeadTrackerProviderBinding headTracker;
};

class DeviceManager final : public IDeviceManager,
                            public KW::IDeviceConnectionCallback,
                            public KW::IDeviceOpenCallback,
                            public KW::IDeviceDataCallback,
                            public KW::IFreespaceDeviceConnectionCallback,
                            public KW::IFreespaceDeviceOpenCallback,
                            public KW::IFreespaceDeviceDataCallback,
                            public ISysAudioDevicesCallback {
 public:
  explicit DeviceManager(DeviceManagerSetup setup);
  ~DeviceManager() override;
  DeviceManager(const DeviceManager&) = delete;
  DeviceManager& operator=(const DeviceManager&) = delete;

  static bool isKnownHeadset(const KW::DeviceInfo& info);

  // IDeviceManager
  void setDispatcher(IIpcDispatcher* dispatcher) override { dispatcher_ = dispatcher; }
  void setDataProvider(IDeviceDataProvider* provider) override { dataProvider_ = provider; }
  void setServiceMode(bool on) override { serviceMode_ = on; }
  uint32_t start() override;
  void requestStop() override;
  void stop() override;
  bool isHeadsetAttached() override;
  uint32_t startDesktopProgram(const std::string& option) override;

  // IDeviceManagerCallback
  void addHeadTrackingClient(uint32_t clientId) override;
  void removeHeadTrackingClient(uint32_t clientId) override;
  void recenterHeadTracker(uint32_t clientId, uint8_t on) override;
  void handleHidCommand(uint32_t clientId, uint8_t dataType, uint8_t operation, const char* data,
                        uint64_t size) override;
  void injectVirtualHidData(uint32_t clientId, uint8_t dataType, uint8_t operation, const char* data,
                            uint64_t size) override;
  void setDeviceUse(uint32_t clientId, bool stop, uint32_t processId) override;
  void removeDeviceUseClient(uint32_t clientId) override;

  // IDeviceDataProvider
  uint8_t deviceState() override;
  KW::DeviceInfo currentDeviceInfo() override;
  uint32_t unsupportedDeviceCount() override;
  std::vector<KW::DeviceInfo> presentDevices() override;
  bool isDeviceUseStopped() override;

  // Provider callbacks.
  void onDeviceConnected(const KW::DeviceInfo* info, uint32_t reason) override;
  void onDeviceUpdated(const KW::DeviceInfo* info, uint32_t reason) override;
  void onDeviceDisconnected(const KW::DeviceInfo* info) override;
  void onDeviceNotificationsRenewed() override;
  void onDeviceAttached(const KW::DeviceInfo* info, uint32_t error) override;
  void onDeviceDetached(const KW::DeviceInfo* info) override;
  void onInputReport(const uint8_t* data, size_t length) override;
  void onReadError(uint32_t error, uint32_t extendedError) override;
  void onFreespaceDeviceConnected(const KW::DeviceInfo* info, bool initialScan) override;
  void onFreespaceDeviceDisconnected(const KW::DeviceInfo* info) override;
  void onFreespaceDeviceAttached(const KW::DeviceInfo* info) override;
  void onFreespaceDeviceDetached(const KW::DeviceInfo* info) override;
  void onHeadTrackingData(const KW::HeadTrackingSample* sample) override;
  void onFreespaceReadError(uint32_t error, uint32_t extendedError) override;

  // Audio endpoint listener events.
  void onAudioDeviceArrived(const SysAudioEndpoint& endpoint) override;
  void onAudioDeviceRemoved(const std::u16string& id) override;
  void onAudioDeviceChanged(const std::vector<SysAudioEndpoint>& endpoints) override;
  void onAudioDeviceError(uint32_t, uint32_t) override {}

  // Also used by tests.
  bool attachHeadset(const KW::DeviceInfo& info);
  // Records the opened headset unless a detach since `detachesBefore` closed it.
  bool storeAttachedState(const KW::DeviceInfo& info, const char* path, uint64_t detachesBefore);
  void attachPresentHeadset();
  // Whether recovery may be needed; empty when the device did not answer (not
  // openable at its path, or the read failed), which counts as no recovery.
  std::optional<bool> checkFirmwareVersion(const KW::DeviceInfo& info);
  // The check's answer for this device id, read from the device until it
  // answers once; list requests and the arrival share it.
  bool cachedFirmwareCheck(const KW::DeviceInfo& info);
  void forgetFirmwareCheck(uint64_t id);
  // A queued arrival check reads the record an update brought.
  void updateQueuedFirmwareCheck(const KW::DeviceInfo& info);
  // The arrival's check runs on a worker thread from start to stop, after the
  // settling delay, and pushes the device when it is done.
  void startFirmwareChecks();
  void stopFirmwareChecks();
  void firmwareWorker();
  bool correctsOrientation();
  void correctOrientation(KW::HeadTrackingSample& sample);
  void setRecenterPending(bool on);
  void updateHeadTrackingState(bool start, bool forced);
  bool headTrackingEnabled();
  void refreshAttachedDevice();
  void rescanAudioDevices(const std::vector<SysAudioEndpoint>& endpoints);
  // What follows a headset's recognition: its announcement, the chat client
  // and the desktop program. `info` is the record as recognized.
  void announceRecognition(const KW::DeviceInfo& info);
  const DeviceProviderBinding& deviceProvider() const { return hid_; }
  const HeadTrackerProviderBinding& headTracker() const { return tracker_; }

  struct AudioEndpointEntry {
    std::u16string id;
    std::u16string name;
    bool capture = false;
    uint32_t error = 0;
  };
  struct AudioInterfaceGroup {
    std::u16string name;
    std::vector<AudioEndpointEntry> endpoints;
  };
  // ASCII letters compared without case.
  struct CaseInsensitiveLess {
    bool operator()(const std::u16string& a, const std::u16string& b) const;
  };
  using AudioGroups = std::map<std::u16string, AudioInterfaceGroup, CaseInsensitiveLess>;

  // The selection of the headset's endpoints from the groups into the record's
  // audio fields; true when `required` endpoints are selected. `periodic` is set
  // when a capture endpoint is in an error state.
  static bool selectAudioEndpoints(const AudioGroups& groups, KW::DeviceInfo& record, size_t required,
                                   bool& periodic);

 private:
  struct DeviceUseEntry {
    uint32_t clientId;
    uint32_t processId;
    uint64_t tick;
  };
  struct PendingNotification {
    KW::DeviceInfo info;
    uint8_t connected;
  };

  uint64_t now() const;
  bool hidBound() const { return hid_.bound(); }
  size_t attachedCount() const { return hid_.bound() ? hid_.attachedDeviceCount() : 0; }
  std::vector<KW::DeviceInfo> providerDevices();
  void notifyConnectionState(const KW::DeviceInfo& info, uint8_t connected, bool raw);
  void notifyDeviceInfo(const KW::DeviceInfo& info, bool raw);
  void sendStatus(uint32_t clientId, uint8_t dataType, uint8_t operation, uint32_t error, uint32_t code);
  void flushConnectionNotifications();
  void scheduleReconnect(uint64_t id);
  void rescanDevices();
  void waitReportGap();
  void markReportTime();
  void handleHeadTrackingStateCommand(uint32_t clientId, uint8_t operation, const char* data, uint64_t size);
  void pushHeadTracking(const HeadTrackingMessage& message);
  void logRawAudioInterfaces(const char* header);
  bool matchAudioEndpoints(const std::vector<SysAudioEndpoint>& endpoints, bool& complete, bool& periodic);
  size_t requiredEndpointCount() const;

  DeviceManagerSetup setup_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> serviceMode_{false};
  IIpcDispatcher* dispatcher_ = nullptr;
  IDeviceDataProvider* dataProvider_ = nullptr;
  DeviceProviderBinding hid_;
  HeadTrackerProviderBinding tracker_;
  std::shared_ptr<IAudioEndpointListener> listener_;
  std::future<void> reconnectTask_;
  std::atomic<bool> enginesRunning_{false};  // between a successful start and its stop

  // One attach at a time; the detach callbacks that the attach itself causes
  // arrive on its own thread and are ignored there only.
  std::mutex attachLock_;
  std::atomic<std::thread::id> attachingThread_{};

  // Device lock.
  std::mutex deviceLock_;
  KW::DeviceInfo attached_;
  bool hidAttached_ = false;
  bool recognized_ = false;
  std::string hidPath_;
  AudioGroups audioGroups_;
  std::deque<PendingNotification> pending_;
  // Closes reported from other threads; moved under the device lock, so an
  // attach can tell that a close overtook it.
  std::atomic<uint64_t> detaches_{0};
  // Set by the read-error path and read by the detach path.
  std::atomic<bool> reconnectAfterDetach_{false};

  // Device-use lock.
  std::mutex useLock_;
  std::condition_variable reconnectCv_;
  uint64_t pendingAttachId_ = 0;
  std::vector<DeviceUseEntry> useEntries_;

  // Output-gap lock.
  std::mutex gapLock_;
  std::condition_variable gapCv_;
  uint64_t lastReportTime_ = 0;
  // The same moment on the steady clock: the gap is kept to the full 25 ms, not
  // to whole ticks.
  std::chrono::steady_clock::time_point lastReportSteady_{};

  // Firmware lock: the worker's queue and the cached answers.
  struct FirmwareJob {
    KW::DeviceInfo info;
    std::chrono::steady_clock::time_point due;
  };
  std::mutex firmwareLock_;
  std::condition_variable firmwareCv_;
  std::deque<FirmwareJob> firmwareJobs_;
  std::map<uint64_t, bool> firmwareResults_;
  uint64_t firmwareInFlight_ = 0;
  bool firmwareInFlightGone_ = false;
  bool firmwareStop_ = false;
  std::thread firmwareThread_;

  // Orientation lock.
  std::mutex orientationLock_;
  std::set<uint32_t> headTrackingClients_;
  bool headTrackingEnabled_ = false;
  bool headTrackingRunning_ = false;
  uint32_t recenterState_ = 0;
  KW::Quaternion reference_;
  std::atomic<uint64_t> lastHeadTrackingTrace_{0};
};

// The manager the service runs: the libraries from the service's folder, the
// listener over the process's audio system (the simulated one fed by the device
// simulator when KW_DEVSIM_DIR names it), the real launcher and HID layer.
DeviceManagerSetup defaultDeviceManagerSetup(kwplat::SessionSource* sessions);

}  // namespace srv
