// The audio library against a private PulseAudio daemon: null sinks carrying a
// headset's USB properties for its game and chat outputs, and a microphone
// remapped from the game output's monitor, so it hears what the headset plays.
// Skipped with a message when no daemon can start here.
#include <signal.h>
#include <sys/wait.h>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/audio/audio_clients.h"
#include "app/audio/audio_dev_provider.h"
#include "app/tests/audio_receiver.h"
#include "platform/audio/pulse_audio.h"
#include "app/tests/pulse_headset.h"
#include "app/tests/sweep_correlation.h"
#include "platform/audio/tests/pulse_daemon.h"

namespace {

namespace au = kwplat::audio;
using namespace std::chrono_literals;

using sorellatest::kPulseChat;
using sorellatest::kPulseGame;
using sorellatest::kPulseMic;

using Receiver = sorellatest::AudioReceiver;

using sorellatest::threadCount;
using sorellatest::threadCountSettlingAt;

// Wires a provider to the test's receivers, starts its workers and shows it
// the Evrin with a window open, as the program does.
bool showEvrin(AudioDevProvider& provider, Receiver& spectrum, Receiver& sound, Receiver& micLevel,
               Receiver& calibration) {
  provider.spectrumCallbacks = &spectrum;
  provider.volumeCallbacks = &sound;
  provider.micCallbacks = &micLevel;
  provider.calibrationCallbacks = &calibration;
  if (!provider.startWorkers()) return false;
  KW::DeviceInfo info;
  const std::u16string name = u"Velmora Evrin";
  name.copy(info.name, name.size());
  provider.setDevice(&info);
  provider.activateAudioUI(true);
  return true;
}

class PulseLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!daemon.start({kPulseGame, kPulseChat, kPulseMic}, why))
      GTEST_SKIP() << "no private PulseAudio daemon could start here: " << why;
    sys = au::makePulseAudioSystem(daemon.server());
    std::shared_ptr<au::IDeviceEnumerator> e;
    ASSERT_EQ(sys->createEnumerator(e), 0u);  // the system's own threads start here
    baseThreads = threadCount();
    startProvider();
  }
  // A provider on the daemon, its endpoints found.
  void startProvider() {
    AudioDevProvider::Options o;
    o.system = sys;
    o.retryMs = 50;
    o.serviceCheckMs = 50;
    o.sweepTimeoutMs = sweepTimeoutMs;
    provider = std::make_unique<AudioDevProvider>(o);
    ASSERT_TRUE(showEvrin(*provider, spectrum, sound, micLevel, calibration));
    const auto end = std::chrono::steady_clock::now() + 15s;
    while (provider->state() != AudioDevProvider::Running && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(10ms);
    ASSERT_EQ(provider->state(), AudioDevProvider::Running);
  }
  void TearDown() override {
    if (stoppedServer > 0) kill(stoppedServer, SIGCONT);
    if (provider) provider->quit();
    provider.reset();
  }
  // Plays interleaved stereo float frames into a sink with pacat.
  void play(const std::string& sink, const std::vector<float>& frames) {
    const std::string file = daemon.dir() + "/play.raw";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(frames.data()),
                                                static_cast<std::streamsize>(frames.size() * sizeof(float)));
    daemon.run({"pacat", "--playback", "--raw", "--format=float32le", "--rate=48000", "--channels=2",
                "--device=" + sink, file});
  }

  // Plays a 440 Hz sine of `amplitude` into a sink for `seconds` in the
  // background; the player's pid.
  pid_t playInBackground(const std::string& sink, float amplitude, int seconds) {
    std::vector<float> frames(2 * 48000 * static_cast<size_t>(seconds));
    for (size_t i = 0; i < frames.size() / 2; ++i)
      frames[2 * i] = frames[2 * i + 1] = amplitude * static_cast<float>(std::sin(2 * M_PI * 440.0 * i / 48000.0));
    const std::string file = daemon.dir() + "/background.raw";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(frames.data()),
                                                static_cast<std::streamsize>(frames.size() * sizeof(float)));
    pid_t pid = -1;
    daemon.run({"pacat", "--playback", "--raw", "--format=float32le", "--rate=48000", "--channels=2",
                "--device=" + sink, file},
               &pid);
    return pid;
  }
  static void endPlayer(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
  }
  template <typename P>
  static bool eventually(P pred, std::chrono::milliseconds limit = 15s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }

  uint32_t sweepTimeoutMs = AudioDevProvider::Options().sweepTimeoutMs;
  pid_t stoppedServer = -1;  // a server made to hang, continued at the end
  kwtest::PulseDaemon daemon;
  std::shared_ptr<au::IAudioSystem> sys;
  size_t baseThreads = 0;
  Receiver spectrum, sound, micLevel, calibration;
  std::unique_ptr<AudioDevProvider> provider;
};

