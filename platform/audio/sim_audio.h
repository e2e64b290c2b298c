// The simulated audio system: endpoints held in process and driven by tests or
// fed by the device platform (the device simulator): every render and capture
// interface of a USB audio function becomes an endpoint whose connected device
// carries that function's instance id, made by the same helper as the HID side.
// Render endpoints are mirrored into the registry's render store, where the
// system-effects switch, the display name and the device format live; a
// render endpoint added without a format of its own takes the format the store
// already keeps for it, as the system does when it starts again.
//
// Notifications go out on the system's own thread. Faults are chosen per
// endpoint and per operation.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"

namespace kwplat {
struct DeviceBackend;
namespace usb {
class ISubscription;
}
}  // namespace kwplat

namespace kwplat::audio {

struct SimEndpointSpec {
  std::string deviceName;  // stable name; the endpoint GUID derives from it and the flow
  DataFlow flow = DataFlow::Render;
  std::u16string friendlyName;
  std::u16string description;
  std::u16string instanceId;   // of the connected device; empty: no topology
  std::u16string association;  // empty: none
  uint32_t state = StateActive;
  float volume = 1.0f;
  bool muted = false;
  float peak = 0.0f;
  std::vector<uint8_t> format;  // device format blob; empty: the default 16-bit stereo 48 kHz
};

// The operations a fault can be chosen for.
enum class SimOp {
  CreateEnumerator,  // system-wide
  Enumerate,         // system-wide
  Register,          // system-wide
  GetDevice,         // system-wide
  GetDefault,        // system-wide
  GetId,
  DataFlow,
  OpenStore,
  OpenStoreForWriting,
  GetValue,
  SetValue,
  Commit,
  Topology,
  Volume,
  Mute,
  Peak,
  NullItem,  // the endpoint's entry in an enumeration is null
  // Streams of the endpoint.
  StreamActivate,
  StreamFormat,  // isFormatSupported (and so initialize) answers the fault
  StreamInitialize,
  StreamStart,
  StreamRead,   // getNextPacketSize and readPacket
  StreamWrite,  // writeBuffer: a device lost while rendering
};

class SimAudioSystem : public IAudioSystem, public std::enable_shared_from_this<SimAudioSystem> {
 public:
  // `mirror`: keep render endpoints in the registry's render store.
  static std::shared_ptr<SimAudioSystem> create(bool mirror = true);
  ~SimAudioSystem() override;

  uint32_t createEnumerator(std::shared_ptr<IDeviceEnumerator>& out) override;
  std::string description() const override { return "simulated audio"; }
  // A watcher hears of every change of the system-wide faults (a server made
  // to fail or to answer again).
  uint32_t watchService(Event* changed) override;
  void unwatchService(Event* changed) override;

  // --- Driving ----------------------------------------------------------------
  // Adds an endpoint (OnDeviceAdded follows); returns its id. An endpoint of the
  // same id is replaced.
  std::u16string addEndpoint(const SimEndpointSpec& spec);
  // Removes it (OnDeviceRemoved follows). E_NotFound when unknown.
  uint32_t removeEndpoint(std::u16string_view id);
  uint32_t setState(std::u16string_view id, uint32_t state);
  uint32_t setVolume(std::u16string_view id, float scalar);
  uint32_t setMute(std::u16string_view id, bool muted);
  uint32_t setPeak(std::u16string_view id, float peak);
  uint32_t setProperty(std::u16string_view id, std::u16string_view key, const PropVariant& value);
  // Removes a property (it then reads as Empty).
  uint32_t clearProperty(std::u16string_view id, std::u16string_view key);
  uint32_t setFormat(std::u16string_view id, const std::vector<uint8_t>& blob);
  // The committed device format (empty when none).
  std::vector<uint8_t> format(std::u16string_view id) const;
  // The system-effects switch in the registry store (render endpoints).
  uint32_t setFxDisabled(std::u16string_view id, bool disabled);
  // Sends a notification as the system would, without changing anything.
  void notifyStateChanged(std::u16string_view id, uint32_t state);
  void notifyAdded(std::u16string_view id);
  void notifyRemoved(std::u16string_view id);

  // The default endpoint of a flow for a role: the one chosen here while it is
  // present and active, else the first active endpoint of the flow in
  // enumeration order (empty when none). An empty id drops the choice.
  // OnDefaultDeviceChanged follows every change of the answer, whatever caused it.
  uint32_t setDefaultEndpoint(DataFlow flow, Role role, std::u16string_view id);
  std::u16string defaultEndpoint(DataFlow flow, Role role) const;

  // A fault: the operation answers `hresult` (0 clears it). An empty id: the
  // system-wide operations.
  void setFault(std::u16string_view id, SimOp op, uint32_t hresult);
  void clearFaults();

