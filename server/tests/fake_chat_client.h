// A chat client's local RPC endpoint for the tests: one HTTP request on the
// loopback interface, kept, and answered with 400 as the chat client answers a
// request it refuses.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace svctest {

// A one-shot HTTP endpoint on the loopback interface.
class FakeChatClient {
 public:
  // On the first of `ports` that is free; any port when none is given.
  explicit FakeChatClient(const std::vector<uint16_t>& ports = {0}) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (uint16_t p : ports) {
      a.sin_port = htons(p);
      if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) break;
    }
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    ::listen(fd_, 4);
    thread_ = std::thread([this] { serve(); });
  }
  ~FakeChatClient() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  uint16_t port() const { return port_; }
  std::string request() {
    thread_.join();
    thread_ = std::thread([] {});
    return request_;
  }
  bool contacted() const { return contacted_; }
  // Waits up to `wait` for a request; empty when none came.
  std::string waitRequest(std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (!done_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done_ ? request() : std::string();
  }

 private:
  void serve() {
    pollfd p{fd_, POLLIN, 0};
    while (!stop_) {
      if (::poll(&p, 1, 50) != 1) continue;
      const int c = ::accept(fd_, nullptr, nullptr);
      contacted_ = true;
      char buf[4096];
      for (;;) {
        const ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        request_.append(buf, static_cast<size_t>(n));
        const auto headEnd = request_.find("\r\n\r\n");
        const auto lenAt = request_.find("Content-Length: ");
        if (headEnd != std::string::npos && lenAt != std::string::npos &&
            request_.size() >= headEnd + 4 + std::stoul(request_.substr(lenAt + 16)))
          break;
      }
      const std::string answer = "HTTP/1.1 400 Bad Request\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";
      ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
      ::close(c);
      done_ = true;
      return;
    }
  }

  int fd_;
  uint16_t port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false}, contacted_{false}, done_{false};
  std::string request_;
};

}  // namespace svctest
