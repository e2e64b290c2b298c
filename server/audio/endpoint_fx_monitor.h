// Writes to the service log, whenever the number of render endpoints with their
// system effects switched off changes, the switch of every render endpoint. A
// diagnostic: it only reads the registry.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/sync.h"

namespace srv {

inline constexpr std::u16string_view kRenderStorePath =
    u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\MMDevices\\Audio\\Render";

class EndpointFxMonitor {
 public:
  EndpointFxMonitor() = default;
  ~EndpointFxMonitor();
  EndpointFxMonitor(const EndpointFxMonitor&) = delete;
  EndpointFxMonitor& operator=(const EndpointFxMonitor&) = delete;

  // Starts watching `path` (a running monitor is stopped first).
  void startFxMonitoring(const std::u16string& path);
  // Signals the thread and waits for it to end.
  void stopFxMonitoring();
  bool running() const { return running_; }

 private:
  // The state of one run: made before its thread starts, so a stop can never be
  // missed, and owned by that run alone.
  struct Run {
    std::u16string path;
    kwplat::Event changed{kwplat::Event::Reset::Auto};
    kwplat::Event stop{kwplat::Event::Reset::Auto};
  };
  static void monitorThread(std::shared_ptr<Run> run);
  static void scan(int& previousCount);

  std::mutex mutex_;  // start and stop
  std::atomic<bool> running_{false};
  std::shared_ptr<Run> run_;
  std::thread thread_;
};

}  // namespace srv
