// A pipe client of the service for the end-to-end tests: it keeps what arrives
// and lets a test wait for a message or collect everything up to a fence.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <iomanip>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "common/msg_ipc.h"

namespace svctest {

struct Msg {
  uint8_t type = 0;
  uint8_t op = 0;
  std::string data;
  friend bool operator==(const Msg&, const Msg&) = default;
};

inline void PrintTo(const Msg& m, std::ostream* os) {
  *os << int(m.type) << '/' << int(m.op) << " [" << m.data.size() << " B:";
  const size_t shown = std::min<size_t>(m.data.size(), 96);
  for (size_t i = 0; i < shown; ++i)
    *os << ' ' << std::hex << std::setw(2) << std::setfill('0') << int(uint8_t(m.data[i])) << std::dec;
  if (shown < m.data.size()) *os << " ...";
  *os << ']';
}

using Inbox = std::vector<Msg>;

// Every client may ask for the connection state; its answer (3/2) comes back
// behind everything queued for that client before, so it serves as a fence.
inline constexpr uint8_t kFenceType = 3;

class ServiceClient : public KW::IMsgIpcCallback {
 public:
  // How long an answer may take. A sanitized service on a loaded two-core
  // machine needs seconds for the heavier requests (a factory reset rewrites
  // every factory preset: over a second of work even when the machine is
  // idle), and a passing test never waits this long.
  static constexpr std::chrono::seconds kPatience{60};

  ~ServiceClient() override { client.disconnect(); }

  // A handshake that fails (a service busy beyond the transport's tries on a
  // loaded machine) is tried again, as the suite's own clients do.
  bool connect(uint32_t serverId = 1) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
      {
        std::lock_guard lock(m_);
        connectFailed_ = false;
      }
      client.connect(serverId, this);
      std::unique_lock lock(m_);
      if (!cv_.wait_until(lock, deadline, [&] { return connected_ || connectFailed_; })) return false;
      if (connected_) return true;
      lock.unlock();
      client.disconnect();
    }
  }
  void onMessageReceived(uint32_t, uint8_t type, uint8_t op, const char* data, size_t size) override {
    std::lock_guard lock(m_);
    got_.push_back({type, op, std::string(data, size)});
    cv_.notify_all();
  }
  void onClientConnected(uint32_t) override {
    std::lock_guard lock(m_);
    connected_ = true;
    cv_.notify_all();
  }
  void onClientDisconnected(uint32_t, uint32_t, uint32_t) override {}
  void onIpcError(uint32_t, uint32_t, uint32_t extendedError) override {
    if (extendedError != 101) return;
    std::lock_guard lock(m_);
    connectFailed_ = true;
    cv_.notify_all();
  }

  void send(uint8_t type, uint8_t op, const std::string& data = {}) { client.send(type, op, data.data(), data.size()); }

  // The next message that matches, dropping the others before it.
  bool next(const std::function<bool(const Msg&)>& match, Msg& out,
            std::chrono::seconds wait = kPatience) {
    std::unique_lock lock(m_);
    for (;;) {
      if (!cv_.wait_for(lock, wait, [&] { return !got_.empty(); })) return false;
      out = std::move(got_.front());
      got_.pop_front();
      if (match(out)) return true;
    }
  }
  bool next(uint8_t type, Msg& out) {
    return next([type](const Msg& m) { return m.type == type; }, out);
  }

  // Everything that arrived before the answer to a fence sent now; false when
  // the fence is not answered in time.
  bool drain(Inbox& out) {
    out.clear();
    send(kFenceType, 1);
    Msg m;
    while (next([](const Msg&) { return true; }, m)) {
      if (m.type == kFenceType) return true;
      out.push_back(std::move(m));
    }
    return false;
  }

  KW::MsgIpcClient client;

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<Msg> got_;
  bool connected_ = false;
  bool connectFailed_ = false;
};

}  // namespace svctest
