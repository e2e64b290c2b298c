// The server end over real sockets: handshakes (good and misbehaving), ids,
// the client limit, framing, sends, disconnects, stop, and the peer policy.
#include <fcntl.h>
#include <sys/wait.h>

#include <atomic>
#include <memory>
#include <thread>

#include "common/pipe_client.h"
#include "common/pipe_frame.h"
#include "common/pipe_server.h"
#include "common/tests/pipe_test_support.h"
#include "platform/peer_policy.h"
#include "platform/win32_error.h"

namespace {
namespace err = kwplat::err;
using pipetest::Event;
using pipetest::RawClient;

constexpr uint32_t kServerId = 7;

class PipeServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KW::NamedPipesIpcServer::Timeouts t;
    t.handshakeReadMs = 200;
    t.sessionOpenMs = 200;
    t.cleanupRetryMs = 20;
    server.setTimeouts(t);
    ASSERT_EQ(server.start(kServerId, &events), 0u);
  }
  void TearDown() override { server.stop(); }

  // A raw client through the whole handshake; returns its id.
  int connectRaw(RawClient& c) {
    EXPECT_TRUE(c.connectFully(kServerId));
    Event e;
    EXPECT_TRUE(events.next(e));
    EXPECT_EQ(e.kind, Event::Connected);
    EXPECT_EQ(static_cast<int>(e.id), c.id);
    return c.id;
  }

  pipetest::IpcDir dir;  // first: the server's folder outlives it
  pipetest::Recorder events;
  KW::NamedPipesIpcServer server;
};

TEST_F(PipeServerTest, HandshakeGivesIdsAndOnlyTheListenerStays) {
  RawClient a, b;
  EXPECT_EQ(connectRaw(a), 1);
  EXPECT_EQ(connectRaw(b), 2);
  EXPECT_EQ(server.clientCount(), 2u);
  uint32_t id = 0;
  EXPECT_EQ(server.clientIdAt(&id, 1), 0u);
  EXPECT_EQ(id, 2u);
  EXPECT_EQ(server.clientIdAt(&id, 2), err::InvalidParameter);
  kwplat::PeerCredentials who;
  ASSERT_EQ(server.clientCredentials(2, who), 0u);
  EXPECT_EQ(who.pid, static_cast<uint32_t>(::getpid()));
  EXPECT_EQ(who.uid, ::geteuid());
  EXPECT_FALSE(who.programPath.empty());
  // The pair's names are gone once both ends are joined.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"IPC_A29E63DC-3E4E-4422-A302-41943DD9339F_7"});
  server.stop();
  EXPECT_TRUE(dir.entries().empty());
}

TEST_F(PipeServerTest, IdsAcrossFailedHandshakesAndRemovals) {
  RawClient a;
  EXPECT_EQ(connectRaw(a), 1);
  // Refused before an id is taken.
  RawClient shortRequest;
  ASSERT_TRUE(shortRequest.open(kServerId) && shortRequest.sendRequest("\x01\x00\x00"));
  Event e;
  ASSERT_TRUE(events.next(e));
  EXPECT_EQ(e.kind, Event::ConnectError);
  EXPECT_EQ(e.error, err::ReadFault);
  // Takes an id, then never opens its pipes.
  RawClient lazy;
  ASSERT_TRUE(lazy.open(kServerId) && lazy.sendRequest(pipetest::frame(0, "")) && lazy.readReply());
  EXPECT_EQ(lazy.id, 2);
  ASSERT_TRUE(events.next(e));
  EXPECT_EQ(e.kind, Event::ConnectError);
  EXPECT_EQ(e.error, err::ConnectionUnavail);
  RawClient b;
  EXPECT_EQ(connectRaw(b), 3);

  // A client leaving on its own does not reset the count ...
  b.toServer.close();
  b.fromServer.close();
  ASSERT_TRUE(events.nextOf(Event::Disconnected, e));
  EXPECT_EQ(e.id, 3u);
  EXPECT_EQ(e.error, err::BrokenPipe);
  EXPECT_EQ(e.extendedError, KW::kIpcReadFailed);
  RawClient c;
  EXPECT_EQ(connectRaw(c), 4);
  // Removal on request: a client with its read pending goes through the
  // cleanup thread (0, 100) and never puts the count back; one caught between
  // reads is removed at once (0, 0), and the count restarts when it was the last.
  EXPECT_EQ(server.disconnectClient(1), 0u);
  EXPECT_EQ(server.disconnectClient(4), 0u);
  EXPECT_EQ(server.disconnectClient(4), err::NotFound);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(events.nextOf(Event::Disconnected, e));
    EXPECT_EQ(e.error, 0u);
    EXPECT_TRUE(e.extendedError == KW::kIpcEndedOnRequest || e.extendedError == 0u) << e.extendedError;
  }
  EXPECT_EQ(server.clientCount(), 0u);
  RawClient d;
  const int next = connectRaw(d);
  EXPECT_TRUE(next == 5 || next == 1) << next;
}

