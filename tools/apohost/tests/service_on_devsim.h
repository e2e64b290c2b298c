// The real service on the device simulator for the plug-in host's tests:
// devsim and Maroven in folders below one root (the service's pipes in
// root/ipc, which this process's clients and the plug-in it starts use), and
// a client of the service, the actor, that sets what a user sets in the
// desktop program. Needs MAROVEN_PROGRAM and KW_DEVSIM_PATH.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/msg_ipc.h"
#include "platform/process.h"
#include "protocol/data_dispatcher.h"
#include "protocol/testing/callback_recorder.h"
#include "tools/devsim/testing/devsim_process.h"

namespace apohost::testing {

// A sanitized test's options for the sanitized programs it starts.
inline void addSanitizerOptions(std::vector<std::string>& env) {
  for (const char* name : {"TSAN_OPTIONS", "ASAN_OPTIONS", "UBSAN_OPTIONS"})
    if (const char* v = ::getenv(name)) env.push_back(std::string(name) + "=" + v);
}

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
  // `root` empty: a fresh temporary folder of the simulator's own.
  explicit ServiceOnDevsim(const std::string& root = {}) : sim_(KW_DEVSIM_PATH, root) {}
  ~ServiceOnDevsim() { stop(); }
  ServiceOnDevsim(const ServiceOnDevsim&) = delete;
  ServiceOnDevsim& operator=(const ServiceOnDevsim&) = delete;

  // Starts the simulator and the service, points this process's KW_IPC_DIR
  // at the service's pipes and connects the actor; a fatal test failure
  // when any of it does not come up.
  void start() {
    namespace fs = std::filesystem;
    using namespace std::chrono_literals;
    ASSERT_TRUE(sim_.start()) << "the device simulator did not start";
    const std::string root = sim_.root();
    for (const char* d : {"/ipc", "/reg", "/state"}) fs::create_directories(root + d);
    fs::permissions(root + "/ipc", fs::perms(0711));
    ::setenv("KW_IPC_DIR", (root + "/ipc").c_str(), 1);
    ::setenv("KW_SERVICE_UID", std::to_string(::geteuid()).c_str(), 1);
    int in[2];
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    const int out = ::open((root + "/console.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    kwplat::SpawnRequest r;
    r.program = MAROVEN_PROGRAM;
    r.environment = std::vector<std::string>{
        "KW_IPC_DIR=" + root + "/ipc", "KW_REGISTRY_ROOT=" + root + "/reg", "KW_SERVICE_DIR=" + root + "/state",
        "KW_TEMP_DIR=" + root + "/state", "KW_SERVICE_UID=" + std::to_string(::geteuid()),
        "KW_DEVSIM_DIR=" + sim_.folder(), "PATH=/usr/bin:/bin"};
    addSanitizerOptions(*r.environment);
    r.stdinFd = in[0];
    r.stdoutFd = out;
    r.stderrFd = out;
    const uint32_t spawned = kwplat::spawnProcess(r, &service_);
    ::close(in[0]);
    ::close(out);
    in_ = in[1];
    ASSERT_EQ(spawned, 0u) << "the service did not start";
    bool up = false;
    for (int i = 0; i < 600 && !up; ++i) {
      up = fs::exists(root + "/ipc/IPC_A29E63DC-3E4E-4422-A302-41943DD9339F_1");
      if (!up) std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(up) << "the service did not open its pipe";
    ASSERT_EQ(actor_.addCallbacks(&lines_), 0u);
    attached_ = true;
    ASSERT_TRUE(lines_.waitFor("onServiceConnected()", 20s));
  }

  // Ends the actor's connection and the service (asked to quit, as on its
  // console; it must end cleanly), then the simulator.
  void stop() {
    if (attached_) actor_.detachCallbacks(&lines_);
    attached_ = false;
    if (service_ > 0) {
      EXPECT_EQ(::write(in_, "q\n", 2), 2);
      ::close(in_);
      int code = -1;
      EXPECT_EQ(kwplat::waitProcess(service_, code), 0u);
      EXPECT_EQ(code, 0) << "the service did not end cleanly";
      service_ = -1;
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

  const std::string& root() const { return sim_.root(); }
  kwsim::testing::DevsimProcess& sim() { return sim_; }
  KW::DataDispatcher& actor() { return actor_; }
  ServiceRecorder& lines() { return lines_; }

 private:
  kwsim::testing::DevsimProcess sim_;
  pid_t service_ = -1;
  int in_ = -1;
  bool attached_ = false;
  bool plugged_ = false;
  KW::DataDispatcher actor_{std::make_unique<KW::MsgIpcClient>()};
  ServiceRecorder lines_;
};

}  // namespace apohost::testing
