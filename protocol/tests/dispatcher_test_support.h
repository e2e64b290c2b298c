// An in-process pipe client for the service client's tests: it records every
// message sent and lets the test deliver connection events and messages as the
// pipe client's threads would.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "common/msg_ipc.h"
#include "platform/win32_error.h"
#include "protocol/data_dispatcher.h"
#include "protocol/testing/callback_recorder.h"

namespace dispatchertest {

// Owns a copy of the payload, so it stays valid after the sender's buffer is gone.
struct Sent {
  uint8_t dataType;
  uint8_t op;
  std::string payload;
};

// The dispatcher's threads call the interface methods while the test thread reads the results and
// changes the settings. Connecting raises no event by itself; the test calls the dispatcher's
// handlers for that.
class FakePipeClient : public KW::IMsgIpcClient {
 public:
  uint32_t id() override { return 5; }
  uint32_t serverId() override { return 1; }
  // Counts the call and sets started under one lock, so a waiter that sees the new count also sees
  // the started state. A failing result leaves started as it was.
  uint32_t connect(uint32_t, KW::IMsgIpcCallback* callback) override {
    std::lock_guard l(lock);
    ++connectCalls;
    callback_ = callback;
    changed.notify_all();
    if (startOnConnect && (connectResult == kwplat::err::IoPending || connectResult == kwplat::err::Success))
      started = true;
    return connectResult;
  }
  bool isStarted() override { return started.load(); }
  void disconnect() override {
    started = false;
    ++disconnectCalls;
  }
  uint32_t send(uint8_t dataType, uint8_t op, const char* data, size_t size, uint32_t) override {
    return send(dataType, op, data, size);
  }
  uint32_t send(uint8_t dataType, uint8_t op, const char* data, size_t size) override {
    std::lock_guard l(lock);
    // Records the message even when sendResult is an error, so tests can look at refused sends
    // too; null data becomes an empty payload.
    sent.push_back({dataType, op, std::string(data ? data : "", data ? size : 0)});
    return sendResult;
  }
  // Empties the list, so the next call returns just what was sent in between.
  std::vector<Sent> takeSent() {
    std::lock_guard l(lock);
    return std::exchange(sent, {});
  }
  // n is the total since construction, not the number of further calls. Returns false if the total
  // isn't reached in time.
  bool waitForConnectCalls(int n, std::chrono::milliseconds timeout) {
    std::unique_lock l(lock);
    return changed.wait_for(l, timeout, [&] { return connectCalls >= n; });
  }
  int connects() {
    std::lock_guard l(lock);
    return connectCalls;
  }

  std::mutex lock;
  std::condition_variable changed;
  std::vector<Sent> sent;
  // IoPending stands for an attempt that was accepted and is still under way.
  uint32_t connectResult = kwplat::err::IoPending;
  uint32_t sendResult = 0;
  // false: every attempt fails at once (the service is not there).
  bool startOnConnect = true;
  int connectCalls = 0;
  std::atomic<int> disconnectCalls{0};
  std::atomic<bool> started{false};
  KW::IMsgIpcCallback* callback_ = nullptr;
};

// A dispatcher over a fake pipe client, with a recorder registered and the
// connection up.
struct Harness {
  explicit Harness(KW::DataDispatcherOptions options = {}, bool connect = true) {
    if (!options.idGenerator) options.idGenerator = [] { return std::u16string(u"NEW-ID"); };
    auto c = std::make_unique<FakePipeClient>();
    // Taken before the move, since the dispatcher owns the client from then on; valid until the
    // dispatcher is destroyed.
    pipe = c.get();
    dispatcher = std::make_unique<KW::DataDispatcher>(std::move(c), std::move(options));
    if (connect) {
      dispatcher->addCallbacks(&recorder);
      dispatcher->onClientConnected(5);
      // Connecting sends the subscription messages and calls the recorder; both are dropped so
      // that a test starts with empty lists.
      pipe->takeSent();
      recorder.clear();
    }
  }
  ~Harness() {
    // Also runs when the recorder was not registered, as after Harness(options, false).
    dispatcher->detachCallbacks(&recorder);
    dispatcher.reset();
  }
  // Runs the dispatcher's handler on the calling thread, so a callback that blocks also blocks the
  // caller.
  void deliver(uint8_t dataType, uint8_t op, const std::string& payload) {
    dispatcher->onMessageReceived(5, dataType, op, payload.data(), payload.size());
  }

  FakePipeClient* pipe = nullptr;
  KW::testing::CallbackRecorder recorder;
  std::unique_ptr<KW::DataDispatcher> dispatcher;
};

inline std::string hex(const std::string& s) { return KW::testing::hexBytes(s.data(), s.size()); }

// "01 0A FF" -> bytes.
inline std::string bytes(const std::string& hexText) {
  // "08 2A" gives the two bytes 8 and 42. A token that isn't hex makes std::stoul throw.
  std::string out;
  std::istringstream in(hexText);
  std::string token;
  while (in >> token) out.push_back(static_cast<char>(std::stoul(token, nullptr, 16)));
  return out;
}

}  // namespace dispatchertest
