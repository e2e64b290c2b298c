// The service's end of the service protocol: pipe server 1, routing of every
// client message, the service's own answers, relaying of accepted Sets to the
// other subscribers, and the one queue that a single send thread writes to the
// pipes.
//
// Requests, client events and the external command run on the pipe server's read
// thread; send/notify may be called from any thread and never block on a pipe.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/codec.h"
#include "common/msg_ipc.h"
#include "platform/process.h"
#include "server/interfaces.h"
#include "server/subscriptions.h"

namespace srv {

// Status codes of the service's own status messages.
inline constexpr uint32_t kStatusCommandFailed = 20;
inline constexpr uint32_t kStatusAnswerFailed = 301;
inline constexpr uint32_t kStatusParseFailed = 302;
// Param value of an external command that asks for the restart path; no
// deliverable sends it.
inline constexpr uint64_t kRebootGuard = 0x4B41565265626F6Full;
inline constexpr uint32_t kServiceServerId = 1;
inline constexpr uint32_t kSendTimeoutMs = 500;

class IpcDispatcher : public IIpcDispatcher, public KW::IMsgIpcCallback {
 public:
  // The server is owned; tests may hand in their own.
  explicit IpcDispatcher(std::unique_ptr<KW::IMsgIpcServer> server = nullptr);
  ~IpcDispatcher() override;
  IpcDispatcher(const IpcDispatcher&) = delete;
  IpcDispatcher& operator=(const IpcDispatcher&) = delete;

  // Wiring, before start.
  void setDeviceManager(IDeviceManagerCallback* deviceManager) { deviceManager_ = deviceManager; }
  void setDataProvider(IDeviceDataProvider* provider) { dataProvider_ = provider; }
  void setSettings(ISettingsStore* store, ISettingsRequestHandler* handler) {
    store_ = store;
    settingsHandler_ = handler;
  }
  void setAudio(IAudioManager* audio, IAudioDeviceTuner* tuner) {
    audio_ = audio;
    tuner_ = tuner;
  }
  void setSystemRestart(ISystemRestart* restart) { restart_ = restart; }
  // The folder whose programs the external command may run, and the desktop
  // program that alone may ask (its full path).
  void setInstallation(std::string folder, std::string desktopProgram);
  // Who may act for the console user (change its settings, command its headset,
  // run the external command). Without one only root and the service's own
  // account may.
  void setConsoleUserCheck(std::function<bool(uid_t)> check) { consoleUserCheck_ = std::move(check); }
  // Starts a listed external command that does not need root, as the console
  // user. Without one it starts as the service's own account.
  void setUserProgramStarter(std::function<uint32_t(kwplat::SpawnRequest&)> starter) {
    userProgramStarter_ = std::move(starter);
  }
  void setServiceMode(bool on) { serviceMode_ = on; }
  bool serviceMode() const { return serviceMode_; }

  uint32_t start();
  void stopSending();
  void stop();

  void send(uint32_t clientId, uint8_t dataType, uint8_t operation, const char* data, uint64_t size) override;
  void notify(uint32_t senderId, uint8_t dataType, uint8_t operation, const char* data, uint64_t size) override;
  void sendAndNotify(uint32_t clientId, uint8_t dataType, uint8_t operation, const char* data,
                     uint64_t size) override;
  void sendStatus(uint32_t clientId, uint32_t error, uint32_t statusCode);
  uint32_t sendDeviceStatus(uint32_t clientId, bool asConnectionState, uint32_t& detail);

  void handleMessage(uint32_t clientId, uint8_t dataType, uint8_t operation, const char* data, uint64_t size);
  uint32_t handleGet(uint32_t& detail, uint32_t clientId, uint8_t dataType);
  uint32_t runExternalCommand(const KW::ExternalCmd& command);

  const SubscriptionRegistry& subscriptions() const { return subscriptions_; }
  // Who a connected client is: 0, or 1168.
  uint32_t clientCredentials(uint32_t clientId, kwplat::PeerCredentials& out) {
    return server_->clientCredentials(clientId, out);
  }

  // KW::IMsgIpcCallback, on the pipe server's threads.
  void onMessageReceived(uint32_t clientId, uint8_t dataType, uint8_t operation, const char* data,
                         size_t size) override;
  void onClientConnected(uint32_t clientId) override;
  void onClientDisconnected(uint32_t clientId, uint32_t error, uint32_t extendedError) override;
  void onIpcError(uint32_t clientId, uint32_t error, uint32_t extendedError) override;

 private:
  struct OutgoingMessage {
    uint32_t clientId;
    uint8_t dataType;
    uint8_t operation;
    std::string payload;
  };

  void enqueue(uint32_t clientId, uint8_t dataType, uint8_t operation, const char* data, uint64_t size);
  void sendDataThread();
  // `relay` tells whether the Set parsed and may go on to the other subscribers.
  uint32_t handleSet(uint32_t clientId, uint8_t dataType, const char* data, uint64_t size, bool& relay);
  void handleApoInstalledState(uint8_t value);
  void handleExternalCommand(uint32_t clientId, const char* data, uint64_t size);
  bool isDesktopProgram(uint32_t clientId);
  bool actsForConsoleUser(uint32_t clientId);
  // The failure report of a request that the sender may not make.
  void refuse(uint32_t clientId, uint8_t dataType, uint8_t operation);
  bool serverReady() const { return server_ && server_->isStarted(); }

  std::atomic<bool> stopping_{false};
  std::atomic<bool> serviceMode_{false};
  IDeviceManagerCallback* deviceManager_ = nullptr;
  IDeviceDataProvider* dataProvider_ = nullptr;
  ISettingsStore* store_ = nullptr;
  ISettingsRequestHandler* settingsHandler_ = nullptr;
  IAudioManager* audio_ = nullptr;
  IAudioDeviceTuner* tuner_ = nullptr;
  ISystemRestart* restart_ = nullptr;
  std::function<bool(uid_t)> consoleUserCheck_;
  std::function<uint32_t(kwplat::SpawnRequest&)> userProgramStarter_;
  std::string installationFolder_;
  std::string desktopProgram_;

  std::unique_ptr<KW::IMsgIpcServer> server_;
  SubscriptionRegistry subscriptions_;

  std::mutex queueLock_;
  std::condition_variable queueSignal_;
  std::vector<OutgoingMessage> queue_;
  std::thread sendThread_;
};

}  // namespace srv
