// Two ends of the message layer talking over the pipes:
//
//   kwmsg-demo server [--id N] [--once]   serves; each client that connects is
//                                         sent a device record, a lighting preset
//                                         list, a profile's equalizer presets and
//                                         an empty list
//   kwmsg-demo client [--id N]            connects, prints every message it
//                                         decodes, sends a text and a profile,
//                                         and leaves after the four messages
//
// Each side prints one line per message it decodes. Without a server the client
// reports the failed connection and exits with 1.
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "common/msg_ipc.h"
#include "platform/service.h"
#include "platform/win32_error.h"
#include "tools/kwmsg-demo/sample_messages.h"

namespace {

constexpr uint32_t kDefaultServerId = 7;

// Flushes after each line because stdout redirected to a file or pipe is normally block-buffered.
// Without the flush, a process polling that file, as the demo test does, would see nothing until
// the buffer filled or the program ended.
void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::string errorLine(uint32_t error, uint32_t extended) {
  return "error " + std::to_string(error) + " (" + std::string(kwplat::errorText(error)) + "), extended " +
         std::to_string(extended);
}

// Prints each event and answers a new connection with the sample messages. With --once, the first
// disconnect also releases waitDone(), on which main blocks.
class Server : public KW::IMsgIpcCallback {
 public:
  explicit Server(bool once) : once_(once) {}
  void onMessageReceived(uint32_t clientId, uint8_t type, uint8_t op, const char* data, size_t size) override {
    say("server got from client " + std::to_string(clientId) + ": " + kwdemo::describe(type, op, data, size));
  }
  void onClientConnected(uint32_t clientId) override {
    say("client " + std::to_string(clientId) + " connected");
    // Sends the samples in list order from within the connect callback. A failed send is printed
    // and the loop goes on to the next message, so one failure does not hold back the rest.
    for (const auto& m : kwdemo::serverMessages()) {
      const uint32_t rc = server.send(clientId, m.dataType, m.operation, m.data.data(), m.data.size(), 1000);
      if (rc) say("send failed: " + errorLine(rc, 0));
    }
  }
  void onClientDisconnected(uint32_t clientId, uint32_t error, uint32_t extended) override {
    say("client " + std::to_string(clientId) + " disconnected: " + errorLine(error, extended));
    if (once_) {
      // The flag changes under the same mutex that waitDone() holds while testing it, so the
      // notification cannot fall between its test and its sleep.
      std::lock_guard lock(m_);
      done_ = true;
      cv_.notify_all();
    }
  }
  void onIpcError(uint32_t clientId, uint32_t error, uint32_t extended) override {
    say("ipc error on " + std::to_string(clientId) + ": " + errorLine(error, extended));
  }
  void waitDone() {
    std::unique_lock lock(m_);
    // Testing done_ covers a client that left before this call, as well as spurious wakeups.
    cv_.wait(lock, [&] { return done_; });
  }

  KW::MsgIpcServer server;

 private:
  bool once_;
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
};

// Turns the callbacks into one exit code for wait(): result_ stays -1 while the outcome is open,
// then becomes 0 once the expected number of messages has come, or 1 on a disconnect or error.
class Client : public KW::IMsgIpcCallback {
 public:
  void onMessageReceived(uint32_t, uint8_t type, uint8_t op, const char* data, size_t size) override {
    say("client got: " + kwdemo::describe(type, op, data, size));
    // Counts messages whether or not they decoded. With four samples, the first three calls pass
    // -1, which finish() ignores, and the fourth passes 0.
    finish(++received_ == kwdemo::serverMessages().size() ? 0 : -1);
  }
  void onClientConnected(uint32_t clientId) override {
    say("connected as client " + std::to_string(clientId));
    for (const auto& m : kwdemo::clientMessages()) {
      const uint32_t rc = client.send(m.dataType, m.operation, m.data.data(), m.data.size(), 1000);
      if (rc) say("send failed: " + errorLine(rc, 0));
    }
  }
  void onClientDisconnected(uint32_t, uint32_t error, uint32_t extended) override {
    say("disconnected: " + errorLine(error, extended));
    finish(1);
  }
  void onIpcError(uint32_t, uint32_t error, uint32_t extended) override {
    say("connection failed: " + errorLine(error, extended));
    finish(1);
  }
  // Blocks with no time limit until finish() has stored a result of 0 or 1.
  int wait() {
    std::unique_lock lock(m_);
    cv_.wait(lock, [&] { return result_ >= 0; });
    return result_;
  }

  KW::MsgIpcClient client;

 private:
  void finish(int result) {
    if (result < 0) return;
    std::lock_guard lock(m_);
    // The first result stands. After the fourth message has stored 0, the disconnect that follows
    // calls finish(1) but leaves the exit code at 0.
    if (result_ < 0) result_ = result;
    cv_.notify_all();
  }
  size_t received_ = 0;
  std::mutex m_;
  std::condition_variable cv_;
  int result_ = -1;
};

int usage(const char* self) {
  std::fprintf(stderr, "usage: %s server [--id N] [--once] | client [--id N]\n", self);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage(argv[0]);
  const std::string mode = argv[1];
  uint32_t id = kDefaultServerId;
  bool once = false;
  for (int i = 2; i < argc; ++i) {
    // An --id that is the last argument has no value, so it fails this test, matches nothing else
    // and ends in the usage text.
    if (!std::strcmp(argv[i], "--id") && i + 1 < argc)
      id = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    else if (!std::strcmp(argv[i], "--once"))
      once = true;
    else
      return usage(argv[0]);
  }

  if (mode == "server") {
    // Called before start() because a POSIX thread inherits the signal mask of its creator: a mask
    // set here also covers threads created later.
    kwplat::blockStopSignals();
    Server s(once);
    if (const uint32_t rc = s.server.start(id, &s)) {
      say("server " + std::to_string(id) + " failed to start: " + errorLine(rc, 0));
      return 1;
    }
    // The demo test waits for exactly this text before it starts a client, so the wording is part
    // of what it relies on.
    say("server " + std::to_string(id) + " listening");
    if (once)
      s.waitDone();
    else
      kwplat::waitForConsoleQuit();
    s.server.stop();
    return 0;
  }
  if (mode == "client") {
    Client c;
    // IoPending and Success leave the outcome to the callbacks, so wait() decides the exit code.
    // Codes other than these and Cancelled end the program here, without waiting.
    const uint32_t rc = c.client.connect(id, &c);
    // Cancelled: the attempt already ended, and its callback has said how.
    if (rc != kwplat::err::IoPending && rc != kwplat::err::Success && rc != kwplat::err::Cancelled) {
      say("connect failed: " + errorLine(rc, 0));
      return 1;
    }
    const int result = c.wait();
    c.client.disconnect();
    return result;
  }
  return usage(argv[0]);
}
