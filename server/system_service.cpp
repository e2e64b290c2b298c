/*
 * Connects a service's virtual operations to the platform's dispatcher. runDispatcher lends a
 * local dispatcher to the object, reports the running state, calls onStart and then passes
 * incoming controls to handleControl. reportStatus updates the kept record and, while a dispatcher
 * is set, passes the state on.
 */
#include "server/system_service.h"

namespace KW {

uint32_t SystemServiceBase::handleControl(uint32_t control, uint32_t eventType, void* eventData) {
  switch (control) {
    case 1: return onStop();
    case 2: return onPause();
    case 3: return onContinue();
    case 4: return onInterrogate();
    case 5: return onShutdown();
    case 6: return onParamChange();
    case 7: return onNetBindAdd();
    case 8: return onNetBindRemove();
    case 9: return onNetBindEnable();
    case 10: return onNetBindDisable();
    case 11: return onDeviceEvent(eventType, eventData);
    case 12: return onHardwareProfileChange(eventType, eventData);
    case 13: return onPowerEvent(eventType, eventData);
    case 14: return onSessionChange(eventType, eventData);
    case 15: return onPreShutdown();
    case 16: return onTimeChange(eventType, eventData);
    case 32: return onTriggerEvent();
    default:
      // The user range includes both ends: 128 and 255 reach onUserControl, 127 and 256 do not.
      if (control >= 128 && control <= 255) return onUserControl(control);
      return kwplat::err::CallNotImplemented;
  }
}

void SystemServiceBase::reportStatus(uint32_t state, uint32_t exitCode) {
  status_.currentState = state;
  status_.win32ExitCode = exitCode;
  // Each report resets the progress fields, so none carries over from an earlier state.
  status_.checkPoint = 0;
  status_.waitHint = 0;
  if (dispatcher_) dispatcher_->setStatus(state);
}

uint32_t SystemServiceBase::runDispatcher(int argc, char** argv, kwplat::SessionSource* sessions) {
  if (!kwplat::startedByServiceManager(argc, argv)) return kwplat::service::NotAService;
  kwplat::ServiceDispatcher dispatcher;
  // Set before run, because the start callback already reports through this pointer.
  dispatcher_ = &dispatcher;
  // As under the service control manager: running is reported before onStart.
  const uint32_t rc = dispatcher.run(
      [&] {
        reportStatus(kwplat::service::StateRunning);
        // A start that failed has logged why; the service does not run on half started.
        if (onStart(argc, argv) != 0) onStop();
      },
      [this](uint32_t control, uint32_t eventType, void* data) { return handleControl(control, eventType, data); },
      sessions);
  // The dispatcher is a local object, so the pointer must not outlive this call; later reports
  // change only the record.
  dispatcher_ = nullptr;
  return rc;
}

}  // namespace KW
