// Device-change notifications for the head-tracker provider, on a thread of
// their own: every arrival, removal or other change of any device interface
// becomes one call of the callback given to start(). The engine answers each
// call with a full scan, so nothing is filtered here beyond the stop flag.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/sync.h"
#include "platform/usb/device_notifier.h"

namespace Wendrel {

class DeviceListener {
 public:
  enum ConnectType : uint32_t { Other = 0, Arrival = 1, Removal = 2 };
  // `path` is the interface path of an arrival or removal, null otherwise.
  using Callback = std::function<void(ConnectType type, const char* path)>;

  // The owner makes both events (manual reset, clear) and keeps them alive for
  // the listener's life; a null or invalid one makes start() fail with 10.
  DeviceListener(kwplat::Event* stopEvent, kwplat::Event* readyEvent);
  ~DeviceListener();
  DeviceListener(const DeviceListener&) = delete;
  DeviceListener& operator=(const DeviceListener&) = delete;

  // 0; 10 when an event is missing; 183 while the thread of an earlier start
  // still runs (the running listener and its callback are left as they are);
  // 1223 when stop() came first; 1631 when the thread cannot be started; the
  // error of the notification set-up.
  [[nodiscard]] uint32_t start(Callback callback);

  // Ends delivery: no callback is made after stop() returns, even for changes
  // already queued. Waits for the listener's thread, except when called from
  // that thread (from inside the callback), which then ends once the callback
  // returns.
  void stop();
  // stop() for a process that is exiting: waits at most `limit` for the thread,
  // which a host stuck in a callback may hold; an unfinished thread is let go.
  // True when the thread ended.
  bool stopWithin(std::chrono::milliseconds limit);
  bool running() const { return running_.load(); }

  // Whether the calling thread is the listener's thread.
  bool onListenerThread() const;

 private:
  struct Notice {
    ConnectType type;
    std::string path;
  };
  void run(Callback callback);
  void stopLocked();
  void enqueue(kwplat::usb::DeviceChange kind, const std::string& path);

  std::atomic<bool> stopping_{false};
  std::atomic<uint32_t> startResult_{0};
  kwplat::Event* stopEvent_;
  kwplat::Event* readyEvent_;

  std::mutex controlLock_;  // start and stop from other threads than the listener's
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<uint32_t> threadId_{0};

  std::mutex queueLock_;
  std::deque<Notice> queue_;
  kwplat::Event queued_{kwplat::Event::Reset::Auto};
};

}  // namespace Wendrel
