// The calibration wizard on the audio library over a private PulseAudio
// daemon: what the user sees when the headset's game output is unplugged
// while an ear is being measured.
#include <QCoreApplication>
#include <QSignalSpy>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "app/audio/audio_dev_provider.h"
#include "app/properties/calibration.h"
#include "app/properties/level_properties.h"
#include "app/program/startup.h"
#include "app/tests/audio_receiver.h"
#include "app/tests/pulse_headset.h"
#include "platform/audio/pulse_audio.h"

namespace {

namespace au = kwplat::audio;
using namespace std::chrono_literals;
using C = CalibrationProperty;

template <typename P>
bool processEventsUntil(P pred, std::chrono::milliseconds limit = 30s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

TEST(CalibrationOnPulse, AnUnpluggedGameOutputMidMeasurementReturnsTheWizardToTheEarMarkedFailed) {
  kwtest::PulseDaemon daemon;
  std::string why;
  if (!daemon.start({sorellatest::kPulseGame, sorellatest::kPulseChat, sorellatest::kPulseMic}, why))
    GTEST_SKIP() << "no private PulseAudio daemon could start here: " << why;
  auto sys = au::makePulseAudioSystem(daemon.server());
  std::shared_ptr<au::IDeviceEnumerator> e;
  ASSERT_EQ(sorellatest::createEnumeratorOnceServed(*sys, e), 0u);  // the system's own threads start here
  const size_t baseThreads = sorellatest::threadCount();

  AudioDevProvider::Options o;
  o.system = sys;
  o.retryMs = 50;
  o.serviceCheckMs = 50;
  // The game output is suspended below, so the sweep cannot play out before
  // the unplug however slow the machine: no time-out may end it first.
  o.sweepTimeoutMs = 60000;
  // Made before the provider, so that they outlive its threads.
  sorellatest::AudioReceiver sound, micLevel, spectrum;
  C cal;
  auto provider = std::make_unique<AudioDevProvider>(o);
  provider->volumeCallbacks = &sound;
  provider->micCallbacks = &micLevel;
  provider->spectrumCallbacks = &spectrum;
  cal.slotSetAudioLibrary(provider.get());
  ASSERT_EQ(provider->calibrationCallbacks, &cal);
  ASSERT_TRUE(provider->startWorkers());
  KW::DeviceInfo info;
  const std::u16string name = u"Velmora Evrin";
  name.copy(info.name, name.size());
  provider->setDevice(&info);
  provider->activateAudioUI(true);
  ASSERT_TRUE(processEventsUntil([&] { return provider->state() == AudioDevProvider::Running; }));

  const std::string index = sorellatest::pulseModuleIndex(daemon, "sink_name=kw_game");
  ASSERT_FALSE(index.empty());
  daemon.run({"pactl", "suspend-sink", "kw_game", "1"});
  QSignalSpy failedChanged(&cal, &C::measurementFailedChanged);
  cal.setNextCalibratitionState();
  ASSERT_EQ(cal.calibratitionState(), C::STATE_CHECK_LEFT_EAR);
  cal.setNextCalibratitionState();
  ASSERT_EQ(cal.calibratitionState(), C::STATE_ANALYZE_LEFT);
  const std::string file = cal.recordFileName().toStdString();
  ASSERT_FALSE(file.empty());
  std::filesystem::remove(file);
  ASSERT_TRUE(sorellatest::waitForPlayback(daemon)) << "the sweep's stream";
  EXPECT_EQ(cal.calibratitionState(), C::STATE_ANALYZE_LEFT) << "still measuring";

  daemon.run({"pactl", "unload-module", index});
  ASSERT_TRUE(processEventsUntil([&] { return cal.calibratitionState() != C::STATE_ANALYZE_LEFT; }));
  EXPECT_EQ(cal.calibratitionState(), C::STATE_CHECK_LEFT_EAR) << "back at the ear, to measure again";
  EXPECT_TRUE(cal.measurementFailed());
  EXPECT_EQ(failedChanged.count(), 1);
  EXPECT_EQ(cal.measurementPhase(), 0) << "no measurement pending";
  EXPECT_TRUE(cal.levelTimerActive()) << "the level meter runs again";
  EXPECT_FALSE(std::filesystem::exists(file)) << "no recording of the broken measurement";

  provider->quit();
  provider.reset();
  EXPECT_LE(sorellatest::threadCountSettlingAt(baseThreads), baseThreads) << "every thread of the library ended";
}


// The program's audio on the sound server: its connection carries the
// program's name, and the output level the header shows is the endpoint's as
// pactl leaves it, after a mute and an unmute too.
TEST(ProgramAudioOnPulse, ItsNameAndTheHeadersLevelAfterPactlChanges) {
  kwtest::PulseDaemon daemon;
  std::string why;
  if (!daemon.start({sorellatest::kPulseGame, sorellatest::kPulseChat, sorellatest::kPulseMic}, why))
    GTEST_SKIP() << "no private PulseAudio daemon could start here: " << why;
  // The environment's server, as the program finds it.
  ::setenv("PULSE_SERVER", daemon.server().c_str(), 1);
  sorella::selectProgramAudio();
  auto sys = au::audioSystem();
  std::shared_ptr<au::IDeviceEnumerator> e;
  ASSERT_EQ(sorellatest::createEnumeratorOnceServed(*sys, e), 0u);
  EXPECT_NE(daemon.run({"pactl", "list", "clients"}).find("application.name = \"KAV Velmorine\""), std::string::npos)
      << daemon.run({"pactl", "list", "clients"});

  AudioDevProvider::Options o;
  o.system = sys;
  o.retryMs = 50;
  o.serviceCheckMs = 50;
  sorellatest::AudioReceiver micLevel, spectrum, calibration;
  SoundVolumeProperty sound;
  auto provider = std::make_unique<AudioDevProvider>(o);
  sound.slotSetAudioLibrary(provider.get());
  provider->micCallbacks = &micLevel;
  provider->spectrumCallbacks = &spectrum;
  provider->calibrationCallbacks = &calibration;
  ASSERT_TRUE(provider->startWorkers());
  const KW::DeviceInfo headset = sorellatest::headsetRecord(u"Velmora Cindra");
  provider->setDevice(&headset);
  provider->activateAudioUI(true);
  ASSERT_TRUE(processEventsUntil([&] { return provider->state() == AudioDevProvider::Running; }));

  daemon.run({"pactl", "set-sink-volume", "kw_game", "50%"});
  EXPECT_TRUE(processEventsUntil([&] { return std::fabs(sound.volLevel() - 0.5f) < 0.001f; }, 10s)) << sound.volLevel();
  daemon.run({"pactl", "set-sink-mute", "kw_game", "1"});
  EXPECT_TRUE(processEventsUntil([&] { return sound.volMuted(); }, 10s));
  daemon.run({"pactl", "set-sink-mute", "kw_game", "0"});
  EXPECT_TRUE(processEventsUntil([&] { return !sound.volMuted(); }, 10s));
  // The unmute reads the endpoint again: what it has now, not what it had
  // when it was found.
  QCoreApplication::processEvents();
  EXPECT_NEAR(sound.volLevel(), 0.5f, 0.001f) << "the header would read VOLUME " << std::lround(sound.volLevel() * 100)
                                              << "%";
  provider->quit();
  provider.reset();
  au::setAudioSystem(nullptr);
  ::unsetenv("PULSE_SERVER");
}

}  // namespace
