// A caller that waits for its answer reads the connection itself: the answer
// reaches the callback on the caller's thread, with no hand-over from the read
// thread, while everything else still arrives, once and in order.
#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "common/msg_ipc.h"
#include "common/pipe_client.h"
#include "common/pipe_server.h"
#include "common/tests/pipe_test_support.h"
#include "platform/win32_error.h"

namespace {
namespace err = kwplat::err;
using pipetest::Event;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kServerId = 12;

// Records, for each frame the client got, the thread it arrived on.
class ThreadRecorder : public pipetest::Recorder {
 public:
  void onDataReceived(uint32_t id, const char* data, size_t size) override {
    {
      std::lock_guard lk(m_);
      threads_.push_back(std::this_thread::get_id());
      frames_.emplace_back(data, size);
    }
    pipetest::Recorder::onDataReceived(id, data, size);
  }
  size_t count() {
    std::lock_guard lk(m_);
    return frames_.size();
  }
  std::thread::id threadOf(size_t i) {
    std::lock_guard lk(m_);
    return threads_.at(i);
  }
  bool has(const std::string& frame) {
    std::lock_guard lk(m_);
    for (auto& f : frames_)
      if (f == frame) return true;
    return false;
  }
  std::vector<std::string> frames() {
    std::lock_guard lk(m_);
    return frames_;
  }

 private:
  std::mutex m_;
  std::vector<std::thread::id> threads_;
  std::vector<std::string> frames_;
};

class PipeClientWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KW::NamedPipesIpcClient::Timeouts t;
    t.callMs = 1000;
    client.setTimeouts(t);
    ASSERT_EQ(server.start(kServerId, &serverEvents), 0u);
  }
  void TearDown() override {
    client.disconnect();
    server.stop();
  }
  void connectClient(pipetest::Recorder& callback) {
    ASSERT_EQ(client.connect(kServerId, &callback), err::IoPending);
    Event e;
    ASSERT_TRUE(callback.nextOf(Event::Connected, e));
    ASSERT_TRUE(serverEvents.nextOf(Event::Connected, e));
  }
  // The server answers every frame with "re:" and the frame.
  void echo() {
    serverEvents.setOnData([this](uint32_t id, const std::string& data) {
      const std::string answer = "re:" + data;
      (void)server.send(id, answer.data(), answer.size());
    });
  }


 public:
  pipetest::IpcDir dir;
  pipetest::Recorder serverEvents;
  KW::NamedPipesIpcServer server;
  KW::NamedPipesIpcClient client;
};

TEST_F(PipeClientWaitTest, TheAnswerArrivesOnTheWaitingThreadAndPushesStillArrive) {
  ThreadRecorder events;
  echo();
  connectClient(events);
  const auto self = std::this_thread::get_id();
  // Many rounds: each wait takes the connection from the read thread and
  // gives it back.
  for (int round = 0; round < 200; ++round) {
    const std::string ask = "ask " + std::to_string(round);
    const size_t before = events.count();
    ASSERT_EQ(client.sendAndWait(ask.data(), ask.size(), [&] { return events.has("re:" + ask); }, 10000), 0u)
        << round;
    for (size_t i = before; i < events.count(); ++i) {
      EXPECT_EQ(events.threadOf(i), self) << round;
    }
    // Between waits nobody waits: a push goes to the read thread.
    if (round % 50 == 49) {
      const std::string push = "push " + std::to_string(round);
      ASSERT_EQ(server.send(1, push.data(), push.size()), 0u);
      Event e;
      ASSERT_TRUE(events.nextOf(Event::Data, e));
      while (e.data != push) ASSERT_TRUE(events.nextOf(Event::Data, e)) << round;
      const auto frames = events.frames();
      for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i] == push) {
          EXPECT_NE(events.threadOf(i), self) << round;
        }
      }
    }
  }
  client.disconnect();  // its threads are done with `events` before it goes
}

