// A private PulseAudio daemon per test, started and stopped by the fixture in
// a fresh folder of its own (runtime, state and socket), and programs run with
// its environment. A test that cannot start one here is skipped with the reason;
// the folder of a failed test is kept for its daemon's log.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/tests/pulse_daemon.h"

namespace kwtest {

class PrivatePulseDaemon : public ::testing::Test {
 protected:
  // The daemon's devices as --load arguments.
  virtual std::vector<std::string> devices() const = 0;

  void SetUp() override {
    std::string why;
    if (!daemon_.start(devices(), why))
      GTEST_SKIP() << "no private " << PulseDaemon::serverName()
                   << " could start here (are pulseaudio, or pipewire, pipewire-pulse and wireplumber installed?): "
                   << why;
  }
  void TearDown() override {
    daemon_.stop();
    if (HasFailure()) daemon_.keepFolder();
  }
  std::string server() const { return daemon_.server(); }
  std::string runHere(const std::vector<std::string>& argv, pid_t* background = nullptr) const {
    return daemon_.run(argv, background);
  }

  PulseDaemon daemon_;
  const std::string dir_ = daemon_.dir();
};

}  // namespace kwtest