TEST_F(PipeServerTest, MisbehavingHandshakesAreRefusedAndTheNextClientGetsIn) {
  struct Case {
    const char* what;
    std::string request;  // empty: send nothing
    bool closeAtOnce;
    uint32_t error;
  };
  std::string v2 = pipetest::frame(0, ""), withPayload = pipetest::frame(0, ""), huge = pipetest::frame(0, "");
  v2[0] = 2;
  withPayload[6] = 5;
  huge[6] = 0x0C, huge[8] = 0x01;  // 65548
  const Case cases[] = {
      {"five bytes", std::string("\x01\x00\x00\x00\x00", 5), false, err::ReadFault},
      {"version 2", v2, false, err::InvalidLdtDescriptor},
      {"a payload", withPayload, false, err::ReadFault},
      {"payload over the limit", huge, false, err::IncorrectSize},
      {"silent", "", false, err::ConnectionUnavail},
      {"connects and leaves", "", true, err::BrokenPipe},
  };
  for (const Case& c : cases) {
    RawClient bad;
    ASSERT_TRUE(bad.open(kServerId)) << c.what;
    if (!c.request.empty()) {
      ASSERT_TRUE(bad.sendRequest(c.request)) << c.what;
    }
    if (c.closeAtOnce) bad.listener.close();
    Event e;
    ASSERT_TRUE(events.next(e)) << c.what;
    EXPECT_EQ(e.kind, Event::ConnectError) << c.what;
    EXPECT_EQ(e.id, kServerId) << c.what;
    EXPECT_EQ(e.error, c.error) << c.what;
    EXPECT_EQ(e.extendedError, KW::kIpcConnectFailed) << c.what;
  }
  RawClient good;
  EXPECT_EQ(connectRaw(good), 1);
}

TEST_F(PipeServerTest, SixtyFourthClientIsRefusedAfterItsHandshake) {
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int i = 0; i < 63; ++i) {
    clients.push_back(std::make_unique<RawClient>());
    ASSERT_EQ(connectRaw(*clients.back()), i + 1);
  }
  RawClient extra;
  ASSERT_TRUE(extra.connectFully(kServerId));
  Event e;
  ASSERT_TRUE(events.next(e));
  EXPECT_EQ(e.kind, Event::ConnectError);
  EXPECT_EQ(e.error, err::AppDataLimitExceeded);
  extra.drain(2000);
  EXPECT_TRUE(extra.closed);
  EXPECT_EQ(server.clientCount(), 63u);
  // Every one of the 63 is still served.
  for (auto& c : clients) ASSERT_EQ(server.send(static_cast<uint32_t>(c->id), "x", 1, 1000), 0u);
}

TEST_F(PipeServerTest, FramesAcrossWrites) {
  RawClient c;
  connectRaw(c);
  ASSERT_TRUE(c.write(pipetest::frame(1, "one") + pipetest::frame(1, "two")));
  const std::string third = pipetest::frame(1, "three is longer");
  ASSERT_TRUE(c.write(third.substr(0, 9)));
  ASSERT_TRUE(c.write(third.substr(9, 10)));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(c.write(third.substr(19)));  // shorter than a header
  for (const char* want : {"one", "two", "three is longer"}) {
    Event e;
    ASSERT_TRUE(events.next(e));
    EXPECT_EQ(e.kind, Event::Data);
    EXPECT_EQ(e.data, want);
  }
}

