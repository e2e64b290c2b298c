// A pipe client of the service that the end-to-end tests start under another
// account (or copy under another name) to see what the service grants it.
//
//   svc_peer SERVER_ID TYPE:OP[:HEX] ...
//
// Connects, sends each message in turn, then asks for the connection state and
// waits for its answer, which comes behind everything the service queued for
// this client before. Prints one line per event on standard output:
//   connected ID | error ID ERROR EXTENDED | msg TYPE OP HEX
// Exit code 0 when the fence was answered, 1 when the connection failed, 2 on
// bad arguments, 3 when the fence was not answered in time.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/msg_ipc.h"

namespace {

constexpr uint8_t kFenceType = 3, kGet = 1;

struct Outgoing {
  uint8_t type = 0, op = 0;
  std::string data;
};

bool parseHex(const std::string& hex, std::string& out) {
  if (hex.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = hex.substr(i, 2);
    const long v = std::strtol(pair.c_str(), &end, 16);
    if (*end) return false;
    out.push_back(char(v));
  }
  return true;
}

bool parseMessage(const std::string& arg, Outgoing& m) {
  const size_t a = arg.find(':');
  if (a == std::string::npos) return false;
  const size_t b = arg.find(':', a + 1);
  m.type = uint8_t(std::atoi(arg.substr(0, a).c_str()));
  m.op = uint8_t(std::atoi(arg.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1).c_str()));
  return b == std::string::npos || parseHex(arg.substr(b + 1), m.data);
}

class Peer : public KW::IMsgIpcCallback {
 public:
  void onMessageReceived(uint32_t, uint8_t type, uint8_t op, const char* data, size_t size) override {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string line = "msg " + std::to_string(type) + " " + std::to_string(op) + " ";
    for (size_t i = 0; i < size; ++i) {
      line.push_back(kDigits[uint8_t(data[i]) >> 4]);
      line.push_back(kDigits[uint8_t(data[i]) & 0xF]);
    }
    std::lock_guard lock(m_);
    lines_.push_back(line);
    if (type == kFenceType) fenced_ = true;
    cv_.notify_all();
  }
  void onClientConnected(uint32_t id) override {
    std::lock_guard lock(m_);
    lines_.push_back("connected " + std::to_string(id));
    connected_ = true;
    cv_.notify_all();
  }
  void onClientDisconnected(uint32_t, uint32_t, uint32_t) override {}
  void onIpcError(uint32_t id, uint32_t error, uint32_t extended) override {
    std::lock_guard lock(m_);
    lines_.push_back("error " + std::to_string(id) + " " + std::to_string(error) + " " + std::to_string(extended));
    failed_ = !connected_;
    cv_.notify_all();
  }

  bool waitConnected() {
    std::unique_lock lock(m_);
    cv_.wait_for(lock, std::chrono::seconds(15), [&] { return connected_ || failed_; });
    return connected_;
  }
  bool waitFence() {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, std::chrono::seconds(15), [&] { return fenced_; });
  }
  void print() {
    std::lock_guard lock(m_);
    for (const auto& l : lines_) std::printf("%s\n", l.c_str());
    std::fflush(stdout);
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::string> lines_;
  bool connected_ = false, failed_ = false, fenced_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const uint32_t serverId = uint32_t(std::strtoul(argv[1], nullptr, 10));
  std::vector<Outgoing> messages;
  for (int i = 2; i < argc; ++i) {
    Outgoing m;
    if (!parseMessage(argv[i], m)) return 2;
    messages.push_back(std::move(m));
  }
  Peer peer;
  int code = 0;
  {
    KW::MsgIpcClient client;
    client.connect(serverId, &peer);
    if (!peer.waitConnected()) {
      // Whatever else the transport reports for this one attempt shows too.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      code = 1;
    } else {
      for (const auto& m : messages) client.send(m.type, m.op, m.data.data(), m.data.size());
      client.send(kFenceType, kGet, nullptr, 0);
      if (!peer.waitFence()) code = 3;
    }
    client.disconnect();
  }
  peer.print();
  return code;
}
