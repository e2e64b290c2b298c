// The client end against a real server and against fake servers.
#include <atomic>
#include <thread>

#include "common/pipe_client.h"
#include "common/pipe_server.h"
#include "common/tests/pipe_test_support.h"
#include "platform/win32_error.h"

namespace {
namespace err = kwplat::err;
using pipetest::Event;

constexpr uint32_t kServerId = 11;

// The client under test gets short waits and each test picks its own opponent, either the real
// server or a hand-made one under the same id.
class PipeClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KW::NamedPipesIpcClient::Timeouts t;
    t.tries = 4;
    t.instanceWaitMs = 50;
    // Room for a loaded machine: a handshake cut short here would fail tests that
    // are not about time-outs.
    t.callMs = 1000;
    client.setTimeouts(t);
  }
  // Kept out of SetUp, because some tests need no listener at all and others put up their own
  // under the same name.
  void startServer() {
    KW::NamedPipesIpcServer::Timeouts t;
    // Also bounds how long a connection that sends nothing can hold the listener, which
    // BusyListenerIsRetried relies on.
    t.handshakeReadMs = 300;
    t.sessionOpenMs = 300;
    t.cleanupRetryMs = 20;
    server.setTimeouts(t);
    ASSERT_EQ(server.start(kServerId, &serverEvents), 0u);
  }
  // Connects and consumes the notice on both sides, so the next event a test reads is one it
  // caused. It needs a running server and can be called again after a disconnect.
  void connectClient() {
    const uint32_t r = client.connect(kServerId, &events);
    ASSERT_EQ(r, err::IoPending);
    Event e;
    ASSERT_TRUE(events.next(e));
    ASSERT_EQ(e.kind, Event::Connected);
    ASSERT_TRUE(serverEvents.next(e));
    ASSERT_EQ(e.kind, Event::Connected);
  }

  // The client is destroyed first, then the server, and only then the recorders that both call
  // into.
  pipetest::IpcDir dir;
  pipetest::Recorder events, serverEvents;
  KW::NamedPipesIpcServer server;
  KW::NamedPipesIpcClient client;
};

TEST_F(PipeClientTest, NoListener) {
  const uint32_t r = client.connect(kServerId, &events);
  // The attempt runs beside the call and may have failed before connect returns, hence the two
  // accepted results. The event carries the real reason in either case.
  EXPECT_TRUE(r == err::IoPending || r == err::Cancelled) << r;
  Event e;
  ASSERT_TRUE(events.next(e));
  EXPECT_EQ(e.kind, Event::ConnectError);
  // No server gave out an id, so the event has 0.
  EXPECT_EQ(e.id, 0u);
  EXPECT_EQ(e.error, err::FileNotFound);
  EXPECT_EQ(e.extendedError, KW::kIpcConnectFailed);
  // Even a failed attempt is closed with disconnect, after which the client counts as not started
  // and refuses to send.
  client.disconnect();
  EXPECT_FALSE(client.isStarted());
  EXPECT_EQ(client.send("x", 1), err::NotConnected);
}

