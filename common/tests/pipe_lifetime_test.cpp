// Either end deleted from inside its own callbacks, on each thread that calls
// out, and settings changed while an end runs. A thread that touched the
// deleted object after its callback returned is caught by the sanitizers; a
// setter racing a running thread is caught by ThreadSanitizer.
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "common/msg_ipc.h"
#include "common/pipe_client.h"
#include "common/pipe_server.h"
#include "common/tests/pipe_test_support.h"
#include "platform/peer_policy.h"
#include "platform/win32_error.h"

namespace {
namespace err = kwplat::err;
using pipetest::Event;

constexpr uint32_t kServerId = 17;

// Deletes its victim when the chosen event arrives, on the thread that brings
// it, once the test has let go of the victim (arm).
template <class Victim>
class Deleter : public KW::IIpcCallback {
 public:
  Deleter(Victim* victim, Event::Kind on) : victim_(victim), on_(on) {}
  ~Deleter() override { delete victim_.exchange(nullptr); }

  void onDataReceived(uint32_t, const char*, size_t) override { hit(Event::Data); }
  void onClientConnected(uint32_t) override { hit(Event::Connected); }
  void onClientDisconnected(uint32_t, uint32_t, uint32_t) override { hit(Event::Disconnected); }
  void onIpcError(uint32_t, uint32_t, uint32_t) override { hit(Event::IpcError); }
  void onReservedError(uint32_t, uint32_t, uint32_t) override {}
  void onConnectError(uint32_t, uint32_t, uint32_t) override { hit(Event::ConnectError); }

  void arm() {
    std::lock_guard lock(m_);
    armed_ = true;
    cv_.notify_all();
  }
  bool waitDeleted() {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return deleted_; });
  }

 private:
  void hit(Event::Kind kind) {
    if (kind != on_) return;
    {
      std::unique_lock lock(m_);
      cv_.wait(lock, [&] { return armed_; });
    }
    Victim* victim = victim_.exchange(nullptr);
    if (!victim) return;
    delete victim;
    std::lock_guard lock(m_);
    deleted_ = true;
    cv_.notify_all();
  }

  std::atomic<Victim*> victim_;
  const Event::Kind on_;
  std::mutex m_;
  std::condition_variable cv_;
  bool armed_ = false, deleted_ = false;
};

KW::NamedPipesIpcServer::Timeouts quickServer() {
  KW::NamedPipesIpcServer::Timeouts t;
  t.handshakeReadMs = 300;
  t.sessionOpenMs = 300;
  t.cleanupRetryMs = 20;
  return t;
}

KW::NamedPipesIpcClient::Timeouts quickClient() {
  KW::NamedPipesIpcClient::Timeouts t;
  t.tries = 2;
  t.instanceWaitMs = 50;
  t.callMs = 1000;
  return t;
}

TEST(PipeLifetime, ServerDeletedFromEachOfItsCallingThreads) {
  const struct {
    Event::Kind on;
    const char* thread;
  } cases[] = {{Event::Connected, "listen"}, {Event::Data, "read"}, {Event::Disconnected, "cleanup"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.thread);
    pipetest::IpcDir dir;
    auto* server = new KW::NamedPipesIpcServer;
    server->setTimeouts(quickServer());
    Deleter<KW::NamedPipesIpcServer> deleter(server, c.on);
    ASSERT_EQ(server->start(kServerId, &deleter), 0u);
    deleter.arm();
    pipetest::RawClient client;
    ASSERT_TRUE(client.connectFully(kServerId));
    if (c.on == Event::Data) {
      ASSERT_TRUE(client.write(pipetest::frame(1, "bye")));
    }
    if (c.on == Event::Disconnected) {
      client.toServer.close();
      client.fromServer.close();
    }
    ASSERT_TRUE(deleter.waitDeleted());
    // Deleting stopped it: the listener is gone, and a connected client sees
    // its pipes end.
    if (c.on != Event::Disconnected) {
      client.drain(3000);
      EXPECT_TRUE(client.closed);
    }
    EXPECT_TRUE(dir.entries().empty());
  }
}

