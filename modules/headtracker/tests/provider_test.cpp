// The head-tracker provider engine on the simulated bus.
#include <array>
#include <atomic>
#include <cmath>
#include <future>
#include <thread>

#include "modules/headtracker/tests/provider_fixture.h"
#include "platform/win32_error.h"

namespace err = kwplat::err;
using namespace wendrel_test;

namespace {

// The two reports differ only in byte 8, 0x40 for on and 0x00 for off. The write tests compare the
// bus log with these arrays byte for byte, so a change to the report layout has to be made here
// too.
constexpr std::array<uint8_t, 12> kOn = {0x07, 0x09, 0x04, 0x00, 0x14, 0x08, 0x08, 0x00, 0x40, 0x00, 0x00, 0x00};
constexpr std::array<uint8_t, 12> kOff = {0x07, 0x09, 0x04, 0x00, 0x14, 0x08, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00};

// Leaves the record id unset, as in a freshly scanned record; ids come from the list that
// diffDeviceInfos keeps. The maker defaults to empty so that the equality table can vary it on its
// own.
KW::DeviceInfo record(const char16_t* name, const char16_t* serial, const char* path, const char16_t* maker = u"") {
  KW::DeviceInfo r;
  r.vendorId = Wendrel::kTrackerVendorId;
  r.productId = Wendrel::kTrackerProductId;
  r.setName(name);
  r.setSerialNumber(serial);
  r.setManufacturer(maker);
  r.setDevicePath1(path);
  r.deviceType = KW::DeviceTypeHeadTracker;
  return r;
}

// The tracker model with a longer output report (63 data bytes after the id).
kwsim::DeviceSpec trackerWithOutputLength(uint8_t dataBytes) {
  // A separate copy, so patching the descriptor below leaves the stock tracker model as it is for
  // other tests.
  auto spec = *kwsim::modelSpec("tracker");
  auto& d = spec.hid[0].reportDescriptor;
  // Looks for the bytes 85 07 95 (report id 7, then a report count) and overwrites the count that
  // follows. The bound is written as i + 3 < size so that a very short descriptor cannot wrap
  // around below zero. Without a match the spec stays unchanged and no error is raised.
  for (size_t i = 0; i + 3 < d.size(); ++i)
    if (d[i] == 0x85 && d[i + 1] == 0x07 && d[i + 2] == 0x95) d[i + 3] = dataBytes;
  return spec;
}

TEST(DeviceRecords, EqualityIgnoresCaseIdAndManufacturer) {
  const auto a = record(u"Freespace Head Tracker", u"SN-1", "/dev/hidraw0");
  struct Case {
    const char* what;
    KW::DeviceInfo b;
    bool equal;
  } cases[] = {
      {"same", record(u"Freespace Head Tracker", u"SN-1", "/dev/hidraw0"), true},
      {"case of name, serial and path", record(u"FREESPACE head tracker", u"sn-1", "/DEV/HIDRAW0"), true},
      {"other manufacturer", record(u"Freespace Head Tracker", u"SN-1", "/dev/hidraw0", u"Other"), true},
      {"other serial", record(u"Freespace Head Tracker", u"SN-2", "/dev/hidraw0"), false},
      {"other name", record(u"Head Tracker", u"SN-1", "/dev/hidraw0"), false},
      {"other path", record(u"Freespace Head Tracker", u"SN-1", "/dev/hidraw1"), false},
  };
  // The row's text is streamed into the failure message, since the line number is the same for
  // every row.
  for (auto& c : cases) EXPECT_EQ(Wendrel::isEqualDevices(a, c.b), c.equal) << c.what;
  // The record id is given by the list, so a scanned record (id 0) still matches.
  auto listed = a;
  listed.id = 42;
  EXPECT_TRUE(Wendrel::isEqualDevices(listed, a));
  auto other = a;
  other.productId = 0xC0E1;
  EXPECT_FALSE(Wendrel::isEqualDevices(a, other));
}

TEST(DeviceRecords, DiffKeepsIdsAddsNewAndMarksRemoved) {
  std::vector<KW::DeviceInfo> list, added, removed;
  const auto t0 = record(u"T", u"1", "/dev/hidraw0"), t1 = record(u"T", u"2", "/dev/hidraw1");
  // The list is both input and output: it starts empty, so both trackers count as added and get
  // rising ids, and the next diff compares its scan with what this one left there.
  Wendrel::diffDeviceInfos(list, {t0, t1}, added, removed);
  ASSERT_EQ(added.size(), 2u);
  EXPECT_TRUE(removed.empty());
  EXPECT_LT(added[0].id, added[1].id);
  const uint64_t keep = added[1].id;

  // The vector still holds the two records of the first diff; emptying it makes the check below
  // speak for the second diff alone.
  added.clear();
  Wendrel::diffDeviceInfos(list, {t1}, added, removed);
  EXPECT_TRUE(added.empty());
  ASSERT_EQ(removed.size(), 1u);
  // The mark goes on the record handed out as removed. The tracker that stays keeps its id and a
  // change reason of 0.
  EXPECT_EQ(removed[0].changeReason, Wendrel::kRemovedMark);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].id, keep);
  EXPECT_EQ(list[0].changeReason, 0u);
}

