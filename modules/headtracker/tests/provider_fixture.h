// A simulated bus in process, an engine of its own and a host that records
// every callback with the thread it came on.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "modules/headtracker/device_provider.h"
#include "platform/devices/device_backend.h"
#include "platform/hid/hid_access.h"
#include "platform/ids.h"
#include "platform/usb/guid.h"
#include "tools/devsim/inprocess_backend.h"

namespace wendrel_test {

// Fields that do not belong to the kind of event keep their defaults: info is filled for device
// events, sample for samples, and the two codes for read errors. Everything is held by value
// because the callback's pointers end with the call.
struct Event {
  std::string what;  // connected, connected-initial, disconnected, attached, detached, sample, read-error
  KW::DeviceInfo info;
  KW::HeadTrackingSample sample;
  uint32_t error = 0;
  uint32_t extended = 0;
  uint32_t thread = 0;
};

// One object implements all three interfaces, so events of every kind land in a single list, in
// the order they were recorded.
class RecordingHost : public KW::IFreespaceDeviceConnectionCallback,
                      public KW::IFreespaceDeviceOpenCallback,
                      public KW::IFreespaceDeviceDataCallback {
 public:
  void onFreespaceDeviceConnected(const KW::DeviceInfo* info, bool initialScan) override {
    add(initialScan ? "connected-initial" : "connected", info);
  }
  void onFreespaceDeviceDisconnected(const KW::DeviceInfo* info) override { add("disconnected", info); }
  void onFreespaceDeviceAttached(const KW::DeviceInfo* info) override { add("attached", info); }
  void onFreespaceDeviceDetached(const KW::DeviceInfo* info) override { add("detached", info); }
  void onHeadTrackingData(const KW::HeadTrackingSample* sample) override {
    Event e;
    e.what = "sample";
    e.sample = *sample;
    push(std::move(e));
  }
  void onFreespaceReadError(uint32_t error, uint32_t extended) override {
    Event e;
    e.what = "read-error";
    e.error = error;
    e.extended = extended;
    push(std::move(e));
  }

  // Runs on the callback's own thread after the event is recorded.
  std::function<void(const Event&)> react;

  // Counts everything recorded since the last clear(), including events from before this call, so
  // waiting for a second "attached" needs a count of 2. Returns false on timeout.
  bool waitFor(const std::string& what, size_t count = 1, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    std::unique_lock l(m_);
    return cv_.wait_for(l, limit, [&] { return countLocked(what) >= count; });
  }
  size_t count(const std::string& what) {
    std::lock_guard l(m_);
    return countLocked(what);
  }
  std::vector<Event> events() {
    std::lock_guard l(m_);
    return events_;
  }
  std::vector<Event> of(const std::string& what) {
    std::lock_guard l(m_);
    std::vector<Event> out;
    for (const auto& e : events_)
      if (e.what == what) out.push_back(e);
    return out;
  }
  void clear() {
    std::lock_guard l(m_);
    events_.clear();
  }

 private:
  void add(const char* what, const KW::DeviceInfo* info) {
    Event e;
    e.what = what;
    if (info) e.info = *info;
    push(std::move(e));
  }
  void push(Event e) {
    // Taken here because push still runs on the thread that made the callback.
    e.thread = kwplat::currentThreadId();
    {
      std::lock_guard l(m_);
      events_.push_back(e);
    }
    cv_.notify_all();
    // Called with m_ released, so a reaction may use count() or events() without deadlocking.
    // react itself is not guarded by the lock, so set it while no callback can be running.
    if (react) react(e);
  }
  // The caller must hold m_; each comparison adds 0 or 1.
  size_t countLocked(const std::string& what) const {
    size_t n = 0;
    for (const auto& e : events_) n += e.what == what;
    return n;
  }
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<Event> events_;
};

class ProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The simulated backend goes in before the HID library is reset and the engine is made, so
    // neither starts out on a different one.
    kwplat::setDeviceBackend(sim_.backend());
    hidResetLibrary();
    engine_ = std::make_unique<Wendrel::DeviceProvider>();
  }
  void TearDown() override {
    // The engine goes first, while the host it calls and the backend it uses still exist.
    engine_.reset();
    hidResetLibrary();
    kwplat::setDeviceBackend(nullptr);
  }

  // Returns once the plug's HID arrival has been delivered, so that a later
  // start does not meet the notifications of an earlier plug.
  std::string plug(const std::string& model, const std::string& port, const std::string& key) {
    std::mutex m;
    std::condition_variable cv;
    bool arrived = false;
    std::unique_ptr<kwplat::usb::ISubscription> sub;
    // Subscribing comes before the plug command; otherwise the arrival could pass unseen and the
    // wait below would run out.
    EXPECT_EQ(sim_.backend()->notifier->subscribe(
                  kwplat::devclass::Hid,
                  [&](kwplat::usb::DeviceChange kind, const kwplat::Guid&, const std::string&) {
                    std::lock_guard l(m);
                    if (kind == kwplat::usb::DeviceChange::Arrival) arrived = true;
                    cv.notify_all();
                  },
                  sub),
              0u);
    std::string reply;
    EXPECT_EQ(bus_.command("plug " + model + " " + port + " " + key, reply), 0u) << reply;
    std::unique_lock l(m);
    EXPECT_TRUE(cv.wait_for(l, std::chrono::seconds(5), [&] { return arrived; }));
    // The callback needs m, so it is released before the subscription is dropped. If dropping
    // waits for a callback in progress, holding m here would block both.
    l.unlock();
    sub.reset();
    return reply;
  }
  std::string command(const std::string& line) {
    std::string reply;
    EXPECT_EQ(bus_.command(line, reply), 0u) << line << ": " << reply;
    return reply;
  }
  uint32_t start() { return engine_->start(&host_, &host_, &host_); }
  // Starts with one tracker plugged, attaches it and switches tracking on.
  uint64_t startTracking(const std::string& key = "tr") {
    // Plugging before the start makes the tracker part of the initial scan, whose event supplies
    // the id that attachDevice needs.
    plug("tracker", "1-1", key);
    EXPECT_EQ(start(), 0u);
    auto initial = host_.of("connected-initial");
    EXPECT_EQ(initial.size(), 1u);
    // EXPECT_EQ does not end the function, so this guards initial[0]; 0 tells the caller that no
    // tracker was found.
    if (initial.empty()) return 0;
    EXPECT_EQ(engine_->attachDevice(initial[0].info.id), 0u);
    EXPECT_EQ(engine_->setHeadTrackingState(true), 0u);
    return initial[0].info.id;
  }
  // Ticks the simulated tracker until `n` more samples arrived.
  bool samples(size_t n) {
    // The target builds on what is already recorded: with 3 samples present and n = 2 it is 5.
    // Each round ticks once and waits up to 10 ms, so 500 rounds give up after about five seconds.
    const size_t want = host_.count("sample") + n;
    for (int i = 0; i < 500 && host_.count("sample") < want; ++i) {
      bus_.tick();
      host_.waitFor("sample", want, std::chrono::milliseconds(10));
    }
    return host_.count("sample") >= want;
  }

  // The order matters: sim_ is built on bus_, and members are destroyed in reverse, so engine_
  // goes before the host and the bus.
  kwsim::SimBus bus_;
  kwsim::InProcessBackend sim_{bus_};
  RecordingHost host_;
  std::unique_ptr<Wendrel::DeviceProvider> engine_;
};

}  // namespace wendrel_test
