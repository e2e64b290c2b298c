// The service's view of the headset's render endpoint: finds it, keeps the
// registry paths of its key current while endpoints come and go, and on the
// Windows 7 and 8 family writes the other vendor's headphone-effects
// configuration into the endpoint's property store in the registry. Owns the
// endpoint effects monitor, which runs from construction to destruction.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/audio/audio.h"
#include "server/audio/endpoint_fx_monitor.h"

namespace srv {

// The facts of the host the manager asks about. On Linux the reported system
// version is a setting (10.0 unless configured), and "administrator" is the
// effective user root unless a test says otherwise.
struct AudioHost {
  uint32_t osMajor = 10;
  uint32_t osMinor = 0;
  std::function<bool()> isUserAnAdmin;   // empty: euid 0
  std::u16string serviceFolder;          // empty: the service's program folder
};

struct UsbIdentity {
  uint16_t vendorId = 0xFFFF;
  uint16_t productId = 0xFFFF;
  uint16_t interfaceNumber = 0xFFFF;
  bool operator==(const UsbIdentity&) const = default;
};

// The vendor, product and interface of a device instance id
// ("USB\VID_0ECB&PID_1F45&MI_00\..."), 0xFFFF for each that is missing or bad.
UsbIdentity parseInstanceIdUsbIds(std::u16string_view instanceId);

class AudioManager : public kwplat::audio::IMMNotificationClient {
 public:
  AudioManager(std::shared_ptr<kwplat::audio::IAudioSystem> system, AudioHost host = {});
  ~AudioManager() override;
  AudioManager(const AudioManager&) = delete;
  AudioManager& operator=(const AudioManager&) = delete;

  void start();
  void installApo();
  std::u16string getVelmoraRenderDeviceGuid();
  bool isHeadsetEndpoint(kwplat::audio::IDeviceEnumerator& enumerator, kwplat::audio::IDevice& endpoint);
  UsbIdentity parseEndpointUsbIds(kwplat::audio::IDeviceEnumerator& enumerator, kwplat::audio::IDevice& endpoint);
  void setEndpointPaths(std::u16string_view endpointId);

  // The three paths, always from one endpoint.
  struct EndpointPaths {
    std::u16string endpointKeyPath, fxPropertiesPath, propertiesPath;
  };
  EndpointPaths endpointPaths() const;

  // The Windows family: 3 (10+), 2 (8.1), 1 (7 and 8), 0 before start or older.
  std::atomic<int32_t> osFamily{0};

  uint32_t QueryInterface(std::string_view iid, void** out) override;
  uint32_t AddRef() override { return ++refCount_; }
  uint32_t Release() override { return --refCount_; }
  uint32_t OnDeviceStateChanged(const char16_t* id, uint32_t newState) override;
  uint32_t OnDeviceAdded(const char16_t* id) override;
  uint32_t OnDeviceRemoved(const char16_t* id) override;
  uint32_t OnDefaultDeviceChanged(kwplat::audio::DataFlow, uint32_t, const char16_t*) override { return 0; }
  uint32_t OnPropertyValueChanged(const char16_t*, std::u16string_view) override { return 0; }

 private:
  bool isAdmin() const;
  bool isHeadsetRender(const char16_t* id);
  void followOtherEndpoint();

  std::shared_ptr<kwplat::audio::IAudioSystem> system_;
  AudioHost host_;
  std::atomic<uint32_t> refCount_{0};
  std::mutex enumeratorMutex_;
  std::shared_ptr<kwplat::audio::IDeviceEnumerator> enumerator_;
  bool registered_ = false;
  mutable std::recursive_mutex pathsMutex_;
  EndpointPaths paths_;
  std::unique_ptr<EndpointFxMonitor> fxMonitor_;
};

}  // namespace srv
