/*
 * Runs a thread that subscribes to each requested interface class, then sleeps until it is told to
 * stop, while the notifier's events pass through deliver to one callback. start waits until the
 * thread reports that subscribing succeeded or failed, and undoes everything on failure. lock_
 * guards the start and stop handshake, callbackLock_ the two callbacks.
 */
#include "modules/deviceprovider/connection_listener.h"

#include "platform/text.h"
#include "platform/thread.h"
#include "platform/win32_error.h"

namespace err = kwplat::err;

namespace Tamsel {

DeviceConnectionListener::DeviceConnectionListener(std::shared_ptr<kwplat::usb::IDeviceNotifier> notifier)
    : notifier_(std::move(notifier)) {}

DeviceConnectionListener::~DeviceConnectionListener() { stop(); }

uint32_t DeviceConnectionListener::start(const std::vector<kwplat::Guid>& interfaceClasses, Callback cb,
                                         std::function<void()> missed) {
  if (!notifier_) return err::BadEnvironment;
  if (interfaceClasses.empty()) return err::InvalidParameter;
  {
    std::lock_guard l(lock_);
    // A thread that has finished but was not joined still counts as running, so stop must come
    // before another start.
    if (thread.joinable()) return err::AlreadyExists;
    stopping = false;
    startError = 0;
    stopEvent = false;
    startedEvent = false;
  }
  {
    std::lock_guard c(callbackLock_);
    callback = std::move(cb);
    missed_ = std::move(missed);
  }
  try {
    std::lock_guard l(lock_);
    thread = kwplat::startThread(&DeviceConnectionListener::run, this, interfaceClasses);
  } catch (...) {
    stop();
    return err::CreateFailed;
  }
  uint32_t result = 0;
  {
    std::unique_lock l(lock_);
    signal_.wait(l, [&] { return stopEvent || startedEvent; });
    if (!startedEvent) result = err::Cancelled;
    else result = startError;
  }
  if (result) stop();
  return result;
}

void DeviceConnectionListener::stop() {
  // Set before any lock is taken, so that deliveries from here on are dropped while the thread
  // winds down.
  stopping = true;
  std::thread t;
  {
    std::lock_guard l(lock_);
    stopEvent = true;
    signal_.notify_all();
    t = std::move(thread);
  }
  // Joined without holding lock_, which run needs in order to report its start and to wake up.
  if (t.joinable()) t.join();
  std::lock_guard c(callbackLock_);
  callback = nullptr;
  missed_ = nullptr;
}

void DeviceConnectionListener::deliver(kwplat::usb::DeviceChange kind, const kwplat::Guid& cls,
                                       const std::string& path) {
  if (stopping) return;
  if (kind == kwplat::usb::DeviceChange::Missed) {
    std::lock_guard c(callbackLock_);
    if (!stopping && missed_) missed_();
    return;
  }
  KW::ConnectType type = kind == kwplat::usb::DeviceChange::Arrival   ? KW::ConnectTypeArrival
                         : kind == kwplat::usb::DeviceChange::Removal ? KW::ConnectTypeRemoval
                                                                      : KW::ConnectTypeNone;
  if (type == KW::ConnectTypeNone) return;
  const std::u16string wide = kwplat::toUtf16(path);
  // The flag is tested again under the lock, since stop may have begun while this delivery was
  // waiting for it.
  std::lock_guard c(callbackLock_);
  if (!stopping && callback) callback(type, cls, wide.c_str());
}

void DeviceConnectionListener::run(std::vector<kwplat::Guid> classes) {
  std::vector<std::unique_ptr<kwplat::usb::ISubscription>> notifications;
  uint32_t error = 0;
  for (const auto& cls : classes) {
    std::unique_ptr<kwplat::usb::ISubscription> sub;
    error = notifier_->subscribe(
        cls, [this](kwplat::usb::DeviceChange k, const kwplat::Guid& g, const std::string& p) { deliver(k, g, p); },
        sub);
    if (error) break;
    notifications.push_back(std::move(sub));
  }
  {
    std::unique_lock l(lock_);
    startError = error;
    startedEvent = true;
    signal_.notify_all();
    // After a failed subscription the thread does not wait: it drops the subscriptions already
    // made and ends, and start joins it through stop.
    if (!error) signal_.wait(l, [&] { return stopEvent; });
  }
  notifications.clear();  // waits for a delivery in progress
}

}  // namespace Tamsel