TEST_F(PipeClientTest, ConnectSendAndReceive) {
  startServer();
  connectClient();
  EXPECT_EQ(client.id(), 1u);
  EXPECT_EQ(client.serverId(), kServerId);
  // Server and client live in the same process here, so the credentials must show the test's own
  // process id.
  EXPECT_EQ(client.serverCredentials().pid, static_cast<uint32_t>(::getpid()));
  // The reply the client keeps is the one the server made for this id, and it
  // names the pipe pair the client is now connected through.
  const std::string reply = client.handshakeReply();
  std::u16string uuid;
  int replyId = 0;
  ASSERT_EQ(KW::parseConnectReply(uuid, replyId, reply.data(), reply.size()), 0u) << reply;
  EXPECT_EQ(replyId, 1);
  // The id and name parsed from the reply are put together again and must give the same text, so
  // nothing else can be hidden in it. The name is plain ASCII, which makes the narrowing harmless.
  EXPECT_EQ(reply, KW::makeConnectReply(std::string(uuid.begin(), uuid.end()), 1));
  // A connected client refuses a second connect and keeps its connection, as the sends below show.
  EXPECT_EQ(client.connect(kServerId, &events), err::AlreadyExists);

  struct Case {
    size_t size;
    uint32_t result;
  } cases[] = {{0, 0}, {8180, 0}, {8181, 0}, {65535, 0}, {65536, err::NotEnoughMemory}};
  // 65535 bytes is the largest payload. One byte more is refused before anything reaches the
  // server, so that case expects no event.
  for (const Case& c : cases) {
    std::string payload(c.size, '\0');
    // Each byte depends on its position and on the size, modulo 256, so a shifted or stale piece
    // is noticed: for size 8181 the first bytes are 245, 252 and 3.
    for (size_t i = 0; i < c.size; ++i) payload[i] = static_cast<char>(i * 7 + c.size);
    ASSERT_EQ(client.send(payload.data(), payload.size(), 1000), c.result) << c.size;
    if (c.result != 0) continue;
    Event e;
    ASSERT_TRUE(serverEvents.next(e)) << c.size;
    EXPECT_EQ(e.kind, Event::Data);
    EXPECT_EQ(e.id, 1u);
    EXPECT_EQ(e.data, payload) << c.size;
  }
  ASSERT_EQ(server.send(1, "back", 4), 0u);
  Event e;
  ASSERT_TRUE(events.next(e));
  EXPECT_EQ(e.kind, Event::Data);
  EXPECT_EQ(e.data, "back");

  client.disconnect();
  EXPECT_FALSE(client.isStarted());
  EXPECT_FALSE(events.next(e, 100));  // own disconnect raises nothing
  ASSERT_TRUE(serverEvents.next(e));
  EXPECT_EQ(e.kind, Event::Disconnected);
  // The server learns of the departure from the closed pipe, so the notice carries BrokenPipe.
  EXPECT_EQ(e.error, err::BrokenPipe);
  // The same object connects again, over a new pair.
  connectClient();
  // Ids are not reused: the server counts on from 1, and the new connection also gets a pipe pair
  // with a name of its own.
  EXPECT_EQ(client.id(), 2u);
  const std::string second = client.handshakeReply();
  std::u16string secondUuid;
  ASSERT_EQ(KW::parseConnectReply(secondUuid, replyId, second.data(), second.size()), 0u) << second;
  EXPECT_EQ(replyId, 2);
  EXPECT_NE(secondUuid, uuid);
}

TEST_F(PipeClientTest, ManySendersNeverInterleaveFrames) {
  startServer();
  connectClient();
  constexpr int kThreads = 4, kEach = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread has its own letter and length: 3000 of a, 8000 of b, 13000 of c and 18000 of
      // d.
      const std::string p(3000 + t * 5000, static_cast<char>('a' + t));
      for (int i = 0; i < kEach; ++i) ASSERT_EQ(client.send(p.data(), p.size()), 0u);
    });
  }
  for (auto& t : threads) t.join();
  for (int i = 0; i < kThreads * kEach; ++i) {
    Event e;
    ASSERT_TRUE(serverEvents.next(e));
    ASSERT_EQ(e.kind, Event::Data);
    // The first byte names the sender and with it the whole expected frame, so bytes of another
    // sender inside it or a wrong length fail the comparison. The order between threads is left
    // open.
    const int t = e.data[0] - 'a';
    ASSERT_EQ(e.data, std::string(3000 + t * 5000, static_cast<char>('a' + t)));
  }
}

