// The service client's connection, registry and sending, over a fake pipe client.
#include <barrier>
#include <future>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "protocol/tests/dispatcher_test_support.h"

using namespace dispatchertest;
using namespace std::chrono_literals;
namespace err = kwplat::err;

namespace {

// Takes the character before the count, the reverse of the std::string constructor it wraps:
// fill('x', 513) is 513 times 'x'.
std::string fill(char c, size_t n) { return std::string(n, c); }

}  // namespace

// ---- sending failures ----------------------------------------------------------

TEST(DispatcherSending, FailuresAreReportedWithTheCallersTypeAndOperation) {
  // One failing send: the state to set up, how the writer and the pipe behave, then the report and
  // the number of writer calls they must lead to. The call count shows how far the send got before
  // it failed.
  struct Row {
    const char* name;
    bool connected;
    uint32_t sendResult;
    int writerResult;  // -1: empty writer
    size_t needed;
    const char* expected;  // "" = nothing reported
    size_t writerCalls;
  };
  // The call counts pin the order of the checks. Without a connection the writer is not run at
  // all. With needed at 100 the first buffer is big enough, so the writer's 13 is final after one
  // call. With needed at 600 the first 8 just means "too small" and brings a second call; the
  // second 8 is then a real failure and is reported as 301.
  const Row rows[] = {
      {"not connected", false, 0, 0, 4, "onErrorReceived(19, 2, 2250, 3)", 0},
      {"empty writer", true, 0, -1, 0, "onErrorReceived(19, 2, 87, 2)", 0},
      {"writer fails within the stack buffer", true, 0, 13, 100, "onErrorReceived(19, 2, 13, 301)", 1},
      {"send refused", true, 233, 0, 4, "onErrorReceived(19, 2, 233, 401)", 1},
      {"second pass fails", true, 0, 8, 600, "onErrorReceived(19, 2, 8, 301)", 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Harness h;
    // The loss itself reports onServiceDisconnected(), so the recorder is cleared afterwards and
    // holds just what the send reports.
    if (!r.connected) h.dispatcher->onClientDisconnected(5, 0, 0);
    h.recorder.clear();
    h.pipe->sendResult = r.sendResult;
    size_t calls = 0;
    // Follows the writer contract: set needed first, whatever the outcome, so that the caller
    // knows how large a buffer the next pass must have; then answer 8 when the buffer offered is
    // too small.
    auto writer = [&](size_t& needed, char* buffer, size_t size) -> uint32_t {
      ++calls;
      needed = r.needed;
      if (!buffer) return 87;
      // The -1 of the empty-writer row doesn't get here, because that row passes an empty
      // PayloadWriter instead of this lambda.
      if (r.writerResult) return static_cast<uint32_t>(r.writerResult);
      if (size < needed) return 8;
      std::memset(buffer, 'a', needed);
      return 0;
    };
    if (r.writerResult < 0)
      h.dispatcher->sendRequestWithPayload(19, 2, KW::PayloadWriter{});
    else
      h.dispatcher->sendRequestWithPayload(19, 2, writer);
    EXPECT_EQ(calls, r.writerCalls);
    EXPECT_EQ(h.recorder.lines(), std::vector<std::string>{r.expected});
  }
}

// The writer runs twice for 513 bytes, yet the pipe must see one message with the whole payload,
// not a partial one from the first pass.
TEST(DispatcherSending, ALargePayloadTakesASecondPassAndLeavesAsOneMessage) {
  Harness h;
  size_t calls = 0;
  h.dispatcher->sendRequestWithPayload(19, 2, [&](size_t& needed, char* buffer, size_t size) -> uint32_t {
    ++calls;
    needed = 513;
    if (!buffer) return 87;
    if (size < needed) return 8;
    std::memset(buffer, 'x', needed);
    return 0;
  });
  EXPECT_EQ(calls, 2u);
  auto sent = h.pipe->takeSent();
  // ASSERT rather than EXPECT, since the next line indexes sent[0] and must not run on an empty
  // list.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].payload, fill('x', 513));
  EXPECT_TRUE(h.recorder.lines().empty());
}

// Covers the two states in which a request has nowhere to go: a dispatcher built without a pipe
// client, whose registration answers BadEnvironment, and one that was stopped.
TEST(DispatcherSending, NoClientAndStoppingRows) {
  KW::testing::CallbackRecorder rec;
  KW::DataDispatcher noClient(nullptr);
  EXPECT_EQ(noClient.addCallbacks(&rec), err::BadEnvironment);
  // Requests without a pipe client report (10, 400) to whoever is registered;
  // with nobody registered they go nowhere, and nothing breaks.
  noClient.requestBatteryLevel();

  Harness h;
  // A stop is quieter than a lost connection. After a loss a send reports 2250, as the first test
  // shows; after a stop the requests neither send nor report anything.
  h.dispatcher->stopConnection();
  h.dispatcher->requestBatteryLevel();
  h.dispatcher->requestDeviceStatus();
  EXPECT_TRUE(h.pipe->takeSent().empty());
  EXPECT_TRUE(h.recorder.lines().empty());
}

// The op on the wire and the op in an error report are different things. The battery request
// leaves with op 200, but its failure is reported as (107, 1), the pair the caller knows. A
// command byte without a table row is still sent, with op 0.
TEST(DispatcherSending, HeadsetCommandOpComesFromTheTableAndErrorsCarryTheCallersOp) {
  Harness h;
  h.dispatcher->sendHidCommand(117, 1, [](size_t& needed, char* b, size_t) -> uint32_t {
    needed = 2;
    b[0] = 0x7F;  // no row
    return 0;
  });
  auto sent = h.pipe->takeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].op, 0);
  // The fake records a message before it returns sendResult, so the refused request can still be
  // inspected with takeSent().
  h.pipe->sendResult = 233;
  h.dispatcher->requestBatteryLevel();
  EXPECT_EQ(h.pipe->takeSent()[0].op, 200);
  EXPECT_EQ(h.recorder.lines(), std::vector<std::string>{"onErrorReceived(107, 1, 233, 401)"});
}

