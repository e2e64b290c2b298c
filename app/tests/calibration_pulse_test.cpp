// The calibration wizard on the audio library over a private PulseAudio
// daemon: what the user sees when the headset's game output is unplugged
// while an ear is being measured.
#include <QCoreApplication>
#include <QSignalSpy>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "app/audio_dev_provider.h"
#include "app/calibration.h"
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
  ASSERT_EQ(sys->createEnumerator(e), 0u);  // the system's own threads start here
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

}  // namespace
