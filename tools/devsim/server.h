// The simulator's server: serves one simulated bus to the simulated backends of
// other processes over a SOCK_SEQPACKET socket in a private runtime folder.
// Only peers running as the same user or as root are served.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tools/devsim/sim_bus.h"

namespace kwsim {

class SimServer : public IBusSink {
 public:
  explicit SimServer(SimBus& bus);
  ~SimServer() override;
  SimServer(const SimServer&) = delete;
  SimServer& operator=(const SimServer&) = delete;

  // Creates (0700) and checks the folder, listens on its socket and starts the
  // server thread. 0 or the Win32 error.
  [[nodiscard]] uint32_t start(const std::string& runtimeFolder);
  void stop();

  void onReport(uint64_t handle, const std::vector<uint8_t>& raw) override;
  void onReadError(uint64_t handle, uint32_t code) override;
  void onGone(uint64_t handle) override;
  void onWritesReleased(uint64_t handle) override;
  void onNotify(kwplat::usb::DeviceChange kind, const kwplat::Guid& cls, const std::string& path) override;

 private:
  enum class Role { New, Control, Handle, Stream, Subscriber };
  struct Conn {
    Role role = Role::New;
    uint64_t handle = 0;
    std::optional<kwplat::Guid> filter;
    bool parked = false;  // a write or feature transfer waits for its release
    kwplat::sim::Op parkedOp = kwplat::sim::Op::Write;
    std::vector<uint8_t> parkedRequest;  // a parked feature transfer's bytes
    uint32_t parkedStatus = 0;
    uint64_t parkedWritten = 0;
  };
  struct Event {
    enum Kind { Report, ReadError, Gone, Released, Notify } kind;
    uint64_t handle = 0;
    std::vector<uint8_t> data;
    uint32_t code = 0;
    kwplat::Guid cls;
    std::string path;
  };

  void run();
  void accept();
  void handle(int fd);
  void closeConn(int fd);
  void drainEvents();
  void park(Conn& c, kwplat::sim::Op op, std::vector<uint8_t> request);
  void push(Event e);
  int connOf(uint64_t handle, Role role) const;

  SimBus& bus_;
  std::string socketPath_;
  int listenFd_ = -1;
  int wakeFd_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::map<int, Conn> conns_;  // server thread only
  std::mutex eventMutex_;
  std::deque<Event> events_;
};

}  // namespace kwsim