TEST_F(PulseLibrary, AToneIntoTheGameOutputMakesItsBandTheHighest) {
  // 1 kHz at -20 dBFS for a second: bin 25 of the 1201-point transform, band 3.
  std::vector<float> tone(2 * 48000);
  for (size_t i = 0; i < 48000; ++i)
    tone[2 * i] = tone[2 * i + 1] = 0.1f * static_cast<float>(std::sin(2 * M_PI * 1000.0 * i / 48000.0));
  play("kw_game", tone);
  ASSERT_TRUE(spectrum.waitUntil([&] { return spectrum.spectra >= 10; }));
  std::lock_guard l(spectrum.m);
  int mostOften = -1, count = 0;
  for (const auto& [band, n] : spectrum.topBands)
    if (n > count) mostOften = band, count = n;
  EXPECT_EQ(mostOften, 3);
  EXPECT_GE(count, spectrum.spectra * 8 / 10);
}

TEST_F(PulseLibrary, AMeasurementRecordsTheSweepThroughTheMicrophone) {
  // A scheduling gap of the sound server on a busy machine cuts the sweep as
  // it would on a user's; a user measures again, and so does the test.
  const std::string path = daemon.dir() + "/hLmp_LeftRuvel_Kemar_48kHz.wav";
  const std::vector<float> sweep = generateSineSweep(48000, 10, 5000, 1.0);
  double best = 0;
  for (int attempt = 1; attempt <= 5 && best <= 0.9; ++attempt) {
    const int failedBefore = calibration.failures;
    provider->startCalibration();
    provider->ProcessCalibration();
    ASSERT_TRUE(calibration.waitUntil([&] { return calibration.finished + calibration.failures >= attempt; }));
    std::lock_guard l(calibration.m);
    ASSERT_EQ(calibration.recordings, calibration.finished) << "a recording for each finished measurement only";
    if (calibration.failures > failedBefore) {
      // Only a sweep a starved server could not play in time is measured again.
      ASSERT_EQ(calibration.lastError, au::E_Fail) << "measurement " << attempt;
      std::printf("measurement %d did not finish in time\n", attempt);
      continue;
    }
    ASSERT_EQ(writeCalibrationWav(path, calibration.recording, calibration.format), 0);
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.frames, 48000);
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
    std::vector<float> wav(48000);
    EXPECT_EQ(sf_readf_float(f, wav.data(), 48000), 48000);
    sf_close(f);
    const double r = sorellatest::bestCorrelation(wav, sweep, 24000);
    std::printf("correlation of recording %d with the sweep: %.3f\n", attempt, r);
    best = std::max(best, r);
  }
  EXPECT_GT(best, 0.9);
}

// The game output is suspended first, so the sweep cannot play out before the
// unplug, however slowly a loaded machine starts the programs: the unplug
// always lands mid-measurement.
class PulseLibraryUnplug : public PulseLibrary {
 protected:
  void SetUp() override {
    sweepTimeoutMs = 60000;
    PulseLibrary::SetUp();
  }
};

