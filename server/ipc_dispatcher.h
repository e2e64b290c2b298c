// The service's end of the service protocol: pipe server 1, routing of every
// client message, the service's own answers, relaying of accepted Sets to the
// other subscribers, and the one queue that a single send thread writes to the
// pipes.
//
// Requests, client events and the external command run on the pipe server's read
// thread; send/notify may be called from any thread and never block on a pipe.
// Headset commands (operations 200 to 203) run one at a time, in order of
// arrival, on a thread of their own, so a headset that does not answer holds up
// no other client's requests; each gets a status when it takes too long.
//
// Outgoing messages wait in one bounded queue per client, served by a few send
// threads that each take one client at a time; a send never waits for a pipe,
// so a client that stops reading holds up nobody, not even a send thread. Only the newest head-tracking sample waits for a
// client; a client that keeps timing out or lets its queue overflow is
// disconnected, and a departed client's queue goes with it, so a later client
// given the same id never receives what was meant for the old one.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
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
// Sends never wait for a pipe (a time-out of 0 to the server): what a client's
// socket does not take waits in that client's own buffer in the server, and a
// client whose socket stays full is closed there.
inline constexpr uint32_t kSendTimeoutMs = 0;
// Sends in a row that fail with a time-out before a client is disconnected.
inline constexpr uint32_t kMaxSendTimeouts = 1;
// What may wait for one client; more means it has stopped reading.
inline constexpr size_t kMaxQueuedMessages = 1024;
inline constexpr size_t kMaxQueuedBytes = 4 * 1024 * 1024;
// Threads writing to the pipes: a stalled client ties up one at most.
inline constexpr size_t kSendThreads = 4;
// What one client's Sets may make the service relay to the others: at most this
// many bytes each, and this many a second after a burst of kRelayBurst.
inline constexpr size_t kMaxRelayedSetBytes = 4096;
inline constexpr double kRelayedSetsPerSecond = 50;
inline constexpr double kRelayBurst = 100;
// How long the headset may take over a command before its sender is told 1460;
// the headset may still answer later, which is dropped. A command waiting in
// line is told the same once the line has not moved for this long: a long line
// to a headset that answers is sent whole, however long it takes.
inline constexpr std::chrono::milliseconds kHeadsetCommandTimeout{5000};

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
  // Tests shorten the headset commands' time-out; before start.
  void setHeadsetCommandTimeout(std::chrono::milliseconds t) { commandTimeout_ = t; }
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
  // Messages waiting for a client (the one being written not counted).
  size_t queuedMessages(uint32_t clientId);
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
  // One client's waiting messages. At most one send thread holds it at a time
  // (busy), which keeps the client's messages in order.
  struct ClientQueue {
    explicit ClientQueue(uint32_t id) : clientId(id) {}
    const uint32_t clientId;
    std::deque<OutgoingMessage> messages;
    size_t bytes = 0;
    bool listed = false;   // in ready_
    bool busy = false;     // a send thread is writing one of its messages
    bool gone = false;     // purged: the client left or is being dropped
    bool drop = false;     // to be disconnected by the next send thread
    bool failing = false;  // the last send failed (logged once per run)
    uint32_t timeouts = 0;  // sends in a row that timed out
  };
  using QueuePtr = std::shared_ptr<ClientQueue>;

  struct HeadsetCommand {
    uint32_t clientId;
    uint8_t dataType;
    uint8_t operation;
    std::string data;
    bool answered = false;  // under commandLock_: the sender has heard back
    bool timedOut = false;  // under commandLock_: and what it heard was the time-out
  };
  using CommandPtr = std::shared_ptr<HeadsetCommand>;
  void queueHeadsetCommand(uint32_t clientId, uint8_t dataType, uint8_t operation, const char* data, uint64_t size);
  void headsetCommandThread();
  void headsetCommandWatchThread();
  void stopHeadsetCommands();
  // On the headset-command thread: whether a message to `clientId` is the
  // answer of a command already told its time-out (then it is dropped).
  bool lateAnswer(uint32_t clientId);

  void enqueue(uint32_t clientId, uint8_t dataType, uint8_t operation, const char* data, uint64_t size);
  void sendDataThread();
  // Under queueLock_: the queue leaves the map and its messages are dropped.
  void purgeLocked(ClientQueue& q);
  void listLocked(const QueuePtr& q);
  // `relay` tells whether the Set parsed and may go on to the other subscribers.
  uint32_t handleSet(uint32_t clientId, uint8_t dataType, const char* data, uint64_t size, bool& relay);
  void handleApoInstalledState(uint8_t value);
  void handleExternalCommand(uint32_t clientId, const char* data, uint64_t size);
  bool isDesktopProgram(uint32_t clientId);
  bool actsForConsoleUser(uint32_t clientId);
  // The failure report of a request that the sender may not make.
  void refuse(uint32_t clientId, uint8_t dataType, uint8_t operation);
  bool serverReady() const { return server_ && server_->isStarted(); }
  // Whether a Set of `size` bytes from the client may go on to the others now.
  bool mayRelay(uint32_t clientId, uint64_t size);

  struct RelayBudget {
    double tokens = kRelayBurst;
    std::chrono::steady_clock::time_point refilled = std::chrono::steady_clock::now();
    bool told = false;  // the refusal was logged since the budget last allowed one
  };
  std::mutex relayLock_;
  std::map<uint32_t, RelayBudget> relayBudgets_;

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
  // A send thread let go of a client.
  std::condition_variable idleSignal_;
  std::map<uint32_t, QueuePtr> queues_;
  // Clients with messages waiting and no send thread on them, in turn.
  std::deque<QueuePtr> ready_;
  std::vector<std::thread> sendThreads_;

  // Headset commands waiting, the one the headset has, and their two threads.
  std::chrono::milliseconds commandTimeout_ = kHeadsetCommandTimeout;
  std::mutex commandLock_;
  std::condition_variable commandSignal_;
  std::deque<CommandPtr> commands_;
  CommandPtr runningCommand_;
  std::chrono::steady_clock::time_point runningSince_;
  bool commandsStopping_ = false;
  std::thread commandThread_;
  std::thread commandWatchThread_;
};

}  // namespace srv
