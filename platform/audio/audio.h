// The system's audio endpoints, shaped as the service uses them: an enumerator
// of render and capture endpoints, each with an id of the Windows form
// ("{0.0.0.00000000}.{GUID}" render, "{0.0.1.00000000}.{GUID}" capture), a
// property store, the device its first connector leads to (the USB function,
// which carries the device instance id), volume, mute and peak, and endpoint
// notifications delivered on a thread of the audio system.
//
// Results are HRESULT numbers (0 success); a Win32 error e travels as
// 0x8007xxxx so that its low 16 bits are the Win32 number again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sync.h"

namespace kwplat::audio {

// --- Results ----------------------------------------------------------------------
inline constexpr uint32_t S_Ok = 0;
inline constexpr uint32_t E_NoInterface = 0x80004002u;
inline constexpr uint32_t E_Pointer = 0x80004003u;
inline constexpr uint32_t E_Fail = 0x80004005u;
inline constexpr uint32_t E_AccessDenied = 0x80070005u;
inline constexpr uint32_t E_InvalidArg = 0x80070057u;
inline constexpr uint32_t E_NotFound = 0x80070490u;  // element not found (1168)
inline constexpr uint32_t E_DeviceInvalidated = 0x88890004u;
inline constexpr uint32_t E_ServiceNotRunning = 0x88890010u;
inline constexpr uint32_t E_NotInitialized = 0x88890001u;
inline constexpr uint32_t E_AlreadyInitialized = 0x88890002u;
inline constexpr uint32_t E_WrongEndpointType = 0x88890003u;
inline constexpr uint32_t E_NotStopped = 0x88890005u;
inline constexpr uint32_t E_UnsupportedFormat = 0x88890008u;
inline constexpr uint32_t E_DeviceInUse = 0x8889000Au;
constexpr uint32_t hresultFromWin32(uint32_t e) { return e == 0 ? 0 : (0x80070000u | (e & 0xFFFFu)); }
constexpr uint32_t low16(uint32_t hr) { return hr & 0xFFFFu; }

// --- Endpoint facts ---------------------------------------------------------------
enum class DataFlow : uint32_t { Render = 0, Capture = 1, All = 2 };

// The roles a default endpoint is chosen for. PulseAudio has one default sink
// and one default source, which serve every role.
enum class Role : uint32_t { Console = 0, Multimedia = 1, Communications = 2 };

inline constexpr uint32_t StateActive = 1;
inline constexpr uint32_t StateDisabled = 2;
inline constexpr uint32_t StateNotPresent = 4;
inline constexpr uint32_t StateUnplugged = 8;
inline constexpr uint32_t StateMaskAll = 0xF;

inline constexpr std::u16string_view RenderIdPrefix = u"{0.0.0.00000000}.";
inline constexpr std::u16string_view CaptureIdPrefix = u"{0.0.1.00000000}.";

// Property keys in the text form the system's registry store uses for them:
// "{fmtid},pid".
namespace pkey {
inline constexpr std::u16string_view DeviceFriendlyName = u"{a45c254e-df1c-4efd-8020-67d146a850e0},14";
inline constexpr std::u16string_view DeviceDesc = u"{a45c254e-df1c-4efd-8020-67d146a850e0},2";
inline constexpr std::u16string_view DeviceInstanceId = u"{78c34fc8-104a-4aca-9ea4-524d52996e57},256";
inline constexpr std::u16string_view EndpointAssociation = u"{b3f8fa53-0004-438e-9003-51a46e139bfc},2";
inline constexpr std::u16string_view DeviceFormat = u"{f19f064d-082c-4e27-bc73-6882a1bb8e4c},0";
inline constexpr std::u16string_view DisableSysFx = u"{1da5d803-d492-4edd-8c23-e0c0ffee7f0e},5";
inline constexpr std::u16string_view FxDisplayName = u"{b725f130-47ef-101a-a5f1-02608c9eebac},10";
// The endpoint's form factor (a number: 1 speakers, 2 line, 3 headphones,
// 4 microphone, 5 headset, 6 handset, 10 unknown).
inline constexpr std::u16string_view FormFactor = u"{1da5d803-d492-4edd-8c23-e0c0ffee7f0e},0";
}  // namespace pkey
// Property keys compare without regard to letter case.
bool samePropertyKey(std::u16string_view a, std::u16string_view b);

// One property value.
struct PropVariant {
  enum class Type { Empty, String, Blob, UInt32 };
  Type type = Type::Empty;
  std::u16string text;
  std::vector<uint8_t> blob;
  uint32_t number = 0;

