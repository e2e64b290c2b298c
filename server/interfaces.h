// The service's internal interfaces between its dispatcher, its device manager,
// its settings handlers and its audio manager. Each side holds the others only
// through these, so tests can stand any of them in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/device_info.h"
#include "common/records.h"

namespace srv {

// How the device manager, the settings handler and the audio manager send. Every
// call copies the payload and returns at once; one send thread writes the pipes.
class IIpcDispatcher {
 public:
  virtual ~IIpcDispatcher() = default;
  // One message to one client; client id 0 goes nowhere.
  virtual void send(uint32_t clientId, uint8_t dataType, uint8_t operation, const char* data, uint64_t size) = 0;
  // One copy to every subscriber of the data type except the sender (sender 0, the
  // service itself, reaches them all).
  virtual void notify(uint32_t senderId, uint8_t dataType, uint8_t operation, const char* data,
                      uint64_t size) = 0;
  // send to the client, then notify with the client as sender.
  virtual void sendAndNotify(uint32_t clientId, uint8_t dataType, uint8_t operation, const char* data,
                             uint64_t size) = 0;
};

// The dispatcher's read-only view of the device state.
class IDeviceDataProvider {
 public:
  virtual ~IDeviceDataProvider() = default;
  virtual uint8_t deviceState() = 0;
  virtual KW::DeviceInfo currentDeviceInfo() = 0;
  virtual uint32_t unsupportedDeviceCount() = 0;
  virtual std::vector<KW::DeviceInfo> presentDevices() = 0;
  virtual bool isDeviceUseStopped() = 0;
};

// What the dispatcher asks of the device manager.
class IDeviceManagerCallback {
 public:
  virtual ~IDeviceManagerCallback() = default;
  virtual void addHeadTrackingClient(uint32_t clientId) = 0;
  virtual void removeHeadTrackingClient(uint32_t clientId) = 0;
  virtual void recenterHeadTracker(uint32_t clientId, uint8_t on) = 0;
  virtual void handleHidCommand(uint32_t clientId, uint8_t dataType, uint8_t operation, const char* data,
                                uint64_t size) = 0;
  virtual void injectVirtualHidData(uint32_t clientId, uint8_t dataType, uint8_t operation, const char* data,
                                    uint64_t size) = 0;
  virtual void setDeviceUse(uint32_t clientId, bool stop, uint32_t processId) = 0;
  virtual void removeDeviceUseClient(uint32_t clientId) = 0;
};

// What the dispatcher and the service frame use of the interactive user's
// settings store. Every call works on the store of the user at the console.
class ISettingsStore {
 public:
  virtual ~ISettingsStore() = default;
  virtual uint32_t createSystemProfiles() = 0;
  virtual void syncEqualizerData() = 0;
  virtual bool takeRunOnceFlag() = 0;
  // Puts the one-time flag back after the start it was taken for failed.
  virtual uint32_t restoreRunOnceFlag() = 0;
  virtual uint32_t getCurrentUserProfile(std::u16string& id) = 0;
  virtual uint32_t readUserProfile(const std::u16string& id, KW::UserProfile& profile) = 0;
  virtual uint32_t writeUserProfile(const KW::UserProfile& profile) = 0;
  virtual uint32_t setBypass3dSound(uint8_t bypass) = 0;
  // The current profile's installed audio-processing class (0 none, 1 the other
  // vendor's, 2 the suite's own).
  virtual uint32_t getInstalledApoClass(int32_t& apoClass) = 0;
  virtual uint32_t setInstalledApoClass(int32_t apoClass) = 0;
};

// The settings requests (profiles, presets, language, window layout...), answered
// through the dispatcher.
class ISettingsRequestHandler {
 public:
  virtual ~ISettingsRequestHandler() = default;
  // 0, or the error already reported to the requester.
  virtual uint32_t handleRequest(uint32_t clientId, uint8_t dataType, uint8_t operation, const char* data,
                                 uint64_t size) = 0;
};

// What the dispatcher uses of the audio manager.
class IAudioManager {
 public:
  virtual ~IAudioManager() = default;
  // 1 for the system family whose endpoints take the other vendor's effects.
  virtual int osFamily() = 0;
  virtual uint32_t installApo() = 0;
};

// The restart path of the external command: the bit depth of a USB audio
// device's endpoints, and the restart of the machine.
class IAudioDeviceTuner {
 public:
  virtual ~IAudioDeviceTuner() = default;
  virtual uint32_t updateBitrate(uint16_t vendorId, uint16_t productId, uint32_t& found, uint32_t& updated) = 0;
};

class ISystemRestart {
 public:
  virtual ~ISystemRestart() = default;
  // Restarts the machine after `delaySeconds`; 0 once it is scheduled.
  virtual uint32_t restart(uint32_t delaySeconds) = 0;
};

}  // namespace srv