// The application may take its time over a connection notice; what the
// client sent meanwhile, even its end, comes after the notice.
TEST(PipeServerOrder, NothingOfAClientComesBeforeItsConnectionNotice) {
  struct SlowToHear : pipetest::Recorder {
    void onClientConnected(uint32_t id) override {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      pipetest::Recorder::onClientConnected(id);
    }
  };
  pipetest::IpcDir dir;
  SlowToHear events;
  KW::NamedPipesIpcServer server;
  ASSERT_EQ(server.start(kServerId, &events), 0u);
  {
    RawClient c;
    ASSERT_TRUE(c.connectFully(kServerId));
    ASSERT_TRUE(c.write(pipetest::frame(1, "first words")));
  }  // and gone
  const Event::Kind want[] = {Event::Connected, Event::Data, Event::Disconnected};
  for (Event::Kind kind : want) {
    Event e;
    ASSERT_TRUE(events.next(e));
    EXPECT_EQ(e.kind, kind);
  }
  server.stop();
}

TEST_F(PipeServerTest, BadStreamsCloseTheClient) {
  struct Case {
    const char* what;
    std::function<std::string()> bytes;
    uint32_t error, extendedError;
  };
  const Case cases[] = {
      {"version 2",
       [] {
         std::string f = pipetest::frame(1, "v");
         f[0] = 2;
         return f;
       },
       err::InvalidLdtDescriptor, KW::kIpcReadFailed},
      {"announces 65536 bytes and fills the buffer",
       [] {
         std::string f = pipetest::frame(1, "");
         f[8] = 1;  // 65536
         return f + std::string(65547 - 12, 'z');
       },
       err::BadFormat, KW::kIpcBadData},
  };
  for (const Case& c : cases) {
    RawClient raw;
    const int id = connectRaw(raw);
    ASSERT_TRUE(raw.write(c.bytes())) << c.what;
    Event e;
    ASSERT_TRUE(events.nextOf(Event::Disconnected, e)) << c.what;
    EXPECT_EQ(static_cast<int>(e.id), id);
    EXPECT_EQ(e.error, c.error) << c.what;
    EXPECT_EQ(e.extendedError, c.extendedError) << c.what;
    raw.drain(1000);
    EXPECT_TRUE(raw.closed) << c.what;
  }
}

TEST_F(PipeServerTest, EndOfStreamIsReportedOnceAndServingGoesOn) {
  RawClient gone, stays;
  connectRaw(gone);
  connectRaw(stays);
  gone.toServer.close();
  Event e;
  ASSERT_TRUE(events.next(e));
  EXPECT_EQ(e.kind, Event::Disconnected);
  EXPECT_EQ(e.error, err::BrokenPipe);
  // A reader that took end of stream for "0 bytes" would spin and report nothing more;
  // the other client must still be read.
  ASSERT_TRUE(stays.write(pipetest::frame(2, "still here")));
  ASSERT_TRUE(events.next(e));
  EXPECT_EQ(e.kind, Event::Data);
  EXPECT_EQ(e.data, "still here");
  EXPECT_FALSE(events.next(e, 100));
}

TEST_F(PipeServerTest, SendResults) {
  RawClient c;
  const uint32_t id = static_cast<uint32_t>(connectRaw(c));
  EXPECT_EQ(server.send(99, "x", 1), err::NotFound);
  std::string big(65536, 'b');
  EXPECT_EQ(server.send(id, big.data(), big.size()), err::AppDataLimitExceeded);
  EXPECT_EQ(server.send(id, big.data(), 65535, 1000), 0u);
  EXPECT_EQ(server.send(id, "ab", 2, "cd", 2), 0u);
  const std::string got = c.drain(200);
  EXPECT_EQ(got, pipetest::frame(kServerId, big.substr(0, 65535)) + pipetest::frame(kServerId, "abcd"));
}

// A client that stops reading: timed sends end with 1460, and the stream it
// sees never holds a cut frame followed by more data.
TEST_F(PipeServerTest, TimedOutSendNeverLeavesACutFrameInUse) {
  RawClient c;
  const uint32_t id = static_cast<uint32_t>(connectRaw(c));
  const std::string payload(40000, 'k');
  uint32_t r = 0;
  int sent = 0;
  for (; sent < 200 && (r = server.send(id, payload.data(), payload.size(), 50)) == 0; ++sent) {
  }
  ASSERT_EQ(r, err::Timeout);
  const bool stillConnected = server.isClientConnected(id);
  if (stillConnected) {
    EXPECT_EQ(server.send(id, "after", 5, 1000), err::Timeout);
  }
  const std::string stream = c.drain(300);
  size_t consumed = 0;
  int frames = 0;
  ASSERT_EQ(KW::parseIpcFrames(consumed, stream.data(), stream.size(),
                               [&](const char* p, size_t n) {
                                 EXPECT_EQ(std::string(p, n), payload);
                                 ++frames;
                                 return true;
                               }),
            0u);
  EXPECT_EQ(frames, sent);
  if (consumed != stream.size()) {
    // Part of a frame went out: the client has been closed.
    EXPECT_TRUE(c.closed);
    Event e;
    ASSERT_TRUE(events.nextOf(Event::Disconnected, e));
    EXPECT_EQ(e.error, err::Timeout);
    EXPECT_EQ(e.extendedError, KW::kIpcBadData);
  }
}

