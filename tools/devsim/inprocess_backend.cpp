/*
 * Serves the platform's HID and USB interfaces directly from a SimBus in the same process. Calls
 * on an opened device go down into the bus, while input, errors, removal and write releases come
 * back through the sink methods into a HandleState, on which blocked reads and hung writes wait.
 * Device change notices go through a queue to one dispatcher thread, which runs the subscribers'
 * callbacks. The backend must outlive the devices and subscriptions it hands out, because they
 * keep references to it.
 */
#include "tools/devsim/inprocess_backend.h"

#include <algorithm>
#include <cstring>

#include "platform/text.h"
#include "platform/thread.h"
#include "platform/usb/snapshot_view.h"
#include "platform/win32_error.h"

namespace err = kwplat::err;

namespace kwsim {

namespace {

// One open handle on the bus. It shares its HandleState with the backend's map, so the sink can
// wake a thread that is blocked in here.
class Device : public kwplat::hid::IHidDevice {
 public:
  Device(InProcessBackend& owner, uint64_t handle, kwplat::sim::SimOpenInfo info)
      : owner_(owner), handle_(handle), info_(std::move(info)), state_(owner.stateOf(handle)) {
    // A bad descriptor does not fail the open; the status is kept and returned by caps.
    capsStatus_ = info_.capsStatus ? info_.capsStatus : kwplat::hid::parseReportDescriptor(info_.reportDescriptor, caps_);
  }
  ~Device() override {
    // Events that still arrive for the handle after forget find no state and are dropped.
    owner_.bus().closeHid(handle_);
    owner_.forget(handle_);
  }
  uint32_t caps(kwplat::hid::HidCaps& out) override {
    out = caps_;
    return capsStatus_;
  }
  uint32_t attributes(kwplat::hid::HidAttributes& out) override {
    out = {info_.vendorId, info_.productId, info_.versionNumber};
    return info_.attributesStatus;
  }
  uint32_t manufacturer(std::u16string& out) override { return text(info_.manufacturer, out); }
  uint32_t product(std::u16string& out) override { return text(info_.product, out); }
  uint32_t serialNumber(std::u16string& out) override { return text(info_.serial, out); }
  // An unlisted index gives InvalidParameter even when stringsStatus is set, because that status
  // is looked at in text.
  uint32_t indexedString(uint8_t index, std::u16string& out) override {
    for (const auto& [i, t] : info_.indexedStrings)
      if (i == index) return text(t, out);
    out.clear();
    return err::InvalidParameter;
  }

  // Blocks until there is something to report. Cancellation comes first, then queued reports, then
  // a read error, then removal: with two reports queued when the device goes, two reads succeed
  // and the third returns DeviceNotConnected.
  uint32_t read(std::span<uint8_t> out, size_t& count) override {
    count = 0;
    std::unique_lock lock(state_->mutex);
    state_->cv.wait(lock, [&] { return state_->cancelled || state_->gone || state_->readError || !state_->queue.empty(); });
    if (state_->cancelled) return err::Cancelled;
    if (!state_->queue.empty()) {
      auto raw = std::move(state_->queue.front());
      state_->queue.pop_front();
      count = kwplat::hid::shapeInputReport(caps_.usesReportIds, raw, caps_.inputReportLength, out);
      return err::Success;
    }
    if (state_->readError) {
      uint32_t code = state_->readError;
      // A read error is handed out once; the next read waits again.
      state_->readError = 0;
      return code;
    }
    return err::DeviceNotConnected;
  }

  uint32_t write(std::span<const uint8_t> report, size_t& written) override {
    // A negative wait means no time limit.
    return writeWithin(report, written, std::chrono::milliseconds(-1));
  }

  // Passes the report to the bus and, if the bus says the write hangs, waits for a release,
  // cancellation, removal or the time limit. The bus's own status and byte count are returned only
  // after a release or when nothing hung; otherwise written stays 0.
  uint32_t writeWithin(std::span<const uint8_t> report, size_t& written, std::chrono::milliseconds wait) override {
    written = 0;
    uint64_t releases;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->cancelled) return err::Cancelled;
      if (state_->gone) return err::DeviceNotConnected;
      // Taken before the bus call so that a release arriving before the wait begins is not missed:
      // if 4 was noted and the counter is already 5, the wait ends at once. The lock is dropped
      // first because the sink methods need it too.
      releases = state_->releases;
    }
    WriteResult r = owner_.bus().write(handle_, std::vector<uint8_t>(report.begin(), report.end()));
    if (r.hang) {
      std::unique_lock lock(state_->mutex);
      auto done = [&] { return state_->cancelled || state_->gone || state_->releases != releases; };
      if (wait.count() < 0) state_->cv.wait(lock, done);
      else if (!state_->cv.wait_for(lock, wait, done)) return err::Timeout;
      if (state_->cancelled) return err::Cancelled;
      if (state_->gone) return err::DeviceNotConnected;
    }
    written = r.written;
    return r.status;
  }

