// The message layer over real pipes: header bytes, size limits, the stopped
// state and the entry points.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "common/msg_ipc.h"
#include "common/pipe_client.h"
#include "common/tests/pipe_test_support.h"
#include "platform/win32_error.h"

namespace {

namespace err = kwplat::err;

struct MsgEvent {
  enum Kind { Message, Connected, Disconnected, Error } kind;
  uint32_t id = 0, a = 0, b = 0;  // data type and operation, or error and extended error
  std::string data;
};

// Callbacks are turned into events in a locked queue, so the test thread can take them one by one
// in the order they arrived.
class MsgRecorder : public KW::IMsgIpcCallback {
 public:
  void onMessageReceived(uint32_t id, uint8_t type, uint8_t op, const char* data, size_t size) override {
    // The data is copied by length before the callback returns, so zero bytes survive and the
    // event does not depend on the caller's buffer.
    push({MsgEvent::Message, id, type, op, std::string(data, size)});
  }
  void onClientConnected(uint32_t id) override { push({MsgEvent::Connected, id, 0, 0, {}}); }
  void onClientDisconnected(uint32_t id, uint32_t e, uint32_t x) override { push({MsgEvent::Disconnected, id, e, x, {}}); }
  void onIpcError(uint32_t id, uint32_t e, uint32_t x) override { push({MsgEvent::Error, id, e, x, {}}); }

  // Takes the oldest event out of the queue. On a time-out it returns false and leaves out as it
  // was, so a caller must not read it as a new event.
  bool next(MsgEvent& out, int ms = 5000) {
    std::unique_lock lock(m_);
    if (!cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return !events_.empty(); })) return false;
    out = std::move(events_.front());
    events_.pop_front();
    return true;
  }

 private:
  void push(MsgEvent e) {
    std::lock_guard lock(m_);
    events_.push_back(std::move(e));
    cv_.notify_all();
  }
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<MsgEvent> events_;
};

constexpr uint32_t kServerId = 23;

class MsgIpcTest : public testing::Test {
 protected:
  // Connecting only begins here and its outcome arrives as an event. Both connection notices are
  // consumed, so each test starts with empty queues, and the server's notice supplies the id that
  // server.send needs.
  void SetUp() override {
    ASSERT_EQ(server.start(kServerId, &serverEvents), 0u);
    ASSERT_EQ(client.connect(kServerId, &clientEvents), err::IoPending);
    MsgEvent e;
    ASSERT_TRUE(clientEvents.next(e));
    ASSERT_EQ(e.kind, MsgEvent::Connected);
    ASSERT_TRUE(serverEvents.next(e));
    ASSERT_EQ(e.kind, MsgEvent::Connected);
    clientId = e.id;
  }

  // Members are destroyed in reverse order, so client and server go before the recorders they
  // report to and before the folder they work in.
  pipetest::IpcDir dir;
  MsgRecorder serverEvents, clientEvents;
  KW::MsgIpcServer server;
  KW::MsgIpcClient client;
  uint32_t clientId = 0;
};

TEST_F(MsgIpcTest, HeaderBytesAndDataBothWays) {
  // The cases include no data at all, data that starts with a zero byte, and types above 127,
  // which would come out wrong if the header byte were read as signed.
  const struct {
    uint8_t type, op;
    std::string data;
  } cases[] = {{5, 2, ""}, {113, 2, std::string(21, '\x7f')}, {255, 203, std::string("\0\x01\x02", 3)},
               {50, 1, std::string(600, 'x')}};
  for (const auto& c : cases) {
    ASSERT_EQ(client.send(c.type, c.op, c.data.data(), c.data.size()), 0u);
    MsgEvent e;
    ASSERT_TRUE(serverEvents.next(e));
    EXPECT_EQ(e.kind, MsgEvent::Message);
    EXPECT_EQ(e.id, clientId);
    EXPECT_EQ(e.a, c.type);
    EXPECT_EQ(e.b, c.op);
    EXPECT_EQ(e.data, c.data);

    ASSERT_EQ(server.send(clientId, c.type, c.op, c.data.data(), c.data.size(), 500), 0u);
    ASSERT_TRUE(clientEvents.next(e));
    EXPECT_EQ(e.a, c.type);
    EXPECT_EQ(e.b, c.op);
    EXPECT_EQ(e.data, c.data);
  }
}

// The header of type and operation takes two bytes of the 65535 a frame can carry: 65533 + 2 just
// fits, 65534 + 2 = 65536 does not. The refused sends must leave the connection usable for the
// data around them.
TEST_F(MsgIpcTest, SizeLimitIs65533DataBytes) {
  const std::string largest(65533, 'a'), tooLarge(65534, 'b');
  EXPECT_EQ(client.send(1, 2, largest.data(), largest.size(), 2000), 0u);
  EXPECT_EQ(client.send(1, 2, tooLarge.data(), tooLarge.size()), err::AppDataLimitExceeded);
  EXPECT_EQ(server.send(clientId, 1, 2, largest.data(), largest.size()), 0u);
  EXPECT_EQ(server.send(clientId, 1, 2, tooLarge.data(), tooLarge.size(), 500), err::AppDataLimitExceeded);
  MsgEvent e;
  ASSERT_TRUE(serverEvents.next(e));
  EXPECT_EQ(e.data.size(), 65533u);
  ASSERT_TRUE(clientEvents.next(e));
  EXPECT_EQ(e.data.size(), 65533u);
}