TEST(TrackingReport, BytesOfOnAndOff) {
  EXPECT_EQ(Wendrel::trackingModeReport(true), kOn);
  EXPECT_EQ(Wendrel::trackingModeReport(false), kOff);
}

TEST_F(ProviderTest, StartReportsPresentTrackerOnceThenLaterOnesAsNotInitial) {
  // The last argument is the name by which later commands and the write log refer to the device.
  plug("tracker", "1-1", "tr");
  plug("headset-1f52", "1-2", "hs");  // another vendor: never listed
  ASSERT_EQ(start(), 0u);
  auto initial = host_.of("connected-initial");
  ASSERT_EQ(initial.size(), 1u);
  const auto& info = initial[0].info;
  // Trackers already present are reported on the caller's own thread, from inside start(), so no
  // wait is needed before reading the events. Later arrivals come from another thread and need
  // waitFor.
  EXPECT_EQ(initial[0].thread, kwplat::currentThreadId());
  EXPECT_EQ(info.vendorId, 0x1D5A);
  EXPECT_EQ(info.productId, 0xC0E0);
  EXPECT_EQ(std::u16string(info.name), u"Freespace Head Tracker");
  EXPECT_EQ(std::string(info.devicePath1), "/dev/hidraw0");
  EXPECT_EQ(info.devicePath2[0], 0);
  EXPECT_EQ(info.deviceType, 1u);
  EXPECT_EQ(info.changeReason, 0u);

  // A second start is refused; the count further down shows that it did not report the first
  // tracker again.
  EXPECT_EQ(start(), err::AlreadyExists);
  plug("tracker", "1-3", "tr2");
  ASSERT_TRUE(host_.waitFor("connected"));
  EXPECT_EQ(host_.count("connected-initial"), 1u);
  EXPECT_NE(host_.of("connected")[0].thread, kwplat::currentThreadId());

  uint64_t ids[4] = {};
  // The count is the array's capacity on the way in and the number of ids written on the way out.
  // With two trackers listed, a capacity of 1 succeeds and gives one id, a capacity of 4 gives
  // two, and a capacity of 0 is an error.
  size_t count = 1;
  ASSERT_EQ(engine_->queryDeviceIdsList(ids, &count), 0u);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(ids[0], info.id);
  count = 4;
  ASSERT_EQ(engine_->queryDeviceIdsList(ids, &count), 0u);
  EXPECT_EQ(count, 2u);
  count = 0;
  EXPECT_EQ(engine_->queryDeviceIdsList(ids, &count), err::InvalidParameter);
  EXPECT_EQ(engine_->queryDeviceIdsList(nullptr, &count), err::InvalidParameter);
  KW::DeviceInfo infos[2];
  count = 2;
  ASSERT_EQ(engine_->queryDevicesList(infos, &count), 0u);
  // Both queries list the trackers in the same order, so entries can be matched by index.
  EXPECT_EQ(infos[1].id, ids[1]);
  // A null output is accepted, which makes the call a plain test of whether the id is listed.
  EXPECT_EQ(engine_->queryDeviceInfo(nullptr, info.id), 0u);
  EXPECT_EQ(engine_->queryDeviceInfo(nullptr, 999999), err::NotFound);
}

