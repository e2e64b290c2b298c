// The audio library on the simulated audio system: discovery and its gating,
// the retry, the spectrum from the loopback capture, and every calibration
// flow, failures injected. Runs without Qt, so also under ThreadSanitizer.

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "app/audio/audio_clients.h"
#include "app/audio/audio_dev_provider.h"
#include "app/tests/audio_receiver.h"
#include "app/tests/sweep_correlation.h"
#include "platform/audio/sim_audio.h"
#include "platform/audio/wave_format.h"

namespace {

namespace au = kwplat::audio;
using namespace std::chrono_literals;

using Receiver = sorellatest::AudioReceiver;

using sorellatest::endpoint;
using sorellatest::headsetRecord;

using sorellatest::threadCount;
using sorellatest::threadCountSettlingAt;

// Gives each test a fresh simulated system with two outputs and a microphone, plus receivers that
// count what the provider reports. A test changes the system or the sweep time-out first, then
// calls start(), then waits for a state before it checks anything, since the provider works on its
// own threads. The receivers are declared before the provider, so they outlive it when the fixture
// is destroyed.
class Library : public ::testing::Test {
 protected:
  void SetUp() override {
    sys = au::SimAudioSystem::create(false);
    game = sys->addEndpoint(endpoint("game", au::DataFlow::Render, u"USB\\VID_0ECB&PID_1F46&MI_00\\1-1:1.0"));
    chat = sys->addEndpoint(endpoint("chat", au::DataFlow::Render, u"USB\\VID_0ECB&PID_1F46&MI_02\\1-1:1.2"));
    mic = sys->addEndpoint(endpoint("mic", au::DataFlow::Capture, u"USB\\VID_0ECB&PID_1F46&MI_02\\1-1:1.2"));
    // The microphone picks up what the game output plays. A measurement depends on this link:
    // without it the recording would hold no sweep to correlate with.
    ASSERT_EQ(sys->setHears(mic, game), 0u);
    // The endpoints' arrival notices are delivered now, before a test's
    // provider listens: a late one would read as a change made by the test.
    sys->drainNotifications();
  }
  // Builds the provider in the order it needs: callbacks are attached before the workers start, so
  // no worker runs without them, and the device record and shown state follow, because discovery
  // waits for both. The 20 ms intervals keep retries and server checks short enough for a test to
  // sit through several. A failed assertion in here returns from this helper only, not from the
  // calling test.
  void start(const char16_t* name = u"Velmora Evrin", bool ui = true) {
    AudioDevProvider::Options o;
    o.system = sys;
    o.retryMs = 20;
    o.serviceCheckMs = 20;
    o.sweepTimeoutMs = sweepTimeoutMs;
    provider = std::make_unique<AudioDevProvider>(o);
    provider->volumeCallbacks = &sound;
    provider->micCallbacks = &micLevel;
    provider->spectrumCallbacks = &spectrum;
    provider->calibrationCallbacks = &calibration;
    ASSERT_TRUE(provider->startWorkers());
    const auto info = headsetRecord(name);
    provider->setDevice(&info);
    provider->activateAudioUI(ui);
  }
  // Starts as the provider's own default. start() copies it into the options, so a test that wants
  // a shorter time-out must set it before that call.
  uint32_t sweepTimeoutMs = AudioDevProvider::Options().sweepTimeoutMs;
  // Polls every 2 ms, so a state held for less than that can be missed; use it for states that
  // last. The check after the loop catches a change made during the last sleep.
  bool waitState(AudioDevProvider::State s, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (provider->state() == s) return true;
      std::this_thread::sleep_for(2ms);
    }
    return provider->state() == s;
  }
  // Tests may already have quit or reset the provider, or not have created one, hence the null
  // check. A second quit() after a test's own is allowed.
  void TearDown() override {
    if (provider) provider->quit();
    provider.reset();
  }

  std::shared_ptr<au::SimAudioSystem> sys;
  std::u16string game, chat, mic;
  Receiver sound, micLevel, spectrum, calibration;
  std::unique_ptr<AudioDevProvider> provider;
};