  // The buffer is both request and answer: its contents go to the bus, then the answer overwrites
  // its start. A longer answer is cut without an error, so 64 bytes into a buffer of 33 give a
  // count of 33.
  uint32_t getFeature(std::span<uint8_t> data, size_t& count) override {
    count = 0;
    if (data.empty()) return err::InvalidParameter;
    std::vector<uint8_t> answer;
    uint32_t rc = owner_.bus().getFeature(handle_, std::vector<uint8_t>(data.begin(), data.end()), answer);
    if (rc) return rc;
    count = std::min(answer.size(), data.size());
    std::memcpy(data.data(), answer.data(), count);
    return err::Success;
  }

  uint32_t getInputReport(std::span<uint8_t> data, size_t& count) override {
    count = 0;
    if (data.empty()) return err::InvalidParameter;
    std::vector<uint8_t> answer;
    uint32_t rc = owner_.bus().getInput(handle_, std::vector<uint8_t>(data.begin(), data.end()), answer);
    if (rc) return rc;
    count = std::min(answer.size(), data.size());
    std::memcpy(data.data(), answer.data(), count);
    return err::Success;
  }

  uint32_t setFeature(std::span<const uint8_t> data) override {
    if (data.empty()) return err::InvalidParameter;
    return owner_.bus().setFeature(handle_, std::vector<uint8_t>(data.begin(), data.end()));
  }

  // Wakes a blocked read and a hung write alike. The flag is not reset here, so later reads and
  // writes on this handle also return Cancelled.
  void cancel() override {
    std::lock_guard lock(state_->mutex);
    state_->cancelled = true;
    state_->cv.notify_all();
  }

 private:
  // An empty string counts as one the device does not have and gives GenFailure.
  uint32_t text(const std::string& s, std::u16string& out) const {
    out.clear();
    if (info_.stringsStatus) return info_.stringsStatus;
    if (s.empty()) return err::GenFailure;
    out = kwplat::toUtf16(s);
    return err::Success;
  }

  InProcessBackend& owner_;
  uint64_t handle_;
  kwplat::sim::SimOpenInfo info_;
  std::shared_ptr<InProcessBackend::HandleState> state_;
  kwplat::hid::HidCaps caps_;
  uint32_t capsStatus_ = 0;
};

class Hid : public kwplat::hid::IHidBackend {
 public:
  explicit Hid(InProcessBackend& owner) : owner_(owner) {}
  uint32_t open(const std::string& path, bool readWrite, std::unique_ptr<kwplat::hid::IHidDevice>& out) override {
    out.reset();
    kwplat::sim::SimOpenInfo info;
    uint64_t handle = 0;
    if (uint32_t rc = owner_.bus().openHid(path, readWrite, info, handle)) return rc;
    // From here the Device owns the handle and closes it when destroyed.
    out = std::make_unique<Device>(owner_, handle, std::move(info));
    return err::Success;
  }

 private:
  InProcessBackend& owner_;
};

// Ends the subscription when destroyed. This waits for a running callback, so it must not be
// destroyed from inside one.
class Subscription : public kwplat::usb::ISubscription {
 public:
  Subscription(InProcessBackend& owner, uint64_t id) : owner_(owner), id_(id) {}
  ~Subscription() override { owner_.removeSubscriber(id_); }

 private:
  InProcessBackend& owner_;
  uint64_t id_;
};

class Notifier : public kwplat::usb::IDeviceNotifier {
 public:
  explicit Notifier(InProcessBackend& owner) : owner_(owner) {}
  uint32_t subscribe(std::optional<kwplat::Guid> filter, kwplat::usb::DeviceChangeCallback cb,
                     std::unique_ptr<kwplat::usb::ISubscription>& out) override {
    out.reset();
    if (!cb) return err::InvalidParameter;
    out = std::make_unique<Subscription>(owner_, owner_.addSubscriber(filter, std::move(cb)));
    return err::Success;
  }

 private:
  InProcessBackend& owner_;
};

}  // namespace

InProcessBackend::InProcessBackend(SimBus& bus) : bus_(bus) {
  auto view = std::make_shared<kwplat::usb::SnapshotView>([&bus](kwplat::usb::Snapshot& s) {
    s = bus.snapshot();
    return err::Success;
  });
  backend_ = std::make_shared<kwplat::DeviceBackend>();
  backend_->topology = view;
  backend_->nodes = view;
  backend_->hid = std::make_shared<Hid>(*this);
  backend_->notifier = std::make_shared<Notifier>(*this);
  backend_->description = "simulator in process";
  dispatcher_ = kwplat::startThread([this] { dispatch(); });
  // Set last, since the bus may deliver events from this point and the dispatcher is then already
  // there to take them.
  bus_.setSink(this);
}

