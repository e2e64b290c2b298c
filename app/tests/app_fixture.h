// The application object over a fake service: a real pipe server (the
// scripted service of protocol/testing) on its own server id, a service client
// of the test's own, and the application object registered with it.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/service/service.h"
#include "app/program/sorella.h"
#include "common/msg_ipc.h"
#include "protocol/testing/fake_service.h"

namespace sorellatest {

inline uint32_t nextServerId() {
  static std::atomic<uint32_t> id{40};
  return id++;
}

// Runs the event loop until `done` or the time-out. The bound is generous: it
// only ends a wait for something that never comes, and a loaded two-core
// machine can take seconds to deliver what comes at once on a quiet one.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qWait(5);
  }
  return true;
}

struct SentMessage {
  uint8_t dataType;
  uint8_t op;
  std::string payload;
  bool operator==(const SentMessage&) const = default;
};

// A second program on the same service, acting in the given profile.
struct OtherProgram {
  struct Quiet : KW::IVelmoraCallbacks {} quiet;
  KW::DataDispatcher dispatcher;
  OtherProgram(uint32_t serverId, const std::u16string& profile)
      : dispatcher(std::make_unique<KW::MsgIpcClient>(), [serverId] {
          KW::DataDispatcherOptions options;
          options.serverId = serverId;
          return options;
        }()) {
    if (dispatcher.addCallbacks(&quiet) == 0u && waitUntil([&] { return dispatcher.connected(); }))
      dispatcher.setCurrentUserProfileId(profile);
  }
  ~OtherProgram() { dispatcher.detachCallbacks(&quiet); }
  bool connected() { return dispatcher.connected(); }
};

class AppFixture : public ::testing::Test {
 protected:
  explicit AppFixture(uint16_t productId = 0x1F48, bool deviceConnected = true)
      : serverId_(nextServerId()), service_(serverId_, productId) {
    service_.setDeviceConnected(deviceConnected);
  }

  void SetUp() override {
    ASSERT_EQ(service_.start(), 0u);
    KW::DataDispatcherOptions options;
    options.serverId = serverId_;
    options.reconnectPeriod = std::chrono::milliseconds(200);
    dispatcher_ = std::make_unique<KW::DataDispatcher>(std::make_unique<KW::MsgIpcClient>(), options);
    sorella::setServiceForTesting(dispatcher_.get());
    app_ = std::make_unique<Sorella>();
    app_->bluetoothStateProperty()->setPairedNameQueryDelay(50);
  }

  void TearDown() override {
    if (dispatcher_) dispatcher_->removeCallbacks(&fence_);
    app_.reset();
    dispatcher_.reset();
    sorella::setServiceForTesting(nullptr);
    service_.stop();
  }

  // Starts the application object and waits until its greeting is answered
  // (the language query is its last request).
  void startApp() {
    app_->init();
    ASSERT_TRUE(waitUntil([&] { return countReceived(27, 1) >= 1; })) << "no greeting";
    settle();
  }

  // Waits until the application object has nothing on its way: every request
  // it wrote has been answered and the answers handled, and handling them
  // asked for nothing more. A start answers in a chain (profiles, the current
  // profile, its presets, the current preset...), and on a busy machine the
  // chain is still running long after the greeting; an answer that comes
  // after a test's own change undoes it. A request the application never
  // makes marks the end of what was written before it: the service reads in
  // order, and its answer comes after theirs.
  void waitUntilQuiet() {
    // After the application's own callbacks, which start the connection.
    const uint32_t added = dispatcher_->addCallbacks(&fence_);
    ASSERT_TRUE(added == 0u || added == 183u) << added;
    size_t before = 0;
    for (int round = 0; round < 50; ++round) {
      const int seen = fence_.answers.load();
      dispatcher_->requestUnsupportedDeviceCount();
      ASSERT_TRUE(waitUntil([&] { return fence_.answers.load() > seen; })) << "the service never answered";
      // The answers before the mark were posted to this thread before it came.
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      const size_t now = service_.received().size();
      if (round > 0 && now == before + 1) return;  // only the mark came since the last one
      before = now;
    }
    FAIL() << "the application never stopped asking";
  }

  void settle(int ms = 150) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      QTest::qWait(5);
    }
  }

  std::vector<SentMessage> received() {
    std::vector<SentMessage> out;
    for (const auto& m : service_.received()) out.push_back({m.dataType, m.op, m.payload});
    return out;
  }
  size_t countReceived(uint8_t dataType, uint8_t op) {
    size_t n = 0;
    for (const auto& m : service_.received())
      if (m.dataType == dataType && m.op == op) ++n;
    return n;
  }

  struct Fence : KW::IVelmoraCallbacks {
    std::atomic<int> answers{0};
    void onUnsupportedDeviceCountReceived(uint32_t) override { ++answers; }
  } fence_;
  uint32_t serverId_;
  KW::testing::FakeService service_;
  std::unique_ptr<KW::DataDispatcher> dispatcher_;
  std::unique_ptr<Sorella> app_;
};

}  // namespace sorellatest