// Each value is read as hexadecimal and needs a character after it that ends it; a missing, empty
// or unreadable one gives 65535. Longer values keep their low 16 bits: 10000 becomes 0, and
// FFFFFFFF becomes 65535, the same as a missing value.
TEST(LibraryParts, IdValuesOfInstanceIds) {
  const struct {
    const char16_t* id;
    uint16_t vid, pid, mi;
  } cases[] = {
      {u"USB\\VID_0ECB&PID_1234&MI_03\\6&2A&0&0003", 0x0ECB, 0x1234, 3},
      {u"USB\\SOMETHING\\ELSE", 65535, 65535, 65535},
      {u"USB\\VID_0ECB&PID_1F46", 0x0ECB, 65535, 65535},  // nothing ends the product id
      {u"USB\\VID_XYZ&PID_&MI_00\\", 65535, 65535, 0},
      {u"USB\\VID_FFFFFFFF&PID_10000&MI_1\\", 65535, 0, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AudioDevProvider::parseIdValue(u"VID_", c.id), c.vid);
    EXPECT_EQ(AudioDevProvider::parseIdValue(u"PID_", c.id), c.pid);
    EXPECT_EQ(AudioDevProvider::parseIdValue(u"MI_", c.id), c.mi);
  }
}

TEST(LibraryParts, SweepAndPacking) {
  const auto s = generateSineSweep(48000, 10, 5000, 1.0);
  ASSERT_EQ(s.size(), 48000u);
  EXPECT_EQ(s[0], 0.0f);
  // The instantaneous frequency, from zero crossings, follows f1 * 500^t.
  for (double t : {0.6, 0.75, 0.9}) {
    // Counts sign changes over 2400 samples, which is 50 ms, at two per cycle. The expected
    // frequency is taken at the middle of that window, since the sweep keeps rising within it. For
    // t = 0.6 that is 10 * 500^0.625, about 486 Hz or 48 to 49 crossings. One crossing is worth 10
    // Hz, about 2 % here, which fits the 5 % tolerance; much earlier in the sweep it would not.
    const size_t at = static_cast<size_t>(t * 48000);
    size_t crossings = 0;
    const size_t span = 2400;
    for (size_t i = at; i < at + span; ++i) crossings += (s[i] < 0) != (s[i + 1] < 0);
    const double measured = crossings / 2.0 / (span / 48000.0);
    const double expected = 10.0 * std::pow(500.0, t + span / 2.0 / 48000.0);
    EXPECT_NEAR(measured / expected, 1.0, 0.05) << t;
  }
  // Both signs are scaled by 0x7FFFFF, so -1.0 becomes -0x7FFFFF, which is 0x800001 in 24-bit
  // two's complement. The lowest code, 0x800000, is not what full negative scale gives.
  const struct {
    float s;
    uint32_t v;
  } packing[] = {{1.0f, 0x7FFFFF}, {-1.0f, 0x800001}, {0.0f, 0}};
  for (const auto& p : packing) EXPECT_EQ(toPcm24(p.s), p.v);
  SineSweep sweep(48000, 10, 5000, 1.0);
  // Leaves 200 of the 48000 samples, fewer than the 480 frames asked for, so the call has to end
  // the sweep within the buffer.
  sweep.position = 47800;
  // A stereo frame is two 3-byte samples, 6 bytes. The 0xAA filling shows whether the silence
  // after the sweep is really written: bytes left alone would not read as zero.
  std::vector<uint8_t> buf(480 * 6, 0xAA);
  EXPECT_EQ(sweep.fillStereo24(buf.data(), 480), 200u);
  EXPECT_TRUE(sweep.done());
  for (int f : {0, 199}) EXPECT_EQ(std::memcmp(&buf[f * 6], &buf[f * 6 + 3], 3), 0) << "the same bytes left and right";
  for (size_t i = 200 * 6; i < buf.size(); ++i) ASSERT_EQ(buf[i], 0) << "the rest of the last buffer is silence";
}