// A program that sends and quits at once (a save, then the program ends) loses
// nothing: a send returns once its frame is with the server, which reads
// everything a departed client sent before it reports the departure, even
// while it is still busy with the first frame when the client goes.
TEST_F(PipeClientTest, EverythingSentBeforeTheClientLeftIsDelivered) {
  startServer();
  std::atomic<bool> first{true};
  // Set before the client connects, so it is in place for the first frame. Only that frame is
  // delayed, because exchange returns true once.
  serverEvents.setOnData([&](uint32_t, const std::string&) {
    if (first.exchange(false)) std::this_thread::sleep_for(std::chrono::milliseconds(300));
  });
  connectClient();
  constexpr int kFrames = 100;
  for (int i = 0; i < kFrames; ++i) {
    const std::string p = "save " + std::to_string(i) + std::string(200, 'x');
    ASSERT_EQ(client.send(p.data(), p.size()), 0u);
  }
  client.disconnect();
  for (int i = 0; i < kFrames; ++i) {
    Event e;
    ASSERT_TRUE(serverEvents.next(e)) << i;
    ASSERT_EQ(e.kind, Event::Data) << i;
    ASSERT_EQ(e.data, "save " + std::to_string(i) + std::string(200, 'x'));
  }
  Event e;
  // The departure must come after all 100 frames, although the client was gone while most of them
  // may still have been waiting.
  ASSERT_TRUE(serverEvents.next(e));
  EXPECT_EQ(e.kind, Event::Disconnected);
}

TEST_F(PipeClientTest, DisconnectFromDataCallback) {
  startServer();
  connectClient();
  std::atomic<bool> done{false};
  events.setOnData([&](uint32_t, const std::string&) {
    // Runs on the thread that delivers the client's data, so disconnect must not wait for that
    // thread to finish, or it would wait for itself.
    client.disconnect();
    done = true;
  });
  ASSERT_EQ(server.send(1, "bye", 3), 0u);
  Event e;
  ASSERT_TRUE(events.next(e));
  EXPECT_EQ(e.kind, Event::Data);
  // Holds because the recorder runs this hook before it queues the event that next() returned.
  EXPECT_TRUE(done);
  EXPECT_FALSE(events.next(e, 200));
  EXPECT_FALSE(client.isStarted());
  // The hook refers to a local of this test, so it is removed before that goes out of scope.
  events.setOnData(nullptr);
}

TEST_F(PipeClientTest, TimedSendToAServerThatDoesNotRead) {
  startServer();
  connectClient();
  std::atomic<bool> release{false};
  // Blocks the server in its data callback, so it stops reading and the frames pile up in the
  // pipe.
  serverEvents.setOnData([&](uint32_t, const std::string&) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  });
  const std::string p(60000, 'f');
  uint32_t r = 0;
  // How much the pipe holds is up to the system, so the loop sends until a send fails. A hundred
  // frames of 60000 bytes, 6 MB in all, is the upper bound.
  for (int i = 0; i < 100 && (r = client.send(p.data(), p.size(), 50)) == 0; ++i) {
  }
  EXPECT_EQ(r, err::Timeout);
  // Without this the server's callback would loop forever.
  release = true;
  serverEvents.setOnData(nullptr);
}