// How a wait ends besides its answer coming.
TEST_F(PipeClientWaitTest, WaitEnds) {
  struct Case {
    const char* what;
    uint32_t timeoutMs;
    std::function<void(PipeClientWaitTest&)> meanwhile;  // from another thread, once the wait began
    uint32_t result;
  } cases[] = {
      {"nothing comes: time-out", 300, nullptr, err::Timeout},
      {"disconnected by the owner", 30000, [](PipeClientWaitTest& t) { t.client.disconnect(); }, err::Cancelled},
      {"the server goes", 30000, [](PipeClientWaitTest& t) { t.server.stop(); }, err::BrokenPipe},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!server.isStarted()) {
      ASSERT_EQ(server.start(kServerId, &serverEvents), 0u);
    }
    ThreadRecorder events;
    connectClient(events);
    std::atomic<bool> waiting{false};
    std::thread other;
    if (c.meanwhile) {
      other = std::thread([&] {
        while (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        c.meanwhile(*this);
      });
    }
    const auto start = Clock::now();
    const uint32_t r = client.waitForData(
        [&] {
          waiting = true;
          return false;
        },
        c.timeoutMs);
    const auto took = Clock::now() - start;
    if (other.joinable()) other.join();
    EXPECT_EQ(r, c.result);
    if (c.result == err::Timeout) {
      EXPECT_GE(took, std::chrono::milliseconds(c.timeoutMs));
    }
    EXPECT_LT(took, std::chrono::seconds(20));
    Event e;
    if (c.result == err::BrokenPipe) {
      // The end of the connection is still told, by the read thread.
      ASSERT_TRUE(events.next(e));
      EXPECT_EQ(e.kind, Event::IpcError);
      EXPECT_EQ(e.error, err::BrokenPipe);
      ASSERT_TRUE(events.next(e));
      EXPECT_EQ(e.kind, Event::Disconnected);
      EXPECT_EQ(e.error, err::BrokenPipe);
    } else if (c.result == err::Timeout) {
      // A connection whose wait timed out works on.
      echo();
      ASSERT_EQ(client.send("after", 5), 0u);
      EXPECT_EQ(client.waitForData([&] { return events.has("re:after"); }, 10000), 0u);
      serverEvents.setOnData(nullptr);
    } else {
      EXPECT_FALSE(events.next(e, 100));  // an owner's own disconnect raises nothing
    }
    client.disconnect();
    while (serverEvents.pending()) ASSERT_TRUE(serverEvents.next(e));
  }
}

TEST_F(PipeClientWaitTest, WhereAWaitIsRefused) {
  pipetest::Recorder events;
  // Already met: no connection needed.
  EXPECT_EQ(client.waitForData([] { return true; }, 0), 0u);
  EXPECT_EQ(client.waitForData([] { return false; }, 100), err::NotConnected);
  connectClient(events);
  // From the read thread's own callback: it cannot wait for itself.
  std::atomic<uint32_t> fromCallback{0};
  events.setOnData([&](uint32_t, const std::string&) {
    fromCallback = client.waitForData([] { return false; }, 100);
  });
  ASSERT_EQ(server.send(1, "x", 1), 0u);
  Event e;
  ASSERT_TRUE(events.nextOf(Event::Data, e));
  EXPECT_EQ(fromCallback.load(), err::AlreadyExists);
  events.setOnData(nullptr);
  client.disconnect();
}