TEST(LibraryParts, FftWrappers) {
  // An 8-point real transform has 8 / 2 + 1 = 5 bins. With only the constant bin set, to 8, every
  // output is 8 / 8 = 1, which pins the scaling to the inverse side.
  FftPlanC2R inverse(8);
  std::complex<double> bins[5] = {{8, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
  float out[8];
  size_t count = 0;
  EXPECT_EQ(inverse.execute(bins, out, count), 8);
  EXPECT_EQ(count, 8u);
  for (float v : out) EXPECT_FLOAT_EQ(v, 1.0f) << "scaled by 1/N";
  FftPlanR2C forward(kSpectrumPoints);
  std::vector<float> tone(kSpectrumPoints);
  for (int i = 0; i < kSpectrumPoints; ++i) tone[i] = static_cast<float>(std::sin(2 * M_PI * 1000.0 * i / 48000.0));
  std::vector<std::complex<double>> spectrum(kSpectrumVectorSize);
  forward.execute(tone.data(), spectrum.data(), count);
  // 1201 / 2 + 1 with integer division: the bins of a real transform of 1201 points.
  EXPECT_EQ(count, 601u);
  size_t peak = 0;
  for (size_t i = 0; i < count; ++i)
    if (std::abs(spectrum[i]) > std::abs(spectrum[peak])) peak = i;
  EXPECT_EQ(peak, 25u) << "round(1000 * 1201 / 48000)";
  // Round trip.
  FftPlanC2R back(kSpectrumPoints);
  // The tone comes back at its own level only if the forward transform is left unscaled, because
  // the inverse already divides by N.
  std::vector<float> again(kSpectrumPoints);
  back.execute(spectrum.data(), again.data(), count);
  for (int i = 0; i < kSpectrumPoints; i += 100) EXPECT_NEAR(again[i], tone[i], 1e-5);
  // The recordings' check: a delayed, quieter copy of the sweep is found, at a
  // lag within the range only; a recording of something else is not.
  const auto sweep = generateSineSweep(48000, 10, 5000, 1.0);
  // Puts 300 samples of silence before the copy. A search up to lag 1000 reaches it and one up to
  // 200 does not, while the factor of 0.3 must not lower the score, as correlation ignores level.
  std::vector<float> late(300, 0.0f);
  for (float v : sweep) late.push_back(0.3f * v);
  EXPECT_GT(sorellatest::bestCorrelation(late, sweep, 1000), 0.99);
  EXPECT_LT(sorellatest::bestCorrelation(late, sweep, 200), 0.5) << "the delay is beyond the lags searched";
  EXPECT_LT(sorellatest::bestCorrelation(tone, sweep, 1000), 0.5);
}

// The device name decides how many endpoints discovery waits for: three for the first and last
// case, two for the second. The last case has the same two endpoints as the second but must not
// complete with them.
TEST_F(Library, DiscoveryCompletesWithTheExpectedEndpointCount) {
  struct Case {
    const char16_t* name;
    bool withChat;
    bool completes;
  } cases[] = {{u"Velmora Evrin", true, true}, {u"Velmora Arvo", false, true}, {u"Velmora Dask", false, false}};
  for (const auto& c : cases) {
    if (!c.withChat) {
      ASSERT_EQ(sys->removeEndpoint(chat), 0u);
    }
    start(c.name);
    if (c.completes) {
      ASSERT_TRUE(waitState(AudioDevProvider::Running));
      EXPECT_EQ(provider->controllerCount(), c.withChat ? 3u : 2u);
      EXPECT_TRUE(spectrum.waitUntil([&] { return spectrum.connected >= 1; }));
    } else {
      // Short by one: released and tried again, never running; the chat output
      // coming back completes it.
      for (int i = 0; i < 50; ++i) {
        // Watches for about 100 ms, some five retry intervals, so the state is checked across
        // several failed attempts and not just the first.
        ASSERT_NE(provider->state(), AudioDevProvider::Running);
        std::this_thread::sleep_for(2ms);
      }
      chat = sys->addEndpoint(endpoint("chat", au::DataFlow::Render, u"USB\\VID_0ECB&PID_1F46&MI_02\\1-1:1.2"));
      EXPECT_TRUE(waitState(AudioDevProvider::Running));
    }
    // The provider is gone before the chat output is put back, so the endpoint's return cannot set
    // off another discovery in the old one.
    provider->quit();
    provider.reset();
    // Restores the endpoint for the next case, which removes it again by the new id. The case that
    // does not complete has already put it back above.
    if (!c.withChat && c.completes)
      chat = sys->addEndpoint(endpoint("chat", au::DataFlow::Render, u"USB\\VID_0ECB&PID_1F46&MI_02\\1-1:1.2"));
  }
}

TEST_F(Library, OtherMakersAndSecondEndpointsOfAKindAreSkipped) {
  // The three extras are left out for different reasons: the first has another vendor id, the
  // second is one more output with interface 0 beside the game output, and the third has no MI_
  // part, so its interface parses as 65535.
  sys->addEndpoint(endpoint("other", au::DataFlow::Render, u"USB\\VID_046D&PID_0A44&MI_00\\2"));
  sys->addEndpoint(endpoint("game2", au::DataFlow::Render, u"USB\\VID_0ECB&PID_1F48&MI_00\\3"));
  sys->addEndpoint(endpoint("nomi", au::DataFlow::Render, u"USB\\VID_0ECB&PID_1F48\\3"));
  start();
  ASSERT_TRUE(waitState(AudioDevProvider::Running));
  EXPECT_EQ(provider->controllerCount(), 3u);
  // The first game output (in enumeration order) is the one whose stream runs.
  EXPECT_EQ(sys->streamCount(game), 1u);
}

// Discovery needs a shown window, a device record and a reachable server. Taking any one of them
// away must release everything, and giving it back must lead to Running again without a new
// provider.
TEST_F(Library, DiscoveryRunsOnlyWhileShownSetAndServed) {
  start(u"Velmora Evrin", false);
  // Three retry intervals: long enough for a discovery that ignored the gate to have left the
  // Constructed state.
  std::this_thread::sleep_for(60ms);
  EXPECT_EQ(provider->state(), AudioDevProvider::Constructed) << "no window shown";
  provider->activateAudioUI(true);
  ASSERT_TRUE(waitState(AudioDevProvider::Running));
  // Each row must undo in its second function what the first took away, because the next row
  // starts from the Running state this one ends in.
  const struct {
    const char* what;
    std::function<void()> off, on;
  } gates[] = {
      {"window hidden", [&] { provider->activateAudioUI(false); }, [&] { provider->activateAudioUI(true); }},
      {"record cleared", [&] { provider->setDevice(nullptr); },
       [&] {
         const auto info = headsetRecord(u"Velmora Evrin");
         provider->setDevice(&info);
       }},
      {"server gone", [&] { sys->setFault({}, au::SimOp::CreateEnumerator, au::E_ServiceNotRunning); },
       [&] { sys->clearFaults(); }},
  };
  for (const auto& g : gates) {
    // Read before the gate closes; read afterwards, it could already include the disconnect being
    // waited for, and the wait would run out.
    const int before = spectrum.disconnected;
    g.off();
    EXPECT_TRUE(waitState(AudioDevProvider::Released)) << g.what;
    EXPECT_TRUE(spectrum.waitUntil([&] { return spectrum.disconnected > before; })) << g.what;
    EXPECT_EQ(sys->streamCount(game), 0u) << g.what;
    g.on();
    EXPECT_TRUE(waitState(AudioDevProvider::Running)) << g.what;
  }
}

// Counts the enumerators asked of a system and can hide that it tells of
// changes, as a system that cannot (a network server) does.
class CountingSystem : public au::IAudioSystem {
 public:
  // With tells false, watchService() answers E_NoInterface, and the provider has to fall back on
  // asking at its check interval. Everything else goes through to the wrapped system, so both
  // variants see the same endpoints and faults.
  CountingSystem(std::shared_ptr<au::IAudioSystem> inner, bool tells) : inner_(std::move(inner)), tells_(tells) {}
  uint32_t createEnumerator(std::shared_ptr<au::IDeviceEnumerator>& out) override {
    ++asked;
    return inner_->createEnumerator(out);
  }
  std::string description() const override { return inner_->description(); }
  uint32_t watchService(kwplat::Event* e) override { return tells_ ? inner_->watchService(e) : au::E_NoInterface; }
  void unwatchService(kwplat::Event* e) override { inner_->unwatchService(e); }
  // Atomic because the provider's workers raise it while the test thread reads it.
  std::atomic<int> asked{0};

 private:
  std::shared_ptr<au::IAudioSystem> inner_;
  bool tells_;
};

TEST_F(Library, TheServerIsAskedForOnlyWhenTheSystemTellsOfAChange) {
  for (const bool tells : {true, false}) {
    auto counting = std::make_shared<CountingSystem>(sys, tells);
    // Built by hand instead of with start(), which would hand over the simulated system itself and
    // bypass the counter.
    AudioDevProvider::Options o;
    o.system = counting;
    o.retryMs = 20;
    o.serviceCheckMs = 20;
    provider = std::make_unique<AudioDevProvider>(o);
    provider->spectrumCallbacks = &spectrum;
    ASSERT_TRUE(provider->startWorkers());
    const auto info = headsetRecord(u"Velmora Evrin");
    provider->setDevice(&info);
    provider->activateAudioUI(true);
    ASSERT_TRUE(waitState(AudioDevProvider::Running)) << tells;
    // Taken only once Running is reached, since discovery asks for enumerators too and would
    // otherwise be counted as polling.
    const int before = counting->asked.load();
    if (tells) {
      // Ten of the check intervals while nothing changes.
      std::this_thread::sleep_for(200ms);
      EXPECT_EQ(counting->asked.load(), before) << "a watcher told of changes asks for nothing meanwhile";
    } else {
      // The first further request ends the loop; the 10 s only bound a failing run.
      const auto end = std::chrono::steady_clock::now() + 10s;
      while (counting->asked.load() == before && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(5ms);
      EXPECT_GT(counting->asked.load(), before) << "a system that cannot tell is asked on the timer";
    }
    // The server going and coming is seen either way.
    sys->setFault({}, au::SimOp::CreateEnumerator, au::E_ServiceNotRunning);
    EXPECT_TRUE(waitState(AudioDevProvider::Released)) << tells;
    sys->clearFaults();
    EXPECT_TRUE(waitState(AudioDevProvider::Running)) << tells;
    provider->quit();
    provider.reset();
  }
}

TEST_F(Library, ADefaultDeviceChangeRescansOnlyWhenRunningAndNamed) {
  start();
  ASSERT_TRUE(waitState(AudioDevProvider::Running));
  const int before = spectrum.disconnected;
  // Calls the notification handler directly with a null id, the form that means no default device
  // remains. It must report success and leave the running streams alone.
  EXPECT_EQ(provider->OnDefaultDeviceChanged(au::DataFlow::Render, 0, nullptr), 0u);
  // Nothing signals that a rescan did not happen, so the test allows time for one to show up as a
  // disconnect.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(spectrum.disconnected, before) << "no default: nothing";
  // This change names an endpoint and arrives through the system's own notification, so the
  // provider lets go of its streams and discovers again.
  ASSERT_EQ(sys->setDefaultEndpoint(au::DataFlow::Render, au::Role::Console, chat), 0u);
  EXPECT_TRUE(spectrum.waitUntil([&] { return spectrum.disconnected > before; })) << "released and found again";
  EXPECT_TRUE(waitState(AudioDevProvider::Running));
}

TEST_F(Library, ATonePlayedOnTheGameOutputBecomesSpectraAndSilenceNone) {
  start();
  ASSERT_TRUE(waitState(AudioDevProvider::Running));
  ASSERT_TRUE(spectrum.waitUntil([&] { return spectrum.connected == 1; }));
  // 4800 stereo frames are 100 ms at 48 kHz, the same block length as the tone below, so only the
  // content differs between no spectrum and some.
  ASSERT_EQ(sys->play(game, std::vector<float>(2 * 4800, 0.0f), 2), 0u);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(spectrum.spectra, 0) << "silent packets make no frame";
  // Interleaved stereo with the same sample in both channels, hence twice the frame count.
  std::vector<float> tone(2 * 4800);
  for (size_t i = 0; i < 4800; ++i) tone[2 * i] = tone[2 * i + 1] = 0.1f * static_cast<float>(std::sin(2 * M_PI * 1000.0 * i / 48000.0));
  // Played until heard: on a busy machine the loopback capture may start
  // after a first block, which is then not its to hear.
  for (int i = 0; i < 100 && spectrum.spectra < 3; ++i) {
    ASSERT_EQ(sys->play(game, tone, 2), 0u);
    (void)spectrum.waitUntil([&] { return spectrum.spectra >= 3; }, 100ms);
  }
  ASSERT_GE(spectrum.spectra, 3);
  // Further spectra may still arrive from the capture, so the last one is read under the
  // receiver's lock.
  std::lock_guard l(spectrum.m);
  ASSERT_EQ(spectrum.lastSpectrum.size(), kSpectrumVectorSize);
  size_t peak = 0;
  for (size_t i = 0; i < 601; ++i)
    if (std::abs(spectrum.lastSpectrum[i]) > std::abs(spectrum.lastSpectrum[peak])) peak = i;
  // The same bin as in the transform test: 1000 * 1201 / 48000 is about 25.02. A capture at
  // another rate would move the peak.
  EXPECT_EQ(peak, 25u);
  // A frame has 601 bins, and whatever the vector holds beyond them must be zero, not left from
  // earlier work.
  for (size_t i = 601; i < kSpectrumVectorSize; ++i) ASSERT_EQ(spectrum.lastSpectrum[i], std::complex<double>()) << i;
}

TEST_F(Library, AMeasurementRecordsTheSweepAndResumesTheSpectrum) {
  start();
  ASSERT_TRUE(waitState(AudioDevProvider::Running));
  // startCalibration() brings up a worker that waits; ProcessCalibration() asks it for one
  // measurement. Both are needed, in this order.
  provider->startCalibration();
  provider->ProcessCalibration();
  // Waits for either outcome, so a failed measurement ends the wait at once and is reported by the
  // checks below, not by a time-out.
  ASSERT_TRUE(calibration.waitUntil([&] { return calibration.finished + calibration.failures >= 1; }));
  std::lock_guard l(calibration.m);
  EXPECT_EQ(calibration.finished, 1);
  EXPECT_EQ(calibration.failures, 0);
  ASSERT_EQ(calibration.recordings, 1);
  // 48000 samples are one second at 48 kHz, exactly the length of the sweep it is compared with.
  ASSERT_EQ(calibration.recording.size(), 48000u) << "the last second";
  au::StreamFormat f;
  ASSERT_TRUE(au::parseWaveFormat(calibration.format, f));
  EXPECT_EQ(f.channels, 1);
  EXPECT_TRUE(f.isFloat);
  // The lag limit of 1000 samples allows about 21 ms between the sweep and its recording.
  EXPECT_GT(sorellatest::bestCorrelation(calibration.recording, generateSineSweep(48000, 10, 5000, 1.0), 1000), 0.9);
  // Checked without waiting, so the capture has to be back before the provider reports the
  // measurement as finished.
  EXPECT_EQ(sys->streamCount(game), 1u) << "the loopback capture runs again";
  provider->stopCalibration();
}

TEST_F(Library, FailedMeasurementsAreReportedAndTheSpectrumResumes) {
  // The faults hit a measurement at successive stages: agreeing on the format, starting the
  // stream, and writing the sweep. Each must give a failure report and neither a finish nor a
  // recording.
  const struct {
    const char* what;
    au::SimOp op;
    uint32_t error;
  } cases[] = {
      {"format refused", au::SimOp::StreamFormat, au::E_UnsupportedFormat},
      {"start refused", au::SimOp::StreamStart, au::E_Fail},
      {"device lost mid-sweep", au::SimOp::StreamWrite, au::E_DeviceInvalidated},
  };
  start();
  ASSERT_TRUE(waitState(AudioDevProvider::Running));
  provider->startCalibration();
  // The receiver's counts add up over the cases, so each case waits for one more failure than the
  // last total.
  int failures = 0;
  for (const auto& c : cases) {
    // The fault sits on the game output, which carries the sweep and the spectrum's loopback
    // capture alike, so it can also refuse the capture when that is resumed.
    sys->setFault(game, c.op, c.error);
    provider->ProcessCalibration();
    EXPECT_TRUE(calibration.waitUntil([&] { return calibration.failures > failures; })) << c.what;
    failures = calibration.failures;
    EXPECT_EQ(calibration.finished, 0) << c.what;
    EXPECT_EQ(calibration.recordings, 0) << c.what << ": no recording of a broken measurement";
    sys->clearFaults();
    // A capture the output refused after the measurement is looked for again:
    // the spectrum's stream comes back once the output takes it.
    const auto until = std::chrono::steady_clock::now() + 10s;
    // Both conditions matter: the stream count shows the capture is open, and Running shows that
    // discovery has settled, so the next case does not start in the middle of a retry.
    while ((sys->streamCount(game) != 1 || provider->state() != AudioDevProvider::Running) &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(2ms);
    EXPECT_EQ(sys->streamCount(game), 1u) << c.what << ": the spectrum's capture runs again";
  }
  // The worker is still there: the next measurement succeeds.
  provider->ProcessCalibration();
  EXPECT_TRUE(calibration.waitUntil([&] { return calibration.finished == 1; }));
  EXPECT_EQ(sys->streamCount(game), 1u);
}

TEST_F(Library, ASweepThatNeverEndsTimesOutAndTheNextMeasurementWorks) {
  // The simulator's streams move audio as fast as it is written, so a whole
  // sweep takes far less than this; a stalled output never finishes it.
  sweepTimeoutMs = 300;
  start();
  ASSERT_TRUE(waitState(AudioDevProvider::Running));
  provider->startCalibration();
  // Stalled only after Running, so that discovery completes normally and the measurement alone
  // meets the output that makes no progress.
  sys->setStalled(game, true);
  provider->ProcessCalibration();
  ASSERT_TRUE(calibration.waitUntil([&] { return calibration.finished + calibration.failures >= 1; }));
  {
    // The lock covers just these checks and is released before the later waits on the same
    // receiver.
    std::lock_guard l(calibration.m);
    EXPECT_EQ(calibration.failures, 1);
    // A time-out has no error code of its own; it is reported as the general failure.
    EXPECT_EQ(calibration.lastError, au::E_Fail);
    EXPECT_EQ(calibration.finished, 0);
    EXPECT_EQ(calibration.recordings, 0) << "no recording of a sweep that did not end";
  }
  EXPECT_EQ(sys->streamCount(game), 1u) << "the loopback capture runs again";
  // The spectrum follows the game output again: a tone played on, as a game
  // would, becomes spectra.
  std::vector<float> tone(2 * 4800);
  for (size_t i = 0; i < 4800; ++i) tone[2 * i] = tone[2 * i + 1] = 0.1f * static_cast<float>(std::sin(2 * M_PI * 1000.0 * i / 48000.0));
  // The output is still stalled here, and play() feeds the loopback regardless. The capture must
  // therefore recover without waiting for the stall to end.
  const int before = spectrum.spectra;
  bool resumed = false;
  for (int i = 0; i < 50 && !resumed; ++i) {
    ASSERT_EQ(sys->play(game, tone, 2), 0u);
    resumed = spectrum.waitUntil([&] { return spectrum.spectra >= before + 3; }, 200ms);
  }
  EXPECT_TRUE(resumed);

  sys->setStalled(game, false);
  // The short time-out also bounds this sweep: on a loaded machine it may run
  // out again, and the measurement is tried once more, as a user would.
  for (int attempt = 0; attempt < 5 && calibration.finished == 0; ++attempt) {
    // Counts both outcomes, including the time-out above, so each attempt waits for its own result
    // and not an earlier one.
    const int ended = calibration.finished + calibration.failures;
    provider->ProcessCalibration();
    ASSERT_TRUE(calibration.waitUntil([&] { return calibration.finished + calibration.failures > ended; }));
  }
  std::lock_guard l(calibration.m);
  EXPECT_EQ(calibration.finished, 1) << "the worker survived the time-out";
  EXPECT_EQ(calibration.recordings, 1) << "a recording of the finished measurement only";
}

// The sound server hangs during a measurement and then refuses the
// spectrum's capture: the endpoints are looked for again until it takes it,
// so spectra come back once it answers, with no window hidden and shown.
TEST_F(Library, SpectraComeBackOnceACaptureRefusedAfterAMeasurementIsTakenAgain) {
  // Short, because the test depends on the measurement timing out while the stall lasts.
  sweepTimeoutMs = 300;
  start();
  ASSERT_TRUE(waitState(AudioDevProvider::Running));
  provider->startCalibration();
  sys->setStalled(game, true);
  provider->ProcessCalibration();
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (!provider->calibrating() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  // The fault below is held back until the measurement is under way. Set before it was asked for,
  // it would stand in the way of the sweep's own start and test a refused start instead of a
  // refused capture afterwards.
  ASSERT_TRUE(provider->calibrating());
  sys->setFault(game, au::SimOp::StreamStart, au::E_Fail);
  ASSERT_TRUE(calibration.waitUntil([&] { return calibration.failures >= 1; }));

  // Cleared only after the failure was reported, so the provider can meet the refusal when it
  // resumes the capture. From here on nothing prompts it: its own retry must bring the spectrum
  // back.
  sys->setStalled(game, false);
  sys->clearFaults();
  std::vector<float> tone(2 * 4800);
  for (size_t i = 0; i < 4800; ++i)
    tone[2 * i] = tone[2 * i + 1] = 0.1f * static_cast<float>(std::sin(2 * M_PI * 1000.0 * i / 48000.0));
  const int before = spectrum.spectra;
  bool resumed = false;
  // The 2 s run from the moment the faults are gone. At 20 ms between retries that leaves room for
  // many attempts.
  const auto cleared = std::chrono::steady_clock::now();
  while (!resumed && std::chrono::steady_clock::now() - cleared < 2s) {
    ASSERT_EQ(sys->play(game, tone, 2), 0u);
    resumed = spectrum.waitUntil([&] { return spectrum.spectra >= before + 3; }, 50ms);
  }
  EXPECT_TRUE(resumed) << "no spectra within 2 s of the server answering again";
  provider->stopCalibration();
}

TEST_F(Library, QuitEndsEveryWorkerFromEveryState) {
  // Only the simulator's own dispatcher runs between providers: every thread
  // a provider started must be gone when quit() returns, within the second a
  // closing program grants it.
  const size_t base = threadCount();
  // Measures the call alone, then checks the thread count. The state's name is passed along
  // because the same checks run for every state.
  const auto timedQuit = [&](const char* state) {
    const auto begun = std::chrono::steady_clock::now();
    provider->quit();
    const auto took = std::chrono::steady_clock::now() - begun;
    EXPECT_LT(took, 1s) << state << ": quit took "
                        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    EXPECT_LE(threadCountSettlingAt(base), base) << state << ": a worker outlived quit()";
  };
  // Waiting for the conditions.
  start(u"Velmora Evrin", false);
  // Starts the calibration worker although discovery has not run, so quit() must also end a worker
  // that has nothing to measure with yet.
  provider->startCalibration();
  EXPECT_GT(threadCount(), base) << "the workers run";
  timedQuit("waiting for the conditions");
  provider->quit();  // only logs
  provider.reset();
  // Running, with the calibration worker waiting.
  start();
  ASSERT_TRUE(waitState(AudioDevProvider::Running));
  provider->startCalibration();
  timedQuit("running");
  EXPECT_EQ(sys->streamCount(game), 0u);
  provider.reset();
  // Released: the interface went away, the workers wait for it.
  start();
  ASSERT_TRUE(waitState(AudioDevProvider::Running));
  provider->activateAudioUI(false);
  ASSERT_TRUE(waitState(AudioDevProvider::Released));
  timedQuit("released");
  provider.reset();
  // Retrying discovery.
  ASSERT_EQ(sys->removeEndpoint(chat), 0u);
  start();
  // Longer than one 20 ms retry interval: with the chat output gone, discovery finds two endpoints
  // of three and is between or inside attempts when quit() comes.
  std::this_thread::sleep_for(30ms);
  timedQuit("retrying discovery");
  provider.reset();
  // During a measurement: the stop request and quit both end it.
  chat = sys->addEndpoint(endpoint("chat", au::DataFlow::Render, u"USB\\VID_0ECB&PID_1F46&MI_02\\1-1:1.2"));
  start();
  ASSERT_TRUE(waitState(AudioDevProvider::Running));
  provider->startCalibration();
  provider->ProcessCalibration();
  // Stops right after the request, whether or not the sweep has begun, and then starts again on
  // the same provider: a stopped calibration must not prevent a new one.
  provider->stopCalibration();
  provider->startCalibration();
  provider->ProcessCalibration();
  timedQuit("measuring");
  EXPECT_EQ(sys->streamCount(game), 0u);
  EXPECT_EQ(sys->streamCount(mic), 0u);
  // A measurement whose output stalled: the sweep never ends by itself, so
  // only the quit can cut it short.
  provider.reset();
  start();
  ASSERT_TRUE(waitState(AudioDevProvider::Running));
  provider->startCalibration();
  sys->setStalled(game, true);
  provider->ProcessCalibration();
  // Gives the worker time to get into the sweep. The time-out is the default one here, and quit()
  // has to return without waiting for it.
  std::this_thread::sleep_for(30ms);
  timedQuit("stalled measurement");
  sys->setStalled(game, false);
}

TEST_F(Library, VolumeAndPeakThroughTheStore) {
  start();
  ASSERT_TRUE(waitState(AudioDevProvider::Running));
  // Starting values that differ from the expected ones, so the checks below pass only if
  // getVolume() writes both outputs.
  float level = -1;
  bool muted = true;
  // Changed on the system's side, not through the provider, so the new level has to come in by
  // notification before getVolume() can return it.
  ASSERT_EQ(sys->setVolume(game, 0.25f), 0u);
  ASSERT_TRUE(sound.waitUntil([&] { return sound.volumeChanges >= 1; })) << "the volume callback";
  {
    std::lock_guard l(sound.m);
    EXPECT_FLOAT_EQ(sound.volume, 0.25f);
  }
  EXPECT_TRUE(provider->getVolume(ControllerType::GameOut, level, muted));
  EXPECT_FLOAT_EQ(level, 0.25f);
  EXPECT_FALSE(muted);
  // The false returned here does not mean the volume was refused: the level read back below is the
  // one set.
  EXPECT_FALSE(provider->setMicVolume(0.5));
  // Reads the level from the endpoint through a separate enumerator, so the check does not rely on
  // anything the provider has stored.
  std::shared_ptr<au::IDeviceEnumerator> e;
  std::shared_ptr<au::IDevice> d;
  ASSERT_EQ(sys->createEnumerator(e), 0u);
  ASSERT_EQ(e->getDevice(mic, d), 0u);
  ASSERT_EQ(d->getMasterVolumeScalar(level), 0u);
  EXPECT_FLOAT_EQ(level, 0.5f) << "set through the microphone's controller";
  ASSERT_EQ(sys->setPeak(mic, 0.25f), 0u);
  EXPECT_TRUE(provider->getPeakLevel(ControllerType::ChatIn, level));
  EXPECT_FLOAT_EQ(level, 0.25f);
  provider->activateAudioUI(false);
  ASSERT_TRUE(waitState(AudioDevProvider::Released));
  // A value no level can have. After release both getters must return false and leave it as it is,
  // so a caller must look at the result before using the output.
  level = 7;
  EXPECT_FALSE(provider->getPeakLevel(ControllerType::ChatIn, level));
  EXPECT_FALSE(provider->getVolume(ControllerType::GameOut, level, muted));
  EXPECT_EQ(level, 7) << "outputs untouched";
}

}  // namespace