TEST_F(PipeClientTest, BadFrameFromServer) {
  // A fake server: a hand-made listener that completes the handshake and then
  // sends a frame of version 2. The application takes its time over the
  // connection notice; the bad frame's error must still come after it.
  struct SlowToHear : pipetest::Recorder {
    void onClientConnected(uint32_t id) override {
      // The bad frame can arrive during this delay, so an error reported without waiting for the
      // notice would show up first in the queue.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      pipetest::Recorder::onClientConnected(id);
    }
  } slow;
  kwplat::PipeListener listener;
  ASSERT_EQ(listener.create(pipetest::listenerPath(kServerId), SOCK_SEQPACKET, 4), 0u);
  const std::string uuid = "11111111-2222-3333-4444-555555555555";
  const std::u16string wide(uuid.begin(), uuid.end());
  const std::string rPath = pipetest::clientPipePath(kServerId, KW::makeServerSessionPipeName(wide, true));
  const std::string wPath = pipetest::clientPipePath(kServerId, KW::makeServerSessionPipeName(wide, false));
  kwplat::PipeListener rL, wL;
  // Both pipes are put up before the fake can answer, so the client finds them as soon as it has
  // read their name in the reply.
  ASSERT_EQ(rL.create(rPath, SOCK_STREAM, 1), 0u);
  ASSERT_EQ(wL.create(wPath, SOCK_STREAM, 1), 0u);
  std::thread fake([&] {
    kwplat::PipeSocket c, r, w;
    // Plays the server's side in order: accept, read the 12-byte request, answer with the pipe
    // name and id 5, then accept the two pipes the client opens.
    ASSERT_EQ(kwplat::acceptPipe(listener.fd(), {}, 3000, c), 0u);
    char req[12];
    ASSERT_EQ(kwplat::waitPipe(c.fd(), POLLIN, {}, 3000), 0u);
    ASSERT_EQ(::recv(c.fd(), req, 12, 0), 12);
    const std::string reply = pipetest::frame(kServerId, KW::makeConnectReply(uuid, 5));
    ASSERT_EQ(::send(c.fd(), reply.data(), reply.size(), MSG_NOSIGNAL), static_cast<ssize_t>(reply.size()));
    ASSERT_EQ(kwplat::acceptPipe(rL.fd(), {}, 3000, r), 0u);
    ASSERT_EQ(kwplat::acceptPipe(wL.fd(), {}, 3000, w), 0u);
    std::string bad = pipetest::frame(kServerId, "v2");
    // Only the version byte is changed; the rest of the frame is well formed, so the version alone
    // must cause the refusal.
    bad[0] = 2;
    ASSERT_EQ(::send(w.fd(), bad.data(), bad.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bad.size()));
    // The fake keeps its ends open until the client sends or closes, for up to 3 seconds, so the
    // client meets the bad frame on a connection that is otherwise intact.
    char sink[16];
    (void)!kwplat::waitPipe(r.fd(), POLLIN, {}, 3000);
    (void)!::recv(r.fd(), sink, sizeof sink, 0);
  });
  ASSERT_EQ(client.connect(kServerId, &slow), err::IoPending);
  Event e;
  ASSERT_TRUE(slow.next(e));
  EXPECT_EQ(e.kind, Event::Connected);
  EXPECT_EQ(e.id, 5u);
  EXPECT_EQ(client.handshakeReply(), "--pipename 11111111-2222-3333-4444-555555555555 --id 5");
  // A bad frame ends the connection: first the error with its kind, then the departure with the
  // same error code.
  ASSERT_TRUE(slow.next(e));
  EXPECT_EQ(e.kind, Event::IpcError);
  EXPECT_EQ(e.error, err::InvalidLdtDescriptor);
  EXPECT_EQ(e.extendedError, KW::kIpcBadData);
  ASSERT_TRUE(slow.next(e));
  EXPECT_EQ(e.kind, Event::Disconnected);
  EXPECT_EQ(e.error, err::InvalidLdtDescriptor);
  fake.join();
  client.disconnect();  // its threads are done with `slow` before it goes
}