// Several callers wait at once while the server also pushes: each gets its
// answer, every frame arrives once, and the pushes keep their order.
TEST_F(PipeClientWaitTest, ManyWaitersAndPushes) {
  ThreadRecorder events;
  echo();
  connectClient(events);
  constexpr int kCallers = 4, kAsks = 50, kPushes = 300;
  std::atomic<bool> pushing{true};
  std::thread pusher([&] {
    for (int i = 0; i < kPushes; ++i) {
      const std::string p = "push " + std::to_string(i);
      ASSERT_EQ(server.send(1, p.data(), p.size()), 0u);
      if (i % 20 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    pushing = false;
  });
  std::vector<std::thread> callers;
  for (int c = 0; c < kCallers; ++c) {
    callers.emplace_back([&, c] {
      for (int i = 0; i < kAsks; ++i) {
        const std::string ask = "ask " + std::to_string(c) + "." + std::to_string(i);
        // Half of the callers send first and then wait; the answer may then
        // come before the wait and be read by the read thread.
        if (c % 2) {
          ASSERT_EQ(client.send(ask.data(), ask.size()), 0u);
          ASSERT_EQ(client.waitForData([&] { return events.has("re:" + ask); }, 20000), 0u) << ask;
        } else {
          ASSERT_EQ(client.sendAndWait(ask.data(), ask.size(), [&] { return events.has("re:" + ask); }, 20000), 0u)
              << ask;
        }
      }
    });
  }
  for (auto& t : callers) t.join();
  pusher.join();
  const size_t all = kCallers * kAsks + kPushes;
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (events.count() < all && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const auto frames = events.frames();
  ASSERT_EQ(frames.size(), all);
  std::set<std::string> unique(frames.begin(), frames.end());
  EXPECT_EQ(unique.size(), all);
  int nextPush = 0;
  for (const auto& f : frames) {
    if (f.rfind("push ", 0) != 0) continue;
    EXPECT_EQ(f, "push " + std::to_string(nextPush));
    ++nextPush;
  }
  EXPECT_EQ(nextPush, kPushes);
  client.disconnect();
}

// The owner may delete the client from a callback on the waiting thread: the
// wait ends without touching it again.
TEST_F(PipeClientWaitTest, DeletedFromACallbackOnTheWaitingThread) {
  pipetest::Recorder events;
  echo();
  auto owned = std::make_unique<KW::NamedPipesIpcClient>();
  ASSERT_EQ(owned->connect(kServerId, &events), err::IoPending);
  Event e;
  ASSERT_TRUE(events.nextOf(Event::Connected, e));
  KW::NamedPipesIpcClient* raw = owned.get();
  events.setOnData([&](uint32_t, const std::string&) { owned.reset(); });
  EXPECT_EQ(raw->sendAndWait("bye", 3, [] { return false; }, 10000), err::Cancelled);
  EXPECT_FALSE(owned);
  events.setOnData(nullptr);
}

// The message layer: the answer comes as a message on the waiting thread.
TEST_F(PipeClientWaitTest, MessageLayerAnswerOnTheWaitingThread) {
  struct Messages : KW::IMsgIpcCallback {
    std::atomic<int> answers{0}, connected{0};
    std::atomic<bool> onOtherThread{false};
    std::thread::id waiter;
    void onMessageReceived(uint32_t, uint8_t type, uint8_t op, const char*, size_t size) override {
      if (type == 7 && op == 1 && size == 3) {
        if (std::this_thread::get_id() != waiter) onOtherThread = true;
        ++answers;
      }
    }
    void onClientConnected(uint32_t) override { ++connected; }
    void onClientDisconnected(uint32_t, uint32_t, uint32_t) override {}
    void onIpcError(uint32_t, uint32_t, uint32_t) override {}
  } messages;
  messages.waiter = std::this_thread::get_id();
  serverEvents.setOnData([this](uint32_t id, const std::string&) {
    const char answer[] = {7, 1, 'a', 'b', 'c'};
    (void)server.send(id, answer, sizeof answer);
  });
  KW::MsgIpcClient msg;
  ASSERT_EQ(msg.connect(kServerId, &messages), err::IoPending);
  for (int i = 0; i < 100 && !messages.connected; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(messages.connected.load(), 1);
  for (int i = 1; i <= 20; ++i)
    ASSERT_EQ(msg.sendAndWait(7, 1, "q", 1, [&] { return messages.answers >= i; }, 10000), 0u);
  EXPECT_FALSE(messages.onOtherThread);
  msg.disconnect();
  EXPECT_EQ(msg.waitForMessages([] { return false; }, 100), err::Cancelled);
}

}  // namespace