// ---- registry ------------------------------------------------------------------

TEST(DispatcherRegistry, DuplicatesLimitAndRemoval) {
  // Built unconnected so that the harness's own recorder isn't registered and doesn't take up one
  // of the 256 places.
  Harness h(KW::DataDispatcherOptions{}, false);
  std::vector<KW::testing::CallbackRecorder> many(257);
  EXPECT_EQ(h.dispatcher->addCallbacks(nullptr), err::InvalidParameter);
  for (size_t i = 0; i < 256; ++i) ASSERT_EQ(h.dispatcher->addCallbacks(&many[i]), 0u) << i;
  // The registry is full at this point, so AlreadyExists shows that a duplicate is recognised
  // before the limit is applied.
  EXPECT_EQ(h.dispatcher->addCallbacks(&many[3]), err::AlreadyExists);
  EXPECT_EQ(h.dispatcher->addCallbacks(&many[256]), err::AppDataLimitExceeded);
  EXPECT_EQ(h.pipe->connects(), 1);  // only the first registration connects
  // This object was turned away by the limit, so it must not have been left in the registry.
  EXPECT_EQ(h.dispatcher->removeCallbacks(&many[256]), err::NotFound);
  EXPECT_EQ(h.dispatcher->removeCallbacks(nullptr), err::InvalidParameter);
  // Removing the last object ends the connection as well: the worker stops and the pipe client is
  // told to disconnect.
  for (size_t i = 0; i < 256; ++i) h.dispatcher->detachCallbacks(&many[i]);
  EXPECT_FALSE(h.dispatcher->running());
  EXPECT_GE(h.pipe->disconnectCalls.load(), 1);
  // A later registration connects again.
  EXPECT_EQ(h.dispatcher->addCallbacks(&many[0]), 0u);
  EXPECT_EQ(h.pipe->connects(), 2);
  EXPECT_TRUE(h.dispatcher->running());
  // The recorders are declared after the harness and so destroyed before it; one that stayed
  // registered would leave the dispatcher with a dangling pointer.
  h.dispatcher->detachCallbacks(&many[0]);
}

// Fails in one slot and records as usual in the others, so a battery message is enough to trigger
// the exception.
struct Thrower : KW::testing::CallbackRecorder {
  void onBatteryLevelReceived(int) override { throw std::runtime_error("boom"); }
};

// Recorders are registered both before and after the thrower, and both must get the value: 2A in
// the payload is 42.
TEST(DispatcherRegistry, AThrowingObjectDoesNotStopTheOthersAndAnEmptyObjectSurvivesEverything) {
  Harness h;
  Thrower thrower;
  KW::IVelmoraCallbacks empty;
  KW::testing::CallbackRecorder after;
  h.dispatcher->addCallbacks(&thrower);
  h.dispatcher->addCallbacks(&empty);
  h.dispatcher->addCallbacks(&after);
  h.deliver(107, 2, bytes("08 2A"));
  EXPECT_EQ(after.lines(), std::vector<std::string>{"onBatteryLevelReceived(42)"});
  EXPECT_EQ(h.recorder.lines(), std::vector<std::string>{"onBatteryLevelReceived(42)"});
  // Sends data types 0 to 129 with the same four bytes. Nothing is compared; the point is that no
  // exception escapes and nothing crashes while the empty object and the thrower are registered.
  for (int t = 0; t < 130; ++t) h.deliver(static_cast<uint8_t>(t), 2, bytes("00 01 02 03"));
  h.dispatcher->detachCallbacks(&thrower);
  h.dispatcher->detachCallbacks(&empty);
  h.dispatcher->detachCallbacks(&after);
}

