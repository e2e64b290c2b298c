// The generic frame of a system service: the status record, the control handler
// that maps each control code to one virtual operation, and the two ways to run
// (under the service manager, or as a console program).
//
// The service class derives from SystemService<Service, Controls> and provides a
// static instance() and serviceName(); the handler reaches the object through
// instance(), as the service manager gives it no context.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/service.h"
#include "platform/win32_error.h"

namespace KW {

// The service status record, in the order the service manager knows it.
struct ServiceStatus {
  uint32_t serviceType = 16;  // own process
  uint32_t currentState = kwplat::service::StateStartPending;
  uint32_t controlsAccepted = 0;
  uint32_t win32ExitCode = 0;
  uint32_t serviceSpecificExitCode = 0;
  uint32_t checkPoint = 0;
  uint32_t waitHint = 0;
};

class SystemServiceBase {
 public:
  virtual ~SystemServiceBase() = default;
  virtual uint32_t onStart(int argc, char** argv) { (void)argc, (void)argv; return 0; }
  virtual uint32_t onStop() { return 0; }
  virtual uint32_t onPause() { return 0; }
  virtual uint32_t onContinue() { return 0; }
  virtual uint32_t onInterrogate() { return 0; }
  virtual uint32_t onPreShutdown() { return 0; }
  virtual uint32_t onShutdown() { return 0; }
  virtual uint32_t onParamChange() { return 0; }
  virtual uint32_t onNetBindAdd() { return 0; }
  virtual uint32_t onNetBindRemove() { return 0; }
  virtual uint32_t onNetBindEnable() { return 0; }
  virtual uint32_t onNetBindDisable() { return 0; }
  virtual uint32_t onDeviceEvent(uint32_t eventType, void* eventData) { (void)eventType, (void)eventData; return 0; }
  virtual uint32_t onHardwareProfileChange(uint32_t eventType, void* eventData) { (void)eventType, (void)eventData; return 0; }
  virtual uint32_t onPowerEvent(uint32_t eventType, void* eventData) { (void)eventType, (void)eventData; return 0; }
  virtual uint32_t onSessionChange(uint32_t eventType, void* eventData) { (void)eventType, (void)eventData; return 0; }
  virtual uint32_t onTimeChange(uint32_t eventType, void* eventData) { (void)eventType, (void)eventData; return 0; }
  virtual uint32_t onTriggerEvent() { return 0; }
  virtual uint32_t onUserControl(uint32_t control) { (void)control; return kwplat::err::CallNotImplemented; }
  virtual std::u16string serviceName() const = 0;

  // Maps a control code to its operation; codes without one are answered 120.
  uint32_t handleControl(uint32_t control, uint32_t eventType, void* eventData);

  // Reports a state to the service manager (nothing in console mode).
  void reportStatus(uint32_t state, uint32_t exitCode = 0);
  const ServiceStatus& status() const { return status_; }

  // Runs under the service manager until the service reports stopped:
  // NotAService (1063) when the process was not started by one.
  uint32_t runDispatcher(int argc, char** argv, kwplat::SessionSource* sessions);
  kwplat::ServiceDispatcher* dispatcher() const { return dispatcher_; }

 protected:
  explicit SystemServiceBase(uint32_t controlsAccepted) { status_.controlsAccepted = controlsAccepted; }

 private:
  ServiceStatus status_;
  kwplat::ServiceDispatcher* dispatcher_ = nullptr;
};

template <typename Service, uint32_t Controls>
class SystemService : public SystemServiceBase {
 protected:
  SystemService() : SystemServiceBase(Controls) {}
};

}  // namespace KW