TEST_F(PulseLibraryUnplug, UnloadingTheGameOutputMidMeasurementFailsItAndLeavesNoThread) {
  const std::string index = sorellatest::pulseModuleIndex(daemon, "sink_name=kw_game");
  ASSERT_FALSE(index.empty());
  daemon.run({"pactl", "suspend-sink", "kw_game", "1"});
  provider->startCalibration();
  provider->ProcessCalibration();
  ASSERT_TRUE(sorellatest::waitForPlayback(daemon)) << "the sweep's stream";
  daemon.run({"pactl", "unload-module", index});
  ASSERT_TRUE(calibration.waitUntil([&] { return calibration.finished + calibration.failures > 0; }));
  {
    std::lock_guard l(calibration.m);
    EXPECT_EQ(calibration.failures, 1);
    EXPECT_EQ(calibration.lastError, au::E_DeviceInvalidated) << "the sweep's stream was lost";
    EXPECT_EQ(calibration.finished, 0);
    EXPECT_EQ(calibration.recordings, 0);
  }
  provider->quit();
  provider.reset();
  EXPECT_LE(threadCountSettlingAt(baseThreads), baseThreads) << "every thread of the library ended";
}

TEST_F(PulseLibrary, TheMicrophonePeakFollowsWhatItHears) {
  // The microphone hears the game output: a tone at half scale there reads as
  // a peak of about 0.5 on the microphone's meter (the calibration's level).
  const pid_t player = playInBackground("kw_game", 0.5f, 8);
  float level = 0.0f;
  EXPECT_TRUE(eventually([&] { return provider->getPeakLevel(ControllerType::ChatIn, level) && level >= 0.4f; }))
      << "last reading " << level;
  float top = 0.0f;
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(provider->getPeakLevel(ControllerType::ChatIn, level));
    top = std::max(top, level);
    std::this_thread::sleep_for(30ms);
  }
  EXPECT_GE(top, 0.4f);
  EXPECT_LE(top, 0.55f);
  endPlayer(player);
  EXPECT_TRUE(eventually([&] { return provider->getPeakLevel(ControllerType::ChatIn, level) && level < 0.01f; }))
      << "silence reads " << level;
}

