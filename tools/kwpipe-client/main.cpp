// kwpipe-client <serverId> [text]: connects to a pipe server, prints the
// handshake reply it received and the id it gave, sends one frame and prints
// what comes back.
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
    id_ = id;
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
  // The id the handshake gave, 0 when the client did not connect.
  uint32_t waitConnected() {
    std::unique_lock lk(m_);
    cv_.wait_for(lk, std::chrono::seconds(10), [&] { return connected_ || finished_; });
    return connected_ ? id_ : 0;
  }
  bool finished() {
    std::lock_guard lk(m_);
    return finished_;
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
  uint32_t id_ = 0;
  std::string result_;
};

std::string printable(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char esc[5];
      std::snprintf(esc, sizeof esc, "\\x%02x", c);
      out += esc;
    }
  }
  return out;
}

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
  const uint32_t clientId = waiter.waitConnected();
  // The server's text is printed as received but never raw: it comes from
  // another process and must not drive the terminal.
  const std::string reply = printable(client.handshakeReply());
  if (!reply.empty()) std::printf("handshake reply: \"%s\"\n", reply.c_str());
  if (clientId == 0) {
    std::printf("%s\n", waiter.waitResult().c_str());
    return 1;
  }
  std::printf("connected: client id %u\n", clientId);
  const kwplat::PeerCredentials server = client.serverCredentials();
  std::printf("server: pid %u uid %u %s\n", server.pid, server.uid, server.programPath.c_str());
  // The echo is read on this thread while it waits for it.
  const uint32_t s = client.sendAndWait(text.data(), text.size(), [&] { return waiter.finished(); }, 10000);
  const std::string result = waiter.waitResult();
  // A wait cut short by the server going is told by the result itself.
  if (s != 0 && s != kwplat::err::Timeout && result.rfind("disconnected", 0) != 0) std::printf("send: %u\n", s);
  std::printf("%s\n", result.c_str());
  client.disconnect();
  return 0;
}