  // --- Streams (streams are paced by their client: audio moves when written) ---
  // What an application plays on a render endpoint (interleaved float frames
  // of `channels`): heard by the endpoint's loopback streams and by the
  // capture endpoints that hear it.
  uint32_t play(std::u16string_view renderId, const std::vector<float>& frames, uint16_t channels);
  // Mono samples a capture endpoint's microphone picks up.
  uint32_t speak(std::u16string_view captureId, const std::vector<float>& mono);
  // From now on the capture endpoint hears what the render endpoint plays
  // (the mean of its channels), as a microphone beside a loudspeaker. An
  // empty render id: nothing.
  uint32_t setHears(std::u16string_view captureId, std::u16string_view renderId);
  // Streams made on an endpoint and not yet released.
  size_t streamCount(std::u16string_view id);
  // A render endpoint that stops taking audio, as a hung device: a buffer
  // written to one of its streams is not freed again, so its event stays
  // unset (the stream's first, free buffer is still offered).
  void setStalled(std::u16string_view renderId, bool stalled);
  bool stalled(std::u16string_view id) const;
  // A capture endpoint whose packets reach their reader `delay` late (each
  // read waits that long first), as a microphone thread on a busy machine;
  // zero: at once again.
  void setReadDelay(std::u16string_view captureId, std::chrono::milliseconds delay);
  std::chrono::milliseconds readDelay(std::u16string_view id) const;

  // Ids of the present endpoints, in enumeration order.
  std::vector<std::u16string> endpointIds() const;

  // Follows the USB audio interfaces of a device platform: each render or
  // capture interface becomes an endpoint while present; a device's capture
  // endpoint hears its render interface 0 (setHears), as a headset's
  // microphone by its ear cup does. Replaces an earlier
  // attachment. 0 or the backend's error.
  uint32_t attachDevices(std::shared_ptr<DeviceBackend> devices);
  void detachDevices();
  // Brings the endpoints in line with the device platform now (also run on each
  // of its notifications).
  uint32_t syncDevices();

  // Waits until every notification queued so far has been delivered.
  void drainNotifications();

  // --- Used by the enumerator and the devices -----------------------------------
  struct Endpoint;
  struct ConnectedDevice;
  std::shared_ptr<Endpoint> findEndpoint(std::u16string_view id) const;
  uint32_t fault(std::u16string_view id, SimOp op) const;
  uint32_t commitProperties(const std::u16string& id, const std::map<std::u16string, PropVariant>& changes);
  uint32_t enumerate(DataFlow flow, uint32_t stateMask, std::vector<std::shared_ptr<IDevice>>& out);
  uint32_t getDevice(std::u16string_view id, std::shared_ptr<IDevice>& out);
  uint32_t getDefault(DataFlow flow, Role role, std::shared_ptr<IDevice>& out);
  uint32_t activateStream(const std::u16string& id, std::unique_ptr<IAudioClient>& out);
  uint32_t registerVolume(const std::u16string& id, IEndpointVolumeCallback* cb);
  uint32_t unregisterVolume(IEndpointVolumeCallback* cb);
  struct Stream;
  bool claimExclusive(const std::shared_ptr<Stream>& s);
  void deliver(const std::u16string& renderId, const float* frames, size_t count, uint16_t channels, const Stream* from);
  uint32_t registerClient(IMMNotificationClient* client);
  uint32_t unregisterClient(IMMNotificationClient* client);

 private:
  explicit SimAudioSystem(bool mirror);
  struct Notice {
    enum Kind { Added, Removed, State, Default, Volume } kind;
    std::u16string id;
    uint32_t state = 0;  // Default: the flow
    uint32_t role = 0;
  };
  void post(Notice n);
  void dispatchLoop();
  void mirrorAdd(const Endpoint& e);
  void mirrorRemove(const Endpoint& e);
  std::u16string addLocked(const SimEndpointSpec& spec);
  std::vector<std::shared_ptr<Stream>> liveStreams();
  void invalidateStreams(std::u16string_view id);
  std::u16string defaultLocked(DataFlow flow, Role role) const;
  // Posts OnDefaultDeviceChanged for every (flow, role) whose answer changed.
  void postDefaultChanges();
  void notifyVolumeLocked(const std::u16string& id);

  const bool mirror_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Endpoint>> endpoints_;  // enumeration order
  std::map<std::pair<std::u16string, int>, uint32_t> faults_;
  std::vector<std::u16string> stalled_;
  std::vector<std::pair<std::u16string, std::chrono::milliseconds>> readDelays_;
  std::vector<Event*> serviceWatchers_;  // under mutex_
  std::map<std::pair<int, int>, std::u16string> chosenDefaults_;  // (flow, role)
  std::map<std::pair<int, int>, std::u16string> lastDefaults_;    // as last announced

  // Notifications.
  std::mutex noticeMutex_;
  std::condition_variable noticeCv_;
  std::deque<Notice> notices_;
  uint64_t posted_ = 0, delivered_ = 0;
  bool stopping_ = false;
  std::vector<IMMNotificationClient*> clients_;
  std::vector<std::pair<std::u16string, IEndpointVolumeCallback*>> volumeClients_;
  std::mutex callbackMutex_;  // held while a callback runs

  // Streams.
  std::mutex streamsMutex_;
  std::vector<std::weak_ptr<Stream>> streams_;
  std::map<std::u16string, std::u16string> hears_;  // capture id -> render id
  std::thread dispatcher_;

  // Device platform feed.
  std::mutex devicesMutex_;
  std::shared_ptr<DeviceBackend> devices_;
  std::vector<std::unique_ptr<usb::ISubscription>> subscriptions_;
  std::map<std::u16string, bool> fedIds_;  // endpoints that came from the device platform
};

}  // namespace kwplat::audio