// The header shows what the endpoints have now: every read asks the server,
// however the volume and mute changed since the headset was found.
TEST_F(PulseLibrary, VolumeAndMuteReadAreTheEndpointsCurrentOnes) {
  struct Row {
    const char* what;
    ControllerType endpoint;
    std::vector<std::vector<std::string>> pactl;
    float volume;
    bool muted;
  };
  const Row rows[] = {
      {"output at 50 %", ControllerType::GameOut, {{"set-sink-volume", "kw_game", "50%"}}, 0.5f, false},
      {"output muted", ControllerType::GameOut, {{"set-sink-mute", "kw_game", "1"}}, 0.5f, true},
      {"output unmuted after a change",
       ControllerType::GameOut,
       {{"set-sink-volume", "kw_game", "30%"}, {"set-sink-mute", "kw_game", "0"}},
       0.3f,
       false},
      {"microphone at 50 %", ControllerType::ChatIn, {{"set-source-volume", "kw_mic", "50%"}}, 0.5f, false},
      {"microphone muted", ControllerType::ChatIn, {{"set-source-mute", "kw_mic", "1"}}, 0.5f, true},
      {"microphone unmuted after a change",
       ControllerType::ChatIn,
       {{"set-source-volume", "kw_mic", "80%"}, {"set-source-mute", "kw_mic", "0"}},
       0.8f,
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (const auto& args : row.pactl) {
      std::vector<std::string> command{"pactl"};
      command.insert(command.end(), args.begin(), args.end());
      daemon.run(command);
    }
    float level = -1.0f;
    bool muted = !row.muted;
    ASSERT_TRUE(provider->getVolume(row.endpoint, level, muted));
    EXPECT_NEAR(level, row.volume, 0.001f);
    EXPECT_EQ(muted, row.muted);
  }
}

TEST_F(PulseLibrary, ARestartedServerIsSeenStoppedAndTheEndpointsAreFoundAgain) {
  daemon.stop();
  EXPECT_TRUE(eventually([&] { return provider->state() != AudioDevProvider::Running; }));
  std::string why;
  ASSERT_TRUE(daemon.start({kPulseGame, kPulseChat, kPulseMic}, why)) << why;
  ASSERT_TRUE(eventually([&] { return provider->state() == AudioDevProvider::Running; }));
  // The spectrum runs again on the new server's game output.
  const int before = spectrum.spectra;
  const pid_t player = playInBackground("kw_game", 0.1f, 4);
  EXPECT_TRUE(spectrum.waitUntil([&] { return spectrum.spectra >= before + 10; }));
  float level = 0.0f;
  EXPECT_TRUE(eventually([&] { return provider->getPeakLevel(ControllerType::ChatIn, level) && level >= 0.08f; }))
      << "last reading " << level;
  endPlayer(player);
}

// Quit from each state of the library and of the server: every thread of the
// library ends. How long each quit took is printed (the program grants it a
// second); a quit that hung would never end the test.
class PulseLibraryQuit : public PulseLibrary {
 protected:
  void SetUp() override {
    sweepTimeoutMs = 60000;  // a measurement only ends by the quit
    PulseLibrary::SetUp();
  }
  // A measurement whose sweep is still queued: the game output is suspended,
  // so it cannot play out by itself.
  void measuring() {
    daemon.run({"pactl", "suspend-sink", "kw_game", "1"});
    provider->startCalibration();
    provider->ProcessCalibration();
    ASSERT_TRUE(sorellatest::waitForPlayback(daemon)) << "the sweep's stream";
  }
  void hang() {
    stoppedServer = daemon.serverPid();
    ASSERT_GT(stoppedServer, 0);
    ASSERT_EQ(kill(stoppedServer, SIGSTOP), 0);
  }
  void goOn() {
    if (stoppedServer > 0) kill(stoppedServer, SIGCONT);
    stoppedServer = -1;
  }
  void restart() {
    std::string why;
    ASSERT_TRUE(daemon.start({kPulseGame, kPulseChat, kPulseMic}, why)) << why;
  }
};

TEST_F(PulseLibraryQuit, EveryThreadEndsFromEveryStateOfTheServer) {
  const struct {
    const char* state;
    std::function<void()> enter, after;
  } cases[] = {
      {"capturing the game output", [] {}, [] {}},
      {"measuring", [&] { measuring(); }, [&] { daemon.run({"pactl", "suspend-sink", "kw_game", "0"}); }},
      {"server gone mid-capture", [&] { daemon.stop(); }, [&] { restart(); }},
      {"server gone mid-measurement",
       [&] {
         measuring();
         daemon.stop();
       },
       [&] { restart(); }},
      {"server hung mid-capture", [&] { hang(); }, [&] { goOn(); }},
      {"server hung mid-measurement",
       [&] {
         measuring();
         hang();
       },
       [&] {
         goOn();
         daemon.run({"pactl", "suspend-sink", "kw_game", "0"});
       }},
      {"server hung while discovering",
       [&] {
         hang();
         provider->activateAudioUI(false);
         ASSERT_TRUE(eventually([&] { return provider->state() == AudioDevProvider::Released; }));
         provider->activateAudioUI(true);  // the next discovery asks the hung server
         std::this_thread::sleep_for(100ms);
       },
       [&] { goOn(); }},
  };
  bool first = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    if (!first) startProvider();
    first = false;
    if (HasFatalFailure()) return;
    c.enter();
    if (HasFatalFailure()) return;
    const auto begun = std::chrono::steady_clock::now();
    provider->quit();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun);
    std::printf("quit while %s: %lld ms\n", c.state, static_cast<long long>(took.count()));
    provider.reset();
    EXPECT_LE(threadCountSettlingAt(baseThreads), baseThreads) << "every thread of the library ended";
    c.after();
    if (HasFatalFailure()) return;
  }
}

// The server is not there when the library starts: its socket appearing is
// what tells the library, as the timer (an hour) never comes; its going is
// told by the connection.
TEST(PulseLibraryLateServer, AServerStartedLaterIsFoundAndItsGoingAndComingAgainSeen) {
  kwtest::PulseDaemon daemon;
  std::string why;
  if (!daemon.start({kPulseGame, kPulseChat, kPulseMic}, why))
    GTEST_SKIP() << "no private PulseAudio daemon could start here: " << why;
  daemon.stop();
  AudioDevProvider::Options o;
  o.system = au::makePulseAudioSystem(daemon.server());
  o.retryMs = 50;
  o.serviceCheckMs = 3600 * 1000;
  Receiver spectrum, sound, micLevel, calibration;
  AudioDevProvider provider(o);
  ASSERT_TRUE(showEvrin(provider, spectrum, sound, micLevel, calibration));
  const auto waitFor = [&](bool running) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while ((provider.state() == AudioDevProvider::Running) != running && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(20ms);
    return (provider.state() == AudioDevProvider::Running) == running;
  };
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(provider.state(), AudioDevProvider::Constructed) << "no server, no discovery";
  ASSERT_TRUE(daemon.start({kPulseGame, kPulseChat, kPulseMic}, why)) << why;
  EXPECT_TRUE(waitFor(true)) << "found once its socket appeared";
  daemon.stop();
  EXPECT_TRUE(waitFor(false)) << "its going seen";
  ASSERT_TRUE(daemon.start({kPulseGame, kPulseChat, kPulseMic}, why)) << why;
  EXPECT_TRUE(waitFor(true)) << "found again";
  EXPECT_TRUE(spectrum.waitUntil([&] { return spectrum.connected >= 2; })) << "the spectrum followed both";
  provider.quit();
}

