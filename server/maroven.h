// The service object: owns the device manager and the message dispatcher, starts
// and stops them in order, keeps the identity of the interactive user whose
// settings the store works on, and reacts to logons and logoffs.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/audio/audio.h"
#include "platform/session.h"
#include "server/audio/audio_manager.h"
#include "server/device_manager.h"
#include "server/identity.h"
#include "server/ipc_dispatcher.h"
#include "server/settings/interactive_user.h"
#include "server/settings/settings_request_handler.h"
#include "server/settings_store.h"
#include "server/system_helpers.h"
#include "server/system_service.h"

namespace srv {

// The dispatcher's view of the audio manager.
class AudioManagerLink final : public IAudioManager {
 public:
  explicit AudioManagerLink(AudioManager& manager) : manager_(manager) {}
  int osFamily() override { return manager_.osFamily; }
  uint32_t installApo() override {
    manager_.installApo();
    return 0;
  }

 private:
  AudioManager& manager_;
};

// The external command's bit-depth change over the service's audio system.
class ServiceAudioTuner final : public IAudioDeviceTuner {
 public:
  explicit ServiceAudioTuner(std::shared_ptr<kwplat::audio::IAudioSystem> system) : system_(std::move(system)) {}
  uint32_t updateBitrate(uint16_t vendorId, uint16_t productId, uint32_t& found, uint32_t& updated) override;

 private:
  std::shared_ptr<kwplat::audio::IAudioSystem> system_;
};

class Maroven final : public KW::SystemService<Maroven, 455>,
                      public IDeviceDataProvider,
                      public IInteractiveUserSource,
                      public IClientCredentials {
 public:
  // The process-wide service object.
  static Maroven& instance();
  // A fresh object for tests, with its own device manager and session source.
  // The audio manager and the tuner work on `audioSystem`; without one they
  // find no endpoint.
  Maroven(std::unique_ptr<IDeviceManager> deviceManager, kwplat::SessionSource* sessions,
          std::shared_ptr<kwplat::audio::IAudioSystem> audioSystem = nullptr);
  ~Maroven() override;

  std::u16string serviceName() const override { return u"DORLIN.Maroven"; }
  uint32_t onStart(int argc, char** argv) override;
  uint32_t onStop() override;
  uint32_t onSessionChange(uint32_t eventType, void* eventData) override;
  uint32_t onUserControl(uint32_t) override { return 0; }

  // Records whose settings the service uses: the user of the given session, or
  // of the session at the console when `sessionId` is empty. Nobody is
  // impersonated.
  void impersonateInteractiveUser(const std::string& sessionId);
  void setServiceMode(bool on);
  bool serviceMode() const { return dispatcher_.serviceMode(); }

  // Runs under the service manager: NotAService (1063) when not started by one.
  uint32_t runAsService(int argc, char** argv);
  // The same start and stop from a console, until "q" or a signal.
  uint32_t runAsConsole(int argc, char** argv);

  // IDeviceDataProvider: the device manager's view, plus the count of present
  // devices that are not supported headsets.
  uint8_t deviceState() override { return deviceManager_->deviceState(); }
  KW::DeviceInfo currentDeviceInfo() override { return deviceManager_->currentDeviceInfo(); }
  uint32_t unsupportedDeviceCount() override { return deviceManager_->unsupportedDeviceCount(); }
  std::vector<KW::DeviceInfo> presentDevices() override { return deviceManager_->presentDevices(); }
  bool isDeviceUseStopped() override { return deviceManager_->isDeviceUseStopped(); }

  InteractiveUser interactiveUser() override;
  std::optional<uid_t> clientUid(uint32_t clientId) override;

  IpcDispatcher& dispatcher() { return dispatcher_; }
  AudioManager& audioManager() { return *audioManager_; }
  UserIdentity identity();
  bool identityKnown();

 private:
  void loadCrashHandler();
  void closeCrashHandler();

  std::unique_ptr<IDeviceManager> deviceManager_;
  kwplat::SessionSource* sessions_;
  IpcDispatcher dispatcher_;
  // The audio manager's effects monitor runs from here on, as long as the
  // dispatcher lives; the manager itself starts after the dispatcher.
  std::shared_ptr<kwplat::audio::IAudioSystem> audioSystem_;
  std::unique_ptr<AudioManager> audioManager_;
  AudioManagerLink audioLink_;
  ServiceAudioTuner tuner_;
  MachineRestart restart_;
  SettingsStore store_;
  SettingsRequestHandler settingsHandler_;

  std::mutex identityLock_;
  UserIdentity identity_;
  bool identityKnown_ = false;

  // A stop that arrives while the start is still running waits for it.
  std::mutex startStopLock_;
  bool started_ = false;
  bool audioStarted_ = false;
};

// "_KAVVelmorine_"
std::u16string appFolderName();
// The service's log file in its root-owned log folder; empty when that folder
// cannot be made safe.
std::u16string buildLogFilePath();

}  // namespace srv