// Sends without a time-out never wait: what the socket does not take waits in
// the client's buffer and reaches a slow reader whole and in order; a client
// whose socket stays full is closed with (1460, 300), or at once when its
// buffer would pass its bound.
TEST_F(PipeServerTest, SendsThatNeverWaitKeepTheStreamAndCloseOnlyAStalledClient) {
  server.stop();
  KW::NamedPipesIpcServer::Timeouts t;
  t.handshakeReadMs = 200;
  t.sessionOpenMs = 200;
  t.cleanupRetryMs = 20;
  t.stalledClientMs = 400;
  t.pendingLimitBytes = 1 << 20;
  server.setTimeouts(t);
  ASSERT_EQ(server.start(kServerId, &events), 0u);

  const std::string payload(40000, 'p');
  const auto numbered = [&](uint32_t n) {
    std::string p = payload;
    std::memcpy(p.data(), &n, 4);
    return p;
  };
  {
    // A reader that starts late gets every frame, whole and in order.
    RawClient slow;
    const uint32_t id = static_cast<uint32_t>(connectRaw(slow));
    for (uint32_t n = 0; n < 20; ++n) ASSERT_EQ(server.send(id, numbered(n).data(), payload.size(), 0), 0u);
    std::string stream;
    while (stream.size() < 20 * (payload.size() + KW::kIpcFrameHeaderSize)) {
      const std::string more = slow.drain(2000);
      if (more.empty()) break;
      stream += more;
    }
    size_t consumed = 0;
    uint32_t next = 0;
    ASSERT_EQ(KW::parseIpcFrames(consumed, stream.data(), stream.size(),
                                 [&](const char* p, size_t n) {
                                   EXPECT_EQ(std::string(p, n), numbered(next));
                                   ++next;
                                   return true;
                                 }),
              0u);
    EXPECT_EQ(next, 20u);
    EXPECT_TRUE(server.isClientConnected(id));
  }
  Event e;
  ASSERT_TRUE(events.nextOf(Event::Disconnected, e));

  // A reader that never reads: closed once its socket has been full a while.
  RawClient stalled;
  const uint32_t id = static_cast<uint32_t>(connectRaw(stalled));
  for (uint32_t n = 0; n < 10; ++n) ASSERT_EQ(server.send(id, numbered(n).data(), payload.size(), 0), 0u);
  ASSERT_TRUE(events.nextOf(Event::Disconnected, e));
  EXPECT_EQ(e.id, id);
  EXPECT_EQ(e.error, err::Timeout);
  EXPECT_EQ(e.extendedError, KW::kIpcBadData);

  // And one whose buffer would pass its bound: closed at once.
  RawClient flooded;
  const uint32_t fid = static_cast<uint32_t>(connectRaw(flooded));
  uint32_t r = 0;
  for (uint32_t n = 0; n < 100 && (r = server.send(fid, payload.data(), payload.size(), 0)) == 0; ++n) {
  }
  EXPECT_EQ(r, err::Timeout);
  ASSERT_TRUE(events.nextOf(Event::Disconnected, e));
  EXPECT_EQ(e.id, fid);
}

