#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "server/chat_notifier.h"

namespace {

using namespace srv;

// A one-shot HTTP endpoint on the loopback interface.
class FakeChatClient {
 public:
  FakeChatClient() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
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
      return;
    }
  }

  int fd_;
  uint16_t port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false}, contacted_{false};
  std::string request_;
};

uint16_t closedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);  // nobody listens there now: connections are refused
  return ntohs(a.sin_port);
}

TEST(ChatNotifier, ModelNameFromTheFriendlyName) {
  EXPECT_EQ(chatModelName(u"Speakers (KAV Velmora Belk)"), "Velmora Belk");
  EXPECT_EQ(chatModelName(u"Speakers (Generic)"), "Unknown");
  EXPECT_EQ(chatModelName(u"Speakers (KAV Belk"), "Unknown");
  EXPECT_EQ(chatModelName(u""), "Unknown");
}

TEST(ChatNotifier, BodyListsEveryEntryAndEscapesTexts) {
  const std::vector<ChatAudioEntry> entries = {
      {u"{0.0.0.00000000}.{a}", u"Speakers (KAV Belk \"7.1\")"},
      {u"{0.0.1.00000000}.{b}", u"Mic (KAV Belk)"},
      {u"", u""},
  };
  const std::string body = buildCertifiedDevicesBody(entries, "https://maker.example");
  EXPECT_EQ(body,
            "{\"nonce\":\"3F0C5E2A-9B1D-4C7E-8A65-D1B20E4F7C39\",\"cmd\":\"SET_CERTIFIED_DEVICES\",\"args\":{"
            "\"devices\":["
            "{\"type\":\"audiooutput\",\"id\":\"{0.0.0.00000000}.{a}\",\"related\":[],\"vendor\":{\"name\":\"KAV\","
            "\"url\":\"https://maker.example\"},\"model\":{\"name\":\"Belk \\\"7.1\\\"\",\"url\":\"https://"
            "maker.example\"}},"
            "{\"type\":\"audioinput\",\"id\":\"{0.0.1.00000000}.{b}\",\"related\":[],\"vendor\":{\"name\":\"KAV\","
            "\"url\":\"https://maker.example\"},\"model\":{\"name\":\"Belk\",\"url\":\"https://maker.example\"}},"
            "{\"type\":\"audiooutput\",\"id\":\"\",\"related\":[],\"vendor\":{\"name\":\"KAV\",\"url\":\"https://"
            "maker.example\"},\"model\":{\"name\":\"Unknown\",\"url\":\"https://maker.example\"}}]}}");
}

TEST(ChatNotifier, DeliveredToTheFirstPortThatAnswers) {
  FakeChatClient chat, later;
  ChatClientSettings settings;
  settings.applicationId = "123456789012345678";
  settings.ports = {closedPort(), closedPort(), chat.port(), later.port()};
  const std::string body = buildCertifiedDevicesBody({{u"p", u"n"}}, "https://maker.example");
  EXPECT_EQ(sendCertifiedDevices(settings, body), chat.port());
  const std::string request = chat.request();
  EXPECT_EQ(request.rfind("POST rpc?v=1&client_id=123456789012345678 HTTP/1.1\r\n", 0), 0u) << request;
  EXPECT_NE(request.find("User-Agent: WinHTTP\r\n"), std::string::npos);
  EXPECT_NE(request.find("Content-Type: application/json\r\n"), std::string::npos);
  EXPECT_TRUE(request.ends_with(body));
  EXPECT_FALSE(later.contacted());
}

TEST(ChatNotifier, NothingSentWithoutAUsableIdOrAListener) {
  ChatClientSettings settings;
  settings.ports = {closedPort()};
  settings.applicationId = "12 /../x";
  EXPECT_EQ(sendCertifiedDevices(settings, "{}"), 0);
  settings.applicationId = "1";
  EXPECT_EQ(sendCertifiedDevices(settings, "{}"), 0);
}

TEST(ChatNotifier, ProcessNamesMatchIgnoringCase) {
  EXPECT_TRUE(isProcessRunning("SERVER_TESTS"));  // this test program itself
  EXPECT_TRUE(isProcessRunning("server_t"));
  EXPECT_FALSE(isProcessRunning("no-such-process-kw"));
  EXPECT_FALSE(isProcessRunning(""));
}

}  // namespace
