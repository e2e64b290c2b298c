// Running as a system service under systemd, or as a console program.
//
// The service manager's part is played the way the suite's service frame
// expects: the control loop runs on the thread that calls ServiceDispatcher::run,
// the service's main function on a second thread; SIGTERM and SIGINT arrive as
// the stop control, SIGHUP as the parameter-change control, logons and logoffs as
// session-change controls. Status goes to systemd as notify datagrams.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/session.h"
#include "platform/win32_error.h"

namespace kwplat {

// Control codes and service states, by their Win32 numbers.
namespace service {
inline constexpr uint32_t ControlStop = 1;
inline constexpr uint32_t ControlParamChange = 6;
inline constexpr uint32_t ControlSessionChange = 14;
// A session came to the console (the Windows console-connect event).
inline constexpr uint32_t SessionConsoleConnect = 1;
inline constexpr uint32_t SessionLogon = 5;
inline constexpr uint32_t SessionLogoff = 6;
inline constexpr uint32_t StateStopped = 1;
inline constexpr uint32_t StateStartPending = 2;
inline constexpr uint32_t StateStopPending = 3;
inline constexpr uint32_t StateRunning = 4;
inline constexpr uint32_t NotAService = err::FailedServiceControllerConnect;
}  // namespace service

// Event data of the session-change control.
struct SessionNotification {
  uint32_t size = sizeof(SessionNotification);
  UserSession session;
};

// True when systemd started the process as a service ($NOTIFY_SOCKET or
// $INVOCATION_ID), or when the arguments hold "--service".
bool startedByServiceManager(int argc, char** argv);

// Blocks the stop signals in the calling thread, so that threads created after it
// inherit the mask and the control loop alone takes them. Call first in main.
void blockStopSignals();

// Sends one notify datagram ("READY=1", "STOPPING=1") to $NOTIFY_SOCKET; 0 when
// there is no service manager to tell.
uint32_t notifyServiceManager(std::string_view state);

class ServiceDispatcher {
 public:
  // (control, event type, event data) -> the result the control loop answers.
  using ControlHandler = std::function<uint32_t(uint32_t, uint32_t, void*)>;

  ServiceDispatcher();
  ~ServiceDispatcher();

  // Runs serviceMain on a second thread and the control loop here until the
  // service reports StateStopped; then joins serviceMain. Session changes come
  // from `sessions` when given. 0, or the error that kept the loop from running.
  [[nodiscard]] uint32_t run(std::function<void()> serviceMain, ControlHandler handler,
                             SessionSource* sessions = nullptr);

  // The service's status report: running and stop pending go to the service
  // manager; stopped also ends the control loop.
  void setStatus(uint32_t state);
  uint32_t lastStatus() const;

  // Test hook: a control delivered through the loop as if the manager had sent it.
  // Returns the handler's answer.
  uint32_t injectControl(uint32_t control, uint32_t eventType = 0, void* eventData = nullptr);

 private:
  struct Impl;
  Impl* impl_;
};

enum class ConsoleExit { Quit, Signal, Error };

// The console mode's wait: reads lines from standard input until one is exactly
// "q"; SIGINT or SIGTERM end the wait too. End of input does not: the program then
// runs until a signal, as a service run from a script without input should.
ConsoleExit waitForConsoleQuit(int inputFd = 0);

}  // namespace kwplat
