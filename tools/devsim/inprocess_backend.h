// The device platform of a process served by a simulated bus in the same
// process: tests drive the device models directly and run the suite's code on
// the same backend interfaces as with the simulator process.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/devices/device_backend.h"
#include "tools/devsim/sim_bus.h"

namespace kwsim {

class InProcessBackend : public IBusSink {
 public:
  // The bus must outlive this object; the backend becomes the bus's sink.
  explicit InProcessBackend(SimBus& bus);
  ~InProcessBackend() override;
  InProcessBackend(const InProcessBackend&) = delete;
  InProcessBackend& operator=(const InProcessBackend&) = delete;

  std::shared_ptr<kwplat::DeviceBackend> backend() const { return backend_; }

  // The kernel keeps 64 unread input reports per open file; later ones are lost.
  static constexpr size_t kInputRing = 64;

  struct HandleState {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<std::vector<uint8_t>> queue;
    uint32_t readError = 0;
    bool gone = false;
    bool cancelled = false;
    uint64_t releases = 0;
  };
  struct Subscriber {
    uint64_t id;
    std::optional<kwplat::Guid> filter;
    kwplat::usb::DeviceChangeCallback callback;
  };

  // Used by the backend's own objects.
  std::shared_ptr<HandleState> stateOf(uint64_t handle);
  void forget(uint64_t handle);
  uint64_t addSubscriber(std::optional<kwplat::Guid> filter, kwplat::usb::DeviceChangeCallback cb);
  void removeSubscriber(uint64_t id);
  SimBus& bus() { return bus_; }

  void onReport(uint64_t handle, const std::vector<uint8_t>& raw) override;
  void onReadError(uint64_t handle, uint32_t code) override;
  void onGone(uint64_t handle) override;
  void onWritesReleased(uint64_t handle) override;
  void onNotify(kwplat::usb::DeviceChange kind, const kwplat::Guid& interfaceClass, const std::string& path) override;

 private:
  struct Notice {
    kwplat::usb::DeviceChange kind;
    kwplat::Guid cls;
    std::string path;
  };
  void dispatch();

  SimBus& bus_;
  std::shared_ptr<kwplat::DeviceBackend> backend_;
  std::mutex handlesMutex_;
  std::map<uint64_t, std::shared_ptr<HandleState>> handles_;

  std::mutex noticeMutex_;
  std::condition_variable noticeCv_;
  std::deque<Notice> notices_;
  bool stopping_ = false;
  std::vector<Subscriber> subscribers_;
  uint64_t nextSubscriber_ = 1;
  std::mutex callbackMutex_;  // held while a callback runs
  std::thread dispatcher_;
};

}  // namespace kwsim