// Fake listeners that answer wrongly or not at all.
TEST_F(PipeClientTest, FakeServersAreRefused) {
  struct Case {
    const char* what;
    std::string reply;  // empty: never answer
    uint32_t error;
  } cases[] = {
      {"a pipe name that is a path", pipetest::frame(kServerId, "--pipename ../x --id 1"), err::InvalidData},
      {"id without digits", pipetest::frame(kServerId, "--pipename 11111111-2222-3333-4444-555555555555 --id z"),
       err::InvalidData},
      {"short reply", std::string("\x01\x00\x00", 3), err::ReadFault},
      {"silent", "", err::SemTimeout},
  };
  for (const Case& c : cases) {
    kwplat::PipeListener listener;
    ASSERT_EQ(listener.create(pipetest::listenerPath(kServerId), SOCK_SEQPACKET, 16), 0u);
    kwplat::Event done;
    std::thread fake([&] {
      // The client may try more than once, so up to 16 connections are taken. They are all kept
      // until the thread ends; for the silent case a closed connection would be a different
      // failure from no answer.
      kwplat::PipeSocket conn[16];
      for (int i = 0; i < 16; ++i) {
        if (kwplat::acceptPipe(listener.fd(), {&done, nullptr}, kwplat::kInfinite, conn[i]) != 0) return;
        if (!c.reply.empty()) (void)!::send(conn[i].fd(), c.reply.data(), c.reply.size(), MSG_NOSIGNAL);
      }
    });
    const uint32_t r = client.connect(kServerId, &events);
    EXPECT_TRUE(r == err::IoPending || r == err::Cancelled) << c.what;
    Event e;
    ASSERT_TRUE(events.next(e)) << c.what;
    EXPECT_EQ(e.kind, Event::ConnectError) << c.what;
    EXPECT_EQ(e.error, c.error) << c.what;
    // A refused reply is still there to be shown; one that never came is not.
    const size_t header = KW::kIpcFrameHeaderSize;
    // What is kept is the text after the frame header. The short reply has 3 bytes, less than a
    // header, so it leaves an empty string just as silence does.
    EXPECT_EQ(client.handshakeReply(), c.reply.size() > header ? c.reply.substr(header) : "") << c.what;
    client.disconnect();
    EXPECT_FALSE(client.isStarted());
    // The fake may be waiting in an accept without a time limit, so it has to be woken before the
    // join.
    done.set();
    fake.join();
  }
}

TEST_F(PipeClientTest, ServerOfTheWrongAccountIsRefused) {
  startServer();
  // The check is given the credentials of the process at the other end, and returning false
  // refuses it. The test assumes it does not itself run under this user id.
  client.setServerCheck([](const kwplat::PeerCredentials& who, uint32_t) { return who.uid == 12345; });
  const uint32_t r = client.connect(kServerId, &events);
  EXPECT_TRUE(r == err::IoPending || r == err::Cancelled) << r;  // the attempt may fail before connect returns
  Event e;
  ASSERT_TRUE(events.next(e));
  EXPECT_EQ(e.kind, Event::ConnectError);
  EXPECT_EQ(e.error, err::AccessDenied);
  client.disconnect();
}

