// A scripted stand-in for the background service, for the client's tests and
// the protocol probe until the real service exists. It serves the message layer
// as a server id (1 by default), keeps the settings of one user in memory with
// the request semantics the client relies on, forwards headset commands to a
// simulated headset, keeps subscriptions per client, and lets a script push
// any message, watch what arrived, or take over the answer to a request.
//
// Set of the current lighting preset is read as [profile, preset id, model key]
// and announced as [profile, model key, preset id], the forms the client sends
// and reads.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "common/device_info.h"
#include "common/msg_ipc.h"
#include "protocol/simulated_headset.h"
#include "protocol/vocabulary.h"

namespace KW::testing {

struct FakeServiceMessage {
  uint32_t clientId = 0;
  uint8_t dataType = 0;
  uint8_t op = 0;
  std::string payload;
};

class FakeService : public IMsgIpcCallback {
 public:
  // A script's own answer: return true when it has handled the message.
  using Hook = std::function<bool(FakeService&, const FakeServiceMessage&)>;

  explicit FakeService(uint32_t serverId = 1, uint16_t productId = 0x1F48);
  ~FakeService() override;

  uint32_t start();
  void stop();
  bool started();
  uint32_t serverId() const { return serverId_; }

  void setHook(Hook hook);
  std::vector<FakeServiceMessage> received();
  // Waits until `count` messages in all have arrived.
  bool waitForReceived(size_t count, std::chrono::milliseconds timeout);
  size_t clientCount();

  // Sends to one client / to the subscribers of the data type / to all clients.
  uint32_t sendTo(uint32_t clientId, uint8_t dataType, uint8_t op, const std::string& payload);
  void pushToSubscribers(uint8_t dataType, uint8_t op, const std::string& payload, uint32_t except = 0);
  void pushToAll(uint8_t dataType, uint8_t op, const std::string& payload);

  // Attaches or removes the headset and tells the subscribers of data type 5.
  void setDeviceConnected(bool connected);
  // Pushes the headset's input report of this id to the subscribers of its type.
  void emitInputReport(uint8_t reportId);
  // Runs f on the headset's state under the service's lock.
  void withHeadset(const std::function<void(SimulatedHeadset&)>& f);

  std::u16string currentProfileId();
  // The current profile's current equalizer preset.
  std::u16string currentEqualizerPresetId();

  // ---- message layer ----
  void onMessageReceived(uint32_t clientId, uint8_t dataType, uint8_t op, const char* data, size_t size) override;
  void onClientConnected(uint32_t clientId) override;
  void onClientDisconnected(uint32_t clientId, uint32_t error, uint32_t extendedError) override;
  void onIpcError(uint32_t clientId, uint32_t error, uint32_t extendedError) override;

  struct Profile {
    std::u16string id;
    std::u16string name;
    bool preloaded = false;
    std::vector<EqualizerPreset> equalizer;
    std::vector<LightingPreset> lighting;
    std::u16string currentEqualizer;
    std::map<std::u16string, std::u16string> currentLighting;  // model key -> preset id
    uint8_t lightingOn = 1;
    uint8_t headTrackingOn = 0;
    uint8_t spatialSoundType = 2;
  };

 private:
  struct Out {
    std::vector<uint32_t> to;
    uint8_t dataType;
    uint8_t op;
    std::string payload;
  };
  void handle(const FakeServiceMessage& m, std::vector<Out>& out);
  void handleSettings(const FakeServiceMessage& m, std::vector<Out>& out);
  void handleHeadset(const FakeServiceMessage& m, std::vector<Out>& out);
  void refuse(const FakeServiceMessage& m, std::vector<Out>& out, uint32_t code, uint32_t detail);
  std::vector<uint32_t> subscribersLocked(uint8_t dataType, uint32_t except = 0) const;
  std::string deviceStateLocked() const;
  Profile* findProfileLocked(const std::u16string& id);
  void resetStoreLocked();
  void flush(std::vector<Out>& out);

  const uint32_t serverId_;
  MsgIpcServer server_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<FakeServiceMessage> received_;
  Hook hook_;
  std::map<uint32_t, std::set<uint8_t>> subscriptions_;
  std::set<uint32_t> clients_;

  SimulatedHeadset headset_;
  bool deviceConnected_ = true;
  DeviceInfo device_;
  std::vector<Profile> profiles_;
  std::u16string currentProfile_;
  EqualizerData equalizerData_;
  Adv3dData adv3d_;
  uint8_t apoState_ = 2;
  uint8_t bypass_ = 0;
  std::u16string language_ = u"en";
  WindowLayout windowLayout_;
};

}  // namespace KW::testing
