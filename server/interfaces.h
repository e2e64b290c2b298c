// The service's internal interfaces between its dispatcher, its device manager,
// its settings handlers and its audio manager. Each side holds the others only
// through these, so tests can stand any of them in.
#pragma once

#include <cstdint>
#include <vector>

#include "common/device_info.h"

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

}  // namespace srv