TEST_F(PipeServerTest, StopRaisesNoDisconnectionAndTheClientSeesItsPipesEnd) {
  pipetest::Recorder clientEvents;  // outlives the client's threads
  KW::NamedPipesIpcClient client;
  ASSERT_EQ(client.connect(kServerId, &clientEvents), err::IoPending);
  Event e;
  ASSERT_TRUE(clientEvents.next(e));
  ASSERT_EQ(e.kind, Event::Connected);
  ASSERT_TRUE(events.next(e));
  server.stop();
  EXPECT_FALSE(server.isStarted());
  ASSERT_TRUE(clientEvents.next(e));
  EXPECT_EQ(e.kind, Event::IpcError);
  const uint32_t error = e.error, ext = e.extendedError;
  EXPECT_EQ(error, err::BrokenPipe);
  ASSERT_TRUE(clientEvents.next(e));
  EXPECT_EQ(e.kind, Event::Disconnected);
  EXPECT_EQ(e.error, error);
  EXPECT_EQ(e.extendedError, ext);
  EXPECT_FALSE(events.next(e, 100));
  // A new start serves again, ids from 1.
  ASSERT_EQ(server.start(kServerId, &events), 0u);
  RawClient again;
  EXPECT_EQ(connectRaw(again), 1);
}

TEST_F(PipeServerTest, StopFromTheReadThreadCallback) {
  RawClient a, b;
  connectRaw(a);
  connectRaw(b);
  std::atomic<bool> stopped{false};
  events.setOnData([&](uint32_t, const std::string&) {
    server.stop();
    stopped = true;
  });
  ASSERT_TRUE(a.write(pipetest::frame(1, "one") + pipetest::frame(1, "two")));
  for (int i = 0; i < 400 && !stopped; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(stopped);
  EXPECT_FALSE(server.isStarted());
  a.drain(500);
  EXPECT_TRUE(a.closed);
  events.setOnData(nullptr);
}

TEST_F(PipeServerTest, ConcurrentSendsWhileTheClientIsDropped) {
  RawClient c;
  const uint32_t id = static_cast<uint32_t>(connectRaw(c));
  std::atomic<bool> go{true};
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t) {
    senders.emplace_back([&, t] {
      const std::string p(1000 + t, static_cast<char>('a' + t));
      while (go && server.send(id, p.data(), p.size()) == 0) {
      }
    });
  }
  std::thread reader([&] { c.drain(300); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(server.disconnectClient(id), 0u);
  Event e;
  ASSERT_TRUE(events.nextOf(Event::Disconnected, e));
  EXPECT_EQ(e.extendedError, KW::kIpcEndedOnRequest);
  go = false;
  for (auto& s : senders) s.join();
  reader.join();
}

// Another account is turned away by the policy (the tests run as root; the
// child drops to "nobody").
TEST_F(PipeServerTest, PeerPolicyRefusesAnotherAccount) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to switch accounts";
  server.stop();
  server.setPeerPolicy(std::make_shared<kwplat::UidListPeerPolicy>(std::vector<uid_t>{0}));
  ASSERT_EQ(server.start(kServerId, &events), 0u);
  const std::string path = pipetest::listenerPath(kServerId);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(3);
    kwplat::PipeSocket s;
    if (kwplat::connectPipe(path, SOCK_SEQPACKET, s) != 0) ::_exit(4);
    const std::string req = pipetest::frame(0, "");
    ::send(s.fd(), req.data(), req.size(), MSG_NOSIGNAL);
    char buf[128];
    pollfd p{s.fd(), POLLIN, 0};
    ::poll(&p, 1, 3000);
    // No pipe pair may come: only the refusal, or the end of the connection.
    const ssize_t n = ::recv(s.fd(), buf, sizeof buf, 0);
    uint32_t refused = 0;
    if (n <= 0) ::_exit(0);
    ::_exit(n > 12 && KW::parseConnectRefusal(buf + 12, size_t(n) - 12, refused) && refused == 5 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  Event e;
  ASSERT_TRUE(events.next(e));
  EXPECT_EQ(e.kind, Event::ConnectError);
  EXPECT_EQ(e.error, err::AccessDenied);
  RawClient ok;
  EXPECT_EQ(connectRaw(ok), 1);
}

// A client of a busy server whose call timed out has left its request queued
// and asks again on a new connection. Reaching the request it left behind, the
// server refuses nobody: only the connection still waiting hears the refusal,
// and one try is reported as one refusal.
TEST_F(PipeServerTest, ARefusedClientThatGaveUpInTheQueueIsNotRefusedAgain) {
  server.stop();
  KW::NamedPipesIpcServer::Timeouts t;
  t.handshakeReadMs = 30000;  // the first client holds the listener until it speaks
  server.setTimeouts(t);
  server.setPeerPolicy(std::make_shared<kwplat::UidListPeerPolicy>(std::vector<uid_t>{}));
  ASSERT_EQ(server.start(kServerId, &events), 0u);
  const std::string request = pipetest::frame(0, "");

  RawClient ahead, gaveUp;
  ASSERT_TRUE(ahead.open(kServerId));
  ASSERT_TRUE(gaveUp.open(kServerId));
  ASSERT_TRUE(gaveUp.sendRequest(request));
  gaveUp.listener.close();
  ASSERT_TRUE(ahead.sendRequest(request));

  pollfd p{ahead.listener.fd(), POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 30000), 1);
  char buf[128];
  const ssize_t n = ::recv(ahead.listener.fd(), buf, sizeof buf, 0);
  uint32_t refused = 0;
  ASSERT_GT(n, 12);
  ASSERT_TRUE(KW::parseConnectRefusal(buf + 12, size_t(n) - 12, refused));
  EXPECT_EQ(refused, err::AccessDenied);

  Event e;
  ASSERT_TRUE(events.next(e, 30000));
  EXPECT_EQ(e.kind, Event::ConnectError);
  EXPECT_EQ(e.error, err::AccessDenied) << "the client that waited";
  ASSERT_TRUE(events.next(e, 30000));
  EXPECT_EQ(e.kind, Event::ConnectError);
  EXPECT_EQ(e.error, err::BrokenPipe) << "the client that had gone";
}

// Whether the other end of `fd` has gone (end of stream or reset) within 3 s,
// with nothing sent on it.
bool endsWithoutData(int fd) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 3000) <= 0) return false;
  char buf[64];
  return ::recv(fd, buf, sizeof buf, MSG_DONTWAIT) <= 0;
}

