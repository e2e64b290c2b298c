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

  uint32_t serverId_;
  KW::testing::FakeService service_;
  std::unique_ptr<KW::DataDispatcher> dispatcher_;
  std::unique_ptr<Sorella> app_;
};

}  // namespace sorellatest