// Both pipes of the pair must come from the process that answered the
// handshake: a pair (or one pipe of it) that another process put up under the
// name is refused, and the client can connect again afterwards.
TEST_F(PipeClientTest, APairFromAnotherProcessIsRefused) {
  const std::string uuid = "11111111-2222-3333-4444-555555555555";
  const std::u16string wide(uuid.begin(), uuid.end());
  const std::string rPath = pipetest::clientPipePath(kServerId, KW::makeServerSessionPipeName(wide, true));
  const std::string wPath = pipetest::clientPipePath(kServerId, KW::makeServerSessionPipeName(wide, false));
  struct Case {
    // Each case says which process puts up which pipe; the handshake is always answered by the
    // test process.
    const char* what;
    bool readByOther, writeByOther;
    uint32_t error;  // 0: connected
  } cases[] = {
      {"both from the answering process", false, false, 0},
      {"both from another process", true, true, err::AccessDenied},
      {"the server's \"R_\" from another process", true, false, err::AccessDenied},
      {"the server's \"W_\" from another process", false, true, err::AccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The child creates only the pipes assigned to it and then holds them, since its listeners
    // close when the function returns. If it cannot create one it ends with 1 and never reports L.
    pipetest::ChildProcess other([&](const auto& ready, int hold) {
      kwplat::PipeListener r, w;
      if ((c.readByOther && r.create(rPath, SOCK_STREAM, 1) != 0) ||
          (c.writeByOther && w.create(wPath, SOCK_STREAM, 1) != 0))
        return 1;
      ready('L');
      pipetest::ChildProcess::waitForRelease(hold);
      return 0;
    });
    // The names must exist before the client is told of them, or it would fail on a missing pipe
    // and not on the wrong owner.
    ASSERT_EQ(other.waitReady(), 'L');
    kwplat::PipeListener listener, rL, wL;
    ASSERT_EQ(listener.create(pipetest::listenerPath(kServerId), SOCK_SEQPACKET, 4), 0u);
    // The test process puts up just the pipes the child does not, so each name has a single
    // listener.
    if (!c.readByOther) {
      ASSERT_EQ(rL.create(rPath, SOCK_STREAM, 1), 0u);
    }
    if (!c.writeByOther) {
      ASSERT_EQ(wL.create(wPath, SOCK_STREAM, 1), 0u);
    }
    // Answers the request and ends. Nobody accepts on the two pipes; for the client, a connection
    // waiting in a listener's queue is already open.
    std::thread fake([&] {
      kwplat::PipeSocket conn;
      char req[12];
      ASSERT_EQ(kwplat::acceptPipe(listener.fd(), {}, 3000, conn), 0u);
      ASSERT_EQ(kwplat::waitPipe(conn.fd(), POLLIN, {}, 3000), 0u);
      ASSERT_EQ(::recv(conn.fd(), req, 12, 0), 12);
      const std::string reply = pipetest::frame(kServerId, KW::makeConnectReply(uuid, 4));
      ASSERT_EQ(::send(conn.fd(), reply.data(), reply.size(), MSG_NOSIGNAL), static_cast<ssize_t>(reply.size()));
    });
    const uint32_t r = client.connect(kServerId, &events);
    EXPECT_TRUE(r == err::IoPending || r == err::Cancelled) << r;
    Event e;
    ASSERT_TRUE(events.next(e));
    fake.join();
    if (c.error == 0) {
      EXPECT_EQ(e.kind, Event::Connected);
      EXPECT_EQ(e.id, 4u);
    } else {
      // One foreign pipe is enough for a refusal, and the application never hears of a connection:
      // the id is 0, not the 4 from the reply.
      EXPECT_EQ(e.kind, Event::ConnectError);
      EXPECT_EQ(e.id, 0u);
      EXPECT_EQ(e.error, c.error);
      EXPECT_EQ(e.extendedError, KW::kIpcConnectFailed);
    }
    client.disconnect();
    EXPECT_FALSE(client.isStarted());
    EXPECT_EQ(client.send("x", 1), err::NotConnected);
    // Lets the child go and waits for its exit code, so its pipes are gone before the next case
    // uses the same names.
    EXPECT_EQ(other.finish(), 0);
  }
  // Nothing of the refused attempts sticks to the client.
  startServer();
  connectClient();
  // The real server starts counting at 1; a leftover 4 would have come from the fake.
  EXPECT_EQ(client.id(), 1u);
}

TEST_F(PipeClientTest, BusyListenerIsRetried) {
  startServer();
  // A silent raw client holds the listener for most of the server's handshake time-out.
  pipetest::RawClient squatter;
  // Connects and sends nothing, so the server waits for a request until its read limit of 300 ms
  // runs out.
  ASSERT_TRUE(squatter.open(kServerId));
  KW::NamedPipesIpcClient::Timeouts t;  // the real 12 tries
  // Replaces the four short tries from SetUp, which might be used up before the listener is free
  // again.
  client.setTimeouts(t);
  ASSERT_EQ(client.connect(kServerId, &events), err::IoPending);
  Event e;
  // Longer than the default wait, since several tries may pass before the client gets through.
  ASSERT_TRUE(events.next(e, 8000));
  EXPECT_EQ(e.kind, Event::Connected);
}

}  // namespace
