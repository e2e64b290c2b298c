// What the service frame needs of its device manager, and the manager used while
// no device-provider library can be used: it attaches nothing and reports no
// device, so the rest of the service (settings, pipes) keeps working.
#pragma once

#include <string>

#include "server/interfaces.h"

namespace srv {

class IDeviceManager : public IDeviceManagerCallback, public IDeviceDataProvider {
 public:
  virtual void setDispatcher(IIpcDispatcher* dispatcher) = 0;
  // The service's view of the device state, which the manager answers for.
  virtual void setDataProvider(IDeviceDataProvider*) {}
  virtual void setServiceMode(bool on) = 0;
  virtual uint32_t start() = 0;
  // Raises the stop flag and wakes the manager's waiting threads; stop() follows.
  virtual void requestStop() = 0;
  virtual void stop() = 0;
  virtual bool isHeadsetAttached() = 0;
  // 0 once the desktop program is started, else the launcher's error (logged).
  virtual uint32_t startDesktopProgram(const std::string& option) = 0;
};

class NoDeviceManager : public IDeviceManager {
 public:
  void setDispatcher(IIpcDispatcher*) override {}
  void setServiceMode(bool) override {}
  uint32_t start() override { return 0; }
  void requestStop() override {}
  void stop() override {}
  bool isHeadsetAttached() override { return false; }
  uint32_t startDesktopProgram(const std::string&) override { return 0; }

  void addHeadTrackingClient(uint32_t) override {}
  void removeHeadTrackingClient(uint32_t) override {}
  void recenterHeadTracker(uint32_t, uint8_t) override {}
  void handleHidCommand(uint32_t, uint8_t, uint8_t, const char*, uint64_t) override {}
  void injectVirtualHidData(uint32_t, uint8_t, uint8_t, const char*, uint64_t) override {}
  void setDeviceUse(uint32_t, bool, uint32_t) override {}
  void removeDeviceUseClient(uint32_t) override {}

  uint8_t deviceState() override { return 0; }
  KW::DeviceInfo currentDeviceInfo() override { return {}; }
  uint32_t unsupportedDeviceCount() override { return 0; }
  std::vector<KW::DeviceInfo> presentDevices() override { return {}; }
  bool isDeviceUseStopped() override { return false; }
};

}  // namespace srv
