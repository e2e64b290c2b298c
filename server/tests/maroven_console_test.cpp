// The service program run from a console, with two pipe clients: settings are
// answered and stored, Sets relayed, a foreign external command refused, and "q"
// stops it in order.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "common/codec.h"
#include "server/testing/maroven_process.h"
#include "server/tests/service_client.h"
#include "common/msg_ipc.h"

namespace fs = std::filesystem;

namespace {

using svctest::Msg;
using Client = svctest::ServiceClient;

std::string wide(std::u16string_view s) {
  size_t n = 0;
  (void)KW::writeWideString(n, nullptr, 0, s);
  std::string out(n, '\0');
  EXPECT_EQ(KW::writeWideString(n, out.data(), n, s), 0u);
  return out;
}

TEST(MarovenConsole, ServesSettingsAndStopsOnQ) {
  // The service runs as this test's own account here.
  kwsvc::testing::MarovenProcess service;
  const std::string root = service.root();
  ASSERT_FALSE(root.empty());
  ASSERT_EQ(service.start(MAROVEN_PROGRAM), "");

  {
    Client a, b;
    ASSERT_TRUE(a.connect());
    ASSERT_TRUE(b.connect());
    b.send(27, 100);
    b.send(31, 100);
    Msg m;
    b.send(3, 1);
    ASSERT_TRUE(b.next(3, m));

    // The profiles the store made for this user at start.
    a.send(14, 1);
    ASSERT_TRUE(a.next(14, m));
    EXPECT_EQ(m.op, 1);
    KW::LiteUserProfiles profiles;
    ASSERT_EQ(KW::readLiteUserProfiles(profiles, m.data.data(), m.data.size()), 0u);
    ASSERT_FALSE(profiles.empty());

    // A language is stored, answered and pushed to the other subscriber.
    a.send(27, 2, wide(u"de-DE"));
    ASSERT_TRUE(b.next(27, m));
    EXPECT_EQ(m.data, wide(u"de-DE"));
    ASSERT_TRUE(a.next(27, m));  // the requester hears of its change too
    EXPECT_EQ(m.op, 2);
    a.send(27, 1);
    ASSERT_TRUE(a.next(27, m));
    EXPECT_EQ(m.op, 1);
    EXPECT_EQ(m.data, wide(u"de-DE"));

    a.send(31, 2, "cue");
    ASSERT_TRUE(b.next(31, m));
    EXPECT_EQ(m.data, "cue");

    // This test program is not the installation's desktop program.
    KW::ExternalCmd cmd;
    cmd.File = u"/bin/true";
    size_t n = 0;
    (void)KW::writeExternalCmd(n, nullptr, 0, cmd);
    std::string payload(n, '\0');
    ASSERT_EQ(KW::writeExternalCmd(n, payload.data(), n, cmd), 0u);
    a.send(50, 2, payload);
    ASSERT_TRUE(a.next(7, m));
    uint32_t error = 0, status = 0;
    std::memcpy(&error, m.data.data(), 4);
    std::memcpy(&status, m.data.data() + 4, 4);
    EXPECT_EQ(error, 5u);
    EXPECT_EQ(status, 20u);
  }

  // "Q" is not "q": only the second line ends it.
  ASSERT_EQ(service.quit("Q\nq\n"), 0);

  std::ifstream console(root + "/console.txt");
  std::stringstream text;
  text << console.rdbuf();
  EXPECT_NE(text.str().find("Print 'q' to exit this program."), std::string::npos) << text.str();
  const std::string logText = service.logText();
  const auto trying = logText.find("Trying to run as regular application ...");
  const auto stopped = logText.find("[onStop] Service was stopped");
  EXPECT_NE(trying, std::string::npos);
  EXPECT_NE(stopped, std::string::npos);
  EXPECT_LT(trying, stopped);
}

std::string receiveDatagram(int fd) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 10000) != 1) return "(nothing)";
  char buf[256];
  const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "(error)";
}

TEST(MarovenService, ReportsReadyAndStopsOnSigterm) {
  // The service's folders and environment; started here without a console.
  kwsvc::testing::MarovenProcess service;
  const std::string root = service.root();
  ASSERT_FALSE(root.empty());

  const std::string notifyPath = root + "/notify";
  const int sock = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, notifyPath.c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

  ASSERT_EQ(service.startAsService(MAROVEN_PROGRAM, {"NOTIFY_SOCKET=" + notifyPath}), "") << service.consoleTail();
  EXPECT_EQ(receiveDatagram(sock), "READY=1");
  {
    // Running means serving: the pipe answers.
    Client a;
    ASSERT_TRUE(a.connect());
    a.send(3, 1);
    Msg m;
    ASSERT_TRUE(a.next(3, m));
    EXPECT_EQ(m.data, std::string(1, '\0'));
  }
  EXPECT_EQ(service.stop(SIGTERM), 0);
  EXPECT_EQ(receiveDatagram(sock), "STOPPING=1");
  EXPECT_TRUE(fs::is_empty(root + "/ipc")) << "the pipe is closed at stop";
  ::close(sock);
}

}  // namespace