  static PropVariant string(std::u16string s) {
    PropVariant v;
    v.type = Type::String;
    v.text = std::move(s);
    return v;
  }
  static PropVariant bytes(std::vector<uint8_t> b) {
    PropVariant v;
    v.type = Type::Blob;
    v.blob = std::move(b);
    return v;
  }
  static PropVariant u32(uint32_t n) {
    PropVariant v;
    v.type = Type::UInt32;
    v.number = n;
    return v;
  }
  bool operator==(const PropVariant&) const = default;
};

class IPropertyStore {
 public:
  virtual ~IPropertyStore() = default;
  // E_NotFound-free: a missing value is S_Ok with an Empty value, as the system does.
  [[nodiscard]] virtual uint32_t getValue(std::u16string_view key, PropVariant& out) = 0;
  // Only on a store opened for writing (else E_AccessDenied); kept until commit.
  [[nodiscard]] virtual uint32_t setValue(std::u16string_view key, const PropVariant& value) = 0;
  [[nodiscard]] virtual uint32_t commit() = 0;
};

// --- Streams ------------------------------------------------------------------------
enum class ShareMode : uint32_t { Shared = 0, Exclusive = 1 };
// Stream flags of `IAudioClient::initialize`.
inline constexpr uint32_t StreamFlagLoopback = 0x00020000u;
inline constexpr uint32_t StreamFlagEventCallback = 0x00040000u;
// Buffer flags of a captured packet or a written render buffer.
inline constexpr uint32_t BufferFlagDiscontinuity = 0x1u;
inline constexpr uint32_t BufferFlagSilent = 0x2u;
// Times in 100-ns units, as the audio engine counts them.
inline constexpr int64_t kDevicePeriodHns = 100000;  // 10 ms

// One stream on an endpoint: shared capture, loopback capture of a render
// endpoint (what it plays, in its mix format), or render. Captured packets
// whose samples are all zero carry BufferFlagSilent. A render buffer written
// with BufferFlagSilent plays as zeros.
//
// The calls of one client come from one thread at a time; the event given to
// setEventHandle is set from the backend's own thread, which never waits for
// the client. Once the endpoint is gone every call answers E_DeviceInvalidated
// and the event is set, so that a waiting client thread wakes to see it.
class IAudioClient {
 public:
  virtual ~IAudioClient() = default;
  // The shared-mode format of the endpoint: 32-bit float, extensible form.
  [[nodiscard]] virtual uint32_t getMixFormat(std::vector<uint8_t>& out) = 0;
  [[nodiscard]] virtual uint32_t getDevicePeriod(int64_t& defaultHns, int64_t& minimumHns) = 0;
  // S_Ok, or E_UnsupportedFormat for a format the endpoint cannot take in `mode`.
  [[nodiscard]] virtual uint32_t isFormatSupported(ShareMode mode, const std::vector<uint8_t>& format) = 0;
  [[nodiscard]] virtual uint32_t initialize(ShareMode mode, uint32_t streamFlags, int64_t bufferHns, int64_t periodHns,
                                            const std::vector<uint8_t>& format) = 0;
  // Not owned; must outlive the stream (stop() or destruction).
  [[nodiscard]] virtual uint32_t setEventHandle(Event* event) = 0;
  [[nodiscard]] virtual uint32_t getBufferSize(uint32_t& frames) = 0;
  [[nodiscard]] virtual uint32_t start() = 0;
  // Bounded: returns within the backend's time-out even when the server hangs.
  // A render stream plays out what was written first, unless dropQueued().
  [[nodiscard]] virtual uint32_t stop() = 0;
  // Capture: frames in the next packet (0: none ready).
  [[nodiscard]] virtual uint32_t getNextPacketSize(uint32_t& frames) = 0;
  // Capture: takes the next packet (GetBuffer and ReleaseBuffer in one): its
  // bytes in the stream's format, its frame count and flags; 0 frames when none.
  [[nodiscard]] virtual uint32_t readPacket(std::vector<uint8_t>& data, uint32_t& frames, uint32_t& flags) = 0;
  // Render: hands `frames` frames of the stream's format (GetBuffer and
  // ReleaseBuffer in one); at most the buffer size.
  [[nodiscard]] virtual uint32_t writeBuffer(const uint8_t* data, uint32_t frames, uint32_t flags) = 0;
  // Render: what was written and not yet played is dropped, so that the next
  // stop() returns without playing it out (a stream cut short: a stopped
  // measurement, a closing program).
  [[nodiscard]] virtual uint32_t dropQueued() { return S_Ok; }
};

// Endpoint volume notifications; called on a thread of the audio system.
class IEndpointVolumeCallback {
 public:
  virtual ~IEndpointVolumeCallback() = default;
  virtual void onNotify(float masterVolume, bool muted) = 0;
};

// An endpoint, or the device a connector leads to.
class IDevice {
 public:
  virtual ~IDevice() = default;
  [[nodiscard]] virtual uint32_t getId(std::u16string& out) = 0;
  [[nodiscard]] virtual uint32_t getState(uint32_t& out) = 0;
  // Endpoints only (the IMMEndpoint query): E_NoInterface for a connected device.
  [[nodiscard]] virtual uint32_t getDataFlow(DataFlow& out) = 0;
  [[nodiscard]] virtual uint32_t openPropertyStore(bool forWriting, std::unique_ptr<IPropertyStore>& out) = 0;
  // The id of the device that the endpoint's connector 0 is connected to.
  [[nodiscard]] virtual uint32_t connectedDeviceId(std::u16string& out) = 0;
  // The endpoint volume (scalar 0..1), mute and peak meter.
  [[nodiscard]] virtual uint32_t getMasterVolumeScalar(float& out) = 0;
  [[nodiscard]] virtual uint32_t getMute(bool& out) = 0;
  [[nodiscard]] virtual uint32_t getPeakValue(float& out) = 0;
  [[nodiscard]] virtual uint32_t setMasterVolumeScalar(float) { return E_NoInterface; }
  // The callback is called for every volume or mute change of the endpoint until
  // unregistered; unregister returns only once no call to it runs any more.
  [[nodiscard]] virtual uint32_t registerControlChangeNotify(IEndpointVolumeCallback*) { return E_NoInterface; }
  [[nodiscard]] virtual uint32_t unregisterControlChangeNotify(IEndpointVolumeCallback*) { return E_NoInterface; }
  // A new stream on the endpoint.
  [[nodiscard]] virtual uint32_t activateAudioClient(std::unique_ptr<IAudioClient>&) { return E_NoInterface; }
};

// The interface ids a notification client answers to.
inline constexpr std::string_view IidUnknown = "{00000000-0000-0000-c000-000000000046}";
inline constexpr std::string_view IidMMNotificationClient = "{7991eec9-7e89-4d85-8390-6c703cec60c0}";

// Endpoint notifications. The audio system calls these on its own thread, one
// call at a time.
class IMMNotificationClient {
 public:
  virtual ~IMMNotificationClient() = default;
  virtual uint32_t QueryInterface(std::string_view iid, void** out) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  virtual uint32_t OnDeviceStateChanged(const char16_t* id, uint32_t newState) = 0;
  virtual uint32_t OnDeviceAdded(const char16_t* id) = 0;
  virtual uint32_t OnDeviceRemoved(const char16_t* id) = 0;
  virtual uint32_t OnDefaultDeviceChanged(DataFlow flow, uint32_t role, const char16_t* id) = 0;
  virtual uint32_t OnPropertyValueChanged(const char16_t* id, std::u16string_view key) = 0;
};

class IDeviceEnumerator {
 public:
  virtual ~IDeviceEnumerator() = default;
  // The endpoints of `flow` whose state is in `stateMask`, in the system's order.
  // An entry may be null (an endpoint that vanished while the list was built).
  [[nodiscard]] virtual uint32_t enumAudioEndpoints(DataFlow flow, uint32_t stateMask,
                                                    std::vector<std::shared_ptr<IDevice>>& out) = 0;
  // An endpoint or a connected device by id; E_NotFound when there is none.
  [[nodiscard]] virtual uint32_t getDevice(std::u16string_view id, std::shared_ptr<IDevice>& out) = 0;
  // The default endpoint of `flow` (Render or Capture) for `role`; E_NotFound
  // when the system has none (no active endpoint of that flow).
  [[nodiscard]] virtual uint32_t getDefaultAudioEndpoint(DataFlow flow, Role role, std::shared_ptr<IDevice>& out) = 0;
  [[nodiscard]] virtual uint32_t registerEndpointNotificationCallback(IMMNotificationClient* client) = 0;
  // Returns only once no callback to `client` runs any more; so it must not be
  // called from inside one of its callbacks.
  [[nodiscard]] virtual uint32_t unregisterEndpointNotificationCallback(IMMNotificationClient* client) = 0;
};

// One audio system (a backend): makes enumerators.
class IAudioSystem {
 public:
  virtual ~IAudioSystem() = default;
  [[nodiscard]] virtual uint32_t createEnumerator(std::shared_ptr<IDeviceEnumerator>& out) = 0;
  virtual std::string description() const = 0;
  // Sets `changed` (from a thread of the system) whenever the audio server may
  // have come or gone, until unwatched: its connection dropped, or its socket
  // appeared. A watcher then asks createEnumerator again instead of asking on
  // a timer. E_NoInterface: the system cannot tell (ask it now and then).
  // unwatchService returns only once no thread of the system sets `changed`.
  [[nodiscard]] virtual uint32_t watchService(Event*) { return E_NoInterface; }
  virtual void unwatchService(Event*) {}
};

// The process's audio system: the one set last, else PulseAudio (the default
// server of the environment).
std::shared_ptr<IAudioSystem> audioSystem();
void setAudioSystem(std::shared_ptr<IAudioSystem> system);

// The GUID part of an endpoint id: stable per device name and flow, as the
// system keeps an endpoint's id across plugs ("{xxxxxxxx-...}" upper case).
std::u16string endpointGuid(std::string_view deviceName, DataFlow flow);
std::u16string endpointId(std::string_view deviceName, DataFlow flow);
// The id of a connected device as the topology reports it.
std::u16string connectedDeviceIdFor(std::u16string_view instanceId);

// The device instance id behind an endpoint, as the topology gives it: the
// device its connector 0 leads to, opened through a new enumerator of
// `system`, and that device's instance id. Empty when any step fails.
std::u16string connectedInstanceId(IAudioSystem& system, IDevice& endpoint);

// The audio system the simulated devices bring: a simulated system that
// follows the audio interfaces of the device platform `kwplat::deviceBackend()`
// gives (the device simulator when KW_DEVSIM_DIR names one); null when there
// is no simulator to follow. Render endpoints are not mirrored into the registry.
std::shared_ptr<IAudioSystem> makeDeviceSimAudioSystem();

// The render endpoints' store in the registry, which the system keeps for every
// render endpoint ("<store>\{GUID}\Properties" and "...\FxProperties").
inline constexpr std::u16string_view RenderStoreSubKey =
    u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\MMDevices\\Audio\\Render";

}  // namespace kwplat::audio