// The pair belongs to the process that did the handshake. Another process of
// the same account that opens either pipe between the reply and the real
// client is turned away with nothing read from it or written to it; the
// handshake fails (its id stays used), the real client's pipes end, and the
// next client gets in.
TEST_F(PipeServerTest, AnotherProcessCannotOpenAClientsPipes) {
  server.stop();
  KW::NamedPipesIpcServer::Timeouts t;
  t.sessionOpenMs = 3000;  // the intruder's fork must not be what fails the handshake
  t.cleanupRetryMs = 20;
  server.setTimeouts(t);
  ASSERT_EQ(server.start(kServerId, &events), 0u);
  int failedId = 0;
  for (bool intrudeOnRead : {true, false}) {
    SCOPED_TRACE(intrudeOnRead ? "R_ taken" : "W_ taken");
    // Forked first, it waits for the name to take.
    int names[2];
    ASSERT_EQ(::pipe2(names, O_CLOEXEC), 0);
    pipetest::ChildProcess intruder([&](const auto& ready, int) {
      ::close(names[1]);
      char path[256] = {};
      if (::read(names[0], path, sizeof path - 1) <= 0) return 5;
      kwplat::PipeSocket s;
      if (kwplat::connectPipe(path, SOCK_STREAM, s) != 0) return 4;
      ready('c');
      // A frame the server must never take from us.
      const std::string forged = pipetest::frame(0, "forged");
      (void)!::send(s.fd(), forged.data(), forged.size(), MSG_NOSIGNAL);
      return endsWithoutData(s.fd()) ? 0 : 1;
    });
    ::close(names[0]);
    RawClient real;
    ASSERT_TRUE(real.open(kServerId) && real.sendRequest(pipetest::frame(0, "")) && real.readReply());
    EXPECT_GT(real.id, failedId);
    failedId = real.id;
    const std::string path =
        pipetest::clientPipePath(kServerId, KW::makeClientSessionPipeName(real.uuid, intrudeOnRead));
    ASSERT_EQ(::write(names[1], path.data(), path.size()), static_cast<ssize_t>(path.size()));
    ::close(names[1]);
    ASSERT_EQ(intruder.waitReady(), 'c');
    // The real client comes second: for "R_" it tries both, for "W_" the
    // server takes its "R_" and then meets the intruder.
    (void)real.openPipes(true, intrudeOnRead);

    Event e;
    ASSERT_TRUE(events.next(e));
    EXPECT_EQ(e.kind, Event::ConnectError);
    EXPECT_EQ(e.id, kServerId);
    EXPECT_EQ(e.error, err::AccessDenied);
    EXPECT_EQ(e.extendedError, KW::kIpcConnectFailed);
    EXPECT_EQ(intruder.finish(), 0);
    EXPECT_EQ(server.clientCount(), 0u);
    for (const kwplat::PipeSocket* p : {&real.toServer, &real.fromServer})
      if (p->valid()) {
        EXPECT_TRUE(endsWithoutData(p->fd()));
      }
  }
  RawClient next;
  EXPECT_EQ(connectRaw(next), failedId + 1);
  Event e;
  EXPECT_FALSE(events.next(e, 100)) << e.kind;  // nothing an intruder sent ever came in
}

