// kwpipe-client <serverId> [text]: connects to a pipe server, prints the id the
// handshake gave, sends one frame and prints what comes back.
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "common/pipe_client.h"
#include "platform/win32_error.h"

namespace {

class Waiter : public KW::IIpcCallback {
 public:
  void onDataReceived(uint32_t, const char* data, size_t size) override { done("echo: " + std::string(data, size)); }
  void onClientConnected(uint32_t id) override {
    std::lock_guard lk(m_);
    connected_ = true;
    std::printf("connected: client id %u\n", id);
    cv_.notify_all();
  }
  void onClientDisconnected(uint32_t, uint32_t e, uint32_t x) override {
    done("disconnected (" + std::to_string(e) + ", " + std::to_string(x) + ")");
  }
  void onIpcError(uint32_t, uint32_t, uint32_t) override {}
  void onReservedError(uint32_t, uint32_t, uint32_t) override {}
  void onConnectError(uint32_t, uint32_t e, uint32_t x) override {
    done("connect failed (" + std::to_string(e) + ", " + std::to_string(x) + ")");
  }
  bool waitConnected() {
    std::unique_lock lk(m_);
    cv_.wait_for(lk, std::chrono::seconds(10), [&] { return connected_ || finished_; });
    return connected_;
  }
  std::string waitResult() {
    std::unique_lock lk(m_);
    cv_.wait_for(lk, std::chrono::seconds(10), [&] { return finished_; });
    return finished_ ? result_ : "no answer";
  }

 private:
  void done(std::string text) {
    std::lock_guard lk(m_);
    if (!finished_) result_ = std::move(text);
    finished_ = true;
    cv_.notify_all();
  }
  std::mutex m_;
  std::condition_variable cv_;
  bool connected_ = false, finished_ = false;
  std::string result_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kwpipe-client <serverId> [text]\n");
    return 2;
  }
  const uint32_t id = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
  const std::string text = argc > 2 ? argv[2] : "hello";
  Waiter waiter;
  KW::NamedPipesIpcClient client;
  const uint32_t r = client.connect(id, &waiter);
  if (r != kwplat::err::IoPending && r != kwplat::err::Cancelled) {
    std::fprintf(stderr, "connect: %u\n", r);
    return 1;
  }
  if (!waiter.waitConnected()) {
    std::printf("%s\n", waiter.waitResult().c_str());
    return 1;
  }
  const kwplat::PeerCredentials server = client.serverCredentials();
  std::printf("server: pid %u uid %u %s\n", server.pid, server.uid, server.programPath.c_str());
  const uint32_t s = client.send(text.data(), text.size(), 1000);
  if (s != 0) std::printf("send: %u\n", s);
  std::printf("%s\n", waiter.waitResult().c_str());
  client.disconnect();
  return 0;
}
