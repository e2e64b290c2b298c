// The real service on the device simulator for the plug-in host's tests:
// devsim and Maroven in folders below one root (the service's pipes in
// root/ipc, which this process's clients and the plug-in it starts use), and
// a client of the service, the actor, that sets what a user sets in the
// desktop program. Needs MAROVEN_PROGRAM and KW_DEVSIM_PATH.
#pragma once


#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/msg_ipc.h"
#include "protocol/data_dispatcher.h"
#include "protocol/testing/callback_recorder.h"
#include "server/testing/maroven_process.h"
#include "tools/devsim/testing/devsim_process.h"

namespace apohost::testing {

// The recorder's lines, and the last head-tracking sample as the client
// decoded it: the numbers the plug-in, subscribed alike, was handed too.
class ServiceRecorder : public KW::testing::CallbackRecorder {
 public:
  void onHeadTrackingDataReceived(const KW::HeadTrackingSample& sample) override {
    {
      std::lock_guard l(lock_);
      lastSample_ = sample;
    }
    CallbackRecorder::onHeadTrackingDataReceived(sample);
  }
  std::optional<KW::HeadTrackingSample> lastHeadTrackingSample() {
    std::lock_guard l(lock_);
    return lastSample_;
  }

 private:
  std::mutex lock_;
  std::optional<KW::HeadTrackingSample> lastSample_;
};

class ServiceOnDevsim {
 public:
  // `root` empty: a fresh temporary folder of the service's own.
  explicit ServiceOnDevsim(const std::string& root = {})
      : service_("kwapohost", root), sim_(KW_DEVSIM_PATH, service_.root()) {}
  ~ServiceOnDevsim() { stop(); }
  ServiceOnDevsim(const ServiceOnDevsim&) = delete;
  ServiceOnDevsim& operator=(const ServiceOnDevsim&) = delete;

  // Starts the simulator and the service (which points this process's
  // KW_IPC_DIR at its pipes) and connects the actor; a fatal test failure
  // when any of it does not come up.
  void start() {
    using namespace std::chrono_literals;
    ASSERT_FALSE(service_.root().empty()) << "no folder for the service";
    ASSERT_TRUE(sim_.start()) << "the device simulator did not start";
    const std::string why = service_.start(MAROVEN_PROGRAM, {"KW_DEVSIM_DIR=" + sim_.folder()});
    ASSERT_EQ(why, "") << service_.consoleTail();
    ASSERT_EQ(actor_.addCallbacks(&lines_), 0u);
    attached_ = true;
    ASSERT_TRUE(lines_.waitFor("onServiceConnected()", 20s));
  }

  // Ends the actor's connection and the service (asked to quit, as on its
  // console; it must end cleanly), then the simulator.
  void stop() {
    if (attached_) actor_.detachCallbacks(&lines_);
    attached_ = false;
    if (service_.running()) {
      EXPECT_EQ(service_.quit(), 0) << "the service did not end cleanly\n" << service_.consoleTail();
    }
    sim_.stop();
  }

  // Waits until the service has answered a request of the actor's own, so
  // that every change the actor sent before it has been handled.
  void fence() {
    using namespace std::chrono_literals;
    const size_t mark = lines_.count();
    actor_.requestBypass3dSound();
    ASSERT_TRUE(lines_.waitFor("onBypass3dSoundReceived(", 20s, mark));
  }

  // Turns the simulator's head tracker (plugged at the first call) to
  // (w, x, y, z) and waits until the actor, subscribed to head tracking as
  // the plug-in is, receives a sample other than the one before the turn:
  // that sample, which is what the service made of the turn (its axis
  // correction and reference applied). Nothing when none came.
  std::optional<KW::HeadTrackingSample> turnTracker(float w, float x, float y, float z) {
    using namespace std::chrono_literals;
    auto waitFor = [&](auto done) -> std::optional<KW::HeadTrackingSample> {
      for (int i = 0; i < 400; ++i, std::this_thread::sleep_for(50ms))
        if (const std::optional<KW::HeadTrackingSample> s = lines_.lastHeadTrackingSample(); s && done(*s)) return s;
      return std::nullopt;
    };
    if (!plugged_) {
      actor_.subscribeHeadTrackingData(true);
      EXPECT_EQ(sim_.cli({"plug", "tracker", "1-2", "t1"}), 0) << "no tracker";
      plugged_ = true;
    }
    // The tracker streams as soon as it is plugged, turned or not.
    const std::optional<KW::HeadTrackingSample> before = waitFor([](const KW::HeadTrackingSample&) { return true; });
    if (!before) return std::nullopt;
    EXPECT_EQ(sim_.cli({"orient", "t1", std::to_string(w), std::to_string(x), std::to_string(y), std::to_string(z)}),
              0);
    return waitFor([&](const KW::HeadTrackingSample& s) {
      return std::fabs(s.w - before->w) + std::fabs(s.x - before->x) + std::fabs(s.y - before->y) +
                 std::fabs(s.z - before->z) >
             0.1f;
    });
  }

  const std::string& root() const { return service_.root(); }
  kwsim::testing::DevsimProcess& sim() { return sim_; }
  KW::DataDispatcher& actor() { return actor_; }
  ServiceRecorder& lines() { return lines_; }

 private:
  kwsvc::testing::MarovenProcess service_;
  kwsim::testing::DevsimProcess sim_;
  bool attached_ = false;
  bool plugged_ = false;
  KW::DataDispatcher actor_{std::make_unique<KW::MsgIpcClient>()};
  ServiceRecorder lines_;
};

}  // namespace apohost::testing
