/*
 * Runs one thread that turns device-change notices into callback calls. start() launches run() and
 * blocks until the thread has tried to subscribe or a stop arrives; the notifier then hands
 * changes to enqueue(), and run() takes them off the queue and calls back with neither lock held.
 * controlLock_ covers starting and joining the thread, queueLock_ just the queue. The public stop
 * functions set the flag and the stop event before they take controlLock_, because start() holds
 * that lock while it waits.
 */
#include "modules/headtracker/device_listener.h"

#include <thread>

#include <poll.h>

#include <array>
#include <memory>
#include <optional>
#include <system_error>

#include "platform/devices/device_backend.h"
#include "platform/ids.h"
#include "platform/thread.h"
#include "platform/win32_error.h"

namespace err = kwplat::err;

namespace Wendrel {

DeviceListener::DeviceListener(kwplat::Event* stopEvent, kwplat::Event* readyEvent)
    : stopEvent_(stopEvent), readyEvent_(readyEvent) {}

DeviceListener::~DeviceListener() {
  stop();
  std::lock_guard lock(controlLock_);
  if (thread_.joinable()) {
    // Only reachable when the owner is destroyed from inside the callback.
    if (onListenerThread()) thread_.detach();
    else thread_.join();
  }
}

bool DeviceListener::onListenerThread() const {
  const uint32_t id = threadId_.load();
  return id != 0 && id == kwplat::currentThreadId();
}

uint32_t DeviceListener::start(Callback callback) {
  if (!stopEvent_ || !readyEvent_ || !stopEvent_->valid() || !readyEvent_->valid()) return err::BadEnvironment;
  // Refused before controlLock_ is taken: another thread may hold it while joining this one, and
  // this thread could not join itself below.
  if (onListenerThread()) return err::AlreadyExists;
  std::lock_guard lock(controlLock_);
  if (thread_.joinable()) {
    // A thread told to stop ends as soon as its callback returns; one that was
    // not is a listener still in use.
    if (running_.load() && !stopping_.load()) return err::AlreadyExists;
    // The old thread has to be gone before stopping_ and the stop event are cleared, or it could
    // miss its stop and carry on.
    thread_.join();
  }
  stopping_ = false;
  startResult_ = 0;
  stopEvent_->reset();
  readyEvent_->reset();
  {
    std::lock_guard q(queueLock_);
    queue_.clear();
  }
  // Set ahead of the launch, so that a thread that ends at once has its own false as the last
  // word.
  running_ = true;
  try {
    thread_ = kwplat::startThread([this, cb = std::move(callback)]() mutable { run(std::move(cb)); });
  } catch (const std::system_error&) {
    running_ = false;
    stopLocked();
    return err::CreateFailed;
  }

  std::array<pollfd, 2> fds{pollfd{stopEvent_->fd(), POLLIN, 0}, pollfd{readyEvent_->fd(), POLLIN, 0}};
  if (kwplat::pollFor(fds, kwplat::kInfinite) <= 0) {
    stopLocked();
    return err::CreateFailed;
  }
  // The stop event is looked at first, so a stop wins even when the thread is ready too.
  if (fds[0].revents & POLLIN) {
    stopLocked();
    return err::Cancelled;
  }
  if (uint32_t rc = startResult_.load()) {
    stopLocked();
    return rc;
  }
  return err::Success;
}

void DeviceListener::stop() {
  stopping_ = true;
  if (stopEvent_ && stopEvent_->valid()) stopEvent_->set();
  // From inside the callback: the thread sees the flag and ends when the
  // callback returns; waiting for it here would wait for ourselves.
  if (onListenerThread()) return;
  std::lock_guard lock(controlLock_);
  stopLocked();
}

bool DeviceListener::stopWithin(std::chrono::milliseconds limit) {
  stopping_ = true;
  if (stopEvent_ && stopEvent_->valid()) stopEvent_->set();
  if (onListenerThread()) return false;
  std::lock_guard lock(controlLock_);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // std::thread has no timed join, so running_ is polled every 5 ms instead.
  while (running_.load() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (!thread_.joinable()) return true;
  if (running_.load()) {
    // The detached thread still uses this object, so the owner has to keep it alive.
    thread_.detach();
    return false;
  }
  thread_.join();
  return true;
}

void DeviceListener::stopLocked() {
  stopping_ = true;
  if (stopEvent_ && stopEvent_->valid()) stopEvent_->set();
  if (thread_.joinable()) thread_.join();
}

void DeviceListener::enqueue(kwplat::usb::DeviceChange kind, const std::string& path) {
  if (stopping_.load()) return;
  Notice n;
  n.type = kind == kwplat::usb::DeviceChange::Arrival   ? Arrival
           : kind == kwplat::usb::DeviceChange::Removal ? Removal
                                                        : Other;
  if (n.type != Other) n.path = path;
  {
    std::lock_guard lock(queueLock_);
    queue_.push_back(std::move(n));
  }
  queued_.set();
}

void DeviceListener::run(Callback callback) {
  threadId_ = kwplat::currentThreadId();
  std::unique_ptr<kwplat::usb::ISubscription> subscription;
  uint32_t rc = err::BadEnvironment;
  if (auto backend = kwplat::deviceBackend(); backend && backend->notifier) {
    // No class filter: interfaces of every class are announced.
    rc = backend->notifier->subscribe(
        std::nullopt,
        [this](kwplat::usb::DeviceChange kind, const kwplat::Guid&, const std::string& path) { enqueue(kind, path); },
        subscription);
  }
  startResult_ = rc;
  readyEvent_->set();

  while (rc == err::Success && !stopping_.load()) {
    std::array<pollfd, 2> fds{pollfd{stopEvent_->fd(), POLLIN, 0}, pollfd{queued_.fd(), POLLIN, 0}};
    if (kwplat::pollFor(fds, kwplat::kInfinite) < 0 || (fds[0].revents & POLLIN)) break;
    // Consumed before the queue is drained: a notice pushed after the drain found it empty sets
    // the event again, and the next poll returns at once. One signal may stand for several
    // notices, hence the inner loop.
    queued_.tryConsume();
    while (!stopping_.load()) {
      Notice n;
      {
        std::lock_guard lock(queueLock_);
        if (queue_.empty()) break;
        n = std::move(queue_.front());
        queue_.pop_front();
      }
      if (callback) callback(n.type, n.type == Other || n.path.empty() ? nullptr : n.path.c_str());
    }
  }
  subscription.reset();
  callback = nullptr;
  threadId_ = 0;
  // Last, since stopWithin() takes false to mean that a join will return promptly.
  running_ = false;
}

}  // namespace Wendrel