// A callback that parks inside one slot until released.
struct Parker : KW::testing::CallbackRecorder {
  // Picks the one slot that parks; the other returns at once, so a fan-out of the other kind
  // passes through this object.
  explicit Parker(bool onMic) : parkOnMic(onMic) {}
  bool parkOnMic;
  // A promise can be set once, so an object may be parked a single time; a second entry would
  // throw from set_value.
  std::promise<void> entered;
  std::promise<void> release;
  // Must stay declared after release, because members are initialised in declaration order and
  // this one takes its future from release.
  std::shared_future<void> released{release.get_future().share()};
  // Signals before it blocks, so a test that has waited on entered knows the call is inside the
  // object.
  void park() {
    entered.set_value();
    released.wait();
  }
  void onBatteryLevelReceived(int) override {
    if (!parkOnMic) park();
  }
  void onMicStateReceived(bool) override {
    if (parkOnMic) park();
  }
};

TEST(DispatcherRegistry, RemovalWaitsForTheRunningCallAndTwoRemoversBothWake) {
  // Two fan-outs park in two objects; two threads remove one each. The second
  // object is released first. Neither remover may depend on the other to pass
  // a wake-up on, nor sleep past its own object's release: both end without
  // any later fan-out.
  Harness h;
  // a parks on battery messages and b on mic messages, so each of the two fan-outs gets stuck in a
  // different object.
  Parker a(false), b(true);
  h.dispatcher->addCallbacks(&a);
  h.dispatcher->addCallbacks(&b);
  auto f1 = std::async(std::launch::async, [&] { h.deliver(107, 2, bytes("08 01")); });
  // Removal must begin while the call is running. Without this wait a remover could finish before
  // the fan-out reached the object, and the test would show nothing.
  a.entered.get_future().wait();
  // Runs while the first fan-out is still parked. If the dispatcher let one fan-out in at a time,
  // b would not be entered and the wait below would hang.
  auto f2 = std::async(std::launch::async, [&] { h.deliver(121, 2, bytes("06 01")); });
  b.entered.get_future().wait();
  std::atomic<bool> removedA{false}, removedB{false};
  std::thread removerA([&] {
    EXPECT_EQ(h.dispatcher->removeCallbacks(&a), 0u);
    removedA = true;
  });
  std::thread removerB([&] {
    EXPECT_EQ(h.dispatcher->removeCallbacks(&b), 0u);
    removedB = true;
  });
  // Gives both removers time to return too early. The pause can't prove that they are blocked, but
  // a removal that doesn't wait would normally show up here.
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(removedA.load());  // a is still running
  EXPECT_FALSE(removedB.load());
  b.release.set_value();
  // Lets b's fan-out end completely before a is released, so the two wake-ups come separately and
  // in a known order.
  f2.get();
  a.release.set_value();
  f1.get();
  // A lost wake-up shows as a hang in these joins, as no later message comes to wake the remover.
  removerA.join();
  removerB.join();
  EXPECT_TRUE(removedA && removedB);
  EXPECT_EQ(h.dispatcher->callbackCount(), 1u);  // the harness's recorder
}

// ---- connection ------------------------------------------------------------------

TEST(DispatcherConnection, SubscribesToDeviceEventsBeforeTellingTheObjects) {
  Harness h(KW::DataDispatcherOptions{}, false);
  // Notes how many messages the pipe had already taken at the moment of the callback; looking at
  // the list after the fact couldn't show the order.
  struct Order : KW::testing::CallbackRecorder {
    FakePipeClient* pipe;
    size_t sentAtConnect = 0;
    void onServiceConnected() override {
      std::lock_guard l(pipe->lock);
      sentAtConnect = pipe->sent.size();
    }
  } order;
  order.pipe = h.pipe;
  h.dispatcher->addCallbacks(&order);
  // The fake doesn't report a connection by itself, so the test plays the pipe client's part.
  h.dispatcher->onClientConnected(5);
  auto sent = h.pipe->takeSent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].dataType, 5);
  EXPECT_EQ(sent[0].op, 100);
  EXPECT_EQ(sent[1].dataType, 30);
  EXPECT_EQ(sent[1].op, 100);
  EXPECT_EQ(order.sentAtConnect, 2u);
  EXPECT_TRUE(h.dispatcher->connected());
  h.dispatcher->detachCallbacks(&order);
}