TEST(PipeLifetime, ClientDeletedFromEachOfItsCallingThreads) {
  const struct {
    Event::Kind on;
    const char* what;
  } cases[] = {{Event::Connected, "connect thread, connected"},
               {Event::ConnectError, "connect thread, a listener that never answers"},
               {Event::Data, "read thread, data"},
               {Event::Disconnected, "read thread, dropped by the server"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pipetest::IpcDir dir;
    pipetest::Recorder serverEvents;
    KW::NamedPipesIpcServer server;
    server.setTimeouts(quickServer());
    // The failure comes well after connect has returned: the owner may delete
    // the client from a callback, not while it is still inside connect.
    kwplat::PipeListener silent;
    if (c.on == Event::ConnectError) {
      ASSERT_EQ(silent.create(pipetest::listenerPath(kServerId), SOCK_SEQPACKET, 4), 0u);
    } else {
      ASSERT_EQ(server.start(kServerId, &serverEvents), 0u);
    }
    auto* client = new KW::NamedPipesIpcClient;
    auto timeouts = quickClient();
    if (c.on == Event::ConnectError) timeouts.callMs = 200;
    client->setTimeouts(timeouts);
    Deleter<KW::NamedPipesIpcClient> deleter(client, c.on);
    const uint32_t r = client->connect(kServerId, &deleter);
    EXPECT_TRUE(r == err::IoPending || r == err::Cancelled) << r;
    deleter.arm();  // the client is the deleter's from here on
    Event e;
    if (c.on == Event::Data || c.on == Event::Disconnected) {
      ASSERT_TRUE(serverEvents.nextOf(Event::Connected, e));
      if (c.on == Event::Data) {
        ASSERT_EQ(server.send(e.id, "bye", 3), 0u);
      } else {
        ASSERT_EQ(server.disconnectClient(e.id), 0u);
      }
    }
    ASSERT_TRUE(deleter.waitDeleted());
    if (c.on != Event::ConnectError) {
      // The deleted client let go of its pipes.
      ASSERT_TRUE(serverEvents.nextOf(Event::Disconnected, e));
      EXPECT_EQ(server.clientCount(), 0u);
    }
  }
}

// The message layer's ends deleted from their owner's message callback, on the
// read thread of each end.
class MessageDeleter : public KW::IMsgIpcCallback {
 public:
  std::atomic<KW::MsgIpcServer*> server{nullptr};
  std::atomic<KW::MsgIpcClient*> client{nullptr};
  void onMessageReceived(uint32_t, uint8_t, uint8_t, const char*, size_t) override {
    delete server.exchange(nullptr);
    delete client.exchange(nullptr);
    std::lock_guard lock(m_);
    ++deletions_;
    cv_.notify_all();
  }
  void onClientConnected(uint32_t) override {}
  void onClientDisconnected(uint32_t, uint32_t, uint32_t) override {}
  void onIpcError(uint32_t, uint32_t, uint32_t) override {}
  bool waitDeletions(int n) {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return deletions_ >= n; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  int deletions_ = 0;
};

TEST(PipeLifetime, MessageEndsDeletedFromTheirMessageCallbacks) {
  pipetest::IpcDir dir;
  MessageDeleter serverSide, clientSide;
  auto* server = new KW::MsgIpcServer;
  server->transport().setTimeouts(quickServer());
  ASSERT_EQ(server->start(kServerId, &serverSide), 0u);
  auto* client = new KW::MsgIpcClient;
  client->transport().setTimeouts(quickClient());
  ASSERT_EQ(client->connect(kServerId, &clientSide), err::IoPending);
  for (int i = 0; i < 500 && server->clientCount() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(server->clientCount(), 1u);
  // The client goes with the server's message.
  clientSide.client = client;
  ASSERT_EQ(server->send(1, 31, 2, "to client", 9), 0u);
  ASSERT_TRUE(clientSide.waitDeletions(1)) << "the client was not deleted";
  // A second client to carry a message to the server, which deletes it.
  KW::MsgIpcClient second;
  MessageDeleter secondSide;
  second.transport().setTimeouts(quickClient());
  serverSide.server = server;
  ASSERT_EQ(second.connect(kServerId, &secondSide), err::IoPending);
  for (int i = 0; i < 500 && second.send(31, 2, "to server", 9) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(serverSide.waitDeletions(1)) << "the server was not deleted";
  second.disconnect();
}

// A running server keeps the settings it started with, whatever a setter does
// meanwhile; the next start takes the new ones.
TEST(PipeLifetime, ServerSettingsChangedWhileRunningWaitForTheNextStart) {
  pipetest::IpcDir dir;
  pipetest::Recorder events;
  KW::NamedPipesIpcServer server;
  server.setTimeouts(quickServer());
  ASSERT_EQ(server.start(kServerId, &events), 0u);
  const auto nobody = std::make_shared<kwplat::UidListPeerPolicy>(std::vector<uid_t>{});
  std::atomic<bool> go{true};
  std::thread setter([&] {
    do {
      server.setTimeouts(quickServer());
      server.setPeerPolicy(nobody);
    } while (go);
  });
  for (int i = 0; i < 3; ++i) {
    pipetest::RawClient c;
    EXPECT_TRUE(c.connectFully(kServerId)) << "admitted under the policy the server started with";
  }
  go = false;
  setter.join();
  server.stop();
  ASSERT_EQ(server.start(kServerId, &events), 0u);
  pipetest::RawClient refused;
  EXPECT_FALSE(refused.connectFully(kServerId));
  Event e;
  ASSERT_TRUE(events.nextOf(Event::ConnectError, e));
  EXPECT_EQ(e.error, err::AccessDenied);
  server.stop();
}

TEST(PipeLifetime, ClientSettingsChangedWhileConnectedWaitForTheNextConnect) {
  pipetest::IpcDir dir;
  pipetest::Recorder events, serverEvents;
  KW::NamedPipesIpcServer server;
  server.setTimeouts(quickServer());
  ASSERT_EQ(server.start(kServerId, &serverEvents), 0u);
  KW::NamedPipesIpcClient client;
  client.setTimeouts(quickClient());
  ASSERT_EQ(client.connect(kServerId, &events), err::IoPending);
  Event e;
  ASSERT_TRUE(events.next(e));
  ASSERT_EQ(e.kind, Event::Connected);
  std::atomic<bool> go{true};
  std::thread setter([&] {
    do {
      client.setTimeouts(quickClient());
      client.setServerCheck([](const kwplat::PeerCredentials&, uint32_t) { return false; });
    } while (go);
  });
  for (int i = 0; i < 20; ++i) EXPECT_EQ(client.send("x", 1, 1000), 0u);
  go = false;
  setter.join();
  client.disconnect();
  // A refusal can come before connect returns; the notice is delivered either way.
  const uint32_t r = client.connect(kServerId, &events);
  EXPECT_TRUE(r == err::IoPending || r == err::Cancelled) << r;
  ASSERT_TRUE(events.nextOf(Event::ConnectError, e));
  EXPECT_EQ(e.error, err::AccessDenied);
  client.disconnect();
}

}  // namespace
