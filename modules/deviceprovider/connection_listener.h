// Device-interface arrivals and removals of a list of interface classes, turned
// into calls of one callback. The listener thread owns one subscription per
// class on the device platform's notifier.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/devices/device_backend.h"
#include "platform/usb/guid.h"

namespace KW {
enum ConnectType : uint32_t { ConnectTypeNone = 0, ConnectTypeArrival = 1, ConnectTypeRemoval = 2 };
}

namespace Tamsel {

class DeviceConnectionListener {
 public:
  using Callback = std::function<void(KW::ConnectType type, const kwplat::Guid& interfaceClass, const char16_t* path)>;

  explicit DeviceConnectionListener(std::shared_ptr<kwplat::usb::IDeviceNotifier> notifier);
  ~DeviceConnectionListener();
  DeviceConnectionListener(const DeviceConnectionListener&) = delete;
  DeviceConnectionListener& operator=(const DeviceConnectionListener&) = delete;

  // 0; 87 for an empty class list; 183 while an earlier start's thread runs;
  // 1223 when stopped while starting; 1631 when the thread cannot be started; or
  // the notifier's error for a class.
  // `missed` is told, on the notifier's thread, when notifications may have been
  // lost (the notifier had to subscribe again).
  uint32_t start(const std::vector<kwplat::Guid>& interfaceClasses, Callback callback,
                 std::function<void()> missed = {});
  // Leaves no thread, subscription or callback; may be called repeatedly. Must
  // not be called from inside the callback.
  void stop();

 private:
  void run(std::vector<kwplat::Guid> classes);
  void deliver(kwplat::usb::DeviceChange kind, const kwplat::Guid& cls, const std::string& path);

  std::shared_ptr<kwplat::usb::IDeviceNotifier> notifier_;
  std::atomic<bool> stopping{false};
  std::atomic<uint32_t> startError{0};
  std::mutex lock_;  // guards the fields below
  std::condition_variable signal_;
  bool stopEvent = false;
  bool startedEvent = false;
  Callback callback;
  std::function<void()> missed_;
  std::mutex callbackLock_;  // held while the callback runs, so stop can drop it safely
  std::thread thread;
};

}  // namespace Tamsel
