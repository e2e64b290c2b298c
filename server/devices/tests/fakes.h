// Stand-ins around the device manager: a provider whose entry points are plain
// functions over one scripted headset list, a dispatcher that records, a
// listener and a launcher that record.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "server/devices/device_manager.h"

namespace fake {

// Records the messages, rescans, watched devices and launches the code under test asks for, and
// answers its questions with fixed values. A call into a fake stores its arguments or bumps a
// counter, and the test reads them back afterwards. Containers sit behind a mutex and the counters
// are atomic, so the two sides may run on different threads. When messages come from another
// thread, waitFor blocks until enough of them are stored.
struct Sent {
  uint32_t client;  // send: the client; notify: the sender
  bool notify;
  uint8_t type, op;
  std::string data;
};

class Dispatcher : public srv::IIpcDispatcher {
 public:
  void send(uint32_t c, uint8_t t, uint8_t o, const char* d, uint64_t n) override { add({c, false, t, o, std::string(d, n)}); }
  void notify(uint32_t s, uint8_t t, uint8_t o, const char* d, uint64_t n) override { add({s, true, t, o, std::string(d, n)}); }
  // Leaves two records, the send first, so a count by type rises by 2 for one call.
  void sendAndNotify(uint32_t c, uint8_t t, uint8_t o, const char* d, uint64_t n) override {
    send(c, t, o, d, n);
    notify(c, t, o, d, n);
  }
  // Returns a copy, so the caller can loop over it while other threads go on adding.
  std::vector<Sent> all() {
    std::lock_guard l(m);
    return got;
  }
  std::vector<Sent> ofType(uint8_t t) {
    std::vector<Sent> r;
    for (auto& s : all())
      if (s.type == t) r.push_back(s);
    return r;
  }
  // Counts everything stored since the last clear, not just new arrivals: with two messages of
  // type 5 stored, waitFor(5, 2) returns true at once and waitFor(5, 3) waits for one more. False
  // means the time ran out first.
  bool waitFor(uint8_t t, size_t n, int ms = 5000) {
    std::unique_lock l(m);
    return cv.wait_for(l, std::chrono::milliseconds(ms), [&] {
      size_t k = 0;
      for (auto& s : got) k += s.type == t;
      return k >= n;
    });
  }
  void clear() {
    std::lock_guard l(m);
    got.clear();
  }

 private:
  void add(Sent s) {
    std::lock_guard l(m);
    got.push_back(std::move(s));
    cv.notify_all();
  }
  std::mutex m;
  std::condition_variable cv;
  std::vector<Sent> got;
};

class DataProvider : public srv::IDeviceDataProvider {
 public:
  uint8_t deviceState() override { return 0; }
  KW::DeviceInfo currentDeviceInfo() override { return {}; }
  uint32_t unsupportedDeviceCount() override { return 0; }
  std::vector<KW::DeviceInfo> presentDevices() override { return {}; }
  bool isDeviceUseStopped() override { return false; }
};

class Listener : public srv::IAudioEndpointListener {
 public:
  // Drops the callback, so no audio event comes back from this fake; starting again also turns
  // ignoring off.
  uint32_t start(srv::ISysAudioDevicesCallback*) override {
    ignore = false;
    return 0;
  }
  void stop() override {}
  void requestRescan() override { ++rescans; }
  void requestFullRescan() override { ++fullRescans; }
  void clearFullRescan() override { ++clears; }
  void setWatchedDevices(const std::set<std::u16string>& p) override {
    std::lock_guard l(m);
    watched = p;
  }
  void setIgnoreEvents(bool i) override { ignore = i; }
  bool ignoreEvents() const override { return ignore; }
  std::set<std::u16string> watchedNow() {
    std::lock_guard l(m);
    return watched;
  }
  std::atomic<bool> ignore{false};
  std::atomic<int> rescans{0}, fullRescans{0}, clears{0};

 private:
  std::mutex m;
  std::set<std::u16string> watched;
};

class Launcher : public srv::IDesktopLauncher {
 public:
  uint32_t start(const std::vector<std::string>& options, bool) override {
    std::lock_guard l(m);
    calls.push_back(options);
    return result;
  }
  std::vector<std::vector<std::string>> starts() {
    std::lock_guard l(m);
    return calls;
  }
  // What start returns; the options are recorded even when this is nonzero. Set it before another
  // thread can call start, because a test writes it without the mutex.
  uint32_t result = 0;

 private:
  std::mutex m;
  std::vector<std::vector<std::string>> calls;
};

KW::DeviceInfo headset(uint64_t id, uint16_t product, int audioInterfaces = 2);

}  // namespace fake