InProcessBackend::~InProcessBackend() {
  // Detaching comes first so that no new events are sent here during the shutdown. Notices still
  // queued are discarded, and the join lets a running callback finish before the members go.
  bus_.setSink(nullptr);
  {
    std::lock_guard lock(noticeMutex_);
    stopping_ = true;
  }
  noticeCv_.notify_all();
  dispatcher_.join();
}

std::shared_ptr<InProcessBackend::HandleState> InProcessBackend::stateOf(uint64_t handle) {
  std::lock_guard lock(handlesMutex_);
  auto& s = handles_[handle];
  if (!s) s = std::make_shared<HandleState>();
  return s;
}

void InProcessBackend::forget(uint64_t handle) {
  std::lock_guard lock(handlesMutex_);
  handles_.erase(handle);
}

// Changes one handle's state and wakes its waiters. The map lock covers just the lookup, so a busy
// handle does not hold up the others, and the copied pointer keeps the state alive if forget runs
// meanwhile.
template <typename F>
static void withState(std::mutex& m, std::map<uint64_t, std::shared_ptr<InProcessBackend::HandleState>>& handles,
                      uint64_t handle, F f) {
  std::shared_ptr<InProcessBackend::HandleState> s;
  {
    std::lock_guard lock(m);
    auto it = handles.find(handle);
    if (it == handles.end()) return;
    s = it->second;
  }
  std::lock_guard lock(s->mutex);
  f(*s);
  s->cv.notify_all();
}

void InProcessBackend::onReport(uint64_t handle, const std::vector<uint8_t>& raw) {
  withState(handlesMutex_, handles_, handle, [&](HandleState& s) {
    // When the ring is full the new report is dropped and the oldest ones stay.
    if (s.queue.size() < kInputRing) s.queue.push_back(raw);
  });
}

void InProcessBackend::onReadError(uint64_t handle, uint32_t code) {
  // There is one slot: a second error before the next read replaces the first.
  withState(handlesMutex_, handles_, handle, [&](HandleState& s) { s.readError = code; });
}

void InProcessBackend::onGone(uint64_t handle) {
  withState(handlesMutex_, handles_, handle, [&](HandleState& s) { s.gone = true; });
}

void InProcessBackend::onWritesReleased(uint64_t handle) {
  // A counter rather than a flag, so one release frees all writes hung on the handle but not a
  // write started later.
  withState(handlesMutex_, handles_, handle, [&](HandleState& s) { ++s.releases; });
}

// Only queues the notice, so callbacks run on the dispatcher thread and not inside the bus's call.
void InProcessBackend::onNotify(kwplat::usb::DeviceChange kind, const kwplat::Guid& cls, const std::string& path) {
  {
    std::lock_guard lock(noticeMutex_);
    notices_.push_back({kind, cls, path});
  }
  noticeCv_.notify_all();
}

uint64_t InProcessBackend::addSubscriber(std::optional<kwplat::Guid> filter, kwplat::usb::DeviceChangeCallback cb) {
  std::lock_guard lock(noticeMutex_);
  subscribers_.push_back({nextSubscriber_, filter, std::move(cb)});
  return nextSubscriber_++;
}

// Once this returns, the callback is neither running nor going to run. noticeMutex_ must be
// released before the wait, because dispatch takes it while holding callbackMutex_ and the two
// would deadlock.
void InProcessBackend::removeSubscriber(uint64_t id) {
  {
    std::lock_guard lock(noticeMutex_);
    subscribers_.erase(std::remove_if(subscribers_.begin(), subscribers_.end(),
                                      [&](const Subscriber& s) { return s.id == id; }),
                       subscribers_.end());
  }
  std::lock_guard wait(callbackMutex_);  // a callback in progress ends first
}

void InProcessBackend::dispatch() {
  std::unique_lock lock(noticeMutex_);
  for (;;) {
    noticeCv_.wait(lock, [&] { return stopping_ || !notices_.empty(); });
    if (stopping_) return;
    Notice n = std::move(notices_.front());
    notices_.pop_front();
    // Copies are used because the list can change once the lock is dropped, which lets callbacks
    // add subscribers themselves.
    std::vector<Subscriber> targets;
    for (const auto& s : subscribers_)
      if (!s.filter || *s.filter == n.cls) targets.push_back(s);
    lock.unlock();
    {
    std::lock_guard running(callbackMutex_);
    for (const auto& s : targets) {
      bool still;
      {
        std::lock_guard l(noticeMutex_);
        // A target may have been removed since the copy was made: if subscriber 2 is removed while
        // the callback of 1 runs, it is skipped here.
        still = std::any_of(subscribers_.begin(), subscribers_.end(), [&](const Subscriber& x) { return x.id == s.id; });
      }
      if (still) s.callback(n.kind, n.cls, n.path);
    }
    }
    lock.lock();
  }
}

}  // namespace kwsim