TEST(DispatcherConnection, LossAndErrorReports) {
  Harness h;
  // An error code of 0 is a plain loss and gives no error report; with 109 below, the error comes
  // first and the disconnect after it.
  h.dispatcher->onClientDisconnected(5, 0, 0);
  EXPECT_EQ(h.recorder.lines(), std::vector<std::string>{"onServiceDisconnected()"});
  h.recorder.clear();
  h.dispatcher->onClientDisconnected(5, 109, 200);
  EXPECT_EQ(h.recorder.lines(),
            (std::vector<std::string>{"onErrorReceived(3, 0, 109, 200)", "onServiceDisconnected()"}));
  h.recorder.clear();
  // Reported under type 7, where a loss with an error uses type 3, and without an
  // onServiceDisconnected().
  h.dispatcher->onIpcError(5, 2, 101);
  EXPECT_EQ(h.recorder.lines(), std::vector<std::string>{"onErrorReceived(7, 0, 2, 101)"});
  // A loss with a headset stored reports the headset gone first; the
  // service's next report of the same headset is news again.
  KW::DeviceInfo d;
  d.vendorId = 0x0ECB;
  d.productId = 0x1F48;
  d.setSerialNumber(u"abc123");
  h.dispatcher->storeCurrentDevice(1, d);
  h.recorder.clear();
  h.dispatcher->onClientDisconnected(5, 0, 0);
  EXPECT_EQ(h.recorder.lines(), (std::vector<std::string>{"onDeviceDisconnected(0ECB:1F48 \"\" serial \"abc123\")",
                                                           "onServiceDisconnected()"}));
  // A vendor id of 0 marks the stored record as empty. Without this reset the next store of the
  // same headset would count as unchanged and go unreported.
  EXPECT_EQ(h.dispatcher->currentDevice().vendorId, 0);
  h.recorder.clear();
  h.dispatcher->storeCurrentDevice(1, d);
  EXPECT_EQ(h.recorder.lines(), std::vector<std::string>{"onDeviceConnected(0ECB:1F48 \"\" serial \"abc123\")"});
  // After a stop, even messages already on their way call nothing.
  h.recorder.clear();
  h.dispatcher->stopConnection();
  h.deliver(107, 2, bytes("08 05"));
  h.dispatcher->onIpcError(5, 2, 101);
  EXPECT_TRUE(h.recorder.lines().empty());
}

TEST(DispatcherConnection, ReconnectsEveryPeriodWhileTheClientIsNeitherConnectingNorConnected) {
  KW::DataDispatcherOptions options;
  // Short enough for several retries to fit into the test.
  options.reconnectPeriod = 20ms;
  Harness h(options, false);
  ASSERT_EQ(h.dispatcher->addCallbacks(&h.recorder), 0u);
  EXPECT_EQ(h.pipe->connects(), 1);
  // Every attempt fails: the client is no longer started, and the worker retries.
  h.pipe->startOnConnect = false;
  h.pipe->started = false;
  h.dispatcher->onIpcError(5, 2, 101);
  // One call came from the registration, so three need at least two retries. That shows a
  // repeating retry and not a single one set off by the error.
  EXPECT_TRUE(h.pipe->waitForConnectCalls(3, 5s));
  // Connected: the worker stops asking.
  h.pipe->startOnConnect = true;
  h.pipe->started = true;
  h.dispatcher->onClientConnected(5);
  const int after = h.pipe->connects();
  std::this_thread::sleep_for(100ms);
  // The worker may have passed its check just before the state changed, so one late call is
  // allowed. Five periods of 20 ms fit into the pause, so a worker that kept asking would go past
  // that.
  EXPECT_LE(h.pipe->connects(), after + 1);
  // Lost: it starts again.
  h.pipe->startOnConnect = false;
  h.pipe->started = false;
  h.dispatcher->onClientDisconnected(5, 109, 200);
  // Asks for two more calls because one of them could be the late call allowed above; the second
  // must come from the new loss.
  EXPECT_TRUE(h.pipe->waitForConnectCalls(after + 2, 5s));
}