TEST_F(ProviderTest, AnOddDeviceElsewhereDoesNotHideTheTracker) {
  plug("headset-1f52", "1-1", "hs");
  plug("tracker", "1-2", "tr");
  // Set before start(), because the first scan is what has to survive the failing reads.
  command("fault hs property 13");  // every node of the headset fails its property reads
  ASSERT_EQ(start(), 0u);
  EXPECT_EQ(host_.count("connected-initial"), 1u);
}

TEST_F(ProviderTest, AttachRules) {
  plug("tracker", "1-1", "tr");
  ASSERT_EQ(start(), 0u);
  const uint64_t id = host_.of("connected-initial").at(0).info.id;
  EXPECT_EQ(engine_->attachDevice(id + 1000), err::NotFound);
  EXPECT_EQ(engine_->attachedDeviceCount(), 0u);
  // Recentring needs an attached tracker; one that is merely listed is not enough.
  EXPECT_EQ(engine_->headTrackingRecenter(true), err::NotConnected);

  command("fault tr open 5");
  // The open error 5 is not passed on; the caller sees CreateFailed. The attach after the fault is
  // cleared succeeds, so a failed try leaves nothing behind that would block the next.
  EXPECT_EQ(engine_->attachDevice(id), err::CreateFailed);
  command("clear tr");
  EXPECT_EQ(engine_->attachDevice(id), 0u);
  EXPECT_EQ(engine_->attachDevice(id), err::AlreadyExists);
  EXPECT_EQ(host_.count("attached"), 1u);
  EXPECT_EQ(engine_->attachedDeviceCount(), 1u);
  EXPECT_TRUE(engine_->isDeviceAttached(id));
  EXPECT_FALSE(engine_->isDeviceAttached(id + 1));
  EXPECT_EQ(engine_->attachedDeviceId(), id);
}

TEST_F(ProviderTest, TrackingModeWrites) {
  EXPECT_EQ(engine_->setHeadTrackingState(true), err::NotConnected);  // no tracker
  startTracking();
  // Exactly one write is expected: attaching sends nothing by itself, and turning tracking on
  // sends a single report.
  auto writes = bus_.writeLog("tr");
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0], std::vector<uint8_t>(kOn.begin(), kOn.end()));
  bool on = false;
  EXPECT_EQ(engine_->getHeadTrackingState(&on), 0u);
  EXPECT_TRUE(on);
  EXPECT_EQ(engine_->getHeadTrackingState(nullptr), 0u);

  // A short write fails and leaves the state as it was.
  command("fault tr shortWrite 0 5");
  // A write cut short and a write that fails with error 31 give the same WriteFault.
  EXPECT_EQ(engine_->setHeadTrackingState(false), err::WriteFault);
  EXPECT_EQ(engine_->getHeadTrackingState(&on), 0u);
  EXPECT_TRUE(on);
  command("clear tr");
  command("fault tr write 31");
  EXPECT_EQ(engine_->setHeadTrackingState(false), err::WriteFault);
  command("clear tr");
  EXPECT_EQ(engine_->setHeadTrackingState(false), 0u);
  EXPECT_EQ(engine_->getHeadTrackingState(&on), 0u);
  EXPECT_FALSE(on);
  // Only the newest entry is compared, so the check does not depend on whether the failed writes
  // above were logged.
  EXPECT_EQ(bus_.writeLog("tr").back(), std::vector<uint8_t>(kOff.begin(), kOff.end()));

  engine_->stop();
  // After a stop the answer is Cancelled, not the NotConnected given before any tracker was
  // attached.
  EXPECT_EQ(engine_->setHeadTrackingState(true), err::Cancelled);
}