// While a handshake holds an id it has not yet put in the table, removing the
// last client must not start the ids over: the next clients would get the id
// of the one being accepted. Removing a client at once (instead of through
// the cleanup thread) needs it caught between two reads, so a busy client is
// removed until that happens.
TEST_F(PipeServerTest, AnIdInFlightIsNeverGivenTwice) {
  // Frames are dropped unrecorded, so the read thread goes round fast.
  struct QuietRecorder : pipetest::Recorder {
    void onDataReceived(uint32_t, const char*, size_t) override {}
  } quiet;
  server.stop();
  KW::NamedPipesIpcServer::Timeouts t;
  t.sessionOpenMs = 3000;  // the client being accepted waits for the removal
  t.cleanupRetryMs = 20;
  server.setTimeouts(t);
  bool caughtBetweenReads = false;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (int round = 0; !caughtBetweenReads && std::chrono::steady_clock::now() < giveUp; ++round) {
    SCOPED_TRACE(round);
    server.stop();
    // The last round's clients left while it served: nothing of them may count here.
    for (Event old; quiet.next(old, 0);) {
    }
    ASSERT_EQ(server.start(kServerId, &quiet), 0u);
    Event e;
    RawClient busy;
    ASSERT_TRUE(busy.connectFully(kServerId));
    ASSERT_TRUE(quiet.nextOf(Event::Connected, e));
    ASSERT_EQ(busy.id, 1);
    RawClient accepting;
    ASSERT_TRUE(accepting.open(kServerId) && accepting.sendRequest(pipetest::frame(0, "")) &&
                accepting.readReply());
    ASSERT_EQ(accepting.id, 2);
    // The busy client keeps the read thread going round.
    std::atomic<bool> go{true};
    std::thread writer([&] {
      const std::string f = pipetest::frame(1, "x");
      while (go && busy.write(f)) {
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(server.disconnectClient(1), 0u);
    go = false;
    writer.join();
    ASSERT_TRUE(quiet.nextOf(Event::Disconnected, e));
    // (0, 0): removed at once, the case that would start the ids over;
    // (0, 100): through the cleanup thread, which never does.
    caughtBetweenReads = e.extendedError == 0;
    if (!caughtBetweenReads) continue;

    ASSERT_TRUE(accepting.openPipes());
    ASSERT_TRUE(quiet.nextOf(Event::Connected, e));
    EXPECT_EQ(e.id, 2u);
    RawClient later[2];
    for (RawClient& c : later) {
      ASSERT_TRUE(c.connectFully(kServerId));
      ASSERT_TRUE(quiet.nextOf(Event::Connected, e));
      EXPECT_NE(c.id, 2) << "the id of the client accepted meanwhile was given again";
    }
    // Frames for id 2 reach the one client that holds it.
    ASSERT_EQ(server.send(2, "to-2", 4), 0u);
    EXPECT_EQ(accepting.drain(20), pipetest::frame(kServerId, "to-2"));
    for (RawClient& c : later) EXPECT_EQ(c.drain(20), "");
  }
  server.stop();
  if (!caughtBetweenReads) GTEST_SKIP() << "no removal caught the client between two reads";
}

TEST(PipeServerStart, SecondServerOnOneIdIsRefusedAndStaleNamesAreReplaced) {
  pipetest::IpcDir dir;
  pipetest::Recorder events;
  KW::NamedPipesIpcServer first, second;
  ASSERT_EQ(first.start(3, &events), 0u);
  EXPECT_EQ(first.start(3, &events), err::AlreadyExists);
  EXPECT_EQ(second.start(3, &events), err::PipeBusy);
  first.stop();
  // A socket file whose owner died.
  int raw = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string path = pipetest::listenerPath(3);
  std::memcpy(addr.sun_path, path.data(), path.size());
  ASSERT_EQ(::bind(raw, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(raw);  // the file stays, nobody listens
  EXPECT_EQ(second.start(3, &events), 0u);
}

}  // namespace