TEST(DispatcherConnection, AFirstConnectionStartThatFailsIsStillRetried) {
  KW::DataDispatcherOptions options;
  options.reconnectPeriod = 20ms;
  Harness h(options, false);
  // With this result the fake leaves started false, so the worker finds a client that still needs
  // connecting.
  h.pipe->connectResult = err::InternalError;
  // The failure is given back, the object stays registered...
  EXPECT_EQ(h.dispatcher->addCallbacks(&h.recorder), err::InternalError);
  EXPECT_EQ(h.dispatcher->callbackCount(), 1u);
  // ...and the connection is retried without anyone registering again.
  h.pipe->connectResult = err::IoPending;
  EXPECT_TRUE(h.pipe->waitForConnectCalls(2, 5s));
  EXPECT_TRUE(h.pipe->isStarted());
  EXPECT_TRUE(h.dispatcher->running());
}

TEST(DispatcherConnection, AnAttemptThatFailsAfterTheCheckIsRetriedToo) {
  // The attempt is still under way at the worker's check (so the worker goes
  // idle) and fails only afterwards: the failure itself asks for a retry.
  KW::DataDispatcherOptions options;
  options.reconnectPeriod = 20ms;
  Harness h(options, false);
  ASSERT_EQ(h.dispatcher->addCallbacks(&h.recorder), 0u);
  // The first connect answered IoPending and set started, so for about five periods the worker
  // sees an attempt under way and has no reason to connect.
  std::this_thread::sleep_for(100ms);  // several checks pass while "connecting"
  const int before = h.pipe->connects();
  h.pipe->startOnConnect = false;
  h.pipe->started = false;
  h.dispatcher->onIpcError(5, 2, 101);
  EXPECT_TRUE(h.pipe->waitForConnectCalls(before + 1, 5s));
}

// ---- current device --------------------------------------------------------------

TEST(DispatcherDevice, StoreCurrentDeviceRows) {
  Harness h;
  KW::DeviceInfo d;
  d.vendorId = 0x0ECB;
  d.productId = 0x1F48;
  d.setSerialNumber(u"abc123");
  KW::DeviceInfo sameOtherCase = d;
  // Serial numbers are compared without regard to case, so this record counts as the same headset
  // and gives no second report.
  sameOtherCase.setSerialNumber(u"ABC123");
  KW::DeviceInfo other = d;
  other.productId = 0x1F47;

  h.dispatcher->storeCurrentDevice(0, d);  // nothing stored: nothing reported
  h.dispatcher->storeCurrentDevice(1, d);
  h.dispatcher->storeCurrentDevice(1, sameOtherCase);
  h.dispatcher->storeCurrentDevice(1, other);
  // The stored headset is 1F47 by now, but the report names 1F48: the record passed in is used,
  // and it need not match the stored one.
  h.dispatcher->storeCurrentDevice(0, d);  // reports the record received
  // Five calls give three reports. Replacing 1F48 by 1F47 reports the new headset without a
  // disconnect for the old one.
  EXPECT_EQ(h.recorder.lines(), (std::vector<std::string>{
                                    "onDeviceConnected(0ECB:1F48 \"\" serial \"abc123\")",
                                    "onDeviceConnected(0ECB:1F47 \"\" serial \"abc123\")",
                                    "onDeviceDisconnected(0ECB:1F48 \"\" serial \"abc123\")",
                                }));
  EXPECT_EQ(h.dispatcher->currentDevice().vendorId, 0);
}

TEST(DispatcherIds, GeneratedIdsAreUpperCaseGuidsAndAFailedIdSendsNothing) {
  // Built without the harness, which would put in its fixed "NEW-ID" generator and hide the real
  // one.
  KW::DataDispatcher d(std::make_unique<FakePipeClient>());
  const std::u16string id = d.generateId();
  ASSERT_EQ(id.size(), 36u);
  // The dashes of the 8-4-4-4-12 form, counted from 0.
  for (size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(id[i], u'-');
  for (char16_t c : id) EXPECT_FALSE(c >= u'a' && c <= u'z');
  EXPECT_NE(id, d.generateId());

  KW::DataDispatcherOptions options;
  // An empty id is how a generator signals failure. The clone must then stop before sending and
  // report 1359 under its own type and operation, (11, 4).
  options.idGenerator = [] { return std::u16string(); };
  Harness h(options);
  std::u16string newId = u"OLD";
  h.dispatcher->cloneCurrentUserProfile(newId, u"COPY");
  EXPECT_TRUE(h.pipe->takeSent().empty());
  EXPECT_EQ(h.recorder.lines(), std::vector<std::string>{"onErrorReceived(11, 4, 1359, 301)"});
}