TEST_F(ProviderTest, LongerOutputReportIsZeroPadded) {
  std::string key;
  ASSERT_EQ(bus_.plug(trackerWithOutputLength(63), "1-1", "tr", key), 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let the plug's notifications pass
  ASSERT_EQ(start(), 0u);
  ASSERT_EQ(engine_->attachDevice(host_.of("connected-initial").at(0).info.id), 0u);
  ASSERT_EQ(engine_->setHeadTrackingState(true), 0u);
  auto writes = bus_.writeLog("tr");
  ASSERT_EQ(writes.size(), 1u);
  std::vector<uint8_t> expected(kOn.begin(), kOn.end());
  // One id byte plus 63 data bytes make 64, so the 12 bytes of the report are followed by 52
  // zeros.
  expected.resize(64, 0);
  EXPECT_EQ(writes[0], expected);
}

TEST_F(ProviderTest, SamplesFollowReportsAndRecenter) {
  startTracking();
  ASSERT_TRUE(samples(1));
  auto s = host_.of("sample").back().sample;
  EXPECT_EQ(s.header[0], 0);
  EXPECT_EQ(s.time, 0u);
  EXPECT_EQ(s.w, 1.0f);
  EXPECT_EQ(s.x, 0.0f);
  EXPECT_NE(host_.of("sample").back().thread, kwplat::currentThreadId());

  // Raw: (qw, -qx, qy, qz) in Q14.
  command("orient tr 0.5 0.5 0.5 0.5");
  ASSERT_TRUE(samples(1));
  s = host_.of("sample").back().sample;
  // In Q14, 0.5 is 8192 / 16384 and has an exact float value, so these can be compared for
  // equality. x is negative because the raw report carries -qx and the sample keeps that sign.
  EXPECT_EQ(s.w, 0.5f);
  EXPECT_EQ(s.x, -0.5f);
  EXPECT_EQ(s.y, 0.5f);
  EXPECT_EQ(s.z, 0.5f);

  // Recentred on a 30 degree turn: the held pose reads as straight ahead.
  command("orient tr 0.9659258 0 0 0.2588190");
  ASSERT_TRUE(samples(1));
  ASSERT_EQ(engine_->headTrackingRecenter(true), 0u);
  ASSERT_TRUE(samples(2));
  s = host_.of("sample").back().sample;
  // A Q14 step is about 6.1e-5, so the rounded pose does not cancel out exactly; the tolerance
  // allows for a little over three steps.
  EXPECT_NEAR(s.w, 1.0f, 2e-4f);
  EXPECT_NEAR(s.x, 0.0f, 2e-4f);
  EXPECT_NEAR(s.y, 0.0f, 2e-4f);
  EXPECT_NEAR(s.z, 0.0f, 2e-4f);
  EXPECT_EQ(engine_->orientation().state(), Wendrel::RecenterState::Relative);

  ASSERT_EQ(engine_->headTrackingRecenter(false), 0u);
  ASSERT_TRUE(samples(1));
  s = host_.of("sample").back().sample;
  // Traced: 0.9659258 * 16384 is about 15825.73, which rounds to 15826 and reads back as about
  // 0.965942. The expected value takes the same rounding, so equality holds.
  EXPECT_EQ(s.w, float(int16_t(std::lround(0.9659258f * 16384))) / 16384.0f);
  EXPECT_GT(s.z, 0.0f);  // raw again: qz keeps its sign in the sample
}

TEST_F(ProviderTest, OnlyOrientationReportsReachTheHost) {
  startTracking();
  std::vector<uint8_t> good(54, 0);
  good[0] = 0x26;
  good[11] = 0x40;
  auto hex = [](const std::vector<uint8_t>& b) {
    std::string s;
    // Room for two digits and the terminator; the zero padding keeps 0x07 as "07", so the bytes
    // stay aligned in the text.
    char x[3];
    for (uint8_t v : b) std::snprintf(x, sizeof x, "%02x", v), s += x;
    return s;
  };
  // The HID layer pads every input report to the interface's input length, so
  // the length rule is pinned by the orientation tests; here the report id.
  std::vector<uint8_t> otherId = good;
  otherId[0] = 0x25;
  std::vector<uint8_t> modeReport = {0x07, 0x00, 0x40};
  command("push tr " + hex(otherId));
  command("push tr " + hex(modeReport));
  // Pushed last: once its sample arrives, the two reports to be ignored have already gone ahead of
  // it.
  command("push tr " + hex(good));
  ASSERT_TRUE(host_.waitFor("sample"));
  // Gives a wrongly accepted report time to show up before the count is taken.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(host_.count("sample"), 1u);
}

TEST_F(ProviderTest, DetachResetsTrackingAndNeedsItAgain) {
  const uint64_t id = startTracking();
  ASSERT_TRUE(samples(1));
  EXPECT_EQ(engine_->detachDevice(), 0u);
  EXPECT_EQ(host_.count("detached"), 1u);
  EXPECT_EQ(engine_->attachedDeviceId(), 0u);
  // Starts as true so that the false below must have been written by the call.
  bool on = true;
  EXPECT_EQ(engine_->getHeadTrackingState(&on), 0u);
  EXPECT_FALSE(on);
  ASSERT_EQ(engine_->attachDevice(id), 0u);
  // Attaching the same tracker again does not bring tracking back; the host has to turn it on once
  // more.
  EXPECT_EQ(engine_->getHeadTrackingState(&on), 0u);
  EXPECT_FALSE(on);
  ASSERT_EQ(engine_->setHeadTrackingState(true), 0u);
  EXPECT_TRUE(samples(1));
}

TEST_F(ProviderTest, UnplugGivesOneDetachedThenOneDisconnected) {
  const uint64_t id = startTracking();
  ASSERT_TRUE(samples(1));
  command("unplug tr");
  ASSERT_TRUE(host_.waitFor("disconnected"));
  std::vector<std::string> order;
  // Samples and other events are left out, so the comparison pins both the order of these two and
  // that each came once.
  for (const auto& e : host_.events())
    if (e.what == "detached" || e.what == "disconnected") order.push_back(e.what);
  EXPECT_EQ(order, (std::vector<std::string>{"detached", "disconnected"}));
  auto gone = host_.of("disconnected").at(0);
  EXPECT_EQ(gone.info.id, id);
  EXPECT_EQ(gone.info.changeReason, Wendrel::kRemovedMark);
  EXPECT_EQ(engine_->attachedDeviceCount(), 0u);
  uint64_t ids[1];
  // One slot is offered although none will be filled, because a capacity of 0 would be refused. An
  // empty list is a success with a count of 0.
  size_t count = 1;
  ASSERT_EQ(engine_->queryDeviceIdsList(ids, &count), 0u);
  EXPECT_EQ(count, 0u);
}

TEST_F(ProviderTest, ReadFailureIsReportedAndClosesTheTracker) {
  startTracking();
  command("fault tr read 31");
  bus_.tick();
  ASSERT_TRUE(host_.waitFor("detached"));
  // Read without a wait of its own: the error must be reported before the detached event that was
  // waited for above.
  auto e = host_.of("read-error").at(0);
  // Read errors reach the host with their own number, unlike write errors, which become
  // WriteFault.
  EXPECT_EQ(e.error, 31u);
  EXPECT_EQ(e.extended, 501u);
  EXPECT_EQ(engine_->attachedDeviceCount(), 0u);
}

TEST_F(ProviderTest, StopWithASilentTrackerReturns) {
  startTracking();
  command("fault tr readBlock 1");
  // The read thread is blocked in a read that nothing will answer.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(engine_->stop(), 0u);
  EXPECT_EQ(engine_->attachedDeviceCount(), 0u);
  EXPECT_EQ(host_.count("detached"), 0u);  // nothing is reported while stopping
}

// A host stuck in a callback on the read thread and another on the listener
// thread: the exit-time stop returns after its bound all the same.
TEST_F(ProviderTest, ExitTimeStopIsBoundedByAHostStuckInACallback) {
  startTracking();
  std::mutex m;
  std::condition_variable cv;
  int stuck = 0;
  bool release = false;
  // Holds each thread that delivers one of these two events until release is set; other events
  // pass straight through.
  host_.react = [&](const Event& e) {
    if (e.what != "sample" && e.what != "connected") return;
    std::unique_lock l(m);
    ++stuck;
    cv.notify_all();
    cv.wait(l, [&] { return release; });
  };
  bus_.tick();
  // Plugged from a thread of its own, so a listener held in its callback cannot hold up the test
  // along with it.
  std::thread plugger([&] { plug("tracker", "1-2", "tr2"); });
  {
    std::unique_lock l(m);
    // Both threads must be inside the callback before the stop begins, or the bound would not be
    // put to the test.
    ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(5), [&] { return stuck == 2; }));
  }
  auto stopped = std::async(std::launch::async, [&] { engine_->stopAtExit(std::chrono::milliseconds(100)); });
  // The wait is far longer than the 100 ms bound, to allow for slow machines. A failure here must
  // not leave the test early: the held callbacks still use the locals, and plugger has yet to be
  // joined.
  EXPECT_EQ(stopped.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  {
    std::lock_guard l(m);
    release = true;
  }
  cv.notify_all();
  plugger.join();
  // The threads let go end once their callbacks return.
  stopped.wait();
  // Polls for at least 5 seconds in all (1000 times 5 ms) before giving up.
  for (int i = 0; i < 1000 && engine_->threadsRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_FALSE(engine_->threadsRunning());
  // The callback refers to locals of this test, so it is removed, and only after the threads that
  // might be running it have ended.
  host_.react = nullptr;
  engine_->stop();
}

TEST_F(ProviderTest, TrackerFoundAgainAfterRestartGetsANewId) {
  plug("tracker", "1-1", "tr");
  ASSERT_EQ(start(), 0u);
  const uint64_t first = host_.of("connected-initial").at(0).info.id;
  engine_->stop();
  // Drops the first run's events, so the count and index 0 below belong to the second start.
  host_.clear();
  ASSERT_EQ(start(), 0u);
  ASSERT_EQ(host_.count("connected-initial"), 1u);
  // Ids go on rising across a restart, so an id kept from before the stop does not name the
  // tracker found afterwards.
  EXPECT_GT(host_.of("connected-initial")[0].info.id, first);
}

TEST_F(ProviderTest, HostMayStopFromTheReadThread) {
  startTracking();
  std::promise<void> stopped;
  std::atomic<bool> once{false};
  host_.react = [&](const Event& e) {
    // Further samples may arrive, and setting the promise a second time would throw; exchange lets
    // only the first one through.
    if (e.what == "sample" && !once.exchange(true)) {
      // Runs on the read thread itself, so this stop must not wait for that thread to end: it
      // would be waiting for itself.
      engine_->stop();
      stopped.set_value();
    }
  };
  bus_.tick();
  ASSERT_EQ(stopped.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(engine_->attachedDeviceCount(), 0u);
  host_.react = nullptr;
  // The engine starts again once the read thread has ended.
  EXPECT_EQ(start(), 0u);
}

TEST_F(ProviderTest, HostMayStopFromTheListenerThread) {
  // Started with nothing plugged, so the tracker arrives later as "connected" on the listener
  // thread and the stop is made from there.
  ASSERT_EQ(start(), 0u);
  std::promise<void> stopped;
  host_.react = [&](const Event& e) {
    if (e.what == "connected") {
      engine_->stop();
      stopped.set_value();
    }
  };
  plug("tracker", "1-1", "tr");
  ASSERT_EQ(stopped.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
  host_.react = nullptr;
  host_.clear();
  EXPECT_EQ(start(), 0u);
  // The tracker is still plugged in, so the new start finds it in its first scan and reports it as
  // initial.
  EXPECT_EQ(host_.count("connected-initial"), 1u);
}

// After a failed read the read thread closes only the handle its read ran on:
// a detach and a re-attach of the same tracker in between must stay open.
TEST_F(ProviderTest, FailedReadDoesNotCloseAReattachedTracker) {
  const uint64_t id = startTracking();
  std::promise<void> failedRead, reattached;
  // Shared so that the hook can hold a copy of its own; a plain future cannot be copied.
  auto reattachedDone = reattached.get_future().share();
  std::atomic<bool> once{false};
  // Stops the read thread between its failed read and the closing that follows. The test detaches
  // and attaches again in that gap, then lets the thread go on with a handle that is no longer the
  // current one.
  engine_->setAfterFailedReadHook([&, reattachedDone] {
    if (once.exchange(true)) return;
    failedRead.set_value();
    reattachedDone.wait();
  });
  auto failed = failedRead.get_future();
  command("fault tr read 31");
  bus_.tick();
  ASSERT_EQ(failed.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  // Cleared before attaching again, or the new handle's reads would fail as well and close it for
  // a good reason.
  command("clear tr");
  ASSERT_EQ(engine_->detachDevice(), 0u);
  ASSERT_EQ(engine_->attachDevice(id), 0u);
  reattached.set_value();
  ASSERT_EQ(engine_->setHeadTrackingState(true), 0u);
  EXPECT_TRUE(samples(1));
  EXPECT_EQ(engine_->attachedDeviceId(), id);
  // The one event is from the explicit detach; a second would mean that the old read had closed
  // the new attachment.
  EXPECT_EQ(host_.count("detached"), 1u);
  // The hook refers to promises and flags local to this test, so it is taken out before they go.
  engine_->setAfterFailedReadHook(nullptr);
}

}  // namespace