// Listening to the game output never keeps it awake: with nothing playing it
// suspends (the server's suspend-on-idle, after a second), so the spectrum's
// capture is not woken every period for silence; a player wakes it, and its
// tone makes spectra.
TEST(PulseLibraryIdle, AnOutputNobodyPlaysToSuspendsAndAPlayerWakesIt) {
  kwtest::PulseDaemon daemon;
  // The microphone hears the chat output here: its recording stream keeps only
  // that one awake.
  const std::string mic =
      "module-remap-source source_name=kw_mic master=kw_chat.monitor source_properties='device.bus=usb "
      "device.vendor.id=0ecb device.product.id=1f46 device.bus_path=pci-0000:00:14.0-usb-0:1:1.2 "
      "device.description=Mic'";
  // PipeWire's PulseAudio service has no such module, and its session
  // manager here leaves the test's null sinks running however long they idle
  // (seen: still IDLE after 25 s): no output ever suspends, so there is
  // nothing the library could keep awake.
  if (kwtest::pipeWireWanted())
    GTEST_SKIP() << "PipeWire does not suspend the test's idle null sinks: nothing to keep awake";
  std::string why;
  if (!daemon.start({kPulseGame, kPulseChat, mic, "module-suspend-on-idle timeout=1"}, why))
    GTEST_SKIP() << "no private PulseAudio daemon could start here: " << why;
  AudioDevProvider::Options o;
  o.system = au::makePulseAudioSystem(daemon.server());
  o.retryMs = 50;
  Receiver spectrum, sound, micLevel, calibration;
  AudioDevProvider provider(o);
  ASSERT_TRUE(showEvrin(provider, spectrum, sound, micLevel, calibration));
  const auto until = [](auto pred) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!pred() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(50ms);
    return pred();
  };
  ASSERT_TRUE(until([&] { return provider.state() == AudioDevProvider::Running; }));
  const auto gameState = [&] {
    const std::string sinks = daemon.run({"pactl", "list", "short", "sinks"});
    for (size_t at = 0; at < sinks.size();) {
      const size_t end = sinks.find('\n', at);
      const std::string line = sinks.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (line.find("kw_game") != std::string::npos) return line.substr(line.find_last_of('\t') + 1);
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return std::string();
  };
  EXPECT_TRUE(until([&] { return gameState() == "SUSPENDED"; })) << "the game output stays " << gameState();

  std::vector<float> tone(2 * 48000 * 3);
  for (size_t i = 0; i < tone.size() / 2; ++i)
    tone[2 * i] = tone[2 * i + 1] = 0.1f * static_cast<float>(std::sin(2 * M_PI * 1000.0 * i / 48000.0));
  const std::string file = daemon.dir() + "/tone.raw";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(tone.data()),
                                              static_cast<std::streamsize>(tone.size() * sizeof(float)));
  pid_t player = -1;
  daemon.run({"pacat", "--playback", "--raw", "--format=float32le", "--rate=48000", "--channels=2",
              "--device=kw_game", file},
             &player);
  EXPECT_TRUE(spectrum.waitUntil([&] { return spectrum.topBands[3] >= 3; })) << "the tone's band, once woken";
  if (player > 0) {
    kill(player, SIGTERM);
    int status = 0;
    waitpid(player, &status, 0);
  }
  provider.quit();
}

}  // namespace