TEST_F(MsgIpcTest, PayloadsShorterThanTheHeaderAreDropped) {
  // A raw transport client beside the message client.
  KW::NamedPipesIpcClient raw;
  pipetest::Recorder rawEvents;
  ASSERT_EQ(raw.connect(kServerId, &rawEvents), err::IoPending);
  MsgEvent e;
  ASSERT_TRUE(serverEvents.next(e));
  ASSERT_EQ(e.kind, MsgEvent::Connected);
  pipetest::Event rawConnected;
  ASSERT_TRUE(rawEvents.next(rawConnected));
  ASSERT_EQ(rawConnected.kind, pipetest::Event::Connected);
  ASSERT_EQ(raw.send("", 0), 0u);
  ASSERT_EQ(raw.send("\x05", 1), 0u);
  // Exactly a header and no data, which is a valid message. It is the next event the server
  // reports, which shows that the empty and the one-byte payload before it raised none.
  ASSERT_EQ(raw.send("\x05\x02", 2), 0u);
  ASSERT_TRUE(serverEvents.next(e));
  EXPECT_EQ(e.kind, MsgEvent::Message);
  EXPECT_EQ(e.a, 5u);
  EXPECT_EQ(e.data.size(), 0u);
  // rawEvents is declared after raw and so is destroyed first; the client must be done with it
  // before that.
  raw.disconnect();
}

TEST_F(MsgIpcTest, NothingReachesTheOwnerAfterStop) {
  MsgEvent e;
  client.disconnect();
  // The refusal is immediate and differs from a failed connection: a stopped message client
  // answers Cancelled.
  EXPECT_EQ(client.send(1, 2, "x", 1), err::Cancelled);
  ASSERT_TRUE(serverEvents.next(e));
  EXPECT_EQ(e.kind, MsgEvent::Disconnected);
  // The side that disconnects gets no notice of its own; only the server hears of it.
  EXPECT_FALSE(clientEvents.next(e, 200)) << "event " << e.kind << " after disconnect";

  server.stop();
  EXPECT_EQ(server.send(clientId, 1, 2, "x", 1), err::Cancelled);
  // Silence can only be shown by waiting, so the test gives a late callback 200 ms to turn up.
  EXPECT_FALSE(serverEvents.next(e, 200)) << "event " << e.kind << " after stop";

  // Both can be started again.
  ASSERT_EQ(server.start(kServerId, &serverEvents), 0u);
  // The same objects and recorders are used again, so stopping must leave no state behind that
  // blocks a new start.
  ASSERT_EQ(client.connect(kServerId, &clientEvents), err::IoPending);
  ASSERT_TRUE(clientEvents.next(e));
  EXPECT_EQ(e.kind, MsgEvent::Connected);
  EXPECT_EQ(client.send(1, 2, "x", 1), 0u);
}

TEST(MsgIpc, ConnectionToAMissingServerIsAnIpcError) {
  pipetest::IpcDir dir;
  MsgRecorder events;
  KW::MsgIpcClient client;
  // The return value is not checked, because the outcome that matters comes through the callback.
  // The id there is 0, as no server has given one.
  client.connect(kServerId + 1, &events);
  MsgEvent e;
  ASSERT_TRUE(events.next(e));
  EXPECT_EQ(e.kind, MsgEvent::Error);
  EXPECT_EQ(e.id, 0u);
  EXPECT_EQ(e.a, err::FileNotFound);
  EXPECT_EQ(e.b, KW::kIpcConnectFailed);
}

TEST(MsgIpc, EntryPoints) {
  EXPECT_EQ(kw_initializeIpc(), 0u);
  // Set to a value other than the expected 0, so the check below shows that the call wrote it.
  uint32_t major = 0, minor = 9;
  EXPECT_EQ(kw_ipcVersion(&major, &minor), 0u);
  EXPECT_EQ(major, 1u);
  EXPECT_EQ(minor, 0u);
  EXPECT_EQ(kw_ipcVersion(nullptr, &minor), err::InvalidParameter);

  EXPECT_EQ(kw_createMsgIpcServer(nullptr), err::InvalidParameter);
  EXPECT_EQ(kw_releaseMsgIpcServer(nullptr), err::InvalidParameter);
  KW::IMsgIpcServer* server = nullptr;
  KW::IMsgIpcClient* client = nullptr;
  KW::IIpcServer* pipeServer = nullptr;
  KW::IIpcClient* pipeClient = nullptr;
  ASSERT_EQ(kw_createMsgIpcServer(&server), 0u);
  ASSERT_EQ(kw_createMsgIpcClient(&client), 0u);
  ASSERT_EQ(kw_createNamedPipesIpcServer(&pipeServer), 0u);
  ASSERT_EQ(kw_createNamedPipesIpcClient(&pipeClient), 0u);

  // The wrong class is refused and left alone.
  EXPECT_EQ(kw_releaseMsgIpcClient(reinterpret_cast<KW::IMsgIpcClient*>(dynamic_cast<KW::IMsgIpcServer*>(server))),
            err::InvalidData);
  // A refused release must not free the object: the same pointers are released successfully below.
  EXPECT_EQ(kw_releaseNamedPipesIpcServer(reinterpret_cast<KW::IIpcServer*>(pipeClient)), err::InvalidData);

  EXPECT_EQ(kw_releaseMsgIpcServer(server), 0u);
  EXPECT_EQ(kw_releaseMsgIpcClient(client), 0u);
  EXPECT_EQ(kw_releaseNamedPipesIpcServer(pipeServer), 0u);
  EXPECT_EQ(kw_releaseNamedPipesIpcClient(pipeClient), 0u);
  kw_uninitializeIpc();
}

}  // namespace
